/*
 * Tests the parser through the trees it builds, printed by Dump as token codes and leaf texts:
 * expected shapes, syntax errors and their excerpts, the mode that allows a top-level return, text
 * fed as two chunks, printing back to text, and very deep input. Errors reach the tests through
 * the error callback set in ParserTest, which records each as "code:text" in reported. Parse
 * handles a whole text in one call; ParseSplit feeds the same text in two chunks, and the two must
 * agree on code and tree.
 */
#include "Engine.h"
#include "Parser.h"
#include "RandomScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace qvn;

namespace {

// Cleared in SetUp, and before each text by the tests that count reports.
std::vector<std::string> reported;

void RecordError(JS_Handle, int code, const char* text) {
    reported.push_back(std::to_string(code) + ":" + text);
}

// The tree as text: leaves by their text ("s" for strings), other nodes as code(children).
std::string Dump(const ParseNode* n) {
    // String leaves are wrapped in single quotes so they differ from names; a node with neither
    // text nor children prints as its code alone.
    if (n->text) return n->token == TokString ? "'" + n->Text() + "'" : n->Text();
    std::string s = std::to_string(n->token);
    if (!n->First()) return s;
    s += "(";
    for (const ParseNode* c = n->First(); c; c = c->Next()) s += (c == n->First() ? "" : ",") + Dump(c);
    return s + ")";
}

struct Parsed {
    int code;
    std::string tree;
};

class ParserTest : public ::testing::Test {
protected:
    void SetUp() override {
        reported.clear();
        Callbacks callbacks;
        callbacks.error = RecordError;
        InitLibrary(callbacks);
    }
    void TearDown() override { DestroyLibrary(); }

    // Dump runs before ReleaseUnit, while the unit still holds the tree.
    static Parsed Parse(const std::string& text, int mode = 0) {
        ScriptUnit* unit = NewUnit(mode, nullptr);
        RetainUnit(unit);
        const int code = ParseText(unit, text);
        Parsed p{code, Dump(unit->root)};
        ReleaseUnit(unit);
        return p;
    }

    // Loads the text as two chunks cut at 'cut' (more text follows after the first). The first chunk
    // lies in a buffer of its own, so that a read past its end shows under AddressSanitizer.
    static Parsed ParseSplit(const std::string& text, size_t cut) {
        ScriptUnit* unit = NewUnit(0, nullptr);
        RetainUnit(unit);
        // At least one byte is allocated, so a cut at 0 still has a buffer.
        const std::unique_ptr<char[]> first(new char[cut ? cut : 1]);
        std::copy(text.data(), text.data() + cut, first.get());
        const char* cursor = first.get();
        // The true argument says more text follows. The cursor, left where the first call stopped,
        // is moved to the same offset in the whole text, so bytes not yet used are fed again with
        // the rest; only the code 700, asking for more, leads to the second call.
        int code = ParseChunk(unit, &cursor, first.get() + cut, true);
        cursor = text.data() + (cursor - first.get());
        if (code == 700) code = ParseChunk(unit, &cursor, text.data() + text.size(), false);
        Parsed p{code, Dump(unit->root)};
        ReleaseUnit(unit);
        return p;
    }
};

}  // namespace

// The shapes show precedence and grouping: the dangling else joins the inner if, a ? b : c ? d : e
// groups to the left, ~ takes the whole sum a + b while - binds to a alone, and two statements may
// stand with no semicolon between them.
const char* const kShapes[][2] = {
    {"a + b * c", "888(300(a,308(b,c)))"},
    {"a * b + c", "888(300(308(a,b),c))"},
    {"a - b - c", "888(293(293(a,b),c))"},
    {"a = b = c", "888(322(a,322(b,c)))"},
    {"(a + b) * c", "888(308(300(a,b),c))"},
    {"f(a, b).x", "888(46(650(f,44(a,b)),x))"},
    {"new Foo(1)", "888(401(650(Foo,44(1))))"},
    {"new Date(96, 0, 1).getYear()", "888(650(46(401(650(Date,44(96,0,1))),getYear),44))"},
    {"x = new Array(2).length", "888(322(x,46(401(650(Array,44(2))),length)))"},
    {"new A(1)[0].b", "888(46(299(401(650(A,44(1))),0),b))"},
    {"new a.B(1).c", "888(46(401(650(46(a,B),44(1))),c))"},
    {"new A.b", "888(401(46(A,b)))"},
    {"f(new A().b, 2)", "888(650(f,44(46(401(650(A,44)),b),2)))"},
    {"for (;;) x++", "888(502(652,652,652,291(x)))"},
    {"for (var k in o) s += k", "888(512(508(k),o,302(s,k)))"},
    {"if (a) if (b) x = 1; else x = 2", "888(505(a,505(b,322(x,1),506(322(x,2)))))"},
    {"x = 1 y = 2", "888(322(x,1),322(y,2))"},
    {"function f() {}", "888(504(f,652,651))"},
    {"function f(a, b) { return a }", "888(504(f,44(a,b),651(507(a))))"},
    {"a ? b : c ? d : e", "888(340(340(a,b,c),d,e))"},
    {"-a * b", "888(308(303(a),b))"},
    {"~a + b", "888(126(300(a,b)))"},
    {"a[i] = x + 1", "888(322(299(a,i),300(x,1)))"},
    {"var a = 1, b, c = 2", "888(508(44(322(a,1),b,322(c,2))))"},
    {"while (i < 3) i++", "888(509(324(i,3),291(i)))"},
    {"if (a) { x } else { y }", "888(505(a,651(x),506(651(y))))"},
    {"for (i = 0, j = 1; i < 3; i++) {}", "888(502(44(322(i,0),322(j,1)),324(i,3),291(i),651))"},
    {"for (i = 0; i < 3;) ;", "888(502(322(i,0),324(i,3),652,652))"},
    {"with (o) x = 1", "888(511(o,322(x,1)))"},
    {"!a && b", "888(313(320(a),b))"},
    {"x = 'a\\tb' + \"c\"", "888(322(x,300('a\tb','c')))"},
    {"o.x++; ++i; a[0]--", "888(291(46(o,x)),301(i),294(299(a,0)))"},
    {"while (a) ; x", "888(509(a,652),x)"},
    {"x = a < b ? 1 : 2", "888(322(x,340(324(a,b),1,2)))"},
    {"/* c */ a // d", "888(a)"},
    {"if (a) while (b) x = 1; else y = 2", "888(505(a,509(b,322(x,1)),506(322(y,2))))"},
    {"if (a) ('s' + b).length; else (c)", "888(505(a,46(300('s',b),length),506(c)))"},
    {"for (;;) (x)", "888(502(652,652,652,x))"},
};

TEST_F(ParserTest, TreeShapes) {
    for (const auto& c : kShapes) {
        const Parsed p = Parse(c[0]);
        EXPECT_EQ(p.code, 1111) << c[0];
        EXPECT_EQ(p.tree, c[1]) << c[0];
    }
    EXPECT_TRUE(reported.empty());
}

TEST_F(ParserTest, SyntaxErrors) {
    // Each text fails with 1000 and exactly one report; return fails here since Parse uses mode 0.
    for (const char* text : {")", "a..b", "a + * b", "return 1", "break", "x = function() {}", "[1, 2]", "a: x",
                             "+a", "(a b)", "f(a,)", "x = (1 +", "{ x = 1", "a[1", "if (a)", "var", "function f",
                             "for (a) x", "}", "a ? b", "else x", "#", "x = ((((1)))", "a = 1 +", "a & - ? 1 : 2"}) {
        reported.clear();
        EXPECT_EQ(Parse(text).code, 1000) << "text: " << text;
        EXPECT_EQ(reported.size(), 1u) << text;
    }
}

TEST_F(ParserTest, ReturnIsAllowedInFunctionsAndFunctionBodies) {
    // Mode 1 accepts a return outside any function.
    EXPECT_EQ(Parse("return 1", 1).code, 1111);
    EXPECT_EQ(Parse("function f() { if (a) return; return 2 }").code, 1111);
    EXPECT_EQ(Parse("while (a) { if (b) break; continue }").code, 1111);
}

// The excerpt starts at most 20 characters before the failing token, not before the previous line feed.
TEST_F(ParserTest, SyntaxErrorExcerpt) {
    // The * sits 9 bytes after the line feed at offset 6, so the excerpt starts at that line feed
    // and runs to the end of the text.
    Parse("x = 1;\ny = 2 + * 3; z = 4");
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], "1000:\ny = 2 + * 3; z = 4");
    reported.clear();
    // The ) sits at offset 30 on a single line, so the excerpt starts 20 bytes earlier, at offset
    // 10.
    const std::string line = "a = 1234567890 + 1234567890 + ) + q";
    Parse(line);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], "1000:" + line.substr(line.find(')') - 20));
}

// Every text, cut at every byte into two chunks, gives the same tree and code as in one piece.
TEST_F(ParserTest, SplitAtEveryOffsetGivesSameTree) {
    std::vector<std::string> texts;
    for (const auto& c : kShapes) texts.push_back(c[0]);
    // Besides the shapes: a recursive function, a text that fails, and one with an escaped quote,
    // a <!-- comment and a hex number, so cuts also fall inside strings, comments and errors.
    texts.push_back("function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2) } x = fib(10) >>> 1");
    texts.push_back("a + * b");
    texts.push_back("s = 'it\\'s' <!-- comment\n + 0x1F");
    for (const std::string& text : texts) {
        const Parsed whole = Parse(text);
        // Cuts run from 0, an empty first chunk, up to the full size, where the second chunk is
        // empty.
        for (size_t cut = 0; cut <= text.size(); ++cut) {
            const Parsed split = ParseSplit(text, cut);
            EXPECT_EQ(split.code, whole.code) << text << " cut at " << cut;
            EXPECT_EQ(split.tree, whole.tree) << text << " cut at " << cut;
        }
    }
}

TEST_F(ParserTest, RandomTextsSplitAnywhereGiveTheSameTree) {
    // A fixed seed gives the same 2000 texts and cuts on every run; a cut may fall at either end.
    std::mt19937 random(99);
    for (int i = 0; i < 2000; ++i) {
        const std::string text = RandomScript(random);
        const size_t cut = std::uniform_int_distribution<size_t>(0, text.size())(random);
        const Parsed whole = Parse(text);
        const Parsed split = ParseSplit(text, cut);
        EXPECT_EQ(split.code, whole.code) << text << " cut at " << cut;
        EXPECT_EQ(split.tree, whole.tree) << text << " cut at " << cut;
    }
}

TEST_F(ParserTest, ChunkEndingInsideANumberAsksForMore) {
    ScriptUnit* unit = NewUnit(0, nullptr);
    RetainUnit(unit);
    const std::string text = "x = 1";
    const char* cursor = text.data();
    // The chunk ends in a number that may go on, so the call asks for more and leaves the cursor
    // on the 1.
    EXPECT_EQ(ParseChunk(unit, &cursor, text.data() + text.size(), true), 700);
    EXPECT_EQ(*cursor, '1');
    // rest begins again at that byte, as ParseSplit does, so the tree holds one number 1 rather
    // than 11.
    const std::string rest = "1;";
    cursor = rest.data();
    EXPECT_EQ(ParseChunk(unit, &cursor, rest.data() + rest.size(), false), 1111);
    EXPECT_EQ(Dump(unit->root), "888(322(x,1))");
    ReleaseUnit(unit);
}

// Printing a tree and parsing the print gives the same print.
TEST_F(ParserTest, PrintRoundTrip) {
    const char* texts[] = {"a[i] = x + 1", "x = f(a, b).c - d * (e + g)", "y = (a < b) ? c : d",
                           "z = typeof(q) + new Foo(1, 'two')", "n = new Date(96, 0, 1).getYear()", "i++ + --j", "while (a) b = c.d[e] >> 2"};
    for (const char* text : texts) {
        ScriptUnit* unit = NewUnit(0, nullptr);
        RetainUnit(unit);
        ASSERT_EQ(ParseText(unit, text), 1111) << text;
        char first[1024];
        // The first print is parsed again; printing that tree must give the same text.
        PrintNode(unit->root->First(), first, sizeof first);
        ReleaseUnit(unit);
        unit = NewUnit(0, nullptr);
        RetainUnit(unit);
        ASSERT_EQ(ParseText(unit, first), 1111) << first;
        char second[1024];
        PrintNode(unit->root->First(), second, sizeof second);
        ReleaseUnit(unit);
        EXPECT_STREQ(first, second) << text;
    }
    char buffer[64];
    ScriptUnit* unit = NewUnit(0, nullptr);
    RetainUnit(unit);
    ParseText(unit, "a[i] = x + 1");
    // The print drops the spaces, 8 characters for a[i]=x+1, and the count returned leaves out the
    // terminator.
    EXPECT_EQ(PrintNode(unit->root->First(), buffer, sizeof buffer), 8u);
    EXPECT_STREQ(buffer, "a[i]=x+1");
    buffer[0] = 'q';
    // With a size of 20 nothing is written and 0 comes back, so the q put in first stays.
    EXPECT_EQ(PrintNode(unit->root->First(), buffer, 20), 0u);
    EXPECT_EQ(buffer[0], 'q');
    ReleaseUnit(unit);
    unit = NewUnit(0, nullptr);
    RetainUnit(unit);
    ParseText(unit, "abcdefghij = klmnopqrstuvwxyz");
    EXPECT_EQ(PrintNode(unit->root->First(), buffer, 21), 20u);  // cut to the space, terminated
    EXPECT_STREQ(buffer, "abcdefghij=klmnopqrs");
    ReleaseUnit(unit);
}

// Deep input is a syntax error or a long tree, never a stack overflow.
TEST_F(ParserTest, DeepNestingIsBounded) {
    const std::string parens = std::string(100000, '(') + "1" + std::string(100000, ')');
    // 100000 nested parentheses are refused with 1000 rather than parsed.
    EXPECT_EQ(Parse(parens).code, 1000);
    std::string sum = "x = a";
    for (int i = 0; i < 100000; ++i) sum += "+a";
    ScriptUnit* unit = NewUnit(0, nullptr);
    RetainUnit(unit);
    EXPECT_EQ(ParseText(unit, sum), 1111);
    char buffer[1024];
    // The 100001-term sum is accepted, and its print, cut to the 1024-byte buffer, is not empty.
    EXPECT_GT(PrintNode(unit->root->First(), buffer, sizeof buffer), 0u);
    ReleaseUnit(unit);
    std::string assignments;
    for (int i = 0; i < 5000; ++i) assignments += "a=";
    // 5000 chained assignments nest to the right and are refused with 1000.
    EXPECT_EQ(Parse(assignments + "1").code, 1000);
}
