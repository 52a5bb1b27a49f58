// Runs a script file as a host runs it (the library loaded with the program, the script evaluated
// slice by slice through the C interface) and prints the script's global `result`. compare.sh times
// whole runs of this program beside the other engines' shells.
#include "QVNJS32.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

intptr_t NoHostMethod(JS_Handle, JS_Handle, int, JS_Value*, intptr_t*, intptr_t*) { return 0; }

void PrintError(JS_Handle, int code, const char* text) { std::fprintf(stderr, "error %d: %s\n", code, text ? text : ""); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s script.js\n", argv[0]);
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    std::ostringstream buffer;
    buffer << file.rdbuf();
    const std::string text = buffer.str();

    JS_Init(nullptr, nullptr, nullptr, NoHostMethod, nullptr, PrintError);
    JS_Value* window = JS_CreateObject(0, 1, nullptr);
    JS_Script* unit = JS_CreateScript(nullptr);
    const char* cursor = text.data();
    int code = JS_LoadScript(unit, &cursor, text.data() + text.size(), 0);
    if (code == JS_PARSED) {
        JS_Context* context = JS_CreateEvalContext(window, unit, nullptr, window);
        const char* out = nullptr;
        do code = JS_Evaluate(context, &out);
        while (code == JS_SUSPENDED);
        JS_DeleteEvalContext(context);
    }
    const bool ok = code == JS_DONE || code == JS_DONE_TRUE || code == JS_DONE_FALSE;
    if (ok) {
        JS_Value* result = JS_GetObjectByName(window, "result");
        const char* shown = result ? JS_GetStringValue(result) : nullptr;
        std::printf("%s\n", shown ? shown : "undefined");
    }
    JS_DeleteScript(unit);
    JS_DeleteObject(window);
    JS_Destroy();
    return ok ? 0 : 1;
}
