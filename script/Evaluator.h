// The frame machine: every node being evaluated has a frame; frames live on an explicit stack, so an
// evaluation can stop after a number of pushes and resume in the next call.
#pragma once
#include "Objects.h"
#include "Parser.h"

#include <string>
#include <vector>

namespace qvn {

struct EvalFrame {
    FunctionObject* function = nullptr;  // the function whose body runs; null at top level
    ScriptObject* thisObject = nullptr;  // null stands for the global object
    LocalsObject* locals = nullptr;
    ArrayObject* arguments = nullptr;    // positional
    ArrayObject* building = nullptr;     // arguments being collected for a call
    ScriptObject* with = nullptr;
    ScriptObject* global = nullptr;      // scope object of this frame
    const ParseNode* node = nullptr;
    const ParseNode* child = nullptr;    // next statement, item or argument to evaluate
    ScriptValue* operand1 = nullptr;
    ScriptValue* operand2 = nullptr;
    ScriptValue* callee = nullptr;       // a call's function, an assignment's value, a for-in state
    ScriptValue* receiver = nullptr;     // the object a method was read from, or a new object
    std::string name;                    // member name handed up by a child in reference mode
    ScriptUnit* unit = nullptr;          // eval text being run
    bool referenceMode = false;
    bool writeFlag = false;              // the call is document.write or writeln
    bool constructing = false;
    bool returned = false;
    bool callBody = false;               // the body of a call without a frame of its own: gives the parent its value
    int step = 0;
    int position = 0;
    unsigned owned = 0;  // which scope fields hold a reference of their own
    size_t depth = 0;    // frames below it, counting those a block stands in for
    int held = 0;        // operators' frames a block returning their value stands in for
};

struct EvalContext {
    std::vector<EvalFrame*> frames;  // the last one runs next
    ScriptObject* global = nullptr;
    ScriptUnit* unit = nullptr;
    FunctionObject* function = nullptr;
    int budget = 0;
    bool busy = false;
    bool failed = false;
    bool deletePending = false;
};

// Pushes made per JS_Evaluate call before it returns 1234.
constexpr int kStepBudget = 8000;
// Deepest frame stack; past it the evaluation fails with a run-time error.
constexpr size_t kMaxFrames = 20000;

// Null when there is nothing to evaluate. The first frame runs the unit's root or the function's body.
EvalContext* NewContext(ScriptObject* global, ScriptUnit* unit, FunctionObject* function, ScriptObject* thisObject);
void DeleteContext(EvalContext* context);

// 1789, 7777, 9000, 1234 or 1001; a final value is handed out counted.
int RunFrames(EvalContext& context, ScriptValue*& result);

void DrainFramePool();

HostHandle HandleOf(const ScriptValue* object);

}  // namespace qvn
