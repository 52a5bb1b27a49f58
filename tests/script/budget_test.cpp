// Every evaluation call returns after a bounded slice of work: endless loops of any form suspend,
// long string work uses up the budget too, and no string grows past the limit.
#include "TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

using namespace qvn::test;

namespace {

// The global's number `name`, read as a host reads it.
long GlobalNumber(const TestHost& host, const char* name) {
    JS_Value* value = JS_GetObjectByName(host.Window(), name);
    const char* text = value ? JS_GetStringValue(value) : nullptr;
    return text ? std::atol(text) : -1;
}

// Builds s, a string of 2^power copies of `unit`, by doubling.
std::string Doubled(const char* unit, int power) {
    return "s = '" + std::string(unit) + "'; for (i = 0; i < " + std::to_string(power) + "; i++) s += s; ";
}

}  // namespace

TEST(Budget, EndlessLoopsOfEveryFormSuspend) {
    for (const char* script : {
             "for (;;) ;",
             "for (;;);",
             "for (;;) {}",
             "for (i = 0; ; i++) ;",
             "for (; 1; ) ;",
             "i = 0; for (; ; i++) ;",
             "while (1) ;",
             "while (1) {}",
             "x = 1; while (x) ;",
             "function f() { for (;;) ; } f()",
             "function f() { while (1) ; } f()",
             "function f() { for (;;) {} } f()",
             "o = new Object; o.a = 1; for (k in o) o[k + 1] = 1",
             "while (1) x = 1",
             "function O() { } o = new O(); while (1) o.x = 1",
             "a = new Array(); i = 0; while (1) a[i] = 1",
             "for (;;) if (0) ;",
             "x = 0; while (1) if (x) x = 1;",
             "function f() { while (1) { if (0) return 1 } } f()",
             "function f(a, b) { return g(a + b, 1) } function g(x, y) { return x } while (1) f(1, 2)",
             "function m(a) { return this.v + a } o = new Object; o.v = 1; o.m = m; while (1) o.m(1)",
         }) {
        TestHost host;
        host.maxCalls = 3;
        const RunResult r = host.Run(script);
        EXPECT_EQ(r.code, JS_SUSPENDED) << script;
        EXPECT_EQ(r.calls, 3) << script;
    }
}

TEST(Budget, ASliceOfAnEmptyLoopRunsAtMostTheBudgetOfIterations) {
    TestHost host;
    host.maxCalls = 1;
    ASSERT_EQ(host.Run("n = 0; for (;; n++) ;").code, JS_SUSPENDED);
    const long n = GlobalNumber(host, "n");
    EXPECT_GT(n, 100);
    EXPECT_LE(n, 8000);
    TestHost statements;  // statements run without frames count as the pushes they stand for
    statements.maxCalls = 1;
    ASSERT_EQ(statements.Run("m = 0; while (1) m++").code, JS_SUSPENDED);
    EXPECT_GT(GlobalNumber(statements, "m"), 100);
    EXPECT_LE(GlobalNumber(statements, "m"), 4000);
    TestHost calls;  // so do arguments and returns: about 15 pushes a round
    calls.maxCalls = 1;
    ASSERT_EQ(calls.Run("c = 0; function f(a, b) { c++; return g(a - 1, b) } function g(x) { return x } while (1) f(1, 2)").code,
              JS_SUSPENDED);
    EXPECT_GT(GlobalNumber(calls, "c"), 100);
    EXPECT_LE(GlobalNumber(calls, "c"), 700);
    TestHost methods;
    methods.maxCalls = 1;
    ASSERT_EQ(methods.Run("c = 0; function m(a) { c++; return a } o = new Object; o.m = m; while (1) o.m(1)").code,
              JS_SUSPENDED);
    EXPECT_GT(GlobalNumber(methods, "c"), 100);
    EXPECT_LE(GlobalNumber(methods, "c"), 1000);  // 9 pushes a round
    TestHost overCalls;  // expressions over calls done without frames: about 19 pushes a round
    overCalls.maxCalls = 1;
    ASSERT_EQ(overCalls.Run("c = 0; function k(a) { return a + 1 } while (1) c = k(c) + k(1) - 2").code, JS_SUSPENDED);
    EXPECT_GT(GlobalNumber(overCalls, "c"), 100);
    EXPECT_LE(GlobalNumber(overCalls, "c"), 800);
    std::string block = "k = 0; while (1) {";  // a block of statements done without frames
    for (int i = 0; i < 20000; ++i) block += " k++;";
    TestHost blocks;
    blocks.maxCalls = 1;
    ASSERT_EQ(blocks.Run(block + " }").code, JS_SUSPENDED);
    EXPECT_GT(GlobalNumber(blocks, "k"), 100);
    EXPECT_LE(GlobalNumber(blocks, "k"), 8000);
}

// Each round of the loop builds or scans about 1 MB of text: a slice ends after a few of them, as it
// would after a slice of ordinary steps, instead of after 8000 pushes' worth of them.
TEST(Budget, StringWorkUsesUpTheBudget) {
    const std::string setup = Doubled("x", 20) + "a = new Array(8); n = 0; ";
    std::string longBlock = "while (1) {";  // statements done without frames, one after the other
    for (int i = 0; i < 20; ++i) longBlock += " t = s + 'y'; n++;";
    longBlock += " }";
    for (const std::string& loop : std::initializer_list<std::string>{
             longBlock,
             "while (1) { t = a.join(s); n++ }",
             "while (1) { t = s + 'y'; n++ }",
             "while (1) { t = 'y'; t += s; n++ }",
             "while (1) { t = s.toUpperCase(); n++ }",
             "while (1) { t = s.indexOf('z'); n++ }",
             "while (1) { t = s.split('y'); n++ }",
             "while (1) { t = s == s + ''; n++ }",
         }) {
        TestHost host;
        JS_Script* unit = TestHost::Load(setup + loop);
        ASSERT_NE(unit, nullptr) << loop;
        JS_Context* context = JS_CreateEvalContext(host.Window(), unit, nullptr, host.Window());
        const char* text = nullptr;
        int code = JS_SUSPENDED;
        for (int i = 0; i < 100 && GlobalNumber(host, "n") < 1 && code == JS_SUSPENDED; ++i)
            code = JS_Evaluate(context, &text);  // until the loop runs
        for (int slice = 0; slice < 12 && code == JS_SUSPENDED; ++slice) {
            const long before = GlobalNumber(host, "n");
            code = JS_Evaluate(context, &text);
            const long rounds = GlobalNumber(host, "n") - before;
            EXPECT_LE(rounds, 8) << loop;
        }
        EXPECT_EQ(code, JS_SUSPENDED) << loop;
        EXPECT_GT(GlobalNumber(host, "n"), 1) << loop;
        JS_DeleteEvalContext(context);
        JS_DeleteScript(unit);
    }
}

// A character or a short piece of a long text costs what is read, not the length of the text: a
// slice goes through many of them.
TEST(Budget, ShortPiecesOfALongTextCostFewSteps) {
    TestHost host;
    JS_Script* unit = TestHost::Load(Doubled("x", 20) +
                                     "n = 0; function f(s) { while (1) { c = s.charAt(n); p = s.substring(n, n + 3); n++ } } f(s)");
    ASSERT_NE(unit, nullptr);
    JS_Context* context = JS_CreateEvalContext(host.Window(), unit, nullptr, host.Window());
    const char* text = nullptr;
    int code = JS_SUSPENDED;
    for (int i = 0; i < 100 && GlobalNumber(host, "n") < 1 && code == JS_SUSPENDED; ++i)
        code = JS_Evaluate(context, &text);  // until the loop runs
    long most = 0;  // a slice may first go to destroying what earlier work left
    for (int slice = 0; slice < 5; ++slice) {
        const long before = GlobalNumber(host, "n");
        ASSERT_EQ(JS_Evaluate(context, &text), JS_SUSPENDED);
        most = std::max(most, GlobalNumber(host, "n") - before);
    }
    EXPECT_GT(most, 100);
    JS_DeleteEvalContext(context);
    JS_DeleteScript(unit);
}

// s is 8 MiB; every way to a string past 16 MiB is a run-time error, reported with its expression.
TEST(Budget, EveryWayPastTheStringLimitIsARunTimeError) {
    const std::string x = Doubled("x", 23);
    const std::string blank = Doubled(" ", 23);
    struct Case {
        std::string script;
        const char* expression;
    };
    for (const Case& c : {
             Case{x + "t = s + s + 'y'", "s+s+\"y\""},
             Case{x + "s += s; s += 'y'", "s+=\"y\""},
             Case{x + "a = new Array(3); a[0] = s; a[1] = s; t = a.join('')", "a.join(\"\")"},
             Case{x + "a = new Array(2); t = a.join(s)", "a.join(s)"},
             Case{"s = '%'; a = new Array(100); while (1) s = a.join(s)", "a.join(s)"},
             Case{blank + "t = escape(s)", "escape(s)"},
             Case{x + "s += s; t = s.big()", "s.big()"},
             Case{x + "s += s; t = s.link('y')", "s.link(\"y\")"},
         }) {
        TestHost host;
        host.maxCalls = 200;
        const RunResult r = host.Run(c.script);
        EXPECT_EQ(r.code, JS_RUN_ERROR) << c.script;
        ASSERT_EQ(host.errors.size(), 1u) << c.script;
        EXPECT_NE(host.errors[0].text.find(c.expression), std::string::npos)
            << c.script << " reported " << host.errors[0].text;
    }
}

TEST(Budget, StringsUpToTheLimitAreBuilt) {
    TestHost host;
    host.maxCalls = 200;
    const RunResult r = host.Run(Doubled("x", 23) + "a = new Array(2); a[0] = s; a[1] = s; t = a.join(''); t.length");
    EXPECT_EQ(r.code, JS_DONE);
    EXPECT_EQ(r.text, "16777216");
}

// Built-ins that do bulk work charge it as they go and go on in the next slice: one call spans several
// slices and gives the same value as at once.
TEST(Budget, BulkBuiltinsGoOnInTheNextSlice) {
    TestHost host;
    const std::string setup = Doubled(",", 17) + "k = '-'; for (i = 0; i < 12; i++) k += k; "
                              "a = new Array(); for (i = 0; i < 50000; i++) a[i] = '' + (i * 7919) % 50000; "
                              "b = new Array(); for (i = 0; i < 2000; i++) b[i] = i; "
                              "e = new Array(); for (i = 0; i < 100000; i++) e[i] = i; "
                              "h = null; for (i = 0; i < 100000; i++) { c = new Array(); c[0] = h; h = c } c = null; "
                              "u = 'x = x + 1; '; for (i = 0; i < 14; i++) u += u; 1";
    ASSERT_EQ(host.Run(setup).code, JS_DONE);
    struct Case {
        const char* script;
        const char* text;
    };
    for (const Case& c : {
             Case{"p = s.split(','); p.length", "131073"},
             Case{"t = b.join(k); t.length", "8198890"},
             Case{"'' + (t.split(k).join(',') == b.join(',') + ',')", "true"},  // the chunks of the join in order
             // concatenations of big texts, by +=, + and into a local
             Case{"m = 'xyz' + k; t += m; t.length + t.substring(8198888, 8198895)", "8202989--xyz--"},
             Case{"w = t + 1; w.length + w.substring(8202987)", "8202990--1"},
             Case{"function g(x) { var y = x; y += 7; return y + y } g(t).length", "16405980"},
             Case{"a.sort(); a.join(',').substring(0, 20)", "0,1,10,100,1000,1000"},
             // equal texts, and cells of other names among the elements: they keep their names
             Case{"g = new Array(); for (i = 0; i < 40000; i++) g[i] = (i * 13) % 7; g.q = 'a'; g[40005] = 'b'; "
                  "g.sort(); g.join('').substring(39990) + g.q + g[0] + g[40005]", "6666666666aba0b"},
             Case{"e.reverse(); e.join(',').substring(0, 12)", "99999,99998,"},
             // a sort whose storage is mapped, its counts written ahead of their use
             Case{"e.sort(); e.join(',').substring(0, 26) + e[99999] + e.length", "0,1,10,100,1000,10000,100099999100000"},
             Case{"h = null; 1", "1"},
             // element storage grown far past the size where it is mapped, then held as values, then as cells
             Case{"n = new Array(); for (i = 0; i < 300000; i++) n[i] = i + 0.5; n[299999] + n[0]", "300000"},
             Case{"n[300000] = 'x'; n.q = 1; n.reverse(); n[1] + n.join(',').substring(0, 13)", "1.51,x,299999.5,"},
             Case{"d = new Array(); d.q = 1; for (i = 0; i < 100000; i++) d[i] = i; d[99999] + d.length", "199999"},
             // text parsed, and its tree deleted, a share per slice
             Case{"eval('function q() { ' + u + ' } 7')", "7"},
             Case{"f = new Function('y', u + ' return x + y'); 5", "5"},
             Case{"x = 0; f(2)", "16386"},
             Case{"f = null; 3", "3"},
             // the names a big body declares found a share per slice: v1 is the call's own
             Case{"v1 = 'g'; h = new Function('y', 'var v0 = 1; ' + u + ' var v1 = v0 + y; return v1'); 4", "4"},
             Case{"x = 0; h(1) + v1 + x", "2g16384"},
         }) {
        const RunResult r = host.Run(c.script);
        EXPECT_EQ(r.code, JS_DONE) << c.script;
        EXPECT_EQ(r.text, c.text) << c.script;
        EXPECT_GT(r.calls, 2) << c.script;
    }
}
