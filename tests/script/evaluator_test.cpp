// Scripts evaluated through the C interface: the last statement's value and the result code.
#include "ScriptCases.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qvn::test;

// In these cases true values come with 7777, false ones with 9000, and other values or none with
// 1789. A parse failure comes with 1000 and a run-time failure with 1001. The counting for loop
// leaves the false of its last test.
TEST(Evaluator, ResultCodes) {
    ExpectCases({
        {"1 < 2", 7777, "true"},
        {"1 > 2", 9000, "false"},
        {"'a' + 1", 1789, "a1"},
        {"null", 1789, nullptr},
        {"", 1789, nullptr},
        {"for (i = 0; i < 3; i++) x = i", 9000, "false"},
        {"x = 1; y = x + 1", 1789, "2"},
        {"var v", 1789, nullptr},
        {"function f() {} f()", 1789, nullptr},
        {"x = (1 +", 1000, nullptr},
        {"x = nothing.field", 1001, nullptr},
    });
}

// -8 >>> 28 reads -8 as the unsigned 0xFFFFFFF8 and gives 15. 1 << 33 uses only the low five bits
// of the count, so it shifts by 1. 5 & 3 ^ 1 is (5 & 3) ^ 1 = 0. 0x1F + 017 is 31 + 15, with the
// leading zero meaning octal. typeof gives "null" both for null and for a name never defined.
TEST(Evaluator, Operators) {
    // The compound chain on 6 (&= 3, |= 8, ^= 1, <<= 2, >>= 1) steps 2, 10, 11, 44, 22. i++ + ++i
    // with i = 1 is 1 + 3 and leaves i at 3, hence 43. With a = 3, the long expression is -2.5 - 1
    // + 7 = 3.5.
    ExpectCases({
        {"7 / 0", 1789, "NaN"},
        {"7 % 0", 1789, "NaN"},
        {"7 % 3", 1789, "1"},
        {"-7 % 3", 1789, "-1"},
        {"-7 >> 1", 1789, "-4"},
        {"-8 >>> 28", 1789, "15"},
        {"1 << 33", 1789, "2"},
        {"'a' + 1 + 2", 1789, "a12"},
        {"1 + 2 + 'a'", 1789, "3a"},
        {"1 > 'x'", 7777, "true"},
        {"null == 0", 7777, "true"},
        {"0 == null", 7777, "true"},
        {"true && 'x'", 7777, "true"},
        {"0 || ''", 9000, "false"},
        {"-1 | 0", 1789, "-1"},
        {"5 & 3 ^ 1", 1789, "0"},
        {"~5", 1789, "-6"},
        {"!0", 7777, "true"},
        {"x = 0/0; x == x", 9000, "false"},
        {"x = 0/0; x != x", 7777, "true"},
        {"'10' > 9", 7777, "true"},
        {"'10' < '9'", 7777, "true"},
        {"typeof 1 + typeof 'a' + typeof null + typeof nothing", 1789, "numberstringnullnull"},
        {"function f() {} typeof f", 1789, "function"},
        {"1 ? 'yes' : 'no'", 1789, "yes"},
        {"a = 1, b = 2; a + b", 1789, "3"},
        {"void 1", 1789, nullptr},
        {"1e21", 1789, "1e+21"},
        {"0x1F + 017", 1789, "46"},
        {"x = 5; x %= 3; x *= 4; x /= 2; x -= 1; x", 1789, "3"},
        {"x = 6; x &= 3; x |= 8; x ^= 1; x <<= 2; x >>= 1; x", 1789, "22"},
        {"x = -2147483648; x %= -1; x", 1789, "0"},
        {"x = -7; y = 7; x % y", 1789, "-0"},
        {"x = -9; x % 4 + ' ' + 5.5 % 2 + ' ' + 9007199254740993 % 10", 1789, "-1 1.5 2"},
        {"x = 4294967301; (x >> 0) + ' ' + (x >>> 0) + ' ' + (-x | 0) + ' ' + (1e300 | 0)", 1789, "5 5 -5 -1"},
        {"i = 1; j = i++ + ++i; j * 10 + i", 1789, "43"},
        {"s = 'ab'; s += 1; s += true; s", 1789, "ab1true"},
        {"a = 3; (a + 2) * (a - 4) / 2 - a % 2 + (a << 1 | 1)", 1789, "3.5"},
        {"a = 1; 'v' + a + a * 2 + (a < 2) + (a == '1')", 1789, "v12truetrue"},
        {"o = new Object; o.x = 4; o.x * o.x - 'abc'.length + o.x / 2", 1789, "15"},
        {"a = 2; b = 3; a * b + 1 < a * (b + 1) == (a - b > 0)", 9000, "false"},
    });
}

// Operators over names (evaluated without frames, numbers without values of their own) give what the
// same operators give over call results (evaluated by frames), at global scope and on locals.
TEST(Evaluator, OperatorsOverNamesAgreeWithOperatorsOverCalls) {
    // Values include -0, NaN, infinity, text, truth values, null, a number past 2^53 and one past
    // 2^32, so conversions and integer wrapping are compared too.
    const char* values[] = {"0",   "-0",        "1.5",   "-7",  "7",    "3",       "9007199254740993", "1e300",
                            "-1e300", "4294967301", "'x' * 1", "'12'", "true", "null", "'ab'", "-2147483648",
                            "0 / 0",  "1 / 0"};
    const char* ops[] = {"+", "-",  "*", "/", "%", "<<", ">>", ">>>", "&",  "|",
                         "^", "==", "!=", "<", "<=", ">", ">=", "&&",  "||"};
    // body holds two checks per operator: the plain pair, and a nested form that applies the
    // operator twice and subtracts b.
    std::string body;
    for (const char* op : ops) {
        const std::string o(op);
        // Results are compared with typeof appended, so a number and a text that print alike still
        // differ. Each disagreement appends its operands and operator to bad.
        body += "r = a " + o + " b; q = id(a) " + o + " id(b); if ('' + r + typeof r != '' + q + typeof q) bad += a + '" +
                o + "' + b + ' ';\n";
        body += "r = (a " + o + " b) " + o + " 3 - b; q = (id(a) " + o + " id(b)) " + o + " id(3) - id(b); if ('' + r "
                "+ typeof r != '' + q + typeof q) bad += '(' + a + '" + o + "' + b + ') ';\n";
    }
    // local declares r and q with var, so the same body inside it works on locals, while at top
    // level it writes globals.
    std::string script = "function id(x) { return x }\nbad = ''\nfunction local(a, b) { var r; var q;\n" + body +
                         "}\n";
    // 18 values give 324 pairs. For each pair the body runs at global scope and then inside local
    // with the same a and b, all within one Run.
    for (const char* a : values)
        for (const char* b : values)
            script += std::string("a = ") + a + "; b = " + b + ";\n" + body + "local(a, b);\n";
    // The script ends on 'agree' only when bad stayed empty; otherwise its value lists every
    // disagreement.
    script += "bad == '' ? 'agree' : bad";
    TestHost host;
    const RunResult r = host.Run(script);
    EXPECT_EQ(r.code, 1789);
    EXPECT_EQ(r.text.value_or("(none)"), "agree");
}

// a[k] = v with k computed from names (at top level and over locals) writes what the same write gives
// with the key from a call, into arrays of numbers, arrays with cells, and plain objects.
TEST(Evaluator, ElementWritesByComputedKeysAgreeWithWritesByCalls) {
    // Keys cover whole, fractional, negative, NaN, text and boolean results computed from i.
    const char* keys[] = {"i + 1", "i * 2", "i - 0.5", "i + 1.5", "3", "i - 2", "i / 0 - i / 0", "i + '1'", "i > 0"};
    const char* values[] = {"7", "'s'", "i / 2"};
    std::string body;
    for (const char* key : keys)
        for (const char* value : values) {
            const std::string k(key), v(value);
            // a takes the key straight from the names, and b takes the same key through id(), so b
            // goes the general way. Each pair starts from two fresh objects from make.
            body += "a = make(kind); b = make(kind); a[" + k + "] = " + v + "; b[id(" + k + ")] = " + v + ";";
            if (v != "'s'") body += " a[" + k + "]++; b[id(" + k + ")]++;";  // a string does not count
            // The message writes s instead of 's' because it is spliced into a single-quoted
            // script string, where the quotes would end the literal.
            body += " if (show(a) != show(b)) bad += kind + '[" + k + "] = " + (v == "'s'" ? "s" : v) + ", ';\n";
        }
    // make builds four kinds. Kind 0 is an array of the numbers 0 to 3, kind 1 has a text at 1,
    // kind 2 adds a named member m, and kind 3 is an empty plain object. show lists every key with
    // its value, then the length.
    const std::string script =
        "function id(x) { return x }\n"
        "function make(kind) { var o = kind == 3 ? new Object() : new Array(); if (kind < 3) for (var n = 0; n < 4; n++) "
        "o[n] = n; if (kind == 1) o[1] = 'x'; if (kind == 2) o.m = 'y'; return o }\n"
        "function show(o) { var s = ''; for (var k in o) s += k + ':' + o[k] + ','; return s + o.length }\n"
        "function local(kind, i) { var a; var b;\n" + body + "}\n"
        "bad = ''\n"
        "for (kind = 0; kind < 4; kind++) for (i = 0; i < 3; i++) {\n" + body + "local(kind, i) }\n"
        "bad == '' ? 'agree' : bad";
    TestHost host;
    // One Run executes every block for every kind and i, both at global scope and inside local.
    const RunResult r = host.Run(script);
    EXPECT_EQ(r.code, 1789);
    EXPECT_EQ(r.text.value_or("(none)"), "agree");
}

// Number expressions over parameters, locals, elements and globals, and calls that only return one:
// names holding something else, missing arguments and locals not yet declared as the general rules say.
TEST(Evaluator, NumberExpressionsOverNames) {
    // A missing argument acts as 0 beside a number, so sum(1) is 1 and lt(1) is false. el(v, 1.7)
    // reads cells 1 and 2, 1.5 + 3 = 4.5, and missing cells add as 0. In late(4) the write before
    // var goes to the global x = 8. The var then starts a local with no value, which x + 1 turns
    // into 1.
    ExpectCases({
        {"function lt(a, b) { return a < b } function sum(a, b) { return a + b * 2 }\n"
         "'' + lt(1, 2) + lt(2, 1) + lt('a', 'b') + lt(0 / 0, 1) + lt(1) + ' ' + sum(1, 2) + sum('x', 1) + sum(1) + "
         "sum(0 / 0, 1)",
         1789, "truefalsetruefalsefalse 5x21NaN"},
        {"function el(v, i) { return v[i] + v[i + 1] }\n"
         "v = new Array(); for (i = 0; i < 4; i++) v[i] = i * 1.5; w = new Array(); w[0] = 'p'; w[1] = 2;\n"
         "el(v, 1) + ' ' + el(v, 3) + ' ' + el(w, 0) + ' ' + el(v, -1) + ' ' + el(v, 1.7) + ' ' + el(v, 'a')",
         1789, "4.5 4.5 p2 0 4.5 0"},
        {"function late(n) { x = n * 2; var x; x = x + 1; return x } late(4) + ' ' + x", 1789, "1 8"},
        {"function inc(n) { var k = n; var j = k; k++; ++j; j -= 0.5; return '' + k + ' ' + j + ' ' + n } inc(2)", 1789,
         "3 2.5 2"},
        {"g = 3; h = g; g++; g = g * 2; x = g++; '' + h + ' ' + g + ' ' + x", 1789, "3 9 8"},
        {"function f(n) { var s = 0; var i; for (i = 0; i < n; i++) s = s + i * 3 % 7 - (i >> 2); return s } f(100)", 1789,
         "-903"},
    });
}

// Number expressions over o.name and this.name read a plain object's own cells; anything else (a
// prototype's name, a value that is no number, a built-in object, the global as `this`, a cell
// changed or removed) is found as the general rules find it.
TEST(Evaluator, NumberExpressionsOverProperties) {
    // b.x is '4', which sq multiplies to 16. k reads the prototype's 10 for both objects. n gives
    // 4 for an array with a cell at 2, 4 for 'abc' and 2 for the one-digit 5. m(g) doubles true to
    // 2. With this as the global, this.v reads the global v = 7.
    ExpectCases({
        {"function P(x) { this.x = x } function sq() { return this.x * this.x } P.prototype.sq = sq;\n"
         "function k(o) { return o.k + 1 } P.prototype.k = 10; a = new P(3); b = new P('4'); c = new P(0 / 0);\n"
         "'' + a.sq() + ' ' + b.sq() + ' ' + c.sq() + ' ' + k(a) + ' ' + k(b) + ' ' + (a.x < b.x) + (a.x - 1 == 2)",
         1789, "9 16 NaN 11 11 truetrue"},
        {"function d(p, q) { return p.v - q.v } o = new Object; o.v = 5; r = new Object; r.v = 2; t = 0;\n"
         "for (i = 0; i < 40; i++) { t += d(o, r); if (i == 8) r.v = 'x'; if (i == 30) r.v = 1 } t",
         1789, "47244640429"},
        {"function n(a) { return a.length + 1 } x = new Array(); x[2] = 1; '' + n(x) + n('abc') + n(5)", 1789, "442"},
        {"v = 7; function t() { return this.v * 2 } t() + ' ' + (this.v + 1)", 1789, "14 8"},
        {"function m(o) { var z = o.w * 2; return z } e = new Object; e.w = 4; f = new Object; f.u = 1; f.w = 8;\n"
         "g = new Object; g.w = true; '' + m(e) + m(f) + m(g) + m(e)",
         1789, "81628"},
        {"function big(o) { return o != null && o.v > 2 }\n"
         "function any(a, b) { var n = 0; if (a.v > 1 || b.v > 1) n = 1; return n }\n"
         "p = new Object; p.v = 5; q = new Object; q.v = 0 / 0;\n"
         "'' + big(p) + big(null) + (p.v > 9 || p.v < 6) + any(q, p) + any(q, q) + (p.v && q.v) + (q.v || p.w)",
         1789, "truefalsetrue10falsefalse"},
    });
}

// The length of a number counts its printed digits, and true has the four of "true". A member
// written to a text is not kept.
TEST(Evaluator, StringsNumbersAndBooleansHaveLength) {
    ExpectCases({
        {"'abc'.length", 1789, "3"},
        {"(12).length", 1789, "2"},
        {"x = true; x.length", 1789, "4"},
        {"s = 'abc'; s.x = 1; s.x", 1789, nullptr},
    });
}

// typeof of a name never defined gives "null". f.length counts the arguments passed, 3 here. A
// constructor that returns a number still yields its object. A member written on one instance
// hides the prototype's value only there. A var run by eval stays local, so w is "null" outside.
TEST(Evaluator, Scopes) {
    ExpectCases({
        {"function f() { var x = 1; y = 2 } f(); typeof x + typeof y", 1789, "nullnumber"},
        {"function f() { var i, j; i = 1; j = 2 } f(); typeof i + typeof j", 1789, "nullnull"},
        {"var g = 5; function f() { return g } f()", 1789, "5"},
        {"function f(a, b) { return f.length } f(1, 2, 3)", 1789, "3"},
        {"function f(a) { return f.arguments[1] } f(1, 'two')", 1789, "two"},
        {"function f(a) { a = a + 1; return a } f(1)", 1789, "2"},
        {"function f() { } typeof f()", 1789, "undefined"},
        {"function F() { this.v = 1; return 2 } o = new F(); o.v", 1789, "1"},
        {"function F() { this.v = 7 } o = new F; o.v", 1789, "7"},
        {"function F(n) { this.n = n } F.prototype.k = 3; o = new F(4); o.k * o.n", 1789, "12"},
        {"function F() {} F.prototype.k = 3; o = new F; o.k = 4; p = new F; p.k", 1789, "3"},
        {"function f() { return this.v } function O() { this.v = 9; this.m = f } o = new O; o.m()", 1789, "9"},
        {"function f() { return arguments } f(1)", 1789, nullptr},
        {"function f() { var x = 1; eval('x = 2'); return x } f()", 1789, "2"},
        {"function f(a) { return eval('a + 1') } f(4)", 1789, "5"},
        {"function e() { eval('var w = 4'); return w } e() + typeof w", 1789, "4null"},
        {"function h(n) { if (n > 0) { var t = n; return h(n - 1) + t } return 0 } h(10)", 1789, "55"},
        {"function f() { return new D } function D() { this.n = f.length } f(1, 2).n", 1789, "2"},
    });
}

// new F without an argument list hands F the arguments of the call it is evaluated in.
TEST(Evaluator, NewWithoutArgumentListTakesTheCallersArguments) {
    // new F in G(6) with parameter b gives v = 6, and new Array in G(6, 7) has two elements. When
    // G's parameter is named c, or new F runs at top level, v has no value. F.length is 0 at top
    // level.
    ExpectCases({
        {"function F(b) { this.v = b } function G(b) { x = new F; return x.v } G(6)", 1789, "6"},
        {"function G(b) { return (new Array).length } G(6, 7)", 1789, "2"},
        {"function G() { a = new Array; return a[1] } G('p', 'q')", 1789, "q"},
        {"function F(b) { this.v = b } function G(c) { return new F } typeof G(6).v", 1789, "null"},
        {"function F() { this.n = F.length } o = new F; o.n", 1789, "0"},
        {"function F(b) { this.v = b } x = new F; typeof x.v", 1789, "null"},
        {"function F(b) { this.v = b } function G(b) { return new F } G(1).v + G(2).v", 1789, "3"},
    });
}

// Locals in their slots: a declared name is local only once its var has run, each call has its own,
// with objects come first, and eval text reads, writes and declares beside them.
TEST(Evaluator, LocalsOfCalls) {
    // x = 5 is handed on through f, g, h, z, w, o.p and q[0], and each bump changes only its own
    // copy, giving 5, 8, 6, 6, "56", 5, 6, 6 and a final 5. Inside with (o), v reads and writes
    // o.v = 2 while the local stays 1, so f() is 2 + 1 and o.v ends at 5: 3 + 5 = 8.
    ExpectCases({
        {"function f() { x = 5; var x; return x } typeof f() + x", 1789, "null5"},
        {"function f() { var x = 1; x += 2; x++; return x } f()", 1789, "4"},
        // A number handed on (an argument, a name, a property, an element) changes only where it is changed.
        {"function f(a) { a++; a += 2; return a } function g(a, b) { b = a; b++; return '' + a + b } "
         "function h(a) { var v = a; v++; v -= 10; return a } x = 5; y = f(x); z = x; z++; w = x; w += 1; "
         "o = new Object; o.p = x; o.p++; q = new Array(); q[0] = x; q[0]++; '' + x + y + z + w + g(x, 0) + h(x) + "
         "o.p + q[0] + x",
         1789, "5866565665"},
        {"function f(n) { var k = n * 2; if (n > 0) f(n - 1); return k } f(3)", 1789, "6"},
        {"function f(o) { for (k in o) ; return k } o = new Object; o.p = 1; f(o) + typeof k", 1789, "pnull"},
        {"function f(o) { for (var k in o) ; return k } o = new Object; o.q = 1; f(o)", 1789, "q"},
        {"function f() { var v = 1; with (o) { r = v; v = 5 } return r + v } o = new Object; o.v = 2; f() + o.v",
         1789, "8"},
        {"function f() { var a = 1; eval('a = a + 1; var b = a * 10'); return a + b } f()", 1789, "22"},
        {"function f() { var a = 3; return eval('a') } f()", 1789, "3"},
        {"function f(a) { var a; return a } f(4)", 1789, nullptr},
        {"function f(a) { return a; var a } f(4)", 1789, "4"},
        {"function f() { var eval = 1; return eval } f()", 1789, "1"},
        {"function f() { var s = ''; for (var i = 0; i < 3; i++) s += i; return s } f()", 1789, "012"},
    });
}

// A call's arguments answer their parameter names; what reads them by position (the function's
// arguments, eval, a host) sees the same values, before and after a parameter is assigned.
TEST(Evaluator, ArgumentsAnswerTheirParameterNames) {
    // A parameter with no argument reads and writes the global of its name. So f(1) returns the
    // global b = 3, and b = a sets the global b to 6, giving 6 + 6 = 12. With a repeated parameter
    // name the first argument wins. f.arguments shows the latest call, so after f(4) its length is
    // 1. Assigning a parameter changes f.arguments too, so 5 + 2 = 7.
    ExpectCases({
        {"function f(a, b) { a = 5; return f.arguments[0] + f.arguments[1] } f(1, 2)", 1789, "7"},
        {"function f(a) { x = f.arguments[0]; a = 7; return f.arguments[0] + x + a } f(1)", 1789, "15"},
        {"function f(a) { return f.arguments[0] + a } f(2)", 1789, "4"},
        {"function f(a, b) { return f.length + ':' + f.arguments[2] } f(1, 2, 'c')", 1789, "3:c"},
        {"b = 3; function f(a, b) { return b } f(1)", 1789, "3"},
        {"function f(a, b) { b = a; return b } b = 0; f(6) + b", 1789, "12"},
        {"function f(a) { a = 2 } a = 1; f(); a", 1789, "2"},
        {"a = 'global'; function f(a) { a = 'local' } f(1); a", 1789, "global"},
        {"function f(a, a) { return a } f(1, 2)", 1789, "1"},
        {"function f(a) { return f.arguments.length + ':' + f.arguments[1] } f(1, 2, 3); f(4)", 1789, "1:null"},
        {"function f(a, b) { return typeof b } f(1, 2); f(3)", 1789, "null"},
        {"function f(a) { x = f.arguments[0]; return a } f(1); f(2) + x", 1789, "4"},
        {"function f(a) { var a; return a } f(4)", 1789, nullptr},
        {"function f(toString) { return toString } f(3)", 1789, "3"},
        {"function f(a) { return typeof toString } f()", 1789, "function"},
        {"function F(a) { this.valueOf = g; this.m = m } function m(valueOf) { return '' + (valueOf == g) }"
         " function g() { } o = new F(1); o.m()",
         1789, "false"},
        {"function F(a) { this.valueOf = g; this.m = m } function m(a) { return '' + (valueOf() == 'own') }"
         " function g() { return 'own' } o = new F(1); o.m(2)",
         1789, "false"},
        {"function f(a) { eval('a = 9'); return a } f(1)", 1789, "9"},
        {"function f(a) { with (o) { return a } } o = new Object; o.a = 'with'; f('arg')", 1789, "with"},
        {"function f(a) { with (o) { return a } } o = new Object; x = f('arg'); o.a = 'with'; x + f('arg')", 1789,
         "argwith"},
        {"function f(a, v) { if (v) { var a; a = 'local' } return a } x = f('arg', 0); x + f('arg', 1)", 1789,
         "arglocal"},
        {"function f(a) { a++; a += 'x'; return a } f(1)", 1789, "2x"},
        {"function f(a) { o.k = a + 1; return o.k } o = new Object; f(11)", 1789, "12"},
        {"function g(x, y) { return x * 10 + y } function f(a) { return g(a, g(a, 1)) } f(2)", 1789, "41"},
        {"function f(a) { return f.arguments[0] } function g(a) { return f(a + 1) + a } g(1)", 1789, "3"},
        {"function f(n) { if (n == 0) return 0; return n + f(n - 1) } f(100)", 1789, "5050"},
        {"function m() { return this.v } function n() { return -this.v } function F(v) { this.v = v } "
         "F.prototype.m = m; a = new Array(); a[0] = new F(2); a[1] = new F(3); a[1].m = n; "
         "s = '' + a[0].m() + a[1].m(); F.prototype.m = n; o = a[0]; s + a[0].m() + o.m(1)", 1789, "2-3-2-2"},
        {"function F(a) { this.a = a; this.m = m } function m(a) { return this.a + a } o = new F(10); o.m(5)", 1789,
         "15"},
    });
}

// The value of a returned call reaches the caller from any depth of blocks and loops, also when the
// call runs across several slices.
TEST(Evaluator, ReturnsOfCalls) {
    // fib(15) = 610 and fib(fib(7)) = fib(13) = 233, together 843. new O(10) returns 1 before v is
    // written, so p is an object with no v. The 30000-step loop in g keeps the call running across
    // slices.
    ExpectCases({
        {"function f(a) { { return g(a) } } function g(b) { return b * 2 } f(3)", 1789, "6"},
        {"function f(a) { while (1) { if (a) { return g(a) } } } function g(b) { return b * 2 } f(3)", 1789, "6"},
        {"function f(a) { for (;;) return g(a) + 1 } function g(b) { return b * 2 } f(3)", 1789, "7"},
        {"function f(a) { return g(a) } function g(b) { return b * 2 } f(3) + f(4)", 1789, "14"},
        {"function f() { return g() } function g() { } typeof f()", 1789, "undefined"},
        {"function f() { return void g() } function g() { return 1 } typeof f()", 1789, "undefined"},
        {"function g(b) { for (i = 0; i < 30000; i++) ; return b } function f(a) { return g(a) } f(5)", 1789, "5"},
        {"function f() { return g() } function g() { return 1 } x = f(); g() + x", 1789, "2"},
        // Bodies that start with guarded returns, called with quick arguments and with calls as arguments.
        {"function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2) } fib(15) + fib(fib(7))", 1789,
         "843"},
        {"function f(a, b) { if (a > b) return 'gt'; if (a == b) { return } if (a < 0) return; return 'lt' } "
         "'' + f(2, 1) + f(1, 1) + f(-1, 2) + f(1, 2) + f(f(1, 1), 0) + f(f(2, 1), 'gs')",
         1789, "gtundefinedundefinedltundefinedgt"},
        {"function f(a) { if (a) return a * 2 } function id(x) { return x } '' + f(0) + f(2) + f(id(0)) + f(id(3))",
         1789, "undefined4undefined6"},
        {"function f(a) { if (a) return 1; x = 5; return x + a } x = 0; '' + f(1) + x + f(0) + x", 1789, "1055"},
        {"function f(a) { if (a) return; else return 2 } function id(x) { return x } '' + f(1) + f(0) + f(id(0))",
         1789, "undefined22"},
        {"function m(k) { if (k > this.v) return this.v; return k } function O(v) { if (v > 9) return 1; this.v = v; "
         "this.m = m } o = new O(3); p = new O(10); '' + o.m(5) + o.m(2) + o.m(o.m(1)) + p.v + typeof p",
         1789, "321nullobject"},
    });
}

// A called function sees its own this, locals and arguments, never its caller's, however it is called.
TEST(Evaluator, CallsSeeTheirOwnScope) {
    // g called without an object inside m does not see m's this, so this.v has no value. Each call
    // keeps its own t, so g's t = 9 gives 2 + 9 = 11. f(5000) runs 5000 nested calls.
    ExpectCases({
        {"function m() { return g() } function g() { return this.v } function O() { this.v = 5; this.m = m } "
         "o = new O(); o.m()", 1789, nullptr},
        {"function f(a) { var t = a + 1; return t } function g() { var t = 9; return f(1) + t } g() + typeof t", 1789,
         "11null"},
        {"function f(b) { return typeof a } function g(a) { return f(a) } g(1)", 1789, "null"},
        {"g = new Function('a', 'return a * 3'); g(2)", 1789, "6"},
        {"function f() { var h = g; return h(2) } function g(x) { return x * 5 } f()", 1789, "10"},
        {"o = new Object; o.x = 1; x = 2; function f() { return x } function h() { with (o) { return f() } } h()", 1789,
         "1"},
        {"function F(a) { this.a = a } function make(a) { return new F(a) } make(3).a", 1789, "3"},
        {"function f(n) { if (n) return f(n - 1) + 1; return 0 } f(5000)", 1789, "5000"},
        {"function f() { eval('x = 7'); return 1 } f() + x", 1789, "8"},
        {"function m() { return this.v } function O(v) { this.v = v; this.m = m } o = new O(1); p = new O(2); "
         "o.m() * 10 + p.m()", 1789, "12"},
        {"function m() { return this.v } function P() {} P.prototype.m = m; P.prototype.v = 6; o = new P; o.m()", 1789,
         "6"},
        {"function m(a) { this.k = a; return this } o = new Object; o.m = m; o.m(1).m(2).k", 1789, "2"},
        {"function m() { return this.r } o = new Object; o.r = 3; o.m = m; function f() { return o.m() + typeof r } f()",
         1789, "3null"},
    });
}

TEST(Evaluator, AHostSeesArgumentsAsAssigned) {
    TestHost host;
    // The alert log shows f.arguments[1] already holding the assigned 'changed', while a is still
    // 'given'.
    EXPECT_EQ(host.Run("function f(a, b) { b = 'changed'; alert(f.arguments[1]); alert(a) } f('given', 'b')").code,
              1789);
    EXPECT_EQ(host.alerts, (std::vector<std::string>{"changed", "given"}));
}

// A call whose argument fails leaves nothing behind: the next calls get their own arguments.
TEST(Evaluator, ACallFailingInItsArgumentsLeavesTheNextCallsAlone) {
    TestHost host;
    // x = 3 is set before the argument fails and survives on the same host, and f stays defined,
    // so the next run gives 9 + 3 = 12.
    EXPECT_EQ(host.Run("function f(a, b) { return a + b } x = f(1, 2); y = f(3, nothing.z)").code, 1001);
    EXPECT_EQ(host.Run("z = f(4, 5) + x; z").text, "12");
}

// Breaking at i = 5 leaves 0 + 1 + 2 + 3 + 4 = 10. A for-in with an empty body leaves the last
// key, "b", as the run's value, and its loop variable may be a member, t.name. The while loop with
// i++ and for (;;) { break } leave no value.
TEST(Evaluator, Loops) {
    ExpectCases({
        {"s = 0; for (i = 0; i < 10; i++) { if (i == 5) break; s += i } s", 1789, "10"},
        {"s = 0; for (i = 0; i < 5; i++) { if (i == 2) continue; s += i } s", 1789, "8"},
        {"s = 0; i = 0; while (i < 5) { i++; if (i == 2) continue; if (i == 4) break; s += i } s", 1789, "4"},
        {"function O() { this.a = 1; this.b = 2; this.c = 3 } o = new O; s = ''; for (k in o) s += k; s", 1789,
         "abc"},
        {"function O() { this.a = 1; this.b = 2 } o = new O; s = ''; for (var k in o) { s += k; break } s", 1789, "a"},
        {"function O() { this.a = 1; this.b = 2 } o = new O; for (k in o) ; ", 1789, "b"},
        {"function O() { this.a = 1 } function T() {} o = new O; t = new T; for (t.name in o) ; t.name", 1789, "a"},
        {"function E() {} for (k in new E) x = 1", 1789, nullptr},
        {"i = 0; while (i < 3) i++", 1789, nullptr},
        {"for (;;) { break }", 1789, nullptr},
    });
}

// A with over the number 1 is a run-time failure. with (Math) finds floor and max as members, 2 +
// 2 = 4. A function's own members can serve as the with scope too.
TEST(Evaluator, WithAndThis) {
    ExpectCases({
        {"function O() { this.x = 0 } o = new O; with (o) x = 1; o.x", 1789, "1"},
        {"function O() { this.x = 4 } o = new O; with (o) y = x + 1; y", 1789, "5"},
        {"this.z = 3; z", 1789, "3"},
        {"with (1) x = 1", 1001, nullptr},
        {"with (Math) x = floor(2.7) + max(1, 2); x", 1789, "4"},
        {"function f() {} f.k = 3; with (f) k = k + 1; f.k", 1789, "4"},
    });
}

// Every case fails at run time with exactly one error. Its text is the failing expression with
// spaces dropped: a member read on a missing object, a call of something that is not a function,
// or an operator with its operands, as "s-=1" on a text. With void 0 on the right the text ends at
// "1+". Inside calls the text names the callee's expression, as a.x in f.
TEST(Evaluator, RunTimeErrorsAreReportedWithTheFailingExpression) {
    const std::pair<const char*, const char*> cases[] = {
        {"x = 1; q = nothing.field", "nothing.field"},
        {"x = 1 + 2 * nothing.field", "nothing.field"},
        {"x = (1 + nothing.y) - 2 * 3", "nothing.y"},
        {"f = 1; f(2)", "f(2)"},
        {"s = 'ab'; s -= 1", "s-=1"},
        {"x = 1 + void 0", "1+"},
        {"new Nothing", "new Nothing"},
        {"function f(a, b) { return a - b } f(1, nothing.y)", "nothing.y"},
        {"function f(a, b) { return a - b } f(nothing.y, 2)", "nothing.y"},
        {"function f() { return g(nothing.x) } function g(a) { return a } f()", "nothing.x"},
        {"function f(a) { if (a) return h(a); return 0 } f(1)", "h(a)"},
        {"function f(a) { if (a.x) return 1; return 0 } f(null)", "a.x"},
        {"function f(a) { if (a) return a.x.y; return 0 } f(2)", "a.x.y"},
        {"function f(a) { if (a) return 1; return a.x } function id(x) { return x } f(id(null))", "a.x"},
        {"function m(a, b) { return a - b } o = new Object; o.m = m; o.m(5, nothing.y)", "nothing.y"},
        {"o = new Object; o.m = 5; o.m(1)", "o.m(1)"},
    };
    for (const auto& [script, text] : cases) {
        TestHost host;
        const RunResult r = host.Run(script);
        EXPECT_EQ(r.code, 1001) << script;
        // ASSERT keeps errors[0] from being read when no error was reported.
        ASSERT_EQ(host.errors.size(), 1u) << script;
        EXPECT_EQ(host.errors[0].code, 1001);
        EXPECT_EQ(host.errors[0].text, text) << script;
    }
}

// Scripts that need many frame pushes suspend (1234) and end with the right value.
TEST(Evaluator, LongRunsAcrossSuspensions) {
    // The sum of 0 to 9999 is 49995000, and fib(20) = 6765.
    const std::pair<const char*, const char*> cases[] = {
        {"i = 0; s = 0; while (i < 10000) { s += i; i++ } s", "49995000"},
        {"function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2) } fib(20)", "6765"},
    };
    for (const auto& [script, text] : cases) {
        TestHost host;
        const RunResult r = host.Run(script);
        EXPECT_EQ(r.code, 1789) << script;
        EXPECT_EQ(r.text, text) << script;
        // More than one call shows Run resumed the evaluation after it was suspended.
        EXPECT_GT(r.calls, 1) << script;
    }
}

TEST(Evaluator, RunawayRecursionIsARunTimeError) {
    TestHost host;
    // f has no base case, so only the depth limit ends it.
    const RunResult r = host.Run("function f(n) { return f(n + 1) } f(0)");
    EXPECT_EQ(r.code, 1001);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0].text, "f(n+1)");  // the call that goes too deep
}

TEST(Evaluator, ReturnOutsideAFunctionEndsTheEvaluation) {
    TestHost host;
    // The text is loaded as an event handler, where a top-level return ends the run; it is 26
    // characters long, matching the count passed.
    JS_Value* handler = JS_LoadEventHandler(1, "x = 1; return false; x = 2", 26, host.Window());
    ASSERT_NE(handler, nullptr);
    // Returning false gives the false code 9000 and stops the handler before x = 2.
    EXPECT_EQ(host.Evaluate(nullptr, handler).code, 9000);
    JS_Value* x = JS_GetObjectByName(host.Window(), "x");
    // The window still holds the x written before the return.
    EXPECT_STREQ(JS_GetStringValue(x), "1");
    // The test deletes the handler that JS_LoadEventHandler gave it.
    JS_DeleteObject(handler);
}

// A long chain of objects is destroyed without recursing along it.
TEST(Evaluator, LongObjectChainsAreReleased) {
    TestHost host;
    // Each new N links to the previous head, so h ends as a chain 200000 objects long that is
    // released with the host.
    const RunResult r =
        host.Run("function N() {} h = null; for (i = 0; i < 200000; i++) { n = new N; n.next = h; h = n } i");
    EXPECT_EQ(r.text, "200000");
}

// A top-level var of a name the window serves declares nothing and writes nothing to the host.
TEST(Evaluator, VarOfAHostPropertyLeavesItAlone) {
    TestHost host;
    // Counts the log lines that start with "set ", which record host writes.
    const auto writes = [&host] {
        return std::count_if(host.log.begin(), host.log.end(), [](const std::string& l) { return l.starts_with("set "); });
    };
    // A bare var of status writes nothing to the host.
    host.Run("var status");
    EXPECT_EQ(writes(), 0);
    host.Run("var status = 'ready'");
    // With an initial value exactly one write reaches the host, and it is the last log line.
    EXPECT_EQ(writes(), 1);
    EXPECT_EQ(host.log.back(), "set 1 101 0 ready 322");
}

// document.write first runs an object argument's own script toString, with the object as this.
TEST(Evaluator, DocumentWriteRunsAnObjectsScriptToString) {
    TestHost host;
    // S builds 'made' + this.n, so writing new O gives "made1", and 1 + 1 then writes "2".
    host.Run("function S() { return 'made' + this.n } function O() { this.n = 1; this.toString = S }"
             "document.write(new O); document.write(1 + 1)");
    EXPECT_EQ(host.written, "made12");
}

// Elements of script arrays, made in and out of order, found by their names whatever the list order.
// Reads and writes of names and members through cells remembered on the parse tree: another object
// on the same node, a prototype's value shadowed later, an object freed and made again, a method
// replaced, a wrapped string.
TEST(Evaluator, RememberedCellsFollowTheObjects) {
    // o switches between b and a, so x goes b 1, a 2, b 3, a 5: s is "1235", then a.x = 5 and b.x
    // = 3. Writing q.y makes an own cell that hides the prototype's 5, which r read before.
    // Writing a string's length does not change it, so it stays 3.
    ExpectCases({
        {"function P() { this.x = 1 } a = new P(); b = new P(); s = ''; for (i = 0; i < 4; i++) { if (i % 2) o = a; else o = b; "
                 "o.x = o.x + i; s += o.x } s + a.x + b.x",
         1789, "123553"},
        {"function Q() { } Q.prototype.y = 5; q = new Q(); r = q.y; q.y = 7; r + ',' + q.y + ',' + Q.prototype.y", 1789, "5,7,5"},
        {"function P() { this.x = 1 } s = ''; for (i = 0; i < 3; i++) { o = new P(); s += o.x; o.x = 9; o.x++; s += o.x } s", 1789,
         "110110110"},
        {"function add(k) { this.n += k; return this.n } function M() { this.n = 0; this.add = add } "
         "function minus(k) { return -k } m = new M(); s = '' + m.add(2) + m.add(3); m.add = minus; s + m.add(4)",
         1789, "25-4"},
        {"t = 'abc'; s = '' + t.length; t.length = 5; s + t.length", 1789, "33"},
        {"function f() { x = 2; return x } x = 1; y = f(); '' + x + y", 1789, "22"},
    });
}

// Blocks inside loops and branches: their statements run one after another, a statement that needs a
// frame (a call, a break, a nested loop) or the end of a slice in the middle of one lets the rest
// follow in order; the block's value is its last statement's.
TEST(Evaluator, BlocksRunTheirStatementsInOrder) {
    ExpectCases({
        {"s = 0; t = ''; for (i = 0; i < 30000; i++) { s = s + i; if (i % 7000 == 0) { t += i; t += ',' } } s + t", 1789,
         "4499850000,7000,14000,21000,28000,"},
        {"function f(n) { var i; var s = ''; for (i = 0; i < n; i++) { s += i; if (i == 3) { s += 'r'; return s } "
         "s += '.' } return 'end' } f(10) + f(2)",
         1789, "0.1.2.3rend"},
        {"s = ''; i = 0; while (i < 8) { i++; if (i % 2) { s += 'o'; continue } s += i; if (i > 5) { s += 'b'; break } } s",
         1789, "o2o4o6b"},
        {"s = ''; for (i = 0; i < 3; i++) { { s += 'a'; s += i } { s += 'b' } } s", 1789, "a0ba1ba2b"},
        {"function g(x) { return x * 2 } s = 0; for (i = 0; i < 5; i++) { s += g(i); s += 1; s = s * 1 } s", 1789, "25"},
        {"function d(n) { if (n > 0) { x = n; return d(n - 1) + 1 } return 0 } s = 0; "
         "for (i = 0; i < 3; i++) { s += d(50); s += 1 } s",
         1789, "153"},
        {"for (i = 0; i < 3; i++) { x = i; y = i * 10 }", 9000, "false"},
        {"if (1) { x = 5; y = 'last' }", 1789, "last"},
        {"i = 0; while (i < 3) { i++; z = 'w' + i }", 1789, nullptr},
        {"a = new Array(); for (i = 0; i < 5; i++) { a[i] = i; a[i] += 1 } o = null; "
         "for (i = 0; i < 2; i++) { a[i] = 0; o.x = 1 }",
         1001, nullptr},
    });
}

// Long chains of operators give what the general rules give: numbers, texts, truth values, an error.
TEST(Evaluator, DeepOperatorChains) {
    // 'queue area x' holds seven vowels. The chain steps 3, 5, 1, 2, 4, 1, 1, 11, 23, then 23 / 3.
    // The o.p read after seven additions still fails with 1001.
    ExpectCases({
        {"n = 0; t = 'queue area x'; for (i = 0; i < t.length; i++) { c = t.charAt(i); "
         "if (c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u') n++ } n",
         1789, "7"},
        {"a = 1; b = 2; ((((((a + b) * 2 - 1) / 5 + a) * b - 3) % 4 + 10) * 2 + 1) / 3", 1789, "7.666666666666667"},
        {"o = null; x = 1 + 2 + 3 + 4 + 5 + 6 + 7 + o.p", 1001, nullptr},
        {"s = 'a'; s + 1 + 2 + 3 + 4 + 5 + 6 + 7 + (1 < 2) + null", 1789, "a1234567truenull"},
        {"a = 1; b = 0; a && b || a && !b && (a + b > 0) && (a - b < 2) && (a * 3 == 3) && 7", 7777, "true"},
    });
}

// Elements keep the order they were written in: a[1] first makes join give "bac". '01' and 1 are
// different keys. sort changes what join shows while a[0] stays 'c', so the cells keep their
// names. a[m] with m = 1.5 writes cell 1.
TEST(Evaluator, ArrayElements) {
    // With a = 0, 0.5, 1, 1.5, x = a[1]++ is 0.5 and leaves 1.5, and ++a[1] gives 2.5. a[2] -= 0.5
    // gives 0.5, and a[3] *= -0 prints 0. b = a[0] = a[1] = 7 gives 7 before a[1] becomes NaN.
    ExpectCases({
        {"a = new Array(); a[1] = 'b'; a[0] = 'a'; a[2] = 'c'; a.join('') + a[0] + a[1] + a[2] + a.length", 1789,
         "bacabc3"},
        {"a = new Array(); a['01'] = 'x'; a[1] = 'y'; a['01'] + a[1] + a.length", 1789, "xy2"},
        {"a = new Array('c', 'a', 'b'); a.sort(); a[0] + a.join('')", 1789, "cabc"},
        {"a = new Array(); a[0] = 1; a[0] += 2; a[1] = a[0]; a[1]++; a[0] + a[1]", 1789, "7"},
        {"a = new Array(); a[2] = 1; a[0] = 1; a[1] = 1; s = ''; for (k in a) s += k; s + a[2]", 1789, "2011"},
        {"a = new Array(3); a[3] = 'd'; a[5] = 'f'; a[4] = 'e'; a[3] + a[4] + a[5] + a.length", 1789, "def6"},
        {"a = new Array(); a[0]++", 1001, nullptr},
        {"a = new Array(); a[0] = 'x'; a[1] = 'y'; a.n = 'z'; a[2] = 'w'; s = ''; for (k in a) s += k + a[k]; s + a.length",
         1789, "0x1ynz2w3"},
        {"a = new Array('p', 'q'); s = ''; for (k in a) s += k + a[k]; s", 1789, "0p1q"},
        {"a = new Array('p', 'q', 'r'); a.reverse(); a.join('') + a[0]", 1789, "rqpp"},
        {"a = 'x,y'.split(','); a[0] += '1'; a[2] = 'z'; a.join('-') + a.length", 1789, "x1-y-z-3"},
        {"a = new Array('p', 'q'); a[3] = 's'; a[2] = 'r'; s = ''; for (k in a) s += k; s + a.length + a[2]", 1789,
         "01324r"},
        {"a = new Array('p', 'x'); b = a[0]; a[0] += 'q'; '' + (a[7] == null) + b + a[0] + a.length", 1789, "trueppq2"},
        // Element reads and writes by a name holding the key.
        {"a = new Array(); for (i = 0; i < 5; i++) a[i] = i * 2; k = '3'; m = 1.5; a[m] = 'm'; i = -1; "
         "'' + a[k] + a[1] + a[i] + a[9]",
         1789, "6mnullnull"},
        {"a = new Array(0, 1, 2, 3); i = 2; a[i]++; i = 3; a[i] += 10; a[i] = a[i] * 3; a.n = 1; i = 4; a[i] = 'f'; "
         "a.join('-') + a[i] + a.length",
         1789, "0-1-3-39-1-f-f5"},  // join takes the cell n too, in list order
        {"b = new Array(); j = 3; b[j] = 'x'; s = b[j] + b.length; j = 0; b[j] = 'y'; s + b[j] + b.join('')", 1789,
         "x4yxy"},
        {"function O() { } o = new O(); i = 1; o[i] = 'one'; t = 'hey'; o[i] + o['1'] + t[i]", 1789, "oneonenull"},
        {"a = null; i = 1; a[i] = 2", 1001, nullptr},
        {"a = new Array(); i = 1; a[i] += 2", 1001, nullptr},
        // Arrays of numbers only, held without values, and what becomes of them when something else comes.
        {"a = new Array(); for (i = 0; i < 4; i++) a[i] = i / 2; i = 1; x = a[i]++; y = ++a[i]; a[2] -= 0.5; "
         "a[3] *= -0; '' + x + ' ' + y + ' ' + a.join(',') + a.length",
         1789, "0.5 2.5 0,2.5,0.5,0,4"},
        {"a = new Array(); a[0] = 1; a[1] = 2; b = a[0] = a[1] = 7; a[1] = 0 / 0; '' + b + a[0] + a[1] + a.length", 1789,
         "77NaN2"},
        {"a = new Array(); a[0] = 1; a[1] = 2; a[0] += 'x'; a[2] = 3; a.join('-')", 1789, "1x-2-3-"},
        {"a = new Array(); a[0] = 3; a[1] = 1; a[2] = 2; a.sort(); s = ''; for (k in a) s += k + a[k]; s", 1789,
         "112203"},  // the cells keep their names
        {"a = new Array(); a[0] = 3; a[1] = 1; a.reverse(); a[2] = 5; a.n = 4; a.join('') + a.length", 1789, "13543"},
        {"a = new Array(); a[0] = 3; a[1] = 4; s = ''; for (k in a) { s += a[k]; a[k] = 'v' } s + a.join('')", 1789,
         "34vv"},
        {"a = new Array(); a[0] = 3; a[2] = 4; a[1] = 5; a[0] = null; a.join(',')", 1789, "null,4,5,"},  // in the order the elements came
        {"a = new Array(); a[0] = 3; b = a; b[0]++; a[0] + (a[0] == 4)", 1789, "5"},
        // Keys computed by operators over names, into arrays of numbers and others.
        {"a = new Array(); for (i = 0; i < 5; i++) a[i] = i * 10; i = 2; k = '3'; h = 1.5; m = -1; n = 7; s = 'x'; "
         "'' + a[i + 1] + a[i - 1] + a[k] + a[h] + a[m] + a[n] + a[i * 2] + a[s] + (a[i - 1] <= a[i]) + a[i + 0.5]",
         1789, "30103010nullnull40nulltrue20"},
        {"a = new Array(); a[0] = 'p'; a[1] = 2; i = 0; '' + a[i + 1] * 3 + a[i] + (a[i + 1] + 1)", 1789, "6p3"},
        // Numbers and other values side by side in an array held without cells.
        {"a = new Array(); for (i = 0; i < 6; i++) a[i] = i; a[2] = 'x'; a[3] += 'y'; a[4] = 0 / 0; o = new Object; "
         "o.v = 7; a[0] = o; o = null; a[5]++; '' + a[0].v + a[1] + a[2] + a[3] + a[4] + a[5] + a.length",
         1789, "71x3yNaN66"},
        {"a = new Array(); for (i = 0; i < 4; i++) a[i] = i; a[1] = 'x'; a[1] = 5; a[1] *= 2; a[2] = 'z'; i = 1; "
         "'' + (a[i] + a[i + 2]) + a.join(',')", 1789, "130,10,z,3,"},
        {"a = new Array(); a[0] = 3; a[1] = 'b'; a[2] = 1; s = ''; for (k in a) s += k + a[k]; a.sort(); s + a.join('')",
         1789, "031b2113b"},
        {"a = new Array(); a[0] = 1; a[1] = new Array(); a[1][0] = 'in'; a[2] = 2; a.n = 'm'; a[3] = 4; "
         "a[1][0] + a.n + a[3] + a.length", 1789, "inm44"},
        // Named properties beside elements held without cells keep their place among the elements.
        {"a = new Array(); a[0] = 1; a[1] = 2; a.n = 'x'; a[2] = 3; a.m = 'y'; a[1] = 'b'; s = ''; "
         "for (k in a) s += k + a[k]; s + a.length", 1789, "011bnx23my3"},
        {"a = new Array(); a.n = 1; a[0] = 'p'; a[1] = 2; a.n += 5; a.join('-') + a['0'] + a.n", 1789, "6-p-2-p6"},
        {"a = new Array(); a[0] = 5; a.n = 1; a[1] = 2; a['01'] = 3; a.sort(); a.join(',') + a.length", 1789, "1,2,3,5,2"},
        {"a = new Array(); a[0] = 5; a.n = 1; a[3] = 2; a[1] = 4; s = ''; for (k in a) s += k; s + a.length", 1789, "0n314"},
    });
}
