// Bodies of called functions and methods that hold statements, run one statement after another
// without frames until one needs them, give what the general frames give: the same values, objects,
// errors naming the same expression, slices that neither repeat nor skip a statement, the same depth.
// Under a with object every call takes the general frames.
#include "TestHost.h"

#include <gtest/gtest.h>

#include <string>

using namespace qvn::test;

namespace {

struct Outcome {
    std::string text;  // the value of `result`, or "error: " and the text of the reported error
    int calls = 0;     // JS_Evaluate calls the run took
};

Outcome RunScript(const std::string& script) {
    TestHost host;
    const RunResult r = host.Run(script + "\nresult");
    if (!host.errors.empty()) return {"error: " + host.errors[0].text, r.calls};
    return {r.text.value_or("(none)"), r.calls};
}

// M(a, b) is the body under test, a method of T; F a plain function; V(k) gives values of every kind.
const std::string kSetup =
    "w = new Object\n"
    "function V(k) {\n"
    "  if (k == 0) return 7; if (k == 1) return 2.5; if (k == 2) return 0 / 0; if (k == 3) return 'ab';\n"
    "  if (k == 4) return null; if (k == 5) return true; if (k == 6) { var o = new Object; o.n = 1; return o }\n"
    "  return -3\n"
    "}\n"
    "function Show(r) {\n"
    "  if (typeof r == 'object' && r != null) { var s = '{'; for (k in r) s = s + k + ':' + r[k] + ','; return s + '}' }\n"
    "  return typeof r + ':' + r\n"
    "}\n"
    "function T(x) { this.x = x; this.n = 0; this.items = new Array(); this.items[0] = 1; this.items[1] = 'q' }\n"
    "function Twice(c) { var d = c; d = d + d; return d }\n"
    "function Half(c) { return c / 2 }\n"
    "calls = 0\n"
    "function Loop(c) { var k = 0; while (k < 3) k++; calls = calls + 1; return c + k }\n"
    "function Bad(c) { this.k = 1; return c.q.r }\n"
    "function F(a, b) { var s = a; if (b) { s = s + b; s = s + 1 } else return Twice(s); return s }\n"
    "T.prototype.m = M\n";

// Every pair of values through M as a method (arguments quick, and arguments that are calls) and
// through F; the loop inside a with object when `general`.
std::string Pairs(const std::string& body, bool general) {
    const std::string loop =
        "result = ''\n"
        "for (i = 0; i < 8; i++) for (j = 0; j < 8; j++) {\n"
        "  a = V(i); b = V(j); o = new T(a); r = o.m(a, b); result = result + Show(r) + Show(o) + ';'\n"
        "  o = new T(V(j)); r = o.m(V(i), V(j)); result = result + Show(r) + Show(o) + ';'\n"
        "  r = F(a, b); result = result + Show(r) + '|'\n"
        "}\n";
    const std::string script = kSetup + "function M(a, b) { " + body + " }\n" +
                               (general ? "with (w) {\n" + loop + "}" : loop);
    return RunScript(script).text;
}

TEST(MethodBodies, StatementsGiveWhatTheFramesGive) {
    const char* bodies[] = {
        "this.x = a; this.n++; return this.x + b",
        "if (a > b) return a; this.n = this.n + a; return b",
        "var t = a; if (t) { this.x = t; this.n += 2 } else { this.x = b; this.n-- } return this.x",
        "this.items[this.n] = a; this.n++; this.items[this.n] += b; return this.items[this.n - 1]",
        "var v = this.items[this.n + 1]; this.items[this.n + 2] = v; this.n = this.items.length; return v",
        "this.items[a] = b; this.items[a] = this.items[a] + 'x'; return this.items[a]",
        "var k = 0; this.items[k]++; ++this.items[k]; this.items[k] = this.items[k] + b; return this.items[k]",
        "var s = ''; s = s + a; s = s + b; this.x = s; return s.length",
        "this.n = a * 2; if (this.n > 5) { this.x = 'big'; return this.n } this.x = 'small'",
        "this.x = t; var t = a; var u; return t + u",
        "this.x = a; while (this.n < 3) this.n++; return this.n + this.x",
        "this.n = a; this.x = Twice(b); return this.x",
        "if (a) { this.n = 1; if (b) { this.n = 2; while (this.n < 4) this.n++; this.x = this.n } this.n = this.n * 10 }"
        " return this.n",
        "if (b) { while (this.n < 2) this.n++; return this.n + a } return -1",
        "this.n = 1; ; this.x = this.items[b]; return this.x",
        "this.x = Twice(a); Twice(b); this.n = Loop(b); return this.x",
        "var t = new T(a); t.n = b; var u = Loop(a); return t.n + u",
        "if (b) return new T(b); else { this.n = 1; return Twice(a) }",
        "var r = Loop(a); this.x = r; r = Twice(r); return r",
        "if (a) { this.n = 2; { this.x = Loop(b); this.n++ } } return this.n + this.x",
        "this.n++; if (b) Loop(a); else new T(a); return this.n",
        "var t = a, u = this.n + 1, w; this.n = u; return t + u + w",
        "var t = a, u = Twice(b), w = t; this.x = w; return u",
        "var t = Twice(a), u = t, w = this.items[1]; return u + w",
        "var t = b, u = this.items[this.n], t = u; return t",
        "var u = a, t = u, u = u + t; return u",
        "var r = new Array(); r[0] = b; r[1] = this; r[2] = a; var k = a, j = 1, t = r[j]; t.n = 5;"
        " return Show(r[k]) + this.n",
        "var r = new Array(); r[0] = a; r[1] = new T(b); var i = 0, j = 1; return Twice(r[i]) + Show(r[j])",
        "var r = this.items, t = r[Math.floor(0.5)], u = r[Math.floor(1.5)], w = r[Half(b)], q = r[Half(a)];"
        " return Show(t) + Show(u) + Show(w) + Show(q)",
        "var s = 'xyz', t = s[Math.floor(1.5)], u = this.items[Math.floor(b)]; return t + u",
        "var k = 0; while (k < 2) { var t = a, u = k, w; k++; this.n = u } return this.n + t + w",
        "while (this.n < 2) { var t = this.n, u = Twice(b), w = t + 1; this.n = w } return u",
    };
    for (const char* body : bodies) {
        const std::string general = Pairs(body, true);
        EXPECT_EQ(general.find("error"), std::string::npos) << body << ": " << general;
        EXPECT_EQ(Pairs(body, false), general) << body;
    }
    const char* failing[] = {
        "if (a) { if (b) return 1; this.n = 2 } else return 3; this.x = a.y.z; return 4",
        "if (a == 7) this.n = this.q.r; else this.n = b; return this.n",
        "this.n = 1; var t = this.items[1]; t.k = 2; return t.k.z",
        "this.items[this.n] = a.b.c",
        "a.n = b; a.n = a.n + 'x'; return a.n",
        "this.n++; { this.n++; this.x = this.n.p.q }",
        "this.n = 1; var t = Bad(a); return t",
        "this.n = 1; this.x = Twice(a); return Bad(this)",
        "if (b) this.x = Loop(a.q.r); return 1",
        "var t = a, u = b.q.r, w = 1; return w",
        "var k = 0; while (k < 2) { var t = k, u = a.q.r; k++ } return k",
        "var t = this.items[Math.floor(a.q)]; return t",
        "var r = this.items, u = r[Half(a.q.r)]; return u",
    };
    for (const char* body : failing) EXPECT_EQ(Pairs(body, false), Pairs(body, true)) << body;
    // spot checks of the general values themselves
    EXPECT_EQ(Pairs("this.x = a; this.n++; return this.x + b", true).substr(0, 80),
              "number:14{x:7,n:1,items:object,};number:14{x:7,n:1,items:object,};number:15|numb");
    EXPECT_EQ(Pairs("if (a == 7) this.n = this.q.r; else this.n = b; return this.n", true), "error: .q.r");
}

// Assignments and conditions over calls of functions whose bodies hold statements, at top level, in a
// function and in a method's body: evaluated without the frames of their operators until a call needs
// them, as the frames evaluate them (under a with object every call takes its frames).
TEST(MethodBodies, ExpressionsOverCallsGiveWhatTheFramesGive) {
    const std::string functions = kSetup +
                                  "function M(a, b) { return 0 }\n"
                                  "big = 'x'; for (i = 0; i < 17; i++) big = big + big\n"
                                  "function Count(c) { calls = calls + 1; return c }\n"
                                  "function Lead(c) { if (c > 1) return c * 2; var d = c; calls = calls + 1; return d }\n"
                                  "o = new T(1)\n";
    const char* statements[] = {
        "x = Twice(a) + Loop(b) * 2",
        "x = a + Twice(b) % 7",
        "if (!Twice(a)) x = 1; else x = 2",
        "x = Loop(a) > 3 && Count(b) < 10 || Count(a) == 3",
        "o.n = Twice(a) + o.n; x = o.n",
        "x = Twice(a) + Loop(Twice(b))",
        "x = Loop(Twice(a)) + 1",
        "x = Twice(Loop(a)) + Count(Twice(b), Loop(b), Count(a))",
        "x = new T(Loop(a)); x = Count(x.x, new T(Twice(b))).x",
        "x = Count(Twice(a)) + '' + Count(b)",
        "x = Twice(big) + big; x = x.length",
        "x = Count(big) + big; x = x.length",
        "x = Count(big) + Loop(big) + Count(1); x = x.length",
        "x = Twice(a) + Bad(b)",
        "x = Count(a) + nothing.y",
        "if (Loop(a) == Count(b)) x = 'same'; else x = Twice(b)",
        "x = Lead(a) + Lead(b) * 3",
        "if (Lead(a) < Count(b)) x = Lead(b); else x = Lead(Lead(a))",
    };
    const char* pairs = "calls = 0; r = ''; vals = new Array(0, 2.5, 'ab', null); "
                        "for (i = 0; i < 4; i++) for (j = 0; j < 4; j++) { a = vals[i]; b = vals[j]; S; r = r + x + ';' }"
                        " result = r + calls";
    for (const char* statement : statements) {
        std::string body = pairs;
        body.replace(body.find('S'), 1, statement);
        const std::string general = RunScript(functions + "with (w) { " + body + " }").text;
        EXPECT_EQ(RunScript(functions + body).text, general) << statement;
        EXPECT_EQ(RunScript(functions + "function run() { " + body + " } run()").text, general) << statement;
        EXPECT_EQ(RunScript(functions + "function run() { " + body + " } T.prototype.run = run; o.run()").text, general)
            << statement;
    }
    EXPECT_EQ(RunScript(functions + "a = 2; b = 3; x = Twice(a) + Loop(b) * 2; result = x").text, "16");
    EXPECT_EQ(RunScript(functions + "a = 2; b = 3; x = Twice(a) + Bad(b); result = x").text, "error: c.q.r");
    EXPECT_EQ(RunScript(functions + "calls = 0; a = 2; x = Count(a) + nothing.y; result = x").text, "error: nothing.y");
}

// Bodies that run in place while the slice lasts and go on in the next one at the statement where it
// ended: every statement done once, in order.
TEST(MethodBodies, SlicesEndBetweenStatementsOfABody) {
    const char* lasts[] = {
        "  var t = this.n; this.text = this.text + t % 10; return t\n",
        "  var t = this.n, u = t % 10, v = Id(u); this.text = this.text + v; return t\n",
    };
    for (const char* last : lasts) {
        const std::string script =
            "function Id(x) { var y = x; return y }\n"
            "function Log() { this.text = ''; this.n = 0; this.items = new Array() }\n"
            "function add(k) {\n"
            "  this.text = this.text + 'a'; this.n++; if (k % 3) { this.text = this.text + 'b'; this.n++ }\n"
            "  else { this.items[this.n] = k; this.text = this.text + 'c' }\n" +
            std::string(last) +
            "}\n"
            "Log.prototype.add = add\n"
            "function run(log) { var s = 0; for (var k = 0; k < 4000; k++) s = s + log.add(k); return s }\n";
        const std::string show = "\nresult = s + ',' + log.n + ',' + log.text.length + ',' + log.text.substring(0, 24)";
        const Outcome quick = RunScript(script + "log = new Log(); s = run(log)" + show);
        const Outcome general = RunScript(script + "with (new Object) { log = new Log(); s = run(log) }" + show);
        EXPECT_GT(quick.calls, 10);
        EXPECT_EQ(quick.text, general.text) << last;
        EXPECT_EQ(quick.text, "13335333,6666,12000,ac1ab3ab5ac6ab8ab0ac1ab3") << last;
    }
}

// Runaway recursion through bodies whose first statements run in place fails as deep, on the same
// expression, as through bodies that start with a statement that takes a frame.
TEST(MethodBodies, RunawayRecursionGoesAsDeep) {
    const char* forms[][2] = {
        {"function R(n) { d = d + 1; var t = n + 1; return R(t) + 1 }",
         "function R(n) { while (0); d = d + 1; var t = n + 1; return R(t) + 1 }"},
        {"function R(n) { this.k = n; d++; R(n + 1) }", "function R(n) { while (0); this.k = n; d++; R(n + 1) }"},
        {"q = new Array(); q[0] = 1; function R(n) { d++; var r = q, t = r[Math.floor(0.5)]; return R(t + n) }",
         "q = new Array(); q[0] = 1; function R(n) { while (0); d++; var r = q, t = r[Math.floor(0.5)]; return R(t + n) }"},
        {"function R(n) { this.k = n; d++; var t = R(n + 1); return t }",
         "function R(n) { while (0); this.k = n; d++; var t = R(n + 1); return t }"},
        {"function C(n) { d++; this.c = new C(n + 1) } function R(n) { return new C(n) }",
         "function C(n) { while (0); d++; this.c = new C(n + 1) } function R(n) { return new C(n) }"},
    };
    for (const auto& [quick, general] : forms) {
        const Outcome q = RunScript(std::string(quick) + "\nd = 0; x = R(0)");
        const Outcome g = RunScript(std::string(general) + "\nd = 0; x = R(0)");
        EXPECT_EQ(q.text, g.text) << quick;
        EXPECT_EQ(q.text.rfind("error: ", 0), 0u) << q.text;
        TestHost qh, gh;
        qh.Run(std::string(quick) + "\nd = 0; x = R(0)");
        gh.Run(std::string(general) + "\nd = 0; x = R(0)");
        const RunResult dq = qh.Run("d"), dg = gh.Run("d");
        ASSERT_TRUE(dq.text && dg.text);
        EXPECT_GT(std::stoi(*dg.text), 100);
        EXPECT_EQ(*dq.text, *dg.text) << quick;
    }
}

}  // namespace
