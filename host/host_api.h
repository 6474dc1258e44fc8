// The host runtime's services as the library calls them: parameters and
// results of the current call, memory, files, the text terminal, result
// arrays, symbols, procedure calls, events and the keyboard hook.
//
// Parameters count from 1. Every service works on the innermost call frame of
// the current Host (Host::current()). Pointers into host memory are FarPtrs:
// everything the host hands out lives in the virtual PC's conventional memory,
// so it can be passed to a BIOS call as a real address.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/far_ptr.h"

namespace dosgfx {

// host_param_type results: 0 for a missing or NIL parameter, else one bit.
namespace param_type {
inline constexpr int nil = 0x0000;
inline constexpr int character = 0x0400;
inline constexpr int numeric = 0x0002;
inline constexpr int logical = 0x0080;
inline constexpr int array = 0x8000;
inline constexpr int date = 0x0020;
inline constexpr int block = 0x1000;
}  // namespace param_type

// Parameters and results ------------------------------------------------------
int host_param_count();
int host_param_type(int n);
// Text lent in the frame's own storage, a zero byte after its last character,
// changeable in place without changing the caller's variable. Null for a
// non-character parameter.
FarPtr host_param_string(int n);
uint32_t host_param_length(int n);
int16_t host_param_int(int n);     // 16 bits; 0 when not numeric
double host_param_double(int n);   // 0 when not numeric
int host_param_logical(int n);     // 1 or 0; 0 when not logical

void host_return_int(int value);
void host_return_double(double value);
void host_return_logical(int value);
// Results are copies (zeros kept); the source may be freed at once. A null
// text gives "".
void host_return_string(FarPtr text);
void host_return_string(const char* text);
void host_return_bytes(FarPtr bytes, uint32_t count);
void host_return_bytes(const void* bytes, uint32_t count);

// Memory ---------------------------------------------------------------------
// Fixed blocks: never null; exhaustion raises the host's error.
FarPtr host_fixed_alloc(uint32_t size);
void host_fixed_free(FarPtr block);
// Movable blocks: a handle, locked for a pointer valid until unlock. Handle 0
// when memory runs out (as a file that cannot be opened gives -1), so the
// caller decides; a misused handle raises the host's error.
using BlockHandle = uint32_t;
BlockHandle host_block_alloc(uint32_t size, int flags);
FarPtr host_block_lock(BlockHandle handle);
void host_block_unlock(BlockHandle handle);
void host_block_free(BlockHandle handle);

// Files on the C: drive ---------------------------------------------------------
inline constexpr int file_read_deny_none = 0x40;
int host_file_open(FarPtr name, int mode);        // handle, -1 on failure
int host_file_open(const char* name, int mode);
int32_t host_file_read(int handle, FarPtr buffer, uint32_t count);  // short at end
// The same into the caller's own memory (a local buffer of the library).
int32_t host_file_read(int handle, void* buffer, uint32_t count);
int32_t host_file_seek(int handle, int32_t offset, int origin);     // -1 on failure
void host_file_close(int handle);

// The text terminal ---------------------------------------------------------------
struct ColorRecord {
    uint16_t words[4] = {};
};
int host_screen_max_row();
int host_screen_max_col();
void host_cursor_get(uint16_t* shape);
void host_cursor_set(uint16_t shape);  // 0 hides
void host_pos_set(int row, int col);
void host_write(FarPtr text, uint32_t count);
void host_write(const char* text, uint32_t count);
void host_color_get(ColorRecord* record);
void host_color_set(const ColorRecord* record);
// Fills `record` from one fore/back pair of `text` read from *index on and
// moves *index past it; 1 when a pair was found.
int host_color_parse(const char* text, uint16_t* index, ColorRecord* record);
uint16_t host_rect_size(int top, int left, int bottom, int right);
void host_rect_save(int top, int left, int bottom, int right, FarPtr buffer);
void host_rect_restore(int top, int left, int bottom, int right, FarPtr buffer);
// Draws a box in the current colour; a null frame is the host's default
// single-line frame. The position is then (top + 1, left + 1).
void host_box(int top, int left, int bottom, int right, const char* frame);

// Result arrays, symbols, procedures, events, hooks --------------------------------
void host_return_array(int count);
void host_store_string(const char* text, int index);
void host_store_number(double value, int index);

struct HostSymbol;  // opaque: the host's symbol of a function or procedure
const HostSymbol* host_symbol_find(const char* name);
const char* host_symbol_name(const HostSymbol* symbol);
void host_call_procedure(const HostSymbol* symbol, int16_t code);

struct HostEvent {
    uint16_t words[4] = {};  // words[1] is the event code
};
inline constexpr uint16_t event_idle = 0x5108;
inline constexpr uint16_t event_keystroke = 0x000C;
using EventReceiver = void (*)(const HostEvent* event);
// Calls `receiver` with every host event of the mask's classes; returns a
// handle.
int host_event_register(EventReceiver receiver, uint16_t mask);

// The keyboard hook: a routine the host calls once for each keystroke it takes
// from the BIOS keyboard buffer, with the key. Read and replaced in place.
using KeyboardHook = void (*)(uint16_t key);
KeyboardHook* host_keyboard_hook();

// The hook list the host runs on every keyboard poll while it waits. Entries
// of the host's own keyboard module carry the owner tag hook_owner_keyboard.
using HookRoutine = void (*)();
inline constexpr int hook_owner_keyboard = 1;
struct HookEntry {
    HookRoutine routine = nullptr;
    int owner = 0;
};
HookEntry* host_hook_list(int* count);
int host_hook_add(HookRoutine routine);  // 0 on success

// What a receiver or hook routine tells the key wait of itself: the BIOS
// ticks (from the tick count now) before which its calls do nothing while no
// key comes; 0 when its next call may act, no_due_ticks when it will not act
// until something else changes. A wait with no key to come lets that time
// pass at once instead of polling through it. A routine with no such
// function is polled every time.
using DueTicks = uint32_t (*)();
inline constexpr uint32_t no_due_ticks = UINT32_MAX;
void host_event_due(EventReceiver receiver, DueTicks due);
void host_hook_due(HookRoutine routine, DueTicks due);

}  // namespace dosgfx
