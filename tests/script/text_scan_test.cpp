// Comparisons with texts and the lengths of strings in the quick paths (compiled loops, bodies that
// only return) give what the general frames give: the same values, the same errors, and the same
// work in each slice, text work included.
#include "TestHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace qvn::test;

namespace {

std::string Text(JS_Value* v) {
    const char* text = v ? JS_GetStringValue(v) : nullptr;
    return text ? text : "(none)";
}

// `result`, or the reported error, and the value of `at` after each slice.
std::vector<std::string> Slices(const std::string& script) {
    TestHost host;
    JS_Script* unit = TestHost::Load(script);
    if (!unit) return {"no parse"};
    JS_Context* context = JS_CreateEvalContext(host.Window(), unit, nullptr, host.Window());
    std::vector<std::string> trace{""};
    const char* text = nullptr;
    int code = JS_SUSPENDED;
    for (int i = 0; i < 5000 && code == JS_SUSPENDED; ++i) {
        code = JS_Evaluate(context, &text);
        trace.push_back(Text(JS_GetObjectByName(host.Window(), "at")));
    }
    trace[0] = host.errors.empty() ? Text(JS_GetObjectByName(host.Window(), "result")) : "error: " + host.errors[0].text;
    JS_DeleteEvalContext(context);
    JS_DeleteScript(unit);
    return trace;
}

// The body in a function over the locals a, b, n, a text s of 64 bytes, a word w and t (in the
// general variant a name eval text declared keeps the compiled code away, at the same cost).
std::vector<std::string> RunBody(const std::string& body, bool general) {
    return Slices(std::string("function F(q) { ") + (general ? "eval('var zz = 0')" : "eval('zz = 0;  1')") +
                  "; var a = 0; var b = 0; var n = 0; var i; var t = 'x'; var w = 'word';\n"
                  " var s = 'The quick brown fox, 12 jumps.'; s = s + s + 'ab+-';\n" + body +
                  "\n return a + ',' + b + ',' + n + ',' + t + ',' + w + ',' + i }\n"
                  "at = 0; qq = new Array(); qq[0] = 'a'; qq[1] = 3; result = F(qq)");
}

TEST(TextScan, LoopsOverTextsGiveWhatTheGeneralFramesGive) {
    const char* bodies[] = {
        "for (i = 0; i < s.length; i++) { n = n + 1; at = i }",
        "for (i = 0; i < 3000; i++) { if (t == 'x') a = a + 1; if (t < 'y') b = b + 1; if ('w' >= t) n++; at = i }",
        "for (i = 0; i < 3000; i++) { if (s == 'abc' || s > w) a = a + s.length; if (w != '') b++; at = i }",
        "for (i = 0; i < 3000; i++) { if (w <= 'wore' && 'word' == w) a++; b = t > 'a'; at = i }",
        // a name that stops holding a string, and a string that grows
        "for (i = 0; i < 9; i++) { if (t == 'x') a++; if (i == 4) t = 5; if (i == 6) t = 'abc'; b = t > 'ab' }",
        "for (i = 0; i < 9; i++) { if (t != 'x') a++; if (i == 3) t = null; if (i == 5) t = new Object }",
        "for (i = 0; i < 40; i++) { if (w.length < 30) w = w + i; a = a + w.length }",
        "for (i = 0; i < w.length; i++) { if (i == 2) w = 7; a++ }",
        // text work: long texts compared, and a part that fails after a comparison was done
        "for (k = 0; k < 6; k++) s = s + s; for (i = 0; i < 3000; i++) { if (s > 'The') a++; if ('Thf' > s) n++; if (s == t) b++; at = i }",
        "for (k = 0; k < 6; k++) s = s + s; for (i = 0; i < 3000; i++) { if (s > 'The' && q[i % 2] > 1) a++; at = i }",
        "for (k = 0; k < 6; k++) s = s + s; for (i = 0; i < 3000; i++) { b = s < 'Tha' || q[i % 2] > 1; at = i }",
    };
    for (const char* body : bodies) {
        const std::vector<std::string> general = RunBody(body, true);
        EXPECT_EQ(general[0].find("error"), std::string::npos) << body << ": " << general[0];
        EXPECT_EQ(RunBody(body, false), general) << body;
    }
    // spot checks of the general values themselves
    EXPECT_EQ(RunBody(bodies[0], true)[0], "0,0,64,x,word,64");
    EXPECT_EQ(RunBody(bodies[4], true)[0], "5,true,0,abc,word,9");
    EXPECT_GT(RunBody(bodies[8], true).size(), 3u);  // the slices end inside the loop
}

// The value of `result`, or "error: " and the text of the reported error.
std::string Outcome(const std::string& script) {
    TestHost host;
    const RunResult r = host.Run(script + "\nresult");
    if (!host.errors.empty()) return "error: " + host.errors[0].text;
    return r.text.value_or("(none)");
}

TEST(TextScan, ReturnedComparisonsWithTextsGiveWhatTheFramesGive) {
    const std::string values =
        "function V(k) {\n"
        "  if (k == 0) return 'a'; if (k == 1) return ''; if (k == 2) return 'ab'; if (k == 3) return '3';\n"
        "  if (k == 4) return 3; if (k == 5) return null; if (k == 6) return true; if (k == 7) return new Object;\n"
        "  if (k == 8) return 'B'; if (k == 9) return 0 / 0; return 'zz'\n"
        "}\n";
    const char* forms[] = {"c == 'a'", "'a' < c", "c >= ''", "c != 'ab'", "c <= '3'", "'B' > c",
                           "c == 'a' || c == 'ab' || c == ''", "c >= '0' && c <= '9'", "c < 'b' && 'a' <= c"};
    const std::string calls = "result = ''; for (k = 0; k < 11; k++) result = result + P(V(k)) + ';'";
    for (const char* form : forms) {
        for (const std::string lead : {"", "if (c == 'zz') return 'last'; "}) {
            const std::string general =
                Outcome(values + "function P(c) { eval('1'); " + lead + "var r = " + form + "; return r }\n" + calls);
            EXPECT_EQ(general.find("error"), std::string::npos) << form << ": " << general;
            EXPECT_EQ(Outcome(values + "function P(c) { " + lead + "return " + form + " }\n" + calls), general) << form;
        }
    }
    // lengths of strings, and of values that have none
    const std::string general = Outcome(values + "function P(c) { eval('1'); var r = c.length > 1; return r }\n" + calls);
    EXPECT_EQ(general, "error: c.length");
    EXPECT_EQ(Outcome(values + "function P(c) { return c.length > 1 }\n" + calls), general);
    EXPECT_EQ(Outcome(values + "function P(c) { return c >= '0' && c <= '9' } result = P('5') + ',' + P('a') + ',' + P(5)"),
              "true,false,true");
}

}  // namespace

namespace {

// A string method called on o.t, on an element, on an operator's value and on `this.t` (o a P over
// strings of each length, and a String object), straight on the expression or through a name holding
// its value (the path taken before).
std::string MethodsThrough(const std::string& call, const std::string& expression, bool named) {
    std::string on = named ? "var x = EXPR; return x." + call : "return EXPR." + call;
    for (size_t at; (at = on.find("EXPR")) != std::string::npos;) on.replace(at, 4, expression);
    return "function G(k) { var j = k; return j } function P(v) { this.t = v } function M(k) { " + on + " }\n"
           "P.prototype.m = M; function F(o, l, a, b, k) { " + on + " }\n"
           "function V(k) { if (k == 0) return 'abc'; if (k == 1) return ''; if (k == 2) return new String('pq');"
           " return 'x, y' }\n"
           "t = 'glob'; result = ''; for (k = 0; k < 4; k++) { o = new P(V(k)); l = new Array(V(k), 1);\n"
           "  result = result + F(o, l, V(k), 'b', 1) + ';' + o.m(1) + ';' + F(o, l, 'a', V(k), 0) + ';' }";
}

}  // namespace

TEST(TextScan, StringMethodsOnQuickExpressionsGiveWhatTheirWrappersGive) {
    for (const char* call : {"charAt(k)", "charAt(G(k) + 1)", "substring(k, 3)", "indexOf('b', G(0))",
                             "lastIndexOf(',')", "charAt(z.y)", "substring(k)"}) {
        for (const char* expression : {"o.t", "l[0]", "(a + b)", "this.t"}) {
            const std::string general = Outcome(MethodsThrough(call, expression, true));
            EXPECT_EQ(Outcome(MethodsThrough(call, expression, false)), general) << expression << "." << call;
        }
    }
    EXPECT_EQ(Outcome(MethodsThrough("charAt(k)", "o.t", false)), "b;b;a;;;;q;q;p;,;,;x;");
    EXPECT_EQ(Outcome(MethodsThrough("charAt(z.y)", "o.t", false)), "error: z.y");
    EXPECT_EQ(Outcome(MethodsThrough("substring(k, 3)", "o.t", false)), "bc;bc;abc;;;;q;q;pq;, ;, ;x, ;");
}

TEST(TextScan, ConditionalsAndMembersOfMembersGiveWhatTheirStatementsGive) {
    // each pair: an expression evaluated without frames, and statements the frames run to the same
    // value, the first ones with the same pushes
    const size_t samePushes = 6;
    const char* pairs[][2] = {
        {"r = i > 5 ? o.p.z.y : 1", "if (i > 5) r = o.p.z.y; else r = 1"},  // an error in a branch
        {"r = i > 5 ? o.z.y : 1", "if (i > 5) r = o.z.y; else r = 1"},
        {"r = i % 3 ? s.length : t", "if (i % 3) r = s.length; else r = t"},
        {"r = w < 'x' ? o.p.q : o.p", "if (w < 'x') r = o.p.q; else r = o.p"},
        {"r = o.p.q.length > i ? i : o.p.q", "if (o.p.q.length > i) r = i; else r = o.p.q"},
        {"r = i % 3 ? o.p.q.charAt(i % 5) : w", "if (i % 3) r = o.p.q.charAt(i % 5); else r = w"},
        {"r = (i > 2 ? s : w).length + l[1].q", "if (i > 2) r = s; else r = w; r = r.length + l[1].q"},
        {"r = o.p.q.charAt(i % 4) + o.n.charAt(i)", "r = o.p.q; r = r.charAt(i % 4); e = o.n; r = r + e.charAt(i)"},
    };
    for (const auto& pair : pairs) {
        std::vector<std::string> traces[2];
        for (int k = 0; k < 2; ++k)
            traces[k] = Slices(std::string("function P() { this.q = 'abcd' } function F() { var s = 'some text'; var t = 3;"
                                           " var w = 'word'; var r; var e; var o = new Object; o.p = new P(); o.n = 'n';"
                                           " var l = new Array(1, o.p); for (i = 0; i < 3000; i++) { ") +
                               pair[k] + "; at = i } return r } result = F()");
        if (&pair - pairs < std::ptrdiff_t(samePushes)) EXPECT_EQ(traces[0], traces[1]) << pair[0];
        else EXPECT_EQ(traces[0][0], traces[1][0]) << pair[0];
    }
    EXPECT_EQ(Slices("function P() { this.q = 'abcd' } o = new Object; o.p = new P(); result = o.p.q.length ? "
                     "o.p.q.charAt(1) : 0")[0],
              "b");
}

// Bodies that return expressions over calls (a conditional over a string method, calls of other such
// bodies, recursion past the depth evaluated within one another) called without frames, and under a
// with object, where every call takes its frames: the same values and errors.
TEST(TextScan, BodiesReturningCallsGiveWhatTheirFramesGive) {
    const std::string functions =
        "w = new Object\n"
        "function S(t) { this.text = t; this.pos = 0 }\n"
        "function peek() { BODY this.pos < this.text.length ? this.text.charAt(this.pos) : '' }\n"
        "function twice() { BODY this.peek() + this.peek() }\n"
        "function at(k) { BODY k < 0 ? this.peek() : this.text.substring(k, k + 2) }\n"
        "function deep(n) { BODY n < 1 ? 0 : deep(n - 1) + 1 }\n"
        "S.prototype.peek = peek; S.prototype.twice = twice; S.prototype.at = at\n"
        "function V(k) { if (k == 0) return 'abc'; if (k == 1) return ''; if (k == 2) return 'x y';"
        " if (k == 3) return 5; return null }\n";
    const auto with = [&](const std::string& body, const std::string& script) {
        std::string s = functions + script;
        for (size_t at; (at = s.find("BODY")) != std::string::npos;) s.replace(at, 4, body);
        return Outcome(s);
    };
    const std::string values =
        "result = deep(300) + ',' + deep(20) + ';'\n"
        "for (k = 0; k < 4; k++) { s = new S(V(k)); for (p = 0; p < 4; p++) { s.pos = p;"
        " result = result + s.peek() + s.twice() + s.at(p - 2) + ';' } }";
    const std::string general = with("with (w) return", values);
    EXPECT_EQ(general.substr(0, 30), "300,20;aaaa;bbbb;cccab;bc;;;;;");
    EXPECT_EQ(with("return", values), general);
    const std::string error = "s = new S(null); result = s.at(-1)";
    EXPECT_EQ(with("with (w) return", error), "error: .text.length");
    EXPECT_EQ(with("return", error), "error: .text.length");
    // a recursion goes as deep as its frames allow, as the frames alone would take it
    EXPECT_EQ(with("return", "result = deep(6665)"), "6665");
    EXPECT_EQ(with("return", "result = deep(6666)"), "error: deep(n-1)+1");
}

// Methods without parameters run number code over `this` and their arguments' absence, called with
// no arguments or with some: the same values and errors as under a with object, which keeps the code
// away.
TEST(TextScan, MethodsWithoutParametersGiveWhatTheGeneralWayGives) {
    const char* bodies[] = {
        "return this.n * 2 + 1",
        "while (this.n < 40) this.n = this.n * 3 + 1; return this.n",
        "if (this.n > 3) return this.n % 4; return this.n - 10",
        "this.n = this.n + arguments.length; return this.n",
        "while (this.t.charAt(this.n) == ' ') this.n++; return this.n + this.t.length",
        "return this.t.length > this.n ? this.t.charAt(this.n) : this.n",
        "this.n = this.n + z.y; return 1",
    };
    for (const char* body : bodies) {
        std::string outcomes[2];
        for (int general = 0; general < 2; ++general)
            outcomes[general] = Outcome(std::string("w = new Object; function P(n) { this.n = n; this.t = '  ab ' }"
                                                    " function m() { ") +
                                        (general ? "with (w) { " : "{ ") + body +
                                        " } } P.prototype.m = m; result = ''; for (k = 0; k < 6; k++) { o = new P(k);"
                                        " result = result + o.m() + ',' + o.m(k, 2) + ',' + o.n + ';' }");
        EXPECT_EQ(outcomes[0], outcomes[1]) << body;
    }
}

// `var x = e` done at once gives what a declaration followed by the assignment gives, in as many
// slices (the same pushes; a slice may end between the two), and the statement gives no value.
TEST(TextScan, VarStatementsGiveWhatDeclarationsAndAssignmentsGive) {
    const char* pairs[][2] = {
        {"var c = s.charAt(i % 9); var d = k + i; n = n + c + d", "var c; c = s.charAt(i % 9); var d; d = k + i; n = n + c + d"},
        {"var c = c + i; n = c", "var c; c = c + i; n = c"},  // the name is declared before its value is found
        {"var c = H(i); n = n + c", "var c; c = H(i); n = n + c"},  // a value that needs frames
        {"var c = s.length > i ? s.substring(i, i + 2) : k; n = c", "var c; c = s.length > i ? s.substring(i, i + 2) : k; n = c"},
        {"var c = i < 2000 ? k : q.r.s", "var c; c = i < 2000 ? k : q.r.s"},  // an error
        // declarators one after another, as assignments after a declaration of them all
        {"var c = s.charAt(i % 9), d = k + i, g; n = n + c + d", "var c, d, g; c = s.charAt(i % 9); d = k + i; n = n + c + d"},
        {"var c = c + i, d = H(i), g = c + d; n = g", "var c, d, g; c = c + i; d = H(i); g = c + d; n = g"},
        {"var c = i, d = i < 2000 ? k : q.r.s", "var c, d; c = i; d = i < 2000 ? k : q.r.s"},
    };
    for (const auto& pair : pairs) {
        std::vector<std::string> traces[2];
        for (int k = 0; k < 2; ++k)
            traces[k] = Slices(std::string("function H(x) { var y = x * 2; return y } function F() { var n = 0; var k = 1;"
                                           " var s = 'some text'; for (i = 0; i < 3000; i++) { ") +
                               pair[k] + "; at = i } return n } result = F()");
        EXPECT_EQ(traces[0][0], traces[1][0]) << pair[0];
        ASSERT_EQ(traces[0].size(), traces[1].size()) << pair[0];
        for (size_t k = 1; k < traces[0].size(); ++k)  // the iteration each slice ended in
            EXPECT_LE(std::abs(std::stoi(traces[0][k]) - std::stoi(traces[1][k])), 1) << pair[0] << " slice " << k;
    }
    EXPECT_EQ(Outcome("function F() { var n = 0; var e = eval('var z = 7'); var g = eval('var z2 = 7; 3');"
                      " return e + ',' + g + ',' + z + ',' + z2 } result = F()"),
              "undefined,3,7,7");
}
