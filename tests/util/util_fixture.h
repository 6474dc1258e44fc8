// The library on a booted machine (tests/support/library_fixture.h), with helpers
// for the utilities' tests: a readable form of results and a way to run
// library code inside a call frame of its own.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/library_fixture.h"
#include "host/host.h"
#include "host/host_api.h"
#include "host/value.h"

namespace dosgfx::testing {

// A value as a failure message shows it: texts with every byte in hex.
inline std::string show(const Value& v)
{
    std::ostringstream out;
    if (v.is_nil())
        out << "NIL";
    else if (v.is_string()) {
        out << '"';
        for (unsigned char c : v.as_string()) {
            if (c >= 0x20 && c < 0x7F && c != '\\')
                out << c;
            else
                out << "\\x" << std::hex << (c >> 4) << (c & 15) << std::dec;
        }
        out << '"';
    } else if (v.is_number())
        out << v.as_double();
    else if (v.is_logical())
        out << (v.as_logical() ? ".T." : ".F.");
    else
        out << "(" << type_name(v.type()) << ")";
    return out.str();
}

}  // namespace dosgfx::testing

namespace dosgfx {
inline void PrintTo(const Value& v, std::ostream* os)
{
    *os << testing::show(v);
}
}  // namespace dosgfx

namespace dosgfx::testing {

inline Value nil()
{
    return Value::nil();
}
inline Value logical(bool b)
{
    return Value::logical(b);
}

class UtilFixture : public LibraryFixture {
public:
    // Runs `body` as a host-callable function called with `args`, so that it
    // sees a frame of its own; returns the call's result.
    Value call_with(const std::vector<Value>& args, std::function<void()> body)
    {
        host().register_function("TESTBODY", std::move(body));
        return call("TESTBODY", args);
    }

    // Takes all of the host's memory in fixed blocks, then gives back
    // `paragraphs` blocks of 16 bytes: room for that many short lent texts
    // and nothing more. free_filler() gives the rest back.
    void fill_memory_leaving(size_t paragraphs)
    {
        call_with({}, [&] {
            for (uint32_t size = 0x10000; size >= 16; size /= 2) {
                try {
                    for (;;)
                        filler_.push_back(host_fixed_alloc(size));
                } catch (const HostError&) {
                }
            }
            // The last block taken is refilled paragraph by paragraph, so
            // that the blocks given back are one paragraph each.
            if (!filler_.empty()) {
                host_fixed_free(filler_.back());
                filler_.pop_back();
                try {
                    for (;;)
                        filler_.push_back(host_fixed_alloc(16));
                } catch (const HostError&) {
                }
            }
            for (size_t i = 0; i < paragraphs && !filler_.empty(); ++i) {
                host_fixed_free(filler_.back());
                filler_.pop_back();
            }
        });
    }
    void free_filler()
    {
        call_with({}, [&] {
            for (FarPtr p : filler_)
                host_fixed_free(p);
        });
        filler_.clear();
    }

private:
    std::vector<FarPtr> filler_;
};

}  // namespace dosgfx::testing
