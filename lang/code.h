// The form a program runs in: each routine and block compiled to a flat
// array of instructions for a stack machine, with the source place of each
// instruction beside it. Variables are resolved before running: locals and
// parameters to frame slots, captured locals to cells, statics to global
// slots, memory variables (PRIVATE/PUBLIC) to numbered names; calls to the
// program's routines to routine numbers and the others to host functions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/value.h"
#include "lang/diagnostics.h"

namespace dosgfx::lang {

enum class Op : uint8_t {
    push_nil, push_true, push_false, push_const,  // a: constant
    pop, dup, dup2,
    load_local, store_local,   // a: slot (store pops)
    load_cell, store_cell,     // a: cell of the frame
    load_upval, store_upval,   // a: a block's captured cell
    load_static, store_static, // a: global static
    load_memvar, store_memvar, // a: memory variable number
    private_, public_,         // a: memory variable number
    param_private,             // a: slot, b: memory variable (PARAMETERS); with c, a is the
                               // parameter's cell and the variable becomes that cell
    push_ref,                  // an argument by reference: push the variable's value and keep
                               // its cell for the call (a: index, b: a RefKind)
    add, subtract, multiply, divide, modulo, power, negate, plus, not_,
    equal, exact_equal, not_equal, less, less_equal, greater, greater_equal, contains,
    jump,                      // a: target
    jump_false, jump_true,     // pop a logical; a: target
    and_jump, or_jump,         // a: target; keep the value when jumping
    make_array,                // a: count
    make_block,                // a: block number in the routine
    index,                     // array index -> element
    store_index,               // array index value -> (value when b)
    // Calls: b is the argument count, plus by_ref_args when push_ref made
    // some of them references.
    call_routine,              // a: routine
    call_host,                 // a: host function
    call_block,                // EVAL: the block is under its arguments
    for_test,                  // var limit step -> jump to a when done
    sequence_begin,            // a: recover target
    sequence_end,
    break_,                    // pop the value BREAK carries
    return_,                   // pop the result
    quit,
    call_pending,              // before linking: a: call site number
    // Macros: the text is a string on the stack, compiled once and kept.
    macro_eval,                // text -> its value
    macro_store,               // value text -> (value when b): assigns to the variable it names
    macro_call,                // text args... -> result: calls the function it names (b as a call)
    macro_text,                // string -> the string with &name. replaced by memory variables
    // Fused forms of common sequences, for locals no block captures.
    // An operand o is a constant when o >= 0, else local slot -o - 1.
    local_add,                 // local a := local a + operand b (op c: add or subtract); sub
                               // is c when b is a whole constant
    for_local,                 // FOR over local a: limit operand b, step operand c; jump to the
                               // next instruction's a when done (that instruction is a jump)
    compare_jump,              // compare the two values on top (Op c); jump to a when false
    push_arith,                // push local a (sub) operand b
    arith_local,               // local d := local a (sub) operand b
    compare_local_jump,        // jump to a unless local b (sub) operand c
    for_next,                  // local a += step operand c, then as for_local; back to d
                               // (the body) when not done; sub add: c is a whole constant >= 0
    local_add_pop,             // local a := local a (op c: add or subtract) the value popped;
                               // a string no one else holds grows in place
    add_into,                  // the same for a variable elsewhere (a: index, b: a RefKind)
    load_index_local,          // push local a [operand b]
    store_index_local,         // local a [operand b] := the value popped (kept when c)
    arith_const,               // the value on top (sub: + - * / %) constant a, in its place;
                               // counted as the two instructions it stands for
    local_add_index,           // local a := local a (sub: + -) local b [operand c]; counted as two
    load_local2,               // push local a, then local b; counted as two
    arith_compare_jump,        // the value on top (sub: * / %) constant b, compared (c) with
                               // constant d, popped; jump to a when false; counted as three
};

// How many instructions there are: a new one goes last, and is counted
// here and listed in the machine's dispatch list (DOSGFX_LANG_OPS), which
// checks both.
inline constexpr uint32_t op_count = static_cast<uint32_t>(Op::arith_compare_jump) + 1;

inline constexpr int32_t by_ref_args = 1 << 16;
// In d of the add or subtract (local_add, add_into) that ++ or -- made: its
// error names ++ or -- and the variable alone.
inline constexpr int32_t increment_mark = 1;
inline constexpr int32_t argc_mask = 0xFFFF;

// Where the variable of a push_ref lives.
enum class RefKind : int32_t { cell, upval, memvar, static_ };

struct Instr {
    Op op;
    Op sub = Op::push_nil;  // the operator of a fused instruction
    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;
    int32_t d = 0;  // a fused loop's jump back; an add or subtract of ++ or --: increment_mark
};

// Where a block's captured cell comes from when the block is made.
struct Capture {
    bool from_cell = true;  // the maker's own cell, else the maker's capture
    int index = 0;
};

struct Proto {
    std::string name;   // the routine's name; a block is named after its routine
    bool is_block = false;
    bool is_macro = false;  // a macro's compiled text: its errors show the place that ran it
    int file = 0;
    int params = 0;     // declared parameters
    int slots = 0;      // parameters and locals
    int cells = 0;      // captured locals
    int max_stack = 0;  // operand stack above the slots
    std::vector<std::pair<int, int>> param_cells;    // parameter slot -> cell
    std::vector<Instr> code;
    std::vector<SourcePos> places;
    std::vector<Value> constants;
    std::vector<Capture> captures;
    std::vector<std::unique_ptr<Proto>> blocks;
};

}  // namespace dosgfx::lang
