/*
 * Builds and tears down the library-wide tables of constructors, prototypes and native functions,
 * and looks entries up in them by id. InitLibrary fills every table and retains each entry.
 * DestroyLibrary releases those references and drains the pools, so objects the host still holds
 * keep what they point to. The shared static marker node and the error callback are reached
 * through the same global Library.
 */
#include "Engine.h"

#include "Evaluator.h"
#include "Natives.h"
#include "Objects.h"
#include "Parser.h"

namespace qvn {

namespace {

constexpr int kPrototypeTypes[] = {2, 3, 4, 7, 8};  // Object, String, Number, Math, Date

}  // namespace

constinit Library library;

void InitLibrary(const Callbacks& callbacks) {
    Library& lib = Lib();
    // A second init tears down the previous tables first, so their references are released instead
    // of overwritten.
    if (lib.initialised) DestroyLibrary();
    lib.modal = false;
    lib.current = nullptr;
    DrainNumberPool();
    lib.callbacks = callbacks;
    for (int t = 0; t < kTypeIdCount; ++t) {
        lib.prototypes[t] = nullptr;
        // Every type id gets a constructor with id kFirstConstructor + t, but only the types
        // listed above get a prototype; the rest stay null.
        lib.constructors[t] = new NativeFunction(kFirstConstructor + t);
        Retain(lib.constructors[t]);
    }
    for (int t : kPrototypeTypes) {
        lib.prototypes[t] = CreatePrototype(t);
        Retain(lib.prototypes[t]);
    }
    for (int i = 0; i < kNativeCount; ++i) {
        lib.natives[i] = new NativeFunction(kFirstNative + i);
        Retain(lib.natives[i]);
    }
    lib.initialised = true;
}

// Releases the library's references: objects the host still holds keep what they point to alive.
void DestroyLibrary() {
    Library& lib = Lib();
    for (int t = 0; t < kTypeIdCount; ++t) {
        Release(lib.prototypes[t]);
        Release(lib.constructors[t]);
        lib.prototypes[t] = nullptr;
        lib.constructors[t] = nullptr;
    }
    for (FunctionObject*& f : lib.natives) {
        Release(f);
        f = nullptr;
    }
    DrainFramePool();
    // Turns deferred destruction off before DestroyWaiting(0) and the pool drains.
    DeferDestruction(false);
    DestroyWaiting(0);
    DrainObjectPools();
    DrainNumberPool();
    lib.current = nullptr;
    lib.modal = false;
    lib.initialised = false;
}

FunctionObject* NativeById(int nativeId) {
    const Library& lib = Lib();
    // Natives are checked first (1000 to 1117), then constructors (2000 to 2033); any other id
    // gives null.
    if (nativeId >= kFirstNative && nativeId < kFirstNative + kNativeCount) return lib.natives[nativeId - kFirstNative];
    if (nativeId >= kFirstConstructor && nativeId < kFirstConstructor + kTypeIdCount)
        return lib.constructors[nativeId - kFirstConstructor];
    return nullptr;
}

ScriptObject* PrototypeOf(int typeId) {
    return typeId >= 0 && typeId < kTypeIdCount ? Lib().prototypes[typeId] : nullptr;
}

ParseNode* MarkerNode() {
    // Built once, on the first call, and shared: every caller gets the same address.
    static ParseNode marker = [] {
        ParseNode node;
        node.token = NodeNative;
        return node;
    }();
    return &marker;
}

void ReportError(HostHandle handle, int code, const std::string& text) {
    // Errors are dropped silently when the host gave no error callback.
    if (JS_ErrorCallback error = Lib().callbacks.error) error(handle, code, text.c_str());
}

}  // namespace qvn
