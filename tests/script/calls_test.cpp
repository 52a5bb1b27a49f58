// Calls, returns and `new` the engine takes on short paths give what the general frames give: the
// same values and objects, the same errors naming the same failing expression, the same depth of
// calls allowed.
#include "TestHost.h"

#include <gtest/gtest.h>

#include <string>

using namespace qvn::test;

namespace {

// The value of `result`, or "error: " and the text of the reported error.
std::string Outcome(const std::string& script) {
    // A fresh host per script; the appended line makes the global result the value of the run.
    TestHost host;
    const RunResult r = host.Run(script + "\nresult");
    // The first reported error wins over any value, so a script that fails after setting result
    // still gives "error: " and the failing expression as the engine prints it, spaces removed,
    // such as f(n+1).
    if (!host.errors.empty()) return "error: " + host.errors[0].text;
    // "(none)" stands for a run without text.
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
    "function Show(r) { if (typeof r == 'string') return 's' + r.length + r.charAt(0); return '' + r }\n"
    "trace = ''\n"
    "function W(k) { trace = trace + k; return V(k) }\n";

// Every pair of values through `expression` over a and b, computed by `body` (which has it as EXPR).
std::string PairsThrough(const std::string& body, const std::string& expression) {
    // Only the first EXPR is replaced. F runs on all 100 pairs of V's kinds. Show shrinks strings
    // to length and first byte, so big (2^18 = 262144 bytes) prints as s262144x. trace, appended
    // last, records every W call in order, so operand order is compared too.
    std::string f = body;
    f.replace(f.find("EXPR"), 4, expression);
    return Outcome(kValues + "function F(a, b) { " + f + " }\n" +
                   "result = ''; for (a = 0; a < 10; a++) for (b = 0; b < 10; b++) result = result + Show(F(a, b)) + ';'\n"
                   "result = result + trace");
}

// For each operator and five shapes, the body that stores into a var first is the reference.
// Returning the expression at once, and returning it after a leading conditional return, must give
// the same text, trace included.
TEST(Calls, ReturnedOperatorsOverCallsGiveWhatTheOperatorFrameGives) {
    const char* operators[] = {"+", "-", "*", "/", "%", "<<", ">>", ">>>", "&", "|", "^",
                               "==", "!=", "<", "<=", ">", ">="};
    for (const char* op : operators) {
        // The shapes put calls on both sides, a call beside a plain parameter on each side, and
        // chains of three and four operands, so calls sit at left, right and middle.
        for (const std::string& form : {std::string("W(a) ") + op + " W(b)", std::string("W(a) ") + op + " b",
                                        std::string("a ") + op + " W(b)", std::string("W(a) ") + op + " 1 " + op + " W(b)",
                                        std::string("W(a) ") + op + " W(b) " + op + " W(a) " + op + " W(b)"}) {
            const std::string general = PairsThrough("var r = EXPR; return r", form);
            // The reference must hold no error, so each pair, objects and NaN included, evaluates.
            EXPECT_EQ(general.find("error"), std::string::npos) << form << ": " << general;
            // A body that only returns the expression must match the stored one for each pair and
            // in the trace.
            EXPECT_EQ(PairsThrough("return EXPR", form), general) << form;
            // The leading if (a < 0) is never taken for these a, so the body still ends in the
            // returned expression.
            EXPECT_EQ(PairsThrough("if (a < 0) return 0; return EXPR", form), general) << form;
        }
    }
    // spot checks of the general values themselves
    EXPECT_EQ(Outcome(kValues + "function F(a, b) { return V(a) + V(b) } result = F(0, 1) + '|' + F(3, 0) + '|' + F(2, 0)"),
              "9.5|ab7|NaN");
    // big + big doubles 262144 to 524288 bytes.
    EXPECT_EQ(Outcome(kValues + "function F(a, b) { return V(a) + V(b) } result = F(9, 9).length"), "524288");
}

// o1.k is a number, o2.k a string, o3 has no k, and o4.k is NaN, so a.k covers each kind a leading
// return might compare.
const std::string kObjects =
    "o1 = new Object; o1.k = 5; o2 = new Object; o2.k = 'x'; o3 = new Object; o4 = new Object; o4.k = 0 / 0\n";

// Calls with number arguments run the leading returns of the callee on the numbers, whether the
// arguments are number code or arrive as values (through I); under a with object they take frames.
TEST(Calls, LeadingReturnsOverNumbersGiveWhatTheFramesGive) {
    // Each entry pairs a definition with its calls: | separates calls, commas separate arguments,
    // and arguments are script text such as 0/0, o1 or 1.5.
    const std::pair<const char*, const char*> functions[] = {
        {"function f(n) { if (n < 2) return n; return n * 2 }", "0|1|5|0/0|1.5|-3"},
        {"function f(a, b) { if (a == b) return 1; if (a > b) return a - b; return b - a }", "1,1|5,2|2,5|0/0,1|1|"},
        {"function f(x) { if (x) return x / 0; return -1 }", "0|3|-2|0/0|0.5"},
        {"function f(n, k) { if (k == 0 || k == n) return 1; return n % k }", "4,0|4,4|7,3|7,0/0|7"},
        {"function f(a, b) { return a % b }", "7,0|7,3|-7,2|0/0,1|7"},
        {"function f(a, b) { if (a < b) return a < b; return a >= b }", "1,2|2,1|0/0,1"},
        {"function f(a, b) { if (a) return b; return 0 }", "1|0|1,2|3,4,5"},
        {"function f(a) { if (a > 10) return a; return g(a) } function g(a) { return a + 100 }", "11|3|0/0"},
        {"function f(a) { var t = 3; if (a < t) return a; return t }", "1|5"},
        {"function f(a) { if (a) return 1; else return 2 }", "0|1"},
        {"function f(a) { if (a) return 'x'; return a }", "0|1"},
        {"function f(a) { if (a < 0) return; return a }", "-1|1"},
        {"function f(a, b, c, d, e, f2, g, h, i) { if (a) return i; return h }", "1,2,3,4,5,6,7,8,9|0,2,3,4,5,6,7,8,9"},
        {"function f(a) { if (this.weight > a) return 1; return 2 } weight = 5; w.weight = 5", "3|7"},
        {"function f(a, b) { return a.k - b.k }", "o1,o1|o1,o2|o1,o3|o4,o1|o1,3|3,o1"},
        {"function f(a) { if (a.k > 2) return a.k * 2; return -1 }", "o1|o2|o3|o4|7"},
        {"function f(a, b) { if (a.k < b) return a.k; return b }", "o1,9|o1,1|o2,1|o3,1"},
    };
    // For each call, the direct list passes arguments as written and the framed list wraps each
    // one in I, so "5,2" becomes f(5,2) in one and f(I(5), I(2)) in the other.
    for (const auto& [definition, calls] : functions) {
        std::string direct = "result = ''";
        std::string framed = direct;
        std::string list = calls;
        // The bound is <= so a trailing | yields a last empty call: "0/0,1|1|" ends with f() in
        // both lists.
        for (size_t from = 0; from <= list.size();) {
            size_t to = list.find('|', from);
            if (to == std::string::npos) to = list.size();
            const std::string arguments = list.substr(from, to - from);
            std::string wrapped;
            for (size_t a = 0; a < arguments.size();) {
                size_t end = arguments.find(',', a);
                if (end == std::string::npos) end = arguments.size();
                wrapped += (wrapped.empty() ? "I(" : ", I(") + arguments.substr(a, end - a) + ")";
                a = end + 1;
            }
            direct += " + f(" + arguments + ") + ';'";
            framed += " + f(" + wrapped + ") + ';'";
            from = to + 1;
        }
        const std::string common = std::string("w = new Object; function I(x) { return x }\n") + kObjects + definition + "\n";
        // under a with object (which answers none of the names but `weight`) every call takes its frames
        const std::string general = Outcome(common + "with (w) " + framed);
        // The with run is the reference and must hold no error.
        EXPECT_EQ(general.find("error"), std::string::npos) << definition << ": " << general;
        // The framed calls without a with object must match it.
        EXPECT_EQ(Outcome(common + framed), general) << definition;
        // So must the calls with arguments written as plain numbers.
        EXPECT_EQ(Outcome(common + direct), general) << definition;
        // substr(9) drops "result = ", so h returns the same sum, and the outer assignment stores
        // it.
        EXPECT_EQ(Outcome(common + "function h() { return " + direct.substr(9) + " } result = h()"), general) << definition;
    }
    // methods read `this` in their leading returns
    const std::string methods = "w = new Object\n" + kObjects +
                                "function m(a) { if (this.k > a) return this.k; return a } o1.m = m; o3.m = m\n";
    // o1.k is 5, so m(3) gives 5 and m(9) gives 9; o3 has no k, the comparison is false, and m(1)
    // gives 1.
    const std::string calls = "result = o1.m(3) + ',' + o1.m(9) + ',' + o3.m(1)";
    EXPECT_EQ(Outcome(methods + calls), "5,9,1");
    EXPECT_EQ(Outcome(methods + "with (w) " + calls), "5,9,1");
    // the with objects of the caller answer the callee's names first
    EXPECT_EQ(Outcome("o = new Object; o.n = 100; function f(n) { if (n < 2) return n; return 7 } function I(x) { return x }"
                      " with (o) result = f(1) + ',' + f(I(1)) + ',' + f(5) + ',' + (f(1) + f(1))"),
              "7,7,7,14");
    // The error wins over f(15)'s value and names the first recursive call in f's body.
    EXPECT_EQ(Outcome("function f(n) { if (n < 2) return n; return f(n - 1) + f(n - 2) } result = f(15) + f(0 / 0)"),
              "error: f(n-1)");  // NaN never gets below 2
    // f is the Fibonacci recursion, and f(15) is 610.
    EXPECT_EQ(Outcome("function f(n) { if (n < 2) return n; return f(n - 1) + f(n - 2) } result = f(15)"), "610");
    // For f(0/0, 1), NaN < 1 is false, and then NaN >= 1 is false too.
    EXPECT_EQ(Outcome("function f(a, b) { if (a < b) return a < b; return a >= b } result = f(1, 2) + ',' + f(0 / 0, 1)"),
              "true,false");
}

// An undefined operand from void 0 is named by the operator and the other operand: +L() when it is
// on the left, L()+ when on the right. Missing names and functions are named themselves, and in a
// chain the first failure from the left is reported.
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
        {l + "function f() { return L() + L() + nothing.x + L() } result = f()", "error: nothing.x"},
        {l + "function f() { return L() + void 0 + L() } result = f()", "error: L()+"},
    };
    // Each script runs in its own host through Outcome.
    for (const auto& [script, text] : cases) EXPECT_EQ(Outcome(script), text) << script;
}

// Runaway recursion fails at the same depth, on the same expression, whichever way its returns go.
TEST(Calls, RunawayRecursionFailsOnTheSameExpression) {
    // f and h recurse directly, k and c4 through a second function, g after a branch, and c3 twice
    // in one expression.
    const std::string fns =
        "function f(n) { return f(n + 1) + 1 }\n"
        "function g(n) { if (n > 0) { x = 1 } return 2 * g(n + 1) }\n"
        "function h(n) { return h(n + 1) }\n"
        "function k(n) { return 1 - k2(n) } function k2(n) { return k(n + 1) * 2 }\n"
        "function c3(n) { return n + c3(n + 1) * 2 + 1 + c3(n) }\n"
        "function c4(n) { return 1 + c4b(n) - 2 } function c4b(n) { return 3 * c4(n + 1) - n + 1 }\n";
    // The named expression depends on where the chain starts: f(0) from the top names f(n+1)+1,
    // while from inside w, or after a +, only f(n+1). Likewise k(0) names 1-k2(n) from the top and
    // k(n+1)*2 inside w.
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
        {"result = c3(0)", "error: n+c3(n+1)*2+1"},
        {"result = c4(0)", "error: 3*c4(n+1)-n"},
        {"result = c4b(0)", "error: 1+c4b(n)-2"},
        {"function w() { return 1 + 2 + c4(0) } result = w()", "error: c4b(n)"},
    };
    // Every case shares the same definitions.
    for (const auto& [script, text] : cases) EXPECT_EQ(Outcome(fns + script), text) << script;
}

// Expressions over calls of functions whose bodies only return, in assignments, conditions, returns,
// operands and arguments, give what the frames give (under a with object every call takes its frames):
// the same values, the same errors; calls of other functions take their frames at any place.
TEST(Calls, ExpressionsOverCallsGiveWhatTheFramesGive) {
    // cmp, key, label, twice, isDigit, half and bad only return, while slow declares a local, and
    // g and both call other functions. r3.k is a string and r4.k an object, so bad(r4) reads a
    // property of r1, while bad(w) fails as a.k.z.
    const std::string functions =
        "w = new Object\n"
        "function Rec(k) { this.k = k } function key() { return this.k } Rec.prototype.key = key\n"
        "function cmp(a, b) { return a.k - b.k }\n"
        "function heavier(a, b) { if (a.k != b.k) return a.k - b.k; return 0 }\n"
        "function half(n) { if (n % 2) return; return n / 2 }\n"
        "function label(a) { return 'n' + a }\n"
        "function twice(n) { return n * 2 }\n"
        "function slow(a) { var t = a; return t + 1 }\n"
        "function bad(a) { return a.k.z }\n"
        "function isDigit(c) { return c >= '0' && c <= '9' }\n"
        "function g(a) { return cmp(a, r2) + label(a.k) }\n"
        "function both(a, b) { return a < b && cmp(r1, r2) < 0 || label(a) == 'n2' }\n"
        "big = 'x'; for (i = 0; i < 17; i++) big = big + big\n"
        "function same(s) { return s }\n"
        "text = 'a1b22c'; r1 = new Rec(1); r2 = new Rec(2); r3 = new Rec('x'); r4 = new Rec(r1)\n";
    // At i == 20 the loop rebinds twice to slow, so a call site must use the function the name
    // holds at that moment. same(big) over 2^17 = 131072 bytes gives an x.length of 262144, and
    // the statements from x = bad(w) on end in errors that must match.
    const char* statements[] = {
        "x = r1.key() + r2.key() % 17",
        "x = cmp(r1, r2) < 0",
        "if (cmp(r2, r1) > 0) x = 'gt'; else x = 'le'",
        "x = heavier(r1, r2) + heavier(r2, r2) * 10",
        "x = half(3) + ',' + half(4)",
        "x = label(half(8)) + label(cmp(r1, r3)) + label(r3.key())",
        "x = slow(1) + slow(2)",
        "x = twice(slow(cmp(r2, r1))) * 2",
        "x = 0; for (i = 0; i < text.length; i++) if (isDigit(text.charAt(i))) x++",
        "x = r1.key() > 0 && cmp(r1, r2) < 0 || label(1) == 'n1'",
        "x = both(1, 2) + ',' + both(2, 1) + ',' + both(3, 1)",
        "x = g(r1) + g(r3)",
        "x = ''; for (i = 0; i < 40; i++) { if (i == 20) twice = slow; x = x + twice(i) % 7 + heavier(r1, r4) }",
        "x = same(big) + same(big); x = x.length",
        "x = bad(r4)",
        "x = bad(w)",
        "x = 1 + bad(w)",
        "x = label(bad(w))",
        "x = cmp(r1, nothing)",
        "x = 40 + r1.nokey()",
        "if (cmp(r1, nothing) < 0) x = 1",
        "x = twice(1) + g(nothing)",
    };
    // x is global in all three runs, since it has no var, so result = x reads it whether the
    // statement ran at the top, under with, or inside run.
    for (const char* statement : statements) {
        const std::string general = Outcome(functions + "with (w) { " + statement + " }\nresult = x");
        EXPECT_EQ(Outcome(functions + statement + "\nresult = x"), general) << statement;
        EXPECT_EQ(Outcome(functions + "function run() { " + statement + " } run()\nresult = x"), general) << statement;
    }
    // half(8) is 4 and cmp(r2, r1) is 1, giving n4n1.
    EXPECT_EQ(Outcome(functions + "x = label(half(8)) + label(cmp(r2, r1)); result = x"), "n4n1");
    // w has no k, so reading z from it fails.
    EXPECT_EQ(Outcome(functions + "x = bad(w); result = x"), "error: a.k.z");
    // 'a1b22c' holds three digits.
    EXPECT_EQ(Outcome(functions + "x = 0; for (i = 0; i < 6; i++) if (isDigit(text.charAt(i))) x++; result = x"), "3");
}

// Math, parseInt, parseFloat and isNaN give their values without a frame of their own, as their frames gave them.
TEST(Calls, PlainNativesGiveWhatTheirFramesGave) {
    // Traced parts: Math.floor('7.9') converts the string to 7, and a missing argument or a lone
    // max argument gives undefined. min('4', 2) gives the number 2, digits(987654321) adds 9 + 8 +
    // ... + 1 = 45, and an object argument floors to -2147483648. typeof Math.random() carries no
    // space because it skips show.
    const std::string script =
        "function digits(n) { if (n < 10) return n; return n % 10 + digits(Math.floor(n / 10)) }\n"
        "function show(v) { return typeof v + ':' + v + ' ' }\n"
        "result = show(Math.floor(2.5)) + show(Math.floor(-2.5)) + show(Math.floor('7.9')) + show(Math.floor()) +"
        " show(Math.floor(0/0)) + show(Math.max(3, 9)) + show(Math.max(9)) + show(Math.min('4', 2)) +"
        " show(Math.pow(2, 10)) + show(Math.abs(-3)) + show(Math.round(2.5)) + show(Math.round(-2.5)) +"
        " show(Math.ceil(1.1)) + show(Math.max(0/0, 1)) + show(Math.min(1, 0/0)) + show(parseInt('12px')) +"
        " show(parseInt('ff', 16)) + show(parseInt('x')) + show(parseFloat('3.5e1x')) + show(isNaN('a')) +"
        " show(isNaN(4)) + typeof Math.random() + show(digits(987654321)) + show(Math.floor(new Object)) +"
        " show(Math.floor(null))";
    EXPECT_EQ(Outcome(script),
              "number:2 number:-3 number:7 undefined:undefined number:NaN number:9 undefined:undefined number:2 "
              "number:1024 number:3 number:3 number:-2 number:2 number:NaN number:NaN number:12 number:255 number:0 "
              "number:35 boolean:false boolean:false numbernumber:45 number:-2147483648 undefined:undefined ");
    // Each runaway names the text listed: the native call alone when the recursion runs outside
    // it, and the enclosing expression when the recursive call sits inside an operand or argument.
    const std::pair<const char*, const char*> runaway[] = {
        {"function r(n) { return r(Math.floor(n + 1)) } result = r(0)", "error: Math.floor(n+1)"},
        {"function r(n) { return Math.abs(r(n + 1)) } result = r(0)", "error: Math.abs(r(n+1))"},
        {"function r(n) { var x = Math.floor(n); return r(x + 1) } result = r(0)", "error: Math.floor(n)"},
        {"function r(n) { return Math.max(n, 1) + r(n + 1) } result = r(0)", "error: Math.max(n,1)+r(n+1)"},
    };
    for (const auto& [text, error] : runaway) EXPECT_EQ(Outcome(text), error) << text;
}

// Each call starts with locals of its own: nothing a finished call declared or left in its locals
// reaches a later call, of the same function or of another.
TEST(Calls, LocalsOfAFinishedCallNeverReachTheNext) {
    // A var no assignment reached reads as null, as f(0) gives. A var in a branch that never ran
    // does not hide the global, so r() gives g. eval's var z holds only in the call that ran it,
    // so h(0) reads the global.
    const std::pair<const char*, const char*> cases[] = {
        {"function f(a) { var t = 0; if (a) { var x = a } return x } result = '' + f(5) + f(0) + f(6)", "5null6"},
        {"function f(a) { if (a) { var x = a; var y = x } return '' + x + y } result = f(5) + f(0)",
         "55nullnull"},
        {"function p() { var x = 1; var y = 2; return x + y } function q() { var y; return y }"
         " function r() { var x = 0; if (0) { var y } return y } y = 'g'; result = '' + p() + q() + r()", "3nullg"},
        {"function g(n) { var k = n; if (n > 0) g(n - 1); return k } result = '' + g(3) + g(0)", "30"},
        {"function h(a) { if (a) eval('var z = ' + a); var q = 1; return z } z = 'g';"
         " result = '' + h(1) + h(0) + h(2)", "1g2"},
        {"function e(a) { var v = a; return eval('v + 1') } result = '' + e(1) + e(5)", "26"},
        {"function c(a) { var t; if (a) { var s = 'x'; s += a } return s } result = '' + c(1) + c(0) + c(2)",
         "x1nullx2"},
    };
    // Each script runs in its own host.
    for (const auto& [script, expected] : cases) EXPECT_EQ(Outcome(script), expected) << script;
}

// Methods of the built-in functions and objects called at once give what their frames give (under a
// with object every call takes its frames): values of every kind as arguments, the same errors.
TEST(Calls, BuiltinMethodsCalledAtOnceGiveWhatTheirFramesGive) {
    // The forms nest natives, pass extra arguments, and take x and y of any kind from V, so
    // strings, null, NaN and objects reach each native.
    const char* forms[] = {"Math.floor(x)", "Math.max(x, y)", "Math.min(a, y) + Math.abs(x - 3)",
                           "Math.pow(x, y) * Math.round(y)", "Math.floor()", "Math.max(x, y, 1, Math.min(y, x))",
                           "Math.ceil(Math.floor(a / 3) + y)", "Math.sqrt(y) + Math.random() * 0",
                           "Math.pow(Math.max(x, 2), Math.min(y, 3))"};
    // x and y are locals from V(a) and V(b); a itself stays the index.
    const std::string values = "var x = V(a); var y = V(b); ";
    for (const char* form : forms) {
        // The reference wraps the return in with (new Object); a direct return, a stored var, and
        // a return after a leading conditional must match it.
        const std::string general = PairsThrough(values + "with (new Object) { return EXPR }", form);
        EXPECT_EQ(general.find("error"), std::string::npos) << form << ": " << general;
        EXPECT_EQ(PairsThrough(values + "return EXPR", form), general) << form;
        EXPECT_EQ(PairsThrough(values + "var r = EXPR; return r", form), general) << form;
        EXPECT_EQ(PairsThrough(values + "if (Math.abs(a) < 0) return 0; return EXPR", form), general) << form;
    }
    // A missing method names the whole call, a missing object its member read, and a read past an
    // undefined property the whole chain.
    const char* errors[][2] = {
        {"Math.nothing(a)", "error: Math.nothing(a)"},
        {"Math.floor(nothing.x)", "error: nothing.x"},
        {"Mth.floor(a)", "error: Mth.floor"},
        {"Math.floor(a).x.y", "error: Math.floor(a).x.y"},
    };
    for (const auto& [form, text] : errors) {
        // Each error text must come out the same with and without a with object around the return.
        EXPECT_EQ(Outcome(std::string("function F(a) { return ") + form + " } result = F(2)"), text) << form;
        EXPECT_EQ(Outcome(std::string("function F(a) { with (new Object) { return ") + form + " } } result = F(2)"),
                  text)
            << form;
    }
}

// Globals named as built-in names the window does not answer itself (height, index, text ...) are its
// cells: calls of such functions and reads of such variables give what the frames give (under a with
// object). Names the window answers (length, a property of the host) stay the host's, whatever cell a
// script made of that name.
TEST(Calls, GlobalsNamedAsBuiltinNamesGiveWhatTheFramesGive) {
    // Each definition uses a name the window may treat as built in; the with (w) run is the
    // reference and must hold no error.
    const std::pair<const char*, const char*> cases[] = {
        {"function height(n) { if (n < 1) return 0; var l = height(n - 1), r = height(n - 2); return 1 + (l > r ? l : r) }",
         "result = height(9)"},
        {"function width(n) { if (n < 2) return n; return width(n - 1) + width(n - 2) }", "result = width(12)"},
        {"function index(a, k) { if (k >= a.length) return -1; if (a[k] == 3) return k; return index(a, k + 1) }",
         "a = new Array(5, 4, 3); result = index(a, 0)"},
        {"text = 'ab'; function f(n) { if (n == 0) return text; return f(n - 1) + n }", "result = f(3)"},
        {"function value(o) { return o.v } function O(v) { this.v = v }", "result = value(new O(4)) + value(new O('x'))"},
        {"max = 2; function f(a) { max = max + a; return max }", "result = f(1) + f(2)"},
        {"length = 5; function f(a) { return length + a }", "result = f(1) + ',' + f('x')"},
    };
    for (const auto& [definitions, statement] : cases) {
        const std::string common = std::string("w = new Object\n") + definitions + "\n";
        const std::string general = Outcome(common + "with (w) { " + statement + " }");
        EXPECT_EQ(general.find("error"), std::string::npos) << definitions << ": " << general;
        EXPECT_EQ(Outcome(common + statement), general) << definitions;
    }
    // height(n) is 1 + height(n - 1) for n of 1 and above, and 0 below 1, so height(9) is 9.
    EXPECT_EQ(Outcome(std::string(cases[0].first) + cases[0].second), "9");
    // 3 sits at index 2 of (5, 4, 3).
    EXPECT_EQ(Outcome(std::string(cases[2].first) + cases[2].second), "2");
    // the window's length is the host's (none here) whatever the script stored under that name
    EXPECT_EQ(Outcome(std::string(cases[6].first) + cases[6].second), "1,nullx");
}

// I(x) is x through a call; under a with object every new takes the frames of the new and the call.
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

// Spot values: new R(3, 4) returns a non-object, so the new object with a = 3 stands, and E(2, 1)
// returns before setting fields. V(4) gives t = 8, n = 1 and k = true, and Z(1, 2) gives z = 2, so
// the constructor's length here counts the call's arguments. S gives s = 12x and n = 2.
TEST(Calls, NewGivesWhatTheFramesGive) {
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
        {"new P(new P(a, b), new R(b, a))", "new P(new P(I(a), b), new R(I(b), I(a)))"},
        {"new P(a + b, b)", "new P(I(a) + I(b), L(b, a))"},
        {"new Array(a, b)", "new Array(I(a), b)"},
        {"new Array(a)", "new Array(I(a))"},
        {"new Array()", "I(new Array())"},
        {"new P(new Array(a), new Array())", "new P(new Array(I(a)), I(new Array()))"},
    };
    for (const auto& [quick, calls] : forms) {
        const std::string loop = "result = ''; vals = new Array(0, 1, 2.5, 'x', null, true, 0 / 0);\n"
                                 "for (i = 0; i < 7; i++) for (j = 0; j < 7; j++) { a = vals[i]; b = vals[j];"
                                 " o = EXPR; result = result + Show(o) }\n"
                                 "function F(a, b) { return EXPR } for (i = 0; i < 7; i++) result = result + Show(F(vals[i], 2))";
        // framed: the new under a with object, where every new takes its frames
        const auto with = [&](const char* e, bool framed) {
            std::string s = loop;
            // The replacement holds no EXPR, so the loop replaces both occurrences and stops.
            for (size_t at; (at = s.find("EXPR")) != std::string::npos;)
                s.replace(at, 4, framed ? std::string("0; with (w) o = ") + e : e);
            // F's "return 0; with (w) o = " (23 characters) becomes "with (w) return ", so F
            // returns the new object under with.
            if (framed) s.replace(s.find("return 0; with (w) o = "), 23, "with (w) return ");
            return Outcome("w = new Object\n" + kConstructors + s);
        };
        // The calls form under with is the reference. The quick form with and without with, and
        // the calls form without it, must match.
        const std::string expected = with(calls, true);
        EXPECT_EQ(expected.find("error"), std::string::npos) << calls << ": " << expected;
        EXPECT_EQ(with(quick, true), expected) << quick;
        EXPECT_EQ(with(quick, false), expected) << quick;
        EXPECT_EQ(with(calls, false), expected) << calls;
    }
    // spot checks of the general values themselves
    EXPECT_EQ(Outcome(kConstructors + "result = Show(new P(1, 'q')) + Show(new R(3, 4)) + Show(new E(2, 1)) + "
                                      "Show(new V(4)) + Show(new Z(1, 2)) + (new P(5, 6)).m() + Show(new S(1, 2))"),
              "object a=1 b=q;object a=3;object;object t=8 n=1 k=true;object z=2;5object s=12x n=2;");
}

// new on a number names x(1). G with b = 2 fails on b.q.r, while with b = 0 count shows both G
// calls ran, giving "2," then o.a 1 and p.a 2. A parameter named Array shadows the built-in inside
// F only.
TEST(Calls, NewErrorsAndDepthAreTheFrames) {
    const std::pair<std::string, const char*> cases[] = {
        {"x = 5; result = new x(1)", "error: x(1)"},
        {"function F(a) { this.a = a.b.c } result = new F(2)", "error: a.b.c"},
        {"function F(a) { this.a = nothing.x } function G() { return new F(1) } result = G()", "error: nothing.x"},
        {"function F(a) { this.c = new F(a + 1) } result = new F(0)", "error: F(a+1)"},
        {"function F(a) { this.c = new F(I(a) + 1) } result = new F(0)", "error: F(I(a)+1)"},
        {"count = 0; o = new G(1, 2); result = count", "error: b.q.r"},
        {"count = 0; o = new G(1, 0); p = new G(I(2), 0); result = count + ',' + o.a + p.a", "2,12"},
        {"result = new P(I(1), nothing.x)", "error: nothing.x"},
        {"result = new Array(1, nothing.x)", "error: nothing.x"},
        {"function F(Array) { return new Array(2) } result = F(P).a + ',' + new Array(2).length", "2,2"},
        {"Array = P; result = new Array(2).length", "2"},
        {"function B(a) { var t = a; return t.q.r } result = new P(1, B(2))", "error: t.q.r"},
        {"result = new P(I(1), Missing(2))", "error: Missing(2)"},
        {"function F(a) { this.a = a; this.b = new P(I(a), a.q.r) } result = new P(new F(1), 2)", "error: a.q.r"},
    };
    for (const auto& [script, text] : cases) EXPECT_EQ(Outcome(kConstructors + script), text) << script;
    // Runaway recursion through new goes as deep either way (an argument -a takes the frames of the new
    // and the call).
    // Through an argument of the new that recurses as well.
    const char* depths[][4] = {
        {"this.c = new D(-a)", "this.c = new D(a)", "this.c = new D(I(a))", "this.c = new D(I(a), new P(a))"},
        {"var t = new P(D(a + 1), -a)", "var t = new P(D(a + 1), a)", "var t = new P(I(a), D(a + 1))",
         "var t = new P(D(a + 1))"},
        {"var t = new P(new P(D(a + 1), -a), -a)", "var t = new P(new P(D(a + 1)))", "var t = new P(new P(I(a), D(a + 1)))",
         "var t = new P(new P(D(a + 1)), I(a))"},
    };
    // Each row's first form is the reference; the other three must stop at the same count d.
    for (const auto& forms : depths) {
        // The first run ends in the runaway error, so a second run on the same host reads the
        // global d, the number of D calls reached.
        const auto deepest = [&](const char* statement) {
            TestHost host;
            host.Run(kConstructors + "d = 0; function D(a) { d = d + 1; " + statement + " } function T() { x = new D(0) }\nT()");
            const RunResult d = host.Run("d");
            return d.text.value_or("(none)");
        };
        const std::string general = deepest(forms[0]);
        // More than 100 shows the recursion went deep rather than failing early.
        EXPECT_GT(std::stoi(general), 100) << forms[0];
        for (int k = 1; k < 4; ++k) EXPECT_EQ(deepest(forms[k]), general) << forms[k];
    }
}

// Trees built by constructors whose arguments are calls of the builder, over many slices: every node
// made once, in order, as the frames make them.
TEST(Calls, NewOverCallsAcrossSlices) {
    // build(11, v) gives a full tree of 2^11 - 1 = 2047 nodes numbered as a heap, children 2v and
    // 2v + 1, so six trees make 12282. Each tree sums to v * 1398101 + 698027, and its leftmost
    // leaf is v * 1024. Over v = 1..6 that is 29360121 + 4188162 + 21504 = 33569787.
    const std::string script =
        "function Node(v, l, r) { this.v = v; this.l = l; this.r = r; made = made + 1 }\n"
        "function build(d, v) { if (d == 0) return null; var k = v * 2; return new Node(v, build(d - 1, k), build(d - 1, k + 1)) }\n"
        "function sum(t) { if (t == null) return 0; return t.v + sum(t.l) + sum(t.r) }\n"
        "function first(t) { if (t.l == null) return t.v; return first(t.l) }\n"
        "w = new Object; made = 0; s = 0\n";
    const std::string loop = "for (i = 0; i < 6; i++) { t = build(11, i + 1); s = s + sum(t) + first(t) }";
    // Separate hosts keep each run's globals apart; the general run puts the loop under with (w).
    TestHost quick, general;
    const RunResult q = quick.Run(script + loop + "\nresult = s + ',' + made");
    const RunResult g = general.Run(script + "with (w) " + loop + "\nresult = s + ',' + made");
    // Both texts must exist before either is dereferenced.
    ASSERT_TRUE(q.text && g.text);
    EXPECT_GT(q.calls, 10);
    EXPECT_EQ(*q.text, "33569787,12282");
    EXPECT_EQ(*g.text, *q.text);
}

}  // namespace
