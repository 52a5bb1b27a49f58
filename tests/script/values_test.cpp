/*
 * Unit tests of the script value layer: string and number conversions, comparison, number text,
 * integer conversion of doubles, the pool of released numbers, reference counts of the shared
 * singletons, bounded concatenation, the list of elements and MappedVector. Values come from New
 * functions and are counted with Retain and Release, and the Held guard pairs the two so each test
 * gives back what it made. The pool test drains the pool before and after itself, so its counts
 * don't depend on the other tests.
 */
#include "Values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qvn;

namespace {

// Holds a fresh value for the length of a test.
struct Held {
    ScriptValue* v;
    // Retains here so that the destructor's Release balances it, leaving the count as it was when
    // the value was made.
    explicit Held(ScriptValue* value) : v(value) { Retain(v); }
    ~Held() { Release(v); }
    // These two let a Held stand where a ScriptValue* is expected, as in ten->Compare(nine).
    ScriptValue* operator->() const { return v; }
    operator ScriptValue*() const { return v; }
};

}  // namespace

TEST(Values, Conversions) {
    Held s12abc(NewString("12abc")), abc(NewString("abc")), zero(NewString("0")), empty(NewString(""));
    // A leading number is read up to the first character that cannot continue it, so "12abc" gives
    // 12.
    EXPECT_EQ(s12abc->ToNumber(), 12);
    // Text without any number gives kNoNumber, as undefined does, yet IsNaN is false for both.
    EXPECT_EQ(abc->ToNumber(), kNoNumber);
    EXPECT_EQ(Undefined()->ToNumber(), kNoNumber);
    EXPECT_FALSE(abc->IsNaN());
    EXPECT_FALSE(Undefined()->IsNaN());
    EXPECT_EQ(Null()->ToNumber(), 0);
    // The string "0" is true although it reads as the number 0.
    EXPECT_TRUE(zero->ToBoolean());
    EXPECT_FALSE(empty->ToBoolean());
    EXPECT_STREQ(Null()->TypeOfName(), "null");
    Held dot(NewString(".5")), sign(NewString("-3")), lone(NewString("."));
    // A point with digits after it is numeric without a digit before it, but a point alone is not.
    EXPECT_TRUE(dot->IsNumeric());
    EXPECT_EQ(sign->ToNumber(), -3);
    EXPECT_FALSE(lone->IsNumeric());
}

TEST(Values, Compare) {
    Held ten(NewString("10")), nine(NewNumber(9)), nineText(NewString("9")), nan(NewNaN());
    Held empty1(NewString("")), empty2(NewString(""));
    // A string against a number compares as numbers: "10" is above 9.
    EXPECT_GT(ten->Compare(nine), 0);
    // Two strings compare as text: "10" is below "9" because '1' sorts before '9'.
    EXPECT_LT(ten->Compare(nineText), 0);
    // NaN is unequal even to itself, reported as 1 and never as 0.
    EXPECT_EQ(nan->Compare(nan), 1);
    EXPECT_EQ(empty1->Compare(empty2), 0);
    EXPECT_EQ(nine->Compare(nine), 0);
    // Booleans only tell equal from unequal.
    EXPECT_EQ(True()->Compare(False()), 1);
    EXPECT_EQ(False()->Compare(True()), 1);
    EXPECT_EQ(True()->Compare(True()), 0);
}

TEST(Values, NumberText) {
    const std::pair<double, const char*> cases[] = {
        {1.0 / 3, "0.3333333333333333"}, {1e21, "1e+21"}, {0.1 + 0.2, "0.3"}, {-4, "-4"}, {123456789012, "123456789012"}};
    for (const auto& [d, text] : cases) {
        Held n(NewNumber(d));
        EXPECT_EQ(n->ToText(), text);
    }
    Held nan(NewNumber(std::sqrt(-1.0)));
    EXPECT_TRUE(nan->IsNaN());
    EXPECT_EQ(nan->ToText(), "NaN");
}

TEST(Values, IntegerConversionsHaveNoUndefinedBehaviour) {
    // 2^32 + 5 wraps modulo 2^32 to 5.
    EXPECT_EQ(ToInt32(4294967296.0 + 5), 5);
    EXPECT_EQ(ToInt32(-1), -1);
    // NaN and infinity give 0 instead of the undefined behaviour of a plain cast.
    EXPECT_EQ(ToInt32(NAN), 0);
    EXPECT_EQ(ToInt32(INFINITY), 0);
    EXPECT_EQ(ToUint32(-1), 4294967295u);
    // Values beyond the int64 range saturate at its limits.
    EXPECT_EQ(TruncateToInt64(1e300), INT64_MAX);
    EXPECT_EQ(TruncateToInt64(-1e300), INT64_MIN);
}

TEST(Values, ReleasedNumbersArePooledUpTo256) {
    // Starts from an empty pool so that the count below holds only this test's numbers.
    DrainNumberPool();
    std::vector<ScriptValue*> numbers;
    // 257 numbers, one more than the pool holds: on release numbers[0] to numbers[255] fill it and
    // numbers[256] finds it full.
    for (int i = 0; i < 257; ++i) {
        numbers.push_back(NewNumber(i));
        Retain(numbers.back());
    }
    for (ScriptValue* n : numbers) Release(n);
    EXPECT_EQ(PooledNumbers(), 256u);
    ScriptValue* reused = NewNumber(7);
    // The pool hands back last in, first out, so NewNumber(7) takes numbers[255] and sets its
    // value anew.
    EXPECT_EQ(reused, numbers[255]);  // the most recently pooled one
    EXPECT_EQ(reused->ToNumber(), 7);
    Discard(reused);
    // Drained again so that later tests start without pooled numbers.
    DrainNumberPool();
    EXPECT_EQ(PooledNumbers(), 0u);
}

TEST(Values, SingletonsSurviveReleases) {
    for (int i = 0; i < 3; ++i) {
        // Three rounds of releases of singletons nobody retained; the values must stay usable
        // afterwards.
        Release(Null());
        Release(True());
        Discard(EmptyString());
    }
    EXPECT_EQ(Null()->ToText(), "null");
    EXPECT_EQ(True()->ToText(), "true");
    EXPECT_EQ(TypeOfText("function")->ToText(), "function");
}

// A long run retains true, null and the like more than 2^31 times (the sanitizer build traps an overflow).
TEST(Values, SingletonsOutliveAnyNumberOfRetains) {
    ScriptValue* t = True();
    const int32_t refs = t->refs;
    // Sets the count to the int32 maximum so that this Retain and Release run where a plain
    // increment overflows.
    t->refs = std::numeric_limits<int32_t>::max();
    Retain(t);
    Release(t);
    EXPECT_EQ(t->ToText(), "true");
    // Puts the count back, since True() is shared with every later test.
    t->refs = refs;
}

TEST(Values, ConcatenationIsBounded) {
    // Two halves of kMaxStringLength / 2 + 1 each together exceed kMaxStringLength by one or two,
    // so Concat answers nullptr instead of a string.
    const std::string half(kMaxStringLength / 2 + 1, 'x');
    EXPECT_EQ(Concat(half, half), nullptr);
    Held s(Concat("ab", "cd"));
    EXPECT_EQ(s->ToText(), "abcd");
}

TEST(Values, ListOperations) {
    ListHead list;
    auto* a = new ListElement;
    auto* b = new ListElement;
    auto* c = new ListElement;
    list.Append(b);
    // a goes before b and c after it, giving the order a, b, c.
    list.InsertBefore(b, a);
    list.InsertAfter(b, c);
    EXPECT_EQ(list.Count(), 3u);
    EXPECT_EQ(list.first, a);
    EXPECT_EQ(list.last, c);
    // Unlinking joins a to c and clears b's owner; b is deleted by hand because the list no longer
    // reaches it.
    list.Unlink(b);
    EXPECT_EQ(a->next, c);
    EXPECT_EQ(b->owner, nullptr);
    delete b;
    list.DeleteAll();
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(list.Count(), 0u);
}

// Growth past the size where storage gets a mapping of its own, moves and shrinking keep the elements.
TEST(Values, MappedVectorKeepsItsElements) {
    // Three times the element count of kMappedBytes plus 5, well past the size that gets a mapping
    // of its own.
    constexpr size_t kMany = 3 * MappedVector<double>::kMappedBytes / sizeof(double) + 5;
    MappedVector<double> v;
    for (size_t k = 0; k < kMany; ++k) v.push_back(double(k) + 0.5);
    MappedVector<double> moved = std::move(v);
    // The move leaves the source empty, and it is reused below as a target.
    EXPECT_TRUE(v.empty());
    ASSERT_EQ(moved.size(), kMany);
    bool same = true;
    for (size_t k = 0; k < kMany; ++k) same = same && moved[k] == double(k) + 0.5;
    EXPECT_TRUE(same);
    moved.resize(10);  // back below the mapped size
    moved.shrink_to_fit();
    EXPECT_EQ(moved.capacity(), 10u);
    EXPECT_EQ(moved.back(), 9.5);
    // Growing again zero-fills every element from index 10 on, while the first ten keep their
    // values.
    moved.resize(kMany);  // mapped again, the new elements zero
    EXPECT_EQ(moved[9], 9.5);
    EXPECT_EQ(moved[10], 0.0);
    EXPECT_EQ(moved[kMany - 1], 0.0);
    MappedVector<int*> pointers;
    // Reserving the whole count at once takes the mapped storage before any element exists.
    pointers.reserve(kMany);  // mapped at once
    pointers.push_back(nullptr);
    v = std::move(moved);
    EXPECT_EQ(v.size(), kMany);
    v.clear();
    // clear keeps the capacity; only shrink_to_fit brings it down to 0.
    v.shrink_to_fit();
    EXPECT_EQ(v.capacity(), 0u);
}
