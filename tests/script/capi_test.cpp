// The C interface as a host uses it: handles, loading in pieces, event handlers, re-entry.
#include "TestHost.h"

#include <gtest/gtest.h>

using namespace qvn::test;

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Loads the script in two pieces cut at 'cut', then evaluates it.
RunResult RunSplit(TestHost& host, const std::string& script, size_t cut) {
    // JS_LoadScript moves the cursor to where it stopped reading. Here both pieces come from one
    // buffer, so the second call resumes at that cursor, and bytes the first call held back are
    // offered again.
    JS_Script* unit = JS_CreateScript(nullptr);
    const char* cursor = script.data();
    RunResult r;
    // The trailing 1 marks a piece that more text follows and 0 marks the last one, as every load
    // in these tests uses them. With cut 0 the first piece is empty.
    r.code = JS_LoadScript(unit, &cursor, script.data() + cut, 1);
    // Only a JS_NEED_MORE answer gets the rest of the text. Any other code from the first piece
    // becomes the result as it is.
    if (r.code == JS_NEED_MORE) r.code = JS_LoadScript(unit, &cursor, script.data() + script.size(), 0);
    // On a syntax error nothing is run, so r keeps the load code and a default text. Whole loads
    // must report the same pair.
    if (r.code == JS_PARSED) r = host.Evaluate(unit);
    // The unit is deleted only after Evaluate has returned the finished result.
    JS_DeleteScript(unit);
    return r;
}

}  // namespace

// Each entry point given a null handle returns JS_NULL_HANDLE or null, and each delete accepts
// null.
TEST(ScriptInterface, NullHandles) {
    TestHost host;
    const char* text = "x";
    const char* cursor = text;
    EXPECT_EQ(JS_LoadScript(nullptr, &cursor, text + 1, 0), JS_NULL_HANDLE);
    // The result pointer starts non-null, so the check below shows that JS_Evaluate clears it even
    // when it refuses.
    const char* result = "stale";
    EXPECT_EQ(JS_Evaluate(nullptr, &result), JS_NULL_HANDLE);
    EXPECT_EQ(result, nullptr);
    JS_DeleteScript(nullptr);
    JS_DeleteEvalContext(nullptr);
    JS_DeleteObject(nullptr);
    EXPECT_EQ(JS_NewInstance(nullptr), nullptr);
    EXPECT_EQ(JS_CreateEvalContext(nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(JS_GetObjectByName(nullptr, "x"), nullptr);
    EXPECT_EQ(JS_GetObjectStringValue(nullptr, 1, 1), nullptr);
    EXPECT_EQ(JS_GetObjectHandleValue(nullptr, 1, 1), nullptr);
    EXPECT_EQ(JS_GetStringValue(nullptr), nullptr);
    EXPECT_EQ(JS_AddObjectIdx(nullptr, 63, 10, 0, 5, nullptr), nullptr);
    EXPECT_EQ(JS_CreateObject(99, 1, nullptr), nullptr);
    JS_Value* alert = JS_GetObjectByName(host.Window(), "alert");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(JS_CreateEvalContext(host.Window(), nullptr, alert, host.Window()), nullptr);  // no body to run
}

// A piece ending in a digit cannot end the number, so the loader stops before that digit and
// leaves it to the caller.
TEST(ScriptInterface, ChunkEndingInsideANumber) {
    TestHost host;
    JS_Script* unit = JS_CreateScript(nullptr);
    const std::string first = "x = 1";
    const char* cursor = first.data();
    EXPECT_EQ(JS_LoadScript(unit, &cursor, first.data() + first.size(), 1), JS_NEED_MORE);
    // The cursor stops at offset 4, just before '1'. The next piece is a fresh buffer that does
    // not repeat that digit, so the script becomes x = 1; and the result is 1, not 11.
    EXPECT_EQ(cursor, first.data() + 4);
    const std::string rest = "1;";
    cursor = rest.data();
    EXPECT_EQ(JS_LoadScript(unit, &cursor, rest.data() + rest.size(), 0), JS_PARSED);
    const RunResult r = host.Evaluate(unit);
    EXPECT_EQ(r.code, 1789);
    EXPECT_EQ(r.text, "1");
    JS_DeleteScript(unit);
}

// An expression evaluated while its unit still needs text, then completed by the next piece: the
// evaluator sees the completed tree.
TEST(ScriptInterface, ExpressionCompletedAfterAnEvaluation) {
    TestHost host;
    ASSERT_EQ(host.Run("a = 1; function b(x) { return x * 10 }").code, 1789);
    JS_Script* unit = JS_CreateScript(nullptr);
    const std::string first = "a + b ";
    const char* cursor = first.data();
    EXPECT_EQ(JS_LoadScript(unit, &cursor, first.data() + first.size(), 1), JS_NEED_MORE);
    // All six bytes are taken: the trailing space ends the name b, and nothing is left to present
    // again.
    EXPECT_EQ(cursor, first.data() + first.size());
    EXPECT_EQ(host.Evaluate(unit).text, "-2147483647");  // a function is no number
    const std::string rest = "(5)";
    cursor = rest.data();
    EXPECT_EQ(JS_LoadScript(unit, &cursor, rest.data() + rest.size(), 0), JS_PARSED);
    // The completed text is a + b(5), so 1 + 5 * 10 gives 51. The earlier evaluation did not fix
    // the tree at its unfinished form.
    EXPECT_EQ(host.Evaluate(unit).text, "51");
    JS_DeleteScript(unit);
}

// Every script cut at every byte into two pieces gives the code and result of a one-piece load.
TEST(ScriptInterface, SplitLoadsGiveTheSameResults) {
    // Each script puts cuts inside a different kind of token: keywords, strings with escaped
    // quotes, hex and exponent numbers, block, line and <!-- comments, and one syntax error
    // ("+*").
    const char* scripts[] = {
        "function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2) } fib(10)",
        "s = ''; for (i = 0; i < 4; i++) { s += 'ab\\'' + i } s",
        "x = 0x1F >>> 1; y = 1.5e1; /* c */ x + y // end",
        "a = 1 +* 2",
        "q = 1 < 2",
        "function O() { this.a = 1; this.b = 'x' } o = new O; s = ''; for (var k in o) s += k + o[k]; s",
        "var a = 1, b, c = 'q\\tr'; with (Math) { b = floor(2.7) } <!-- old comment\n a + b + c",
        "x = 7; x %= 4; y = x > 2 ? 'big' : 'small'; if (y == 'big') z = -x; else z = ~x; z",
        "n = new Array(3).length + new Date(96, 0, 1).getYear(); n * 2 - (n + 1) % 4",
    };
    for (const char* script : scripts) {
        TestHost host;
        const RunResult whole = host.Run(script);
        // The cut runs up to and including strlen, so both an empty first piece and an empty last
        // piece are tried.
        for (size_t cut = 0; cut <= std::strlen(script); ++cut) {
            // Each cut gets a fresh host, because globals left by one run (s, n, x) would change
            // the next run's result.
            TestHost splitHost;
            const RunResult split = RunSplit(splitHost, script, cut);
            EXPECT_EQ(split.code, whole.code) << script << " cut at " << cut;
            EXPECT_EQ(split.text, whole.text) << script << " cut at " << cut;
            // Equal error counts mean a split load reports a syntax error once, not once per
            // piece.
            EXPECT_EQ(splitHost.errors.size(), host.errors.size()) << script << " cut at " << cut;
        }
    }
}

TEST(ScriptInterface, SyntaxErrorIsReportedOnce) {
    TestHost host;
    // The text ends inside the parentheses, so the final load fails.
    const RunResult r = host.Run("x = (1 +");
    EXPECT_EQ(r.code, JS_SYNTAX_ERROR);
    ASSERT_EQ(host.errors.size(), 1u);
    // Syntax errors come with handle 0, unlike run-time errors, which carry the globals handle
    // (see RunTimeErrorsCarryTheGlobalsHandle).
    EXPECT_EQ(host.errors[0].handle, 0);
    EXPECT_EQ(host.errors[0].code, 1000);
}

TEST(ScriptInterface, FinishedAndFailedContexts) {
    TestHost host;
    const std::string ok = "1 + 1";
    JS_Script* unit = TestHost::Load(ok);
    ASSERT_NE(unit, nullptr);
    JS_Context* context = JS_CreateEvalContext(host.Window(), unit, nullptr, host.Window());
    EXPECT_EQ(host.Evaluate(context).code, 1789);
    const char* text = nullptr;
    // A finished context refuses further evaluation, leaves the text null and reports one error
    // with empty text.
    EXPECT_EQ(JS_Evaluate(context, &text), JS_RUN_ERROR);  // nothing left to run
    EXPECT_EQ(text, nullptr);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0].text, "");
    JS_DeleteEvalContext(context);
    JS_DeleteScript(unit);

    // x.a is undefined, so reading .b from it fails at run time and x = 2 is never reached.
    const std::string bad = "x = 1; y = x.a.b; x = 2";

    unit = TestHost::Load(bad);

    ASSERT_NE(unit, nullptr);
    context = JS_CreateEvalContext(host.Window(), unit, nullptr, host.Window());
    EXPECT_EQ(host.Evaluate(context).code, JS_RUN_ERROR);
    EXPECT_EQ(JS_Evaluate(context, &text), JS_RUN_ERROR);  // not run again, not reported again
    // One error comes from the extra call on the finished context and one from x.a.b. The repeated
    // call on the failed context adds none.
    EXPECT_EQ(host.errors.size(), 2u);
    JS_DeleteEvalContext(context);
    JS_DeleteScript(unit);
}

// A host may keep the text of a string result: later evaluations, deleted contexts and results of
// every kind leave it as it was. A number's text is shared by all number results.
TEST(ScriptInterface, ResultTextsOutliveLaterEvaluations) {
    TestHost host;
    std::vector<std::pair<const char*, std::string>> kept;
    const char* number = nullptr;
    // Scripts of string, number, boolean and object results follow one another, and 'first' + 1
    // appears twice.
    for (const char* script : {"'first' + 1", "s = 'x'; for (i = 0; i < 12; i++) s += s; s", "1 + 1",
                               "'first' + 1", "'last'", "1 < 2", "new Object", "3 * 3"}) {
        JS_Script* unit = TestHost::Load(script);
        ASSERT_NE(unit, nullptr) << script;
        JS_Context* context = JS_CreateEvalContext(host.Window(), unit, nullptr, host.Window());
        const char* text = nullptr;
        int code;
        // Loop until the context stops suspending, because a long run such as the 12-step doubling
        // may hand control back in between.
        do code = JS_Evaluate(context, &text);
        while (code == JS_SUSPENDED);
        JS_DeleteEvalContext(context);
        JS_DeleteScript(unit);
        ASSERT_NE(text, nullptr) << script;
        // The cast keeps isdigit defined for chars with the high bit set. Only the newest number
        // text is kept ("2" then "9"); every other text is copied, with its pointer, to be checked
        // at the end.
        if (std::isdigit(static_cast<unsigned char>(text[0]))) number = text;
        else kept.emplace_back(text, text);
    }
    for (const auto& [text, copy] : kept) EXPECT_EQ(std::string(text), copy);
    EXPECT_EQ(kept[0].first, kept[2].first);  // one text kept once
    // One character doubled 12 times gives 2^12 = 4096 characters.
    EXPECT_EQ(kept[1].second.size(), 4096u);
    EXPECT_EQ(std::string(number), "9");
}

TEST(ScriptInterface, EventHandlers) {
    TestHost host;
    const std::string text = "x = 5; return x + 1";
    // An event handler body may use return. Its result comes from running the handler value, with
    // no unit or context made by the host.
    JS_Value* handler = JS_LoadEventHandler(7, text.data(), int(text.size()), host.Window());
    ASSERT_NE(handler, nullptr);
    const RunResult r = host.Evaluate(nullptr, handler);
    EXPECT_EQ(r.code, 1789);
    // The handler sets x to 5 and returns 5 + 1.
    EXPECT_EQ(r.text, "6");
    JS_DeleteObject(handler);
    EXPECT_TRUE(host.errors.empty());

    const std::string broken = "x = (";
    // A handler that does not parse gives no value and reports the same error code as a failed
    // script load.
    EXPECT_EQ(JS_LoadEventHandler(8, broken.data(), int(broken.size()), host.Window()), nullptr);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0].code, 1000);
}

TEST(ScriptInterface, ReadingValuesBack) {
    TestHost host;
    host.Run("a = 1; b = 'two'; function O() { this.k = 3 } o = new O");
    // Names are numbered from 1 in order of creation: O is 1, a is 2, b is 3 and o is 4.
    EXPECT_STREQ(JS_GetObjectStringValue(host.Window(), 3, 1), "two");  // O is hoisted first
    // Index 0 and an index past the last name both give null.
    EXPECT_EQ(JS_GetObjectStringValue(host.Window(), 0, 1), nullptr);
    EXPECT_EQ(JS_GetObjectStringValue(host.Window(), 99, 1), nullptr);
    JS_Value* b = JS_GetObjectByName(host.Window(), "b");
    EXPECT_STREQ(JS_GetStringValue(b), "two");
    EXPECT_EQ(JS_GetObjectHandleValue(host.Window(), 3, 1), nullptr);  // not an object
    // Index 4 is o. Its own first property, k, reads back as the text "3", and the handle it
    // returns is released below.
    JS_Value* o = JS_GetObjectHandleValue(host.Window(), 4, 1);
    ASSERT_NE(o, nullptr);
    EXPECT_STREQ(JS_GetObjectStringValue(o, 1, 1), "3");
    JS_DeleteObject(o);
}

// A host that deletes what it got back never destroys what the library still uses.
TEST(ScriptInterface, HostReferencesAreCounted) {
    TestHost host;
    host.Run("b = 'text'; n = 5");
    for (const char* name : {"b", "n"}) {
        // Each JS_NewInstance adds a host reference, tried on both a string and a number value.
        // Deleting both references must leave the library's own reference in place.
        JS_Value* v = JS_NewInstance(JS_GetObjectByName(host.Window(), name));
        JS_Value* again = JS_NewInstance(v);
        JS_DeleteObject(v);
        JS_DeleteObject(again);
    }
    // Both values survive the deletes, so concatenation gives "text5".
    EXPECT_EQ(host.Run("b + n").text, "text5");
}

// A nested evaluation of the busy context is refused; deleting it from a callback waits until it returns.
TEST(ScriptInterface, ReentryFromACallback) {
    // The callbacks are captureless lambdas turned into C function pointers, so shared state lives
    // in statics.
    static JS_Context* running = nullptr;
    static int nestedCode = 0;
    TestHost host;
    // The callback runs while the context is still inside JS_Evaluate. The nested call is refused,
    // and the delete waits until the outer call returns.
    JS_ErrorCallback onError = [](JS_Handle, int, const char*) {
        const char* text = nullptr;
        nestedCode = JS_Evaluate(running, &text);
        JS_DeleteEvalContext(running);
    };
    // Only the error callback is registered here; every other slot is null.
    JS_Init(nullptr, nullptr, nullptr, nullptr, nullptr, onError);
    JS_Value* window = JS_CreateObject(0, 1, nullptr);
    const std::string text = "x = nothing.field";
    JS_Script* unit = TestHost::Load(text);
    ASSERT_NE(unit, nullptr);
    running = JS_CreateEvalContext(window, unit, nullptr, window);
    const char* result = nullptr;
    // The outer call still returns its own run error after the callback has asked for deletion,
    // and the test does not delete the context again.
    EXPECT_EQ(JS_Evaluate(running, &result), JS_RUN_ERROR);
    EXPECT_EQ(nestedCode, JS_SUSPENDED);
    JS_DeleteScript(unit);
    JS_DeleteObject(window);
}

// A property callback may run another context to its end; the running one then carries on.
TEST(ScriptInterface, AnotherContextRunsInsideACallback) {
    static JS_Context* other = nullptr;
    static int nestedCode = 0;
    static std::string nestedText;
    TestHost host;
    // Assigning status reaches this set callback. It runs the other context to its end and gives
    // the text back unchanged.
    JS_SetPropertyCallback onSet = [](JS_Handle, int, int, const char* text, JS_Value*, int) {
        const char* result = nullptr;
        nestedCode = JS_Evaluate(other, &result);
        nestedText = result ? result : "(none)";
        return text;
    };
    JS_Init(nullptr, nullptr, onSet, nullptr, nullptr, nullptr);
    JS_Value* window = JS_CreateObject(0, 1, nullptr);
    JS_Script* inner = TestHost::Load("y = 2; y * 21");
    JS_Script* outer = TestHost::Load("x = 5; status = 'busy'; x + y");
    ASSERT_NE(inner, nullptr);
    ASSERT_NE(outer, nullptr);
    other = JS_CreateEvalContext(window, inner, nullptr, window);
    JS_Context* running = JS_CreateEvalContext(window, outer, nullptr, window);
    const char* result = nullptr;
    // The inner run sets y to 2 on the same window, so the outer x + y gives 5 + 2 = 7.
    EXPECT_EQ(JS_Evaluate(running, &result), JS_DONE);
    ASSERT_NE(result, nullptr);
    EXPECT_STREQ(result, "7");
    EXPECT_EQ(nestedCode, JS_DONE);
    EXPECT_EQ(nestedText, "42");
    JS_DeleteEvalContext(running);
    JS_DeleteEvalContext(other);
    JS_DeleteScript(outer);
    JS_DeleteScript(inner);
    JS_DeleteObject(window);
}

namespace {

// Each host allocation goes into its own block, and each request size is recorded in order. Blocks
// are freed only when the Arena goes, so it must outlive every unit that uses it.
struct Arena {
    std::vector<std::unique_ptr<char[]>> blocks;
    std::vector<size_t> sizes;
};

// data is the host data pointer given when the unit was loaded.
void* ArenaAlloc(void* data, size_t size) {
    auto* arena = static_cast<Arena*>(data);
    arena->blocks.emplace_back(new char[size]);
    arena->sizes.push_back(size);
    return arena->blocks.back().get();
}

}  // namespace

// Nodes of a unit with host data come from the host; its functions lose their body when it is deleted.
TEST(ScriptInterface, UnitWithHostData) {
    TestHost host;
    JS_Init(nullptr, nullptr, nullptr, nullptr, ArenaAlloc, nullptr);
    JS_Value* window = JS_CreateObject(0, 1, nullptr);
    Arena arena;
    const std::string text = "function f() { return 'body' } abc = f()";
    JS_Script* unit = TestHost::Load(text, &arena);
    ASSERT_NE(unit, nullptr);
    // One request per node, all of one size, and one of length + 1 per text: f, body, abc, f.
    const size_t nodeSize = *std::max_element(arena.sizes.begin(), arena.sizes.end());
    std::vector<size_t> texts;
    for (size_t s : arena.sizes)
        if (s != nodeSize) texts.push_back(s);
    EXPECT_EQ(texts, (std::vector<size_t>{2, 5, 4, 2}));
    // More than ten requests show that the nodes, not just the texts, came from the arena.
    EXPECT_GT(arena.sizes.size(), 10u);
    JS_Context* context = JS_CreateEvalContext(window, unit, nullptr, window);
    const char* result = nullptr;
    EXPECT_EQ(JS_Evaluate(context, &result), 1789);
    EXPECT_STREQ(result, "body");
    JS_DeleteEvalContext(context);
    JS_DeleteScript(unit);

    const std::string call = "typeof f()";

    // The caller is loaded without host data, but f was defined by the deleted unit, so calling it
    // gives undefined.
    JS_Script* caller = TestHost::Load(call);

    ASSERT_NE(caller, nullptr);
    context = JS_CreateEvalContext(window, caller, nullptr, window);
    EXPECT_EQ(JS_Evaluate(context, &result), 1789);
    EXPECT_STREQ(result, "undefined");
    JS_DeleteEvalContext(context);
    JS_DeleteScript(caller);
    JS_DeleteObject(window);
}

// Objects the host still holds after JS_Destroy are released safely.
TEST(ScriptInterface, ObjectsOutliveTheLibrary) {
    JS_Value* window;
    {
        TestHost host;
        host.Run("function O() { this.s = 'x' } o = new O; n = 1");
        // The extra reference keeps window alive after the host that made it is gone. It is
        // released only once the scope has ended.
        window = JS_NewInstance(host.Window());
    }
    JS_DeleteObject(window);
    TestHost again;
    // A new host must still work after that late release.
    EXPECT_EQ(again.Run("1 + 2").text, "3");
}

TEST(ScriptInterface, HostObjectsBoundAndReadBack) {
    TestHost host;
    JS_Value* document = JS_CreateObject(1, 2, host.Window());
    ASSERT_NE(document, nullptr);
    JS_Value* form = JS_AddObjectIdx(document, 63, 10, 0, 5, nullptr);  // document.forms
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(JS_AddObjectIdx(document, 24, 10, 0, 6, nullptr), nullptr);  // name: no collection
    JS_Value* forms = JS_GetObjectHandleValue(document, 63, 0);
    ASSERT_NE(forms, nullptr);
    JS_Value* first = JS_GetObjectHandleValue(forms, 1, 1);
    // The collection's first entry is the very handle JS_AddObjectIdx returned.
    EXPECT_EQ(first, form);
    // first and form are one pointer, deleted twice. Each lookup must therefore have handed out
    // its own counted reference.
    for (JS_Value* v : {first, forms, form, document}) JS_DeleteObject(v);
}

TEST(ScriptInterface, RunTimeErrorsCarryTheGlobalsHandle) {
    TestHost host;
    host.Run("x = nothing.field");
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0].handle, 1);
    // The error text is the expression that failed.
    EXPECT_EQ(host.errors[0].text, "nothing.field");
}

// While a modal host method runs, every evaluation is asked to come back later.
TEST(ScriptInterface, EvaluationDuringAModalMethodIsRefused) {
    static JS_Context* other = nullptr;
    static int nestedCode = 0;
    TestHost host;
    JS_Script* unit = TestHost::Load("1");
    other = JS_CreateEvalContext(host.Window(), unit, nullptr, host.Window());
    // alert runs this host method. Evaluating another context from inside it must come back as
    // JS_SUSPENDED.
    host.onHostMethod = [](TestHost&, int) {
        const char* result = nullptr;
        nestedCode = JS_Evaluate(other, &result);
    };
    host.Run("alert('hi')");
    EXPECT_EQ(nestedCode, JS_SUSPENDED);
    EXPECT_EQ(host.alerts, std::vector<std::string>{"hi"});
    // The refused context is unharmed and runs normally afterwards.
    EXPECT_EQ(host.Evaluate(other).text, "1");
    JS_DeleteEvalContext(other);
    JS_DeleteScript(unit);
}

// A suspended context keeps its unit; a unit with host data that was deleted stops it with an error.
TEST(ScriptInterface, DeletingAScriptUnderAContext) {
    TestHost host;
    // 5000 iterations are enough for the first evaluation to suspend before the end.
    const std::string text = "i = 0; while (i < 5000) i++; i";
    JS_Script* unit = TestHost::Load(text);
    ASSERT_NE(unit, nullptr);
    JS_Context* context = JS_CreateEvalContext(host.Window(), unit, nullptr, host.Window());
    const char* result = nullptr;
    EXPECT_EQ(JS_Evaluate(context, &result), JS_SUSPENDED);
    // Deleting the unit of a suspended context does not stop it; the run still finishes at 5000.
    JS_DeleteScript(unit);
    EXPECT_EQ(host.Evaluate(context).text, "5000");
    JS_DeleteEvalContext(context);

    Arena arena;
    JS_Init(nullptr, nullptr, nullptr, nullptr, ArenaAlloc, nullptr);
    JS_Value* window = JS_CreateObject(0, 1, nullptr);
    unit = TestHost::Load(text, &arena);
    ASSERT_NE(unit, nullptr);
    context = JS_CreateEvalContext(window, unit, nullptr, window);
    EXPECT_EQ(JS_Evaluate(context, &result), JS_SUSPENDED);
    // With host data, the unit's nodes belong to the host, so the context resumes only to stop
    // with a run error.
    JS_DeleteScript(unit);
    EXPECT_EQ(JS_Evaluate(context, &result), JS_RUN_ERROR);
    JS_DeleteEvalContext(context);
    JS_DeleteObject(window);
}

// A unit run on one window, then on others, reads and writes each window's own names, also when a
// window is deleted and a new one may take its memory.
TEST(ScriptInterface, OneUnitOnSeveralWindows) {
    TestHost host;
    // Each window starts with n undefined, and undefined == null holds, so the first run on a
    // window gives 1.
    JS_Script* unit = TestHost::Load("if (n == null) n = 0; n = n + 1; n");
    ASSERT_NE(unit, nullptr);
    const auto runOn = [&](JS_Value* window) {
        JS_Context* context = JS_CreateEvalContext(window, unit, nullptr, window);
        const char* text = nullptr;
        int code;
        do code = JS_Evaluate(context, &text);
        while (code == JS_SUSPENDED);
        // Any end other than JS_DONE with a text shows as "fails".
        const std::string shown = code == JS_DONE && text ? text : "fails";
        JS_DeleteEvalContext(context);
        return shown;
    };
    EXPECT_EQ(runOn(host.Window()), "1");
    EXPECT_EQ(runOn(host.Window()), "2");
    // A second window keeps its own n, and the first window then carries on from 2 to 3.
    JS_Value* other = JS_CreateObject(0, 7, nullptr);
    EXPECT_EQ(runOn(other), "1");
    EXPECT_EQ(runOn(host.Window()), "3");
    JS_DeleteObject(other);
    // New windows made after the delete may reuse its memory. Each must still start from 1, with
    // no names left over from the deleted one.
    for (JS_Handle handle = 8; handle < 12; ++handle) {
        JS_Value* next = JS_CreateObject(0, handle, nullptr);
        EXPECT_EQ(runOn(next), "1");
        EXPECT_EQ(runOn(next), "2");
        JS_DeleteObject(next);
    }
    // The first window's n is untouched by the others: 3 becomes 4.
    EXPECT_EQ(runOn(host.Window()), "4");
    JS_DeleteScript(unit);
}
