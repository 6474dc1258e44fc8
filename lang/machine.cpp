#include "lang/machine.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <tuple>
#include <new>
#include <set>

#include "host/host.h"
#include "lang/lexer.h"
#include "lang/operators.h"
#include "lang/parser.h"

namespace dosgfx::lang {

namespace {

// Calls nested deeper than this are a runaway recursion: an error, not a
// crash.
constexpr size_t max_frames = 10000;
// The host hears of the instructions run at least this often (at the loop's
// jumps back and at calls), so its clock moves while a program computes.
constexpr uint64_t ran_interval = 256;
// Marks a frame whose block value lies in the stack slot just under its arguments, to be popped
// with them. The bit lies above the low 16 bits, which hold the argument count in a call
// instruction.
constexpr int drop_callee = 1 << 17;

// Every cell made, so that release_program_cycles can empty the live ones
// (a block kept in a variable it captured is a ring).
std::vector<std::weak_ptr<Cell>> live_cells;
// The list's length after the last sweep, but at least 64. Sweeping only when the list has doubled
// keeps the cost per new cell small on average.
size_t live_cells_compacted = 64;

}  // namespace

CellRef make_cell()
{
    auto cell = std::make_shared<Cell>();
    // Expired entries go only here. The first sweep comes at 128 entries; if 100 cells are still
    // live then, the next one comes at 200.
    if (live_cells.size() >= 2 * live_cells_compacted) {
        std::erase_if(live_cells, [](const std::weak_ptr<Cell>& w) { return w.expired(); });
        live_cells_compacted = std::max<size_t>(live_cells.size(), 64);
    }
    live_cells.push_back(cell);
    return cell;
}

namespace {

void break_cell_rings()
{
    // All live cells are held before the first is emptied. Emptying one can destroy a block and
    // with it the last reference to another cell, which must not vanish while the loop still walks
    // over it.
    std::vector<CellRef> held;
    for (const std::weak_ptr<Cell>& w : live_cells)
        if (CellRef c = w.lock())
            held.push_back(std::move(c));
    for (const CellRef& c : held)
        c->value = Value();
    // Cells that outlive this call are no longer tracked, but they are empty by now.
    live_cells.clear();
}

std::string strip_name(const std::string& name, const std::string& message);

// A function's error as the program is told it: "NAME: message"; a send's
// without the name of the function that carries sends out.
std::string host_error_text(const std::string& name, const std::string& message)
{
    if (name == "__SEND")
        return strip_name(name, message);
    return name + ": " + strip_name(name, message);
}

std::string strip_name(const std::string& name, const std::string& message)
{
    // Messages that already begin with the function's name keep it once.
    std::string prefix = name + ": ";
    // call_host puts the name in front itself, so a message `VAL: bad argument` from the function
    // VAL must lose its own `VAL: ` first.
    if (message.starts_with(prefix))
        return message.substr(prefix.size());
    return message;
}

// A comparison of two numbers: one of < <= > >= != , else = or == (for
// numbers both are plain equality).
inline bool compare_numbers(Op op, double a, double b)
{
    // The default stands for both equality operators. A caller that may see `contains` has to rule
    // it out beforehand, or it would be taken for equality.
    switch (op) {
    case Op::less: return a < b;
    case Op::less_equal: return a <= b;
    case Op::greater: return a > b;
    case Op::greater_equal: return a >= b;
    case Op::not_equal: return a != b;
    default: return a == b;
    }
}

}  // namespace

// A block of the program as the host holds it.
class Closure : public CodeBlock {
public:
    // The block shares the captured cells and does not copy their values, so an assignment inside
    // the block is seen by the routine that made it, and the other way round.
    Closure(std::weak_ptr<Machine*> machine, const Proto& proto, std::vector<CellRef> captures)
        : machine_(std::move(machine)), proto_(proto), captures_(std::move(captures))
    {
    }
    Value eval(const std::vector<Value>& args) const override
    {
        // The host may keep a block longer than its program. Both tests are needed: the weak
        // pointer fails once the machine is gone, and the null covers the time in which it is
        // being destroyed.
        std::shared_ptr<Machine*> m = machine_.lock();
        if (!m || *m == nullptr)
            throw HostError("argument error: the block's program has ended");
        return (*m)->call(proto_, args, &captures_);
    }
    const Proto& proto() const { return proto_; }
    const std::vector<CellRef>& captures() const { return captures_; }
    bool belongs_to(const Machine* m) const
    {
        // execute() asks this before it runs a block in its own loop, since another machine's
        // block must work on that machine's stack and variables.
        std::shared_ptr<Machine*> p = machine_.lock();
        return p && *p == m;
    }

private:
    std::weak_ptr<Machine*> machine_;
    // Refers into the machine's compiled code, so it may be used only after the machine has been
    // found alive.
    const Proto& proto_;
    std::vector<CellRef> captures_;
};

Machine::Machine(Functions& functions, std::vector<std::string> files, CompiledProgram program)
    : functions_(functions), files_(std::move(files)), program_(std::move(program)), frames_(max_frames),
      self_(std::make_shared<Machine*>(this))
{
    macro_file_ = static_cast<int>(files_.size());
    files_.push_back("(macro)");
    set_block_cycle_breaker(break_cell_rings);
    for (int i = 0; i < program_.statics; ++i)
        statics_.push_back(make_cell());
    memvars_.resize(program_.memvars.size());
    index_routines();
    ensure_stack(1024);
}

Machine::~Machine()
{
    *self_ = nullptr;
}

void Machine::index_routines()
{
    for (size_t i = 0; i < program_.routines.size(); ++i) {
        const CompiledRoutine& r = program_.routines[i];
        RoutinesNamed& named = routine_index_[routine_key(r.name)];
        if (r.is_static)
            named.statics.emplace_back(r.proto->file, static_cast<int>(i));
        else if (named.global < 0)
            named.global = static_cast<int>(i);
    }
}

int Machine::find_routine(const std::string& name, int file) const
{
    auto it = routine_index_.find(routine_key(name));
    if (it == routine_index_.end())
        return -1;
    for (const auto& [in_file, routine] : it->second.statics)
        if (in_file == file)
            return routine;
    return it->second.global;
}

void Machine::link_calls(size_t from, Proto* only)
{
    std::vector<const CallSite*> unknown;
    std::vector<int> resolved(program_.calls.size(), 0);
    std::vector<bool> to_host(program_.calls.size(), false);
    for (size_t i = from; i < program_.calls.size(); ++i) {
        const CallSite& c = program_.calls[i];
        int r = find_routine(c.name, c.file);
        if (r >= 0) {
            resolved[i] = r;
            continue;
        }
        std::string key = routine_key(c.name);
        const void* f = functions_.find(key);
        if (f == nullptr) {
            unknown.push_back(&c);
            continue;
        }
        resolved[i] = host_index(key, f);
        to_host[i] = true;
    }
    if (!unknown.empty()) {
        std::sort(unknown.begin(), unknown.end(), [](const CallSite* a, const CallSite* b) {
            return std::tie(a->pos.file, a->pos.line, a->pos.column) < std::tie(b->pos.file, b->pos.line, b->pos.column);
        });
        auto error_of = [&](const CallSite& c) {
            return LangError(files_[static_cast<size_t>(c.pos.file)], c.pos.line, c.pos.column,
                             "unknown function " + c.name);
        };
        LangError first = error_of(*unknown[0]);
        for (size_t i = 1; i < unknown.size(); ++i)
            first.add_more(error_of(*unknown[i]).format());
        throw first;
    }
    auto patch = [&](Proto& proto, auto& self) -> void {
        for (Instr& in : proto.code) {
            if (in.op != Op::call_pending || static_cast<size_t>(in.a) < from)
                continue;
            size_t site = static_cast<size_t>(in.a);
            in.op = to_host[site] ? Op::call_host : Op::call_routine;
            in.a = resolved[site];
        }
        for (auto& b : proto.blocks)
            self(*b, self);
    };
    if (only != nullptr) {
        patch(*only, patch);
        return;
    }
    for (CompiledRoutine& r : program_.routines)
        patch(*r.proto, patch);
    for (auto& p : program_.static_inits)
        patch(*p, patch);
}

int Machine::host_index(const std::string& key, const void* function)
{
    auto [it, added] = host_numbers_.emplace(key, static_cast<int>(host_names_.size()));
    if (added) {
        host_names_.push_back(key);
        host_functions_.push_back(function);
    }
    return it->second;
}

void Machine::link()
{
    // The language's own functions, callable from the host's side too.
    std::weak_ptr<Machine*> self = self_;
    auto frame_at = [this](const std::vector<Value>& args) -> const Frame* {
        int level = !args.empty() && args[0].is_number() ? static_cast<int>(args[0].as_double()) : 0;
        if (level < 0 || static_cast<size_t>(level) >= frames_.size())
            return nullptr;
        return &frames_[frames_.size() - 1 - static_cast<size_t>(level)];
    };
    functions_.define("PROCNAME", [frame_at](const std::vector<Value>& args) {
        const Frame* f = frame_at(args);
        if (f == nullptr)
            return Value::string("");
        return Value::string((f->proto->is_block ? "(b)" : "") + f->proto->name);
    });
    functions_.define("PROCLINE", [this, frame_at](const std::vector<Value>& args) {
        const Frame* f = frame_at(args);
        return Value::integer(f == nullptr ? 0 : place(*f).line);
    });
    functions_.define("PCOUNT", [this](const std::vector<Value>&) {
        return Value::integer(frames_.empty() ? 0 : frames_.back().argc);
    });
    functions_.define("TYPE", [this](const std::vector<Value>& args) { return type_of(args); });
    // The value of an expression's text, as `&text` gives it (the runtime's
    // own macros: DBEDIT's columns, ACHOICE's item conditions).
    functions_.define("__MACROEVAL", [this](const std::vector<Value>& args) {
        if (args.empty() || !args[0].is_string())
            throw HostError("argument error: argument 1 is not character");
        const MacroEntry& m = macro(args[0], false);
        if (m.proto == nullptr)
            macro_failed(args[0], m);
        return call(*m.proto, {}, nullptr);
    });
    // QUIT and CANCEL as the standard commands write them.
    functions_.define("__QUIT", [](const std::vector<Value>&) -> Value { throw QuitSignal{}; });
    define_memvar_functions();
    link_calls(0);
    linked_calls_ = program_.calls.size();
    set_function_ = functions_.find("SET");
    error_function_ = functions_.find("__ERRRT");
    field_get_ = functions_.find("__DBFIELDGET");
}

void Machine::define_routines()
{
    std::weak_ptr<Machine*> self = self_;
    for (size_t i = 0; i < program_.routines.size(); ++i) {
        const CompiledRoutine& r = program_.routines[i];
        if (r.is_static)
            continue;
        int index = static_cast<int>(i);
        // Holds the machine weakly and the routine by number, so a host that calls the name after
        // the program is gone gets an error and not a dead machine. STATIC routines are left out,
        // as their names hold only within their file.
        functions_.define(routine_key(r.name), [self, index](const std::vector<Value>& args) {
            std::shared_ptr<Machine*> m = self.lock();
            if (!m || *m == nullptr)
                throw HostError("the program has ended");
            return (*m)->call_routine(index, args);
        });
    }
}

const Value* Machine::memvar(std::string_view name) const
{
    auto it = program_.memvar_numbers.find(upper(name));
    if (it == program_.memvar_numbers.end() || static_cast<size_t>(it->second) >= memvars_.size())
        return nullptr;
    const Memvar& m = memvars_[static_cast<size_t>(it->second)];
    return m.cell ? &m.cell->value : nullptr;
}

void Machine::run(const std::vector<std::string>& args, const RunSetup& setup)
{
    // GetList, the list @ ... GET fills and READ reads, is a PUBLIC array
    // from the start, as the runtime's own.
    for (size_t i = 0; i < program_.memvars.size() && i < memvars_.size(); ++i) {
        if (program_.memvars[i] == "GETLIST" && !memvars_[i].cell) {
            memvars_[i].cell = make_cell();
            memvars_[i].cell->value = Value::array({});
        }
    }
    try {
        for (auto& init : program_.static_inits)
            call(*init, {}, nullptr);
        for (size_t i = 0; i < program_.routines.size(); ++i)
            if (program_.routines[i].is_init)
                call_routine(static_cast<int>(i), {});
        if (!setup.start_up.empty()) {
            if (int routine = find_routine(setup.start_up, -1); routine >= 0) {
                std::vector<Value> first;
                if (!args.empty())
                    first.push_back(Value::string(args.front()));
                call_routine(routine, first);
            }
        }
        int start = -1;
        for (size_t i = 0; i < program_.routines.size() && start < 0; ++i)
            if (program_.routines[i].is_start && program_.routines[i].proto->file == 0)
                start = static_cast<int>(i);
        if (start < 0)
            start = find_routine("MAIN", 0);
        for (size_t i = 0; i < program_.routines.size() && start < 0; ++i) {
            const CompiledRoutine& r = program_.routines[i];
            if (!r.is_init && !r.is_exit)
                start = static_cast<int>(i);
        }
        if (start >= 0 && setup.start) {
            std::vector<Value> values;
            for (const std::string& a : args)
                values.push_back(Value::string(a));
            call_routine(start, values);
        }
    } catch (const QuitSignal&) {
    }
    try {
        for (size_t i = 0; i < program_.routines.size(); ++i)
            if (program_.routines[i].is_exit)
                call_routine(static_cast<int>(i), {});
    } catch (const QuitSignal&) {
    }
}

Value Machine::call_routine(int routine, const std::vector<Value>& args)
{
    return call(*program_.routines[static_cast<size_t>(routine)].proto, args, nullptr);
}

Value Machine::call(const Proto& proto, const std::vector<Value>& args, const std::vector<CellRef>* cells)
{
    size_t argc = args.size();
    if (argc > 0xFFFF)
        throw HostError("argument error: too many arguments");
    size_t entry = frames_.size();
    if (argc <= static_cast<size_t>(proto.params) && proto.cells == 0 && entry < max_frames &&
        sp_ + static_cast<size_t>(proto.slots + proto.max_stack) + 2 <= stack_size_) {
        // The common call (a block evaluated by ASCAN, AEVAL, ASORT): the
        // arguments fit the parameters and the stack, no cells; the frame
        // made here. The slots past the arguments are NIL already.
        size_t base = sp_;
        Value* at = stack_.get() + base;
        for (const Value& a : args)
            *at++ = a;
        Frame& f = frames_.emplace_back();
        f.proto = &proto;
        f.pc = proto.code.data();
        f.base = base;
        f.cells = cells_.size();
        f.captures = cells;
        f.privates_mark = privates_.size();
        f.argc = static_cast<int>(argc);
        sp_ = base + static_cast<size_t>(proto.slots);
        return execute(entry);
    }
    ensure_stack(sp_ + argc + 1);
    for (const Value& a : args)
        stack_[sp_++] = a;
    push_frame(proto, static_cast<int>(argc), 0, cells);
    return execute(entry);
}

void Machine::ensure_stack(size_t slots)
{
    if (slots <= stack_size_)
        return;
    // Doubling keeps repeated growth cheap: with 1280 slots and 1300 needed, the new size is the
    // larger of 1556 and 2560.
    size_t size = std::max(slots + 256, stack_size_ * 2);
    auto grown = std::make_unique<Value[]>(size);
    // Only slots below sp_ are moved, so sp_ must be up to date before this is called. Every raw
    // pointer into the old array is dead afterwards.
    for (size_t i = 0; i < sp_; ++i)
        grown[i] = std::move(stack_[i]);
    stack_ = std::move(grown);
    stack_size_ = size;
}

void Machine::push_frame(const Proto& proto, int argc, int flags, const std::vector<CellRef>* captures)
{
    size_t base = sp_ - static_cast<size_t>(argc);
    if (frames_.size() >= max_frames) {
        // Take the arguments off again so the stack is as the caller left it.
        while (sp_ > base)
            stack_[--sp_] = Value();
        drop_refs(base);
        fail("stack overflow: calls nested more than " + std::to_string(max_frames) + " deep (" + proto.name + ")");
    }
    size_t params = static_cast<size_t>(proto.params);
    // Arguments past the parameters are dropped; the slots past the
    // arguments are NIL already (the stack above its top always is).
    while (sp_ > base + params)
        stack_[--sp_] = Value();
    size_t need = base + static_cast<size_t>(proto.slots) + static_cast<size_t>(proto.max_stack) + 2;
    if (need > stack_size_)
        ensure_stack(need);
    sp_ = base + static_cast<size_t>(proto.slots);
    Frame& f = frames_.emplace_back();
    f.proto = &proto;
    f.pc = proto.code.data();
    f.base = base;
    f.cells = cells_.size();
    f.captures = captures;
    f.privates_mark = privates_.size();
    f.argc = argc;
    f.flags = flags;
    if (proto.cells > 0) {
        for (int i = 0; i < proto.cells; ++i)
            cells_.push_back(make_cell());
        for (auto [slot, cell] : proto.param_cells)
            cells_[f.cells + static_cast<size_t>(cell)]->value = std::move(stack_[base + static_cast<size_t>(slot)]);
        if (flags & by_ref_args) {
            // An argument by reference makes the parameter the caller's
            // variable itself.
            for (const RefArg& r : refs_) {
                if (r.at < base || r.at >= base + params)
                    continue;
                int slot = static_cast<int>(r.at - base);
                for (auto [s, cell] : proto.param_cells)
                    if (s == slot)
                        cells_[f.cells + static_cast<size_t>(cell)] = r.cell;
            }
        }
    }
    if (flags & by_ref_args)
        drop_refs(base);
}

void Machine::drop_refs(size_t from)
{
    while (!refs_.empty() && refs_.back().at >= from)
        refs_.pop_back();
}

void Machine::restore_privates(size_t mark)
{
    while (privates_.size() > mark) {
        SavedPrivate& s = privates_.back();
        memvars_[static_cast<size_t>(s.memvar)].cell = std::move(s.cell);
        privates_.pop_back();
    }
}

// Ends the innermost frame: its privates, cells and sequences, and the
// stack down to `bottom`.
void Machine::pop_frame(size_t bottom)
{
    Frame& f = frames_.back();
    restore_privates(f.privates_mark);
    if (cells_.size() > f.cells)
        cells_.resize(f.cells);
    while (sp_ > bottom)
        stack_[--sp_] = Value();
    while (!handlers_.empty() && handlers_.back().frame >= frames_.size() - 1)
        handlers_.pop_back();
    frames_.pop_back();
}

void Machine::unwind_to(size_t frame)
{
    while (frames_.size() > frame) {
        Frame& f = frames_.back();
        pop_frame((f.flags & drop_callee) ? f.base - 1 : f.base);
    }
    drop_refs(sp_);
}

// Moves to the innermost sequence when it lies within this run of the loop
// (frames from `entry` on); false when it lies further out.
bool Machine::break_to_handler(size_t entry, Value value)
{
    if (handlers_.empty())
        fail("BREAK outside any BEGIN SEQUENCE");
    Handler h = handlers_.back();
    if (h.frame < entry)
        return false;
    handlers_.pop_back();
    while (frames_.size() > h.frame + 1) {
        Frame& f = frames_.back();
        pop_frame((f.flags & drop_callee) ? f.base - 1 : f.base);
    }
    while (sp_ > h.sp)
        stack_[--sp_] = Value();
    drop_refs(sp_);
    stack_[sp_++] = std::move(value);
    Frame& f = frames_.back();
    f.pc = f.proto->code.data() + h.target;
    return true;
}

SourcePos Machine::place(const Frame& f) const
{
    size_t at = static_cast<size_t>(f.pc - f.proto->code.data());
    // The program counter has already moved past the instruction at work, so the place is one
    // back. This also holds for callers further down, whose counter stands behind their call. At 0
    // the frame has not begun yet.
    if (at > 0)
        --at;
    if (at >= f.proto->places.size())
        return SourcePos{f.proto->file, 1, 1};
    return f.proto->places[at];
}

std::vector<std::string> Machine::trace() const
{
    std::vector<std::string> calls;
    size_t repeats = 0;
    for (size_t i = frames_.size(); i-- > 0;) {
        const Frame& f = frames_[i];
        std::string name = f.proto->is_block ? "a block in " + f.proto->name : f.proto->name;
        std::string call = f.proto->is_macro ? name : name + " line " + std::to_string(place(f).line);
        // A runaway recursion shows its repeated call once, with a count.
        if (!calls.empty() && calls.back().starts_with(call)) {
            ++repeats;
            calls.back() = call + " (and " + std::to_string(repeats) + " more times)";
            continue;
        }
        repeats = 0;
        calls.push_back(call);
    }
    return calls;
}

Value Machine::raise_error(const std::string& message, bool can_substitute)
{
    return raise(message, can_substitute, {}).value;
}

Machine::ErrorAnswer Machine::raise(const std::string& message, bool can_substitute, const std::vector<Value>& args,
                                    const ErrorFacts* facts, int tries)
{
    if (error_function_ == nullptr || frames_.empty() || quiet_errors_)
        fail(message);
    std::vector<Value> call = {Value::string(message), Value::logical(can_substitute)};
    if (!args.empty() || facts != nullptr)
        call.push_back(Value::array(Array(args.begin(), args.end())));
    if (facts != nullptr) {
        call.push_back(Value::integer(tries));
        call.push_back(Value::array({Value::integer(facts->gen_code), Value::integer(facts->sub_code),
                                     Value::string(facts->subsystem), Value::string(facts->description),
                                     Value::string(facts->operation), Value::string(facts->filename),
                                     Value::integer(facts->os_code), Value::logical(facts->can_default),
                                     Value::logical(facts->can_retry), Value::logical(facts->can_substitute)}));
    }
    const Value answer = functions_.call(error_function_, call);
    if (answer.is_array() && !answer.as_array().empty() && answer.as_array()[0].is_number()) {
        const Array& a = answer.as_array();
        switch (static_cast<int>(a[0].as_double())) {
        case 1: return ErrorAnswer{ErrorAnswer::substitute, a.size() > 1 ? a[1] : Value()};
        case 2: return ErrorAnswer{ErrorAnswer::retry, Value()};
        case 3: return ErrorAnswer{ErrorAnswer::defaulted, Value()};
        default:
            fail(message, a.size() > 1 && a[1].is_string() ? a[1].as_string() : std::string());
        }
    }
    fail(message);
}

namespace {
bool condition(const Value& v);
}

void Machine::array_fault(const OperatorError& e, const Instr& in, const Value* sp, const Value* base, const Value* k)
{
    const bool bound = static_cast<const ArrayError&>(e).bound;
    const bool assign = in.op == Op::store_index || in.op == Op::store_index_local;
    ErrorFacts facts;
    facts.gen_code = bound ? 2 : 1;  // EG_BOUND, EG_ARG
    facts.sub_code = bound ? (assign ? 1133 : 1132) : (assign ? 1069 : 1068);
    facts.subsystem = "BASE";
    facts.description = bound ? "Bound error" : "Argument error";
    facts.operation = assign ? "array assign" : "array access";
    // The array and the index where the instruction has them; an
    // assignment's error has the index alone.
    std::vector<Value> operands;
    switch (in.op) {
    case Op::index: operands = {sp[-2], sp[-1]}; break;
    case Op::store_index: operands = {sp[-2]}; break;
    case Op::load_index_local: operands = {base[in.a], in.b >= 0 ? k[in.b] : base[-in.b - 1]}; break;
    case Op::store_index_local: operands = {in.b >= 0 ? k[in.b] : base[-in.b - 1]}; break;
    case Op::local_add_index: operands = {base[in.b], in.c >= 0 ? k[in.c] : base[-in.c - 1]}; break;
    default: break;
    }
    raise(e.what(), false, operands, &facts);
    fail(e.what());  // nothing can stand for these faults
}

Value Machine::undefined_variable(int number)
{
    const std::string& name = program_.memvars[static_cast<size_t>(number)];
    ErrorFacts facts;
    facts.gen_code = 14;  // EG_NOVAR
    facts.sub_code = 1003;
    facts.subsystem = "BASE";
    facts.description = "Variable does not exist";
    facts.operation = name;
    facts.can_retry = true;
    for (int tries = 1;; ++tries) {
        ErrorAnswer answer = raise("undefined variable " + name, false, {}, &facts, tries);
        // The block may have made the variable (a PUBLIC) before its .T.
        const Memvar& m = memvars_[static_cast<size_t>(number)];
        if (m.cell)
            return m.cell->value;
        if (answer.kind != ErrorAnswer::retry)
            fail("undefined variable " + name);
    }
}

bool Machine::for_done(Value v, Value limit, Value step)
{
    auto test = [&](Op op, const Value& a, const Value& b) {
        try {
            return compare(op, a, b, false);
        } catch (const OperatorError& fault) {
            return condition(operator_fault(fault, {a, b}));
        }
    };
    const bool down = step.is_number() ? step.as_double() < 0 : test(Op::less, step, Value::integer(0));
    return test(down ? Op::less : Op::greater, v, limit);
}

Value Machine::operator_fault(const OperatorError& e, std::vector<Value> operands)
{
    const auto* recoverable = dynamic_cast<const RecoverableError*>(&e);
    if (error_function_ == nullptr || frames_.empty() || quiet_errors_) {
        if (recoverable != nullptr)
            return recoverable->substitute();
        fail(e.what());
    }
    return raise(e.what(), true, operands).value;
}

void Machine::fail(const std::string& message, const std::string& default_line)
{
    if (frames_.empty()) {
        LangError e(files_.empty() ? "-" : files_[0], 1, 1, message);
        if (!default_line.empty())
            e.add_more(default_line);
        throw e;
    }
    // A fault in a macro's text is shown at the place that ran the macro.
    size_t at = frames_.size() - 1;
    while (at > 0 && frames_[at].proto->is_macro)
        --at;
    SourcePos pos = place(frames_[at]);
    LangError e(files_[static_cast<size_t>(pos.file)], pos.line, pos.column, message, trace());
    if (!default_line.empty())
        e.add_more(default_line);
    throw e;
}

bool Machine::exact()
{
    // Runs a host function, so the caller in the loop saves its state before and reloads it after.
    // An answer that is not logical counts as off.
    if (set_function_ == nullptr)
        return false;
    Value v = functions_.call(set_function_, {Value::integer(1)});
    return v.is_logical() && v.as_logical();
}

namespace {

// The functions the language's compiler knows as its own: a macro that
// calls any other one makes TYPE answer "UI" without running it.
constexpr std::string_view reserved_functions[] = {
    "AADD", "ABS", "ASC", "AT", "BOF", "BREAK", "CDOW", "CHR", "CMONTH", "COL", "CTOD", "DATE", "DAY",
    "DELETED", "DEVPOS", "DOW", "DTOC", "DTOS", "EMPTY", "EOF", "EXP", "FCOUNT", "FIELDNAME", "FLOCK",
    "FOUND", "INKEY", "INT", "LASTREC", "LEFT", "LEN", "LOCK", "LOG", "LOWER", "LTRIM", "MAX", "MIN",
    "MONTH", "PCOL", "PCOUNT", "PROW", "RECCOUNT", "RECNO", "REPLICATE", "RLOCK", "ROUND", "ROW", "RTRIM",
    "SECONDS", "SELECT", "SETPOS", "SPACE", "SQRT", "STR", "SUBSTR", "TIME", "TRANSFORM", "TRIM", "TYPE",
    "UPPER", "VAL", "VALTYPE", "WORD", "YEAR",
};

bool is_reserved_function(const std::string& name)
{
    std::string key = routine_key(name);
    for (std::string_view r : reserved_functions)
        if (routine_key(std::string(r)) == key)
            return true;
    return false;
}

// A macro's text as messages show it: quoted, long ones cut.
std::string shown_text(const std::string& text)
{
    constexpr size_t shown = 40;
    if (text.size() <= shown)
        return "\"" + text + "\"";
    return "\"" + text.substr(0, shown) + "...\"";
}

bool is_name_start(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool is_name_char(char c)
{
    return is_name_start(c) || (c >= '0' && c <= '9');
}

}  // namespace

const Machine::MacroEntry& Machine::macro(const Value& text, bool store)
{
    if (!text.is_string())
        throw OperatorError("type mismatch: a macro's text is " + std::string(type_name(text.type())) +
                            ", not character");
    auto& cache = macros_[store ? 1 : 0];
    const std::string& t = text.as_string();
    if (auto it = cache.find(t); it != cache.end())
        return it->second;
    MacroEntry entry;
    size_t from = program_.calls.size();
    std::unique_ptr<Proto> proto;
    try {
        // A macro's text is not preprocessed: the preprocessor has done
        // its work when the program was compiled.
        std::vector<Token> tokens = lex(t, macro_file_, files_[static_cast<size_t>(macro_file_)], LexMode::expression);
        ExprPtr e = parse_expression(tokens, files_);
        entry.block = e->kind == ExprKind::block;
        proto = compile_macro(*e, store, program_, files_, macro_file_, "the macro " + shown_text(t));
    } catch (const LangError& e) {
        entry.error = e.what();
    }
    memvars_.resize(program_.memvars.size());
    if (proto) {
        for (size_t i = from; i < program_.calls.size() && !entry.unknown; ++i) {
            const CallSite& c = program_.calls[i];
            if (find_routine(c.name, c.file) < 0 && functions_.find(routine_key(c.name)) == nullptr) {
                entry.unknown = true;
                entry.error = "unknown function " + c.name;
            } else if (!is_reserved_function(c.name)) {
                entry.udf = true;
            }
        }
        if (!entry.unknown) {
            compiled_bytes_ += compiled_size_of(*proto);
            link_calls(from, proto.get());
            entry.proto = proto.get();
            extra_protos_.push_back(std::move(proto));
        }
    }
    if (!entry.proto)
        program_.calls.resize(from);
    // Every text kept counts, a failed one too (TYPE of ever new texts).
    compiled_bytes_ += sizeof(MacroEntry) + 2 * t.size() + entry.error.size();
    if (compiled_bytes_ > max_compiled_bytes)
        throw OperatorError("memory exhausted: the macros compiled pass the " +
                            std::to_string(max_compiled_bytes >> 20) + " MB the compiled program may take");
    return cache.emplace(t, std::move(entry)).first->second;
}

void Machine::macro_failed(const Value& text, const MacroEntry& m)
{
    if (m.unknown)
        fail(m.error + " in the macro " + shown_text(text.as_string()));
    std::string error = m.error;
    if (error.starts_with("syntax error: "))
        error = error.substr(14);
    fail("syntax error in the macro " + shown_text(text.as_string()) + ": " + error);
}

// The routine (>= 0) or host function (-1 - its number) a macro call's
// text names.
int Machine::macro_function(const Value& text)
{
    if (!text.is_string())
        throw OperatorError("type mismatch: a macro call's text is " + std::string(type_name(text.type())) +
                            ", not character");
    const std::string& t = text.as_string();
    if (auto it = macro_functions_.find(t); it != macro_functions_.end())
        return it->second;
    size_t first = t.find_first_not_of(' ');
    size_t last = t.find_last_not_of(' ');
    std::string name = first == std::string::npos ? "" : upper(t.substr(first, last - first + 1));
    bool valid = !name.empty() && is_name_start(name[0]);
    for (char c : name)
        valid = valid && is_name_char(c);
    if (!valid)
        throw OperatorError("syntax error: the macro call's text " + shown_text(t) + " is not a function's name");
    int file = frames_.empty() ? 0 : frames_.back().proto->file;
    int callee = find_routine(name, file);
    if (callee < 0) {
        std::string key = routine_key(name);
        const void* f = functions_.find(key);
        if (f == nullptr)
            throw OperatorError("unknown function " + name + " (called by a macro)");
        callee = -1 - host_index(key, f);
    }
    macro_functions_.emplace(t, callee);
    return callee;
}

// "Hello &cName." with each &name (and the '.' that may end it) replaced
// by the memory variable's value when it is one of characters; anything
// else stays as written.
Value Machine::substitute_macros(const std::string& text) const
{
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c != '&' || i + 1 >= text.size() || !is_name_start(text[i + 1])) {
            out += c;
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < text.size() && is_name_char(text[j]))
            ++j;
        const Value* v = memvar(text.substr(i + 1, j - i - 1));
        if (v == nullptr || !v->is_string()) {
            out.append(text, i, j - i);
            i = j;
            continue;
        }
        out += v->as_string();
        i = j < text.size() && text[j] == '.' ? j + 1 : j;
    }
    return Value::string(std::move(out));
}

Value Machine::type_of(const std::vector<Value>& args)
{
    if (args.empty() || !args[0].is_string())
        throw HostError("argument error: argument 1 is not character");
    const MacroEntry& m = macro(args[0], false);
    if (m.block)
        return Value::string("B");
    if (m.unknown)
        return Value::string("U");
    if (m.proto == nullptr)
        return Value::string("UE");
    if (m.udf)
        return Value::string("UI");
    Value v;
    // TYPE's own look at the text raises nothing through the error block.
    const bool was_quiet = quiet_errors_;
    quiet_errors_ = true;
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{quiet_errors_, was_quiet};
    try {
        v = call(*m.proto, {}, nullptr);
    } catch (const LangError& e) {
        // A variable that does not exist is of no type; any other fault
        // is an error of the expression.
        return Value::string(std::string_view(e.what()).starts_with("undefined variable") ? "U" : "UE");
    }
    switch (v.type()) {
    case Value::Type::character: return Value::string("C");
    case Value::Type::numeric: return Value::string("N");
    case Value::Type::logical: return Value::string("L");
    case Value::Type::date: return Value::string("D");
    case Value::Type::array: return Value::string("A");
    case Value::Type::block: return Value::string("B");
    case Value::Type::object: return Value::string("O");
    case Value::Type::nil: return Value::string("U");
    }
    return Value::string("U");
}

namespace {

// x++ or x-- (x + 1, x - 1): a number or a date; anything else is the
// error of ++ or -- on x.
Value increment(Op op, const Value& x, const Value& one)
{
    if (!x.is_number() && !x.is_date())
        throw OperatorError(std::string("type mismatch: ") + (op == Op::add ? "++ " : "-- ") +
                            std::string(type_name(x.type())));
    return arithmetic(op, x, one);
}

[[noreturn]] Value unary_mismatch(const char* op, const Value& v)
{
    throw OperatorError("type mismatch: " + std::string(op) + " " + std::string(type_name(v.type())));
}

// A value that stands for a comparison's result where a jump needs it.
bool condition(const Value& v)
{
    if (!v.is_logical())
        throw OperatorError("type mismatch: a condition is " + std::string(type_name(v.type())) + ", not logical");
    return v.as_logical();
}

[[noreturn]] Value not_logical(const char* what, const Value& v)
{
    throw OperatorError(std::string("type mismatch: ") + what + " needs logical values, not " +
                        std::string(type_name(v.type())));
}

// v := v + y (or v - y) where v is: a string no one else holds grows in
// place.
[[gnu::always_inline]] inline void add_in_place(Value& v, const Value& y, int32_t op)
{
    bool subtract = op == static_cast<int32_t>(Op::subtract);
    if (v.is_number() && y.is_number())
        add_numbers(v, v, y, subtract);
    else if (!subtract && v.is_string() && y.is_string() && v.share_count() == 1 && &v != &y)
        v.as_string() += y.as_string();
    else
        v = arithmetic(subtract ? Op::subtract : Op::add, v, y);
}

[[gnu::noinline]] size_t array_index_slow(const Value& array, const Value& index)
{
    if (!array.is_array())
        throw ArrayError("type mismatch: subscript of a " + std::string(type_name(array.type())) + " value", false);
    if (!index.is_number())
        throw ArrayError("type mismatch: array index is " + std::string(type_name(index.type())) + ", not numeric",
                         false);
    double d = index.as_double();
    if (!std::isfinite(d))
        throw ArrayError("bound error: array index is not a finite number", true);
    d = std::trunc(d);
    size_t size = array.array_items().size();
    if (d < 1 || d > static_cast<double>(size)) {
        char text[96];
        std::snprintf(text, sizeof text, "bound error: array index %.0f out of range 1..%zu", d, size);
        throw ArrayError(text, true);
    }
    return static_cast<size_t>(d) - 1;
}

// The element an index names (from 0), or the error: a whole number in
// range at once, the rest the long way.
inline size_t array_index(const Value& array, const Value& index)
{
    if (array.is_array() && index.is_integer_number()) {
        double d = index.as_double();
        if (d >= 1 && d <= static_cast<double>(array.array_items().size()))
            return static_cast<size_t>(d) - 1;
    }
    return array_index_slow(array, index);
}

// An array's elements to change one of: the array keeps its size, so its
// charge against the memory budget stays as it is.
inline Array& elements(Value& array)
{
    return const_cast<Array&>(array.array_items());
}

// x := x (* / %) y for two numbers, where no error can come of it; false
// for a zero divisor, which the long way raises. Whole numbers in 32 bits
// take their remainder by integers, as fmod gives it.
[[gnu::always_inline]] inline bool multiplicative(Op op, Value& x, const Value& y)
{
    if (op == Op::multiply) {
        multiply_numbers(x, x, y);
        return true;
    }
    double a = x.number_value();
    double b = y.number_value();
    if (b == 0)
        return false;
    if (op == Op::modulo) {
        if (x.is_integer_number() && y.is_integer_number() && std::fabs(a) < 2147483648.0 &&
            std::fabs(b) < 2147483648.0) {
            int32_t r = static_cast<int32_t>(a) % static_cast<int32_t>(b);
            x.set_number(static_cast<double>(r), false, set_decimals());
        } else {
            x.set_number(std::fmod(a, b), false, set_decimals());
        }
        return true;
    }
    x.set_number(a / b, false, set_decimals());
    return true;
}

// Every instruction, in the order of Op (checked below): the dispatch
// table of the loop is made from it.
#define DOSGFX_LANG_OPS(X) \
    X(push_nil) X(push_true) X(push_false) X(push_const) X(pop) X(dup) X(dup2) X(load_local) \
    X(store_local) X(load_cell) X(store_cell) X(load_upval) X(store_upval) X(load_static) \
    X(store_static) X(load_memvar) X(store_memvar) X(private_) X(public_) X(param_private) \
    X(push_ref) X(add) X(subtract) X(multiply) X(divide) X(modulo) X(power) X(negate) X(plus) \
    X(not_) X(equal) X(exact_equal) X(not_equal) X(less) X(less_equal) X(greater) X(greater_equal) \
    X(contains) X(jump) X(jump_false) X(jump_true) X(and_jump) X(or_jump) X(make_array) \
    X(make_block) X(index) X(store_index) X(call_routine) X(call_host) X(call_block) X(for_test) \
    X(sequence_begin) X(sequence_end) X(break_) X(return_) X(quit) X(call_pending) X(macro_eval) \
    X(macro_store) X(macro_call) X(macro_text) X(local_add) X(for_local) X(compare_jump) \
    X(push_arith) X(arith_local) X(compare_local_jump) X(for_next) X(local_add_pop) X(add_into) \
    X(load_index_local) X(store_index_local) X(arith_const) X(local_add_index) X(load_local2) \
    X(arith_compare_jump)

constexpr Op dispatch_order[] = {
#define DOSGFX_OP_VALUE(op) Op::op,
    DOSGFX_LANG_OPS(DOSGFX_OP_VALUE)
#undef DOSGFX_OP_VALUE
};

constexpr bool in_op_order()
{
    for (size_t i = 0; i < std::size(dispatch_order); ++i)
        if (static_cast<size_t>(dispatch_order[i]) != i)
            return false;
    return static_cast<size_t>(dispatch_order[std::size(dispatch_order) - 1]) + 1 == std::size(dispatch_order);
}
static_assert(in_op_order(), "DOSGFX_LANG_OPS lists every instruction in the order of Op");
static_assert(std::size(dispatch_order) == op_count, "DOSGFX_LANG_OPS lists op_count instructions");

}  // namespace

// GCC's common subexpression pass and its cross-jumping would merge the
// instructions' jumps through the table (DISPATCH) into one shared jump, one
// branch to predict for all; without them each keeps its own. (Without the
// pass the loop also runs fewer instructions.)
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-gcse", "no-crossjumping")))
#endif
Value Machine::execute(size_t entry)
{
    // However this run of the loop ends, the frames it began with are
    // popped and their privates restored.
    struct Guard {
        Machine& m;
        size_t entry;
        bool done = false;
        ~Guard()
        {
            if (!done)
                m.unwind_to(entry);
        }
    } guard{*this, entry};

    Frame* f = &frames_.back();
    const Instr* pc = f->pc;
    const Instr* code = f->proto->code.data();
    const Value* k = f->proto->constants.data();
    Value* base = &stack_[f->base];
    Value* sp = &stack_[sp_];
    Value* stack = stack_.get();
    // Instructions run by this loop that the host has not yet been told of
    // (Functions::ran).
    uint64_t ran = 0;

#define SAVE()                                   \
    do {                                         \
        f->pc = pc;                              \
        sp_ = static_cast<size_t>(sp - stack);   \
    } while (0)
#define LOAD()                                   \
    do {                                         \
        f = &frames_.back();                     \
        pc = f->pc;                              \
        code = f->proto->code.data();            \
        k = f->proto->constants.data();          \
        stack = stack_.get();                    \
        base = stack + f->base;                  \
        sp = stack + sp_;                        \
    } while (0)
#define TELL()                                                   \
    do {                                                         \
        functions_.ran(ran);                                     \
        ran = 0;                                                 \
    } while (0)
#define STEP()                                                   \
    do {                                                         \
        if (--steps_left_ == 0) {                                \
            SAVE();                                              \
            fail("step limit: the program ran too long");        \
        }                                                        \
        if (ran >= ran_interval) {                        \
            SAVE();                                              \
            TELL();                                              \
            LOAD();                                              \
        }                                                        \
    } while (0)

// An operator's work on its operands: when it faults, the error block's
// value (or the default handling's) is the result. `result` is named from
// sp or base: the block may grow the stack, so it is found again after.
#define OPERATE(result, work, ...)                                 \
    do {                                                           \
        try {                                                      \
            result = work;                                         \
        } catch (const OperatorError& fault_) {                    \
            SAVE();                                                \
            Value substitute_ = operator_fault(fault_, {__VA_ARGS__}); \
            LOAD();                                                \
            result = std::move(substitute_);                       \
        }                                                          \
    } while (0)

    // Each instruction's code ends with NEXT(): a plain goto, so that the
    // objects of its scope are destroyed (a computed goto would skip their
    // destructors); with GCC the jump through the table follows it.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#define VMCASE(op) \
    case Op::op:   \
    op_##op
    static const void* const dispatch[] = {
#define DOSGFX_OP_LABEL(op) &&op_##op,
        DOSGFX_LANG_OPS(DOSGFX_OP_LABEL)
#undef DOSGFX_OP_LABEL
    };
#else
#define VMCASE(op) case Op::op
#endif
#define NEXT() goto next_instruction
    // The next instruction from the handler's own jump through the table, so
    // that each has its branch to predict: only where no object of the
    // handler's is alive (a computed goto runs no destructors).
#if defined(__GNUC__)
#define DISPATCH()                                              \
    do {                                                        \
        in = pc++;                                              \
        ++ran;                                                  \
        goto* dispatch[static_cast<uint8_t>(in->op)];           \
    } while (0)
#else
#define DISPATCH() NEXT()
#endif
    const Instr* in = nullptr;

    while (true) {
        try {
            while (true) {
            next_instruction:
                in = pc++;
                ++ran;
#if defined(__GNUC__)
                goto* dispatch[static_cast<uint8_t>(in->op)];
#endif
                switch (in->op) {
                VMCASE(push_nil):
                    ++sp;
                    DISPATCH();
                VMCASE(push_true):
                    *sp++ = Value::logical(true);
                    DISPATCH();
                VMCASE(push_false):
                    *sp++ = Value::logical(false);
                    DISPATCH();
                VMCASE(push_const):
                    *sp++ = k[in->a];
                    DISPATCH();
                VMCASE(pop):
                    (--sp)->clear();
                    DISPATCH();
                VMCASE(dup):
                    *sp = sp[-1];
                    ++sp;
                    DISPATCH();
                VMCASE(dup2):
                    sp[0] = sp[-2];
                    sp[1] = sp[-1];
                    sp += 2;
                    DISPATCH();
                VMCASE(load_local):
                    *sp++ = base[in->a];
                    DISPATCH();
                VMCASE(store_local):
                    base[in->a] = std::move(*--sp);
                    DISPATCH();
                VMCASE(load_cell):
                    *sp++ = cells_[f->cells + static_cast<size_t>(in->a)]->value;
                    NEXT();
                VMCASE(store_cell):
                    cells_[f->cells + static_cast<size_t>(in->a)]->value = std::move(*--sp);
                    NEXT();
                VMCASE(load_upval):
                    *sp++ = (*f->captures)[static_cast<size_t>(in->a)]->value;
                    NEXT();
                VMCASE(store_upval):
                    (*f->captures)[static_cast<size_t>(in->a)]->value = std::move(*--sp);
                    NEXT();
                VMCASE(load_static):
                    *sp++ = statics_[static_cast<size_t>(in->a)]->value;
                    NEXT();
                VMCASE(store_static):
                    statics_[static_cast<size_t>(in->a)]->value = std::move(*--sp);
                    NEXT();
                VMCASE(load_memvar): {
                    if (in->b != 0 && field_get_ != nullptr) {
                        // An undeclared name: a field of the selected work
                        // area first.
                        SAVE();
                        Value field;
                        if (field_value(program_.memvars[static_cast<size_t>(in->a)], field)) {
                            *sp++ = std::move(field);
                            NEXT();
                        }
                    }
                    Memvar& m = memvars_[static_cast<size_t>(in->a)];
                    if (!m.cell) {
                        SAVE();
                        Value v = undefined_variable(in->a);
                        LOAD();
                        *sp++ = std::move(v);
                        NEXT();
                    }
                    *sp++ = m.cell->value;
                    NEXT();
                }
                VMCASE(store_memvar): {
                    Memvar& m = memvars_[static_cast<size_t>(in->a)];
                    if (!m.cell) {
                        // A new variable is a PRIVATE of the routine that made it.
                        privates_.push_back(SavedPrivate{in->a, nullptr});
                        m.cell = make_cell();
                    }
                    m.cell->value = std::move(*--sp);
                    NEXT();
                }
                VMCASE(private_): {
                    Memvar& m = memvars_[static_cast<size_t>(in->a)];
                    privates_.push_back(SavedPrivate{in->a, std::move(m.cell)});
                    m.cell = make_cell();
                    NEXT();
                }
                VMCASE(public_): {
                    Memvar& m = memvars_[static_cast<size_t>(in->a)];
                    if (!m.cell) {
                        m.cell = make_cell();
                        m.cell->value = Value::logical(false);
                    }
                    NEXT();
                }
                VMCASE(param_private): {
                    Memvar& m = memvars_[static_cast<size_t>(in->b)];
                    privates_.push_back(SavedPrivate{in->b, std::move(m.cell)});
                    if (in->c) {
                        // The parameter's cell, which may be the caller's variable.
                        m.cell = cells_[f->cells + static_cast<size_t>(in->a)];
                    } else {
                        m.cell = make_cell();
                        m.cell->value = base[in->a];
                    }
                    NEXT();
                }
                VMCASE(push_ref): {
                    CellRef cell;
                    switch (static_cast<RefKind>(in->b)) {
                    case RefKind::cell: cell = cells_[f->cells + static_cast<size_t>(in->a)]; break;
                    case RefKind::upval: cell = (*f->captures)[static_cast<size_t>(in->a)]; break;
                    case RefKind::static_: cell = statics_[static_cast<size_t>(in->a)]; break;
                    case RefKind::memvar:
                        cell = memvars_[static_cast<size_t>(in->a)].cell;
                        if (!cell) {
                            SAVE();
                            fail("undefined variable " + program_.memvars[static_cast<size_t>(in->a)]);
                        }
                        break;
                    }
                    *sp = cell->value;
                    refs_.push_back(RefArg{static_cast<size_t>(sp - stack), std::move(cell)});
                    ++sp;
                    NEXT();
                }
                VMCASE(add):
                VMCASE(subtract): {
                    Value& x = sp[-2];
                    Value& y = sp[-1];
                    if (x.is_number() && y.is_number()) {
                        add_numbers(x, x, y, in->op == Op::subtract);
                    } else if (in->op == Op::add && x.is_string() && y.is_string() && x.share_count() == 1) {
                        // A string no one else holds grows in place.
                        x.as_string() += y.as_string();
                    } else if (in->d == increment_mark) {
                        OPERATE(sp[-2], increment(in->op, x, y), x);
                    } else {
                        OPERATE(sp[-2], arithmetic(in->op, x, y), x, y);
                    }
                    (--sp)->clear();
                    NEXT();
                }
                VMCASE(multiply):
                VMCASE(divide):
                VMCASE(modulo):
                VMCASE(power): {
                    Value& x = sp[-2];
                    Value& y = sp[-1];
                    if (x.is_number() && y.is_number() && in->op != Op::power && multiplicative(in->op, x, y)) {
                        (--sp)->clear();
                        NEXT();
                    }
                    OPERATE(sp[-2], arithmetic(in->op, sp[-2], sp[-1]), sp[-2], sp[-1]);
                    (--sp)->clear();
                    NEXT();
                }
                VMCASE(negate):
                    OPERATE(sp[-1], negate(sp[-1]), sp[-1]);
                    NEXT();
                VMCASE(plus):
                    if (!sp[-1].is_number())
                        OPERATE(sp[-1], unary_mismatch("+", sp[-1]), sp[-1]);
                    NEXT();
                VMCASE(not_):
                    if (!sp[-1].is_logical())
                        OPERATE(sp[-1], unary_mismatch(".NOT.", sp[-1]), sp[-1]);
                    else
                        sp[-1] = Value::logical(!sp[-1].as_logical());
                    NEXT();
                VMCASE(less):
                VMCASE(less_equal):
                VMCASE(greater):
                VMCASE(greater_equal):
                VMCASE(equal):
                VMCASE(not_equal):
                VMCASE(exact_equal):
                VMCASE(contains): {
                    Value& x = sp[-2];
                    Value& y = sp[-1];
                    bool r;
                    if (x.is_number() && y.is_number() && in->op != Op::contains) {
                        r = compare_numbers(in->op, x.as_double(), y.as_double());
                    } else {
                        bool exact_on = false;
                        if (x.is_string() && y.is_string() && in->op != Op::exact_equal && in->op != Op::contains) {
                            SAVE();
                            exact_on = exact();
                            LOAD();
                        }
                        try {
                            r = compare(in->op, sp[-2], sp[-1], exact_on);
                        } catch (const OperatorError& fault) {
                            SAVE();
                            Value substitute = operator_fault(fault, {sp[-2], sp[-1]});
                            LOAD();
                            (--sp)->clear();
                            sp[-1] = std::move(substitute);
                            NEXT();
                        }
                    }
                    (--sp)->clear();
                    sp[-1].set_logical(r);
                    NEXT();
                }
                VMCASE(jump):
                    if (in->a <= pc - code)
                        STEP();
                    pc = code + in->a;
                    DISPATCH();
                VMCASE(jump_false):
                VMCASE(jump_true): {
                    Value& c = sp[-1];
                    if (!c.is_logical())
                        throw OperatorError("type mismatch: a condition is " + std::string(type_name(c.type())) +
                                            ", not logical");
                    bool v = c.as_logical();
                    (--sp)->clear();
                    if (v == (in->op == Op::jump_true))
                        pc = code + in->a;
                    DISPATCH();
                }
                VMCASE(and_jump):
                VMCASE(or_jump): {
                    Value& c = sp[-1];
                    if (!c.is_logical()) {
                        // The block's value is the whole expression's.
                        OPERATE(sp[-1], not_logical(in->op == Op::and_jump ? ".AND." : ".OR.", c), c);
                        pc = code + in->a;
                        NEXT();
                    }
                    if (c.as_logical() == (in->op == Op::or_jump))
                        pc = code + in->a;
                    else
                        (--sp)->clear();
                    NEXT();
                }
                VMCASE(make_array): {
                    Array items;
                    items.reserve(static_cast<size_t>(in->a));
                    for (Value* v = sp - in->a; v < sp; ++v)
                        items.push_back(std::move(*v));
                    sp -= in->a;
                    *sp++ = Value::array(std::move(items));
                    NEXT();
                }
                VMCASE(make_block): {
                    const Proto& proto = *f->proto->blocks[static_cast<size_t>(in->a)];
                    std::vector<CellRef> captures;
                    captures.reserve(proto.captures.size());
                    for (const Capture& c : proto.captures)
                        captures.push_back(c.from_cell ? cells_[f->cells + static_cast<size_t>(c.index)]
                                                       : (*f->captures)[static_cast<size_t>(c.index)]);
                    *sp++ = Value::block(std::make_shared<Closure>(self_, proto, std::move(captures)));
                    NEXT();
                }
                VMCASE(index): {
                    size_t i = array_index(sp[-2], sp[-1]);
                    Value element = sp[-2].array_items()[i];
                    (--sp)->clear();
                    sp[-1] = std::move(element);
                    NEXT();
                }
                VMCASE(store_index): {
                    size_t i = array_index(sp[-3], sp[-2]);
                    Value array = std::move(sp[-3]);
                    elements(array)[i] = in->b ? sp[-1] : std::move(sp[-1]);
                    Value kept = std::move(sp[-1]);
                    sp[-1].clear();
                    sp[-2].clear();
                    sp -= 3;
                    if (in->b)
                        *sp++ = std::move(kept);
                    NEXT();
                }
                VMCASE(call_routine): {
                    STEP();
                    const Proto& callee = *program_.routines[static_cast<size_t>(in->a)].proto;
                    size_t callee_base = static_cast<size_t>(sp - stack) - static_cast<size_t>(in->b & argc_mask);
                    if (in->b <= callee.params && callee.cells == 0 && frames_.size() < max_frames &&
                        callee_base + static_cast<size_t>(callee.slots + callee.max_stack) + 2 <= stack_size_) {
                        // The common call: arguments by value, no more than
                        // the parameters, no cells; the frame made here.
                        f->pc = pc;
                        Frame& callee_frame = frames_.emplace_back();
                        callee_frame.proto = &callee;
                        callee_frame.pc = callee.code.data();
                        callee_frame.base = callee_base;
                        callee_frame.cells = cells_.size();
                        callee_frame.privates_mark = privates_.size();
                        callee_frame.argc = in->b;
                        f = &callee_frame;
                        pc = code = callee.code.data();
                        k = callee.constants.data();
                        base = stack + callee_base;
                        sp = base + callee.slots;
                        DISPATCH();
                    }
                    SAVE();
                    push_frame(*program_.routines[static_cast<size_t>(in->a)].proto, in->b & argc_mask,
                               in->b & by_ref_args, nullptr);
                    LOAD();
                    NEXT();
                }
                VMCASE(call_block): {
                    STEP();
                    int argc = in->b & argc_mask;
                    Value& callee = sp[-argc - 1];
                    if (!callee.is_block()) {
                        // EVAL of what is not a block: the error block's value is the result.
                        SAVE();
                        Value substitute =
                            operator_fault(OperatorError("argument error: EVAL: argument 1 is not a block"), {callee});
                        LOAD();
                        for (int i = 0; i <= argc; ++i)
                            (--sp)->clear();
                        *sp++ = std::move(substitute);
                        NEXT();
                    }
                    auto* closure = dynamic_cast<const Closure*>(callee.as_block().get());
                    if (closure != nullptr && closure->belongs_to(this)) {
                        SAVE();
                        push_frame(closure->proto(), argc, drop_callee, &closure->captures());
                        LOAD();
                        NEXT();
                    }
                    // A block made elsewhere runs through its own interface.
                    std::vector<Value> args(std::make_move_iterator(sp - argc), std::make_move_iterator(sp));
                    std::shared_ptr<const CodeBlock> other = callee.as_block();
                    for (int i = 0; i <= argc; ++i)
                        (--sp)->clear();
                    SAVE();
                    Value r = other->eval(args);
                    LOAD();
                    *sp++ = std::move(r);
                    NEXT();
                }
                VMCASE(call_host): {
                    int argc = in->b & argc_mask;
                    std::vector<Value> args;
                    args.reserve(static_cast<size_t>(argc));
                    for (Value* v = sp - argc; v < sp; ++v)
                        args.push_back(std::move(*v));
                    sp -= argc;
                    SAVE();
                    // The host's functions take values; what one leaves in
                    // an argument passed by reference (FREAD's buffer) goes
                    // back into the variable when the call returns.
                    std::vector<HostRef> host_refs;
                    if (in->b & by_ref_args) {
                        for (const RefArg& ref : refs_)
                            if (ref.at >= sp_)
                                host_refs.push_back(HostRef{ref.at - sp_, ref.cell, args[ref.at - sp_]});
                        drop_refs(sp_);
                    }
                    TELL();
                    Value r;
                    try {
                        for (int tries = 1;; ++tries) {
                            try {
                                r = functions_.call(host_functions_[static_cast<size_t>(in->a)], args);
                                break;
                            } catch (const HostError& e) {
                                // The error block may give the function's result,
                                // or have it run again (an open error).
                                const std::string& name = host_names_[static_cast<size_t>(in->a)];
                                const ErrorFacts* facts = e.facts();
                                ErrorAnswer answer = raise(host_error_text(name, e.what()),
                                                           facts == nullptr || facts->can_substitute, args, facts, tries);
                                if (answer.kind != ErrorAnswer::retry) {
                                    r = std::move(answer.value);
                                    break;
                                }
                            }
                        }
                    } catch (const std::bad_alloc&) {
                        fail(host_names_[static_cast<size_t>(in->a)] + ": memory exhausted");
                    } catch (const std::logic_error& e) {
                        fail(host_names_[static_cast<size_t>(in->a)] + ": argument error: " + e.what());
                    } catch (BreakSignal& b) {
                        args.clear();
                        if (!break_to_handler(entry, b.value))
                            throw;
                        LOAD();
                        NEXT();
                    }
                    LOAD();
                    for (HostRef& ref : host_refs) {
                        Value& now = args[ref.index];
                        // Only a changed argument is written: a block the
                        // function ran may have set the variable itself.
                        if (now.identity() != ref.passed.identity() || !(now == ref.passed))
                            ref.cell->value = std::move(now);
                    }
                    *sp++ = std::move(r);
                    NEXT();
                }
                VMCASE(for_test): {
                    Value& v = sp[-3];
                    Value& limit = sp[-2];
                    Value& step = sp[-1];
                    bool done;
                    if (!v.is_number() || !limit.is_number() || !step.is_number()) {
                        SAVE();
                        done = for_done(sp[-3], sp[-2], sp[-1]);
                        LOAD();
                    } else {
                        done = step.as_double() >= 0 ? v.as_double() > limit.as_double()
                                                     : v.as_double() < limit.as_double();
                    }
                    sp[-1].clear();
                    sp[-2].clear();
                    sp[-3].clear();
                    sp -= 3;
                    if (done)
                        pc = code + in->a;
                    NEXT();
                }
                VMCASE(sequence_begin):
                    handlers_.push_back(Handler{frames_.size() - 1, in->a, static_cast<size_t>(sp - stack)});
                    NEXT();
                VMCASE(sequence_end):
                    handlers_.pop_back();
                    NEXT();
                VMCASE(break_): {
                    Value v = std::move(*--sp);
                    SAVE();
                    if (!break_to_handler(entry, v))
                        throw BreakSignal{std::move(v)};
                    LOAD();
                    NEXT();
                }
                VMCASE(return_): {
                    if (frames_.size() - 1 > entry && f->flags == 0 && privates_.size() == f->privates_mark &&
                        cells_.size() == f->cells &&
                        (handlers_.empty() || handlers_.back().frame < frames_.size() - 1)) {
                        // The common return: nothing of the frame's to undo
                        // but its stack.
                        Value* bottom = stack + f->base;
                        Value* result = --sp;
                        for (Value* v = bottom; v < result; ++v)
                            v->clear();
                        bottom->swap(*result);
                        sp = bottom + 1;
                        frames_.pop_back();
                        f = &frames_.back();
                        pc = f->pc;
                        code = f->proto->code.data();
                        k = f->proto->constants.data();
                        base = stack + f->base;
                        DISPATCH();
                    }
                    if (frames_.size() - 1 == entry && f->flags == 0 && privates_.size() == f->privates_mark &&
                        cells_.size() == f->cells &&
                        (handlers_.empty() || handlers_.back().frame < frames_.size() - 1)) {
                        // The return out of this run of the loop with
                        // nothing to undo but the frame's stack.
                        Value* bottom = stack + f->base;
                        Value out = std::move(*--sp);
                        for (Value* v = bottom; v < sp; ++v)
                            v->clear();
                        sp_ = f->base;
                        frames_.pop_back();
                        guard.done = true;
                        return out;
                    }
                    Value result = std::move(*--sp);
                    SAVE();
                    const Frame& done = frames_.back();
                    pop_frame((done.flags & drop_callee) ? done.base - 1 : done.base);
                    stack_[sp_++] = std::move(result);
                    if (frames_.size() == entry) {
                        guard.done = true;
                        Value out = std::move(stack_[--sp_]);
                        return out;
                    }
                    LOAD();
                    NEXT();
                }
                VMCASE(quit):
                    SAVE();
                    throw QuitSignal{};
                VMCASE(local_add): {
                    Value& x = base[in->a];
                    if (in->sub != Op::push_nil && x.is_integer_number()) {
                        // A whole constant (the compiler's mark: sub is the operation).
                        double y = k[in->b].number_value();
                        double r = in->sub == Op::add ? x.number_value() + y : x.number_value() - y;
                        if (exact_integer(r)) {
                            x.set_integer_value(r);
                            DISPATCH();
                        }
                    }
                    const Value& y = in->b >= 0 ? k[in->b] : base[-in->b - 1];
                    if (x.is_integer_number() && y.is_integer_number()) {
                        double r = in->c == static_cast<int32_t>(Op::add) ? x.as_double() + y.as_double()
                                                                         : x.as_double() - y.as_double();
                        if (exact_integer(r)) {
                            x.set_integer_value(r);
                            DISPATCH();
                        }
                    }
                    if (x.is_number() && y.is_number()) {
                        add_numbers(x, x, y, in->c == static_cast<int32_t>(Op::subtract));
                    } else if (in->c == static_cast<int32_t>(Op::add) && x.is_string() && y.is_string() &&
                               x.share_count() == 1 && &x != &y) {
                        x.as_string() += y.as_string();
                    } else if (in->d == increment_mark) {
                        OPERATE(base[in->a], increment(static_cast<Op>(in->c), x, y), x);
                    } else {
                        OPERATE(base[in->a], arithmetic(static_cast<Op>(in->c), x, y), x, y);
                    }
                    DISPATCH();
                }
                VMCASE(for_local): {
                    const Value& v = base[in->a];
                    const Value& limit = in->b >= 0 ? k[in->b] : base[-in->b - 1];
                    const Value& step = in->c >= 0 ? k[in->c] : base[-in->c - 1];
                    bool done;
                    if (!v.is_number() || !limit.is_number() || !step.is_number()) {
                        SAVE();
                        done = for_done(base[in->a], in->b >= 0 ? k[in->b] : base[-in->b - 1],
                                        in->c >= 0 ? k[in->c] : base[-in->c - 1]);
                        LOAD();
                    } else {
                        done = step.as_double() >= 0 ? v.as_double() > limit.as_double()
                                                     : v.as_double() < limit.as_double();
                    }
                    if (!done)
                        ++pc;  // past the jump out
                    DISPATCH();
                }
                VMCASE(local_add_pop): {
                    Value y = std::move(*--sp);
                    try {
                        add_in_place(base[in->a], y, in->c);
                    } catch (const OperatorError& fault) {
                        SAVE();
                        Value substitute = operator_fault(fault, {base[in->a], y});
                        LOAD();
                        base[in->a] = std::move(substitute);
                    }
                    NEXT();
                }
                VMCASE(add_into): {
                    Value* target = nullptr;
                    switch (static_cast<RefKind>(in->b)) {
                    case RefKind::cell: target = &cells_[f->cells + static_cast<size_t>(in->a)]->value; break;
                    case RefKind::upval: target = &(*f->captures)[static_cast<size_t>(in->a)]->value; break;
                    case RefKind::static_: target = &statics_[static_cast<size_t>(in->a)]->value; break;
                    case RefKind::memvar: {
                        Memvar& m = memvars_[static_cast<size_t>(in->a)];
                        if (!m.cell) {
                            SAVE();
                            fail("undefined variable " + program_.memvars[static_cast<size_t>(in->a)]);
                        }
                        target = &m.cell->value;
                        break;
                    }
                    }
                    Value y = std::move(*--sp);
                    try {
                        if (in->d == increment_mark && !target->is_number())
                            *target = increment(static_cast<Op>(in->c), *target, y);
                        else
                            add_in_place(*target, y, in->c);
                    } catch (const OperatorError& fault) {
                        SAVE();
                        Value substitute = in->d == increment_mark ? operator_fault(fault, {*target})
                                                                  : operator_fault(fault, {*target, y});
                        LOAD();
                        *target = std::move(substitute);
                    }
                    NEXT();
                }
                VMCASE(load_index_local): {
                    const Value& array = base[in->a];
                    size_t i = array_index(array, in->b >= 0 ? k[in->b] : base[-in->b - 1]);
                    *sp++ = array.array_items()[i];
                    DISPATCH();
                }
                VMCASE(store_index_local): {
                    Value& array = base[in->a];
                    size_t i = array_index(array, in->b >= 0 ? k[in->b] : base[-in->b - 1]);
                    Array& items = elements(array);
                    if (in->c)
                        items[i] = sp[-1];
                    else
                        items[i] = std::move(*--sp);
                    DISPATCH();
                }
                VMCASE(arith_local): {
                    const Value& x = base[in->a];
                    const Value& y = in->b >= 0 ? k[in->b] : base[-in->b - 1];
                    Value& out = base[in->d];
                    if (x.is_number() && y.is_number()) {
                        if (in->sub == Op::multiply)
                            multiply_numbers(out, x, y);
                        else
                            add_numbers(out, x, y, in->sub == Op::subtract);
                    } else {
                        OPERATE(base[in->d], arithmetic(in->sub, x, y), x, y);
                    }
                    DISPATCH();
                }
                VMCASE(push_arith): {
                    const Value& x = base[in->a];
                    const Value& y = in->b >= 0 ? k[in->b] : base[-in->b - 1];
                    if (x.is_number() && y.is_number()) {
                        if (in->sub == Op::multiply)
                            multiply_numbers(*sp, x, y);
                        else
                            add_numbers(*sp, x, y, in->sub == Op::subtract);
                    } else {
                        OPERATE(*sp, arithmetic(in->sub, x, y), x, y);
                    }
                    ++sp;
                    DISPATCH();
                }
                VMCASE(arith_const): {
                    // It stands for the push of its constant and the operation.
                    ++ran;
                    Value& x = sp[-1];
                    const Value& y = k[in->a];
                    if (x.is_number()) {
                        if (in->sub == Op::add || in->sub == Op::subtract) {
                            add_numbers(x, x, y, in->sub == Op::subtract);
                            DISPATCH();
                        }
                        if (multiplicative(in->sub, x, y))
                            DISPATCH();
                    }
                    *sp++ = y;
                    if (in->d == increment_mark)
                        OPERATE(sp[-2], increment(in->sub, sp[-2], sp[-1]), sp[-2]);
                    else
                        OPERATE(sp[-2], arithmetic(in->sub, sp[-2], sp[-1]), sp[-2], sp[-1]);
                    (--sp)->clear();
                    DISPATCH();
                }
                VMCASE(local_add_index): {
                    // It stands for the element's push and the add.
                    ++ran;
                    const Value& array = base[in->b];
                    size_t i = array_index(array, in->c >= 0 ? k[in->c] : base[-in->c - 1]);
                    const Value& y = array.array_items()[i];
                    Value& x = base[in->a];
                    if (x.is_number() && y.is_number()) {
                        add_numbers(x, x, y, in->sub == Op::subtract);
                        DISPATCH();
                    }
                    Value element = y;  // the add may free the array that holds it
                    try {
                        add_in_place(x, element, static_cast<int32_t>(in->sub));
                    } catch (const OperatorError& fault) {
                        SAVE();
                        Value substitute = operator_fault(fault, {base[in->a], element});
                        LOAD();
                        base[in->a] = std::move(substitute);
                    }
                    NEXT();
                }
                VMCASE(load_local2):
                    ++ran;  // it stands for two pushes
                    sp[0] = base[in->a];
                    sp[1] = base[in->b];
                    sp += 2;
                    DISPATCH();
                VMCASE(arith_compare_jump): {
                    ran += 2;  // it stands for arith_const (two) and compare_jump
                    Value& x = sp[-1];
                    if (!x.is_number() || !multiplicative(in->sub, x, k[in->b])) {
                        // The long way: the operation's error or zero divisor.
                        *sp++ = k[in->b];
                        OPERATE(sp[-2], arithmetic(in->sub, sp[-2], sp[-1]), sp[-2], sp[-1]);
                        (--sp)->clear();
                    }
                    bool r;
                    if (sp[-1].is_number()) {
                        r = compare_numbers(static_cast<Op>(in->c), sp[-1].number_value(), k[in->d].number_value());
                    } else {
                        // What the error block gave in place of the operation's result.
                        try {
                            r = compare(static_cast<Op>(in->c), sp[-1], k[in->d], false);
                        } catch (const OperatorError& fault) {
                            SAVE();
                            Value substitute = operator_fault(fault, {sp[-1], k[in->d]});
                            LOAD();
                            r = condition(substitute);
                        }
                    }
                    (--sp)->clear();
                    if (!r)
                        pc = code + in->a;
                    DISPATCH();
                }
                VMCASE(compare_local_jump): {
                    const Value& x = base[in->b];
                    const Value& y = in->c >= 0 ? k[in->c] : base[-in->c - 1];
                    bool r;
                    if (x.is_number() && y.is_number()) {
                        r = compare_numbers(in->sub, x.as_double(), y.as_double());
                    } else {
                        bool exact_on = false;
                        if (x.is_string() && y.is_string() && in->sub != Op::exact_equal) {
                            SAVE();
                            exact_on = exact();
                            LOAD();
                        }
                        try {
                            r = compare(in->sub, x, y, exact_on);
                        } catch (const OperatorError& fault) {
                            SAVE();
                            Value substitute = operator_fault(fault, {x, y});
                            LOAD();
                            r = condition(substitute);
                        }
                    }
                    if (!r)
                        pc = code + in->a;
                    DISPATCH();
                }
                VMCASE(for_next): {
                    Value& v = base[in->a];
                    const Value& limit = in->b >= 0 ? k[in->b] : base[-in->b - 1];
                    if (in->sub == Op::add && v.is_integer_number() && limit.is_number()) {
                        // A constant whole step of 0 or more (the compiler's mark).
                        double r = v.number_value() + k[in->c].number_value();
                        if (exact_integer(r)) {
                            v.set_integer_value(r);
                            if (r <= limit.number_value()) {
                                STEP();
                                pc = code + in->d;
                            }
                            DISPATCH();
                        }
                    }
                    const Value& step = in->c >= 0 ? k[in->c] : base[-in->c - 1];
                    if (v.is_integer_number() && step.is_integer_number() && limit.is_number()) {
                        double r = v.as_double() + step.as_double();
                        if (exact_integer(r)) {
                            v.set_integer_value(r);
                            if (step.as_double() >= 0 ? r <= limit.as_double() : r >= limit.as_double()) {
                                STEP();
                                pc = code + in->d;
                            }
                            DISPATCH();
                        }
                    }
                    if (v.is_number() && step.is_number()) {
                        add_numbers(v, v, step, false);
                    } else {
                        v = arithmetic(Op::add, v, step);
                    }
                    bool done;
                    if (!v.is_number() || !limit.is_number() || !step.is_number()) {
                        SAVE();
                        done = for_done(base[in->a], in->b >= 0 ? k[in->b] : base[-in->b - 1],
                                        in->c >= 0 ? k[in->c] : base[-in->c - 1]);
                        LOAD();
                    } else {
                        done = step.as_double() >= 0 ? v.as_double() > limit.as_double()
                                                     : v.as_double() < limit.as_double();
                    }
                    if (!done) {
                        STEP();
                        pc = code + in->d;
                    }
                    DISPATCH();
                }
                VMCASE(compare_jump): {
                    // The right operand is constant b - 1 when b > 0, else on the stack.
                    int popped = in->b > 0 ? 1 : 2;
                    Value& x = sp[-popped];
                    const Value& y = in->b > 0 ? k[in->b - 1] : sp[-1];
                    auto op = static_cast<Op>(in->c);
                    bool r;
                    if (x.is_number() && y.is_number()) {
                        double a = x.as_double();
                        double b = y.as_double();
                        switch (op) {
                        case Op::less: r = a < b; break;
                        case Op::less_equal: r = a <= b; break;
                        case Op::greater: r = a > b; break;
                        case Op::greater_equal: r = a >= b; break;
                        case Op::not_equal: r = a != b; break;
                        default: r = a == b; break;
                        }
                    } else {
                        bool exact_on = false;
                        if (x.is_string() && y.is_string() && op != Op::exact_equal) {
                            SAVE();
                            exact_on = exact();
                            LOAD();
                        }
                        try {
                            r = compare(op, x, y, exact_on);
                        } catch (const OperatorError& fault) {
                            SAVE();
                            Value substitute = operator_fault(fault, {x, y});
                            LOAD();
                            r = condition(substitute);
                        }
                    }
                    if (popped == 2)
                        (--sp)->clear();
                    (--sp)->clear();
                    if (!r)
                        pc = code + in->a;
                    DISPATCH();
                }
                VMCASE(macro_eval):
                VMCASE(macro_store): {
                    STEP();
                    SAVE();
                    const MacroEntry& m = macro(sp[-1], in->op == Op::macro_store);
                    if (m.proto == nullptr && m.unknown && in->op == Op::macro_eval) {
                        // A function no one has: the block's value is the macro's.
                        Value substitute =
                            raise(m.error + " in the macro " + shown_text(sp[-1].as_string()), true, {}).value;
                        LOAD();
                        sp[-1] = std::move(substitute);
                        NEXT();
                    }
                    if (m.proto == nullptr && !m.unknown && in->op == Op::macro_eval) {
                        // A text that is no expression: an error the block
                        // may answer (BEGIN SEQUENCE ... RECOVER catches it),
                        // its value standing for the macro's.
                        std::string error = m.error;
                        if (error.starts_with("syntax error: "))
                            error = error.substr(14);
                        Value substitute = raise("syntax error in the macro " + shown_text(sp[-1].as_string()) + ": " + error,
                                                 true, {sp[-1]})
                                               .value;
                        LOAD();
                        sp[-1] = std::move(substitute);
                        NEXT();
                    }
                    if (m.proto == nullptr)
                        macro_failed(sp[-1], m);
                    sp_ = static_cast<size_t>(--sp - stack);
                    *sp = Value();  // the text
                    push_frame(*m.proto, in->op == Op::macro_store ? 1 : 0, 0, nullptr);
                    LOAD();
                    NEXT();
                }
                VMCASE(macro_call): {
                    STEP();
                    int argc = in->b & argc_mask;
                    SAVE();
                    int callee = macro_function(sp[-argc - 1]);
                    if (callee >= 0) {
                        push_frame(*program_.routines[static_cast<size_t>(callee)].proto, argc,
                                   drop_callee | (in->b & by_ref_args), nullptr);
                        LOAD();
                        NEXT();
                    }
                    size_t h = static_cast<size_t>(-1 - callee);
                    std::vector<Value> args(std::make_move_iterator(sp - argc), std::make_move_iterator(sp));
                    for (int i = 0; i <= argc; ++i)
                        (--sp)->clear();
                    SAVE();
                    drop_refs(sp_);
                    Value r;
                    try {
                        r = functions_.call(host_functions_[h], args);
                    } catch (const HostError& e) {
                        r = raise(host_error_text(host_names_[h], e.what()), e.facts() == nullptr || e.facts()->can_substitute,
                                  args, e.facts()).value;
                    } catch (BreakSignal& b) {
                        args.clear();
                        if (!break_to_handler(entry, b.value))
                            throw;
                        LOAD();
                        NEXT();
                    }
                    LOAD();
                    *sp++ = std::move(r);
                    NEXT();
                }
                VMCASE(macro_text):
                    if (sp[-1].is_string()) {
                        SAVE();
                        sp[-1] = substitute_macros(sp[-1].as_string());
                    }
                    NEXT();
                VMCASE(call_pending):
                    SAVE();
                    fail("internal error: a call was not linked");
                }
            }
        } catch (const OperatorError& e) {
            // The error block decides (it cannot put a value in place of
            // these faults' results: the default handling or a BREAK).
            SAVE();
            try {
                if (const auto* a = dynamic_cast<const ArrayError*>(&e))
                    array_fault(*a, pc[-1], sp, base, k);
                else if (pc[-1].op == Op::jump_false || pc[-1].op == Op::jump_true)
                    raise(e.what(), false, {sp[-1]});  // the condition's value
                else
                    raise_error(e.what(), false);
            } catch (BreakSignal& b) {
                if (!break_to_handler(entry, b.value))
                    throw;
                LOAD();
            }
        } catch (const HostError& e) {
            SAVE();
            try {
                raise_error(e.what(), false);
            } catch (BreakSignal& b) {
                if (!break_to_handler(entry, b.value))
                    throw;
                LOAD();
            }
        } catch (const std::bad_alloc&) {
            SAVE();
            fail("memory exhausted");
        } catch (BreakSignal& b) {
            // A BREAK out of the error block while an error was raised in
            // the loop (a zero divisor's, a function's). The value is
            // copied: when the sequence lies further out it goes on with
            // the signal.
            SAVE();
            if (!break_to_handler(entry, b.value))
                throw;
            LOAD();
        }
    }
#undef OPERATE
#undef SAVE
#undef LOAD
#undef TELL
#undef STEP
#undef VMCASE
#undef NEXT
#undef DISPATCH
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
}

bool Machine::field_value(const std::string& name, Value& out)
{
    if (field_get_ == nullptr)
        return false;
    out = functions_.call(field_get_, {Value(), Value::string(name), Value::logical(true)});
    return !out.is_nil();
}

}  // namespace dosgfx::lang
