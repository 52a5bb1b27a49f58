// What the native methods of Builtins.cpp and Dates.cpp share.
#pragma once

#include "Objects.h"

namespace qvn {

// Argument n (1-based) of a call, or null when missing.
ScriptValue* Argument(ScriptObject* arguments, int n);

// The Date methods (native ids 1064 to 1083) on their receiver.
ScriptValue* CallDateMethod(int nativeId, ScriptValue* receiver, ScriptObject* arguments);

}  // namespace qvn
