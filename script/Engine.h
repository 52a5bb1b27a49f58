// Library-wide state: callbacks, the constructor, native and prototype tables, the modal flag.
// One instance per loaded library, used from one thread.
#pragma once
#include "QVNJS32.h"
#include "Values.h"

#include <string>

namespace qvn {

class FunctionObject;
class ScriptObject;
struct ParseNode;
struct EvalContext;

using HostHandle = JS_Handle;

constexpr int kTypeIdCount = 34;
constexpr int kFirstNative = 1000;
constexpr int kNativeCount = 118;
constexpr int kFirstConstructor = 2000;

struct Callbacks {
    JS_GetPropertyCallback getProperty = nullptr;
    JS_GetObjectCallback getObject = nullptr;
    JS_SetPropertyCallback setProperty = nullptr;
    JS_HostMethodCallback hostMethod = nullptr;
    JS_AllocCallback alloc = nullptr;
    JS_ErrorCallback error = nullptr;
};

struct Library {
    bool initialised = false;
    Callbacks callbacks;
    ScriptObject* prototypes[kTypeIdCount] = {};
    FunctionObject* constructors[kTypeIdCount] = {};
    FunctionObject* natives[kNativeCount] = {};
    EvalContext* current = nullptr;
    bool modal = false;
};

// Constant-initialised: no guard on the way in, and a fresh one each time the library is loaded.
extern constinit Library library;
inline Library& Lib() { return library; }

// Builds the tables (JS_Init) and releases the library's references on them (JS_Destroy).
void InitLibrary(const Callbacks& callbacks);
void DestroyLibrary();

FunctionObject* NativeById(int nativeId);  // 1000..1117 and 2000..2033; null otherwise
ScriptObject* PrototypeOf(int typeId);     // null for type ids without a prototype
ParseNode* MarkerNode();                   // body of every native method

void ReportError(HostHandle handle, int code, const std::string& text);

inline JS_Value* ToHost(ScriptValue* v) { return reinterpret_cast<JS_Value*>(v); }
inline ScriptValue* FromHost(JS_Value* v) { return reinterpret_cast<ScriptValue*>(v); }

}  // namespace qvn
