// Runs script files as a host runs them and shows, per file, how many JS_Evaluate slices it took and
// the longest of them in CPU time of the thread and in wall-clock time. SCALE=n sets the scripts'
// `scale` (the cases in slices/ grow with it); CALLS=n stops a script that runs on after n slices.
#include "RunScript.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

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
    const char* longer = std::getenv("LONG");
    const double listFrom = longer ? std::atof(longer) : 1e300;
    std::printf("%-28s %8s %12s %12s %10s %6s\n", "script", "slices", "longest cpu", "longest wall", "total", "code");
    for (int i = 1; i < argc; ++i) {
        std::string text;
        bench::ReadFile(argv[i], text);
        if (scale) text = "scale = " + std::string(scale) + "\n" + text;
        long slices = 0;
        double longestCpu = 0, longestWall = 0;
        const double start = Milliseconds(CLOCK_MONOTONIC);
        const auto evaluate = [&](JS_Context* context, int& code) {
            const char* out = nullptr;
            const double cpu = Milliseconds(CLOCK_THREAD_CPUTIME_ID);
            const double wall = Milliseconds(CLOCK_MONOTONIC);
            code = JS_Evaluate(context, &out);
            const double used = Milliseconds(CLOCK_THREAD_CPUTIME_ID) - cpu;
            if (used > listFrom) std::printf("  slice %ld: %.1f ms cpu\n", slices + 1, used);
            longestCpu = std::max(longestCpu, used);
            longestWall = std::max(longestWall, Milliseconds(CLOCK_MONOTONIC) - wall);
            return ++slices < maxCalls;
        };
        double total = 0;
        const int code = bench::RunScript(text, nullptr, evaluate,
                                          [&](JS_Value*, int) { total = Milliseconds(CLOCK_MONOTONIC) - start; });
        std::string name = argv[i];
        name = name.substr(name.find_last_of('/') + 1);
        std::printf("%-28s %8ld %9.1f ms %9.1f ms %7.0f ms %6d\n", name.c_str(), slices, longestCpu, longestWall, total,
                    code);
        std::fflush(stdout);
    }
    return 0;
}
