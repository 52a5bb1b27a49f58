/*
 * Checks the name table and the object model: name ids and hashes, lookup through a constructor's
 * prototype, how Put combines a stored value with an operator, array indexes and constructor
 * arguments, the cell index and shared shapes of property lists, and the stepwise search for a
 * function's declared names. Each ObjectsTest runs between InitLibrary and DestroyLibrary, and
 * every object or unit it makes is retained first and released at its end.
 */
#include "NameTable.h"
#include "Objects.h"
#include "Parser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace qvn;

TEST(NameTable, EveryNameIsFoundByIdAndText) {
    // Every id below kNameCount must map back to itself through its text, so the table and the
    // lookup cannot drift apart.
    for (int id = 0; id < kNameCount; ++id) {
        const char* name = NameOf(id);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(LookupNameId(name, std::strlen(name)), id) << name;
    }
    // Fixed ids and hashes pin the table: an unknown name and a near miss of "length" both give
    // -1, the empty text hashes to 0, and id 212, one past the highest id checked, has no name.
    EXPECT_EQ(LookupNameId("length", 6), 97);
    EXPECT_EQ(LookupNameId("POSITIVE_INFINITY", 17), 211);
    EXPECT_EQ(LookupNameId("abcdefghijklmnopqr", 18), -1);
    EXPECT_EQ(LookupNameId("lengti", 6), -1);
    EXPECT_EQ(HashName("E", 1), 69);
    EXPECT_EQ(HashName("PI", 2), 20553);
    EXPECT_EQ(HashName("", 0), 0);
    EXPECT_EQ(NameOf(212), nullptr);
}

class ObjectsTest : public ::testing::Test {
protected:
    void SetUp() override { InitLibrary({}); }
    void TearDown() override { DestroyLibrary(); }
};

TEST_F(ObjectsTest, LookupGoesThroughTheConstructorsPrototype) {
    ScriptUnit* unit = NewUnit(0, nullptr);
    RetainUnit(unit);
    ASSERT_EQ(ParseText(unit, "function F(a, b) {}"), 1111);
    auto* f = new ScriptFunction(unit->root->First(), unit);
    Retain(f);
    f->prototype->Put("x", NewNumber(5), TokAssign, true);
    // An object made by F reads x through F's prototype until it has its own; the put of 6 lands
    // on the object and leaves the prototype's 5.
    auto* o = new ScriptObject(f);
    Retain(o);
    EXPECT_EQ(o->Get("x")->ToNumber(), 5);
    o->Put("x", NewNumber(6), TokAssign, true);
    EXPECT_EQ(o->Get("x")->ToNumber(), 6);
    EXPECT_EQ(f->prototype->Get("x")->ToNumber(), 5);
    EXPECT_EQ(o->Get("toString"), NativeById(1024));  // plain objects answer four built-in names
    EXPECT_EQ(o->Get("join"), nullptr);
    std::string_view name;
    EXPECT_TRUE(f->ParameterName(2, name));
    EXPECT_EQ(name, "b");
    EXPECT_FALSE(f->ParameterName(3, name));
    EXPECT_EQ(f->ToText(), "function F() {...}");
    Release(o);
    Release(f);
    ReleaseUnit(unit);
}

TEST_F(ObjectsTest, CombiningRules) {
    auto* o = new ScriptObject;
    Retain(o);
    // Put's last argument is true only for plain assignment; each value handed in is discarded
    // after the put.
    auto put = [&](const char* name, ScriptValue* v, TokenCode op) {
        ScriptValue* r = o->Put(name, v, op, op == TokAssign);
        Discard(v);
        return r;
    };
    put("x", NewNumber(1), TokAssign);
    put("x", NewString("a"), TokPlusAssign);
    EXPECT_EQ(o->Get("x")->ToText(), "1a");
    put("n", NewNaN(), TokAssign);
    EXPECT_TRUE(put("n", NewNumber(5), TokPlusAssign)->IsNaN());
    put("n", NewNumber(5), TokAssign);
    EXPECT_EQ(o->Get("n")->ToText(), "5");
    put("s", NewString("ab"), TokAssign);
    // Subtraction needs a numeric text: "ab" - 1 fails with nullptr while "5" - 1 gives 4.
    EXPECT_EQ(put("s", NewNumber(1), TokMinusAssign), nullptr);
    put("s", NewString("5"), TokAssign);
    EXPECT_EQ(put("s", NewNumber(1), TokMinusAssign)->ToText(), "4");
    put("m", NewNumber(-2147483648.0), TokAssign);
    EXPECT_EQ(put("m", NewNumber(-1), TokPercentAssign)->ToText(), "0");
    EXPECT_TRUE(put("m", NewNumber(0), TokPercentAssign)->IsNaN());
    put("b", NewNumber(-8), TokAssign);
    // A count of 33 gives the same -4 as -8 >> 1, and >>> 0 reads -4 as unsigned: 4294967296 - 4 =
    // 4294967292.
    EXPECT_EQ(put("b", NewNumber(33), TokShrAssign)->ToText(), "-4");
    EXPECT_EQ(put("b", NewNumber(0), TokUShrAssign)->ToText(), "4294967292");
    put("t", NewString("x"), TokAssign);
    EXPECT_EQ(put("t", True(), TokPlusAssign)->ToText(), "xtrue");
    // A compound put on a name the object lacks, or on a stored null, fails with nullptr;
    // assigning null hands back Null() itself.
    EXPECT_EQ(put("missing", NewNumber(1), TokPlusAssign), nullptr);
    EXPECT_EQ(put("nul", Null(), TokAssign), Null());
    EXPECT_EQ(put("nul", NewNumber(1), TokPlusAssign), nullptr);
    Release(o);
}

TEST_F(ObjectsTest, PostfixIncrementGivesTheOldValue) {
    auto* o = new ScriptObject;
    Retain(o);
    o->Put("i", NewNumber(3), TokAssign, true);
    // The operand is MinusOne, yet i goes from 3 to 4 and the old 3 comes back, held by Retain
    // while it is read; pre-decrement with One then returns the new value 3.
    ScriptValue* old = o->Put("i", MinusOne(), NodePostInc, false);
    Retain(old);
    EXPECT_EQ(old->ToNumber(), 3);
    EXPECT_EQ(o->Get("i")->ToNumber(), 4);
    Release(old);
    EXPECT_EQ(o->Put("i", One(), NodePreDec, false)->ToNumber(), 3);
    Release(o);
}

TEST_F(ObjectsTest, ArrayIndexes) {
    auto* a = new ArrayObject;
    Retain(a);
    a->Put("5", NewNumber(1), TokAssign, true);
    // The length follows the highest index, so a put at 5 makes it 6; the value read is discarded
    // after.
    ScriptValue* length = a->Get("length");
    EXPECT_EQ(length->ToNumber(), 6);
    Discard(length);
    a->Put("4294967295", NewNumber(1), TokAssign, true);
    a->Put("99999999999", NewNumber(1), TokAssign, true);
    EXPECT_EQ(a->nextIndex, 4294967295u);
    EXPECT_EQ(a->Get("join"), NativeById(1096));
    Release(a);
    auto* positional = new ArrayObject(true);
    Retain(positional);
    positional->AppendNamed("a", NewString("first"));
    positional->AppendNamed("b", NewString("second"));
    EXPECT_EQ(positional->Get("1")->ToText(), "second");
    EXPECT_EQ(positional->Get("a")->ToText(), "first");
    Release(positional);
}

TEST_F(ObjectsTest, ArrayConstructorArguments) {
    auto build = [](std::initializer_list<ScriptValue*> values) {
        auto* args = new ArrayObject(true);
        Retain(args);
        for (ScriptValue* v : values) args->AppendNamed("", v);
        ArrayObject* a = NewArrayFromArguments(args);
        Retain(a);
        Release(args);
        return a;
    };
    // A single number is a length, 3 giving three undefined slots; a single string gives no
    // elements, and two arguments become the elements in order.
    ArrayObject* three = build({NewNumber(3)});
    EXPECT_EQ(three->nextIndex, 3u);
    EXPECT_TRUE(three->Get("2")->IsUndefined());
    ArrayObject* none = build({NewString("x")});
    EXPECT_EQ(none->nextIndex, 0u);
    ArrayObject* wrapped = build({NewNumber(65536 + 2)});  // a signed 16-bit count
    EXPECT_EQ(wrapped->nextIndex, 2u);
    ArrayObject* pair = build({NewNumber(7), NewString("y")});
    EXPECT_EQ(pair->Get("1")->ToText(), "y");
    for (ArrayObject* a : {three, none, wrapped, pair}) Release(a);
}

// Large objects find their cells through an index that follows every change of the list.
TEST_F(ObjectsTest, ManyCellsAreFoundAfterReordering) {
    auto* a = new ArrayObject(true);
    Retain(a);
    // i % 30 gives n0 to n29, then n0 to n9 again, 40 cells in all; FindCell gives the first cell
    // of a name in list order.
    for (int i = 0; i < 40; ++i) a->AppendNamed("n" + std::to_string(i % 30), NewNumber(i));  // ten names twice
    EXPECT_EQ(a->FindCell("n5")->value->ToNumber(), 5);
    PropertyCell* first = a->FindCell("n3");
    a->cells.Unlink(first);
    a->cells.Append(first);  // the second n3 (33) now comes first
    EXPECT_EQ(a->FindCell("n3")->value->ToNumber(), 33);
    PropertyCell* second = a->FindCell("n3");
    a->cells.Unlink(second);
    // Once the second n3 is unlinked and deleted, the index finds the moved first cell again and
    // the count drops to 39.
    delete second;
    EXPECT_EQ(a->FindCell("n3"), first);
    EXPECT_EQ(a->FindCell("n29")->value->ToNumber(), 29);
    EXPECT_EQ(a->FindCell("n30"), nullptr);
    EXPECT_EQ(a->cells.Count(), 39u);
    // Starting at -1 shows that FindCell writes how many other cells share the name; n12 appears
    // once, so 0.
    int duplicates = -1;
    a->FindCell("n12", &duplicates);
    EXPECT_EQ(duplicates, 0);
    Release(a);
}

// Lists that got the same names appended in the same order share a shape; any other change leaves none.
TEST_F(ObjectsTest, ListsOfTheSameNamesShareAShape) {
    std::vector<ScriptObject*> made;
    auto object = [&made](std::initializer_list<const char*> names) {
        auto* o = new ScriptObject;
        Retain(o);
        made.push_back(o);
        for (const char* name : names) o->Put(name, NewNumber(1), TokAssign, true);
        return o;
    };
    ScriptObject* a = object({"x", "y"});
    ScriptObject* b = object({"x", "y"});
    ScriptObject* c = object({"y", "x"});
    ASSERT_NE(a->cells.Layout(), nullptr);
    EXPECT_EQ(a->cells.Layout(), b->cells.Layout());
    EXPECT_NE(a->cells.Layout(), c->cells.Layout());
    EXPECT_NE(a->cells.Layout(), object({"x"})->cells.Layout());
    b->Put("x", NewNumber(2), TokAssign, true);  // a value changes, the names stay
    EXPECT_EQ(a->cells.Layout(), b->cells.Layout());
    PropertyCell* x = b->FindCell("x");
    // Moving a cell to the end is not an append, so the list keeps no shape; deleting every cell
    // gives the shared empty shape.
    b->cells.Unlink(x);
    b->cells.Append(x);
    EXPECT_EQ(b->cells.Layout(), nullptr);
    b->cells.DeleteAll();
    EXPECT_EQ(b->cells.Layout(), &Shape::empty);
    ScriptObject* big = object({});
    // kMostCells names still keep a shape; one more drops it.
    for (int i = 0; i < int(Shape::kMostCells); ++i) big->Put("many" + std::to_string(i), NewNumber(i), TokAssign, true);
    EXPECT_NE(big->cells.Layout(), nullptr);
    big->Put("last", NewNumber(0), TokAssign, true);
    EXPECT_EQ(big->cells.Layout(), nullptr);
    for (ScriptObject* o : made) Release(o);
}

// The names a function body declares, found whole or a node at a time (as new Function does over
// several slices): the same names, in the order first met, past nested functions' own.
TEST_F(ObjectsTest, DeclaredNamesAreTheSameFoundWholeOrANodeAtATime) {
    struct Case {
        const char* body;
        std::vector<std::string_view> names;
    };
    const Case cases[] = {
        {"", {}},
        {"var a, b = 1; var a; c = 2; var d", {"a", "b", "d"}},
        {"if (x) { var p } else { for (var k in x) { var q } } var r", {"p", "k", "q", "r"}},
        {"for (k in o) {} while (1) { { { var deep } } } var after", {"k", "deep", "after"}},
        {"function g() { var hidden } var shown; function h(z) { var z2 }", {"shown"}},
        {"var eval, toString, kept", {"kept"}},
    };
    for (const Case& c : cases) {
        ScriptUnit* unit = NewUnit(0, nullptr);
        RetainUnit(unit);
        // Each body sits in a function with parameter a, which a var may declare again and still
        // have listed.
        ASSERT_EQ(ParseText(unit, std::string("function f(a) {") + c.body + "}"), 1111) << c.body;
        auto* whole = new ScriptFunction(unit->root->First(), unit);
        auto* stepped = new ScriptFunction(unit->root->First(), unit);
        Retain(whole);
        Retain(stepped);
        // With a budget of 1, FindDeclaredNames returns false until the search ends; calls counts
        // every call, the last included.
        int calls = 1;
        while (!stepped->FindDeclaredNames(1)) ++calls;
        EXPECT_EQ(stepped->DeclaredNames(), c.names) << c.body;
        // The whole function finds the names at once; both give each name once, leave out the
        // undeclared c, and leave out eval and toString.
        EXPECT_EQ(whole->DeclaredNames(), c.names) << c.body;
        EXPECT_GT(calls, int(c.names.size())) << c.body;
        Release(whole);
        Release(stepped);
        ReleaseUnit(unit);
    }
}
