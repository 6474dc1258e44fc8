// The library on a booted machine in text mode 03h, with what the box tests
// need: a patterned screen to draw on, cell dumps of the text buffer, a
// model of the screen the tests expect, and a watch that sees the screen
// each time the fine clock reads the time (so between blanking steps).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/host_api.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "util/util_fixture.h"

namespace dosgfx::testing {

inline constexpr int screen_rows = 25;
inline constexpr int screen_cols = 80;
inline constexpr uint32_t text_buffer = 0xB8000;

// The host's default frame, top-left clockwise to left.
inline constexpr char single_frame[] = "\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3";

// Every cell of a 25x80 screen, character in the low byte, attribute in the
// high byte.
struct Screen {
    std::array<uint16_t, screen_rows * screen_cols> cells{};

    bool on(int row, int col) const { return row >= 0 && row < screen_rows && col >= 0 && col < screen_cols; }
    uint16_t& at(int row, int col) { return cells[static_cast<size_t>(row * screen_cols + col)]; }
    uint16_t at(int row, int col) const { return cells[static_cast<size_t>(row * screen_cols + col)]; }
    uint8_t ch(int row, int col) const { return static_cast<uint8_t>(at(row, col)); }
    uint8_t attr(int row, int col) const { return static_cast<uint8_t>(at(row, col) >> 8); }

    void put(int row, int col, uint8_t c, uint8_t a)
    {
        if (on(row, col))
            at(row, col) = static_cast<uint16_t>(c | a << 8);
    }
    void set_attr(int row, int col, uint8_t a)
    {
        if (on(row, col))
            at(row, col) = static_cast<uint16_t>((at(row, col) & 0xFF) | a << 8);
    }
    void text(int row, int col, const std::string& s, uint8_t a)
    {
        for (size_t i = 0; i < s.size(); ++i)
            put(row, col + static_cast<int>(i), static_cast<uint8_t>(s[i]), a);
    }
    // A frame as the host draws one with eight characters and no fill: a
    // single row or column is a line of the top or right edge character.
    void frame(int top, int left, int bottom, int right, const char* chars, uint8_t a)
    {
        auto c = [&](int i) { return static_cast<uint8_t>(chars[i]); };
        if (top == bottom) {
            for (int x = left; x <= right; ++x)
                put(top, x, c(1), a);
            return;
        }
        if (left == right) {
            for (int y = top; y <= bottom; ++y)
                put(y, left, c(3), a);
            return;
        }
        put(top, left, c(0), a);
        put(top, right, c(2), a);
        put(bottom, right, c(4), a);
        put(bottom, left, c(6), a);
        for (int x = left + 1; x < right; ++x) {
            put(top, x, c(1), a);
            put(bottom, x, c(5), a);
        }
        for (int y = top + 1; y < bottom; ++y) {
            put(y, right, c(3), a);
            put(y, left, c(7), a);
        }
    }
    void shade(int top, int left, int bottom, int right, uint8_t a)
    {
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                set_attr(y, x, a);
    }
    bool operator==(const Screen&) const = default;
};

// The cells that differ, for a failure message (the first few).
inline std::string differences(const Screen& actual, const Screen& expected)
{
    std::ostringstream out;
    int shown = 0;
    int total = 0;
    for (int r = 0; r < screen_rows; ++r)
        for (int c = 0; c < screen_cols; ++c)
            if (actual.at(r, c) != expected.at(r, c)) {
                if (shown++ < 8)
                    out << std::hex << "\n  (" << std::dec << r << "," << c << std::hex << ") is "
                        << int{actual.ch(r, c)} << "/" << int{actual.attr(r, c)} << ", expected "
                        << int{expected.ch(r, c)} << "/" << int{expected.attr(r, c)} << std::dec;
                ++total;
            }
    return std::to_string(total) + " cells differ" + out.str();
}

#define EXPECT_SCREEN(actual, expected) \
    EXPECT_TRUE((actual) == (expected)) << differences((actual), (expected))

// The background the boxes are drawn over: letters in varied attributes,
// never a blank and never the shadow attribute.
inline Screen pattern_screen()
{
    Screen s;
    for (int r = 0; r < screen_rows; ++r)
        for (int c = 0; c < screen_cols; ++c)
            s.at(r, c) = static_cast<uint16_t>(('A' + (r * 7 + c) % 26) | (0x10 + (r * 3 + c) % 0x60) << 8);
    return s;
}

class BoxFixture : public UtilFixture {
public:
    BoxFixture() { show(pattern_screen()); }

    Screen dump()
    {
        Screen s;
        machine().memory().read_block(text_buffer, s.cells.data(), sizeof s.cells);
        return s;
    }
    void show(const Screen& s) { machine().memory().write_block(text_buffer, s.cells.data(), sizeof s.cells); }

    uint64_t now() { return machine().clock().now(); }

    uint16_t cursor_shape()
    {
        uint16_t shape = 0;
        call_with({}, [&] { host_cursor_get(&shape); });
        return shape;
    }
    ColorRecord colour()
    {
        ColorRecord record;
        call_with({}, [&] { host_color_get(&record); });
        return record;
    }
    // The BIOS cursor position of page 0: row, column.
    std::pair<int, int> cursor_pos()
    {
        const uint16_t pos = machine().memory().read16(0x450);
        return {pos >> 8, pos & 0xFF};
    }
};

inline bool same_record(const ColorRecord& a, const ColorRecord& b)
{
    for (int i = 0; i < 4; ++i)
        if (a.words[i] != b.words[i])
            return false;
    return true;
}

// Looks at the screen at every time-of-day call (each fine-clock reading)
// and keeps each screen that differs from the one before, with its time.
class StepWatch {
public:
    struct Seen {
        uint64_t time;
        Screen screen;
    };

    explicit StepWatch(BoxFixture& f) : state_(std::make_shared<State>())
    {
        auto original = std::make_shared<pc::InterruptTable>(f.machine().interrupts());
        state_->last = f.dump();
        pc::Machine* machine = &f.machine();
        f.machine().interrupts().set(0x1A, [original, machine, state = state_](pc::Regs& regs) {
            original->dispatch(0x1A, regs);
            Screen s;
            machine->memory().read_block(text_buffer, s.cells.data(), sizeof s.cells);
            if (!(s == state->last)) {
                state->seen.push_back({machine->clock().now(), s});
                state->last = s;
            }
        });
    }

    const std::vector<Seen>& seen() const { return state_->seen; }

private:
    struct State {
        Screen last;
        std::vector<Seen> seen;
    };
    std::shared_ptr<State> state_;
};

}  // namespace dosgfx::testing
