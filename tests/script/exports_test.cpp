// The shared library shows its 17 C functions and nothing of its inside.
#include <dlfcn.h>
#include <gtest/gtest.h>

TEST(Exports, OnlyTheCInterfaceIsVisible) {
    // RTLD_NOW resolves every symbol at load time, so a broken dependency fails here, and
    // RTLD_LOCAL keeps the library's symbols out of the global scope, so dlsym sees only what this
    // handle exports.
    void* library = dlopen(QVNJS32_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    // Each of the C entry points must resolve by its plain, unmangled name.
    for (const char* name :
         {"JS_Init", "JS_Destroy", "JS_CreateScript", "JS_LoadScript", "JS_DeleteScript", "JS_LoadEventHandler",
          "JS_CreateEvalContext", "JS_DeleteEvalContext", "JS_Evaluate", "JS_CreateObject", "JS_DeleteObject",
          "JS_NewInstance", "JS_AddObjectIdx", "JS_GetObjectByName", "JS_GetObjectStringValue",
          "JS_GetObjectHandleValue", "JS_GetStringValue"})
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    // These are internal C++ symbols looked up by their mangled names; a non-null result means
    // that symbol is exported from the library.
    for (const char* hidden : {"_ZN3qvn9RunFramesERNS_11EvalContextERPNS_11ScriptValueE",
                               "_ZN3qvn11InitLibraryERKNS_9CallbacksE", "_ZN3qvn9NewNumberEd",
                               "_ZZNSt8__detail18__to_chars_10_implIjEEvPcjT_E8__digits"})
        EXPECT_EQ(dlsym(library, hidden), nullptr) << hidden;
    dlclose(library);
}

// Nothing pins the library: closing it unloads it, and opening it again gives a fresh one.
TEST(Exports, ClosingTheLibraryUnloadsIt) {
    void* library = dlopen(QVNJS32_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    using Init = void* (*)(void*, void*, void*, void*, void*, void*);
    auto init = reinterpret_cast<Init>(dlsym(library, "JS_Init"));
    ASSERT_NE(init, nullptr);
    // JS_Init must still answer non-null when all six callbacks are null, and JS_Destroy then ends
    // that state before the unload is checked.
    EXPECT_NE(init(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), nullptr);
    auto destroy = reinterpret_cast<void (*)()>(dlsym(library, "JS_Destroy"));
    ASSERT_NE(destroy, nullptr);
    destroy();
    ASSERT_EQ(dlclose(library), 0);
    // With RTLD_NOLOAD, dlopen returns a handle only if the library is still resident, so null
    // here proves dlclose dropped the last reference.
    EXPECT_EQ(dlopen(QVNJS32_LIBRARY, RTLD_NOW | RTLD_NOLOAD), nullptr);
    library = dlopen(QVNJS32_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    dlclose(library);
}
