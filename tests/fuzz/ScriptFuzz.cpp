// Script text loaded in pieces by the incremental loader, then evaluated with the step budget:
// every call returns one of the engine's result codes, and a script that runs on is suspended.
#include "TestHost.h"
#include "FuzzCheck.h"

#include <algorithm>
#include <vector>

using namespace qvn::test;

// The engine counts references and has no collector: a script that makes a cycle ("o = this")
// keeps its objects after JS_Destroy, so leaks are not findings here.
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    std::vector<uint8_t> cuts(in.ConsumeIntegralInRange<size_t>(0, 4));
    for (uint8_t &cut : cuts)
        cut = in.ConsumeIntegral<uint8_t>();
    std::sort(cuts.begin(), cuts.end());
    const std::string script = in.ConsumeRemainingBytesAsString();
    const char *const end = script.data() + script.size();

    TestHost host;
    host.maxCalls = 3;   // a script that runs on stays suspended
    JS_Script *unit = JS_CreateScript(nullptr);
    const char *cursor = script.data();
    int code = JS_NEED_MORE;
    for (const uint8_t cut : cuts) {
        const char *const chunkEnd = script.data() + script.size() * cut / 256;
        if (chunkEnd < cursor)
            continue;
        code = JS_LoadScript(unit, &cursor, chunkEnd, 1);
        FUZZ_CHECK(cursor >= script.data() && cursor <= chunkEnd);
        if (code != JS_NEED_MORE && code != JS_PARSED) {
            FUZZ_CHECK(code == JS_SYNTAX_ERROR);
            break;
        }
    }
    if (code == JS_NEED_MORE || code == JS_PARSED) {
        code = JS_LoadScript(unit, &cursor, end, 0);
        FUZZ_CHECK(code == JS_PARSED || code == JS_SYNTAX_ERROR);
    }
    if (code == JS_PARSED) {
        const RunResult r = host.Evaluate(unit);
        FUZZ_CHECK(r.code == JS_RUN_ERROR || r.code == JS_DONE || r.code == JS_DONE_TRUE
                   || r.code == JS_DONE_FALSE || r.code == JS_SUSPENDED);
    }
    JS_DeleteScript(unit);
    return 0;
}
