// Stand-ins for the built-ins until their real definitions are linked in: these are weak symbols,
// so the definitions in Builtins.cpp, HostObjects.cpp and Dates.cpp replace them.
#include "Natives.h"
#include "Objects.h"

namespace qvn {

__attribute__((weak)) ScriptValue* CallNative(EvalContext&, EvalFrame&, ScriptUnit*&) { return nullptr; }

__attribute__((weak)) BuiltinObject* CreatePrototype(int typeId) { return new BuiltinObject(typeId); }

__attribute__((weak)) ScriptValue* CreateHostObject(int typeId, HostHandle, ScriptValue*) {
    if (typeId < 0 || typeId >= kTypeIdCount) return nullptr;
    if (typeId == 6) return new ArrayObject(true);
    return new BuiltinObject(typeId);
}

__attribute__((weak)) double DateFromArguments(ScriptObject*) { return 0.0; }

}  // namespace qvn
