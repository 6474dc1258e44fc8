// The machine that runs a compiled program: one dispatch loop over a
// routine's instructions, an operand stack shared by all frames, memory
// variables with the language's dynamic scoping, sequences and BREAK.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lang/compiler.h"
#include "lang/program.h"

namespace dosgfx::lang {

struct Cell {
    Value value;
};
using CellRef = std::shared_ptr<Cell>;

// BREAK on its way to the innermost BEGIN SEQUENCE, and QUIT on its way out
// of the program: through host code that called back into the program.
struct BreakSignal {
    Value value;
};
struct QuitSignal {};

class Machine {
public:
    Machine(Functions& functions, std::vector<std::string> files, CompiledProgram program);
    ~Machine();

    // Resolves every call; raises LangError listing the unknown names.
    void link();
    void define_routines();
    void run(const std::vector<std::string>& args, const RunSetup& setup);
    void set_step_limit(uint64_t steps) { steps_left_ = steps == 0 ? UINT64_MAX : steps; }
    const Value* memvar(std::string_view name) const;

    // Runs routine `routine` (or a block's proto with `cells`) with `args`.
    Value call(const Proto& proto, const std::vector<Value>& args, const std::vector<CellRef>* cells);
    Value call_routine(int routine, const std::vector<Value>& args);

    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

private:
    struct Frame {
        const Proto* proto = nullptr;
        const Instr* pc = nullptr;
        size_t base = 0;           // stack index of slot 0 (the first argument)
        std::vector<CellRef> cells;
        const std::vector<CellRef>* captures = nullptr;  // a block's
        size_t privates_mark = 0;
        int argc = 0;
        int flags = 0;             // keep_args; drop_callee (EVAL's block under the arguments)
        std::vector<Value> extra_args;  // arguments past the parameters, kept for their references
    };
    struct Handler {
        size_t frame;
        int target;
        size_t sp;
    };
    struct Memvar {
        Value value;
        bool defined = false;
    };
    struct SavedPrivate {
        int memvar;
        Value value;
        bool defined;
    };

    Value execute(size_t entry);
    void push_frame(const Proto& proto, int argc, int flags, const std::vector<CellRef>* cells);
    void pop_frame_state(Frame& f);
    void unwind_to(size_t frame);
    bool break_to_handler(size_t entry, Value value);
    void ensure_stack(size_t slots);
    void restore_privates(size_t mark);
    [[noreturn]] void fail(const std::string& message);
    std::vector<std::string> trace() const;
    SourcePos place(const Frame& f) const;
    bool exact() ;
    Value type_of(const std::vector<Value>& args);
    // RELEASE, CLEAR MEMORY, SAVE TO and RESTORE FROM (memvar_commands.cpp).
    void define_memvar_functions();
    void link_calls(size_t from);
    int find_routine(const std::string& name, int file) const;

    Functions& functions_;
    std::vector<std::string> files_;
    CompiledProgram program_;
    std::vector<std::unique_ptr<Proto>> extra_protos_;  // TYPE's compiled texts
    std::vector<const void*> host_functions_;
    std::vector<std::string> host_names_;
    std::vector<Value> statics_;
    std::vector<Memvar> memvars_;
    std::vector<SavedPrivate> privates_;
    std::unique_ptr<Value[]> stack_;
    size_t stack_size_ = 0;
    size_t sp_ = 0;
    std::vector<Frame> frames_;
    std::vector<Handler> handlers_;
    uint64_t steps_left_ = UINT64_MAX;
    size_t linked_calls_ = 0;
    const void* set_function_ = nullptr;
    std::shared_ptr<Machine*> self_;

    friend class Closure;
};

}  // namespace dosgfx::lang
