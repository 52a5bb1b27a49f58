// The test host of the script engine, driving it only through its C interface as an outside program
// would: a window (handle 1) with its document (handle 2), properties and objects served from maps,
// host methods with set answers, and a log of every callback.
#pragma once

#include "QVNJS32.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace qvn::test {

constexpr JS_Handle kWindow = 1;
constexpr JS_Handle kDocument = 2;

struct RunResult {
    int code = 0;
    std::optional<std::string> text;  // none when the evaluation handed out no text
    int calls = 0;                    // JS_Evaluate calls made
};

struct ReportedError {
    JS_Handle handle;
    int code;
    std::string text;
};

class TestHost {
public:
    TestHost();
    ~TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    // A unit holding the whole text, or null (deleted) when it does not parse.
    static JS_Script* Load(const std::string& text, void* hostData = nullptr);
    // Loads and evaluates a script with the window as global and this, continuing while it suspends.
    RunResult Run(const std::string& script);
    // Evaluates a context while it suspends, at most maxCalls times.
    RunResult Evaluate(JS_Context* context);
    // Evaluates the unit, or the function when the unit is null, in a context of its own on the window.
    RunResult Evaluate(JS_Script* unit, JS_Value* function = nullptr);

    JS_Value* Window() const { return window_; }
    JS_Value* Document() const { return document_; }

    // A host object made with JS_AddObjectIdx into the collection `nameId` of the target, with the
    // element name (host property 65535) given.
    JS_Value* Add(JS_Value* target, int nameId, int typeId, JS_Handle handle, const std::string& name = {});
    // An object the host keeps and serves through the object callback.
    JS_Value* Create(int typeId, JS_Handle handle, JS_Value* parent = nullptr);

    using Property = std::variant<std::string, int, bool>;
    void SetProperty(JS_Handle handle, int nameId, Property value) { properties_[{handle, nameId}] = std::move(value); }
    void SetObject(JS_Handle handle, int nameId, JS_Value* value) { objects_[{handle, nameId}] = value; }
    const Property* FindProperty(JS_Handle handle, int nameId) const;

    // Every callback, one line each: "get 1 68 27", "object 1 147 0", "set 2 17 27 a.gif 322",
    // "method 1 1 1000", "error 1 1001 x.y()".
    std::vector<std::string> log;
    std::vector<std::string> alerts;   // the texts passed to alert
    std::string written;               // what document.write and writeln passed
    JS_Value* lastSetValue = nullptr;  // the value passed with the last property write
    intptr_t confirmAnswer = 1;
    intptr_t closedAnswer = 1;
    std::string promptAnswer = "typed";
    bool throwInHostMethod = false;  // the host method callback throws
    std::vector<ReportedError> errors;
    int maxCalls = 100000;  // JS_Evaluate calls before Evaluate gives up on a suspended context
    // Runs inside the host method callback when set (re-entry tests).
    void (*onHostMethod)(TestHost& host, int nativeId) = nullptr;

private:
    static int GetPropertyCallback(JS_Handle handle, int nameId, int typeId, char** text, int* number, int* flag);
    static JS_Value* GetObjectCallback(JS_Handle handle, int nameId, int typeId);
    static const char* SetPropertyCallback(JS_Handle handle, int nameId, int typeId, const char* text,
                                           JS_Value* value, int op);
    static intptr_t HostMethodCallback(JS_Handle handle, JS_Handle second, int nativeId, JS_Value* arguments,
                                       intptr_t* out1, intptr_t* out2);
    static void ErrorCallback(JS_Handle handle, int code, const char* text);

    static TestHost* current_;

    JS_Value* window_ = nullptr;
    JS_Value* document_ = nullptr;
    std::vector<JS_Value*> held_;  // references the host gives back at the end
    std::map<std::pair<JS_Handle, int>, Property> properties_;
    std::map<std::pair<JS_Handle, int>, JS_Value*> objects_;
    std::string answerText_;
};

}  // namespace qvn::test
