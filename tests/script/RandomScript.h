// Random scripts for robustness tests: token soup, and programs that are well formed.
#pragma once
#include <iterator>
#include <random>
#include <string>

// A flat pool of fragments: keywords, operators, literals, comments and separators, plus a lone
// quote, hash and backslash. Drawn at random, they seldom line up into a program that parses.
inline const char* const kPieces[] = {
    "a", "b", "f", "o", "x", "1", "0x1F", "017", "2.5", "'s'", "\"t\\n\"", "(", ")", "[", "]", "{", "}",
    ",", ";", ":", "?", ".", "+", "-", "*", "/", "%", "=", "+=", "-=", "==", "!=", "<", ">>>", "&&", "||",
    "!", "~", "++", "--", "&", "|", "^", "<<=", "new", "var", "if", "else", "while", "for", "in", "with",
    "function", "return", "break", "continue", "typeof", "void", "this", "null", "true", "false", " ",
    "\n", "/*c*/", "//c\n", "#", "'", "\\",
};

// Draws 1 to 40 pieces uniformly with replacement and puts a space after each, so the result is
// never empty and always ends in a space. For example, a draw of 3 might give "if ( 0x1F ".
inline std::string RandomScript(std::mt19937& random) {
    // The upper bound comes from std::size, so a piece added to kPieces becomes a candidate with
    // no other change.
    std::uniform_int_distribution<size_t> piece(0, std::size(kPieces) - 1);
    std::uniform_int_distribution<int> length(1, 40);
    std::string s;
    for (int n = length(random); n > 0; --n) {
        s += kPieces[piece(random)];
        s += ' ';
    }
    return s;
}


// Well-formed programs over a few globals, an object o (property x), functions f(a, b), g(x) and a
// constructor F. They make no reference cycles, so nothing they make may leak.
class RandomProgram {
public:
    // Every choice comes from this one engine in call order, so equal seeds give equal sequences
    // of programs.
    explicit RandomProgram(unsigned seed) : random(seed) {}

    // The bodies of f and g are built with inFunction set, so they may contain return. The four
    // top-level statements are built without it, so case 9 of Statement gives an assignment from g
    // instead of a return.
    std::string Next() {
        std::string program = "function f(a, b) { " + Statement(3, false, true) + " return a } function g(x) { var c = 0; " +
                              Statement(3, false, true) + " return x } function F(v) { this.v = v } o = new F(1); c = 0; ";
        for (int k = 0; k < 4; ++k) program += Statement(3, false, false) + " ";
        return program;
    }

private:
    std::mt19937 random;

    // Uniform in [0, n - 1]; n must be at least 1.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
    std::string Variable() {
        static const char* const names[] = {"a", "b", "c", "i", "s", "q", "r"};
        // The 7 must match the size of names.
        return names[Pick(7)];
    }

    // A depth-zero expression. Pick(7) gives 0 to 6, and 6 falls to the default, a variable; case
    // 0 gives a number from 0 to 19.
    std::string Leaf() {
        switch (Pick(7)) {
        case 0: return std::to_string(Pick(20));
        case 1: return "'t" + std::to_string(Pick(3)) + "'";
        case 2: return "null";
        case 3: return "true";
        case 4: return "1.5";
        case 5: return "o.x";
        default: return Variable();
        }
    }

    // Each recursive call lowers depth by one. At depth 0 the result is a single leaf, so
    // Expression(2) nests operators at most two deep above its leaves.
    std::string Expression(int depth) {
        static const char* const ops[] = {"+", "-", "*", "/", "%", "<", ">", "==", "!=", "&&", "||", "&", "|",
                                          "^", "<<", ">>", ">>>", "<=", ">="};
        if (depth <= 0) return Leaf();
        // The operator is drawn before the switch even though only case 0 and the default use it,
        // so every call at depth of at least 1 uses up one draw for it.
        const std::string op = ops[Pick(19)];
        switch (Pick(12)) {
        case 0: return "(" + Expression(depth - 1) + " " + op + " " + Expression(depth - 1) + ")";
        case 1: return "-" + Expression(depth - 1);
        case 2: return "!" + Expression(depth - 1);
        case 3: return "~" + Expression(depth - 1);
        case 4: return "typeof " + Expression(depth - 1);
        case 5: return "(" + Expression(depth - 1) + " ? " + Expression(depth - 1) + " : " + Expression(depth - 1) + ")";
        case 6: return "f(" + Expression(depth - 1) + ", " + Expression(depth - 1) + ")";
        case 7: return "g(" + Expression(depth - 1) + ")";
        case 8: return "new F(" + Expression(depth - 1) + ").v";
        case 9: return "('" + std::to_string(Pick(9)) + "' + " + Expression(depth - 1) + ").length";
        case 10: return Variable() + "++";
        // Pick(12) reaches 11 here: a binary operation without parentheses, so its precedence
        // mixes with whatever surrounds it.
        default: return Expression(depth - 1) + " " + op + " " + Expression(depth - 1);
        }
    }

    // depth limits nesting. inLoop allows break and continue, and inFunction allows return. v is
    // drawn before the switch on every call, used or not.
    std::string Statement(int depth, bool inLoop, bool inFunction) {
        const std::string v = Variable();
        // At depth 0 only the three simple assignments are possible. Otherwise Pick(14) gives 0 to
        // 13, and 13 falls to the default expression statement.
        switch (depth <= 0 ? Pick(3) : Pick(14)) {
        case 0: return v + " = " + Expression(2) + ";";
        case 1: return "o.x = " + Expression(2) + ";";
        case 2: return v + " += " + Expression(1) + ";";
        case 3:
            return "if (" + Expression(2) + ") " + Statement(depth - 1, inLoop, inFunction) + " else " +
                   Statement(depth - 1, inLoop, inFunction);
        case 4:
            // The bound runs from 0 to 5, and i is not declared with var.
            return "for (i = 0; i < " + std::to_string(Pick(6)) + "; i++) { " + Statement(depth - 1, true, inFunction) + " }";
        // The condition also requires c < 5, and the body adds one to c on each pass before the
        // nested statement.
        case 5: return "while (" + Expression(1) + " && c < 5) { c++; " + Statement(depth - 1, true, inFunction) + " }";
        case 6: return "for (var k in o) { s += k; " + Statement(depth - 1, true, inFunction) + " }";
        case 7: return "with (o) { x = " + Expression(1) + "; }";
        // break and continue appear only when a loop encloses the statement; elsewhere this case
        // declares a variable.
        case 8: return inLoop ? (Pick(2) ? "break;" : "continue;") : "var " + v + " = " + Expression(1) + ";";
        // return appears only inside a function body.
        case 9: return inFunction ? "return " + Expression(2) + ";" : v + " = g(" + Expression(1) + ");";
        case 10:
            return "{ " + Statement(depth - 1, inLoop, inFunction) + " " + Statement(depth - 1, inLoop, inFunction) + " }";
        case 11: return "var " + v + ", q = " + Expression(1) + ";";
        case 12: return "{ p = new F(" + Expression(1) + "); p.w = " + Expression(1) + "; }";
        default: return Expression(2) + ";";
        }
    }
};
