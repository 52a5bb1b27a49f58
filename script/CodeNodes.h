// The number code's and the loop code's nodes, and the state of a run of them, shared by the frame
// machine's files (see EvalMachine.h).
#pragma once
#include "Evaluator.h"

#include <cmath>
#include <cstdint>

namespace qvn::eval {
namespace {

// ---- Number code ----
// A frameless expression over numbers (literals, the locals and parameters of the running call or, at
// top level, the global's cells, a[k] of arrays of numbers, and the number operators with one
// comparison at the top) is compiled once into a tree of functions over doubles. Running it only
// reads; a NaN value is IEEE NaN on the way. When a name holds no number the expression is evaluated
// the ordinary way instead.

struct CodeNode;
struct StatementCode;
constexpr int kLoopNesting = 4;  // loops within loops compiled, at most

struct CodeRun {
    EvalFrame* frame;
    const ParseNode* definition;
    bool failed;
    const double* parameters = nullptr;  // an inline call's arguments, as many as count
    int32_t count = 0;
    ScriptValue* const* values = nullptr;  // or its arguments as values
    ScriptValue** slots = nullptr;         // the locals' slots, when taken at the start (see TakeSlots)
    int32_t slotCount = 0;
    bool done = false;  // the statement a statement's code left to the general way was done already
    int room = 0;       // statement code: the budget at the start of an iteration of its loop, at least
    // A loop statement left to the general way after it began, and the loops within it so left, the
    // innermost first: the step each one's frame goes on at, the statement of its part `top` left in
    // turn (a loop of the level before, or one whose `done` applies, or none), and the innermost
    // condition's value (held) for its frame.
    struct LoopLeft {
        int step;
        const ParseNode* top;
        const StatementCode* left;
    };
    LoopLeft loopsLeft[kLoopNesting] = {};
    int loopsLeftCount = 0;
    TokenCode jump = 0;  // a break or continue run, for the loop around it
    bool innerDone = false;
    ScriptValue* innerValue = nullptr;
    // Calls of number bodies (see RunCall): the scope the callees' names are found in, and the count
    // of the outermost call they belong to; null: the code makes no calls.
    ScriptObject* scope = nullptr;
    struct CallCount* calls = nullptr;
};

using CodeFunction = double (*)(const CodeNode*, CodeRun&);

enum class NameKind : uint8_t { Local, Parameter, Global };

struct CodeNode {
    CodeFunction run = nullptr;
    const CodeNode* left = nullptr;   // operators, and the key of a[k]
    const CodeNode* right = nullptr;
    double number = 0.0;              // literals, and a literal right operand
    const ParseNode* name = nullptr;  // names (a[k]: the array's)
    int32_t slot = 0;                 // locals and parameters
    NameKind kind = NameKind::Local;
    int cost = 0;                     // root: the pushes OperandOf counts for the expression
    bool boolean = false;             // root: a comparison
    mutable int misses = 0;           // root: runs in a row that found a name holding no number
    const CodeNode* next = nullptr;   // a call's arguments: the next one
};
// Misses in a row after which an expression is left to the ordinary way (its names hold other values).
constexpr int kMostMisses = 16;

// CodeOf for an expression whose code is not at hand.
const CodeNode* NewCode(const ParseNode* n, const ParseNode* definition, const FunctionObject* owner);

// The code of a frameless expression for frames of `definition`; null when it has none.
[[gnu::always_inline]] inline const CodeNode* CodeOf(const ParseNode* n, const ParseNode* definition,
                                                     const FunctionObject* owner) {
    if (n->codeCheck == treeShape && n->codeOf == definition) return static_cast<const CodeNode*>(n->code);
    return NewCode(n, definition, owner);
}

// A number value as a double, NaN as IEEE NaN.
inline double DoubleOf(const ScriptValue* number) {
    const auto* n = static_cast<const NumberValue*>(number);
    return n->nan ? NAN : n->value;
}

// ---- Loop code ----
// A for or while loop whose condition and parts are number code, and whose statements are
// assignments of number code to locals (at top level: the global's cells) or to elements of arrays,
// and ifs over them or over calls whose value is found without frames (see CallExpressionValue),
// and loops of such statements, runs its iterations compiled (see Machine::LoopInPlace); a loop whose
// condition has no code runs its body so (Machine::PartInPlace). A statement of another kind in a
// branch is left to the general way when it is reached.

enum class Does : uint8_t { Nothing, SetName, Declare, StepName, SetElement, CombineElement, If, IfCall, Block, Loop, Jump, Detour };

struct LoopCode;

// k++, k--, ++k or --k as the key of a[k] in a statement: the key reads the name (and adds `offset`
// for ++k and --k), and the name is stepped once the statement is done. `step` 0: none.
struct NameStep {
    CodeNode target;
    double step = 0.0;
    double offset = 0.0;
};

struct StatementCode {
    Does does = Does::Detour;
    const ParseNode* node = nullptr;        // the statement
    const CodeNode* value = nullptr;        // SetName, SetElement: the value; If: the condition (IfCall: the node's)
    const CodeNode* key = nullptr;          // SetElement
    const CodeNode* rowKey = nullptr;       // SetElement of a[i][k]: i
    CodeNode target;                        // SetName, Declare, StepName: the name; SetElement: the array's
    double step = 0.0;                      // StepName: what it adds
    TokenCode op = TokAssign;               // SetName: = or an operator's assignment, or var
    bool reads = false;                     // var: the value reads the name
    NameStep keyStep;                       // SetElement: a stepped key
    NameStep valueStep;                     // SetName, SetElement: the stepped key of a value b[k++]
    bool stepped = false;                   // either step there
    const StatementCode* first = nullptr;   // If, IfCall: the branch when true; Block: its statements
    const StatementCode* second = nullptr;  // If, IfCall: the branch when false
    const StatementCode* next = nullptr;    // the next statement of a block
    const LoopCode* loop = nullptr;         // Loop: the loop's code (first: a for's initialisation)
    int cost = 0;                           // the pushes the general way counts for the statement itself
    int most = 0;                           // and with the statements it runs, at most
};

struct LoopCode {
    const CodeNode* condition = nullptr;  // null: none (always true), or
    const ParseNode* callCondition = nullptr;  // one over calls (see CallExpressionValue)
    const StatementCode* body = nullptr;
    const StatementCode* update = nullptr;
    const ParseNode* bodyNode = nullptr;
    const ParseNode* updateNode = nullptr;
    bool whole = false;  // the condition and every part have code: the iterations run compiled
    int nesting = 0;  // loops within loops among its statements, at most
    int most = 0;  // the most pushes an iteration counts
    mutable int misses = 0;  // iterations in a row that were left to the general way
};

// False when the loop is known to have no loop code.
inline bool MayHaveLoopCode(const ParseNode* loop) { return loop->codeCheck != treeShape || loop->code; }

// The loop code of a for or while node for frames of `definition`; null when it has none.
const LoopCode* LoopCodeOf(const ParseNode* loop, const ParseNode* definition, const FunctionObject* owner);

}  // namespace
}  // namespace qvn::eval
