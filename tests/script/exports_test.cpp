// The shared library shows its 17 C functions and nothing of its inside.
#include <dlfcn.h>
#include <gtest/gtest.h>

TEST(Exports, OnlyTheCInterfaceIsVisible) {
    void* library = dlopen(QVNJS32_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char* name :
         {"JS_Init", "JS_Destroy", "JS_CreateScript", "JS_LoadScript", "JS_DeleteScript", "JS_LoadEventHandler",
          "JS_CreateEvalContext", "JS_DeleteEvalContext", "JS_Evaluate", "JS_CreateObject", "JS_DeleteObject",
          "JS_NewInstance", "JS_AddObjectIdx", "JS_GetObjectByName", "JS_GetObjectStringValue",
          "JS_GetObjectHandleValue", "JS_GetStringValue"})
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    for (const char* hidden : {"_ZN3qvn9RunFramesERNS_11EvalContextERPNS_11ScriptValueE",
                               "_ZN3qvn11InitLibraryERKNS_9CallbacksE", "_ZN3qvn9NewNumberEd"})
        EXPECT_EQ(dlsym(library, hidden), nullptr) << hidden;
    dlclose(library);
}
