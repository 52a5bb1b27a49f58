// Functions whose bodies compute a number from numbers (vars, ifs that return, a last return, calls of
// such functions and of Math's) run at once when called with numbers: they give what the general frames
// give, the same values, errors and depth of calls, and a run longer than a slice still suspends.
#include "TestHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <string>

using namespace qvn::test;

namespace {

// The code, the value of `result` and the text of the error reported, if any.
std::string Outcome(const std::string& script) {
    TestHost host;
    const RunResult r = host.Run(script + "\nresult");
    return std::to_string(r.code) + ":" + r.text.value_or("") + (host.errors.empty() ? "" : "|" + host.errors[0].text);
}

const std::string kFunctions =
    "w = new Object\n"
    "function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2) }\n"
    "function ack(m, n) { if (m == 0) return n + 1; if (n == 0) return ack(m - 1, 1); return ack(m - 1, ack(m, n - 1)) }\n"
    "function gcd(a, b) { if (b == 0) return a; return gcd(b, a % b) }\n"
    "function binom(n, k) { if (k == 0 || k == n) return 1; return binom(n - 1, k - 1) + binom(n - 1, k) }\n"
    "function power(b, e) { if (e == 0) return 1; var h = power(b, Math.floor(e / 2));"
    " if (e % 2 == 0) return h * h % 1000003; return h * h * b % 1000003 }\n"
    "function digits(n) { if (n < 10) return n; return n % 10 + digits(Math.floor(n / 10)) }\n"
    "function maths(x) { return Math.ceil(x) * 1000 + Math.abs(x) * 100 + Math.sqrt(x) }\n"
    "function sum(n) { if (n <= 0) return 0; return n + sum(n - 1) }\n"
    "function mixed(a, b) { var s = a + b; var d = a - b; if (s > d && d != 0) return s / d; return s * d | 3 }\n"
    "function tak(x, y, z) { if (y >= x) return z; return tak(tak(x - 1, y, z), tak(y - 1, z, x), tak(z - 1, x, y)) }\n"
    "function word(n) { return 'w' + n }\n"
    "function viaWord(n) { if (n > 3) return word(n) + 1; return n }\n"
    "function isEven(n) { if (n == 0) return true; return isOdd(n - 1) }\n"
    "function isOdd(n) { if (n == 0) return false; return isEven(n - 1) }\n"
    "function pair(a, b) { return a * 10 + b }\n"
    "function short(a) { return pair(a) }\n"
    "function late(a) { if (a > 0) return t; var t = a * 2; return t }\n"
    "function shadow(n) { var n = n + 1; return n * 2 }\n"
    "function global(n) { return n + G }\n"
    "function swap(n) { if (n > 5) return swap(n - 1) + 1; return twice(n) }\n"
    "function twice(n) { return n * 2 }\n"
    "function third(n) { return n / 3 }\n"
    "function search(a, v, lo, hi) { if (lo > hi) return -1; var mid = Math.floor((lo + hi) / 2);"
    " if (a[mid] == v) return mid; if (a[mid] < v) return search(a, v, mid + 1, hi); return search(a, v, lo, mid - 1) }\n"
    "function at(a, k) { return a[k] * 2 - -k }\n"
    "function plusOne(a) { return a + 1 }\n"
    "function cfib(n) { return n < 2 ? n : cfib(n - 1) + cfib(n - 2) }\n"
    "function pick(a, i, j) { return i < j ? a[i] : -a[j] * 2 }\n"
    "function cells(g, i, k) { return g[i][k] + (k > 0 ? cells(g, i, k - 1) : 0) }\n"
    "rows = new Array(); for (i = 0; i < 3; i++) { rows[i] = new Array(); for (k = 0; k < 4; k++) rows[i][k] = i * 10 + k }\n"
    "list = new Array(); for (i = 0; i < 10; i++) list[i] = i * 3\n"
    "mixedList = new Array(); mixedList[0] = 1; mixedList[1] = 'x'; mixedList[2] = 5\n"
    "G = 100\n";

}  // namespace

TEST(NumberFunctions, CallsGiveWhatTheFramesGive) {
    const char* expressions[] = {
        "fib(15)", "fib(-2.5)", "ack(2, 3)", "gcd(832040, 514229)", "gcd(7, 0)", "gcd(7.5, 2)",
        "binom(12, 5)", "power(3, 1000)", "power(2.5, 7)", "digits(987654321)",
        "digits(-17)", "maths(2.25)", "maths(-2.25)", "maths(0 / 0)", "sum(100)", "sum(150) + sum(1.5)",
        "mixed(7, 2)", "mixed(2, 2)", "mixed(1 / 0, 2)", "mixed(0 / 0, 1)", "tak(12, 8, 4)", "viaWord(2)",
        "viaWord(5)", "isEven(7) + ',' + isOdd(7)", "short(3)", "pair(1, 2, 3)", "late(0)", "late(3)",
        "shadow(4)", "global(1)", "swap(9)", "1 + fib(10) * 2", "fib(fib(7))", "(1 + 2) / 0 + fib(3)",
        "search(list, 12, 0, 9)", "search(list, 13, 0, 9)", "search(list, 27, 0, 9) + search(list, 0, 0, 9)",
        "search(mixedList, 5, 0, 2)", "at(list, 3)", "at(list, 20)", "at(list, 1.5)", "at(list, -1)",
        "at(mixedList, 1)", "at(5, 1)", "at('abc', 1)", "-fib(5) - -3", "plusOne(list)",
        "plusOne(mixedList) + at(list, 2)", "cfib(12)", "cfib(-1.5)", "pick(list, 2, 5)", "pick(list, 5, 2)",
        "pick(list, 2, 0 / 0)", "cells(rows, 2, 3)", "cells(list, 1, 1)",
        // and ones that fail
        "status(4)", "cells(rows, 5, 1)",
    };
    for (size_t k = 0; k < std::size(expressions); ++k) {
        const char* expression = expressions[k];
        // under a with object (answering none of the names) every call takes its frames
        const std::string general = Outcome(kFunctions + "with (w) result = " + expression);
        const bool fails = k + 2 >= std::size(expressions);
        EXPECT_EQ(general.find("|") != std::string::npos, fails) << general;
        EXPECT_EQ(Outcome(kFunctions + "result = " + expression), general) << expression;
        EXPECT_EQ(Outcome(kFunctions + "function run() { return " + expression + " } result = run()"), general)
            << expression;
        EXPECT_EQ(Outcome(kFunctions + "result = 0; for (i = 0; i < 3; i++) result = " + expression), general)
            << expression;
    }
    // spot checks of the general values themselves
    EXPECT_EQ(Outcome(kFunctions + "result = fib(15) + ',' + power(3, 1000) + ',' + digits(987654321)"), "1789:610,73216,45");
    EXPECT_EQ(Outcome(kFunctions + "result = maths(2.25) + ',' + maths(-2.25) + ',' + viaWord(5)"), "1789:3226.5,NaN,w51");
    EXPECT_EQ(Outcome(kFunctions + "result = search(list, 12, 0, 9) + ',' + at(list, 3) + ',' + at(list, -1)"),
              "1789:4,21,-1");
}

// What a number function reads is found as the frames find it at each call: a function or Math put in
// another's place, the window's names, the with objects of the caller.
TEST(NumberFunctions, NamesAreFoundAtEachCall) {
    const std::pair<std::string, const char*> cases[] = {
        {"x = ''; for (i = 4; i < 8; i++) { if (i == 6) twice = third; x = x + swap(i) + ';' }",
         "1789:8;10;2.666666666666667;3.666666666666667;"},
        {"x = swap(7); twice = 5; x = x + ',' + swap(7)", "1001:|twice(n)"},
        {"x = swap(7); twice = word; x = x + ',' + swap(7)", "1789:12,w511"},
        {"x = digits(123); Math.floor = Math.ceil; x = x + ',' + digits(123)", "1789:6,6"},
        {"x = digits(123); Math = new Object; Math.floor = third; x = x + ',' + digits(123)", "1789:6,6"},
        {"o = new Object; o.twice = third; with (o) x = swap(6)", "1789:2.666666666666667"},
        {"function m(n) { return twice(n) } o = new Object; o.m = m; o.twice = third; x = o.m(6)", "1789:2"},
        {"x = at(list, 2); list[2] = 'q'; x = x + ',' + at(list, 2); list[2] = 7; x = x + ',' + at(list, 2)",
         "1789:14,-4294967294,16"},
    };
    for (const auto& [script, expected] : cases) EXPECT_EQ(Outcome(kFunctions + script + "; result = x"), expected) << script;
}

// Recursion too deep for the frames fails on the same expression; recursion deeper than a run goes, or
// longer than a slice, is left to the frames and gives their value.
TEST(NumberFunctions, DepthAndLengthAreTheFrames) {
    EXPECT_EQ(Outcome("function f(n) { return f(n + 1) + 1 } result = f(0)"), "1001:|f(n+1)+1");
    EXPECT_EQ(Outcome("function f(n) { var m = n + 1; return f(m) * 2 } function g() { return 1 + f(0) } result = g()"),
              "1001:|var m=n+1");
    EXPECT_EQ(Outcome(kFunctions + "result = fib(0 / 0)"), "1001:|fib(n-1)+fib(n-2)");  // NaN never gets below 2
    EXPECT_EQ(Outcome(kFunctions + "result = sum(3000)"), "1789:4501500");
    EXPECT_EQ(Outcome(kFunctions + "result = fib(22) + binom(18, 9)"), "1789:66331");
    TestHost host;  // a call needing more than a slice suspends
    host.maxCalls = 1;
    EXPECT_EQ(host.Run(kFunctions + "result = fib(25)").code, JS_SUSPENDED);
    TestHost loop;  // a call counts the pushes of the calls it stands for: 28 levels of about 12
    loop.maxCalls = 1;
    EXPECT_EQ(loop.Run(kFunctions + "n = 0; while (1) { n++; x = gcd(832040, 514229) }").code, JS_SUSPENDED);
    JS_Value* n = JS_GetObjectByName(loop.Window(), "n");
    const long turns = n && JS_GetStringValue(n) ? std::atol(JS_GetStringValue(n)) : -1;
    EXPECT_GT(turns, 5);
    EXPECT_LE(turns, 40);
}
