#include "host/host.h"

#include <algorithm>
#include <iostream>

#include "host/ascii.h"
#include "host/host_impl.h"
#include "pc/bios/time.h"
#include "pc/display.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/png.h"

namespace dosgfx {

namespace {

// The hosts made current on this thread, innermost last.
thread_local std::vector<Host*> current_hosts;

constexpr size_t symbol_significant = 10;

// Under the extender the host's blocks live in extended memory, from 1 MB
// to the end of the PC's 16 MB.
constexpr uint32_t extended_first_paragraph = pc::extended_base >> 4;
// A paragraph is 16 bytes, hence the shift by 4: 16 MB, 0x1000000, becomes paragraph 0x100000.
constexpr uint32_t extended_end_paragraph = pc::extended_end >> 4;

// Pushes a frame for one call and pops it (giving its lent storage back)
// however the call ends.
class FrameScope {
public:
    FrameScope(Host::Impl& impl, const std::vector<Value>& args) : impl_(impl)
    {
        auto frame = std::make_unique<Frame>();
        // The frame only points at the arguments, so the caller's vector must outlive the scope.
        frame->args = &args;
        impl_.frames.push_back(std::move(frame));
    }
    ~FrameScope()
    {
        // Lent blocks are freed while their frame is still on the stack, because the frame holds
        // the only list of them. Null entries are parameters that were not lent.
        Frame& frame = impl_.frame();
        for (FarPtr p : frame.lent)
            if (p)
                impl_.free_fixed(p, BlockKind::frame);
        impl_.frames.pop_back();
    }
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;

private:
    Host::Impl& impl_;
};

}  // namespace

std::string symbol_key(std::string_view name)
{
    std::string key(name.substr(0, std::min(name.size(), symbol_significant)));
    return ascii_upper(key);
}

Host::Impl::Impl(Host& owner, pc::Machine& pc_machine, HostConfig host_config)
    : host(owner),
      machine(pc_machine),
      config(std::move(host_config)),
      address_space(config.dpmi ? std::unique_ptr<AddressSpace>(std::make_unique<ProtectedModeAddressSpace>())
                                : std::make_unique<RealModeAddressSpace>()),
      memory(pc_machine.memory(), config.dpmi ? extended_first_paragraph : MemoryManager::default_first_paragraph,
             config.dpmi ? extended_end_paragraph : MemoryManager::default_end_paragraph),
      dos_memory(pc_machine.memory()),
      drive(config.drive_c),
      terminal(pc_machine),
      keywait(pc_machine, events),
      run_clock(pc_machine.clock())
{
    // Alt+C and Ctrl+Break (the BIOS's empty key word) taken by a key wait
    // stop the program while SETCANCEL is on.
    keywait.set_cancel_filter([this](uint16_t key) {
        if (!run_clock.cancel_enabled() || (key != alt_c_key && key != ctrl_break_key))
            return false;
        run_clock.request_cancel();
        check_cancel();
        return true;
    });
    if (config.dpmi)
        machine.memory().set_a20(true);  // the extender opens the memory above 1 MB
    frames.push_back(std::make_unique<Frame>());
    // The standard functions and the library's are about a thousand.
    symbols.reserve(2048);
    symbol_set.reserve(2048);
    if (config.echo_console)
        terminal.set_echo(config.echo_stream != nullptr ? config.echo_stream : &std::cout);
    terminal.set_bell([this] { keywait.tone(800, 1); });
    events.hook_add(KeyWait::keyboard_module_routine, hook_owner_keyboard);
}

Host::Impl::~Impl() = default;

HostSymbol* Host::Impl::find_symbol(std::string_view name) const
{
    auto it = symbols.find(symbol_key(name));
    return it == symbols.end() ? nullptr : it->second.get();
}

// Finds or makes the symbol for a name. Each symbol is allocated on its own, so its address holds
// while the map grows and when the name is registered again.
HostSymbol& Host::Impl::add_symbol(std::string_view name)
{
    std::string key = symbol_key(name);
    // Checked before the map is touched, so a refused name leaves no empty slot behind.
    if (key.empty())
        throw HostError("a function needs a name");
    auto& slot = symbols[key];
    if (!slot) {
        slot = std::make_unique<HostSymbol>();
        slot->name = key;
        symbol_set.insert(slot.get());
    }
    return *slot;
}

Value Host::Impl::run(const HostSymbol& symbol, const std::vector<Value>& args)
{
    // The base frame counts in frames.size(), so exactly max_call_depth calls can nest: with a
    // maximum of 3, calls start at sizes 1, 2 and 3, and the fourth, at size 4, throws.
    if (frames.size() > max_call_depth)
        throw HostError("calls nested too deeply (in " + symbol.name + ")");
    // Hold the functions by value: the call may register a new one under the
    // same name.
    HostFunction function = symbol.function;
    ValueFunction value_function = symbol.value_function;
    FrameScope scope(*this, args);
    // A value function returns its result; a plain function leaves it in the frame. With neither
    // set, the frame's initial result is returned.
    if (value_function)
        frame().result = value_function(args);
    else if (function)
        function();
    // The result is moved out before the scope's destructor pops the frame that holds it.
    return std::move(frame().result);
}

double Host::Impl::seconds_since_midnight()
{
    constexpr uint8_t time_of_day_bios = 0x1A;
    pc::Regs regs;
    regs.set_ah(0x00);
    machine.interrupt(time_of_day_bios, regs);
    uint32_t ticks = ((static_cast<uint32_t>(regs.cx) << 16) | regs.dx) % pc::ticks_per_day;
    return static_cast<double>(ticks) * 65536.0 / pc::pit_input_hz;
}

std::vector<uint8_t> Host::Impl::screenshot_png()
{
    return pc::encode_png(pc::render_display(machine.vga(), machine.clock().now()));
}

FarPtr Host::Impl::allocate_fixed(uint32_t size, BlockKind kind)
{
    uint32_t linear = memory.allocate(size, kind);
    try {
        return address_space->pointer_to(linear, size);
    } catch (...) {
        memory.free(linear, kind);  // no descriptor for it: the block goes back
        throw;
    }
}

// Undoes allocate_fixed, with the same kind. The linear address is worked out first, while the
// pointer is still live; releasing it comes last.
void Host::Impl::free_fixed(FarPtr p, BlockKind kind)
{
    memory.free(address_space->linear(p), kind);
    address_space->release_pointer(p);
}

// Gives string parameter n, counted from 1, as zero-terminated far memory. Lending the same
// parameter again in one call returns the same block, with whatever was written to it meanwhile. A
// missing or non-string parameter gives a null pointer.
FarPtr Host::Impl::lend(int n)
{
    Frame& f = frame();
    const Value* value = f.param(n);
    if (value == nullptr || !value->is_string())
        return null_far;
    // One slot per parameter, made at the first loan: in a call with three parameters, lend(3)
    // grows the list to 3 and uses slot 2.
    if (f.lent.size() < static_cast<size_t>(f.count()))
        f.lent.resize(static_cast<size_t>(f.count()));
    FarPtr& p = f.lent[static_cast<size_t>(n - 1)];
    if (!p) {
        const std::string& text = value->as_string();
        // Leaves room for the zero byte in a 32-bit size: the longest text accepted, 0xFFFFFFFE
        // bytes, makes a block of 0xFFFFFFFF.
        if (text.size() >= 0xFFFFFFFFu)
            throw HostError("character parameter too long to lend");
        auto size = static_cast<uint32_t>(text.size() + 1);
        FarPtr block = allocate_fixed(size, BlockKind::frame);
        // Copy the text and its zero byte in one block write.
        std::string with_zero = text;
        with_zero.push_back('\0');
        machine.memory().write_block(address_space->linear(block), with_zero.data(), with_zero.size());
        p = block;
    }
    return p;
}

Host::Impl& current_impl()
{
    return Host::current().impl();
}

// Host ---------------------------------------------------------------------------

Host::Host(pc::Machine& machine, HostConfig config)
    : impl_(std::make_unique<Impl>(*this, machine, std::move(config)))
{
    current_hosts.push_back(this);
}

Host::~Host()
{
    for (auto it = impl_->at_close.rbegin(); it != impl_->at_close.rend(); ++it) {
        try {
            (*it)();
        } catch (...) {  // the host goes whatever a closing step meets
        }
    }
    impl_->at_close.clear();
    impl_->terminal.flush_echo();
    impl_->drive.close_all();
    // This host may be current at several depths (HostScope); it is current
    // nowhere once it is gone.
    std::erase(current_hosts, this);
}

Host& Host::current()
{
    if (current_hosts.empty())
        throw HostError("no host is running");
    return *current_hosts.back();
}

Host* Host::current_or_null()
{
    return current_hosts.empty() ? nullptr : current_hosts.back();
}

pc::Machine& Host::machine()
{
    return impl_->machine;
}

const HostConfig& Host::config() const
{
    return impl_->config;
}

void Host::at_close(std::function<void()> f)
{
    impl_->at_close.push_back(std::move(f));
}

Drive& Host::drive()
{
    return impl_->drive;
}

ValueFunction Host::value_function(std::string_view name) const
{
    const HostSymbol* symbol = impl_->find_symbol(name);
    return symbol != nullptr ? symbol->value_function : ValueFunction{};
}

Host::Impl& Host::impl()
{
    return *impl_;
}

void Host::register_function(std::string_view name, HostFunction function)
{
    HostSymbol& symbol = impl_->add_symbol(name);
    symbol.function = std::move(function);
    // run() prefers a value function, so one left from an earlier registration would hide the new
    // routine.
    symbol.value_function = nullptr;
}

void Host::register_value_function(std::string_view name, ValueFunction function)
{
    HostSymbol& symbol = impl_->add_symbol(name);
    symbol.value_function = std::move(function);
    symbol.function = nullptr;
}

bool Host::has_function(std::string_view name) const
{
    return impl_->find_symbol(name) != nullptr;
}

const HostSymbol* Host::find_function(std::string_view name) const
{
    return impl_->find_symbol(name);
}

Value Host::call(const HostSymbol& symbol, const std::vector<Value>& args)
{
    // Pushes this host even if another one is on top, so far pointer and file functions called by
    // the routine work on this host's memory and drive.
    HostScope scope(*this);
    return impl_->run(symbol, args);
}

Value Host::call(std::string_view name, const std::vector<Value>& args)
{
    HostSymbol* symbol = impl_->find_symbol(name);
    if (symbol == nullptr)
        throw HostError("unknown function " + std::string(name));
    HostScope scope(*this);
    return impl_->run(*symbol, args);
}

Value Host::inkey(std::optional<double> seconds)
{
    HostScope scope(*this);
    return Value::integer(impl_->keywait.inkey(seconds));
}

void Host::program_ran(uint64_t instructions)
{
    Impl& impl = *impl_;
    impl.run_clock.ran(instructions);
    // Now and then, as the keyboard's interrupt would, the keys that have
    // come go into the BIOS buffer, where a cancel key at its head is seen
    // while the program computes.
    if (++impl.ran_reports % Impl::cancel_key_check_reports == 0 && impl.run_clock.cancel_enabled()) {
        pc::Keyboard& keyboard = impl.machine.keyboard();
        keyboard.pump();
        const std::optional<uint16_t> head = keyboard.peek_buffer();
        if (head && (*head == alt_c_key || *head == ctrl_break_key)) {
            keyboard.take_buffer();
            impl.run_clock.request_cancel();
        }
    }
    impl.check_cancel();
}

RunClock& Host::run_clock()
{
    return impl_->run_clock;
}

void Host::Impl::check_cancel()
{
    if (!run_clock.cancel_requested() || !run_clock.take_cancel() || !run_clock.cancel_enabled())
        return;
    // The place the program is at, as its own PROCNAME(0) and PROCLINE(0)
    // give it (a front end's request comes between its instructions).
    std::string where;
    HostSymbol* name = find_symbol("PROCNAME");
    HostSymbol* line = find_symbol("PROCLINE");
    if (name != nullptr && line != nullptr) {
        const std::vector<Value> level = {Value::integer(0)};
        Value routine = run(*name, level);
        Value number = run(*line, level);
        if (routine.is_string() && !routine.as_string().empty())
            where = routine.as_string() + " (" + std::to_string(number.is_number() ? static_cast<long long>(number.as_double()) : 0) + ")";
    }
    throw CancelRun{where};
}

void Host::flush_console()
{
    impl_->terminal.flush_echo();
}

int Host::exit_status() const
{
    return impl_->exit_status;
}

void Host::set_exit_status(int status)
{
    impl_->exit_status = status;
}

void Host::set_program_runner(ProgramRunner runner)
{
    impl_->program_runner = std::move(runner);
}

const Host::ProgramRunner& Host::program_runner() const
{
    return impl_->program_runner;
}

void Host::end_program()
{
    impl_->drive.close_all();
}

void Host::trace_files(std::function<void(const FileCall&)> trace)
{
    impl_->file_trace = std::move(trace);
}

Host::Usage Host::usage() const
{
    MemoryManager::Stats stats = impl_->memory.stats();
    Usage usage;
    usage.fixed_blocks = stats.fixed_blocks;
    usage.movable_blocks = stats.movable_blocks;
    usage.bytes = stats.bytes;
    usage.open_files = impl_->drive.open_files();
    usage.real_pointers = impl_->address_space->live_real_pointers();
    // Under the extender, blocks in DOS memory are added to the totals, and one real pointer is
    // taken off for each entry of dos_blocks: 5 live pointers with 2 entries are reported as 3.
    if (impl_->config.dpmi) {
        MemoryManager::Stats dos = impl_->dos_memory.stats();
        usage.fixed_blocks += dos.fixed_blocks;
        usage.bytes += dos.bytes;
        usage.real_pointers -= impl_->dos_blocks.size();
    }
    return usage;
}

namespace {
bool dpmi_by_default = false;
}

bool default_dpmi()
{
    return dpmi_by_default;
}

void set_default_dpmi(bool on)
{
    // A host already built is not affected: it goes by the dpmi value in its own config.
    dpmi_by_default = on;
}

size_t Host::live_descriptors() const
{
    return impl_->address_space->live_descriptors();
}

// Scopes may nest, for the same host too; each adds an entry of its own.
HostScope::HostScope(Host& host) : host_(&host)
{
    current_hosts.push_back(host_);
}

HostScope::~HostScope()
{
    // Remove the innermost entry of this host (normally the last one).
    auto it = std::find(current_hosts.rbegin(), current_hosts.rend(), host_);
    // A reverse iterator's base() lies one element further on, so next(it).base() is the entry
    // itself: in A, B, A, leaving a scope of A erases index 2. No entry is found when the host was
    // destroyed inside the scope, as ~Host removes them all.
    if (it != current_hosts.rend())
        current_hosts.erase(std::next(it).base());
}

}  // namespace dosgfx
