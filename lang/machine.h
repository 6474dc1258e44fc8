// The machine that runs a compiled program: one dispatch loop over a
// routine's instructions, an operand stack shared by all frames, memory
// variables with the language's dynamic scoping, sequences and BREAK.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "lang/compiler.h"
#include "lang/operators.h"
#include "lang/program.h"

namespace dosgfx {
struct ErrorFacts;
}

namespace dosgfx::lang {

struct Cell {
    Value value;
};
using CellRef = std::shared_ptr<Cell>;

// A new cell, counted among the live ones (release_program_cycles).
CellRef make_cell();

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
    void set_compiled_bytes(size_t bytes) { compiled_bytes_ = bytes; }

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
        size_t cells = 0;          // index of the frame's first cell in cells_
        const std::vector<CellRef>* captures = nullptr;  // a block's
        size_t privates_mark = 0;
        int argc = 0;
        int flags = 0;             // drop_callee (EVAL's block or a macro's text under the arguments)
    };
    // The frames of the calls under way, in one block made at the start for
    // the deepest nesting allowed (a push is a store, never a move).
    class FrameStack {
    public:
        explicit FrameStack(size_t capacity) : frames_(std::make_unique<Frame[]>(capacity)) {}
        // The new innermost frame, empty; the caller has checked the depth.
        Frame& emplace_back() { return frames_[size_++] = Frame{}; }
        void pop_back() { --size_; }
        Frame& back() { return frames_[size_ - 1]; }
        const Frame& back() const { return frames_[size_ - 1]; }
        Frame& operator[](size_t i) { return frames_[i]; }
        const Frame& operator[](size_t i) const { return frames_[i]; }
        size_t size() const { return size_; }
        bool empty() const { return size_ == 0; }

    private:
        std::unique_ptr<Frame[]> frames_;
        size_t size_ = 0;
    };
    // An argument by reference on its way to a call: the stack index of
    // its value and the variable's cell.
    struct RefArg {
        size_t at;
        CellRef cell;
    };
    // An argument by reference to a host function: its place among the
    // arguments, the variable, and the value it was passed with.
    struct HostRef {
        size_t index;
        CellRef cell;
        Value passed;
    };
    struct Handler {
        size_t frame;
        int target;
        size_t sp;
    };
    // A memory variable's present binding: a cell, so that it can be
    // passed by reference; null while the name is not defined.
    struct Memvar {
        CellRef cell;
    };
    struct SavedPrivate {
        int memvar;
        CellRef cell;
    };

    Value execute(size_t entry);
    void push_frame(const Proto& proto, int argc, int flags, const std::vector<CellRef>* cells);
    void pop_frame(size_t bottom);
    void drop_refs(size_t from);
    void unwind_to(size_t frame);
    bool break_to_handler(size_t entry, Value value);
    void ensure_stack(size_t slots);
    void restore_privates(size_t mark);
    // The one place a runtime fault is decided: fail() ends the run with
    // the error, its place and calls.
    // `default_line` is the error system's line for the end of the run
    // ("Error BASE/1081  Argument error: +"), shown after the calls.
    [[noreturn]] void fail(const std::string& message, const std::string& default_line = {});
    // A runtime error through the error system's block (the host's
    // __ERRRT): the value to use instead when it gives one and the error
    // can be substituted; otherwise the run ends with the error (fail), or
    // the block's BREAK passes (BreakSignal).
    Value raise_error(const std::string& message, bool can_substitute);
    // The same with the error's arguments (an operator's operands, a
    // function's arguments), the facts it brought and how many times the
    // operation has been tried: the block may also ask for the operation to
    // run again (retry) or to go on without it (defaulted, the value NIL).
    struct ErrorAnswer {
        enum Kind { substitute, retry, defaulted } kind = substitute;
        Value value;
    };
    ErrorAnswer raise(const std::string& message, bool can_substitute, const std::vector<Value>& args,
                      const ErrorFacts* facts = nullptr, int tries = 1);
    // An operator's fault (a type mismatch, a zero divisor) on its operands:
    // the value that stands for its result (the block's, or the default
    // handling's 0 for a zero divisor). Called while the fault is handled.
    Value operator_fault(const OperatorError& e, std::vector<Value> operands);
    // Whether a FOR loop is done when its variable, limit and step are not
    // all numbers: the comparisons it makes (step < 0, then var > limit or
    // var < limit), each fault an operator's.
    bool for_done(Value v, Value limit, Value step);
    // A memory variable read before it exists: BASE/1003 through the block,
    // whose .T. looks for the variable again (the block may have made it).
    Value undefined_variable(int number);
    // A subscript's fault (an ArrayError) at instruction `in`: BASE/1132 or
    // 1068 reading (with the array and the index), 1133 or 1069 assigning
    // (with the index).
    [[noreturn]] void array_fault(const OperatorError& e, const Instr& in, const Value* sp, const Value* base,
                                  const Value* k);
    // The value of a field of the selected work area named `name`, when the
    // host has one.
    bool field_value(const std::string& name, Value& out);
    std::vector<std::string> trace() const;
    SourcePos place(const Frame& f) const;
    bool exact() ;
    // A macro's text compiled, once per text and mode (its value, or an
    // assignment to the variable it names).
    struct MacroEntry {
        const Proto* proto = nullptr;  // null when the text does not compile
        std::string error;             // why not
        bool block = false;            // the text is a code block
        bool unknown = false;          // it calls a function that no one has
        bool udf = false;              // it calls a function besides the compiler's own
    };
    const MacroEntry& macro(const Value& text, bool store);
    [[noreturn]] void macro_failed(const Value& text, const MacroEntry& m);
    int macro_function(const Value& text);
    Value substitute_macros(const std::string& text) const;
    int host_index(const std::string& key, const void* function);
    Value type_of(const std::vector<Value>& args);
    // RELEASE, CLEAR MEMORY, SAVE TO and RESTORE FROM (memvar_commands.cpp).
    void define_memvar_functions();
    // Resolves the calls from site `from` on: in `only`, or in every proto.
    void link_calls(size_t from, Proto* only = nullptr);
    int find_routine(const std::string& name, int file) const;
    void index_routines();

    Functions& functions_;
    std::vector<std::string> files_;
    CompiledProgram program_;
    std::vector<std::unique_ptr<Proto>> extra_protos_;  // the macros' compiled texts
    std::unordered_map<std::string, MacroEntry> macros_[2];  // by text: values, assignments
    std::unordered_map<std::string, int> macro_functions_;  // a routine, or -1 - a host function
    int macro_file_ = 0;  // the file name the macros' errors show
    size_t compiled_bytes_ = 0;  // the program's and its macros' compiled form
    std::vector<const void*> host_functions_;
    std::vector<std::string> host_names_;
    std::unordered_map<std::string, int> host_numbers_;  // host_names_ by name
    // The routines by routine_key: the first of the name that is not
    // STATIC, and the STATIC ones with their files.
    struct RoutinesNamed {
        int global = -1;
        std::vector<std::pair<int, int>> statics;  // file, routine
    };
    std::unordered_map<std::string, RoutinesNamed> routine_index_;
    std::vector<CellRef> statics_;
    std::vector<Memvar> memvars_;
    std::vector<CellRef> cells_;  // the frames' cells, each frame's from its Frame::cells
    std::vector<RefArg> refs_;
    std::vector<SavedPrivate> privates_;
    std::unique_ptr<Value[]> stack_;
    size_t stack_size_ = 0;
    size_t sp_ = 0;
    FrameStack frames_;
    std::vector<Handler> handlers_;
    uint64_t steps_left_ = UINT64_MAX;
    size_t linked_calls_ = 0;
    const void* set_function_ = nullptr;
    const void* error_function_ = nullptr;
    bool quiet_errors_ = false;  // TYPE() at work: errors are not raised through the block
    const void* field_get_ = nullptr;  // the host's fields, when it has work areas
    std::shared_ptr<Machine*> self_;

    friend class Closure;
};

}  // namespace dosgfx::lang
