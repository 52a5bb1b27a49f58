// A host written from QVNJS32.h alone: each promise of the header, as a host relies on it.
#include "QVNJS32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

constexpr JS_Handle kWindowHandle = 1;
constexpr int kStatus = 101;  // name id of window.status

// The host: a window whose `status` it serves from a buffer of its own, host methods with set
// answers, and a hook that runs inside the host method callback.
class ContractHost {
public:
    // The callbacks are static and reach the host through current, so it is set before JS_Init; a
    // second live host would take every callback over.
    ContractHost() {
        current = this;
        // The second and fifth callbacks are left null; this host serves only property reads,
        // writes, host methods and errors.
        JS_Init(GetProperty, nullptr, SetProperty, HostMethod, nullptr, Error);
        window = JS_CreateObject(0, kWindowHandle, nullptr);
    }
    ~ContractHost() {
        // Objects the host holds are deleted before JS_Destroy ends the library's state.
        JS_DeleteObject(opened);
        JS_DeleteObject(window);
        JS_Destroy();
        current = nullptr;
    }

    // The whole text goes in as one piece with the last-piece flag 0, so anything short of
    // JS_PARSED fails the test.
    JS_Context* Context(const std::string& text) {
        JS_Script* unit = JS_CreateScript(nullptr);
        const char* cursor = text.data();
        EXPECT_EQ(JS_LoadScript(unit, &cursor, text.data() + text.size(), 0), JS_PARSED) << text;
        JS_Context* context = JS_CreateEvalContext(window, unit, nullptr, window);
        JS_DeleteScript(unit);  // the context holds it
        return context;
    }

    // Evaluates to the end; the text as handed out.
    int Run(JS_Context* context, const char** text) {
        int code;
        // JS_SUSPENDED ends one slice, and the same context resumes on the next call; any other
        // code ends the loop and is returned.
        do code = JS_Evaluate(context, text);
        while (code == JS_SUSPENDED);
        return code;
    }

    // The text is copied before the context is deleted, and "(null)" stands for no text, so tests
    // can compare plain strings.
    std::string RunText(const std::string& script) {
        JS_Context* context = Context(script);
        const char* text = nullptr;
        Run(context, &text);
        std::string copy = text ? text : "(null)";
        JS_DeleteEvalContext(context);
        return copy;
    }

    JS_Value* window = nullptr;
    JS_Value* opened = nullptr;  // what window.open gives; the host holds it
    char status[32] = "first";
    char writeAnswer[32] = "";
    char promptAnswer[32] = "typed";
    intptr_t confirmAnswer = 1;
    intptr_t closedAnswer = 0;
    std::function<void(int nativeId)> during;
    int errors = 0;

private:
    // Only kStatus is answered, by pointing text at the host's own buffer; every other name id
    // gets 3.
    static int GetProperty(JS_Handle, int nameId, int, char** text, int*, int*) {
        if (nameId != kStatus) return 3;
        *text = current->status;
        return 0;
    }
    // The answer is built in writeAnswer, so status = 'x' yields "set x" as the assignment's
    // value.
    static const char* SetProperty(JS_Handle, int, int, const char* text, JS_Value*, int) {
        std::snprintf(current->writeAnswer, sizeof current->writeAnswer, "set %s", text ? text : "");
        return current->writeAnswer;
    }
    // The during hook runs before the answer is chosen, so tests can act from inside the callback.
    // The tests show 1000 as alert, 1001 as blur, 1004 as confirm, 1005 as focus, 1006 as open,
    // 1007 as prompt, 1009 as setTimeout and 500 as closed.
    static intptr_t HostMethod(JS_Handle, JS_Handle, int nativeId, JS_Value*, intptr_t* out1, intptr_t* out2) {
        ContractHost& host = *current;
        if (host.during) host.during(nativeId);
        switch (nativeId) {
            case 500: return host.closedAnswer;
            case 1004: return host.confirmAnswer;
            case 1006:
                // The object is made once and then reused, so every open() gives the same pointer
                // and "w == open()" is true.
                if (!host.opened) host.opened = JS_CreateObject(0, 7, nullptr);
                return reinterpret_cast<intptr_t>(host.opened);
            // prompt's answer goes out through out1 as a pointer to the host buffer, with 0 as the
            // return value.
            case 1007: *out1 = reinterpret_cast<intptr_t>(host.promptAnswer); return 0;
            // setTimeout's answer goes through out2, which the script sees as 7.
            case 1009: *out2 = 7; return 0;
            default: return 0;
        }
    }
    // Counts error callbacks; the last test expects exactly one.
    static void Error(JS_Handle, int, const char*) { ++current->errors; }

    static ContractHost* current;
};

ContractHost* ContractHost::current = nullptr;

}  // namespace

TEST(HeaderContract, AResultTextOutlivesItsContext) {
    ContractHost host;
    // The context is deleted before text is read, so the pointer handed out must not belong to the
    // context.
    JS_Context* first = host.Context("'ab' + 'cd'");
    const char* text = nullptr;
    ASSERT_EQ(host.Run(first, &text), JS_DONE);
    JS_DeleteEvalContext(first);
    JS_Value* window = JS_GetObjectByName(host.window, "window");
    EXPECT_NE(JS_GetStringValue(window), nullptr);  // other calls leave the text alone too
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "abcd");
}

TEST(HeaderContract, ObjectsByNameAreBorrowed) {
    ContractHost host;
    EXPECT_EQ(host.RunText("o = new Object; o.k = 'v'; a = new Array(3); 0"), "0");
    JS_Value* o = JS_GetObjectByName(host.window, "o");
    ASSERT_NE(o, nullptr);
    EXPECT_STREQ(JS_GetObjectStringValue(o, 1, 1), "v");
    JS_Value* a = JS_GetObjectByName(host.window, "a");
    JS_Value* length = JS_GetObjectByName(a, "length");  // made for the answer
    EXPECT_STREQ(JS_GetStringValue(length), "3");

    // JS_NewInstance gives the host its own reference, which outlives the script dropping o and
    // must be deleted by the host.
    JS_Value* kept = JS_NewInstance(JS_GetObjectByName(host.window, "o"));  // kept past the script
    EXPECT_EQ(host.RunText("o = 0"), "0");
    EXPECT_STREQ(JS_GetObjectStringValue(kept, 1, 1), "v");
    JS_DeleteObject(kept);
}  // nothing is given back for the borrowed handles, and nothing leaks

TEST(HeaderContract, PiecesAreResentFromTheCursor) {
    ContractHost host;
    const std::string script = "x = 12345; y = 'a b c'; z = x + 1; z";
    JS_Script* unit = JS_CreateScript(nullptr);
    std::string pending;
    // The 36-character script goes in as twelve 3-character pieces; only the piece at offset 33
    // (33 + 3 >= 36) is sent with the flag 0.
    for (size_t at = 0; at < script.size(); at += 3) {
        pending += script.substr(at, 3);
        const bool last = at + 3 >= script.size();
        const char* cursor = pending.data();
        const int code = JS_LoadScript(unit, &cursor, pending.data() + pending.size(), last ? 0 : 1);
        ASSERT_EQ(code, last ? JS_PARSED : JS_NEED_MORE) << "after " << pending;
        // Only the part before the cursor is erased; the unconsumed tail is sent again, ahead of
        // the next piece.
        pending.erase(0, size_t(cursor - pending.data()));
    }
    JS_Context* context = JS_CreateEvalContext(host.window, unit, nullptr, host.window);
    const char* text = nullptr;
    EXPECT_EQ(host.Run(context, &text), JS_DONE);
    // The value of the last expression z, 12345 + 1.
    EXPECT_STREQ(text, "12346");
    JS_DeleteEvalContext(context);
    JS_DeleteScript(unit);
}

TEST(HeaderContract, HostMethodAnswersByNativeId) {
    ContractHost host;
    EXPECT_EQ(host.RunText("confirm('ok?')"), "true");
    host.confirmAnswer = 0;
    EXPECT_EQ(host.RunText("confirm('ok?')"), "false");
    EXPECT_EQ(host.RunText("setTimeout('x', 10)"), "7");
    // A closed answer of 0 reads as true and 1 as false, the reverse of confirm.
    EXPECT_EQ(host.RunText("closed"), "true");
    host.closedAnswer = 1;
    EXPECT_EQ(host.RunText("closed"), "false");
    EXPECT_EQ(host.RunText("w = open(); w == open()"), "true");
    EXPECT_EQ(host.RunText("w = 0"), "0");  // the script lets go; the host's reference stays
    // The host's pointer from the first open() still answers after the script has let go of w.
    EXPECT_NE(JS_GetStringValue(host.opened), nullptr);
    EXPECT_EQ(host.RunText("typeof open()"), "object");
}

TEST(HeaderContract, TextsFromCallbacksAreCopiedAtOnce) {
    ContractHost host;
    host.during = [&](int nativeId) {
        // Whatever the library read from these buffers earlier has to be its own copy by now.
        if (nativeId != 1001) return;  // blur: the host reuses its buffers
        std::strcpy(host.status, "later");
        std::strcpy(host.writeAnswer, "later");
        std::strcpy(host.promptAnswer, "later");
    };
    // a is "first" from GetProperty, b is "set x" from SetProperty, c is "typed" through out1, and
    // none of them sees "later".
    EXPECT_EQ(host.RunText("a = status; b = (status = 'x'); c = prompt('?'); blur(); a + ' ' + b + ' ' + c"),
              "first set x typed");
}

TEST(HeaderContract, CallsFromInsideACallback) {
    ContractHost host;
    JS_Context* running = host.Context("focus(); 'outer'");
    JS_Context* other = host.Context("'inner'");
    int sameCode = 0, otherCode = 0;
    std::string otherText;
    void* reinit = &host;
    host.during = [&](int nativeId) {
        if (nativeId != 1005) return;
        const char* text = nullptr;
        // Re-entering the context that is already running only gets JS_SUSPENDED, while another
        // context runs to its end inside the callback.
        sameCode = JS_Evaluate(running, &text);
        otherCode = JS_Evaluate(other, &text);
        otherText = text ? text : "(null)";
        // A nested JS_Init is expected to be refused with null, and the nested JS_Destroy is
        // expected to leave the running library as it was.
        reinit = JS_Init(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        JS_Destroy();
    };
    const char* text = nullptr;
    EXPECT_EQ(host.Run(running, &text), JS_DONE);
    EXPECT_STREQ(text, "outer");
    EXPECT_EQ(sameCode, JS_SUSPENDED);
    EXPECT_EQ(otherCode, JS_DONE);
    EXPECT_EQ(otherText, "inner");
    EXPECT_EQ(reinit, nullptr);                  // refused
    EXPECT_EQ(host.RunText("1 + 1"), "2");       // the library was left as it was
    JS_DeleteEvalContext(running);
    JS_DeleteEvalContext(other);
}

TEST(HeaderContract, NothingRunsDuringAModalMethod) {
    ContractHost host;
    JS_Context* other = host.Context("'inner'");
    int codes[3] = {};
    host.during = [&](int nativeId) {
        const char* text = nullptr;
        // During alert, confirm and prompt, each attempt to run another context must come back
        // JS_SUSPENDED.
        if (nativeId == 1000) codes[0] = JS_Evaluate(other, &text);
        if (nativeId == 1004) codes[1] = JS_Evaluate(other, &text);
        if (nativeId == 1007) codes[2] = JS_Evaluate(other, &text);
    };
    EXPECT_EQ(host.RunText("alert('a'); confirm('b'); prompt('c'); 1"), "1");
    for (int code : codes) EXPECT_EQ(code, JS_SUSPENDED);
    const char* text = nullptr;
    EXPECT_EQ(host.Run(other, &text), JS_DONE);  // and runs afterwards
    JS_DeleteEvalContext(other);
}

TEST(HeaderContract, DeletingTheRunningContextIsDeferred) {
    ContractHost host;
    JS_Context* running = host.Context("focus(); x = 'done'");
    host.during = [&](int) { JS_DeleteEvalContext(running); };
    // text starts non-null, so the later check proves the call wrote null.
    const char* text = "stale";
    // The delete requested inside focus() waits until the script finishes; the call still returns
    // JS_DONE, but with no text.
    EXPECT_EQ(JS_Evaluate(running, &text), JS_DONE);
    EXPECT_EQ(text, nullptr);
    host.during = nullptr;
    // The test never deletes running itself, because the deferred delete already freed it.
    EXPECT_EQ(host.RunText("x"), "done");  // it ran to its end before it went
}

TEST(HeaderContract, EndlessLoopsAndLongStringsReturnEachSlice) {
    ContractHost host;
    JS_Context* context = host.Context("s = 'x'; while (1) { s += s; for (;;) ; }");
    const char* text = nullptr;
    // The inner for loop never ends, so each call must come back JS_SUSPENDED after a slice rather
    // than hang.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(JS_Evaluate(context, &text), JS_SUSPENDED);
    JS_DeleteEvalContext(context);
    context = host.Context("s = 'x'; while (1) s += s");
    int code;
    // s has 2^n characters after n doublings, so it passes 16 MiB (2^24) at the twenty-fifth
    // doubling.
    do code = JS_Evaluate(context, &text);
    while (code == JS_SUSPENDED);
    EXPECT_EQ(code, JS_RUN_ERROR);  // past 16 MiB
    // The overflow reaches the Error callback exactly once.
    EXPECT_EQ(host.errors, 1);
    JS_DeleteEvalContext(context);
}
