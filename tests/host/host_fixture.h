// A booted virtual PC with a host on it, for the host's service tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/keys.h"
#include "host/host.h"
#include "host/host_api.h"
#include "host/host_impl.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "rtl/builtins.h"

namespace hosttest {

// A code block made of a C++ function, standing in for one the language
// compiles; `calls` counts its runs.
struct FunctionBlock : dosgfx::CodeBlock {
    explicit FunctionBlock(std::function<dosgfx::Value(const std::vector<dosgfx::Value>&)> f) : body(std::move(f)) {}
    dosgfx::Value eval(const std::vector<dosgfx::Value>& args) const override
    {
        ++calls;
        return body(args);
    }
    std::function<dosgfx::Value(const std::vector<dosgfx::Value>&)> body;
    mutable int calls = 0;
};

inline dosgfx::Value block_of(std::function<dosgfx::Value(const std::vector<dosgfx::Value>&)> f)
{
    return dosgfx::Value::block(std::make_shared<FunctionBlock>(std::move(f)));
}

class HostTest : public ::testing::Test {
protected:
    // The host with the runtime library's functions, which the host's tests
    // reach its services through (QOUT, SETCOLOR, INKEY, ...).
    explicit HostTest(dosgfx::HostConfig config = {}) : host(machine, std::move(config)) { dosgfx::register_builtins(host); }

    dosgfx::Host::Impl& impl() { return host.impl(); }

    // Runs `body` inside a call of a function registered for the purpose, so
    // the host_* services see a frame with `args`; returns the call's result.
    dosgfx::Value call_with(const std::vector<dosgfx::Value>& args, std::function<void()> body)
    {
        host.register_function("TESTBODY", std::move(body));
        return host.call("TESTBODY", args);
    }

    // The character and attribute at a cell of the colour text buffer.
    uint8_t screen_char(int row, int col) { return machine.memory().read8(0xB8000 + 2u * (row * 80u + col)); }
    uint8_t screen_attr(int row, int col) { return machine.memory().read8(0xB8000 + 2u * (row * 80u + col) + 1); }
    std::string screen_row(int row, int col = 0, int count = 80)
    {
        std::string text;
        for (int c = col; c < col + count; ++c)
            text += static_cast<char>(screen_char(row, c));
        return text;
    }

    void type_keys(std::initializer_list<test_support::KeyAt> keys) { machine.keyboard().add_source(test_support::keys_at(keys)); }

    pc::Machine machine;
    dosgfx::Host host;
};

}  // namespace hosttest
