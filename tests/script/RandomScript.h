// Random token soup for robustness tests.
#pragma once
#include <iterator>
#include <random>
#include <string>

inline const char* const kPieces[] = {
    "a", "b", "f", "o", "x", "1", "0x1F", "017", "2.5", "'s'", "\"t\\n\"", "(", ")", "[", "]", "{", "}",
    ",", ";", ":", "?", ".", "+", "-", "*", "/", "%", "=", "+=", "-=", "==", "!=", "<", ">>>", "&&", "||",
    "!", "~", "++", "--", "&", "|", "^", "<<=", "new", "var", "if", "else", "while", "for", "in", "with",
    "function", "return", "break", "continue", "typeof", "void", "this", "null", "true", "false", " ",
    "\n", "/*c*/", "//c\n", "#", "'", "\\",
};

inline std::string RandomScript(std::mt19937& random) {
    std::uniform_int_distribution<size_t> piece(0, std::size(kPieces) - 1);
    std::uniform_int_distribution<int> length(1, 40);
    std::string s;
    for (int n = length(random); n > 0; --n) {
        s += kPieces[piece(random)];
        s += ' ';
    }
    return s;
}

