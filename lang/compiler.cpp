#include "lang/compiler.h"

#include "lang/lexer.h"
#include "lang/operators.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

namespace dosgfx::lang {

namespace {

// routine_key() cuts names to this length, so two routine names that agree in their first ten
// characters share one key.
constexpr size_t significant = 10;

// One open loop while its body is compiled. EXIT and LOOP add the index of their jump here, and
// the loop statement fills in the targets when the body is done.
struct Loop {
    std::vector<size_t> exits;
    std::vector<size_t> loops;  // jumps to the next pass, patched when it is known
    // EXIT and LOOP compare this with the current count to learn how many sequences their jump
    // leaves.
    int sequences = 0;          // sequences open around the loop's body when it began
};

struct FuncState {
    Proto* proto = nullptr;
    FuncState* parent = nullptr;
    std::map<std::string, int> locals;              // name -> slot
    std::map<int, int> slot_cells;                  // slot -> cell, for captured ones
    std::map<int, std::vector<size_t>> slot_uses;   // slot -> instructions loading or storing it
    std::vector<std::string> capture_names;
    std::map<std::string, int>* statics = nullptr;  // the routine's STATICs
    std::set<std::string> memvar_decls;             // MEMVAR/PRIVATE/PUBLIC names
    std::map<std::string, std::string> field_decls; // FIELD names, each with its IN alias or ""
    std::vector<Loop> loops;
    int sequences = 0;
    int depth = 0;
    int label = -1;  // the last place a forward jump lands: no instruction before it is merged away
};

// The names used inside the blocks of a routine: locals among them may be
// captured, so their fused instructions are not used.
void names_in_blocks(const Expr& e, bool inside, std::set<std::string>& names)
{
    bool in = inside || e.kind == ExprKind::block;
    if (in && e.kind == ExprKind::name)
        names.insert(e.name);
    // A variable passed by reference lives in a cell, as a captured one.
    if (e.kind == ExprKind::reference && !e.args.empty() && e.args[0])
        names.insert(e.args[0]->name);
    for (const ExprPtr& a : e.args)
        if (a)
            names_in_blocks(*a, in, names);
}

void names_in_blocks(const Block& body, std::set<std::string>& names)
{
    // Walks initialisers and nested bodies too, since a block at the routine's very end can
    // capture a local used at its start.
    for (const StmtPtr& s : body) {
        for (const ExprPtr& e : s->exprs)
            if (e)
                names_in_blocks(*e, false, names);
        for (const VarDecl& v : s->vars)
            if (v.init)
                names_in_blocks(*v.init, false, names);
        for (const Block& b : s->bodies)
            names_in_blocks(b, names);
    }
}

// Whether a string has a macro in it: '&' and a name's first character.
bool has_macro_text(const std::string& s)
{
    for (size_t i = s.find('&'); i != std::string::npos && i + 1 < s.size(); i = s.find('&', i + 1)) {
        char c = s[i + 1];
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_')
            return true;
    }
    return false;
}

// Whether evaluating the expression may assign a variable itself (an
// assignment or ++/-- inside it): then a fused form that reads a variable
// after it would read the new value.
bool has_assignment(const Expr& e)
{
    if (e.kind == ExprKind::assign || e.kind == ExprKind::increment)
        return true;
    for (const ExprPtr& a : e.args)
        if (a && has_assignment(*a))
            return true;
    return false;
}

// Whether evaluating the expression can change no variable at all: no
// call, macro, block or assignment in it.
bool is_pure(const Expr& e)
{
    switch (e.kind) {
    case ExprKind::literal:
    case ExprKind::name:
    case ExprKind::alias:
    case ExprKind::array:
    case ExprKind::index:
    case ExprKind::unary:
    case ExprKind::binary:
    case ExprKind::logic:
    case ExprKind::list:
        break;
    default:
        return false;
    }
    for (const ExprPtr& a : e.args)
        if (a && !is_pure(*a))
            return false;
    return true;
}

bool is_integer_literal(const Expr& e)
{
    return e.kind == ExprKind::literal && e.value.is_number() && e.value.as_number().integer;
}

class Compiler {
public:
    Compiler(CompiledProgram& program, const std::vector<std::string>& files, int file)
        : program_(program), files_(files), file_(file)
    {
    }

    void file(const FileTree& tree)
    {
        begin(tree);
        for (const Routine& r : tree.routines)
            routine(r);
        end();
    }

    // The file's declarations, before its first routine.
    void begin(const FileTree& tree)
    {
        // The file's own initialisation: its STATICs, in order.
        init_proto_ = std::make_unique<Proto>();
        Proto* init = init_proto_.get();
        init->name = "(static initialisation)";
        init->file = file_;
        init_.proto = init;
        init_.statics = &no_statics_;
        file_memvars_.insert(tree.memvars.begin(), tree.memvars.end());
        init_.memvar_decls = file_memvars_;
        for (const VarDecl& v : tree.statics) {
            int slot = program_.statics++;
            file_statics_[v.name] = slot;
            if (v.init) {
                expr(init_, *v.init);
                emit(init_, Op::store_static, slot, 0, v.pos);
            }
        }
    }

    // After the file's last routine.
    void end()
    {
        emit(init_, Op::push_nil, 0, 0, SourcePos{file_, 1, 1});
        emit(init_, Op::return_, 0, 0, SourcePos{file_, 1, 1});
        program_.static_inits.push_back(std::move(init_proto_));
    }

    // A macro's text: with `store`, a routine of one parameter that
    // assigns it to the variable the text names and returns it; else one
    // without parameters that returns the text's value.
    std::unique_ptr<Proto> lone(const Expr& e, const std::string& name, bool store)
    {
        auto proto = std::make_unique<Proto>();
        proto->name = name;
        proto->file = file_;
        proto->is_macro = true;
        FuncState fs;
        fs.proto = proto.get();
        fs.statics = &no_statics_;
        if (store) {
            if (e.kind != ExprKind::name && e.kind != ExprKind::alias && e.kind != ExprKind::index &&
                e.kind != ExprKind::macro)
                fail(e.pos, "a macro that is assigned must name a variable");
            fs.locals[" value"] = proto->slots++;  // no name of the program's can be this
            proto->params = 1;
            assign_to(fs, e, [&] { emit(fs, Op::load_local, 0, 0, e.pos); }, true);
        } else {
            expr(fs, e);
        }
        emit(fs, Op::return_, 0, 0, e.pos);
        return proto;
    }

    void compile_routine(const Routine& r) { routine(r); }

private:
    // The position's file number indexes the list of names, so it must be a valid index there.
    [[noreturn]] void fail(SourcePos pos, const std::string& message)
    {
        throw LangError(files_[static_cast<size_t>(pos.file)], pos.line, pos.column, "syntax error: " + message);
    }

    // Emitting ------------------------------------------------------------------------
    static int effect(Op op, int a, int b)
    {
        switch (op) {
        case Op::push_nil:
        case Op::push_true:
        case Op::push_false:
        case Op::push_const:
        case Op::dup:
        case Op::push_ref:
        case Op::load_local:
        case Op::load_cell:
        case Op::load_upval:
        case Op::load_static:
        case Op::load_memvar:
        case Op::make_block:
        case Op::push_arith:
        case Op::load_index_local:
            return 1;
        case Op::dup2:
            return 2;
        case Op::pop:
        case Op::store_local:
        case Op::store_cell:
        case Op::store_upval:
        case Op::local_add_pop:
        case Op::add_into:
        case Op::store_index_local:
        case Op::store_static:
        case Op::store_memvar:
        case Op::jump_false:
        case Op::jump_true:
        case Op::and_jump:
        case Op::or_jump:
        case Op::index:
        case Op::break_:
        case Op::return_:
        case Op::add:
        case Op::subtract:
        case Op::multiply:
        case Op::divide:
        case Op::modulo:
        case Op::power:
        case Op::equal:
        case Op::exact_equal:
        case Op::not_equal:
        case Op::less:
        case Op::less_equal:
        case Op::greater:
        case Op::greater_equal:
        case Op::contains:
            return -1;
        case Op::make_array:
            return 1 - a;
        case Op::macro_store:
            return -1;
        case Op::store_index:
            return -3 + b;
        case Op::call_routine:
        case Op::call_host:
        case Op::call_pending:
            return 1 - (b & argc_mask);
        case Op::call_block:
        case Op::macro_call:
            return -(b & argc_mask);

        case Op::for_test:
            return -3;
        default:
            return 0;
        }
    }

    size_t emit(FuncState& fs, Op op, int a, int b, SourcePos pos)
    {
        if ((op == Op::add || op == Op::subtract || op == Op::multiply || op == Op::divide || op == Op::modulo) &&
            !fs.proto->code.empty() && fs.label != here(fs)) {
            Instr& last = fs.proto->code.back();
            if (last.op == Op::push_const && fs.proto->constants[static_cast<size_t>(last.a)].is_number()) {
                // An operation with a numeric constant: one instruction in
                // the place of the constant's push.
                last.op = Op::arith_const;
                last.sub = op;
                fs.proto->places.back() = pos;
                fs.depth -= 1;
                return fs.proto->code.size() - 1;
            }
        }
        fs.proto->code.push_back(Instr{op, Op::push_nil, a, b, 0, 0});
        fs.proto->places.push_back(pos);
        fs.depth += effect(op, a, b);
        if (fs.depth > fs.proto->max_stack)
            fs.proto->max_stack = fs.depth;
        return fs.proto->code.size() - 1;
    }

    int here(const FuncState& fs) const { return static_cast<int>(fs.proto->code.size()); }
    void patch(FuncState& fs, size_t at)
    {
        fs.proto->code[at].a = here(fs);
        fs.label = here(fs);
    }

    int constant(FuncState& fs, const Value& v)
    {
        // Equal constants are not shared. The index is never negative, which is what operand()
        // relies on to tell constants from locals.
        fs.proto->constants.push_back(v);
        return static_cast<int>(fs.proto->constants.size() - 1);
    }

    // Names ------------------------------------------------------------------------
    int ensure_cell(FuncState& fs, int slot)
    {
        // Moves a local from its slot to a cell the first time a block captures it; later calls
        // return the same cell.
        auto it = fs.slot_cells.find(slot);
        if (it != fs.slot_cells.end())
            return it->second;
        int cell = fs.proto->cells++;
        fs.slot_cells[slot] = cell;
        // Loads and stores emitted before the capture must change too, or the routine would go on
        // using the slot while the block used the cell. The replacement is one for one, so jump
        // targets stay right.
        for (size_t at : fs.slot_uses[slot]) {
            Instr& in = fs.proto->code[at];
            in.op = in.op == Op::load_local ? Op::load_cell : Op::store_cell;
            in.a = cell;
        }
        // An argument arrives in its slot, so the pair is recorded to let the value reach the
        // cell.
        if (slot < fs.proto->params)
            fs.proto->param_cells.emplace_back(slot, cell);
        return cell;
    }

    int capture(FuncState& fs, const std::string& name)
    {
        // Finds the name in this block's capture list or adds it, and returns its index, or -1
        // when no enclosing function has such a local. A name already captured is found first, so
        // it is listed once.
        for (size_t i = 0; i < fs.capture_names.size(); ++i)
            if (fs.capture_names[i] == name)
                return static_cast<int>(i);
        if (fs.parent == nullptr)
            return -1;
        FuncState& parent = *fs.parent;
        Capture c;
        if (auto it = parent.locals.find(name); it != parent.locals.end()) {
            c.from_cell = true;
            c.index = ensure_cell(parent, it->second);
        } else if (parent.proto->is_block) {
            // For a local two levels out, the block between must capture it as well. If routine
            // local X sits in cell 0, the outer block gets a capture from cell 0, and the inner
            // one a capture from the outer block's list.
            int outer = capture(parent, name);
            if (outer < 0)
                return -1;
            c.from_cell = false;
            c.index = outer;
        } else {
            return -1;
        }
        fs.proto->captures.push_back(c);
        fs.capture_names.push_back(name);
        return static_cast<int>(fs.capture_names.size() - 1);
    }

    bool declared_memvar(const FuncState& fs, const std::string& name) const
    {
        // A declaration in the routine also holds for the blocks made in it, hence the walk to the
        // outermost function.
        for (const FuncState* f = &fs; f != nullptr; f = f->parent)
            if (f->memvar_decls.contains(name))
                return true;
        return false;
    }

    // Emits the load (or store) of a variable by name.
    void variable(FuncState& fs, const std::string& name, bool store, SourcePos pos)
    {
        if (const std::string* alias = declared_field(fs, name); alias && !declared_memvar(fs, name)) {
            Expr e;
            e.kind = ExprKind::alias;
            e.op = *alias;
            e.name = name;
            e.pos = pos;
            if (store) {
                field_store(fs, e);
                emit(fs, Op::pop, 0, 0, pos);
            } else {
                field_load(fs, e);
            }
            return;
        }
        if (!declared_memvar(fs, name)) {
            if (auto it = fs.locals.find(name); it != fs.locals.end()) {
                int slot = it->second;
                if (auto c = fs.slot_cells.find(slot); c != fs.slot_cells.end()) {
                    emit(fs, store ? Op::store_cell : Op::load_cell, c->second, 0, pos);
                } else {
                    Instr* last = fs.proto->code.empty() ? nullptr : &fs.proto->code.back();
                    if (store && last != nullptr && last->op == Op::push_arith && fs.label != here(fs) &&
                        !captured_names_.contains(name)) {
                        // local := local (+ - *) operand: one instruction,
                        // in the place of the push.
                        last->op = Op::arith_local;
                        last->d = slot;
                        fs.depth -= 1;
                        return;
                    }
                    if (!store && last != nullptr && last->op == Op::load_local && fs.label != here(fs) &&
                        !captured_names_.contains(name) && plain_load_ == std::pair{static_cast<const Proto*>(fs.proto), here(fs) - 1}) {
                        // Two plain locals pushed one after the other (a
                        // call's arguments): one instruction. Neither can
                        // become a cell later, as no block names them.
                        last->op = Op::load_local2;
                        last->b = slot;
                        fs.depth += 1;
                        if (fs.depth > fs.proto->max_stack)
                            fs.proto->max_stack = fs.depth;
                        return;
                    }
                    size_t at = emit(fs, store ? Op::store_local : Op::load_local, slot, 0, pos);
                    fs.slot_uses[slot].push_back(at);
                    if (!store && !captured_names_.contains(name))
                        plain_load_ = {fs.proto, static_cast<int>(at)};
                }
                return;
            }
            if (fs.proto->is_block) {
                int c = capture(fs, name);
                if (c >= 0) {
                    emit(fs, store ? Op::store_upval : Op::load_upval, c, 0, pos);
                    return;
                }
            }
            if (auto it = fs.statics->find(name); it != fs.statics->end()) {
                emit(fs, store ? Op::store_static : Op::load_static, it->second, 0, pos);
                return;
            }
            if (auto it = file_statics_.find(name); it != file_statics_.end()) {
                emit(fs, store ? Op::store_static : Op::load_static, it->second, 0, pos);
                return;
            }
        }
        // A name the routine did not declare is a field of the selected
        // work area when it has one (b), else a memory variable.
        emit(fs, store ? Op::store_memvar : Op::load_memvar, program_.memvar(name), !store && !declared_memvar(fs, name) ? 1 : 0, pos);
    }

    // Emits push_ref for a variable passed by reference: the callee gets
    // the variable itself (a local moves into a cell to be shared).
    void reference(FuncState& fs, const std::string& name, SourcePos pos)
    {
        if (!declared_memvar(fs, name)) {
            if (auto it = fs.locals.find(name); it != fs.locals.end()) {
                emit(fs, Op::push_ref, ensure_cell(fs, it->second), static_cast<int>(RefKind::cell), pos);
                return;
            }
            if (fs.proto->is_block) {
                if (int c = capture(fs, name); c >= 0) {
                    emit(fs, Op::push_ref, c, static_cast<int>(RefKind::upval), pos);
                    return;
                }
            }
            if (auto it = fs.statics->find(name); it != fs.statics->end()) {
                emit(fs, Op::push_ref, it->second, static_cast<int>(RefKind::static_), pos);
                return;
            }
            if (auto it = file_statics_.find(name); it != file_statics_.end()) {
                emit(fs, Op::push_ref, it->second, static_cast<int>(RefKind::static_), pos);
                return;
            }
        }
        emit(fs, Op::push_ref, program_.memvar(name), static_cast<int>(RefKind::memvar), pos);
    }

    // Routines ------------------------------------------------------------------------
    void routine(const Routine& r)
    {
        CompiledRoutine out;
        out.proto = std::make_unique<Proto>();
        out.name = r.name;
        out.kind = r.kind;
        out.is_static = r.is_static;
        out.is_init = r.is_init;
        out.is_exit = r.is_exit;
        out.is_start = r.is_start;
        out.pos = r.pos;
        Proto& proto = *out.proto;
        proto.name = r.name;
        proto.file = file_;
        std::map<std::string, int> statics;
        FuncState fs;
        fs.proto = &proto;
        fs.statics = &statics;
        fs.memvar_decls = file_memvars_;
        for (const VarDecl& p : r.params) {
            if (fs.locals.contains(p.name))
                fail(p.pos, "parameter " + p.name + " is declared twice");
            fs.locals[p.name] = proto.slots++;
        }
        proto.params = proto.slots;
        // PARAMETERS names take the arguments as privates.
        for (const StmtPtr& s : r.body)
            if (s->kind == StmtKind::parameters) {
                if (!r.params.empty())
                    fail(s->pos, "a routine with parameters in parentheses has no PARAMETERS");
                for (const VarDecl& v : s->vars) {
                    (void)v;
                    proto.slots++;
                }
                proto.params = proto.slots;
                break;
            }
        slots_ = proto.slots;
        captured_names_.clear();
        names_in_blocks(r.body, captured_names_);
        if (program_.by_ref_targets.contains(routine_key(r.name)) || program_.by_ref_targets.contains("*")) {
            // Some call passes arguments by reference: every parameter is a
            // cell, which such a call replaces with the caller's variable.
            for (const VarDecl& p : r.params)
                captured_names_.insert(p.name);
            for (int slot = 0; slot < proto.params; ++slot)
                ensure_cell(fs, slot);
        }
        block(fs, r.body);
        if (proto.code.empty() || proto.code.back().op != Op::return_) {
            SourcePos end = proto.places.empty() ? r.pos : proto.places.back();
            emit(fs, Op::push_nil, 0, 0, end);
            emit(fs, Op::return_, 0, 0, end);
        }
        program_.routines.push_back(std::move(out));
    }

    void block(FuncState& fs, const Block& body)
    {
        for (const StmtPtr& s : body)
            statement(fs, *s);
    }

    void statement(FuncState& fs, const Stmt& s)
    {
        switch (s.kind) {
        case StmtKind::expr:
            if (!s.exprs.empty())
                discard(fs, *s.exprs[0]);
            return;
        case StmtKind::local:
            for (const VarDecl& v : s.vars) {
                if (fs.locals.contains(v.name))
                    fail(v.pos, "variable " + v.name + " is declared twice");
                int slot = fs.proto->slots++;
                fs.locals[v.name] = slot;
                fs.memvar_decls.erase(v.name);
                if (v.init) {
                    expr(fs, *v.init);
                    variable(fs, v.name, true, v.pos);
                }
            }
            return;
        case StmtKind::static_:
            for (const VarDecl& v : s.vars) {
                int slot = program_.statics++;
                (*fs.statics)[v.name] = slot;
                if (v.init) {
                    // Initialised once, before the program starts.
                    expr(init_, *v.init);
                    emit(init_, Op::store_static, slot, 0, v.pos);
                }
            }
            return;
        case StmtKind::private_:
        case StmtKind::public_:
            for (const VarDecl& v : s.vars) {
                int m = program_.memvar(v.name);
                fs.memvar_decls.insert(v.name);
                emit(fs, s.kind == StmtKind::private_ ? Op::private_ : Op::public_, m, 0, v.pos);
                if (v.init) {
                    expr(fs, *v.init);
                    emit(fs, Op::store_memvar, m, 0, v.pos);
                }
            }
            return;
        case StmtKind::parameters: {
            int slot = 0;
            for (const VarDecl& v : s.vars) {
                int m = program_.memvar(v.name);
                fs.memvar_decls.insert(v.name);
                if (auto c = fs.slot_cells.find(slot); c != fs.slot_cells.end()) {
                    size_t at = emit(fs, Op::param_private, c->second, m, v.pos);
                    fs.proto->code[at].c = 1;
                } else {
                    emit(fs, Op::param_private, slot, m, v.pos);
                }
                ++slot;
            }
            return;
        }
        case StmtKind::memvar:
            for (const VarDecl& v : s.vars)
                fs.memvar_decls.insert(v.name);
            return;
        case StmtKind::field:
            for (const VarDecl& v : s.vars)
                fs.field_decls[v.name] = s.field_alias;
            return;
        case StmtKind::if_:
        case StmtKind::case_: {
            std::vector<size_t> ends;
            for (size_t i = 0; i < s.bodies.size(); ++i) {
                if (i < s.exprs.size()) {
                    condition(fs, *s.exprs[i]);
                    size_t skip = jump_unless(fs, s.exprs[i]->pos);
                    block(fs, s.bodies[i]);
                    if (i + 1 < s.bodies.size())
                        ends.push_back(emit(fs, Op::jump, 0, 0, s.pos));
                    patch(fs, skip);
                } else {
                    block(fs, s.bodies[i]);
                }
            }
            for (size_t at : ends)
                patch(fs, at);
            return;
        }
        case StmtKind::while_: {
            int top = here(fs);
            condition(fs, *s.exprs[0]);
            size_t out = jump_unless(fs, s.exprs[0]->pos);
            fs.loops.push_back(Loop{{}, {}, fs.sequences});
            block(fs, s.bodies[0]);
            Loop loop = std::move(fs.loops.back());
            fs.loops.pop_back();
            for (size_t at : loop.loops)
                fs.proto->code[at].a = top;
            emit(fs, Op::jump, top, 0, s.pos);
            patch(fs, out);
            for (size_t at : loop.exits)
                patch(fs, at);
            return;
        }
        case StmtKind::for_: {
            const Expr& var = *s.exprs[0];
            assign_to(fs, var, [&] { expr(fs, *s.exprs[1]); }, false);
            int slot = plain_local(fs, var);
            std::optional<int> limit = operand(fs, *s.exprs[2]);
            std::optional<int> step = s.exprs[3] ? operand(fs, *s.exprs[3]) : std::optional<int>(constant(fs, Value::integer(1)));
            if (slot >= 0 && limit && step) {
                // FOR over a plain local with a constant or local limit and
                // step: the test and the step are one instruction each.
                size_t test = emit(fs, Op::for_local, slot, *limit, s.pos);
                fs.proto->code[test].c = *step;
                size_t out = emit(fs, Op::jump, 0, 0, s.pos);
                fs.loops.push_back(Loop{{}, {}, fs.sequences});
                block(fs, s.bodies[0]);
                Loop loop = std::move(fs.loops.back());
                fs.loops.pop_back();
                for (size_t at : loop.loops)
                    patch(fs, at);
                size_t next = emit(fs, Op::for_next, slot, *limit, s.pos);
                fs.proto->code[next].c = *step;
                fs.proto->code[next].d = static_cast<int>(out) + 1;
                if (*step >= 0) {
                    const Value& by = fs.proto->constants[static_cast<size_t>(*step)];
                    if (by.is_integer_number() && by.as_double() >= 0)
                        fs.proto->code[next].sub = Op::add;  // the machine's mark of a whole step up
                }
                patch(fs, out);
                for (size_t at : loop.exits)
                    patch(fs, at);
                return;
            }
            int top = here(fs);
            expr(fs, var);
            expr(fs, *s.exprs[2]);
            if (s.exprs[3])
                expr(fs, *s.exprs[3]);
            else
                emit(fs, Op::push_const, constant(fs, Value::integer(1)), 0, s.pos);
            size_t out = emit(fs, Op::for_test, 0, 0, s.pos);
            fs.loops.push_back(Loop{{}, {}, fs.sequences});
            block(fs, s.bodies[0]);
            Loop loop = std::move(fs.loops.back());
            fs.loops.pop_back();
            for (size_t at : loop.loops)
                patch(fs, at);
            // var := var + step
            assign_to(fs, var, [&] {
                expr(fs, var);
                if (s.exprs[3])
                    expr(fs, *s.exprs[3]);
                else
                    emit(fs, Op::push_const, constant(fs, Value::integer(1)), 0, s.pos);
                emit(fs, Op::add, 0, 0, s.pos);
            }, false);
            emit(fs, Op::jump, top, 0, s.pos);
            patch(fs, out);
            for (size_t at : loop.exits)
                patch(fs, at);
            return;
        }
        case StmtKind::exit:
        case StmtKind::loop: {
            if (fs.loops.empty())
                fail(s.pos, std::string(s.kind == StmtKind::exit ? "EXIT" : "LOOP") + " outside a loop");
            Loop& loop = fs.loops.back();
            for (int i = loop.sequences; i < fs.sequences; ++i)
                emit(fs, Op::sequence_end, 0, 0, s.pos);
            size_t at = emit(fs, Op::jump, 0, 0, s.pos);
            (s.kind == StmtKind::exit ? loop.exits : loop.loops).push_back(at);
            return;
        }
        case StmtKind::sequence: {
            size_t begin = emit(fs, Op::sequence_begin, 0, 0, s.pos);
            ++fs.sequences;
            block(fs, s.bodies[0]);
            --fs.sequences;
            emit(fs, Op::sequence_end, 0, 0, s.pos);
            size_t done = emit(fs, Op::jump, 0, 0, s.pos);
            patch(fs, begin);
            // The machine arrives here with BREAK's value pushed.
            fs.depth += 1;
            if (s.exprs[0])
                assign_to(fs, *s.exprs[0], [] {}, false);
            else
                emit(fs, Op::pop, 0, 0, s.pos);
            if (s.has_recover)
                block(fs, s.bodies[1]);
            patch(fs, done);
            return;
        }
        case StmtKind::return_:
            if (!s.exprs.empty())
                expr(fs, *s.exprs[0]);
            else
                emit(fs, Op::push_nil, 0, 0, s.pos);
            emit(fs, Op::return_, 0, 0, s.pos);
            return;
        case StmtKind::quit:
            emit(fs, Op::quit, 0, 0, s.pos);
            return;
        }
    }

    // The local slot of a name no block uses, or -1.
    int plain_local(FuncState& fs, const Expr& e)
    {
        // Refuses blocks and names used in any block of the routine, because a fused instruction
        // works on the slot itself and is not rewritten when a local moves to a cell.
        if (e.kind != ExprKind::name || fs.proto->is_block || captured_names_.contains(e.name) || declared_memvar(fs, e.name))
            return -1;
        auto it = fs.locals.find(e.name);
        if (it == fs.locals.end() || fs.slot_cells.contains(it->second))
            return -1;
        return it->second;
    }

    // A fused operand: a numeric constant (>= 0) or a plain local (< 0);
    // nothing when the expression is neither.
    std::optional<int> operand(FuncState& fs, const Expr& e)
    {
        if (e.kind == ExprKind::literal && e.value.is_number())
            return constant(fs, e.value);
        int slot = plain_local(fs, e);
        // The extra 1 keeps slot 0 apart from constant 0: slot 0 becomes -1 and slot 2 becomes -3.
        if (slot >= 0)
            return -slot - 1;
        return std::nullopt;
    }

    void condition(FuncState& fs, const Expr& e)
    {
        // A comparison of numbers followed by its jump is one instruction.
        if (e.kind == ExprKind::binary &&
            (e.op == "<" || e.op == "<=" || e.op == ">" || e.op == ">=" || e.op == "==" || e.op == "!=")) {
            int slot = plain_local(fs, *e.args[0]);
            std::optional<int> right = slot >= 0 ? operand(fs, *e.args[1]) : std::nullopt;
            if (right) {
                pending_local_compare_ = Instr{Op::compare_local_jump, binary_op(e.op), 0, slot, *right, 0};
                pending_compare_pos_ = e.pos;
                return;
            }
        }
        expr(fs, e);
        Instr& last = fs.proto->code.back();
        Op op = last.op;
        if (e.kind == ExprKind::binary &&
            (op == Op::less || op == Op::less_equal || op == Op::greater || op == Op::greater_equal ||
             op == Op::equal || op == Op::not_equal || op == Op::exact_equal)) {
            fs.proto->code.pop_back();
            fs.proto->places.pop_back();
            fs.depth += 1;
            pending_compare_ = op;
            pending_compare_constant_ = 0;
            if (!fs.proto->code.empty() && fs.proto->code.back().op == Op::push_const) {
                // Against a constant: the jump reads it itself. (A jump
                // to the constant's place lands on the jump, which reads
                // it just the same.)
                pending_compare_constant_ = fs.proto->code.back().a + 1;
                fs.proto->code.pop_back();
                fs.proto->places.pop_back();
                fs.depth -= 1;
            }
            pending_compare_pos_ = e.pos;
        }
    }

    // Emits the jump out of a condition: fused with its comparison when
    // condition() kept one back.
    size_t jump_unless(FuncState& fs, SourcePos pos)
    {
        if (pending_local_compare_) {
            Instr in = *pending_local_compare_;
            pending_local_compare_.reset();
            size_t at = emit(fs, Op::compare_local_jump, 0, in.b, pending_compare_pos_);
            fs.proto->code[at].c = in.c;
            fs.proto->code[at].sub = in.sub;
            return at;
        }
        if (pending_compare_) {
            Op op = *pending_compare_;
            pending_compare_.reset();
            Instr* last = fs.proto->code.empty() ? nullptr : &fs.proto->code.back();
            if (pending_compare_constant_ > 0 && last != nullptr && last->op == Op::arith_const &&
                (last->sub == Op::multiply || last->sub == Op::divide || last->sub == Op::modulo) &&
                fs.label != here(fs) &&
                fs.proto->constants[static_cast<size_t>(pending_compare_constant_ - 1)].is_number()) {
                // IF n % 3 == 0 and the like: the operation, the comparison
                // and the jump in one. Its result is a number (or the
                // operation's error), so the comparison cannot fail.
                last->op = Op::arith_compare_jump;
                last->b = last->a;
                last->a = 0;
                last->c = static_cast<int32_t>(op);
                last->d = pending_compare_constant_ - 1;
                fs.depth -= 1;
                return fs.proto->code.size() - 1;
            }
            size_t at = emit(fs, Op::compare_jump, 0, pending_compare_constant_, pending_compare_pos_);
            fs.proto->code[at].c = static_cast<int32_t>(op);
            fs.depth -= pending_compare_constant_ > 0 ? 1 : 2;
            return at;
        }
        return emit(fs, Op::jump_false, 0, 0, pos);
    }

    // Assigns what `value` pushes to a target (a name, alias or element);
    // with `keep`, the value stays on the stack.
    template <typename Push>
    void assign_to(FuncState& fs, const Expr& target, Push value, bool keep)
    {
        if (target.kind == ExprKind::index) {
            int slot = plain_local(fs, *target.args[0]);
            std::optional<int> at = slot >= 0 && !value_assigns_ ? operand(fs, *target.args[1]) : std::nullopt;
            if (at) {
                // An element of a plain local by a constant or plain local.
                value();
                size_t in = emit(fs, Op::store_index_local, slot, *at, target.pos);
                fs.proto->code[in].c = keep ? 1 : 0;
                if (keep)
                    fs.depth += 1;
                return;
            }
            expr(fs, *target.args[0]);
            expr(fs, *target.args[1]);
            value();
            emit(fs, Op::store_index, 0, keep ? 1 : 0, target.pos);
            return;
        }
        value();
        if (target.kind == ExprKind::alias && !memvar_alias(target.op)) {
            field_store(fs, target);
            if (!keep)
                emit(fs, Op::pop, 0, 0, target.pos);
            return;
        }
        if (target.kind == ExprKind::macro) {
            expr(fs, *target.args[0]);
            emit(fs, Op::macro_store, 0, 0, target.pos);
            if (!keep)
                emit(fs, Op::pop, 0, 0, target.pos);
            return;
        }
        if (keep)
            emit(fs, Op::dup, 0, 0, target.pos);
        variable(fs, target.name, true, target.pos);
    }

    // Expressions ------------------------------------------------------------------------
    // n := n + x, n += x, n++ and the like on a plain local, x a constant
    // or plain local: one instruction.
    // v := v + x, v += x, v++ and the like, v a variable by its name, as
    // one instruction that changes v where it is (a string no one else
    // holds grows in place): for a plain local with x a constant or plain
    // local, or any x that assigns nothing; for a variable elsewhere (a
    // cell, static or memory variable) with any x that changes nothing.
    bool fused_add(FuncState& fs, const Expr& e)
    {
        const Expr& target = *e.args[0];
        if (target.kind != ExprKind::name)
            return false;
        Op op = Op::add;
        const Expr* by = nullptr;
        bool one = false;
        if (e.kind == ExprKind::increment) {
            one = true;
            op = e.op == "++" ? Op::add : Op::subtract;
        } else if (e.op == "+=" || e.op == "-=") {
            by = e.args[1].get();
            op = e.op == "+=" ? Op::add : Op::subtract;
        } else if (e.op == ":=" && e.args[1]->kind == ExprKind::binary && (e.args[1]->op == "+" || e.args[1]->op == "-") &&
                   e.args[1]->args[0]->kind == ExprKind::name && e.args[1]->args[0]->name == target.name) {
            by = e.args[1]->args[1].get();
            op = e.args[1]->op == "+" ? Op::add : Op::subtract;
        } else {
            return false;
        }
        SourcePos pos = e.kind == ExprKind::assign && e.op == ":=" ? e.args[1]->pos : e.pos;
        int slot = plain_local(fs, target);
        if (slot >= 0) {
            std::optional<int> operand_by = one ? std::optional<int>(constant(fs, Value::integer(1))) : operand(fs, *by);
            if (operand_by) {
                size_t at = emit(fs, Op::local_add, slot, *operand_by, pos);
                fs.proto->code[at].c = static_cast<int32_t>(op);
                fs.proto->code[at].d = one ? increment_mark : 0;
                if (*operand_by >= 0 && fs.proto->constants[static_cast<size_t>(*operand_by)].is_integer_number())
                    fs.proto->code[at].sub = op;  // the machine's mark of a whole constant
                return true;
            }
            if (by->kind == ExprKind::index) {
                // n += a[i], a a plain local and i a constant or plain local.
                int array = plain_local(fs, *by->args[0]);
                std::optional<int> index = array >= 0 ? operand(fs, *by->args[1]) : std::nullopt;
                if (index) {
                    size_t at = emit(fs, Op::local_add_index, slot, array, pos);
                    fs.proto->code[at].c = *index;
                    fs.proto->code[at].sub = op;
                    return true;
                }
            }
            if (has_assignment(*by))
                return false;
            expr(fs, *by);
            size_t at = emit(fs, Op::local_add_pop, slot, 0, pos);
            fs.proto->code[at].c = static_cast<int32_t>(op);
            return true;
        }
        std::optional<std::pair<int, RefKind>> where = variable_place(fs, target.name);
        if (!where || (by != nullptr && !is_pure(*by)))
            return false;
        if (one)
            emit(fs, Op::push_const, constant(fs, Value::integer(1)), 0, pos);
        else
            expr(fs, *by);
        size_t at = emit(fs, Op::add_into, where->first, static_cast<int>(where->second), pos);
        fs.proto->code[at].c = static_cast<int32_t>(op);
        fs.proto->code[at].d = one ? increment_mark : 0;
        return true;
    }

    // Where a variable by its name lives when it is not a plain local: a
    // cell, a block's capture, a static or a memory variable; nothing for
    // a plain local.
    std::optional<std::pair<int, RefKind>> variable_place(FuncState& fs, const std::string& name)
    {
        if (!declared_memvar(fs, name)) {
            if (auto it = fs.locals.find(name); it != fs.locals.end()) {
                if (auto c = fs.slot_cells.find(it->second); c != fs.slot_cells.end())
                    return std::pair{c->second, RefKind::cell};
                return std::nullopt;
            }
            if (fs.proto->is_block) {
                if (int c = capture(fs, name); c >= 0)
                    return std::pair{c, RefKind::upval};
            }
            if (auto it = fs.statics->find(name); it != fs.statics->end())
                return std::pair{it->second, RefKind::static_};
            if (auto it = file_statics_.find(name); it != file_statics_.end())
                return std::pair{it->second, RefKind::static_};
        }
        return std::pair{program_.memvar(name), RefKind::memvar};
    }

    void discard(FuncState& fs, const Expr& e)
    {
        // Compiles an expression whose value nobody wants, so the depth is the same before and
        // after. Assignments and increments are told not to keep a value, which saves a dup and a
        // pop.
        if ((e.kind == ExprKind::assign || e.kind == ExprKind::increment) && fused_add(fs, e))
            return;
        switch (e.kind) {
        case ExprKind::assign:
            assignment(fs, e, false);
            return;
        case ExprKind::increment:
            increment(fs, e, false);
            return;
        case ExprKind::list:
            for (const ExprPtr& a : e.args)
                discard(fs, *a);
            return;
        default:
            expr(fs, e);
            emit(fs, Op::pop, 0, 0, e.pos);
        }
    }

    // The instruction of a binary operator's text (one of the table's).
    static Op binary_op(std::string_view op)
    {
        const BinaryOperator* b = find_binary(op);
        return b == nullptr ? Op::contains : b->op;
    }

    void assignment(FuncState& fs, const Expr& e, bool keep)
    {
        const Expr& target = *e.args[0];
        const Expr& value = *e.args[1];
        if (e.op == ":=") {
            value_assigns_ = has_assignment(value);
            assign_to(fs, target, [&] { expr(fs, value); }, keep);
            value_assigns_ = true;
            return;
        }
        Op op = binary_op(e.op.substr(0, e.op.size() - 1));
        if (target.kind == ExprKind::index) {
            expr(fs, *target.args[0]);
            expr(fs, *target.args[1]);
            emit(fs, Op::dup2, 0, 0, e.pos);
            emit(fs, Op::index, 0, 0, target.pos);
            expr(fs, value);
            emit(fs, op, 0, 0, e.pos);
            emit(fs, Op::store_index, 0, keep ? 1 : 0, e.pos);
            return;
        }
        assign_to(fs, target, [&] {
            expr(fs, target);
            expr(fs, value);
            emit(fs, op, 0, 0, e.pos);
        }, keep);
    }

    void increment(FuncState& fs, const Expr& e, bool keep)
    {
        const Expr& target = *e.args[0];
        Op op = e.op == "++" ? Op::add : Op::subtract;
        int one = constant(fs, Value::integer(1));
        if (target.kind == ExprKind::index) {
            expr(fs, *target.args[0]);
            expr(fs, *target.args[1]);
            emit(fs, Op::dup2, 0, 0, e.pos);
            emit(fs, Op::index, 0, 0, target.pos);
            emit(fs, Op::push_const, one, 0, e.pos);
            fs.proto->code[emit(fs, op, 0, 0, e.pos)].d = increment_mark;
            emit(fs, Op::store_index, 0, keep ? 1 : 0, e.pos);
            if (keep && !e.prefix) {
                emit(fs, Op::push_const, one, 0, e.pos);
                emit(fs, op == Op::add ? Op::subtract : Op::add, 0, 0, e.pos);
            }
            return;
        }
        expr(fs, target);
        if (keep && !e.prefix)
            emit(fs, Op::dup, 0, 0, e.pos);
        emit(fs, Op::push_const, one, 0, e.pos);
        fs.proto->code[emit(fs, op, 0, 0, e.pos)].d = increment_mark;
        if (keep && e.prefix)
            emit(fs, Op::dup, 0, 0, e.pos);
        if (target.kind == ExprKind::macro) {
            expr(fs, *target.args[0]);
            emit(fs, Op::macro_store, 0, 0, target.pos);
            emit(fs, Op::pop, 0, 0, target.pos);
            return;
        }
        variable(fs, target.name, true, target.pos);
    }

    // Folds operations of integer constants as the compiler of the
    // language does: + - * exactly, and a division that comes out whole.
    // The value of an expression of integer constants that folds whole;
    // nothing when it does not.
    static std::optional<Value> folded(const Expr& e)
    {
        if (is_integer_literal(e))
            return e.value;
        if (e.kind != ExprKind::binary || e.args.size() != e.op.size() + 1 || e.op.size() > 64)
            return std::nullopt;
        std::optional<Value> acc = folded(*e.args[0]);
        for (size_t i = 1; acc && i < e.args.size(); ++i) {
            std::optional<Value> next = folded(*e.args[i]);
            if (!next)
                return std::nullopt;
            acc = fold_integers(binary_op(e.op.substr(i - 1, 1)), acc->as_double(), next->as_double());
        }
        return acc;
    }

    bool fold(FuncState& fs, const Expr& left, Op op, const Expr& right, SourcePos pos)
    {
        std::optional<Value> a = folded(left);
        std::optional<Value> b = a ? folded(right) : std::nullopt;
        std::optional<Value> r = b ? fold_integers(op, a->as_double(), b->as_double()) : std::nullopt;
        if (!r)
            return false;
        emit(fs, Op::push_const, constant(fs, *r), 0, pos);
        return true;
    }

    // The first two operands of a binary expression and their operator:
    // folded, fused with a plain local on the left, or plain.
    void operation(FuncState& fs, const Expr& left, Op op, const Expr& right, SourcePos pos)
    {
        if (fold(fs, left, op, right, pos))
            return;
        if (op == Op::add || op == Op::subtract || op == Op::multiply) {
            int slot = plain_local(fs, left);
            std::optional<int> operand_right = slot >= 0 ? operand(fs, right) : std::nullopt;
            if (operand_right) {
                size_t at = emit(fs, Op::push_arith, slot, *operand_right, pos);
                fs.proto->code[at].sub = op;
                return;
            }
        }
        expr(fs, left);
        expr(fs, right);
        emit(fs, op, 0, 0, pos);
    }

    void expr(FuncState& fs, const Expr& e)
    {
        switch (e.kind) {
        case ExprKind::literal:
            if (e.value.is_nil())
                emit(fs, Op::push_nil, 0, 0, e.pos);
            else if (e.value.is_logical())
                emit(fs, e.value.as_logical() ? Op::push_true : Op::push_false, 0, 0, e.pos);
            else
                emit(fs, Op::push_const, constant(fs, e.value), 0, e.pos);
            // A string with &name in it has the memory variables' values
            // put in when it is used.
            if (e.value.is_string() && has_macro_text(e.value.as_string()))
                emit(fs, Op::macro_text, 0, 0, e.pos);
            return;
        case ExprKind::macro:
            expr(fs, *e.args[0]);
            emit(fs, Op::macro_eval, 0, 0, e.pos);
            return;
        case ExprKind::macro_call: {
            expr(fs, *e.args[0]);
            bool any_ref = false;
            for (size_t i = 1; i < e.args.size(); ++i) {
                const ExprPtr& a = e.args[i];
                if (!a) {
                    emit(fs, Op::push_nil, 0, 0, e.pos);
                } else if (a->kind == ExprKind::reference) {
                    any_ref = true;
                    reference(fs, a->args[0]->name, a->pos);
                } else {
                    expr(fs, *a);
                }
            }
            int argc = static_cast<int>(e.args.size() - 1);
            if (argc > argc_mask)
                fail(e.pos, "too many arguments");
            emit(fs, Op::macro_call, 0, argc | (any_ref ? by_ref_args : 0), e.pos);
            return;
        }
        case ExprKind::name:
            variable(fs, e.name, false, e.pos);
            return;
        case ExprKind::alias:
            if (!memvar_alias(e.op)) {
                field_load(fs, e);
                return;
            }
            emit(fs, Op::load_memvar, program_.memvar(e.name), 0, e.pos);
            return;
        case ExprKind::call:
            call(fs, e);
            return;
        case ExprKind::array:
            for (const ExprPtr& a : e.args) {
                if (a)
                    expr(fs, *a);
                else
                    emit(fs, Op::push_nil, 0, 0, e.pos);
            }
            emit(fs, Op::make_array, static_cast<int>(e.args.size()), 0, e.pos);
            return;
        case ExprKind::block:
            make_block(fs, e);
            return;
        case ExprKind::index: {
            int slot = plain_local(fs, *e.args[0]);
            std::optional<int> at = slot >= 0 ? operand(fs, *e.args[1]) : std::nullopt;
            if (at) {
                emit(fs, Op::load_index_local, slot, *at, e.pos);
                return;
            }
            expr(fs, *e.args[0]);
            expr(fs, *e.args[1]);
            emit(fs, Op::index, 0, 0, e.pos);
            return;
        }
        case ExprKind::unary:
            expr(fs, *e.args[0]);
            emit(fs, e.op == "-" ? Op::negate : e.op == "+" ? Op::plus : Op::not_, 0, 0, e.pos);
            return;
        case ExprKind::binary:
            if (e.args.size() == 2) {
                operation(fs, *e.args[0], binary_op(e.op), *e.args[1], e.pos);
                return;
            }
        {
            // A chain: its constants in front folded, its first operation,
            // then each further operand in turn, left to right.
            std::optional<Value> acc = folded(*e.args[0]);
            size_t i = 1;
            for (; acc && i < e.args.size(); ++i) {
                std::optional<Value> next = folded(*e.args[i]);
                std::optional<Value> r =
                    next ? fold_integers(binary_op(e.op.substr(i - 1, 1)), acc->as_double(), next->as_double()) : std::nullopt;
                if (!r)
                    break;
                acc = r;
            }
            if (i >= 2) {
                emit(fs, Op::push_const, constant(fs, *acc), 0, e.pos);
            } else {
                operation(fs, *e.args[0], binary_op(e.op.substr(0, 1)), *e.args[1], e.pos);
                i = 2;
            }
            for (; i < e.args.size(); ++i) {
                expr(fs, *e.args[i]);
                emit(fs, binary_op(e.op.substr(i - 1, 1)), 0, 0, e.op_places[i - 2]);
            }
            return;
        }
        case ExprKind::logic: {
            // As the language's compiler does, the last operand is the
            // result unchecked (.T. .AND. 1 is 1).
            std::vector<size_t> jumps;
            for (size_t i = 0; i + 1 < e.args.size(); ++i) {
                expr(fs, *e.args[i]);
                jumps.push_back(emit(fs, e.op == ".AND." ? Op::and_jump : Op::or_jump, 0, 0,
                                     i == 0 ? e.pos : e.op_places[i - 1]));
            }
            expr(fs, *e.args.back());
            for (size_t at : jumps)
                patch(fs, at);
            return;
        }
        case ExprKind::assign:
            assignment(fs, e, true);
            return;
        case ExprKind::increment:
            increment(fs, e, true);
            return;
        case ExprKind::iif: {
            expr(fs, *e.args[0]);
            size_t other = emit(fs, Op::jump_false, 0, 0, e.pos);
            expr(fs, *e.args[1]);
            size_t done = emit(fs, Op::jump, 0, 0, e.pos);
            fs.depth -= 1;
            patch(fs, other);
            expr(fs, *e.args[2]);
            patch(fs, done);
            return;
        }
        case ExprKind::reference:
            fail(e.pos, "@ passes a variable by reference only to a routine");
        case ExprKind::list:
            for (size_t i = 0; i + 1 < e.args.size(); ++i)
                discard(fs, *e.args[i]);
            expr(fs, *e.args.back());
            return;
        }
    }

    void make_block(FuncState& fs, const Expr& e)
    {
        auto proto = std::make_unique<Proto>();
        proto->name = fs.proto->name;
        proto->is_block = true;
        proto->file = file_;
        FuncState inner;
        inner.proto = proto.get();
        // The link to the maker lets variable() capture its locals. Compiling the block may
        // therefore change code already emitted for the maker.
        inner.parent = &fs;
        inner.statics = fs.statics;
        for (const std::string& p : e.params) {
            if (inner.locals.contains(p))
                fail(e.pos, "block parameter " + p + " is declared twice");
            inner.locals[p] = proto->slots++;
        }
        proto->params = proto->slots;
        // All expressions but the last run for their effects; the last one's value is the block's
        // result, so at least one expression is needed.
        for (size_t i = 0; i + 1 < e.args.size(); ++i)
            discard(inner, *e.args[i]);
        expr(inner, *e.args.back());
        emit(inner, Op::return_, 0, 0, e.args.back()->pos);
        // The finished block is owned by its maker, and make_block names it by its position in
        // that list.
        fs.proto->blocks.push_back(std::move(proto));
        emit(fs, Op::make_block, static_cast<int>(fs.proto->blocks.size() - 1), 0, e.pos);
    }

    void call(FuncState& fs, const Expr& e)
    {
        std::string key = routine_key(e.name);
        int argc = static_cast<int>(e.args.size());
        if (argc > 0xFFFF)
            fail(e.pos, "too many arguments");
        if (key == "BREAK") {
            if (argc > 1)
                fail(e.pos, "BREAK takes one value");
            if (argc == 1 && e.args[0])
                expr(fs, *e.args[0]);
            else
                emit(fs, Op::push_nil, 0, 0, e.pos);
            emit(fs, Op::break_, 0, 0, e.pos);
            emit(fs, Op::push_nil, 0, 0, e.pos);
            return;
        }
        bool any_ref = arguments(fs, e);
        int b = argc | (any_ref ? by_ref_args : 0);
        if (key == "EVAL" && argc >= 1 && !any_ref) {
            // EVAL(block, args): the block is run at once, not through a call.
            emit(fs, Op::call_block, 0, argc - 1, e.pos);
            return;
        }
        int site = static_cast<int>(program_.calls.size());
        program_.calls.push_back(CallSite{e.name, file_, e.pos});
        emit(fs, Op::call_pending, site, b, e.pos);
    }

    // Pushes a call's arguments; true when some go by reference.
    bool arguments(FuncState& fs, const Expr& e)
    {
        bool any_ref = false;
        for (const ExprPtr& a : e.args) {
            if (!a) {
                emit(fs, Op::push_nil, 0, 0, e.pos);
            } else if (a->kind == ExprKind::reference) {
                any_ref = true;
                reference(fs, a->args[0]->name, a->pos);
            } else {
                expr(fs, *a);
            }
        }
        return any_ref;
    }

    // Fields of the work areas: loads and stores go to the host's field
    // functions with the alias (text, the value of an (expression)->, or
    // NIL for the selected area) and the field's name.
    static bool memvar_alias(const std::string& alias) { return alias == "M" || alias == "MEMVAR"; }
    void field_alias(FuncState& fs, const Expr& e)
    {
        if (!e.args.empty() && e.args[0])
            expr(fs, *e.args[0]);
        else if (e.op == "FIELD" || e.op == "_FIELD" || e.op.empty())
            emit(fs, Op::push_nil, 0, 0, e.pos);
        else
            emit(fs, Op::push_const, constant(fs, Value::string(e.op)), 0, e.pos);
        if (e.args.size() > 1 && e.args[1])
            expr(fs, *e.args[1]);  // FIELD->&name: the name from the macro's text
        else
            emit(fs, Op::push_const, constant(fs, Value::string(e.name)), 0, e.pos);
    }
    void host_call(FuncState& fs, const char* name, int argc, SourcePos pos)
    {
        int site = static_cast<int>(program_.calls.size());
        program_.calls.push_back(CallSite{name, file_, pos});
        emit(fs, Op::call_pending, site, argc, pos);
    }
    void field_load(FuncState& fs, const Expr& e)
    {
        field_alias(fs, e);
        host_call(fs, "__DBFIELDGET", 2, e.pos);
    }
    // The value to store is on the stack; the store leaves it there:
    // __DBFIELDPUT(value, alias, name) gives back the value.
    void field_store(FuncState& fs, const Expr& e)
    {
        field_alias(fs, e);
        host_call(fs, "__DBFIELDPUT", 3, e.pos);
    }
    // A name the routine declared with FIELD: its alias (IN alias) or "".
    const std::string* declared_field(FuncState& fs, const std::string& name) const
    {
        auto it = fs.field_decls.find(name);
        return it == fs.field_decls.end() ? nullptr : &it->second;
    }

    CompiledProgram& program_;
    const std::vector<std::string>& files_;
    int file_;
    FuncState init_;
    std::unique_ptr<Proto> init_proto_;
    std::map<std::string, int> no_statics_;
    std::map<std::string, int> file_statics_;
    std::set<std::string> file_memvars_;  // the file's MEMVAR and FIELD names
    int slots_ = 0;
    std::set<std::string> captured_names_;  // names used in blocks: their locals are not fused
    // The place of the last load_local of a local that no block names.
    std::pair<const Proto*, int> plain_load_{nullptr, -1};
    bool value_assigns_ = true;  // the value assign_to stores may assign a variable itself
    std::optional<Op> pending_compare_;
    int pending_compare_constant_ = 0;  // its right operand's constant + 1, or 0 when on the stack
    std::optional<Instr> pending_local_compare_;
    SourcePos pending_compare_pos_;
};

}  // namespace

int CompiledProgram::memvar(const std::string& name)
{
    // Numbers are given in order of first use and shared by the whole program, so the same name in
    // two files means the same variable. Unlike routine keys, the full name counts.
    auto it = memvar_numbers.find(name);
    if (it != memvar_numbers.end())
        return it->second;
    int n = static_cast<int>(memvars.size());
    memvars.push_back(name);
    memvar_numbers[name] = n;
    return n;
}

std::string routine_key(const std::string& name)
{
    // For example, `customer_report` gives `CUSTOMER_R`.
    return upper(name).substr(0, std::min(name.size(), significant));
}

namespace {

void note_by_ref_calls(const Expr& e, std::set<std::string>& targets)
{
    if (e.kind == ExprKind::call || e.kind == ExprKind::macro_call)
        for (const ExprPtr& a : e.args)
            if (a && a->kind == ExprKind::reference) {
                // A macro's call may reach any routine: "*" stands for all.
                targets.insert(e.kind == ExprKind::call ? routine_key(e.name) : "*");
                break;
            }
    for (const ExprPtr& a : e.args)
        if (a)
            note_by_ref_calls(*a, targets);
}

void note_by_ref_calls(const Block& body, std::set<std::string>& targets)
{
    for (const StmtPtr& s : body) {
        for (const ExprPtr& e : s->exprs)
            if (e)
                note_by_ref_calls(*e, targets);
        for (const VarDecl& v : s->vars)
            if (v.init)
                note_by_ref_calls(*v.init, targets);
        for (const Block& b : s->bodies)
            note_by_ref_calls(b, targets);
    }
}

}  // namespace

void note_by_ref_calls(const FileTree& tree, CompiledProgram& program)
{
    for (const VarDecl& v : tree.statics)
        if (v.init)
            note_by_ref_calls(*v.init, program.by_ref_targets);
    for (const Routine& r : tree.routines)
        note_by_ref_calls(r.body, program.by_ref_targets);
}

struct FileCompiler::Impl {
    Compiler compiler;
};

FileCompiler::FileCompiler(CompiledProgram& program, const std::vector<std::string>& files,
                           const FileTree& declarations)
    : impl_(std::make_unique<Impl>(Impl{Compiler(program, files, declarations.file)}))
{
    impl_->compiler.begin(declarations);
}

FileCompiler::~FileCompiler() = default;

void FileCompiler::routine(const Routine& r)
{
    impl_->compiler.compile_routine(r);
}

void FileCompiler::finish()
{
    impl_->compiler.end();
}

void compile_file(const FileTree& tree, CompiledProgram& program, const std::vector<std::string>& files)
{
    // A fresh Compiler for each file keeps its file-wide STATIC names private, while routines,
    // static slots and memory variable numbers go on growing in the shared program.
    Compiler c(program, files, tree.file);
    c.file(tree);
}

std::unique_ptr<Proto> compile_macro(const Expr& expr, bool store, CompiledProgram& program,
                                     const std::vector<std::string>& files, int file, const std::string& name)
{
    Compiler c(program, files, file);
    return c.lone(expr, name, store);
}

}  // namespace dosgfx::lang
