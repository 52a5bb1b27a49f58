// What the native methods of the Builtins files and Dates.cpp share.
#pragma once

#include "Objects.h"

namespace qvn {

// Argument n (1-based) of a call, or null when missing.
ScriptValue* Argument(ScriptObject* arguments, int n);

// Moves the text work done so far onto the budget of a NativeWork step; true while some budget is left.
bool Charge(int& budget);
// Whether a string of this length may be built; past the limit the call fails (textTooLong).
bool FitsLimit(size_t length);

// The value as a built-in object of this TypeId; null when it is none.
BuiltinObject* BuiltinOfType(ScriptValue* value, int typeId);

// join (1096), sort (1098) and reverse on an array receiver: the work is left in callee.
ScriptValue* CallArrayMethod(int id, ScriptValue* receiver, ScriptObject* arguments, ScriptValue*& callee);

// escape (1112) and unescape (1113): the text is worked through a share per step (left in callee).
ScriptValue* CallEscape(int nativeId, ScriptObject* arguments, ScriptValue*& callee);

// The Date methods (native ids 1064 to 1083) on their receiver.
ScriptValue* CallDateMethod(int nativeId, ScriptValue* receiver, ScriptObject* arguments);

}  // namespace qvn
