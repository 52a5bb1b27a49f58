// Members read and written at one site by objects that take turns: the lookup a site remembers for a
// layout of names answers as the plain search would, whatever objects come next. String members read
// without a wrapper object answer as the wrapper would.
#include "ScriptCases.h"

#include <gtest/gtest.h>

#include <string>

using namespace qvn::test;

namespace {

// The code, value and error of a script, the error's text with the calls `I(o)` and `I(p)` read as
// `o` and `p`, and the names of the objects o and p afterwards.
std::string Outcome(const std::string& script) {
    TestHost host;
    const RunResult r = host.Run(script);
    std::string text = std::to_string(r.code) + ":" + r.text.value_or("(none)");
    if (!host.errors.empty()) {
        std::string error = host.errors[0].text;
        for (size_t at; (at = error.find("I(")) != std::string::npos;) error.erase(at, 2).erase(at + 1, 1);
        text += " error: " + error;
    }
    return text + " names: " + host.Run("s = ''; for (n in o) s += n + ','; for (n in p) s += n + ','; s").text.value_or("(none)");
}

}  // namespace

TEST(MemberSites, ObjectsTakingTurns) {
    ExpectCases({
        // Objects of one constructor taking turns at the same sites.
        {"function P(v) { this.x = v; this.y = v * 2 } a = new Array(); for (i = 0; i < 6; i++) a[i] = new "
         "P(i); s = 0; for (r = 0; r < 3; r++) for (i = 0; i < 6; i++) { o = a[i]; o.y = o.y + o.x; s = s + "
         "o.y }; s + ',' + a[5].y",
         1789, "180,25"},
        // The same names in another order.
        {"function P() { this.x = 1; this.y = 2 } function Q() { this.y = 20; this.x = 10 } l = new Array(new "
         "P(), new Q(), new P(), new Q()); s = ''; for (i = 0; i < 4; i++) { o = l[i]; o.x += o.y; s += o.x + "
         "'/' + o.y + ' ' }; s",
         1789, "3/2 30/20 3/2 30/20 "},
        // An own method added later shadows the prototype's at a site that found none.
        {"function m() { return 'proto' } function own() { return 'own' } function P() { this.x = 1 } "
         "P.prototype.m = m; a = new P(); b = new P(); s = ''; for (i = 0; i < 4; i++) { if (i == 2) b.m = "
         "own; s += a.m() + b.m() + ' ' }; s",
         1789, "protoproto protoproto protoown protoown "},
        // A name read while absent, then added.
        {"function P() { this.x = 1 } a = new P(); b = new P(); s = ''; for (i = 0; i < 3; i++) { s += '' + "
         "a.z + b.z + ' '; if (i == 1) b.z = 5 }; s",
         1789, "nullnull nullnull null5 "},
        // Constructors that make objects of two shapes.
        {"function P(k) { if (k % 2) this.e = k; this.x = k } s = 0; for (i = 0; i < 6; i++) { o = new P(i); "
         "o.x = o.x + 1; s = s * 10 + o.x }; s",
         1789, "123456"},
        // Objects of the same (empty) shape with different prototypes, and a prototype's method replaced.
        {"function f1() { return 1 } function f2() { return 2 } function A() { } function B() { } "
         "A.prototype.f = f1; B.prototype.f = f2; l = new Array(new A(), new B(), new A()); s = ''; for (i = "
         "0; i < 3; i++) s += l[i].f(); A.prototype.f = f2; for (i = 0; i < 3; i++) s += l[i].f(); s",
         1789, "121222"},
        // An object with many names (no shape) beside small ones.
        {"function Big() { for (k = 0; k < 20; k++) this['n' + k] = k; this.x = 'big' } function Small() { "
         "this.x = 'small' } l = new Array(new Big(), new Small(), new Big()); s = ''; for (i = 0; i < 3; i++)"
         " { l[i].x += i; s += l[i].x + l[i].n19 }; s",
         1789, "big019small1nullbig219"},
        {"function P() { this.x = 1 } a = new P(); b = new P(); b.y = 1; s = ''; for (i = 0; i < 4; i++) { o ="
         " i % 2 ? b : a; o.x++; s += o.x }; s",
         1789, "2233"},
        // Methods of elements of every kind, and of none.
        {"function f() { return this.v } function P(v) { this.v = v } P.prototype.f = f; "
         "l = new Array(new P(1), 'ab', 7, new Array('x', 'y'), new P(2)); "
         "'' + l[0].f() + l[1].charAt(1) + l[2].toString() + l[3].join('-') + l[4].f() + l[1].length + l[3].length",
         1789, "1b7x-y-222"},
        {"l = new Array(null); l[0].f()", 1001, nullptr},
        {"function P() { } l = new Array(new P()); l[0].f()", 1001, nullptr},
        {"function P() { } l = new Array(new P()); l[0].g = 5; l[0].g()", 1001, nullptr},
        {"function g() { return 'g' } function P() { } P.prototype.g = g; l = new Array(new P(), new P()); l[1].g = 4; "
         "s = ''; for (i = 0; i < 2; i++) s += typeof l[i].g; s + l[0].g()",
         1789, "functionnumberg"},
        // Members of elements read without frames: objects, strings, numbers, arrays, none.
        {"function P(v) { this.v = v } l = new Array(new P(1), new P(2), 'abc', 5, new Array(7, 8)); k = '0'; s = 0; "
         "for (i = 1; i < 2; i++) s = l[i].v + l[i - 1].v * 10; "
         "'' + s + l[2].length + l[3].v + l[4].length + l[k].v + l[9 - 8].v + typeof l[3].toString",
         1789, "123null212function"},
        {"l = new Array(1); x = l[1].v", 1001, nullptr},
        {"l = new Array(null); x = l[0].v", 1001, nullptr},
        {"m = new Array(); m[0] = 1.5; m[1] = 2; '' + m[0].length + (m[1].x == null)", 1789, "3true"},
        // Increments and combining assignments of names an object lacks.
        {"function P() { this.x = 1 } a = new P(); b = new P(); b.y = 1; s = a.x; a.y++; s",
         1001, nullptr},
        {"function P() { this.x = 1 } a = new P(); s = a.x; a.y += 1; s",
         1001, nullptr},
        {"function P() { this.x = 1 } a = new P(); s = ''; for (i = 0; i < 2; i++) { o = i ? a : new P(); o.y "
         "-= 1; s += o.y }; s",
         1001, nullptr},
        // Many shapes grown from one.
        {"function O() { } s = 0; for (i = 0; i < 40; i++) { o = new O(); o['k' + i] = i; o.x = i; s += o.x + "
         "o['k' + i] }; s",
         1789, "1560"},
        {"function O() { } s = 0; for (i = 0; i < 3000; i++) { o = new O(); o['a' + i % 32] = 1; o['b' + (i >>"
         " 5) % 32] = 2; o['c' + (i >> 10)] = 3; o.x = i; s += o.x + o.a0 }; s",
         1789, "4498594"},
        // Five layouts in turn at one site: more than a site keeps.
        {"function A() { this.v = 1 } function B() { this.a = 0; this.v = 2 } "
         "function C() { this.a = 0; this.b = 0; this.v = 3 } function D() { this.b = 0; this.v = 4 } "
         "function E() { this.c = 0; this.d = 0; this.v = 5 } l = new Array(new A(), new B(), new C(), new D(), new E()); "
         "s = 0; for (r = 0; r < 3; r++) for (i = 0; i < 5; i++) { o = l[i]; o.v = o.v * 2; s = s * 3 + o.v % 7 } s",
         1789, "19585493"},
        // A parameter site meeting objects of three shapes.
        {"function P() { this.a = 1; this.b = 2; this.c = 3 } function g(o) { return o.c * 100 + o.b * 10 + "
         "o.a } s = 0; p = new P(); q = new P(); q.d = 4; r = new Object(); r.c = 5; for (i = 0; i < 3; i++) s"
         " = s + g(p) + g(q) + g(r); s",
         1789, "3426"},
        // A cell's value replaced by another kind.
        {"function P() { this.v = 1; this.w = 2 } s = ''; a = new P(); b = new P(); for (i = 0; i < 3; i++) { "
         "o = i == 1 ? b : a; s += o.w; o.v = 'x' + i; s += o.v }; s",
         1789, "2x02x12x2"},
    });
}

TEST(MemberSites, StringMembers) {
    ExpectCases({
        // Every byte: charAt on a string against substring on its wrapper, and the bytes of non-ASCII text.
        {"h = '0123456789ABCDEF'; s = ''; for (i = 1; i < 256; i++) s += unescape('%' + h.charAt(i >> 4) + "
         "h.charAt(i % 16)); w = new String(s); n = 0; e = ''; for (i = 0; i < s.length; i++) { if (s.charAt(i) "
         "== w.substring(i, i + 1)) n++; e += escape(s.charAt(i)) } '' + n + (e == escape(s)) + s.length",
         1789, "255true255"},
        {"s = 'a\xc3\xa9\xe2\x82\xacz'; r = ''; for (i = -1; i <= s.length; i++) r += '[' + s.charAt(i) + ']'; "
         "r + s.length",
         1789, "[][a][\xc3][\xa9][\xe2][\x82][\xac][z][]7"},
        {"s = 'abc'; t = s.charAt(1); u = s.charAt(1); '' + (t == u) + (t + u) + s.charAt(1.7) + s.charAt('2') + "
         "s.charAt(null) + s.charAt(-0.5)",
         1789, "truebbbcaa"},
        // Literals of one byte: plain, outside ASCII, escaped.
        {"s = '\xe9'; t = unescape('%E9'); a = 'x'; b = 'x'; '' + (s == t) + s.length + escape(s) + (a == b) + "
         "('\\t' + 'y').length + ('a' < 'b') + ('\\n' == unescape('%0A'))",
         1789, "true1%E9true2truetrue"},
        // length of a method's result, of a wrapper, and assigned to a string.
        {"function f(s) { return s.substring(1, 3).length + s.substring(2).length } w = new String('hey'); "
         "f('hello') + ',' + 'x'.substring(0, 1).length + w.charAt(2) + w.length",
         1789, "5,1y3"},
        {"s = 'abc'; s.length = 7; s.length", 1789, "3"},
        {"s = 'ab'; s.toUpperCase() + s.indexOf('b') + s.lastIndexOf('a') + s.substring(1) + s.charAt() + s.big()",
         1789, "AB10bundefined<BIG>ab</BIG>"},
        {"'' + ('10' < 9) + ('9' < 10) + ('abc' < 'abd') + ('' < 'a') + ('1a' < 2) + ('b' >= 'a') + ('' == 0)", 1789,
         "falsetruetruetruetruetruefalse"},
        // Names inside a function: a local read before its declaration, one eval declared, a common method.
        {"x = 'g'; function f() { r = x; var x = 'l'; return r + x } "
         "function h() { eval('var y = 3'); return y + typeof valueOf + x } f() + h()",
         1789, "gl3functiong"},
    });
}

// Members and elements written by statements (o.x = v, o.x += v, o.x++ ...) give what the frames give
// (the target through a call, I(o).x, takes them), for old and new values of every kind.
TEST(MemberSites, WritesGiveWhatTheFramesGive) {
    const char* values[] = {"7", "2.5", "0 / 0", "'ab'", "'3'", "null", "true", "new Object", "-3"};
    const char* statements[] = {"T = v", "T += v", "T -= v", "T *= v", "T /= v", "T %= v", "T <<= v", "T >>= v",
                                "T >>>= v", "T &= v", "T |= v", "T ^= v", "T++", "T--", "++T", "--T", "T = v * 2 + 1"};
    const char* targets[][2] = {{"p.x", "I(p).x"}, {"p.y", "I(p).y"}, {"o[0]", "I(o)[0]"}, {"o[k]", "I(o)[k]"}};
    int errors = 0;
    for (const char* old : values)
        for (const char* v : values)
            for (const char* statement : statements)
                for (const auto& [quick, general] : targets) {
                    const std::string setup = std::string("function I(a) { return a } function Q() { this.x = 0 } k = 1; v = ") +
                                              v + "; p = new Q; p.x = " + old + "; o = new Array(); o[0] = p.x; o[1] = p.x; ";
                    const auto run = [&](const char* target) {
                        std::string s = statement;
                        s.replace(s.find('T'), 1, target);
                        return Outcome(setup + s + "; '' + p.x + p.y + o[0] + o[1]");
                    };
                    const std::string expected = run(general);
                    errors += expected.find("error") != std::string::npos;
                    EXPECT_EQ(run(quick), expected) << quick << " " << statement << " old " << old << " v " << v;
                }
    EXPECT_GT(errors, 100);  // the failing combinations are among them
    // The same inside methods and constructors, on this.
    const std::string fns =
        "function I(a) { return a } function P(a) { this.a = a; this.n = 1 }\n"
        "function add(v) { this.a += v; this.n++; return this.a } function add2(v) { I(this).a += v; I(this).n++; return this.a }\n"
        "P.prototype.add = add; P.prototype.add2 = add2\n";
    for (const char* m : {"add", "add2"}) {
        const std::string script = fns + "s = ''; l = new Array(new P(1), new P('x'), new P(2.5)); for (i = 0; i < 9; i++) "
                                         "s += l[i % 3]." + m + "(i) + ',' + l[i % 3].n + ';'; s";
        EXPECT_EQ(Outcome(script), "1789:1,2;x1,2;4.5,2;4,3;x14,3;9.5,3;10,4;x147,4;17.5,4; names: (none)") << m;
    }
}
