#include "lang/machine.h"

#include <algorithm>
#include <cmath>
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
constexpr int drop_callee = 1 << 17;

// Every cell made, so that release_program_cycles can empty the live ones
// (a block kept in a variable it captured is a ring).
std::vector<std::weak_ptr<Cell>> live_cells;
size_t live_cells_compacted = 64;

CellRef make_cell()
{
    auto cell = std::make_shared<Cell>();
    if (live_cells.size() >= 2 * live_cells_compacted) {
        std::erase_if(live_cells, [](const std::weak_ptr<Cell>& w) { return w.expired(); });
        live_cells_compacted = std::max<size_t>(live_cells.size(), 64);
    }
    live_cells.push_back(cell);
    return cell;
}

void break_cell_rings()
{
    std::vector<CellRef> held;
    for (const std::weak_ptr<Cell>& w : live_cells)
        if (CellRef c = w.lock())
            held.push_back(std::move(c));
    for (const CellRef& c : held)
        c->value = Value();
    live_cells.clear();
}

std::string strip_name(const std::string& name, const std::string& message)
{
    // Messages that already begin with the function's name keep it once.
    std::string prefix = name + ": ";
    if (message.starts_with(prefix))
        return message.substr(prefix.size());
    return message;
}

// A comparison of two numbers: one of < <= > >= != , else = or == (for
// numbers both are plain equality).
inline bool compare_numbers(Op op, double a, double b)
{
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
    Closure(std::weak_ptr<Machine*> machine, const Proto& proto, std::vector<CellRef> captures)
        : machine_(std::move(machine)), proto_(proto), captures_(std::move(captures))
    {
    }
    Value eval(const std::vector<Value>& args) const override
    {
        std::shared_ptr<Machine*> m = machine_.lock();
        if (!m || *m == nullptr)
            throw HostError("argument error: the block's program has ended");
        return (*m)->call(proto_, args, &captures_);
    }
    const Proto& proto() const { return proto_; }
    const std::vector<CellRef>& captures() const { return captures_; }
    bool belongs_to(const Machine* m) const
    {
        std::shared_ptr<Machine*> p = machine_.lock();
        return p && *p == m;
    }

private:
    std::weak_ptr<Machine*> machine_;
    const Proto& proto_;
    std::vector<CellRef> captures_;
};

Machine::Machine(Functions& functions, std::vector<std::string> files, CompiledProgram program)
    : functions_(functions), files_(std::move(files)), program_(std::move(program)),
      self_(std::make_shared<Machine*>(this))
{
    set_block_cycle_breaker(break_cell_rings);
    statics_.resize(static_cast<size_t>(program_.statics));
    memvars_.resize(program_.memvars.size());
    frames_.reserve(256);
    ensure_stack(1024);
}

Machine::~Machine()
{
    *self_ = nullptr;
}

int Machine::find_routine(const std::string& name, int file) const
{
    std::string key = routine_key(name);
    int global = -1;
    for (size_t i = 0; i < program_.routines.size(); ++i) {
        const CompiledRoutine& r = program_.routines[i];
        if (routine_key(r.name) != key)
            continue;
        if (r.is_static) {
            if (r.proto->file == file)
                return static_cast<int>(i);
        } else if (global < 0) {
            global = static_cast<int>(i);
        }
    }
    return global;
}

void Machine::link_calls(size_t from)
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
        size_t h = 0;
        while (h < host_names_.size() && host_names_[h] != key)
            ++h;
        if (h == host_names_.size()) {
            host_names_.push_back(key);
            host_functions_.push_back(f);
        }
        resolved[i] = static_cast<int>(h);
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
    for (CompiledRoutine& r : program_.routines)
        patch(*r.proto, patch);
    for (auto& p : program_.static_inits)
        patch(*p, patch);
    for (auto& p : extra_protos_)
        patch(*p, patch);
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
    link_calls(0);
    linked_calls_ = program_.calls.size();
    set_function_ = functions_.find("SET");
}

void Machine::define_routines()
{
    std::weak_ptr<Machine*> self = self_;
    for (size_t i = 0; i < program_.routines.size(); ++i) {
        const CompiledRoutine& r = program_.routines[i];
        if (r.is_static)
            continue;
        int index = static_cast<int>(i);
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
    return m.defined ? &m.value : nullptr;
}

void Machine::run(const std::vector<std::string>& args, const RunSetup& setup)
{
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
    ensure_stack(sp_ + argc + 1);
    for (const Value& a : args)
        stack_[sp_++] = a;
    size_t entry = frames_.size();
    push_frame(proto, static_cast<int>(argc), 0, cells);
    return execute(entry);
}

void Machine::ensure_stack(size_t slots)
{
    if (slots <= stack_size_)
        return;
    size_t size = std::max(slots + 256, stack_size_ * 2);
    auto grown = std::make_unique<Value[]>(size);
    for (size_t i = 0; i < sp_; ++i)
        grown[i] = std::move(stack_[i]);
    stack_ = std::move(grown);
    stack_size_ = size;
}

void Machine::push_frame(const Proto& proto, int argc, int flags, const std::vector<CellRef>* captures)
{
    if (frames_.size() >= max_frames) {
        // Take the arguments off again so the stack is as the caller left it.
        for (int i = 0; i < argc; ++i)
            stack_[--sp_] = Value();
        fail("stack overflow: calls nested more than " + std::to_string(max_frames) + " deep (" + proto.name + ")");
    }
    size_t base = sp_ - static_cast<size_t>(argc);
    size_t params = static_cast<size_t>(proto.params);
    std::vector<Value> extra;
    if (static_cast<size_t>(argc) > params) {
        for (size_t i = base + params; i < sp_; ++i) {
            if (flags & keep_args)
                extra.push_back(std::move(stack_[i]));
            stack_[i] = Value();
        }
        sp_ = base + params;
    }
    size_t need = base + static_cast<size_t>(proto.slots) + static_cast<size_t>(proto.max_stack) + 2;
    if (need > stack_size_)
        ensure_stack(need);
    sp_ = base + static_cast<size_t>(proto.slots);
    Frame& f = frames_.emplace_back();
    f.proto = &proto;
    f.pc = proto.code.data();
    f.base = base;
    f.captures = captures;
    f.privates_mark = privates_.size();
    f.argc = argc;
    f.flags = flags;
    f.extra_args = std::move(extra);
    if (proto.cells > 0) {
        f.cells.reserve(static_cast<size_t>(proto.cells));
        for (int i = 0; i < proto.cells; ++i)
            f.cells.push_back(make_cell());
        for (auto [slot, cell] : proto.param_cells)
            f.cells[static_cast<size_t>(cell)]->value = stack_[base + static_cast<size_t>(slot)];
    }
}

void Machine::restore_privates(size_t mark)
{
    while (privates_.size() > mark) {
        SavedPrivate& s = privates_.back();
        Memvar& m = memvars_[static_cast<size_t>(s.memvar)];
        m.value = std::move(s.value);
        m.defined = s.defined;
        privates_.pop_back();
    }
}

void Machine::unwind_to(size_t frame)
{
    while (frames_.size() > frame) {
        Frame& f = frames_.back();
        restore_privates(f.privates_mark);
        size_t bottom = (f.flags & drop_callee) ? f.base - 1 : f.base;
        while (sp_ > bottom)
            stack_[--sp_] = Value();
        while (!handlers_.empty() && handlers_.back().frame >= frames_.size() - 1)
            handlers_.pop_back();
        frames_.pop_back();
    }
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
        restore_privates(f.privates_mark);
        frames_.pop_back();
    }
    while (sp_ > h.sp)
        stack_[--sp_] = Value();
    stack_[sp_++] = std::move(value);
    Frame& f = frames_.back();
    f.pc = f.proto->code.data() + h.target;
    return true;
}

SourcePos Machine::place(const Frame& f) const
{
    size_t at = static_cast<size_t>(f.pc - f.proto->code.data());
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
        std::string call = name + " line " + std::to_string(place(f).line);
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

void Machine::fail(const std::string& message)
{
    if (frames_.empty())
        throw LangError(files_.empty() ? "-" : files_[0], 1, 1, message);
    SourcePos pos = place(frames_.back());
    throw LangError(files_[static_cast<size_t>(pos.file)], pos.line, pos.column, message, trace());
}

bool Machine::exact()
{
    if (set_function_ == nullptr)
        return false;
    Value v = functions_.call(set_function_, {Value::integer(1)});
    return v.is_logical() && v.as_logical();
}

Value Machine::type_of(const std::vector<Value>& args)
{
    if (args.empty() || !args[0].is_string())
        throw HostError("argument error: argument 1 is not character");
    std::vector<std::string> files = {"TYPE"};
    ExprPtr expr;
    try {
        std::vector<Token> tokens = preprocess(lex(args[0].as_string(), 0, files[0]), files, {});
        expr = parse_expression(tokens, files);
    } catch (const LangError&) {
        return Value::string("UE");
    }
    size_t from = program_.calls.size();
    std::unique_ptr<Proto> proto;
    try {
        proto = compile_expression(*expr, program_, files_);
    } catch (const LangError&) {
        return Value::string("UE");
    }
    memvars_.resize(program_.memvars.size());
    for (size_t i = from; i < program_.calls.size(); ++i) {
        const CallSite& c = program_.calls[i];
        if (find_routine(c.name, c.file) < 0 && functions_.find(routine_key(c.name)) == nullptr) {
            program_.calls.resize(from);
            return Value::string("UI");
        }
    }
    extra_protos_.push_back(std::move(proto));
    link_calls(from);
    Value v;
    size_t frames = frames_.size();
    size_t privates = privates_.size();
    try {
        v = call(*extra_protos_.back(), {}, nullptr);
    } catch (const LangError&) {
        (void)frames;
        (void)privates;
        return Value::string("U");
    }
    switch (v.type()) {
    case Value::Type::character: return Value::string("C");
    case Value::Type::numeric: return Value::string("N");
    case Value::Type::logical: return Value::string("L");
    case Value::Type::date: return Value::string("D");
    case Value::Type::array: return Value::string("A");
    case Value::Type::block: return Value::string("B");
    case Value::Type::nil: return Value::string("U");
    }
    return Value::string("U");
}

namespace {

[[noreturn]] void not_logical(const char* what, const Value& v)
{
    throw OperatorError(std::string("type mismatch: ") + what + " needs logical values, not " +
                        std::string(type_name(v.type())));
}

size_t array_index(const Value& array, const Value& index)
{
    if (!array.is_array())
        throw OperatorError("type mismatch: subscript of a " + std::string(type_name(array.type())) + " value");
    if (!index.is_number())
        throw OperatorError("bound error: array index is " + std::string(type_name(index.type())) + ", not numeric");
    double d = index.as_double();
    if (!std::isfinite(d))
        throw OperatorError("bound error: array index is not a finite number");
    d = std::trunc(d);
    size_t size = array.as_array().size();
    if (d < 1 || d > static_cast<double>(size)) {
        char text[96];
        std::snprintf(text, sizeof text, "bound error: array index %.0f out of range 1..%zu", d, size);
        throw OperatorError(text);
    }
    return static_cast<size_t>(d) - 1;
}

}  // namespace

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
#define STEP()                                                   \
    do {                                                         \
        if (--steps_left_ == 0) {                                \
            SAVE();                                              \
            fail("step limit: the program ran too long");        \
        }                                                        \
    } while (0)

    while (true) {
        try {
            while (true) {
                const Instr& in = *pc++;
                switch (in.op) {
                case Op::push_nil:
                    ++sp;
                    break;
                case Op::push_true:
                    *sp++ = Value::logical(true);
                    break;
                case Op::push_false:
                    *sp++ = Value::logical(false);
                    break;
                case Op::push_const:
                    *sp++ = k[in.a];
                    break;
                case Op::pop:
                    *--sp = Value();
                    break;
                case Op::dup:
                    *sp = sp[-1];
                    ++sp;
                    break;
                case Op::dup2:
                    sp[0] = sp[-2];
                    sp[1] = sp[-1];
                    sp += 2;
                    break;
                case Op::pick:
                    *sp = sp[-1 - in.a];
                    ++sp;
                    break;
                case Op::squash: {
                    Value top = std::move(sp[-1]);
                    for (int i = 0; i <= in.a; ++i)
                        *--sp = Value();
                    *sp++ = std::move(top);
                    break;
                }
                case Op::load_local:
                    *sp++ = base[in.a];
                    break;
                case Op::store_local:
                    base[in.a] = std::move(*--sp);
                    break;
                case Op::load_cell:
                    *sp++ = f->cells[static_cast<size_t>(in.a)]->value;
                    break;
                case Op::store_cell:
                    f->cells[static_cast<size_t>(in.a)]->value = std::move(*--sp);
                    break;
                case Op::load_upval:
                    *sp++ = (*f->captures)[static_cast<size_t>(in.a)]->value;
                    break;
                case Op::store_upval:
                    (*f->captures)[static_cast<size_t>(in.a)]->value = std::move(*--sp);
                    break;
                case Op::load_static:
                    *sp++ = statics_[static_cast<size_t>(in.a)];
                    break;
                case Op::store_static:
                    statics_[static_cast<size_t>(in.a)] = std::move(*--sp);
                    break;
                case Op::load_memvar: {
                    Memvar& m = memvars_[static_cast<size_t>(in.a)];
                    if (!m.defined) {
                        SAVE();
                        fail("undefined variable " + program_.memvars[static_cast<size_t>(in.a)]);
                    }
                    *sp++ = m.value;
                    break;
                }
                case Op::store_memvar: {
                    Memvar& m = memvars_[static_cast<size_t>(in.a)];
                    if (!m.defined) {
                        // A new variable is a PRIVATE of the routine that made it.
                        privates_.push_back(SavedPrivate{in.a, Value(), false});
                        m.defined = true;
                    }
                    m.value = std::move(*--sp);
                    break;
                }
                case Op::private_: {
                    Memvar& m = memvars_[static_cast<size_t>(in.a)];
                    privates_.push_back(SavedPrivate{in.a, std::move(m.value), m.defined});
                    m.value = Value();
                    m.defined = true;
                    break;
                }
                case Op::public_: {
                    Memvar& m = memvars_[static_cast<size_t>(in.a)];
                    if (!m.defined) {
                        m.defined = true;
                        m.value = Value::logical(false);
                    }
                    break;
                }
                case Op::param_private: {
                    Memvar& m = memvars_[static_cast<size_t>(in.b)];
                    privates_.push_back(SavedPrivate{in.b, std::move(m.value), m.defined});
                    m.value = base[in.a];
                    m.defined = true;
                    break;
                }
                case Op::add:
                case Op::subtract: {
                    Value& x = sp[-2];
                    Value& y = sp[-1];
                    if (x.is_number() && y.is_number()) {
                        double r = in.op == Op::add ? x.as_double() + y.as_double() : x.as_double() - y.as_double();
                        bool integer = x.number_is_integer() && y.number_is_integer() &&
                                       r > -9007199254740992.0 && r < 9007199254740992.0;
                        x.set_number(r, integer, integer ? 0 : std::max(x.number_is_integer() ? 0 : x.number_decimals(),
                                                                        y.number_is_integer() ? 0 : y.number_decimals()));
                    } else if (in.op == Op::add && x.is_string() && y.is_string() && x.share_count() == 1) {
                        // A string no one else holds grows in place.
                        x.as_string() += y.as_string();
                    } else {
                        x = arithmetic(in.op, x, y);
                    }
                    *--sp = Value();
                    break;
                }
                case Op::multiply:
                case Op::divide:
                case Op::modulo:
                case Op::power:
                    sp[-2] = arithmetic(in.op, sp[-2], sp[-1]);
                    *--sp = Value();
                    break;
                case Op::negate:
                    sp[-1] = negate(sp[-1]);
                    break;
                case Op::plus:
                    if (!sp[-1].is_number())
                        throw OperatorError("type mismatch: + " + std::string(type_name(sp[-1].type())));
                    break;
                case Op::not_:
                    if (!sp[-1].is_logical())
                        throw OperatorError("type mismatch: .NOT. " + std::string(type_name(sp[-1].type())));
                    sp[-1] = Value::logical(!sp[-1].as_logical());
                    break;
                case Op::less:
                case Op::less_equal:
                case Op::greater:
                case Op::greater_equal:
                case Op::equal:
                case Op::not_equal:
                case Op::exact_equal:
                case Op::contains: {
                    Value& x = sp[-2];
                    Value& y = sp[-1];
                    bool r;
                    if (x.is_number() && y.is_number() && in.op != Op::contains) {
                        r = compare_numbers(in.op, x.as_double(), y.as_double());
                    } else {
                        bool exact_on = false;
                        if (x.is_string() && y.is_string() && in.op != Op::exact_equal && in.op != Op::contains) {
                            SAVE();
                            exact_on = exact();
                            LOAD();
                        }
                        r = compare(in.op, sp[-2], sp[-1], exact_on);
                    }
                    *--sp = Value();
                    sp[-1] = Value::logical(r);
                    break;
                }
                case Op::jump:
                    if (in.a <= pc - code)
                        STEP();
                    pc = code + in.a;
                    break;
                case Op::jump_false:
                case Op::jump_true: {
                    Value& c = sp[-1];
                    if (!c.is_logical())
                        throw OperatorError("type mismatch: a condition is " + std::string(type_name(c.type())) +
                                            ", not logical");
                    bool v = c.as_logical();
                    *--sp = Value();
                    if (v == (in.op == Op::jump_true))
                        pc = code + in.a;
                    break;
                }
                case Op::and_jump:
                case Op::or_jump: {
                    Value& c = sp[-1];
                    if (!c.is_logical())
                        not_logical(in.op == Op::and_jump ? ".AND." : ".OR.", c);
                    if (c.as_logical() == (in.op == Op::or_jump))
                        pc = code + in.a;
                    else
                        *--sp = Value();
                    break;
                }
                case Op::check_logical:
                    if (!sp[-1].is_logical())
                        not_logical(in.a == 0 ? ".AND." : ".OR.", sp[-1]);
                    break;
                case Op::make_array: {
                    Array items;
                    items.reserve(static_cast<size_t>(in.a));
                    for (Value* v = sp - in.a; v < sp; ++v)
                        items.push_back(std::move(*v));
                    sp -= in.a;
                    *sp++ = Value::array(std::move(items));
                    break;
                }
                case Op::make_block: {
                    const Proto& proto = *f->proto->blocks[static_cast<size_t>(in.a)];
                    std::vector<CellRef> captures;
                    captures.reserve(proto.captures.size());
                    for (const Capture& c : proto.captures)
                        captures.push_back(c.from_cell ? f->cells[static_cast<size_t>(c.index)]
                                                       : (*f->captures)[static_cast<size_t>(c.index)]);
                    *sp++ = Value::block(std::make_shared<Closure>(self_, proto, std::move(captures)));
                    break;
                }
                case Op::index: {
                    size_t i = array_index(sp[-2], sp[-1]);
                    Value element = sp[-2].as_array()[i];
                    *--sp = Value();
                    sp[-1] = std::move(element);
                    break;
                }
                case Op::store_index: {
                    size_t i = array_index(sp[-3], sp[-2]);
                    Value array = std::move(sp[-3]);
                    array.as_array()[i] = in.b ? sp[-1] : std::move(sp[-1]);
                    Value kept = std::move(sp[-1]);
                    sp[-1] = Value();
                    sp[-2] = Value();
                    sp -= 3;
                    if (in.b)
                        *sp++ = std::move(kept);
                    break;
                }
                case Op::call_routine: {
                    STEP();
                    SAVE();
                    push_frame(*program_.routines[static_cast<size_t>(in.a)].proto, in.b & 0xFFFF,
                               in.b & keep_args, nullptr);
                    LOAD();
                    break;
                }
                case Op::call_block: {
                    STEP();
                    int argc = in.b & 0xFFFF;
                    Value& callee = sp[-argc - 1];
                    if (!callee.is_block())
                        throw OperatorError("argument error: EVAL: argument 1 is not a block");
                    auto* closure = dynamic_cast<const Closure*>(callee.as_block().get());
                    if (closure != nullptr && closure->belongs_to(this)) {
                        SAVE();
                        push_frame(closure->proto(), argc, drop_callee, &closure->captures());
                        LOAD();
                        break;
                    }
                    // A block made elsewhere runs through its own interface.
                    std::vector<Value> args(std::make_move_iterator(sp - argc), std::make_move_iterator(sp));
                    std::shared_ptr<const CodeBlock> other = callee.as_block();
                    for (int i = 0; i <= argc; ++i)
                        *--sp = Value();
                    SAVE();
                    Value r = other->eval(args);
                    LOAD();
                    *sp++ = std::move(r);
                    break;
                }
                case Op::call_host: {
                    int argc = in.b & 0xFFFF;
                    bool keep = (in.b & keep_args) != 0;
                    std::vector<Value> args;
                    args.reserve(static_cast<size_t>(argc));
                    for (Value* v = sp - argc; v < sp; ++v)
                        args.push_back(keep ? *v : std::move(*v));
                    if (!keep)
                        sp -= argc;
                    SAVE();
                    Value r;
                    try {
                        r = functions_.call(host_functions_[static_cast<size_t>(in.a)], args);
                    } catch (const HostError& e) {
                        const std::string& name = host_names_[static_cast<size_t>(in.a)];
                        fail(name + ": " + strip_name(name, e.what()));
                    } catch (const std::bad_alloc&) {
                        fail(host_names_[static_cast<size_t>(in.a)] + ": memory exhausted");
                    } catch (const std::logic_error& e) {
                        fail(host_names_[static_cast<size_t>(in.a)] + ": argument error: " + e.what());
                    } catch (BreakSignal& b) {
                        args.clear();
                        if (!break_to_handler(entry, std::move(b.value)))
                            throw;
                        LOAD();
                        break;
                    }
                    LOAD();
                    if (keep) {
                        // What the function left in its arguments is what
                        // the ones passed by reference get back.
                        for (int i = 0; i < argc; ++i)
                            sp[i - argc] = std::move(args[static_cast<size_t>(i)]);
                    }
                    *sp++ = std::move(r);
                    break;
                }
                case Op::for_test: {
                    Value& v = sp[-3];
                    Value& limit = sp[-2];
                    Value& step = sp[-1];
                    if (!v.is_number() || !limit.is_number() || !step.is_number())
                        throw OperatorError("type mismatch: FOR needs numbers, not " +
                                            std::string(type_name((!v.is_number() ? v : !limit.is_number() ? limit : step).type())));
                    bool done = step.as_double() >= 0 ? v.as_double() > limit.as_double()
                                                      : v.as_double() < limit.as_double();
                    sp[-1] = Value();
                    sp[-2] = Value();
                    sp[-3] = Value();
                    sp -= 3;
                    if (done)
                        pc = code + in.a;
                    break;
                }
                case Op::sequence_begin:
                    handlers_.push_back(Handler{frames_.size() - 1, in.a, static_cast<size_t>(sp - stack)});
                    break;
                case Op::sequence_end:
                    handlers_.pop_back();
                    break;
                case Op::break_: {
                    Value v = std::move(*--sp);
                    SAVE();
                    if (!break_to_handler(entry, v))
                        throw BreakSignal{std::move(v)};
                    LOAD();
                    break;
                }
                case Op::return_: {
                    Value result = std::move(*--sp);
                    SAVE();
                    Frame& done = frames_.back();
                    if (done.flags & keep_args) {
                        // Arguments by reference get back what the routine left in them.
                        for (auto [slot, memvar] : done.proto->param_memvars)
                            if (slot < done.argc)
                                stack_[done.base + static_cast<size_t>(slot)] = memvars_[static_cast<size_t>(memvar)].value;
                    }
                    restore_privates(done.privates_mark);
                    while (!handlers_.empty() && handlers_.back().frame >= frames_.size() - 1)
                        handlers_.pop_back();
                    size_t bottom = done.base;
                    if (done.flags & keep_args) {
                        for (auto [slot, cell] : done.proto->param_cells)
                            stack_[done.base + static_cast<size_t>(slot)] = done.cells[static_cast<size_t>(cell)]->value;
                        bottom = done.base + static_cast<size_t>(done.argc);
                        if (!done.extra_args.empty()) {
                            // Arguments the routine has no parameter for come back
                            // unchanged, in place of its locals.
                            size_t first = done.base + static_cast<size_t>(done.proto->params);
                            while (sp_ > first)
                                stack_[--sp_] = Value();
                            for (Value& v : done.extra_args)
                                stack_[sp_++] = std::move(v);
                        }
                    } else if (done.flags & drop_callee) {
                        bottom = done.base - 1;
                    }
                    while (sp_ > bottom)
                        stack_[--sp_] = Value();
                    stack_[sp_++] = std::move(result);
                    frames_.pop_back();
                    if (frames_.size() == entry) {
                        guard.done = true;
                        Value out = std::move(stack_[--sp_]);
                        return out;
                    }
                    LOAD();
                    break;
                }
                case Op::quit:
                    SAVE();
                    throw QuitSignal{};
                case Op::local_add: {
                    Value& x = base[in.a];
                    const Value& y = in.b >= 0 ? k[in.b] : base[-in.b - 1];
                    if (x.is_integer_number() && y.is_integer_number()) {
                        double r = in.c == static_cast<int32_t>(Op::add) ? x.as_double() + y.as_double()
                                                                         : x.as_double() - y.as_double();
                        if (r > -9007199254740992.0 && r < 9007199254740992.0) {
                            x.set_integer_value(r);
                            break;
                        }
                    }
                    if (x.is_number() && y.is_number()) {
                        double r = in.c == static_cast<int32_t>(Op::add) ? x.as_double() + y.as_double()
                                                                         : x.as_double() - y.as_double();
                        bool integer = x.number_is_integer() && y.number_is_integer() &&
                                       r > -9007199254740992.0 && r < 9007199254740992.0;
                        x.set_number(r, integer, integer ? 0 : std::max(x.number_is_integer() ? 0 : x.number_decimals(),
                                                                        y.number_is_integer() ? 0 : y.number_decimals()));
                    } else if (in.c == static_cast<int32_t>(Op::add) && x.is_string() && y.is_string() &&
                               x.share_count() == 1 && &x != &y) {
                        x.as_string() += y.as_string();
                    } else {
                        x = arithmetic(static_cast<Op>(in.c), x, y);
                    }
                    break;
                }
                case Op::for_local: {
                    const Value& v = base[in.a];
                    const Value& limit = in.b >= 0 ? k[in.b] : base[-in.b - 1];
                    const Value& step = in.c >= 0 ? k[in.c] : base[-in.c - 1];
                    if (!v.is_number() || !limit.is_number() || !step.is_number())
                        throw OperatorError("type mismatch: FOR needs numbers, not " +
                                            std::string(type_name((!v.is_number() ? v : !limit.is_number() ? limit : step).type())));
                    bool done = step.as_double() >= 0 ? v.as_double() > limit.as_double()
                                                      : v.as_double() < limit.as_double();
                    if (!done)
                        ++pc;  // past the jump out
                    break;
                }
                case Op::push_arith: {
                    const Value& x = base[in.a];
                    const Value& y = in.b >= 0 ? k[in.b] : base[-in.b - 1];
                    if (x.is_number() && y.is_number() && in.sub != Op::multiply) {
                        double r = in.sub == Op::add ? x.as_double() + y.as_double() : x.as_double() - y.as_double();
                        bool integer = x.number_is_integer() && y.number_is_integer() &&
                                       r > -9007199254740992.0 && r < 9007199254740992.0;
                        sp->set_number(r, integer, integer ? 0 : std::max(x.number_is_integer() ? 0 : x.number_decimals(),
                                                                          y.number_is_integer() ? 0 : y.number_decimals()));
                    } else {
                        *sp = arithmetic(in.sub, x, y);
                    }
                    ++sp;
                    break;
                }
                case Op::compare_local_jump: {
                    const Value& x = base[in.b];
                    const Value& y = in.c >= 0 ? k[in.c] : base[-in.c - 1];
                    bool r;
                    if (x.is_number() && y.is_number()) {
                        r = compare_numbers(in.sub, x.as_double(), y.as_double());
                    } else {
                        bool exact_on = false;
                        if (x.is_string() && y.is_string() && in.sub != Op::exact_equal) {
                            SAVE();
                            exact_on = exact();
                            LOAD();
                        }
                        r = compare(in.sub, base[in.b], in.c >= 0 ? k[in.c] : base[-in.c - 1], exact_on);
                    }
                    if (!r)
                        pc = code + in.a;
                    break;
                }
                case Op::for_next: {
                    Value& v = base[in.a];
                    const Value& limit = in.b >= 0 ? k[in.b] : base[-in.b - 1];
                    const Value& step = in.c >= 0 ? k[in.c] : base[-in.c - 1];
                    if (v.is_integer_number() && step.is_integer_number() && limit.is_number()) {
                        double r = v.as_double() + step.as_double();
                        if (r > -9007199254740992.0 && r < 9007199254740992.0) {
                            v.set_integer_value(r);
                            if (step.as_double() >= 0 ? r <= limit.as_double() : r >= limit.as_double()) {
                                STEP();
                                pc = code + in.d;
                            }
                            break;
                        }
                    }
                    if (v.is_number() && step.is_number()) {
                        double r = v.as_double() + step.as_double();
                        bool integer = v.number_is_integer() && step.number_is_integer() &&
                                       r > -9007199254740992.0 && r < 9007199254740992.0;
                        v.set_number(r, integer, integer ? 0 : std::max(v.number_is_integer() ? 0 : v.number_decimals(),
                                                                        step.number_is_integer() ? 0 : step.number_decimals()));
                    } else {
                        v = arithmetic(Op::add, v, step);
                    }
                    if (!v.is_number() || !limit.is_number() || !step.is_number())
                        throw OperatorError("type mismatch: FOR needs numbers, not " +
                                            std::string(type_name((!v.is_number() ? v : !limit.is_number() ? limit : step).type())));
                    bool done = step.as_double() >= 0 ? v.as_double() > limit.as_double()
                                                      : v.as_double() < limit.as_double();
                    if (!done) {
                        STEP();
                        pc = code + in.d;
                    }
                    break;
                }
                case Op::compare_jump: {
                    Value& x = sp[-2];
                    Value& y = sp[-1];
                    auto op = static_cast<Op>(in.c);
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
                        r = compare(op, sp[-2], sp[-1], exact_on);
                    }
                    sp[-1] = Value();
                    sp[-2] = Value();
                    sp -= 2;
                    if (!r)
                        pc = code + in.a;
                    break;
                }
                case Op::call_pending:
                    SAVE();
                    fail("internal error: a call was not linked");
                }
            }
        } catch (const OperatorError& e) {
            SAVE();
            fail(e.what());
        } catch (const HostError& e) {
            SAVE();
            fail(e.what());
        } catch (const std::bad_alloc&) {
            SAVE();
            fail("memory exhausted");
        }
    }
#undef SAVE
#undef LOAD
#undef STEP
}

// Program ------------------------------------------------------------------------

Program::Program() = default;
Program::~Program() = default;

std::unique_ptr<Program> Program::load(const std::vector<SourceFile>& files, Functions& functions,
                                       const HeaderReader& read_header)
{
    std::vector<std::string> names;
    for (const SourceFile& f : files)
        names.push_back(f.name);
    CompiledProgram compiled;
    std::vector<FileTree> trees;
    for (size_t i = 0; i < files.size(); ++i) {
        std::vector<Token> tokens = lex(files[i].text, static_cast<int>(i), names[i]);
        tokens = preprocess(tokens, names, read_header);
        trees.push_back(parse_file(tokens, static_cast<int>(i), names));
    }
    // A library routine that a program file defines too gives way to it.
    std::set<std::string> program_defines;
    for (size_t i = 0; i < trees.size(); ++i)
        if (!files[i].library)
            for (const Routine& r : trees[i].routines)
                if (!r.is_static)
                    program_defines.insert(routine_key(r.name));
    for (size_t i = 0; i < trees.size(); ++i)
        if (files[i].library)
            std::erase_if(trees[i].routines,
                          [&](const Routine& r) { return !r.is_static && program_defines.count(routine_key(r.name)) != 0; });
    // Two routines of one name are one too many (STATIC ones per file).
    std::map<std::string, SourcePos> seen;
    for (const FileTree& t : trees)
        for (const Routine& r : t.routines) {
            std::string key = (r.is_static ? std::to_string(t.file) + ":" : std::string()) + routine_key(r.name);
            if (auto it = seen.find(key); it != seen.end())
                throw LangError(names[static_cast<size_t>(r.pos.file)], r.pos.line, r.pos.column,
                                "syntax error: routine " + r.name + " is defined twice (first at line " +
                                    std::to_string(it->second.line) + ")");
            seen[key] = r.pos;
        }
    for (const FileTree& t : trees)
        compile_file(t, compiled, names);
    std::unique_ptr<Program> program(new Program());
    program->machine_ = std::make_unique<Machine>(functions, names, std::move(compiled));
    program->machine_->link();
    program->machine_->define_routines();
    return program;
}

void Program::run(const std::vector<std::string>& args, const RunSetup& setup)
{
    machine_->run(args, setup);
}

void Program::set_step_limit(uint64_t steps)
{
    machine_->set_step_limit(steps);
}

const Value* Program::memvar(std::string_view name) const
{
    return machine_->memvar(name);
}

void release_program_cycles()
{
    release_value_cycles();
}

}  // namespace dosgfx::lang
