// The built-in objects, global functions and native methods, as small scripts with their results.
#include "TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qvn::test {
namespace {

// One script and the text its evaluation must hand out; a null text means the result must carry no
// text at all, which is how the table states that a call gave no value.
struct ScriptCase {
    const char* script;
    const char* text;  // null: the evaluation hands out no text (no value, undefined or null)
};

// Each case gets a fresh TestHost, so globals one script sets (x, o, a, s) cannot reach the next.
// Any of the three done codes passes because a boolean result ends with JS_DONE_TRUE or
// JS_DONE_FALSE rather than JS_DONE; the text check then decides.
void RunTable(std::initializer_list<ScriptCase> cases) {
    for (const ScriptCase& c : cases) {
        TestHost host;
        const RunResult result = host.Run(c.script);
        EXPECT_TRUE(result.code == JS_DONE || result.code == JS_DONE_TRUE || result.code == JS_DONE_FALSE)
            << c.script << " gave " << result.code;
        // value_or keeps the failure message printable when no text came back; in the else branch
        // the streamed *result.text is only evaluated when the expectation fails, that is, when a
        // text exists.
        if (c.text) EXPECT_EQ(result.text.value_or("(none)"), c.text) << c.script;
        else EXPECT_FALSE(result.text.has_value()) << c.script << " gave " << *result.text;
    }
}

// parseInt reads a leading 0x as hex and a leading 0 as octal, so '08' stops at the 8 and gives 0.
// Text with no digits gives 0 rather than NaN, radix 1 or 37 gives NaN, and 99999999999 is clamped
// to 4294967295. A missing or null argument leaves no value.
TEST(Builtins, GlobalFunctions) {
    // escape encodes every listed punctuation byte, @*_+-./ included, and unescape leaves %00 as
    // it stands. isNaN is false for the string 'x' and with no argument. eval of a non-string
    // gives the argument back (parseInt shows as "function"), and eval'd assignments reach globals
    // and, inside f, the parameter a.
    RunTable({
        {"parseInt('-0x1A')", "-26"},
        {"parseInt('12', 1)", "NaN"},
        {"parseInt('12', 37)", "NaN"},
        {"parseInt('08')", "0"},
        {"parseInt('ff', 16)", "255"},
        {"parseInt('z', '36')", "35"},
        {"parseInt(12.9)", "12"},
        {"parseInt('abc')", "0"},
        {"parseInt('99999999999')", "4294967295"},
        {"parseInt()", nullptr},
        {"parseInt(null)", nullptr},
        {"parseFloat('3.5e2x')", "350"},
        {"parseFloat(' -1.5')", "-1.5"},
        {"parseFloat('inf')", "0"},
        {"parseFloat('0x10')", "0"},
        {"parseFloat()", nullptr},
        {"escape('a b&')", "a%20b%26"},
        {"escape('@*_+-./')", "%40%2A%5F%2B%2D%2E%2F"},
        {"unescape('%41%00')", "A%00"},
        {"unescape(escape('x y'))", "x y"},
        {"isNaN(0/0)", "true"},
        {"isNaN(1)", "false"},
        {"isNaN('x')", "false"},
        {"isNaN()", "false"},
        {"eval('1+2')", "3"},
        {"eval()", nullptr},
        {"eval(parseInt)", "function"},
        {"x = 1; eval('x = x + 4'); x", "5"},
        {"function f(a) { eval('a = a * 2'); return a } f(21)", "42"},
        {"o = new Object; o.toString()", "object"},
        {"o = new Object; o.valueOf()", nullptr},
        {"s = new String('abc'); s.toString()", "abc"},
        {"taint(1)", nullptr},
        {"untaint(1)", nullptr},
    });
}

// An incomplete text still ends the run with JS_DONE and no value; the syntax error must reach the
// host log exactly once, counted over lines with the "error 0 1000" prefix.
TEST(Builtins, EvalOfABadTextIsASyntaxErrorWithoutValue) {
    TestHost host;
    const RunResult result = host.Run("eval('1 +')");
    EXPECT_EQ(result.code, JS_DONE);
    EXPECT_FALSE(result.text.has_value());
    // Counting rather than finding makes a doubled report fail as well as a missing one.
    EXPECT_EQ(std::count_if(host.log.begin(), host.log.end(), [](const std::string& l) { return l.starts_with("error 0 1000"); }),
              1);
}

// Positions out of range give an empty string, but a position the engine rejects (2147483647,
// 1e10) gives no value at all. indexOf with a start past the end searches from 0. lastIndexOf's
// second argument bounds where a match may start, so 6 finds the c at 5 while the default finds
// the one at 2. substring swaps reversed bounds and clamps them to the text.
TEST(Builtins, StringMethods) {
    // split('') and split() both give one piece, the whole text; join ends each element with its
    // separator, hence "a,b|". The HTML methods put the text inside upper-case tags and the
    // argument after =; anchor() with no argument gives no value.
    RunTable({
        {"'abc'.charAt(1)", "b"},
        {"'abc'.charAt(3)", ""},
        {"'abc'.charAt(-1)", ""},
        {"'abc'.charAt(2147483647)", nullptr},
        {"'abc'.charAt()", nullptr},
        {"(12).charAt(1)", "2"},
        {"'abc'.indexOf('c', 10)", "2"},
        {"'abcabc'.indexOf('c', 3)", "5"},
        {"'abc'.indexOf('x')", "-1"},
        {"'abc'.indexOf('c', 1e10)", nullptr},
        {"'abcabc'.lastIndexOf('c')", "2"},
        {"'abcabc'.lastIndexOf('c', 6)", "5"},
        {"'abcabc'.lastIndexOf('c', null)", "2"},
        {"'abc'.lastIndexOf('')", "1"},
        {"'abc'.lastIndexOf('', 99999)", "3"},
        {"'abcdef'.substring(1, 3)", "bc"},
        {"'abcdef'.substring(4, 1)", "bcd"},
        {"'abc'.substring(-3, 99)", "abc"},
        {"'abc'.substring(2)", "c"},
        {"'abc'.substring(5, 9)", ""},
        {"'abc'.substring(0, 1e10)", nullptr},
        {"'a,b,,c'.split(',').length", "4"},
        {"a = 'a,b,,c'.split(','); a[2]", ""},
        {"a = 'a,b,,c'.split(','); a[3]", "c"},
        {"'a,b'.split('').length", "1"},
        {"'a,b'.split().join('|')", "a,b|"},
        {"'AbC'.toLowerCase()", "abc"},
        {"'AbC'.toUpperCase()", "ABC"},
        {"'x'.anchor('n')", "<A NAME=n>x</A>"},
        {"'x'.link('u')", "<A HREF=u>x</A>"},
        {"'x'.fontcolor('red')", "<FONT COLOR=red>x</FONT>"},
        {"'x'.fontsize(7)", "<FONT SIZE=7>x</FONT>"},
        {"'x'.anchor()", nullptr},
        {"'x'.big() + 'x'.blink() + 'x'.bold() + 'x'.fixed()", "<BIG>x</BIG><BLINK>x</BLINK><B>x</B><TT>x</TT>"},
        {"'x'.italics() + 'x'.small() + 'x'.strike()", "<I>x</I><SMALL>x</SMALL><STRIKE>x</STRIKE>"},
        {"'x'.sub() + 'x'.sup()", "<SUB>x</SUB><SUP>x</SUP>"},
        {"'x'.valueOf()", nullptr},
        {"String.prototype.charAt == 'x'.charAt", "true"},
    });
}

// Called on a string held by a name (global, parameter, local, inside with), the methods read the
// string itself; the results and the failures are those of a wrapper.
TEST(Builtins, StringMethodsOnANamedString) {
    // The first script traces to "c" + "bcd" + 3 + 2 + 6: charAt(2) is c, substring(4, 1) swaps to
    // 1..4, d is at 3, lastIndexOf('c', 9) finds 2, and the length is 6. charAt(9) yields a real
    // empty string of length 0, not a missing value, and charAt on the number 12 reads its digits.
    RunTable({
        {"s = 'abcdef'; s.charAt(2) + s.substring(4, 1) + s.indexOf('d') + s.lastIndexOf('c', 9) + s.length", "cbcd326"},
        {"function f(s, i) { return s.charAt(i) + s.substring(i) + s.length } f('xyz', 1)", "yyz3"},
        {"function f(t) { var s = t + 'q'; var n = s.length; return s.charAt(n - 1) + s.indexOf('q', 2) } f('ab')",
         "q2"},
        {"s = 'abc'; s.charAt()", nullptr},
        {"s = 'abc'; s.substring(0, 1e10)", nullptr},
        {"s = 'abc'; t = s.charAt(9); t.length + '[' + t + ']'", "0[]"},
        {"s = 'abc'; o = new Object; o.s = 'xyz'; with (o) r = s.charAt(1); r", "y"},
        {"s = 'aBc'; s.toUpperCase() + s.charAt(1).toLowerCase()", "ABCb"},
        {"s = 'abc'; function f() { return this.charAt(0) } String.prototype.f = f; s.f()", "a"},
        {"s = 'abc'; new s.charAt(1) == 'b'", "false"},
        {"n = 12; n.charAt(1)", "2"},
    });
}

// Pieces are separate strings (join ends each element with the separator): empty ones, separators at
// either end, bytes above 127, receivers that are no plain string, and a receiver at the length limit.
TEST(Builtins, Split) {
    // Traced: ',a,' gives "", "a", "", and join('|') writes each followed by |, so "3||a||". 'aaa'
    // by 'aa' takes the match at 0 and leaves "" and "a". split(0) uses "0" as separator. The last
    // two cases build 2^24 = 16777216 bytes; with a comma at each end around substring(2) the text
    // is still 16777216 bytes and splits into "", 16777214 bytes, and "".
    RunTable({
        {"a = ',a,'.split(','); a.length + '|' + a.join('|')", "3||a||"},
        {"a = ',,'.split(','); a.length + a.join('-')", "3---"},
        {"a = ''.split(','); a.length + '[' + a[0] + ']'", "1[]"},
        {"a = 'aaa'.split('aa'); a.length + a.join('|')", "2|a|"},
        {"a = 'ab'.split('abc'); a.length + a[0]", "1ab"},
        {"'10203'.split(0).join('|')", "1|2|3|"},
        {"a = new String('x,y').split(','); a[1] + a.length", "y2"},
        {"a = 'x,x'.split(','); a[0] += 'y'; a[0] + a[1]", "xyx"},
        {"a = '\xE9\x80,\xFF'.split(','); a[1] + a[0] + a.length", "\xFF\xE9\x80" "2"},
        {"s = 'x'; for (i = 0; i < 24; i++) s += s; a = s.split(','); a.length + '|' + a[0].length + (a[0] == s)",
         "1|16777216true"},
        {"s = 'x'; for (i = 0; i < 24; i++) s += s; s = ',' + s.substring(2) + ','; a = s.split(',');"
         "a.length + '|' + a[1].length + '|' + a[2].length",
         "3|16777214|0"},
    });
}

// Math.round takes halves upward, so -2.5 gives -2. A NaN in either position of max makes the
// result NaN. max('5', '10') compares as numbers but gives back the argument itself, the string
// '10', so + 1 concatenates to "101". One argument to max, and a missing or null one to abs, give
// no value.
TEST(Builtins, MathAndNumber) {
    // Numbers print with 16 significant digits, as PI, E and MAX_VALUE show; MIN_VALUE here is the
    // smallest normal double, 2.225073858507201e-308.
    RunTable({
        {"Math.round(2.5)", "3"},
        {"Math.round(-2.5)", "-2"},
        {"Math.round(-2.6)", "-3"},
        {"Math.max(1, 0/0)", "NaN"},
        {"Math.max(0/0, 1)", "NaN"},
        {"Math.max(1, 2)", "2"},
        {"Math.min(1, 2)", "1"},
        {"Math.max('5', '10') + 1", "101"},  // the larger argument itself
        {"Math.max(1)", nullptr},
        {"Math.pow(2, 10)", "1024"},
        {"Math.abs(-3)", "3"},
        {"Math.floor(-1.5) + Math.ceil(1.2)", "0"},
        {"Math.sqrt(16)", "4"},
        {"Math.sqrt(-1)", "NaN"},
        {"Math.log(-1)", "NaN"},
        {"Math.abs(0/0)", "NaN"},
        {"Math.abs()", nullptr},
        {"Math.abs(null)", nullptr},
        {"Math.exp(0) + Math.cos(0) + Math.sin(0) + Math.tan(0)", "2"},
        {"Math.atan(1) * 4 == Math.PI", "true"},
        {"Math.acos(1) + Math.asin(0)", "0"},
        {"Math.PI", "3.141592653589793"},
        {"Math.E", "2.718281828459045"},
        {"Math.LN2 + Math.LN10 + Math.LOG2E + Math.LOG10E > 4", "true"},
        {"Math.SQRT1_2 * 2 == Math.SQRT2", "true"},
        {"r = Math.random(); r >= 0 && r < 1", "true"},
        {"Number.MAX_VALUE", "1.797693134862316e+308"},
        {"Number.MIN_VALUE", "2.225073858507201e-308"},
        {"Number.POSITIVE_INFINITY > Number.MAX_VALUE", "true"},
        {"Number.NEGATIVE_INFINITY < -Number.MAX_VALUE", "true"},
        {"Number.NaN", "NaN"},
    });
}

// join ends each element with the separator and join() uses none. One non-numeric argument gives
// an empty array, a negative count gives 0, and 65539 gives 3, so the count wraps past 65535. sort
// compares as text (1, 10, 9) and reorders the order elements are listed in, not their indices:
// after sort a[0] is still 10, and for-in over 'b', 'a', 'c' lists keys 1, 0, 2.
TEST(Builtins, Arrays) {
    // For 'b', 'a', 'b', 'a' the exchange sort lists keys 1, 3, 2, 0: equal ranks come out neither
    // stable nor reversed, as the reference loop in ExchangeSortOrderMatchesTheExchangeSort
    // traces. reverse likewise changes the join order but leaves a[0] at 1, and sort itself gives
    // no value.
    RunTable({
        {"a = new Array(1, 2, 3); a.join('-')", "1-2-3-"},
        {"a = new Array(1, 2, 3); a.join()", "123"},
        {"a = new Array(3); a.length", "3"},
        {"a = new Array(3); a.join(',')", "undefined,undefined,undefined,"},
        {"a = new Array('x'); a.length", "0"},
        {"new Array('x').length", "0"},
        {"x = new Array(2).length", "2"},
        {"new Array(4, 5)[1] + new Array(7).length", "12"},
        {"new Date(96, 0, 1).getYear()", "96"},
        {"a = new Array(); a.length", "0"},
        {"a = new Array(-3); a.length", "0"},
        {"a = new Array(65539); a.length", "3"},
        {"a = new Array(10, 9, 1); a.sort(); a.join(',')", "1,10,9,"},
        {"a = new Array(10, 9, 1); a.sort(); a[0]", "10"},
        {"a = new Array('b', 'a', 'c'); a.sort(); s = ''; for (k in a) s = s + k; s", "102"},
        {"a = new Array('b', 'a', 'b', 'a'); a.sort(); s = ''; for (k in a) s = s + k; s", "1320"},  // exchange order
        {"a = new Array(1, 2, 3); a.reverse(); a.join()", "321"},
        {"a = new Array(1, 2, 3); a.reverse(); a[0]", "1"},
        {"a = new Array(1, 2); a.sort()", nullptr},
    });
}

// 2^20 = 1048576 bytes joined fifteen times with no separator give 15728640; twenty copies,
// 20971520 bytes, must fail. Escaping 2^22 spaces gives three bytes each, 12582912, while 2^23
// spaces would escape to 25165824 and must fail. With Split building 16777216 bytes, these cases
// place the longest text between 16777216 and 20971520 bytes.
TEST(Builtins, StringsStayWithinTheLongestAScriptCanBuild) {
    RunTable({
        {"s = 'x'; for (i = 0; i < 20; i++) s = s + s; a = new Array(); for (i = 0; i < 15; i++) a[i] = s; "
         "a.join().length",
         "15728640"},
        {"s = ' '; for (i = 0; i < 22; i++) s = s + s; escape(s).length", "12582912"},
    });
    // Each over-long case runs in its own host and must end in JS_RUN_ERROR, not in any done code.
    for (const char* past : {
             "s = 'x'; for (i = 0; i < 20; i++) s = s + s; a = new Array(); for (i = 0; i < 20; i++) a[i] = s; a.join()",
             "s = ' '; for (i = 0; i < 23; i++) s = s + s; escape(s)",
         }) {
        TestHost host;
        EXPECT_EQ(host.Run(past).code, JS_RUN_ERROR) << past;
    }
}

// 2000 draws in one script; ok stays true only if each lies in [0, 1), and a true last expression
// ends the run with JS_DONE_TRUE.
TEST(Builtins, RandomStaysBelowOne) {
    TestHost host;
    const RunResult result =
        host.Run("ok = true; for (i = 0; i < 2000; i++) { r = Math.random(); if (r < 0 || r >= 1) ok = false } ok");
    EXPECT_EQ(result.code, JS_DONE_TRUE);
}

// The host answers the window methods: alert gives no text and records its message in host.alerts,
// confirm's answer comes from host.confirmAnswer, and prompt and setTimeout return the texts
// "typed" and "42" the TestHost supplies. window.alert reaches the same host path.
TEST(Builtins, WindowMethodsGoToTheHost) {
    TestHost host;
    EXPECT_FALSE(host.Run("alert('hi')").text.has_value());
    ASSERT_EQ(host.alerts, std::vector<std::string>{"hi"});
    EXPECT_EQ(host.Run("confirm('sure?')").code, JS_DONE_TRUE);
    // The host keeps its state across Run calls, so setting confirmAnswer to 0 turns the next
    // confirm into JS_DONE_FALSE.
    host.confirmAnswer = 0;
    EXPECT_EQ(host.Run("confirm('sure?')").code, JS_DONE_FALSE);
    EXPECT_EQ(host.Run("prompt('name?')").text, "typed");
    EXPECT_EQ(host.Run("setTimeout('x()', 100)").text, "42");
    EXPECT_EQ(host.Run("window.alert('again')").code, JS_DONE);
    EXPECT_EQ(host.alerts.back(), "again");
    EXPECT_NE(std::find(host.log.begin(), host.log.end(), "method 1 1 1000"), host.log.end());
}

// With throwInHostMethod set, the host method throws during alert; the following run on the same
// host must still evaluate 1 + 1, so a failed modal call must not leave the engine refusing later
// runs.
TEST(Builtins, AModalMethodThatFailsLeavesLaterEvaluationsFree) {
    TestHost host;
    host.throwInHostMethod = true;
    host.Run("alert('x')");
    host.throwInHostMethod = false;
    EXPECT_EQ(host.Run("1 + 1").text, "2");
}

// write and writeln append to host.written, writeln adding a newline, hence "ab\n". Called through
// another object, o.w('c') must write nothing and log no method line; counting from `before` keeps
// the first run's lines out of that count.
TEST(Builtins, DocumentMethodsNeedADocument) {
    TestHost host;
    host.Run("document.write('a'); document.writeln('b')");
    EXPECT_EQ(host.written, "ab\n");
    EXPECT_NE(std::find(host.log.begin(), host.log.end(), "method 2 1 1020"), host.log.end());
    const size_t before = host.log.size();
    host.Run("o = new Object; o.w = document.write; o.w('c')");
    EXPECT_EQ(host.written, "ab\n");
    EXPECT_EQ(std::count_if(host.log.begin() + static_cast<long>(before), host.log.end(),
                            [](const std::string& l) { return l.starts_with("method"); }),
              0);
}

// The value of the whole script is that of the last assignment, "a.gif"; both the construction and
// the src assignment must appear in the host log with the exact texts shown.
TEST(Builtins, NewImageComesFromTheHost) {
    TestHost host;
    const RunResult result = host.Run("i = new Image(); i.src = 'a.gif'");
    EXPECT_EQ(result.text, "a.gif");
    EXPECT_NE(std::find(host.log.begin(), host.log.end(), "method 1 1 2027"), host.log.end());
    EXPECT_NE(std::find(host.log.begin(), host.log.end(), "set 900 17 27 a.gif 322"), host.log.end());
}

}  // namespace
}  // namespace qvn::test
