// What the native methods of Builtins.cpp and Dates.cpp share.
#pragma once

#include "Objects.h"

namespace qvn {

// Argument n (1-based) of a call, or null when missing.
ScriptValue* Argument(ScriptObject* arguments, int n);

// Moves the text work done so far onto the budget of a NativeWork step; true while some budget is left.
bool Charge(int& budget);
// Whether a string of this length may be built; past the limit the call fails (textTooLong).
bool FitsLimit(size_t length);

// escape (1112) and unescape (1113): the text is worked through a share per step (left in callee).
ScriptValue* CallEscape(int nativeId, ScriptObject* arguments, ScriptValue*& callee);

// The Date methods (native ids 1064 to 1083) on their receiver.
ScriptValue* CallDateMethod(int nativeId, ScriptValue* receiver, ScriptObject* arguments);

}  // namespace qvn
