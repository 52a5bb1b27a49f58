// The built-ins the core calls. They are defined beside the built-in objects (Builtins.cpp,
// HostObjects.cpp, Dates.cpp).
#pragma once
#include "Engine.h"

namespace qvn {

class BuiltinObject;
class ScriptObject;
struct EvalContext;
struct EvalFrame;
struct ScriptUnit;

// Bulk work of a native call that goes on over several steps, and slices, of its frame: the frame keeps
// it (as its callee) and hands each step the machine's budget.
class NativeWork : public ScriptValue {
public:
    std::string ToText() const override { return "object"; }
    const char* TypeOfName() const override { return "object"; }
    // Does a share of the work (always some) and charges it to the budget, stopping once that is used
    // up; true when the work is done, with the call's value (possibly null) in value.
    virtual bool Continue(int& budget, ScriptValue*& value) = 0;
    // Once done: a unit for the evaluator to run with the caller's locals and arguments (eval), whose
    // last value becomes the call's value; else null.
    virtual ScriptUnit* Unit() const { return nullptr; }
};

// Runs native method frame.function->nativeId (1000..1117) for the frame evaluating the native marker:
// receiver frame.thisObject, arguments frame.arguments (argument n is the n-th cell, 1-based).
// Returns a value or null. Bulk work (split, join, sort, reverse, and the parse of eval text) is instead
// left as a NativeWork in frame.callee.
ScriptValue* CallNative(EvalContext& context, EvalFrame& frame);

// charAt, indexOf, lastIndexOf and substring: they only read their string and arguments, so a call on
// a string needs neither a wrapper object nor a frame.
// The native id of the one that a string's member of this name is; 0 for other names.
int PlainStringMethod(std::string_view name);
// Arguments 1 and 2, null when not given.
ScriptValue* CallPlainStringMethod(int nativeId, const StringValue* text, ScriptValue* first, ScriptValue* second);

// The prototype of Object (2), String (3), Number (4), Math (7) or Date (8); JS_Init asks for each.
BuiltinObject* CreatePrototype(int typeId);

// A host object of the given TypeId bound to the host's handle; null for unknown type ids.
ScriptValue* CreateHostObject(int typeId, HostHandle handle, ScriptValue* parent);

// The milliseconds a Date object made with these arguments holds.
double DateFromArguments(ScriptObject* arguments);

}  // namespace qvn
