// The video BIOS: interrupt 10h with the VESA BIOS extension (AH = 4Fh) on an
// adapter that has it.
//
// The services reach the card through its I/O ports, as the BIOS code in a
// real video ROM does, so an I/O trace shows what a program would see. They
// keep the BIOS data area (0040:0049h-0040:008Ah) and vectors 1Fh and 43h up
// to date. A function the BIOS does not know returns with every register as
// it was.
#pragma once

#include <cstdint>
#include <memory>

#include "pc/regs.h"

namespace pc {

class Machine;
class Memory;
class IoBus;
class Clock;
class Vga;

class VideoBios {
public:
    VideoBios(Memory& memory, IoBus& io, Clock& clock, Vga& vga);
    ~VideoBios();
    VideoBios(const VideoBios&) = delete;
    VideoBios& operator=(const VideoBios&) = delete;

    // What the BIOS does at power-on: puts its tables in the video ROM, sets
    // mode 03h and the font vectors.
    void boot();

    // One interrupt 10h call.
    void service(Regs& regs);

    // The BIOS's working state (defined in pc/bios/video_state.h).
    struct State;

private:
    std::unique_ptr<State> state_;
};

// Installs interrupt 10h on the machine's interrupt table and boots the video
// BIOS (mode 03h, BIOS data area fields, vectors 43h and 1Fh).
void install_video_bios(Machine& machine);

}  // namespace pc
