// A second, plain rendering of the viewer's rules, for the files giflib does
// not settle: what an image with no end code, a bad code, extra pixels or a
// bad minimum code size leaves on the screen, and what the file walk returns.
//
// It works on the file's bytes in memory, one step at a time as the rules are
// stated: a bit reader that takes one byte of the block buffer at a time and
// shifts it in place, strings pushed onto a stack and popped into the chunk,
// the chunk copied to the window and the bank moved after four chunks. It
// shares nothing with the library's decoder but the named choices for what
// the rules leave open (graphics/gif_rules.h), and it keeps every step that
// can be seen from outside (steps.h) for comparison with the viewer's.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "graphics/gif_rules.h"
#include "steps.h"

namespace giftest {

struct ModelDisplay {
    bool banked = false;
    uint32_t vram_size = 2u << 20;  // banks past it are refused, as the VESA BIOS does
    uint16_t mode = 0x0101;         // what VBE function 4F03h reports
};

struct ModelResult {
    bool result = false;
    bool dac_loaded = false;
    std::vector<uint8_t> dac;          // 768 bytes when loaded
    std::vector<uint16_t> banks;       // every position given to window A, in order
    std::vector<size_t> image_pixels;  // pixels decoded per image
    size_t images = 0;
    std::vector<Step> steps;  // reads, seeks, BIOS calls and window copies, in order
};

class ReferenceViewer {
public:
    // `screen` is video memory as linear bytes: the whole of it when banked,
    // the 64 KB window otherwise. It is written as the viewer would.
    ReferenceViewer(std::span<const uint8_t> file, ModelDisplay display, std::vector<uint8_t>& screen)
        : file_(file), display_(display), screen_(screen)
    {
    }

    ModelResult run()
    {
        namespace rules = dosgfx::gif_rules;
        if (display_.banked) {
            // The mode is selected again, keeping display memory: window A
            // at 0.
            result_.steps.push_back(bios_step(0x4F03, 0, 0, 0));
            result_.steps.push_back(bios_step(0x4F02, display_.mode | rules::keep_display_memory, 0, 0));
            bank_ = 0;
        }
        uint8_t header[13];
        if (read(header, 13) < 13)
            return result_;
        const uint8_t flags = header[10];
        if (flags & 0x80) {
            const size_t n = 3u << ((flags & 7) + 1);
            std::vector<uint8_t> palette(768, 0);
            if (read(palette.data(), n) < n)
                return result_;
            for (size_t i = 0; i < n; ++i)
                palette[i] = static_cast<uint8_t>(palette[i] >> 2);
            result_.dac_loaded = true;
            result_.dac = palette;
            result_.steps.push_back(bios_step(0x1012, 0, 256, 0));
        }
        for (;;) {
            const int b = read_byte();
            if (b == 0x2C) {
                uint8_t d[9];
                if (read(d, 9) < 9)
                    return result_;
                if (d[8] & 0x80)
                    seek(3 << ((d[8] & 7) + 1));
                const int m = read_byte();
                if (m < 0)
                    return result_;
                decode_image(m);
                if (refused_)
                    return result_;  // false: the window could not be moved
            } else if (b == 0x21) {
                if (read_byte() < 0)
                    return result_;
                for (;;) {
                    const int size = read_byte();
                    if (size == 0)
                        break;
                    if (size < 0)
                        return result_;
                    seek(size);
                }
            } else {
                result_.result = true;
                return result_;
            }
        }
    }

private:
    int read_byte()
    {
        uint8_t b;
        return read(&b, 1) == 1 ? b : -1;
    }
    size_t read(uint8_t* dst, size_t n)
    {
        size_t got = 0;
        while (got < n && position_ < file_.size())
            dst[got++] = file_[position_++];
        result_.steps.push_back(read_step(static_cast<uint32_t>(n), static_cast<uint32_t>(got)));
        return got;
    }
    // Forward from the current position, past the end of the file too.
    void seek(int n)
    {
        result_.steps.push_back(seek_step(n, 1));
        position_ += static_cast<size_t>(n);
    }

    // One image.
    void decode_image(int m)
    {
        ++result_.images;
        result_.image_pixels.push_back(0);
        if (m < dosgfx::gif_rules::lowest_min_code_size || m > dosgfx::gif_rules::highest_min_code_size)
            return;
        chunk_.assign(0x4000, 0);
        fill_ = 0;
        window_pos_ = 0;
        chunks_since_start_ = 0;
        chunks_in_step_ = 0;
        image_bank_ = 0;
        first_copy_ = true;
        block_.assign(255, 0);
        cur_ = -1;
        end_ = 0;
        bits_used_ = 8;

        const int clear = 1 << m;
        const int end_code = clear + 1;
        int next_free = clear + 2;
        int size = m + 1;
        int limit = 1 << size;
        int old_code = -1;
        int first = -1;
        std::vector<uint8_t> suffix(4096, 0);
        std::vector<int> prefix(4096, 0);
        std::vector<uint8_t> stack;

        for (;;) {
            int code = read_code(size);
            if (code < 0)
                break;
            if (code == end_code) {
                read_byte();
                break;
            }
            if (code > next_free)
                break;
            if (code == clear) {
                next_free = clear + 2;
                size = m + 1;
                limit = 1 << size;
                old_code = -1;
                first = -1;
                continue;
            }
            const int in = code;
            stack.clear();
            if (code == next_free) {
                if (old_code == -1)
                    break;
                stack.push_back(static_cast<uint8_t>(first));
                code = old_code;
            }
            while (code >= clear) {
                stack.push_back(suffix[static_cast<size_t>(code)]);
                code = prefix[static_cast<size_t>(code)];
            }
            first = code;
            emit(static_cast<uint8_t>(code));
            while (!stack.empty()) {
                emit(stack.back());
                stack.pop_back();
            }
            if (refused_)
                return;  // nothing more is drawn
            if (next_free < 4096 && old_code != -1) {
                prefix[static_cast<size_t>(next_free)] = old_code;
                suffix[static_cast<size_t>(next_free)] = static_cast<uint8_t>(first);
                ++next_free;
                if (next_free >= limit && size < 12) {
                    ++size;
                    limit = 1 << size;
                }
            }
            old_code = in;
        }
        static_assert(dosgfx::gif_rules::partial_chunk_shown);
        if (fill_ > 0)
            copy(fill_);
    }

    bool next_byte()
    {
        if (cur_ + 1 < end_) {
            ++cur_;
            return true;
        }
        const int n = read_byte();
        if (n < 1)
            return false;
        static_assert(!dosgfx::gif_rules::short_sub_block_decoded);
        if (read(block_.data(), static_cast<size_t>(n)) < static_cast<size_t>(n))
            return false;
        cur_ = 0;
        end_ = n;
        return true;
    }

    int read_code(int size)
    {
        static constexpr uint16_t masks[16] = {0,     1,     3,     7,     15,     31,     63,     127,
                                               255,   511,   1023,  2047,  4095,   8191,   16383,  32767};
        if (bits_used_ == 8) {
            if (!next_byte())
                return -1;
            bits_used_ = 0;
        }
        auto& byte = block_[static_cast<size_t>(cur_)];
        unsigned code = byte;
        const int t = size + bits_used_;
        if (t <= 8) {
            byte = static_cast<uint8_t>(byte >> size);
            bits_used_ = t;
        } else {
            if (!next_byte())
                return -1;
            auto& second = block_[static_cast<size_t>(cur_)];
            code |= static_cast<unsigned>(second) << (8 - bits_used_);
            if (t <= 16) {
                bits_used_ = t - 8;
                second = static_cast<uint8_t>(second >> bits_used_);
            } else {
                if (!next_byte())
                    return -1;
                auto& third = block_[static_cast<size_t>(cur_)];
                code |= static_cast<unsigned>(third) << (16 - bits_used_);
                bits_used_ = t - 16;
                third = static_cast<uint8_t>(third >> bits_used_);
            }
        }
        return static_cast<int>(code & masks[size]);
    }

    void emit(uint8_t c)
    {
        if (refused_)
            return;
        ++result_.image_pixels.back();
        chunk_[fill_++] = c;
        if (fill_ == 0x4000) {
            copy(0x4000);
            ++chunks_since_start_;
            window_pos_ = static_cast<uint16_t>(chunks_since_start_ * 0x4000 % dosgfx::gif_rules::single_window_bytes);
            if (display_.banked) {
                if (++chunks_in_step_ > 3) {
                    ++image_bank_;
                    chunks_in_step_ = 0;
                    select(image_bank_);
                    window_pos_ = 0;
                    chunks_since_start_ = 0;
                }
            }
            fill_ = 0;
        }
    }

    // A bank past video memory is refused: the viewer stops drawing.
    void select(uint16_t bank)
    {
        result_.banks.push_back(bank);
        result_.steps.push_back(bios_step(0x4F05, 0, 0, bank));
        if (static_cast<uint32_t>(bank) * 0x10000u < display_.vram_size)
            bank_ = bank;
        else
            refused_ = true;
    }

    void copy(size_t n)
    {
        if (first_copy_ && display_.banked && !result_.banks.empty() && result_.banks.back() != 0)
            select(0);
        first_copy_ = false;
        if (refused_)
            return;
        result_.steps.push_back(copy_step(window_pos_, static_cast<uint32_t>(n)));
        const size_t base = display_.banked ? static_cast<size_t>(bank_) * 0x10000u : 0;
        for (size_t i = 0; i < n; ++i)
            if (base + window_pos_ + i < screen_.size())
                screen_[base + window_pos_ + i] = chunk_[i];
    }

    std::span<const uint8_t> file_;
    size_t position_ = 0;
    ModelDisplay display_;
    std::vector<uint8_t>& screen_;
    ModelResult result_;
    uint16_t bank_ = 0;
    bool refused_ = false;

    std::vector<uint8_t> chunk_;
    size_t fill_ = 0;
    uint16_t window_pos_ = 0;
    int chunks_since_start_ = 0;
    int chunks_in_step_ = 0;
    uint16_t image_bank_ = 0;
    bool first_copy_ = true;
    std::vector<uint8_t> block_;
    int cur_ = -1;
    int end_ = 0;
    int bits_used_ = 8;
};

}  // namespace giftest
