// Runs a script file as a host runs it (the library loaded with the program, the script evaluated
// slice by slice through the C interface) and prints the script's global `result`. compare.sh times
// whole runs of this program beside the other engines' shells.
#include "RunScript.h"

#include <cstdio>

namespace {

void PrintError(JS_Handle, int code, const char* text) { std::fprintf(stderr, "error %d: %s\n", code, text ? text : ""); }

bool Done(int code) { return code == JS_DONE || code == JS_DONE_TRUE || code == JS_DONE_FALSE; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s script.js\n", argv[0]);
        return 2;
    }
    std::string text;
    if (!bench::ReadFile(argv[1], text)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    const auto evaluate = [](JS_Context* context, int& code) {
        const char* out = nullptr;
        code = JS_Evaluate(context, &out);
        return true;
    };
    const auto print = [](JS_Value* window, int code) {
        if (!Done(code)) return;
        JS_Value* result = JS_GetObjectByName(window, "result");
        const char* shown = result ? JS_GetStringValue(result) : nullptr;
        std::printf("%s\n", shown ? shown : "undefined");
    };
    return Done(bench::RunScript(text, PrintError, evaluate, print)) ? 0 : 1;
}
