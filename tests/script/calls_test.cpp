// Calls and returns the engine takes on short paths give what the general frames give: the same
// values, the same errors naming the same failing expression, the same depth of calls allowed.
#include "TestHost.h"

#include <gtest/gtest.h>

#include <string>

using namespace qvn::test;

namespace {

// The value of `result`, or "error: " and the text of the reported error.
std::string Outcome(const std::string& script) {
    TestHost host;
    const RunResult r = host.Run(script + "\nresult");
    if (!host.errors.empty()) return "error: " + host.errors[0].text;
    return r.text.value_or("(none)");
}

// V(k) gives values of every kind, one of them a text long enough to be joined a share at a time.
const std::string kValues =
    "big = 'x'; for (i = 0; i < 18; i++) big = big + big\n"
    "function V(k) {\n"
    "  if (k == 0) return 7; if (k == 1) return 2.5; if (k == 2) return 0 / 0; if (k == 3) return 'ab';\n"
    "  if (k == 4) return '3'; if (k == 5) return null; if (k == 6) return true; if (k == 7) return new Object;\n"
    "  if (k == 8) return -3; return big\n"
    "}\n"
    "function Show(r) { if (typeof r == 'string') return 's' + r.length + r.charAt(0); return '' + r }\n";

// Every pair of values through `expression` over a and b, computed by `body` (which has it as EXPR).
std::string PairsThrough(const std::string& body, const std::string& expression) {
    std::string f = body;
    f.replace(f.find("EXPR"), 4, expression);
    return Outcome(kValues + "function F(a, b) { " + f + " }\n" +
                   "result = ''; for (a = 0; a < 10; a++) for (b = 0; b < 10; b++) result = result + Show(F(a, b)) + ';'");
}

TEST(Calls, ReturnedOperatorsOverCallsGiveWhatTheOperatorFrameGives) {
    const char* operators[] = {"+", "-", "*", "/", "%", "<<", ">>", ">>>", "&", "|", "^",
                               "==", "!=", "<", "<=", ">", ">="};
    for (const char* op : operators) {
        for (const std::string& form : {std::string("V(a) ") + op + " V(b)", std::string("V(a) ") + op + " b",
                                        std::string("a ") + op + " V(b)", std::string("V(a) ") + op + " 1 " + op + " V(b)"}) {
            const std::string general = PairsThrough("var r = EXPR; return r", form);
            EXPECT_EQ(general.find("error"), std::string::npos) << form << ": " << general;
            EXPECT_EQ(PairsThrough("return EXPR", form), general) << form;
            EXPECT_EQ(PairsThrough("if (a < 0) return 0; return EXPR", form), general) << form;
        }
    }
    // spot checks of the general values themselves
    EXPECT_EQ(Outcome(kValues + "function F(a, b) { return V(a) + V(b) } result = F(0, 1) + '|' + F(3, 0) + '|' + F(2, 0)"),
              "9.5|ab7|NaN");
    EXPECT_EQ(Outcome(kValues + "function F(a, b) { return V(a) + V(b) } result = F(9, 9).length"), "524288");
}

TEST(Calls, ReturnedOperatorErrorsNameTheFailingExpression) {
    const std::string l = "function L() { return 1 } ";
    const std::pair<std::string, const char*> cases[] = {
        {l + "function f() { return void 0 + L() } result = f()", "error: +L()"},
        {l + "function f() { return L() + void 0 } result = f()", "error: L()+"},
        {l + "function f() { return nothing.x - L() } result = f()", "error: nothing.x"},
        {l + "function f() { return L() < nothing.x } result = f()", "error: nothing.x"},
        {l + "function f() { return L() * u() } result = f()", "error: u()"},
        {l + "function f() { return u() % L() } result = f()", "error: u()"},
        {l + "function f(a) { return L() + a.b.c } result = f(2)", "error: a.b.c"},
    };
    for (const auto& [script, text] : cases) EXPECT_EQ(Outcome(script), text) << script;
}

// Runaway recursion fails at the same depth, on the same expression, whichever way its returns go.
TEST(Calls, RunawayRecursionFailsOnTheSameExpression) {
    const std::string fns =
        "function f(n) { return f(n + 1) + 1 }\n"
        "function g(n) { if (n > 0) { x = 1 } return 2 * g(n + 1) }\n"
        "function h(n) { return h(n + 1) }\n"
        "function k(n) { return 1 - k2(n) } function k2(n) { return k(n + 1) * 2 }\n";
    const std::pair<const char*, const char*> cases[] = {
        {"result = f(0)", "error: f(n+1)+1"},
        {"result = g(0)", "error: 2*g(n+1)"},
        {"result = h(0)", "error: h(n+1)"},
        {"result = k(0)", "error: 1-k2(n)"},
        {"function w() { return f(0) } result = w()", "error: f(n+1)"},
        {"function w() { return 3 + k(0) } result = w()", "error: k(n+1)*2"},
        {"function w() { return 3 + k2(0) } result = w()", "error: 1-k2(n)"},
        {"a = 1; result = a + f(0)", "error: f(n+1)"},
        {"a = 1; b = a + k(0)", "error: k(n+1)"},
    };
    for (const auto& [script, text] : cases) EXPECT_EQ(Outcome(fns + script), text) << script;
}

}  // namespace
