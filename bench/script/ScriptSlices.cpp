// Runs script files as a host runs them and shows, per file, how many JS_Evaluate slices it took and
// the longest of them in CPU time of the thread and in wall-clock time. SCALE=n sets the scripts'
// `scale` (the cases in slices/ grow with it); CALLS=n stops a script that runs on after n slices.
#include "QVNJS32.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

namespace {

intptr_t NoHostMethod(JS_Handle, JS_Handle, int, JS_Value*, intptr_t*, intptr_t*) { return 0; }

double Milliseconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    const char* scale = std::getenv("SCALE");
    const char* calls = std::getenv("CALLS");
    const long maxCalls = calls ? std::atol(calls) : 1000000;
    std::printf("%-28s %8s %12s %12s %10s %6s\n", "script", "slices", "longest cpu", "longest wall", "total", "code");
    for (int i = 1; i < argc; ++i) {
        std::ifstream file(argv[i], std::ios::binary);
        std::ostringstream buffer;
        if (scale) buffer << "scale = " << scale << "\n";
        buffer << file.rdbuf();
        const std::string text = buffer.str();
        JS_Init(nullptr, nullptr, nullptr, NoHostMethod, nullptr, nullptr);
        JS_Value* window = JS_CreateObject(0, 1, nullptr);
        JS_Script* unit = JS_CreateScript(nullptr);
        const char* cursor = text.data();
        int code = JS_LoadScript(unit, &cursor, text.data() + text.size(), 0);
        long slices = 0;
        double longestCpu = 0, longestWall = 0;
        const double start = Milliseconds(CLOCK_MONOTONIC);
        if (code == JS_PARSED) {
            JS_Context* context = JS_CreateEvalContext(window, unit, nullptr, window);
            const char* out = nullptr;
            do {
                const double cpu = Milliseconds(CLOCK_THREAD_CPUTIME_ID);
                const double wall = Milliseconds(CLOCK_MONOTONIC);
                code = JS_Evaluate(context, &out);
                longestCpu = std::max(longestCpu, Milliseconds(CLOCK_THREAD_CPUTIME_ID) - cpu);
                longestWall = std::max(longestWall, Milliseconds(CLOCK_MONOTONIC) - wall);
                ++slices;
            } while (code == JS_SUSPENDED && slices < maxCalls);
            JS_DeleteEvalContext(context);
        }
        const double total = Milliseconds(CLOCK_MONOTONIC) - start;
        std::string name = argv[i];
        name = name.substr(name.find_last_of('/') + 1);
        std::printf("%-28s %8ld %9.1f ms %9.1f ms %7.0f ms %6d\n", name.c_str(), slices, longestCpu, longestWall, total,
                    code);
        std::fflush(stdout);
        JS_DeleteScript(unit);
        JS_DeleteObject(window);
        JS_Destroy();
    }
    return 0;
}
