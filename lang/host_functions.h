// The language's interface to the functions of a real host.
#pragma once

#include "host/host.h"
#include "lang/program.h"

namespace dosgfx::lang {

class HostFunctions : public Functions {
public:
    explicit HostFunctions(Host& host) : host_(host) {}
    const void* find(std::string_view name) override { return host_.find_function(name); }
    Value call(const void* function, const std::vector<Value>& args) override
    {
        return host_.call(*static_cast<const HostSymbol*>(function), args);
    }
    void define(std::string_view name, std::function<Value(const std::vector<Value>&)> function) override
    {
        host_.register_value_function(name, std::move(function));
    }
    void ran(uint64_t instructions) override { host_.program_ran(instructions); }

private:
    // Not owned, so the host must outlive this object.
    Host& host_;
};

}  // namespace dosgfx::lang
