// No slice of an evaluation runs long, whatever the script asks of the built-ins: the cases of heavy
// built-in work (bench/script/slices) and the fuzz corpus, with the longest slice measured in CPU time
// of the thread against a margin far above the aim of 50 ms.
#include "TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace qvn::test;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kTimed = false;  // the sanitizers' own work would be measured: only the results are checked
#else
constexpr bool kTimed = true;
#endif
constexpr double kMarginMs = 1000;

double CpuMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

struct Slices {
    int code = 0;
    int count = 0;
    double longestMs = 0;
};

Slices RunMeasured(TestHost& host, JS_Script* unit, int maxCalls) {
    JS_Context* context = JS_CreateEvalContext(host.Window(), unit, nullptr, host.Window());
    Slices s;
    const char* text = nullptr;
    do {
        const double start = CpuMilliseconds();
        s.code = JS_Evaluate(context, &text);
        s.longestMs = std::max(s.longestMs, CpuMilliseconds() - start);
        ++s.count;
    } while (s.code == JS_SUSPENDED && s.count < maxCalls);
    JS_DeleteEvalContext(context);
    return s;
}

std::string GlobalText(const TestHost& host, const char* name) {
    JS_Value* value = JS_GetObjectByName(host.Window(), name);
    const char* text = value ? JS_GetStringValue(value) : nullptr;
    return text ? text : "(none)";
}

}  // namespace

struct HeavyCase {
    const char* file;
    const char* result;
};

void PrintTo(const HeavyCase& c, std::ostream* os) { *os << c.file; }

// One test per script, so that a loaded machine or the sanitizers' slowness spreads over the cores.
class HeavyBuiltinWork : public testing::TestWithParam<HeavyCase> {};

TEST_P(HeavyBuiltinWork, RunsInShortSlices) {
    const HeavyCase& c = GetParam();
    TestHost host;
    JS_Script* unit = TestHost::Load(ReadFile(std::filesystem::path(SCRIPT_SLICES) / c.file));
    ASSERT_NE(unit, nullptr);
    const Slices s = RunMeasured(host, unit, 1000000);
    JS_DeleteScript(unit);
    EXPECT_EQ(s.code, JS_DONE);
    EXPECT_EQ(GlobalText(host, "result"), c.result);
    if (kTimed) {
        EXPECT_LT(s.longestMs, kMarginMs) << "in " << s.count << " slices";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Slices, HeavyBuiltinWork,
    testing::Values(HeavyCase{"index_of.js", "-1"}, HeavyCase{"last_index_of.js", "-1"},
                    HeavyCase{"split_long_separator.js", "1"}, HeavyCase{"split_pieces.js", "1048577"},
                    HeavyCase{"for_in_growing.js", "20000"}, HeavyCase{"sort_strings.js", "0 1 10 100 1000 1000"},
                    HeavyCase{"free_chain.js", "1000000"}, HeavyCase{"array_walks.js", "1000000 6888890"},
                    HeavyCase{"array_reverse.js", "999999,999998,"}, HeavyCase{"eval_text.js", "100000"},
                    HeavyCase{"new_function.js", "100001"}, HeavyCase{"concat_big.js", "2097152"},
                    HeavyCase{"object_names.js", "999999"}, HeavyCase{"for_in_names.js", "1000000"},
                    HeavyCase{"array_first_name.js", "x999999"}, HeavyCase{"drop_named_strings.js", "1000000"},
                    HeavyCase{"with_recursion.js", "3000"}, HeavyCase{"escape_big.js", "25165824"},
                    HeavyCase{"number_array_store.js", "x999999"}),
    [](const testing::TestParamInfo<HeavyCase>& info) {
        std::string name = info.param.file;
        name = name.substr(0, name.find('.'));
        return name;
    });

TEST(Slices, FuzzCorpusScriptsRunInShortSlices) {
    int scripts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(FUZZ_SCRIPT_CORPUS)) {
        // The script as the fuzz target reads it: the last byte gives the number of cut bytes before it.
        std::string script = ReadFile(entry.path());
        const size_t cuts = script.empty() ? 0 : static_cast<unsigned char>(script.back()) % 5 + 1;
        script.resize(script.size() - std::min(cuts, script.size()));
        TestHost host;
        JS_Script* unit = TestHost::Load(script);
        if (!unit) continue;
        ++scripts;
        const Slices s = RunMeasured(host, unit, 200);
        JS_DeleteScript(unit);
        EXPECT_TRUE(s.code == JS_SUSPENDED || s.code == JS_RUN_ERROR || s.code == JS_DONE || s.code == JS_DONE_TRUE ||
                    s.code == JS_DONE_FALSE)
            << entry.path() << " gave " << s.code;
        if (kTimed) {
            EXPECT_LT(s.longestMs, kMarginMs) << entry.path();
        }
    }
    EXPECT_GT(scripts, 0);
}
