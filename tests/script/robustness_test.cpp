// Random scripts, evaluated: the engine answers with result codes, never with a crash, a hang or a
// leak.
#include "RandomScript.h"
#include "TestHost.h"

#include <gtest/gtest.h>

using namespace qvn::test;

TEST(Robustness, RandomScriptsGiveResultCodes) {
    std::mt19937 random(1234);
    TestHost host;
    host.maxCalls = 5;  // endless loops stay suspended
    host.Run("function f(a) { return a } function F() { this.v = 1 } o = new F; a = 1; b = 'b'; x = 2");
    for (int i = 0; i < 3000; ++i) {
        const std::string script = RandomScript(random);
        const RunResult r = host.Run(script);
        EXPECT_TRUE(r.code == JS_SYNTAX_ERROR || r.code == JS_RUN_ERROR || r.code == JS_DONE ||
                    r.code == JS_DONE_TRUE || r.code == JS_DONE_FALSE || r.code == JS_SUSPENDED)
            << script << " gave " << r.code;
    }
}

TEST(Robustness, RandomProgramsParseAndRun) {
    RandomProgram programs(5678);
    TestHost host;
    host.maxCalls = 20;
    for (int i = 0; i < 250; ++i) {
        const std::string program = programs.Next();
        const RunResult r = host.Run(program);
        EXPECT_NE(r.code, JS_SYNTAX_ERROR) << program;
        EXPECT_NE(r.code, JS_NULL_HANDLE) << program;
    }
}
