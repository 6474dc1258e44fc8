// A booted PC with the host and the library, its C: drive a fresh temporary
// folder, and what the GIF tests watch: the interrupt 10h calls (with the
// interrupt flag at each), video memory, the DAC and the host's accounting.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "library/registry.h"
#include "host/host.h"
#include "host/value.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/regs.h"
#include "pc/vga/dac.h"
#include "pc/vga/vga.h"
#include "pc/vga/vga_memory.h"
#include "rtl/builtins.h"
#include "support/temp_folder.h"
#include "reference_model.h"
#include "steps.h"

namespace giftest {

namespace fs = std::filesystem;

using test_support::TempFolder;

// With DOSGFX_WRITE_SEEDS set, the tests' small fixtures are written to
// fuzz/gif/seeds/ as the fuzz target's seed corpus.
inline void write_seed(const std::string& name, const std::vector<uint8_t>& bytes)
{
    const char* wanted = std::getenv("DOSGFX_WRITE_SEEDS");
    if (wanted == nullptr || *wanted == '\0' || bytes.size() > 16384)
        return;
    const fs::path folder = fs::path(DOSGFX_SOURCE_DIR) / "fuzz" / "gif" / "seeds";
    fs::create_directories(folder);
    std::ofstream out(folder / (name + ".gif"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Stands in the graphics window's place in the memory map, passing every
// access on to video memory and noting each block copy into the window.
class WindowWatch final : public pc::MemoryRegion {
public:
    WindowWatch(pc::MemoryRegion& vram, std::function<void(uint32_t, size_t)> copied)
        : vram_(vram), copied_(std::move(copied))
    {
    }
    uint8_t read8(uint32_t offset) override { return vram_.read8(offset); }
    void write8(uint32_t offset, uint8_t value) override { vram_.write8(offset, value); }
    void read_block(uint32_t offset, uint8_t* dst, size_t count) override { vram_.read_block(offset, dst, count); }
    void write_block(uint32_t offset, const uint8_t* src, size_t count) override
    {
        copied_(offset, count);
        vram_.write_block(offset, src, count);
    }
    void fill(uint32_t offset, uint8_t value, size_t count) override { vram_.fill(offset, value, count); }

private:
    pc::MemoryRegion& vram_;
    std::function<void(uint32_t, size_t)> copied_;
};

struct BiosCall {
    pc::Regs in;
    pc::Regs out;
    bool interrupts_enabled = true;
};

// The viewer's steps against the model's: the first that differs, with the
// ones before it for context.
inline void expect_same_steps(const std::vector<Step>& shown, const std::vector<Step>& modelled)
{
    size_t i = 0;
    while (i < shown.size() && i < modelled.size() && shown[i] == modelled[i])
        ++i;
    if (i == shown.size() && i == modelled.size())
        return;
    std::string context;
    for (size_t k = i >= 3 ? i - 3 : 0; k < i; ++k)
        context += "  " + describe(shown[k]) + "\n";
    ADD_FAILURE() << "steps differ from the model's at step " << i << " of " << shown.size() << " (model "
                  << modelled.size() << ")\n"
                  << context << "  viewer: " << (i < shown.size() ? describe(shown[i]) : "(no more)") << "\n"
                  << "  model:  " << (i < modelled.size() ? describe(modelled[i]) : "(no more)");
}

// Screen set-ups the viewer is used in.
enum class Screen : uint8_t {
    mode13,   // BIOS mode 13h, GIFSHOW
    vbe101,   // VBE 101h (640x480), GIFSHOWVES
    vbe103,   // VBE 103h (800x600), GIFSHOWVES
};

inline const char* screen_name(Screen s)
{
    switch (s) {
    case Screen::mode13:
        return "mode13h";
    case Screen::vbe101:
        return "vbe101h";
    case Screen::vbe103:
        return "vbe103h";
    }
    return "?";
}

class GifMachine {
public:
    explicit GifMachine(pc::Adapter adapter = pc::Adapter::svga)
        : machine_(pc::MachineConfig{.adapter = adapter}), host_(machine_, make_host_config(drive_.path()))
    {
        dosgfx::register_builtins(host_);
        dosgfx::register_library(host_);
        host_.call("VINITVIDEO", {host_.call("VIDEOMODE", {})});
        // Every interrupt 10h call from here on is logged, then served as
        // before.
        auto original = std::make_shared<pc::InterruptTable>(machine_.interrupts());
        machine_.interrupts().set(0x10, [this, original](pc::Regs& regs) {
            BiosCall call{regs, {}, machine_.interrupt_flag()};
            original->dispatch(0x10, regs);
            call.out = regs;
            if (logging_) {
                calls_.push_back(call);
                steps_.push_back(bios_step(call.in.ax, call.in.bx, call.in.cx, call.in.dx));
            }
        });
        host_.trace_files([this](const dosgfx::Host::FileCall& c) {
            if (!logging_)
                return;
            if (c.kind == dosgfx::Host::FileCall::Kind::read)
                steps_.push_back(read_step(static_cast<uint32_t>(c.amount), static_cast<uint32_t>(c.result)));
            else
                steps_.push_back(seek_step(c.amount, c.origin));
        });
        machine_.memory().unmap(pc::vga_window_base);
        machine_.memory().map(pc::vga_window_base, pc::vga_window_size, &window_watch_);
        take_baseline();
    }
    ~GifMachine()
    {
        machine_.memory().unmap(pc::vga_window_base);
        machine_.memory().map(pc::vga_window_base, pc::vga_window_size, &machine_.vga().vram());
    }
    GifMachine(const GifMachine&) = delete;
    GifMachine& operator=(const GifMachine&) = delete;

    pc::Machine& machine() { return machine_; }
    dosgfx::Host& host() { return host_; }
    const fs::path& drive() const { return drive_.path(); }

    void write_file(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(drive_.path() / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    pc::Regs int10(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0)
    {
        pc::Regs r;
        r.ax = ax;
        r.bx = bx;
        r.cx = cx;
        r.dx = dx;
        machine_.interrupt(0x10, r);
        return r;
    }

    // Selects the screen and fills the memory the viewer may reach with a
    // marker pattern, so that bytes it leaves alone can be told apart.
    void select(Screen screen)
    {
        screen_ = screen;
        switch (screen) {
        case Screen::mode13:
            int10(0x0013);
            break;
        case Screen::vbe101:
            int10(0x4F02, 0x0101);
            break;
        case Screen::vbe103:
            int10(0x4F02, 0x0103);
            break;
        }
        auto& vram = machine_.vga().vram();
        for (uint32_t i = 0; i < screen_bytes(); ++i)
            vram.set_linear(i, marker(i));
    }
    bool banked() const { return screen_ != Screen::mode13; }
    // The screen as the reference model sees it.
    ModelDisplay model_display() const
    {
        return {banked(), pc::vram_size, static_cast<uint16_t>(screen_ == Screen::vbe103 ? 0x0103 : 0x0101)};
    }
    // What the viewer can reach: the 64 KB window, or all of video memory
    // (or less, for tests whose pictures are small and many).
    uint32_t screen_bytes() const { return banked() ? std::min(pc::vram_size, view_) : 0x10000; }
    void limit_view(uint32_t bytes) { view_ = bytes; }
    static uint8_t marker(uint32_t i) { return static_cast<uint8_t>(0xA5 ^ (i * 7) ^ (i >> 9)); }

    std::vector<uint8_t> screen()
    {
        const auto& vram = machine_.vga().vram();
        return std::vector<uint8_t>(vram.data(), vram.data() + screen_bytes());
    }

    std::vector<uint8_t> dac()
    {
        const auto rgb = machine_.vga().dac().bytes();
        return {rgb.begin(), rgb.end()};
    }
    // A DAC that no colour table gives: every register distinct.
    void scramble_dac()
    {
        for (int i = 0; i < 256; ++i)
            machine_.vga().dac().set_entry(static_cast<uint8_t>(i),
                                           {static_cast<uint8_t>((i * 5 + 1) & 63), static_cast<uint8_t>((i * 11 + 2) & 63),
                                            static_cast<uint8_t>((i * 3 + 7) & 63)});
    }

    // Calls GIFSHOW or GIFSHOWVES (by the screen) with the arguments, logging
    // the BIOS calls it makes.
    dosgfx::Value show(const std::vector<dosgfx::Value>& args)
    {
        return call(banked() ? "GIFSHOWVES" : "GIFSHOW", args);
    }
    dosgfx::Value call(const std::string& function, const std::vector<dosgfx::Value>& args)
    {
        calls_.clear();
        steps_.clear();
        logging_ = true;
        dosgfx::Value v = host_.call(function, args);
        logging_ = false;
        return v;
    }
    dosgfx::Value show(const std::string& name) { return show({dosgfx::Value::string(name)}); }

    const std::vector<BiosCall>& calls() const { return calls_; }
    // The file reads and seeks, BIOS calls and window copies of the last
    // call, in order.
    const std::vector<Step>& steps() const { return steps_; }
    std::vector<uint16_t> functions() const
    {
        std::vector<uint16_t> ax;
        for (const auto& c : calls_)
            ax.push_back(c.in.ax);
        return ax;
    }
    // DX of each 4F05h call, in order.
    std::vector<uint16_t> banks() const
    {
        std::vector<uint16_t> dx;
        for (const auto& c : calls_)
            if (c.in.ax == 0x4F05)
                dx.push_back(c.in.dx);
        return dx;
    }

    // Nothing held: no block, no open file, no real pointer beyond the
    // segment table's.
    void expect_nothing_held(const char* where)
    {
        const auto u = host_.usage();
        EXPECT_EQ(u.movable_blocks, 0u) << where;
        EXPECT_EQ(u.open_files, 0u) << where;
        EXPECT_EQ(u.fixed_blocks, baseline_.fixed_blocks) << where;
        EXPECT_EQ(u.bytes, baseline_.bytes) << where;
        EXPECT_EQ(u.real_pointers, baseline_.real_pointers) << where;
    }
    void take_baseline() { baseline_ = host_.usage(); }

private:
    static dosgfx::HostConfig make_host_config(const fs::path& drive)
    {
        dosgfx::HostConfig config;
        config.drive_c = drive;
        return config;
    }

    TempFolder drive_;
    pc::Machine machine_;
    dosgfx::Host host_;
    Screen screen_ = Screen::mode13;
    uint32_t view_ = pc::vram_size;
    bool logging_ = false;
    std::vector<BiosCall> calls_;
    std::vector<Step> steps_;
    WindowWatch window_watch_{machine_.vga().vram(), [this](uint32_t offset, size_t count) {
                                  if (logging_)
                                      steps_.push_back(copy_step(offset, static_cast<uint32_t>(count)));
                              }};
    dosgfx::Host::Usage baseline_;
};

}  // namespace giftest
