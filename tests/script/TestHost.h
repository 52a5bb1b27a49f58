// A small host for the engine's tests: it drives the library only through QVNJS32.h, as an outside
// program would, and records what the callbacks receive.
#pragma once
#include "QVNJS32.h"

#include <string>
#include <vector>

struct ScriptResult {
    int code = 0;
    bool hasText = false;
    std::string text;
    int calls = 0;  // JS_Evaluate calls made
};

struct ReportedError {
    JS_Handle handle;
    int code;
    std::string text;
};

class TestHost {
public:
    TestHost();  // JS_Init and a window object (type 0, handle 1)
    ~TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    // A unit holding the whole text, or null (deleted) when it does not parse.
    static JS_Script* Load(const std::string& text, void* hostData = nullptr);
    // Loads the script in one piece and evaluates it while it returns 1234.
    ScriptResult Run(const std::string& script);
    // Evaluates a context while it returns 1234.
    ScriptResult Evaluate(JS_Context* context);
    // Evaluates the unit, or the function when the unit is null, in a context of its own on the window.
    ScriptResult Evaluate(JS_Script* unit, JS_Value* function = nullptr);

    JS_Value* window = nullptr;
    int maxCalls = 100000;  // JS_Evaluate calls before Evaluate gives up on a suspended context
    std::vector<ReportedError> errors;
    std::vector<std::string> alerts;  // texts passed to alert (native id 1000)
    std::vector<std::string> writes;  // host property writes: "nameId text"
    // Runs inside the host method callback when set (re-entry tests).
    void (*onHostMethod)(TestHost& host, int nativeId) = nullptr;

    static TestHost* current;
};
