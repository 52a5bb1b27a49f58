/*
 * Drives the engine through its C interface for tests. The constructor points current_ at itself
 * before JS_Init, because the static callbacks reach the live host only through that pointer, so
 * only one host may be active at a time. Each callback appends a line to log. Properties and
 * objects are answered from maps the test fills in, and host methods are answered by nativeId.
 * Every object the host creates is kept in held_ and deleted before JS_Destroy.
 */
#include "TestHost.h"

#include <stdexcept>

namespace qvn::test {

namespace {

// The name under which window_ serves document_ through the object callback.
constexpr int kDocumentName = 147;
// The property that Add uses to store an element's name.
constexpr int kElementName = 65535;

// Turns null into "(null)", so log lines and collected texts never build a std::string from a null
// pointer.
std::string Text(const char* text) { return text ? text : "(null)"; }

}  // namespace

// Set by the constructor and cleared by the destructor. A second live host would redirect every
// callback to itself.
TestHost* TestHost::current_ = nullptr;

TestHost::TestHost() {
    current_ = this;
    JS_Init(GetPropertyCallback, GetObjectCallback, SetPropertyCallback, HostMethodCallback, nullptr, ErrorCallback);
    window_ = Create(0, kWindow);
    // The window is created first so it can be the document's parent.
    document_ = Create(1, kDocument, window_);
    SetObject(kWindow, kDocumentName, document_);
}

TestHost::~TestHost() {
    // Held objects are deleted before JS_Destroy tears the engine down.
    for (JS_Value* value : held_) JS_DeleteObject(value);
    JS_Destroy();
    current_ = nullptr;
}

JS_Script* TestHost::Load(const std::string& text, void* hostData) {
    JS_Script* unit = JS_CreateScript(hostData);
    const char* cursor = text.data();
    // On any result other than JS_PARSED the unit is deleted, so callers receive either a parsed
    // unit or null.
    if (JS_LoadScript(unit, &cursor, text.data() + text.size(), 0) == JS_PARSED) return unit;
    JS_DeleteScript(unit);
    return nullptr;
}

RunResult TestHost::Run(const std::string& script) {
    JS_Script* unit = Load(script);
    // A text that does not parse is reported as JS_SYNTAX_ERROR with no text and zero calls.
    if (!unit) return {JS_SYNTAX_ERROR, std::nullopt, 0};
    const RunResult result = Evaluate(unit);
    JS_DeleteScript(unit);
    return result;
}

// Always calls JS_Evaluate at least once, and keeps calling while it returns JS_SUSPENDED and
// fewer than maxCalls calls were made. With maxCalls 3 and an endless loop, the result is
// JS_SUSPENDED with calls equal to 3.
RunResult TestHost::Evaluate(JS_Context* context) {
    RunResult result;
    const char* text = nullptr;
    do {
        result.code = JS_Evaluate(context, &text);
        ++result.calls;
    } while (result.code == JS_SUSPENDED && result.calls < maxCalls);
    // Only the text from the last call is kept; if that call gave none, text stays empty.
    if (text) result.text = text;
    return result;
}

RunResult TestHost::Evaluate(JS_Script* unit, JS_Value* function) {
    // window_ is passed in both object positions of the context.
    JS_Context* context = JS_CreateEvalContext(window_, unit, function, window_);
    const RunResult result = Evaluate(context);
    JS_DeleteEvalContext(context);
    return result;
}

JS_Value* TestHost::Create(int typeId, JS_Handle handle, JS_Value* parent) {
    JS_Value* value = JS_CreateObject(typeId, handle, parent);
    // Only non-null objects are held, so the destructor deletes each created object exactly once.
    if (value) held_.push_back(value);
    return value;
}

JS_Value* TestHost::Add(JS_Value* target, int nameId, int typeId, JS_Handle handle, const std::string& name) {
    JS_Value* value = JS_AddObjectIdx(target, nameId, typeId, 0, handle, nullptr);
    if (value) held_.push_back(value);
    // The name is stored under the handle rather than the returned value, and only when it is not
    // empty.
    if (!name.empty()) SetProperty(handle, kElementName, name);
    return value;
}

const TestHost::Property* TestHost::FindProperty(JS_Handle handle, int nameId) const {
    const auto it = properties_.find({handle, nameId});
    return it == properties_.end() ? nullptr : &it->second;
}

// The return value tells the engine which output was filled: 0 for text, 1 for number, 2 for flag,
// and 3 when no entry exists. Returned text points into the map's string and stays valid until
// that entry is replaced.
int TestHost::GetPropertyCallback(JS_Handle handle, int nameId, int typeId, char** text, int* number, int* flag) {
    TestHost& host = *current_;
    host.log.push_back("get " + std::to_string(handle) + " " + std::to_string(nameId) + " " + std::to_string(typeId));
    auto it = host.properties_.find({handle, nameId});
    if (it == host.properties_.end()) return 3;
    if (auto* s = std::get_if<std::string>(&it->second)) {
        *text = s->data();
        return 0;
    }
    if (auto* i = std::get_if<int>(&it->second)) {
        *number = *i;
        return 1;
    }
    *flag = std::get<bool>(it->second) ? 1 : 0;
    return 2;
}

JS_Value* TestHost::GetObjectCallback(JS_Handle handle, int nameId, int typeId) {
    TestHost& host = *current_;
    host.log.push_back("object " + std::to_string(handle) + " " + std::to_string(nameId) + " " + std::to_string(typeId));
    const auto it = host.objects_.find({handle, nameId});
    return it == host.objects_.end() ? nullptr : it->second;
}

const char* TestHost::SetPropertyCallback(JS_Handle handle, int nameId, int typeId, const char* text, JS_Value* value,
                                          int op) {
    TestHost& host = *current_;
    // Recorded on every write, including writes that pass a null value.
    host.lastSetValue = value;
    const std::string shown = value ? "value " + Text(JS_GetStringValue(value)) : Text(text);
    host.log.push_back("set " + std::to_string(handle) + " " + std::to_string(nameId) + " " + std::to_string(typeId) +
                       " " + shown + " " + std::to_string(op));
    // Writes without text are logged but not stored, and the callback returns null for them.
    if (!text) return nullptr;
    host.properties_[{handle, nameId}] = std::string(text);
    // The returned pointer refers to answerText_ and stays valid only until the next text write.
    host.answerText_ = text;
    return host.answerText_.c_str();
}

intptr_t TestHost::HostMethodCallback(JS_Handle handle, JS_Handle second, int nativeId, JS_Value* arguments,
                                      intptr_t* out1, intptr_t* out2) {
    TestHost& host = *current_;
    host.log.push_back("method " + std::to_string(handle) + " " + std::to_string(second) + " " +
                       std::to_string(nativeId));
    // The throw happens before onHostMethod runs and before any answer is chosen.
    if (host.throwInHostMethod) throw std::runtime_error("host failed");
    if (host.onHostMethod) host.onHostMethod(host, nativeId);
    // Null when there are no arguments. Otherwise this is the string JS_GetObjectStringValue
    // returns for (1, 1) of arguments.
    const char* first = arguments ? JS_GetObjectStringValue(arguments, 1, 1) : nullptr;
    // Ids not listed here return 0. The two ids that create objects return held objects cast to
    // intptr_t. The prompt id points out1 at promptAnswer's buffer, which is valid while
    // promptAnswer is unchanged.
    switch (nativeId) {
        case 500: return host.closedAnswer;
        case 1000: host.alerts.push_back(Text(first)); return 0;
        case 1004: return host.confirmAnswer;
        case 1006: return reinterpret_cast<intptr_t>(host.Create(0, 800));
        case 1007: *out1 = reinterpret_cast<intptr_t>(host.promptAnswer.c_str()); return 0;
        case 1009: *out2 = 42; return 0;
        case 1020: host.written += Text(first); return 0;
        case 1021: host.written += Text(first) + "\n"; return 0;
        case 2027: return reinterpret_cast<intptr_t>(host.Create(27, 900));
        default: return 0;
    }
}

void TestHost::ErrorCallback(JS_Handle handle, int code, const char* text) {
    current_->log.push_back("error " + std::to_string(handle) + " " + std::to_string(code) + " " + Text(text));
    // A null text is stored as an empty string, while the log line shows "(null)".
    current_->errors.push_back({handle, code, text ? text : ""});
}

}  // namespace qvn::test
