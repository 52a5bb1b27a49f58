// Script values: the intrusive list, the reference-counted value classes and their makers.
// Counts start at 0; whoever stores a value calls Retain, whoever drops it Release.
// Singletons are immortal: releasing them never destroys them.
#pragma once
#include "MappedVector.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qvn {

class FunctionObject;

struct ListHead;

// Element of an intrusive doubly linked list (property cells, parse nodes).
struct ListElement {
    ListElement* next = nullptr;
    ListElement* prev = nullptr;
    ListHead* owner = nullptr;
    virtual ~ListElement() = default;
};

struct ListHead {
    ListElement* first = nullptr;
    ListElement* last = nullptr;

    void Append(ListElement* e);
    void InsertBefore(ListElement* at, ListElement* e);
    void InsertAfter(ListElement* at, ListElement* e);
    void Unlink(ListElement* e);
    void DeleteAll();
    size_t Count() const;
};

// What ToNumber gives for values that are no number (not an IEEE NaN).
constexpr double kNoNumber = -2147483648.0;
// Longest string a script can build; past it the operation is a run-time error.
constexpr size_t kMaxStringLength = size_t(1) << 24;

// Bytes of text built, copied or scanned since the evaluator last charged them to its step budget:
// long string work ends a slice as ordinary steps do.
extern size_t textWork;
// Text work worth one push: a slice that builds or scans strings ends after about as long as one
// of ordinary steps (about 2 MB of text).
constexpr size_t kTextBytesPerStep = 256;
// Work of other kinds, counted as text work: destroying a value, making an element or a piece.
constexpr size_t kTextBytesPerValue = 64;
// Making a value of its own (a piece, a cell) in memory a bulk built-in takes fresh: the pages it
// touches first cost more than the making.
constexpr size_t kTextBytesPerNewValue = 16 * kTextBytesPerValue;
// Set when an operation would have passed kMaxStringLength (checked before building anything); the
// evaluator turns it into a run-time error.
extern bool textTooLong;

class ScriptValue {
public:
    int32_t refs = 0;
    bool immortal = false;
    bool number = false;  // a NumberValue (tested without a virtual call); freed into the number pool
    bool builtin = false;  // a BuiltinObject (tested without a virtual call)

    virtual ~ScriptValue() = default;
    virtual bool IsNaN() const { return false; }
    virtual bool ToBoolean() const { return true; }
    virtual double ToNumber() const { return kNoNumber; }
    virtual int64_t ToInteger() const { return 0; }
    virtual std::string ToText() const = 0;
    virtual bool IsString() const { return false; }
    virtual bool IsNumber() const { return false; }
    virtual bool IsBoolean() const { return false; }
    virtual bool IsObject() const { return false; }
    bool IsBuiltin() const { return builtin; }
    virtual bool IsHost() const { return false; }
    virtual bool IsFunction() const { return false; }
    virtual bool IsNull() const { return false; }
    virtual bool IsUndefined() const { return false; }
    virtual bool IsNumeric() const { return false; }
    virtual const char* TypeOfName() const = 0;
    virtual FunctionObject* AsFunction() { return nullptr; }
    // Negative, 0 or positive for this <, =, > other.
    virtual int Compare(const ScriptValue* other) const { return other == this ? 0 : 1; }
};

class NumberValue : public ScriptValue {
public:
    bool nan = false;  // first: it fits in the padding of ScriptValue, and an array of numbers is smaller
    double value = 0.0;

    NumberValue() { number = true; }

    bool IsNaN() const override { return nan; }
    bool ToBoolean() const override { return value != 0.0; }
    double ToNumber() const override { return value; }
    int64_t ToInteger() const override;
    std::string ToText() const override;
    bool IsNumber() const override { return true; }
    bool IsNumeric() const override { return true; }
    const char* TypeOfName() const override { return "number"; }
    int Compare(const ScriptValue* other) const override;
};

class BooleanValue : public ScriptValue {
public:
    bool value = false;

    constexpr explicit BooleanValue(bool v) : value(v) {}
    bool ToBoolean() const override { return value; }
    double ToNumber() const override { return value ? 1.0 : 0.0; }
    std::string ToText() const override { return value ? "true" : "false"; }
    bool IsBoolean() const override { return true; }
    bool IsNumeric() const override { return true; }
    const char* TypeOfName() const override { return "boolean"; }
    int Compare(const ScriptValue* other) const override;
};

class NullValue : public ScriptValue {
public:
    bool ToBoolean() const override { return false; }
    double ToNumber() const override { return 0.0; }
    std::string ToText() const override { return "null"; }
    bool IsNull() const override { return true; }
    bool IsNumeric() const override { return true; }
    const char* TypeOfName() const override { return "null"; }
};

class UndefinedValue : public ScriptValue {
public:
    bool ToBoolean() const override { return false; }
    std::string ToText() const override { return "undefined"; }
    bool IsUndefined() const override { return true; }
    const char* TypeOfName() const override { return "undefined"; }
};

class StringValue : public ScriptValue {
public:
    explicit StringValue(std::string t) : text(std::move(t)) {}
    explicit StringValue(std::string_view t) : text(t) {}
    const std::string& Text() const { return text; }

    bool ToBoolean() const override { return !text.empty(); }
    double ToNumber() const override;
    std::string ToText() const override {
        textWork += text.size();
        return text;
    }
    bool IsString() const override { return true; }
    bool IsNumeric() const override;
    const char* TypeOfName() const override { return "string"; }
    int Compare(const ScriptValue* other) const override;

    // Strings are made and dropped by the thousand (split, concatenation): freed blocks wait in a free list.
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);

private:
    std::string text;
};

// A bounded free list of blocks of one size; blocks of other sizes (derived classes) use the heap.
template <size_t Size, size_t Limit = 256>
class BlockPool {
public:
    void* Take(size_t size) { return size == Size && count ? blocks[--count] : ::operator new(size); }
    void Give(void* block, size_t size) {
        if (size == Size && count < Limit) blocks[count++] = block;
        else ::operator delete(block);
    }
    void Drain() {
        while (count) ::operator delete(blocks[--count]);
    }

private:
    void* blocks[Limit];
    size_t count = 0;
};

// Held only by the one slot that holds it: it may change in place.
inline bool Unshared(const ScriptValue* v) { return !v->immortal && v->refs == 1; }

// Counting. Singletons are counted up for ever and never down: the count wraps, which is defined here.
inline void Retain(ScriptValue* v) {
    if (v) v->refs = static_cast<int32_t>(static_cast<uint32_t>(v->refs) + 1u);
}
void FreeValue(ScriptValue* v);  // numbers go to the pool, other values are destroyed
// At 0 the value is freed; singletons never are.
inline void Release(ScriptValue* v) {
    if (v && !v->immortal && --v->refs <= 0) FreeValue(v);
}
// Nothing when v is already stored.
inline void Replace(ScriptValue*& slot, ScriptValue* v) {
    if (slot == v) return;
    Retain(v);
    ScriptValue* old = slot;
    slot = v;
    Release(old);
}
// Destroys a value that nobody holds.
inline void Discard(ScriptValue* v) {
    if (v && !v->immortal && v->refs <= 0) FreeValue(v);
}
// While an evaluation runs (deferred), a destruction of many values stops after a share of the slice and
// the rest waits. DestroyWaiting goes on with about `bytes` of text work worth of them, or with all of
// them when not deferred; true when none waits.
bool DeferDestruction(bool defer);  // returns the setting before
// Releases each value, a share at a time while destruction is deferred.
void ReleaseInTurn(MappedVector<ScriptValue*> values);
// Bulk work done in the list of values waiting for destruction: destroying one does a share of the
// work and leaves the rest to another (Discard it).
class WorkInTurn : public ScriptValue {
public:
    std::string ToText() const override { return {}; }
    const char* TypeOfName() const override { return "object"; }
};
bool DestroySomeWaiting(size_t bytes);
extern size_t valuesWaiting;  // for destruction
inline bool DestroyWaiting(size_t bytes) { return valuesWaiting == 0 || DestroySomeWaiting(bytes); }

// Makers. Fresh values have count 0.
// Freed numbers kept for reuse (FreeValue fills it, NewNumber takes from it).
constexpr size_t kNumberPoolSize = 256;
extern NumberValue* numberPool[kNumberPoolSize];
extern size_t pooledNumbers;
NumberValue* NewNumber(double d);  // an IEEE NaN becomes the not-a-number value
// NewNumber for the hottest operators, without the call.
inline NumberValue* NewNumberInline(double d) {
    NumberValue* n = pooledNumbers ? numberPool[--pooledNumbers] : new NumberValue;
    n->refs = 0;
    n->nan = std::isnan(d);
    n->value = n->nan ? 0.0 : d;
    return n;
}
NumberValue* NewNaN();
StringValue* NewString(std::string text);
StringValue* CopyString(std::string_view text);  // a new string holding a copy of text
// Concatenation; null (and textTooLong set) when the result would pass kMaxStringLength.
StringValue* Concat(const std::string& a, const std::string& b);
StringValue* Concat(const ScriptValue* a, const ScriptValue* b);  // the values' texts
// A concatenation built ahead in pieces: the next Concat of these two texts gives `result` (count 0)
// instead of copying them. WithdrawConcat ends the offer and gives the result when nobody took it.
void OfferConcat(std::string_view a, std::string_view b, StringValue* result);
StringValue* WithdrawConcat();
// A value's text length, without copying a string's text.
size_t TextLength(const ScriptValue* v);
// Null with textTooLong set: what every maker gives past kMaxStringLength.
StringValue* TooLong();
void DrainNumberPool();  // and the blocks of freed strings
size_t PooledNumbers();

// Number text with 16 significant digits, as "%.16g" prints it.
std::string FormatNumber(double d);
// Saturating conversions, free of undefined behaviour for NaN and infinities.
int64_t TruncateToInt64(double d);
uint32_t ToUint32Wide(double d);  // ToUint32 for any double
// Modulo 2^32; a double within the range of int64_t converts without fmod.
inline uint32_t ToUint32(double d) {
    if (d > -9.2e18 && d < 9.2e18) return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(d)));
    return ToUint32Wide(d);
}
inline int32_t ToInt32(double d) { return static_cast<int32_t>(ToUint32(d)); }
// The remainder of a / b for b != 0, as fmod gives it; integers below 2^53 without fmod.
inline double Remainder(double a, double b) {
    constexpr double kExact = 9007199254740992.0;
    if (a > -kExact && a < kExact && b > -kExact && b < kExact) {
        const auto x = static_cast<int64_t>(a);
        const auto y = static_cast<int64_t>(b);
        if (static_cast<double>(x) == a && static_cast<double>(y) == b && y != 0) {
            const int64_t r = x % y;
            return r == 0 && a < 0 ? -0.0 : static_cast<double>(r);
        }
    }
    return std::fmod(a, b);
}

// Singletons.
ScriptValue* Null();
ScriptValue* Undefined();
template <typename T>
struct ImmortalValue : T {
    template <typename... Args>
    constexpr explicit ImmortalValue(Args&&... args) : T(std::forward<Args>(args)...) {
        this->immortal = true;
    }
};
// Constant-initialised: reached without a guard.
extern ImmortalValue<BooleanValue> trueValue;
extern ImmortalValue<BooleanValue> falseValue;
inline ScriptValue* True() { return &trueValue; }
inline ScriptValue* False() { return &falseValue; }
inline ScriptValue* Bool(bool b) { return b ? True() : False(); }
ScriptValue* MinusOne();
ScriptValue* One();
ScriptValue* Zero();
ScriptValue* EmptyString();
// The string of this one byte: scanning a text asks for one character after another, and each of the
// 256 is made once and kept.
ScriptValue* CharacterString(char c);
ScriptValue* TypeOfText(const char* name);  // one of the seven typeof texts

}  // namespace qvn
