// FLI and FLC animations: the decoders of a frame's chunks and the player.
//
// A chunk decoder is handed the chunk's data (the bytes after its 6-byte
// header, `chunk_size` of them) and a frame buffer of `frame_size` bytes of
// 8-bit pixels, row 0 first, rows `pitch` bytes apart: 320 in an FLI file,
// the frame's width in the player's FLC frames. Within those bounds every
// byte goes where the chunk says; the bounds are the only checks:
//   - a run that would pass the end of the frame is cut there;
//   - a packet that would read past the end of the chunk ends the chunk;
//   - runs are not clipped to their row: one that passes the row's end goes
//     on into the next row's bytes, and the next row still starts `pitch`
//     bytes after this one.
// The decoders allocate nothing and call no host service.
#pragma once

#include <cstdint>

namespace dosgfx {

// Rows of an FLI frame (320x200, 256 colours) are 320 bytes apart.
inline constexpr uint32_t fli_row_pitch = 320;

// Byte-run chunk (type 15): `lines` rows, each a packet count P and then
// exactly P packets, a signed size S each: S >= 0 repeats the next byte S
// times (S = 0 consumes it and writes nothing), S < 0 copies -S bytes. A row
// with P = 0 is left as it is.
void fli_decode_brun(const uint8_t* chunk, uint32_t chunk_size, uint8_t* frame, uint32_t frame_size, uint16_t lines,
                     uint32_t pitch = fli_row_pitch);

// Line-compressed delta chunk (type 12): word first line F, word line count
// N, then per row a packet count and packets of a skip byte and a signed
// size: S > 0 copies S bytes, S < 0 repeats the next byte -S times, S = 0
// does nothing. Rows F to F + N - 1 are visited; N = 0 changes nothing.
void fli_decode_lc(const uint8_t* chunk, uint32_t chunk_size, uint8_t* frame, uint32_t frame_size,
                   uint32_t pitch = fli_row_pitch);

// Colour chunk (type 11, 6-bit values): word packet count, then per packet
// a skip byte added to the colour index, a count byte (0 meaning 256) and
// count RGB triples, stored as they are.
//
// To the DAC: the write index (the low 8 bits of the colour index, so an
// index past 255 wraps to 0) is set at port 3C8h before every colour, whose
// red, green and blue then go to 3C9h. Interrupts stay enabled.
void fli_color_to_dac(const uint8_t* chunk, uint32_t chunk_size);
// Into a 768-byte palette (RGB triples, entry 0 first): entries no packet
// covers keep their values, and colours past entry 255 are dropped.
void fli_color_to_palette(const uint8_t* chunk, uint32_t chunk_size, uint8_t* palette);

// Host-callable: FLIPLAY(name [, times]) plays an FLI (AF11h) or FLC (AF12h)
// file of the C: drive in the current 256-colour mode (mode 13h or a VBE
// mode), the frame at the top left of the screen, at the file's speed, the
// animation `times` times (absent or less than 1: once), each time on to the
// ring frame when the file has one. Colours the file does not set keep what
// the DAC holds; the DAC is loaded only when a frame's colours changed. A key
// ends the play (and is taken). Returns
// .T. when every frame was shown; .F. when a key or the listener ended it,
// when the current mode is not one it can draw in or the frame does not fit
// the screen, when the host has no room for the working blocks, or when the
// file's structure is bad (the frame being decoded when that is found is
// shown as far as it got).
void FLIPLAY();

// A front end's look at the player: called after every frame FLIPLAY has
// shown (counting from 0 over the whole play, ring frames included), with
// `context` as given. Returning false ends the play there. One listener at a
// time; null removes it.
using FliFrameListener = bool (*)(void* context, uint32_t frame);
void set_fli_frame_listener(FliFrameListener listener, void* context);

}  // namespace dosgfx
