// Random token soup, loaded whole and in pieces and evaluated: the engine answers with codes, never
// with a crash, a hang or a leak.
#include "TestHost.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

const char* const kPieces[] = {
    "a", "b", "f", "o", "x", "1", "0x1F", "017", "2.5", "'s'", "\"t\\n\"", "(", ")", "[", "]", "{", "}",
    ",", ";", ":", "?", ".", "+", "-", "*", "/", "%", "=", "+=", "-=", "==", "!=", "<", ">>>", "&&", "||",
    "!", "~", "++", "--", "&", "|", "^", "<<=", "new", "var", "if", "else", "while", "for", "in", "with",
    "function", "return", "break", "continue", "typeof", "void", "this", "null", "true", "false", " ",
    "\n", "/*c*/", "//c\n", "#", "'", "\\",
};

std::string RandomScript(std::mt19937& random) {
    std::uniform_int_distribution<size_t> piece(0, std::size(kPieces) - 1);
    std::uniform_int_distribution<int> length(1, 40);
    std::string s;
    for (int n = length(random); n > 0; --n) {
        s += kPieces[piece(random)];
        s += ' ';
    }
    return s;
}

}  // namespace

TEST(Robustness, RandomScriptsGiveResultCodes) {
    std::mt19937 random(1234);
    TestHost host;
    host.maxCalls = 5;  // endless loops stay suspended
    host.Run("function f(a) { return a } function F() { this.v = 1 } o = new F; a = 1; b = 'b'; x = 2");
    for (int i = 0; i < 3000; ++i) {
        const std::string script = RandomScript(random);
        const ScriptResult r = host.Run(script);
        EXPECT_TRUE(r.code == JS_SYNTAX_ERROR || r.code == JS_RUN_ERROR || r.code == JS_DONE ||
                    r.code == JS_DONE_TRUE || r.code == JS_DONE_FALSE || r.code == JS_SUSPENDED)
            << script << " gave " << r.code;
    }
}
