// Kernels in the language's common subset, run through the C interface as a host runs them, once
// each (scale 1).
#include "QVNJS32.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// The kernel is read from SCRIPT_KERNELS/<name>.js, with "scale = 1" put in front as its first
// line, so every kernel runs at scale 1.
std::string ReadKernel(const std::string& name) {
    std::ifstream file(std::string(SCRIPT_KERNELS) + "/" + name + ".js", std::ios::binary);
    std::ostringstream text;
    text << "scale = 1\n" << file.rdbuf();
    return text.str();
}

intptr_t NoHostMethod(JS_Handle, JS_Handle, int, JS_Value*, intptr_t*, intptr_t*) { return 0; }

void Kernel(benchmark::State& state, const char* name) {
    const std::string text = ReadKernel(name);
    // The engine is set up once per benchmark, and the same window object is passed as global and
    // `this` to every iteration's context.
    JS_Init(nullptr, nullptr, nullptr, NoHostMethod, nullptr, nullptr);
    JS_Value* window = JS_CreateObject(0, 1, nullptr);
    std::string result;
    for (auto _ : state) {
        // Each iteration loads and parses the text anew, so the measured time includes parsing as
        // well as evaluation.
        JS_Script* unit = JS_CreateScript(nullptr);
        const char* cursor = text.data();
        int code = JS_LoadScript(unit, &cursor, text.data() + text.size(), 0);
        JS_Context* context = code == JS_PARSED ? JS_CreateEvalContext(window, unit, nullptr, window) : nullptr;
        const char* out = nullptr;
        // JS_Evaluate is called again for as long as it returns JS_SUSPENDED, slice after slice,
        // as a host would call it.
        do code = JS_Evaluate(context, &out);
        while (code == JS_SUSPENDED);
        // Any end code other than JS_DONE marks the benchmark as failed.
        if (code != JS_DONE) state.SkipWithError("the kernel failed");
        // The output is overwritten on each iteration, so the label shows what the last run
        // produced.
        result = out ? out : "";
        JS_DeleteEvalContext(context);
        JS_DeleteScript(unit);
    }
    state.SetLabel(result);
    JS_DeleteObject(window);
    JS_Destroy();
}

}  // namespace

// Each capture registers Kernel under its own name, and the string argument is the kernel's file
// name.
BENCHMARK_CAPTURE(Kernel, fib, "fib")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Kernel, loop, "loop")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Kernel, sieve, "sieve")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Kernel, strings, "strings")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Kernel, properties, "properties")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Kernel, methods, "methods")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Kernel, arrays, "arrays")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Kernel, split, "split")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Kernel, loop_in_function, "loop_in_function")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Kernel, tree, "tree")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Kernel, sort_comparator, "sort_comparator")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Kernel, build_strings, "build_strings")->Unit(benchmark::kMillisecond);

// The benchmark library supplies main.
BENCHMARK_MAIN();
