// Loops whose parts are number code run compiled: they give what the general frames give, the same
// values, the same errors naming the same expression, and the same work in each slice.
#include "TestHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qvn::test;

namespace {

// What one run leaves behind, compared between the two variants of a body. Equal slice lists mean
// both variants suspended after the same amount of work and showed the same progress each time.
struct Trace {
    std::string outcome;  // the value of `result`, or "error: " and the text of the reported error
    std::vector<std::string> slices;  // progress[0] after each slice
};

// The string form of a value, or "(none)" for a null value or one that has no string.
std::string Text(JS_Value* v) {
    const char* text = v ? JS_GetStringValue(v) : nullptr;
    return text ? text : "(none)";
}

// Runs the script a slice at a time.
Trace Run(const std::string& script) {
    // A fresh host for each run keeps globals such as result and progress, and the error list,
    // from carrying over between the general and compiled runs.
    TestHost host;
    Trace trace;
    JS_Script* unit = TestHost::Load(script);
    // A script that does not parse gives the outcome "no parse" and no slices, so two variants
    // that both fail to parse still compare equal.
    if (!unit) return {"no parse", {}};
    // The context evaluates the loaded unit against the window, which is also where progress and
    // result are read below.
    JS_Context* context = JS_CreateEvalContext(host.Window(), unit, nullptr, host.Window());
    const char* text = nullptr;
    // Starting at JS_SUSPENDED makes the loop run at least once. It stops as soon as a slice
    // returns any other code, or after 5000 slices, whichever comes first.
    int code = JS_SUSPENDED;
    for (int i = 0; i < 5000 && code == JS_SUSPENDED; ++i) {
        // Each JS_Evaluate call runs one slice and returns JS_SUSPENDED while work remains.
        code = JS_Evaluate(context, &text);
        // progress is looked up after every slice, not only at the end. Until the script's global
        // assignment has run, it is missing and "-" is recorded. Element 0 is found by the name
        // "0".
        JS_Value* progress = JS_GetObjectByName(host.Window(), "progress");
        // Each slice adds exactly one entry, so the length of the list is the number of slices the
        // run used.
        trace.slices.push_back(progress ? Text(JS_GetObjectByName(progress, "0")) : "-");
    }
    // Only the first reported error is kept. A body that fails therefore compares the text of the
    // failing expression, as the x.y spot check shows, and otherwise the global result's text is
    // used.
    trace.outcome = host.errors.empty() ? Text(JS_GetObjectByName(host.Window(), "result")) : "error: " + host.errors[0].text;
    // The context is deleted before the script it was created from.
    JS_DeleteEvalContext(context);
    JS_DeleteScript(unit);
    return trace;
}

// The body in a function over the locals a..e, an array p of numbers and q of other values; in the
// general variant a name eval text declared keeps the number code away (at the same cost).
Trace RunBody(const std::string& body, bool general) {
    // Both eval texts are ten characters long and run before the locals are set. The general one
    // declares zz with var inside F, while the other assigns zz without declaring it and ends in
    // 1. F returns r, the seven locals, p's length and the joined p and q as one text, so any
    // difference in a final value shows in the outcome. Every call to M in the bodies passes a
    // value under 100, so M always falls through its sixteen tests to x % 2. pp holds 0, 3, 6, 9,
    // 12, 15 and qq holds 'a', an object and 4.
    return Run(std::string("function F(progress, p, q) { ") + (general ? "eval('var zz = 0')" : "eval('zz = 0;  1')") +
               "; var a = 0; var b = 1; var c = 2; var d = 0.5; var e = 'x'; var i; var j; var r = '';\n" + body +
               "\n return r + ':' + a + ',' + b + ',' + c + ',' + d + ',' + e + ',' + i + ',' + j + ':' + p.length + ':' +"
               " p.join(' ') + ':' + q.join(' ') }\n"
               "function G(x) { return x % 5 }\n"
               "function H(x) { var y = x; return y % 5 }\n"
               "function K(x, y) { if (x < y) return x; return y }\n"
               "function M(x) { if (x == 100) return 0; if (x == 101) return 1; if (x == 102) return 0;"
               " if (x == 103) return 1; if (x == 104) return 0; if (x == 105) return 1;"
               " if (x == 106) return 0; if (x == 107) return 1; if (x == 108) return 0;"
               " if (x == 109) return 1; if (x == 110) return 0; if (x == 111) return 1;"
               " if (x == 112) return 0; if (x == 113) return 1; if (x == 114) return 0;"
               " if (x == 115) return 1; return x % 2 }\n"
               "progress = new Array(); progress[0] = 0; pp = new Array(); for (k = 0; k < 6; k++) pp[k] = k * 3\n"
               "qq = new Array(); qq[0] = 'a'; qq[1] = new Object; qq[2] = 4\n"
               "result = F(progress, pp, qq)");
}

// Each body runs twice, general first. The compiled run must match the final outcome and also the
// progress value seen after every slice, so its slices must stop at the same points in the loop.
TEST(LoopCode, LoopsGiveWhatTheGeneralFramesGive) {
    // Each body is placed inside F, so it sees the locals a to e, i, j and r and the parameters p
    // and q. Bodies cover names that turn into text or booleans partway through, arrays that grow,
    // have holes or are replaced, calls in conditions, nested loops, var statements, ++ and --
    // keys, and errors. Long loops write progress[0] so that the slices are compared as well as
    // the result. One worked case: the break-and-continue body adds the even i from 0 to 50,
    // leaving a = 650 and i = 51.
    const char* bodies[] = {
        "for (i = 0; i < 10; i++) a = a + i * 2",
        "for (i = 0; i < 3000; i++) { a = a + i % 7; progress[0] = i }",
        "i = 0; while (i < 3000) { if (i % 3 == 0) a = a + 1; else if (i % 3 == 1) { b = b * 2 % 1000; c++ } else --c; i++;"
        " progress[0] = i }",
        "for (i = 0; i < 40; i++) { j = i; while (j > 0 && p[j % 6] < 10) { p[j % 6] = p[j % 6] + 1; j = j - 1 } a = a + j }",
        "for (i = 0; i < 10; i++) { p[i] = i * i; a = a + p[i] }",          // the array grows
        "for (i = 0; i < 10; i++) { p[i + 8] = i }",                          // holes: the general way
        "for (i = 0; i < 5; i++) { p[i] = i < 3; q[i % 3] = i / 0 + 1 }",   // booleans, infinities
        "for (i = 0; i < 5; i++) { p[i - 2] = i; p[i / 2] = 7; p[0 / 0] = 1 }",
        "for (i = 0; i < 8; i++) { d = d * 3; if (i == 4) e = 5; a = e + i; b = a < 9 }",  // a name turns number
        "for (i = 0; i < 8; i++) { a = a + 1; if (i == 3) a = 'y'; b = a + i; c = b * 2 }",  // and text
        "for (i = 0; i < 8; i++) { a = b - i; c = a / (i - 4); d = c % 2 }",  // NaN and infinities
        "for (i = 0; i < 100; i++) { if (i > 50) break; if (i % 2) continue; a = a + i }",
        "for (i = 0; i < 100; i++) { if (i == 33) return 'r' + a; a = a + i }",
        "for (i = 0; i < 100; i++) { a = a + i; if (i == 7) { b = 5; r = r + i; c = 9 } d = d + 1 }",
        "for (i = 0; i < 100; i++) { a = a + i; if (i > 7) { b = 5; if (i == 9) { r = r + 'i'; c = 9 } d = d + 1 } e = i }",
        "for (i = 0; i < 10; i++) { for (j = 0; j < 10; j++) a = a + i * j; b = b + a % 13 }",
        "for (i = 0; ; i++) { a = a + q[i % 3]; if (i > 5) break }",
        "for (;;) { a++; if (a > 20) break }",
        "i = 5; while (i) { i--; b = b * 3 }",
        "for (i = 0; i < 9; i++) ;",
        "i = 0; while (i < 4) { ; {} i++ }",
        "for (i = 0; i < 9; i++) { a = i; c = a; a++; c = c + a }",  // a number shared by two names
        "for (i = 0; i < 9; i++) { p[i % 6] = p[(i + 1) % 6] + q[2] }",
        "for (i = 0; i < 9; i++) { p = q; p[i] = 3 }",                       // the array changes
        "for (i = 0; i < 9; i++) { a = a + i; if (i == 4) p = 'text'; p[1] = a }",
        "for (i = 0; i < 9; i++) { a = a + i; if (i == 4) x.y = 1; b = a }",  // an error in a branch
        "for (i = 0; i < 9; i++) { a = a + i; if (i == 4) p = null; p[1] = a }",
        "for (i = 0; i < 9; i++) { a = a + i; if (i == 4) a = undefinedName; b = a + 1 }",
        "for (i = 0; i < 20000; i++) { a = (a * 31 + i) % 1009; p[i % 6] = a; progress[0] = i }",
        "for (i = 0; i < 9; i++) { p[i % 7] = true; q[i % 3] = false; e = i > 4; a = true; b = p[i % 7] }",
        // operators' assignments
        "for (i = 0; i < 9; i++) { a += i * 2; b -= a / 3; c *= 1.5; d += p[i % 6]; if (i == 5) b += 'z' }",
        "for (i = 0; i < 9; i++) { e += i; a += i < 4; b *= 0 / 0; c -= q[i % 3] }",
        "for (i = 0; i < 9; i++) { a = b; a += 1; c = a; c *= 1e308; c *= 10; d -= c }",
        // values of other kinds moved between names and elements
        "for (i = 0; i < 9; i++) { e = q[i % 3]; a = q[(i + 1) % 3]; q[i % 3] = a; p[i % 6] = e; c = p[i % 4] }",
        "for (i = 0; i < 9; i++) { e = q[0]; q[0] = q[1]; q[1] = q[2]; q[2] = e; r = r + typeof e }",
        "for (i = 0; i < 9; i++) { q[i] = p[i]; a = q[i + 2]; b = q[i - 1]; e = a }",  // past the end, negative keys
        "q.name = 1; for (i = 0; i < 9; i++) { e = q[i % 3]; q[(i + 1) % 3] = e }",   // elements with cells
        "for (i = 0; i < 9; i++) { q[i % 3] = p; e = q[i % 3]; a = e.length }",
        "for (i = 0; i < 9; i++) { e = p; a = e[1]; p = q; q = e }",
        // conditions and step parts that call: the bodies alone run compiled
        "j = 40; while (j >= 0 && G(j) > 0) { p[j % 6] = q[j % 3]; a = a + j; j-- }",
        "for (i = 0; G(i) < 4 && i < 30; i = i + G(i) + 1) { a = a + i; if (a > 20) e = q[1]; b = e }",
        "for (i = 0; i < 3000; i = G(i) + i + 1) { a = a + i % 7; progress[0] = i }",
        "i = 0; while (i < 20000) { if (a < 500) { a = a + 7; b = b + 1 } else { a = a - 500; c = c + 1 } i++;"
        " progress[0] = i }",
        // arrays whose elements have cells (made out of order)
        "e = new Array(); for (i = 0; i < 6; i++) e[(i + 2) % 6] = p[i]; for (i = 0; i < 5; i++)"
        " for (j = 0; j < 5 - i; j++) if (e[j] > e[j + 1]) { a = e[j]; e[j] = e[j + 1]; e[j + 1] = a }",
        "e = new Array(); for (i = 5; i >= 0; i--) e[i] = i; for (i = 0; i < 6; i++) { e[i] = e[i] * 2 + e[(i + 1) % 6];"
        " if (i == 3) e[2] = 'z'; a = a + e[i]; e[i] = e[i] / 0 }",
        "e = new Array(); e[3] = 1; for (i = 0; i < 6; i++) { e[i + 1] = i; a = a + e[i]; b = e[i + 2] }",
        "e = new Array(); e[1] = 1; e[0] = 0; for (i = 0; i < 9; i++) { e[i % 2] = e[(i + 1) % 2] + i; c = e[0]; e[2] = c }",
        "e = new Array(); e[1] = 1; e[0] = 0; for (i = 0; i < 9; i++) { e[i % 2] = q[i % 3]; q[(i + 1) % 3] = e[(i + 1) % 2];"
        " e[2] = r; r = q[0] }",
        "e = new Array(); for (i = 0; i < 60; i++) e[(i * 7) % 60] = i; for (i = 0; i < 20000; i++)"
        " { a = (a + e[i % 60] * 3) % 1009; e[(i + 1) % 60] = a; progress[0] = i } b = e[59]",
        // true and false in arrays, and ifs over values other than numbers
        "e = new Array(30); for (i = 2; i < 30; i++) e[i] = true; for (i = 2; i < 30; i++) if (e[i]) { a = a + i;"
        " for (j = i + i; j < 30; j += i) e[j] = false } b = e[4]; c = e[29]; d = e[0]",
        "for (i = 0; i < 9; i++) { if (e) a = a + 1; if (q[i % 3]) b = b + 1; if (r) c = c + 1; if (p[i]) d = d + 1;"
        " e = q[i % 3]; r = i % 2 == 0; q[i % 3] = r }",
        "for (i = 0; i < 9; i++) { if (q[i]) a = a + 1; else b = b + 1; if (undefinedName) c = c + 1 }",
        // ifs over calls
        "for (i = 0; i < 30; i++) { if (G(i) > 2) a = a + i; else { b = b + G(i); p[i % 6] = i } c = c + 1 }",
        "for (i = 0; i < 30; i++) { if (H(i) > 2) a = a + i; c = c + 1 }",
        "for (i = 0; i < 20000; i++) { if (K(i % 7, 3) == 3) a = a + 1; progress[0] = i }",
        "for (i = 0; i < 9; i++) { if (G(i) > 2 && G(q[1].x.y)) a = a + 1 }",
        "for (i = 0; i < 9; i++) { if (K(q[i % 3], p[i % 6])) { a = a + 1; e = q[i % 3] } else b = b + 1 }",
        "for (i = 0; i < 20000; i++) { if (M(i % 13)) { a = a + 1; b = b + 2 } progress[0] = i }",
        "for (i = 0; i < 20000; i++) { if (M(i % 13)) a = a + 1; progress[0] = i; b = b + 1 }",
        "i = 0; while (i < 20000) { if (M(i % 13) == 0) { a = a + 1 } else { b = b + 1; c = c + 1 } i++; progress[0] = i }",
        // loops within loops
        "for (i = 0; i < 6; i++) for (j = 0; j < 5 - i; j++) if (p[j] < p[j + 1]) { a = p[j]; p[j] = p[j + 1]; p[j + 1] = a }",
        "for (i = 0; i < 200; i++) { for (j = 0; j < 100; j++) { a = (a + j) % 1009; progress[0] = i * 100 + j } b = b + a }",
        "for (i = 0; i < 5; i++) { for (j = 0; j < 5; j++) { a = a + j; if (j == 3) r = r + i; c = c + 1 } d = d + 1 }",
        "for (i = 0; i < 6; i++) { for (j = p[i * 2]; j < 20; j = j + 7) a = a + j; b = b + 1 }",
        "for (i = 0; i < 6; i++) { if (i == 3) e = 'x'; else e = 4; for (j = 0; j < e; j++) a = a + 1; b = b + 1 }",
        "for (i = 0; i < 9; i++) { j = i; while (K(j, 5) > 2) j--; a = a + j }",
        "for (i = 0; i < 2000; i++) { j = 0; while (M(j) == 0 && j < 3) j++; a = a + j; progress[0] = i }",
        "for (i = 0; i < 2000; i++) { for (j = 0; M(j) == 0 && j < 3; j++) a = a + j; b = b + j; progress[0] = i }",
        "for (i = 0; i < 4; i++) for (j = 0; j < 4; j++) { c = 0; for (d = 0; d < 4; d++) c = c + p[(i + d) % 6] * p[(d + j) % 6];"
        " a = a + c % 7 }",
        "for (i = 0; i < 9; i++) { if (i % 2) { for (j = 0; j < i; j++) a = a + j } else b = b + i }",
        "for (i = 0; i < 2000; i++) { for (j = 0; j < 3; j++) { if (M(j)) a = a + 1; b = b + 1 } progress[0] = i }",
        "for (i = 0; i < 30; i++) for (j = 0; j < 30; j++) for (c = 0; c < 5; c++) { for (d = 0; d < 4; d++) {"
        " a = (a + d) % 1009; if (d == 2) if (c == 3) r = 'z' } progress[0] = i * 1000 + j * 10 + c }",
        "for (j = 0; j < 900; j++) { for (c = 0; c < 5; c++) { d = 0; while (d < 4) { a = (a + d) % 1009;"
        " if (d == 2) if (c == 3) { r = 'z'; progress[0] = 0 } d++ } progress[0] = j * 10 + c } b = 1 }",
        "for (i = 0; i < 40; i++) for (j = 0; j < 20; j++) { for (c = 0; M(c) == 0 && c < 3; c++) a = a + c;"
        " b = b + 1; progress[0] = i * 100 + j }",
        "i = 0; while (i < 20) { j = 0; while (j < 20) { c = 0; while (c < 20) { d = 0; while (d < 3) { a = a + 1; d++ }"
        " c++; progress[0] = a } j++ } i++ }",
        "for (i = 0; i < 300; i++) { for (j = 0; j < 60; j++) { a = (a + j) % 1009; if (j == 59) r = 's'; progress[0] = i * 60 + j }"
        " b = b + 1 }",
        "i = 0; while (i < 300) { j = 0; while (j < 60) { a = (a + j) % 1009; if (j % 7 == 3) e = q[j % 3]; j++;"
        " progress[0] = i * 60 + j } i++ }",
        // var statements
        "for (i = 0; i < 9; i++) { var c = i * 2; var e = q[i % 3]; a = a + c; for (var j = 0; j < i; j++) b = b + j }",
        "for (var i = 0; i < 20000; i++) { var d = i % 7; if (d == 3) var e = q[1]; else var e = d < 2; a = a + d;"
        " progress[0] = i }",
        "for (i = 0; i < 9; i++) { var r = r + i; var c = undefinedName; a = a + 1 }",
        "for (i = 0; i < 20000; i++) { var d = i % 7; progress[0] = i }",
        "for (i = 0; i < 20000; i++) { var c = d; progress[0] = i }",
        "for (i = 0; i < 20000; i++) { var c = i % 7, d = c * 2, e; a = a + c + d; progress[0] = i }",
        "for (i = 0; i < 9; i++) { var c = c + i, d = undefinedName, b = 3; a = a + c }",  // an error after a declarator
        "for (i = 0; i < 3000; i++) { var c = i, e = q[i % 3], d = G(i), b = c + d; a = a + b; progress[0] = i }",
        "for (i = 0; i < 9; i++) { var c, d; a = a + i; var q = c, b }",  // a parameter among them
        "for (var i = 0, j = 5; i < 3000; i++) { var c = p[i % 6], d = c < 9; a = a + c + j; progress[0] = i }",
        // elements combined and stepped
        "for (i = 0; i < 3000; i++) { j = i % 6; p[j] += i; p[2]--; ++p[j]; p[j] *= 1; p[j] -= 2; progress[0] = i }",
        "for (i = 0; i < 9; i++) { p[i % 6] += i; p[p[0] % 6]++; q[i % 3] += 1; p[i + 5]++; p[i] -= p[i % 6] < 9 }",
        "for (i = 0; i < 9; i++) { p[i % 6] *= 1 / (i - 4); p[1] -= 1 / 0; a = a + p[i % 6] }",  // infinities, NaN
        "for (i = 0; i < 9; i++) { e++; p[e] += 1 }",  // a key holding text
        "r = new Array(); for (i = 0; i < 6; i++) r[i] = 5 - i; for (i = 0; i < 3000; i++) { j = i % 6; p[r[j]]++;"
        " p[r[5 - j]] = i % 7; p[r[j]] -= 1; a = a + p[j]; progress[0] = i } r = ''",
        "for (i = 0; i < 9; i++) { j = i % 6; p[p[j] % 6]++; p[p[5 - j] % 6] = i % 7; a = a + p[j] }",
        // rows of arrays of arrays
        "r = new Array(); for (i = 0; i < 4; i++) { r[i] = new Array(); for (j = 0; j < 4; j++) r[i][j] = i * j }"
        " for (i = 0; i < 3000; i++) { j = i % 4; c = (i + 1) % 4; r[j][c] = r[c][j] + 1; r[j][c] += r[j % 2][c];"
        " r[c][j]++; if (r[j][c] > 50) r[j][c] = r[j][(c + 1) % 4] > 40 ? 0 : 1; a = a + r[j][c]; progress[0] = i }"
        " b = r[1][2]; r = ''",
        "r = new Array(); for (i = 0; i < 3; i++) { r[i] = new Array(); r[i][0] = i } r[3] = 5; r[1][1] = 'x';"
        " r[2][1] = q[1]; for (i = 0; i < 9; i++) { j = i % 5; a = a + r[j % 4][0]; c = r[1][j % 3]; d = r[2][1];"
        " r[j % 4][1] += 2; r[j][0]++ } r = ''",
        "r = new Array(); r[0] = p; r[1] = p; i = 0; while (r[i % 2][i % 6] < 40 && i < 3000) { r[i % 2][i % 6] += 1;"
        " i++; progress[0] = i } r = ''",
        "r = new Array(); for (i = 0; i < 5; i++) { r[i] = new Array(); for (j = 0; j < i; j++) r[i][j] = j }"
        " r[5] = 'abc'; r[6] = 7; for (i = 0; i < 3000; i++) { c = i % 8; for (j = 0; j < r[c % 6].length; j++)"
        " a = a + r[c % 5][j]; if (c == 7) d = r[6].length; progress[0] = i } r = ''",
        // conditionals
        "for (i = 0; i < 3000; i++) { a = i % 3 == 0 ? a + 1 : a - 1; j = i % 6; p[j] = (i > 5) ? 1 : 0; b = e ? i : 0;"
        " progress[0] = i }",
        "for (i = 0; i < 9; i++) { c = i % 2 ? q[i % 3] : i; a = a + (c < 4 ? 1 : p[i % 6]); d = c ? c : -1 }",
        "for (i = 0; i < 9; i++) { if (i == 5) e = 0; c = e ? i * 2 : (i > 3 ? b : a); a = a + c }",
        // break and continue
        "for (i = 0; i < 3000; i++) { if (i % 3 == 1) continue; a = a + i; if (a > 900000) break; progress[0] = i }",
        "i = 0; while (i < 3000) { i++; if (i % 4) { b = b + 1; continue } c = c + i; progress[0] = i }",
        "for (i = 0; i < 300; i++) { for (j = 0; j < 20; j++) { if (j > i % 7) break; a = a + j } if (a > 5000) continue;"
        " b = b + 1; progress[0] = i }",
        "i = 0; while (true) { i++; if (i == 2500) break; a = a + i % 3; progress[0] = i }",
        "for (i = 0; i < 3000; i++) { a = a + i; if (i == 5) { d = q[1]; continue } if (i == 7) break; b = d }",
        "for (i = 0; i < 30; i++) { j = 0; while (j < 100) { j++; if (j % 2) continue; if (j > i) break; a = a + j } }",
        // keys stepped by ++ and --, stepped once the statement is done
        "j = 0; for (i = 0; i < 3000; i++) { p[j++] = i % 5; if (j == 6) j = 0; progress[0] = i }",
        "j = 6; c = 0; for (i = 0; i < 3000; i++) { d = p[--j]; a = a + d; b = p[c++]; if (j == 0) { j = 6; c = 0 }"
        " progress[0] = i }",
        "j = 0; c = 5; for (i = 0; i < 3000; i++) { var e = p[c--], d = q[j % 3]; j++; p[j] = e; if (c < 0) c = 5;"
        " if (j == 5) j = 0; progress[0] = i }",
        "j = 0; for (i = 0; i < 9; i++) { b = i; p[j] = p[j++]; a = p[a++] % 4; p[j++] = p[j++] + 1 }",  // the name read again
        "j = 0; for (i = 0; i < 9; i++) { p[j++] = q[i % 3]; q[j--] = i; j = j + 1 }",  // other values
        "j = 4; for (i = 0; i < 9; i++) { p[j--] = i }",  // a key below 0
        "e = 'x'; for (i = 0; i < 9; i++) { p[i] = p[e++]; a = a + 1 }",
        "for (i = 0; i < 9; i++) { c = undefinedName[j++] }",
        // negative values, and names of any value under && and ||
        "for (i = 0; i < 9; i++) { var c = -i; d = -p[i % 6]; for (var j = -2; j <= 1; j++) a = a + j * c; b = -e }",
        "for (i = 0; i < 9; i++) { e = q[i % 3]; r = i % 2 == 0; c = e && r; d = r || i > 4; if (e && d) a = a + 1;"
        " p[i % 6] = r && e }",
        "for (i = 0; i < 9; i++) { if (undefinedName && i) a = a + 1 }",
        // lengths of arrays and texts
        "for (i = 0; i < p.length; i++) a = a + p[i] * q.length; e = 'abcdef'; for (i = 0; i < e.length; i++) b = b + i",
        "e = new Object(); e.length = 3; for (i = 0; i < e.length; i++) a = a + i; for (i = 0; i < 9; i++) { if (i == 4)"
        " e = p; c = e.length + i }",
        "e = new Array(); e[2] = 1; e[0] = 1; e.x = 1; for (i = 0; i < e.length; i++) a = a + i; for (i = 0; i < 4; i++)"
        " e[e.length] = i; b = e.length",
        "e = new Array(); e.length = 7; for (i = 0; i < e.length; i++) a = a + i; for (i = 0; i < 3; i++) { e = i;"
        " b = e.length }",
        // text work in an iteration
        "r = 'ab'; for (i = 0; i < 15; i++) r = r + r; for (i = 0; i < 3000; i++) { if (r.substring(i, i + 9000) == e)"
        " a = a + 1; b = b + i; progress[0] = i; c = c + 1 }",
    };
    for (const char* body : bodies) {
        const Trace general = RunBody(body, true);
        const Trace compiled = RunBody(body, false);
        EXPECT_EQ(compiled.outcome, general.outcome) << body;
        // The slice lists must also be the same length, so both variants must finish in the same
        // number of JS_Evaluate calls.
        EXPECT_EQ(compiled.slices, general.slices) << body;
    }
    // spot checks of the general values themselves
    EXPECT_EQ(RunBody(bodies[0], true).outcome, ":90,1,2,0.5,x,10,null:6:0 3 6 9 12 15 :a object 4 ");
    // p[7] to p[9] get 0 to 2, so the length becomes 10 with a hole at 6. a = p[8] = 1, and i ends
    // at 3.
    EXPECT_EQ(RunBody("for (i = 0; i < 3; i++) { p[i + 7] = i } a = p[8]", true).outcome,
              ":1,1,2,0.5,x,3,null:10:0 3 6 9 12 15 0 1 2 :a object 4 ");
    // The error comes on the fifth iteration, when i is 4, and the outcome holds only the text of
    // the failing expression, with none of F's values.
    EXPECT_EQ(RunBody("for (i = 0; i < 9; i++) { a = a + i; if (i == 4) x.y = 1; b = a }", true).outcome, "error: x.y");
    // More than two slices means the 3000-iteration loop spans several JS_Evaluate calls, so the
    // slice comparison above really checks progress values taken partway through it.
    EXPECT_GT(RunBody(bodies[1], true).slices.size(), 2u);  // the slices end inside the loop
}

}  // namespace
