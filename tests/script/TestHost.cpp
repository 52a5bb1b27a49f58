#include "TestHost.h"

TestHost* TestHost::current = nullptr;

namespace {

intptr_t HostMethod(JS_Handle, JS_Handle, int nativeId, JS_Value* arguments, intptr_t*, intptr_t*) {
    TestHost& host = *TestHost::current;
    if (nativeId == 1000) {
        const char* text = JS_GetObjectStringValue(arguments, 1, 1);
        host.alerts.push_back(text ? text : "");
    }
    if (host.onHostMethod) host.onHostMethod(host, nativeId);
    return 0;
}

void Error(JS_Handle handle, int code, const char* text) {
    TestHost::current->errors.push_back({handle, code, text ? text : ""});
}

}  // namespace

TestHost::TestHost() {
    current = this;
    JS_Init(nullptr, nullptr, nullptr, HostMethod, nullptr, Error);
    window = JS_CreateObject(0, 1, nullptr);
}

TestHost::~TestHost() {
    JS_DeleteObject(window);
    JS_Destroy();
    current = nullptr;
}

ScriptResult TestHost::Evaluate(JS_Context* context) {
    ScriptResult r;
    const char* text = nullptr;
    do {
        r.code = JS_Evaluate(context, &text);
        ++r.calls;
    } while (r.code == JS_SUSPENDED && r.calls < 100000);
    r.hasText = text != nullptr;
    if (text) r.text = text;
    return r;
}

ScriptResult TestHost::Run(const std::string& script) {
    JS_Script* unit = JS_CreateScript(nullptr);
    const char* cursor = script.data();
    ScriptResult r;
    r.code = JS_LoadScript(unit, &cursor, script.data() + script.size(), 0);
    if (r.code == JS_PARSED) {
        JS_Context* context = JS_CreateEvalContext(window, unit, nullptr, window);
        r = Evaluate(context);
        JS_DeleteEvalContext(context);
    }
    JS_DeleteScript(unit);
    return r;
}
