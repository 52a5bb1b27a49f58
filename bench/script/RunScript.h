// A script run as a host runs it, for the programs of this directory: the library initialised, the
// text loaded as one unit, evaluated with a new window as global and `this`, JS_Evaluate called while
// it suspends.
#pragma once
#include "QVNJS32.h"

#include <fstream>
#include <sstream>
#include <string>

namespace bench {

inline intptr_t NoHostMethod(JS_Handle, JS_Handle, int, JS_Value*, intptr_t*, intptr_t*) { return 0; }

// The file's bytes; false when it cannot be read.
inline bool ReadFile(const char* path, std::string& text) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream buffer;
    buffer << file.rdbuf();
    text = buffer.str();
    return true;
}

// Runs the text: `evaluate(context, code)` makes one JS_Evaluate call and returns false to stop early;
// `finished(window, code)` sees the window before everything is destroyed. Returns the last code.
template <typename Evaluate, typename Finished>
int RunScript(const std::string& text, void (*errors)(JS_Handle, int, const char*), Evaluate evaluate,
              Finished finished) {
    JS_Init(nullptr, nullptr, nullptr, NoHostMethod, nullptr, errors);
    JS_Value* window = JS_CreateObject(0, 1, nullptr);
    JS_Script* unit = JS_CreateScript(nullptr);
    const char* cursor = text.data();
    int code = JS_LoadScript(unit, &cursor, text.data() + text.size(), 0);
    if (code == JS_PARSED) {
        JS_Context* context = JS_CreateEvalContext(window, unit, nullptr, window);
        while (evaluate(context, code) && code == JS_SUSPENDED) {
        }
        JS_DeleteEvalContext(context);
    }
    finished(window, code);
    JS_DeleteScript(unit);
    JS_DeleteObject(window);
    JS_Destroy();
    return code;
}

}  // namespace bench
