// The frame machine's calls on numbers: their arguments as doubles, and the functions whose bodies run
// as number code on them. Included by EvalMachine.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvn {
class FunctionObject;
class ScriptValue;
struct ParseNode;
}  // namespace qvn

namespace qvn::eval {
namespace {

struct CodeNode;

// A call's arguments as doubles (count of them), or else as values (held of them, held) up to the
// first that failed.
struct NumberArguments {
    static constexpr int kMost = 8;
    double values[kMost];
    int32_t count = 0;
    ScriptValue* held[kMost];
    int32_t holding = 0;
    const ParseNode* failed = nullptr;
};

// ---- Number functions ----
// A function whose body is `var x = e` statements and `if (c) return e` (no else), ending with
// `return e`, every e number code over its parameters, the locals set before, elements of arrays its
// parameters hold, and calls of such functions (or of Math's functions of one number), runs as number
// code when called with numbers (and arrays): without frames, values or argument lists, the calls
// within it recursing natively. It only reads, so a run that fails (a name holding another value,
// deeper than the frames allow, more pushes than a slice has) is left to the general way, which does
// it all again; a run that ends counts its pushes, past the slice's budget by one slice's at most.

constexpr int kMostBodySlots = 16;  // parameters and locals

struct NumberFunction {
    struct Step {
        const CodeNode* condition = nullptr;  // an if: its condition; null: a var or the return
        const CodeNode* value = nullptr;      // what the var sets or the return gives
        int32_t slot = -1;                    // a var: the local's slot (after the parameters); -1: a return
        int conditionCost = 0;                // the pushes the general way counts for the condition
        int valueCost = 0;                    // and for the value
    };
    std::vector<Step> steps;
    int32_t parameters = 0;
    int32_t slots = 0;
    mutable int misses = 0;  // runs in a row left to the general way
    // Keys of arguments a run on which needed more pushes than a slice has (the same calls being made
    // on the same numbers, it would again), a few by the key's low bits.
    static constexpr size_t kTooLong = 32;
    mutable uint64_t tooLong[kTooLong] = {};
};

// A run of number bodies from the outermost call: the pushes counted, the most it may count, and the
// levels of calls it may still go down.
struct CallCount {
    int spent = 0;
    int limit = 0;
    int levels = 0;
    const void* mathScope = nullptr;  // the scope Math was asked in (see RunMath), and its answer
    bool math = false;
};

// While a body is compiled: its parameter count and the locals its vars have set so far (bits).
struct BodyNames {
    int32_t parameters = 0;
    uint32_t set = 0;
};
extern const BodyNames* compilingBody;

// The code of a call in a number body into node; false when it is none such.
bool CallCode(const ParseNode* definition, const FunctionObject* owner, const ParseNode* n, int depth, int& cost,
              CodeNode& node);

// The number function a script function is; null when its body is none such.
[[gnu::always_inline]] inline const NumberFunction* NumberFunctionOf(const FunctionObject* fn);

}  // namespace
}  // namespace qvn::eval
