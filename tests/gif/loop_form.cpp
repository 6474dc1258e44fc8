// The form of the decoder's loop of common codes the GIF tests run with: the
// build's own (the x86-64 instructions in optimised builds) unless
// DOSGFX_TEST_GIF_LOOP=cxx asks for the C++ form. ctest runs the suite once
// each way, so every fixture and corpus file goes through both.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/gif_decoder.h"

namespace {

const bool selected = [] {
    const char* wanted = std::getenv("DOSGFX_TEST_GIF_LOOP");
    if (wanted != nullptr && std::strcmp(wanted, "cxx") == 0)
        return dosgfx::gif::set_loop_form(dosgfx::gif::LoopForm::cxx);
    return true;
}();

}  // namespace
