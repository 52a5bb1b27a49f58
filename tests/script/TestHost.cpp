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

const char* SetProperty(JS_Handle, int nameId, int, const char* text, JS_Value*, int) {
    TestHost::current->writes.push_back(std::to_string(nameId) + " " + (text ? text : ""));
    return text;
}

void Error(JS_Handle handle, int code, const char* text) {
    TestHost::current->errors.push_back({handle, code, text ? text : ""});
}

}  // namespace

TestHost::TestHost() {
    current = this;
    JS_Init(nullptr, nullptr, SetProperty, HostMethod, nullptr, Error);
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
    } while (r.code == JS_SUSPENDED && r.calls < maxCalls);
    r.hasText = text != nullptr;
    if (text) r.text = text;
    return r;
}

JS_Script* TestHost::Load(const std::string& text, void* hostData) {
    JS_Script* unit = JS_CreateScript(hostData);
    const char* cursor = text.data();
    if (JS_LoadScript(unit, &cursor, text.data() + text.size(), 0) == JS_PARSED) return unit;
    JS_DeleteScript(unit);
    return nullptr;
}

ScriptResult TestHost::Evaluate(JS_Script* unit, JS_Value* function) {
    JS_Context* context = JS_CreateEvalContext(window, unit, function, window);
    const ScriptResult r = Evaluate(context);
    JS_DeleteEvalContext(context);
    return r;
}

ScriptResult TestHost::Run(const std::string& script) {
    JS_Script* unit = Load(script);
    if (!unit) {
        ScriptResult r;
        r.code = JS_SYNTAX_ERROR;
        return r;
    }
    const ScriptResult r = Evaluate(unit);
    JS_DeleteScript(unit);
    return r;
}
