// Objects made by `new F(...)` and members written on short paths give what the general frames give:
// the same objects, values, errors naming the same failing expression, and the same depth allowed.
#include "TestHost.h"

#include <gtest/gtest.h>

#include <string>

using namespace qvn::test;

namespace {

// The value of `result`, or "error: " and the text of the reported error.
std::string Outcome(const std::string& script) {
    // A fresh host per script, so the errors and globals of one run never reach the next.
    TestHost host;
    // The appended line makes `result` the last statement, so the run's text is its value.
    const RunResult r = host.Run(script + "\nresult");
    // Only the first reported error counts, and it is returned even when the run also left a
    // value.
    if (!host.errors.empty()) return "error: " + host.errors[0].text;
    // "(none)" stands for a run that left no text, so such runs still compare as plain strings.
    return r.text.value_or("(none)");
}

// I(x) is x through a call: arguments of that form take the frames of the new and the call.
const std::string kConstructors =
    "function I(x) { return x }\n"
    "function Show(o) { var s = typeof o; if (s != 'object') return s + ':' + o + ';';"
    " for (k in o) s = s + ' ' + k + '=' + o[k]; return s + ';' }\n"
    "function m() { return this.a }\n"
    "function P(a, b) { this.a = a; this.b = b }\n"
    "P.prototype.m = m\n"
    "function R(a, b) { this.a = a; return b }\n"
    "function E(a, b) { if (a > 1) return 7; this.a = a; this.b = b; return }\n"
    "function L(a, b) { return a }\n"
    "function V(a, b) { var t = a * 2; this.t = t; this.n = V.length; this.k = b == null }\n"
    "function N(a, b) { this.a = new P(a, b); this.c = new P(b, a).m() }\n"
    "function W(a, b) { with (this) { this.w = a } this.b = b }\n"
    "function S(a, b) { this.s = '' + a + b; this.s += 'x'; this.n = 1; this.n++ }\n"
    "function Z() { this.z = Z.length }\n"
    "function G(a, b) { count = count + 1; this.a = a; if (b) this.b = b.q.r }\n";

// Each pair builds the same objects twice, once with plain arguments and once with I(...) around
// one of them, and the two Show texts must match. The spot check traces the general values. new
// R(3, 4) returns a number, so the object with a=3 is kept. new E(2, 1) returns 7 before any write
// and gives a bare "object;". V.length and Z.length count the arguments passed, so new V(4) has
// n=1 and new Z(1, 2) has z=2.
TEST(Construct, NewGivesWhatTheFramesGive) {
    const char* forms[][2] = {
        {"new P(a, b)", "new P(I(a), I(b))"},
        {"new P(a)", "new P(I(a))"},
        {"new P(a, b, a + b)", "new P(I(a), b, a + b)"},
        {"new R(a, b)", "new R(I(a), b)"},
        {"new E(a, b)", "new E(I(a), b)"},
        {"new L(a, b)", "new L(I(a), b)"},
        {"new V(a)", "new V(I(a))"},
        {"new V(a, b)", "new V(I(a), b)"},
        {"new N(a, b)", "new N(I(a), b)"},
        {"new W(a, b)", "new W(I(a), b)"},
        {"new S(a, b)", "new S(I(a), b)"},
        {"new Z(a, b, 3)", "new Z(I(a), b, 3)"},
        {"(new P(a, b)).m()", "(new P(I(a), b)).m()"},
        {"(new P(a, b)).a + (new P(b, a)).a", "(new P(I(a), b)).a + (new P(I(b), a)).a"},
    };
    for (const auto& [quick, general] : forms) {
        // EXPR appears twice. At top level it is built for all 49 pairs of the seven values.
        // Inside F it is called seven times with b fixed at 2, so arguments that are global names
        // and arguments that are locals are both covered.
        const std::string loop = "result = ''; vals = new Array(0, 1, 2.5, 'x', null, true, 0 / 0);\n"
                                 "for (i = 0; i < 7; i++) for (j = 0; j < 7; j++) { a = vals[i]; b = vals[j];"
                                 " o = EXPR; result = result + Show(o) }\n"
                                 "function F(a, b) { return EXPR } for (i = 0; i < 7; i++) result = result + Show(F(vals[i], 2))";
        const auto with = [&](const char* e) {
            std::string s = loop;
            // Searching again from the start ends, because no replacement text contains "EXPR".
            for (size_t at; (at = s.find("EXPR")) != std::string::npos;) s.replace(at, 4, e);
            return Outcome(kConstructors + s);
        };
        const std::string expected = with(general);
        // Checks the reference first: if the general form failed, an equal error from the quick
        // form would pass unnoticed.
        EXPECT_EQ(expected.find("error"), std::string::npos) << general << ": " << expected;
        EXPECT_EQ(with(quick), expected) << quick;
    }
    // spot checks of the general values themselves
    EXPECT_EQ(Outcome(kConstructors + "result = Show(new P(1, 'q')) + Show(new R(3, 4)) + Show(new E(2, 1)) + "
                                      "Show(new V(4)) + Show(new Z(1, 2)) + (new P(5, 6)).m() + Show(new S(1, 2))"),
              "object a=1 b=q;object a=3;object;object t=8 n=1 k=true;object z=2;5object s=12x n=2;");
}

TEST(Construct, NewErrorsAndDepthAreTheFrames) {
    // Expected texts are the failing expression with its spaces dropped, as in "F(a+1)". The last
    // two cases check that count goes up once per construction before any failing member read, and
    // that plain and I(...) arguments store the same a.
    const std::pair<std::string, const char*> cases[] = {
        {"x = 5; result = new x(1)", "error: x(1)"},
        {"function F(a) { this.a = a.b.c } result = new F(2)", "error: a.b.c"},
        {"function F(a) { this.a = nothing.x } function G() { return new F(1) } result = G()", "error: nothing.x"},
        {"function F(a) { this.c = new F(a + 1) } result = new F(0)", "error: F(a+1)"},
        {"function F(a) { this.c = new F(I(a) + 1) } result = new F(0)", "error: F(I(a)+1)"},
        {"count = 0; o = new G(1, 2); result = count", "error: b.q.r"},
        {"count = 0; o = new G(1, 0); p = new G(I(2), 0); result = count + ',' + o.a + p.a", "2,12"},
    };
    for (const auto& [script, text] : cases) EXPECT_EQ(Outcome(kConstructors + script), text) << script;
    // Runaway recursion through new goes as deep either way.
    const std::string depth = "d = 0; function D(a) { d = d + 1; this.c = new D(EXPR) } function T() { x = new D(0) }";
    std::string quick = kConstructors + depth, general = quick;
    quick.replace(quick.find("EXPR"), 4, "a");
    general.replace(general.find("EXPR"), 4, "I(a)");
    // Two hosts keep the d counters apart. Each host keeps its globals across Run calls, so d can
    // be read after the failing T() run.
    TestHost q, g;
    q.Run(quick + "\nT()");
    g.Run(general + "\nT()");
    const RunResult dq = q.Run("d"), dg = g.Run("d");
    ASSERT_TRUE(dq.text && dg.text);
    // More than 100 levels shows the recursion ran deep before it stopped, so the equality below
    // cannot pass through two early failures.
    EXPECT_GT(std::stoi(*dg.text), 100);
    EXPECT_EQ(*dq.text, *dg.text);
}

}  // namespace
