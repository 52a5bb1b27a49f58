/*
 * Provides the basic machinery beneath script values: an intrusive doubly linked list, number
 * conversions, comparison and text for primitive values, and the rules for freeing values. Freed
 * numbers go into a fixed pool for reuse. Other values join a pending list and are deleted one at
 * a time in a loop, so a long chain of releases never recurses. While DeferDestruction is on, that
 * loop, large batches of releases and unmapping are cut into shares, and each share's cost is
 * added to textWork. Strings come from a block pool, a concatenation result can be offered ahead
 * of time, and constants are immortal singletons.
 */
#include "Values.h"

#include "Lexer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>
#include <vector>

#include <sys/mman.h>

namespace qvn {

// e must not be linked in any list; its old links are overwritten, not unlinked.
void ListHead::Append(ListElement* e) {
    e->owner = this;
    e->next = nullptr;
    e->prev = last;
    if (last) last->next = e;
    else first = e;
    last = e;
}

// at must belong to this list; when at is first, e becomes the new first.
void ListHead::InsertBefore(ListElement* at, ListElement* e) {
    e->owner = this;
    e->next = at;
    e->prev = at->prev;
    if (at->prev) at->prev->next = e;
    else first = e;
    at->prev = e;
}

void ListHead::InsertAfter(ListElement* at, ListElement* e) {
    // Falling back to Append when at is last keeps last up to date.
    if (at->next) InsertBefore(at->next, e);
    else Append(e);
}

// e must belong to this list; clearing its links and owner lets it be appended again.
void ListHead::Unlink(ListElement* e) {
    if (e->prev) e->prev->next = e->next;
    else first = e->next;
    if (e->next) e->next->prev = e->prev;
    else last = e->prev;
    e->next = e->prev = nullptr;
    e->owner = nullptr;
}

void ListHead::DeleteAll() {
    while (ListElement* e = first) {
        Unlink(e);
        delete e;
    }
}

size_t ListHead::Count() const {
    size_t n = 0;
    for (ListElement* e = first; e; e = e->next) ++n;
    return n;
}

// ---- conversions ----

int64_t TruncateToInt64(double d) {
    // NaN gives 0, and values at or past ±2^63 saturate, because casting an out-of-range double to
    // an integer is undefined.
    if (std::isnan(d)) return 0;
    if (d >= 9.2233720368547758e18) return INT64_MAX;
    if (d <= -9.2233720368547758e18) return INT64_MIN;
    return static_cast<int64_t>(d);
}

// Truncates, then wraps modulo 2^32: -1 gives 4294967295 and 4294967297.9 gives 1; infinities and
// NaN give 0.
uint32_t ToUint32Wide(double d) {
    if (!std::isfinite(d)) return 0;
    const double m = std::fmod(std::trunc(d), 4294967296.0);
    return static_cast<uint32_t>(static_cast<int64_t>(m < 0 ? m + 4294967296.0 : m));
}

std::string FormatNumber(double d) {
    char buffer[64];
    // General format with 16 significant digits: 0.1 gives "0.1" and 1e21 gives "1e+21".
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::general, 16);
    return ec == std::errc() ? std::string(buffer, end) : std::string("NaN");
}

// ---- value classes ----

int64_t NumberValue::ToInteger() const { return TruncateToInt64(value); }

std::string NumberValue::ToText() const { return nan ? "NaN" : FormatNumber(value); }

// -1 means other is greater and 0 means equal; 1 covers both "less" and unordered (null other, or
// NaN on either side). Value 3 against 5 gives -1.
int NumberValue::Compare(const ScriptValue* other) const {
    if (!other || nan || other->IsNaN()) return 1;
    const double b = other->ToNumber();
    if (b > value) return -1;
    if (b >= value) return 0;
    return 1;
}

// Only tests equality: 0 when other's truth value matches, otherwise 1, never -1.
int BooleanValue::Compare(const ScriptValue* other) const {
    return other && other->ToBoolean() == value ? 0 : 1;
}

// Checks only the start: "+5", ".5" and "12abc" pass, "-" and "." fail; ParseDecimal reads the
// rest.
bool StringValue::IsNumeric() const {
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i >= text.size()) return false;
    return IsDigit(text[i]) || (text[i] == '.' && i + 1 < text.size());
}

double StringValue::ToNumber() const {
    return IsNumeric() ? ParseDecimal(text.data(), text.size()) : kNoNumber;
}

int StringValue::Compare(const ScriptValue* other) const {
    if (!other) return 1;
    textWork += text.size();
    // An all-digit string against a number compares numerically by negating the number's verdict:
    // "10" against 9 gets -1 from 9 and returns 1.
    if (other->IsNumber() && std::all_of(text.begin(), text.end(), IsDigit)) return -other->Compare(this);
    std::string copy;
    const std::string& t = other->IsString() ? static_cast<const StringValue*>(other)->text : (copy = other->ToText());
    // Otherwise the texts compare byte by byte, with the empty text ordered before any other.
    if (!t.empty()) {
        if (text.empty()) return -1;
        const int c = text.compare(t);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    return text.empty() ? 0 : 1;
}

// ---- pools and counting ----

size_t textWork = 0;
// Mirrors pending.size() after every change to it.
size_t valuesWaiting = 0;
bool textTooLong = false;

// Freed NumberValues kept for reuse, filled by FreeValue up to kNumberPoolSize.
NumberValue* numberPool[kNumberPoolSize];
size_t pooledNumbers = 0;

namespace {

struct ConstantNumber : ImmortalValue<NumberValue> {
    explicit ConstantNumber(double d) { value = d; }
};

}  // namespace

// Destroying a value releases what it holds, which may destroy more: a long chain of objects would
// recurse that deep. Values released during a destruction wait in a list and are destroyed in turn.
// During an evaluation a destruction stops after its share of a slice (see DestroyWaiting).
namespace {

// Guards against re-entry: a delete that frees further values only pushes them onto pending, and
// the loop that is already running deletes them.
bool destroying = false;
bool deferring = false;
std::vector<ScriptValue*> pending;

// Destroys waiting values until the list is empty or, while deferring, textWork reaches `until`.
void DestroyUntil(size_t until) {
    if (destroying) return;
    destroying = true;
    // While deferring, the loop stops once textWork reaches until; otherwise it empties the list.
    // Each delete costs kTextBytesPerValue.
    while (!pending.empty() && !(deferring && textWork >= until)) {
        ScriptValue* next = pending.back();
        pending.pop_back();
        delete next;
        textWork += kTextBytesPerValue;
    }
    destroying = false;
    valuesWaiting = pending.size();
}

// Out of line, so that FreeValue stays a few instructions for numbers and strings.
[[gnu::noinline]] void DestroyInTurn(ScriptValue* v) {
    pending.push_back(v);
    valuesWaiting = pending.size();
    // Every value queued allows up to 64 steps' worth of text work before a deferred destruction
    // pauses.
    DestroyUntil(textWork + kTextBytesPerStep * 64);
}

}  // namespace

// Returns the previous setting so that the caller can restore it.
bool DeferDestruction(bool defer) { return std::exchange(deferring, defer); }

namespace {

// Values still to be released, as a value waiting for destruction: its destruction releases a share of
// them and leaves the rest to another such value.
class ReleasesLeft : public WorkInTurn {
public:
    explicit ReleasesLeft(MappedVector<ScriptValue*> values) : values(std::move(values)) {}
    // Releases the last 256 entries at most, each at a quarter of a value's cost, and passes the
    // rest to a new ReleasesLeft. With 600 values: entries 344-599 go first, then 88-343, then
    // 0-87.
    ~ReleasesLeft() override {
        const size_t keep = values.size() > kAtOnce ? values.size() - kAtOnce : 0;
        for (size_t k = keep; k < values.size(); ++k) Release(values[k]);
        textWork += (values.size() - keep) * kTextBytesPerValue / 4;
        values.resize(keep);
        if (!values.empty()) Discard(new ReleasesLeft(std::move(values)));
    }

private:
    static constexpr size_t kAtOnce = 256;
    MappedVector<ScriptValue*> values;
};

}  // namespace

namespace {

// A mapping still to be given back: its destruction unmaps a share and leaves the rest to another
// such value. A share costs about what an eighth of its bytes in text work does.
class MappingLeft : public WorkInTurn {
public:
    MappingLeft(char* block, size_t bytes) : block(block), bytes(bytes) {}
    // Unmaps from the front 256 KiB at a time: 600 KiB takes shares of 256, 256 and 88 KiB, and a
    // full share adds 32 KiB to textWork.
    ~MappingLeft() override {
        const size_t part = std::min(bytes, kShare);
        munmap(block, part);
        textWork += part / 8;
        if (bytes > part) Discard(new MappingLeft(block + part, bytes - part));
    }

private:
    static constexpr size_t kShare = size_t(256) << 10;
    char* block;
    size_t bytes;
};

}  // namespace

void UnmapInTurn(void* block, size_t bytes) {
    // While deferring, a zero-byte mapping is ignored.
    if (!deferring) munmap(block, bytes);  // outside an evaluation: at once
    else if (bytes) Discard(new MappingLeft(static_cast<char*>(block), bytes));
}

void ReleaseInTurn(MappedVector<ScriptValue*> values) {
    if (!values.empty()) Discard(new ReleasesLeft(std::move(values)));
}

// True once no value is waiting.
bool DestroySomeWaiting(size_t bytes) {
    DestroyUntil(textWork + bytes);
    return pending.empty();
}

// Numbers go to the pool while it has room. A string freed during a destruction is deleted at
// once; any other value is queued, and if a destruction is already running, that running loop
// deletes it.
void FreeValue(ScriptValue* v) {
    if (v->number && pooledNumbers < kNumberPoolSize) numberPool[pooledNumbers++] = static_cast<NumberValue*>(v);
    else if (destroying && !v->number && v->IsString()) delete v;  // holds no other value: nothing to wait for
    else DestroyInTurn(v);
}

NumberValue* NewNumber(double d) { return NewNumberInline(d); }

NumberValue* NewNaN() { return NewNumber(NAN); }

StringValue* NewString(std::string text) {
    textWork += text.size();
    return new StringValue(std::move(text));
}

StringValue* CopyString(std::string_view text) {
    textWork += text.size();
    return new StringValue(text);
}

// The null result together with textTooLong reports that the length limit was passed; callers must
// check for null.
StringValue* TooLong() {
    textTooLong = true;
    return nullptr;
}

namespace {

// One concatenation result prepared in advance: Concat hands it out for the same two texts, and
// only once, because WithdrawConcat clears the offer.
struct ConcatOffer {
    std::string_view a, b;
    StringValue* result = nullptr;
} offer;

// Equal data pointers with equal sizes settle the match without comparing bytes.
bool SameText(std::string_view text, std::string_view offered) {
    return text.size() == offered.size() && (text.data() == offered.data() || text == offered);
}

}  // namespace

void OfferConcat(std::string_view a, std::string_view b, StringValue* result) { offer = {a, b, result}; }

StringValue* WithdrawConcat() {
    StringValue* result = offer.result;
    offer = {};
    return result;
}

StringValue* Concat(const std::string& a, const std::string& b) {
    if (a.size() + b.size() > kMaxStringLength) return TooLong();
    if (offer.result && SameText(a, offer.a) && SameText(b, offer.b)) return WithdrawConcat();
    std::string s;
    s.reserve(a.size() + b.size());
    s += a;
    s += b;
    return NewString(std::move(s));
}

// Non-strings are formatted only to measure them, so the limit is checked before any text is
// copied.
size_t TextLength(const ScriptValue* v) {
    return v->IsString() ? static_cast<const StringValue*>(v)->Text().size() : v->ToText().size();
}

StringValue* Concat(const ScriptValue* a, const ScriptValue* b) {
    if (TextLength(a) + TextLength(b) > kMaxStringLength) return TooLong();
    std::string copyA, copyB;
    const std::string& textA = a->IsString() ? static_cast<const StringValue*>(a)->Text() : (copyA = a->ToText());
    const std::string& textB = b->IsString() ? static_cast<const StringValue*>(b)->Text() : (copyB = b->ToText());
    return Concat(textA, textB);
}

namespace {
BlockPool<sizeof(StringValue), 65536> stringPool;
}  // namespace

void* StringValue::operator new(size_t size) { return stringPool.Take(size); }
void StringValue::operator delete(void* block, size_t size) { stringPool.Give(block, size); }

// Deletes every pooled number and gives the string pool's blocks back.
void DrainNumberPool() {
    while (pooledNumbers) delete numberPool[--pooledNumbers];
    stringPool.Drain();
}

size_t PooledNumbers() { return pooledNumbers; }

// Singletons live as long as the library is loaded, so no object the host still holds can outlive
// them, and unloading the library frees them.
ScriptValue* Null() {
    static ImmortalValue<NullValue> v;
    return &v;
}
ScriptValue* Undefined() {
    static ImmortalValue<UndefinedValue> v;
    return &v;
}
constinit ImmortalValue<BooleanValue> trueValue(true);
constinit ImmortalValue<BooleanValue> falseValue(false);
ScriptValue* MinusOne() {
    static ConstantNumber v(-1);
    return &v;
}
ScriptValue* One() {
    static ConstantNumber v(1);
    return &v;
}
ScriptValue* Zero() {
    static ConstantNumber v(0);
    return &v;
}
ScriptValue* EmptyString() {
    static ImmortalValue<StringValue> v(std::string{});
    return &v;
}

// One immortal string per byte value, made on first use; indexing through unsigned char maps
// negative chars to 128-255.
ScriptValue* CharacterString(char c) {
    static ImmortalValue<StringValue>* kept[256] = {};
    ImmortalValue<StringValue>*& v = kept[static_cast<unsigned char>(c)];
    if (!v) v = new ImmortalValue<StringValue>(std::string(1, c));
    return v;
}

// Known typeof names share immortal texts; any other name gives the empty string.
ScriptValue* TypeOfText(const char* name) {
    static const char* const kNames[] = {"string", "boolean", "number", "null", "undefined", "object", "function"};
    static ImmortalValue<StringValue> texts[] = {
        ImmortalValue<StringValue>(std::string(kNames[0])), ImmortalValue<StringValue>(std::string(kNames[1])),
        ImmortalValue<StringValue>(std::string(kNames[2])), ImmortalValue<StringValue>(std::string(kNames[3])),
        ImmortalValue<StringValue>(std::string(kNames[4])), ImmortalValue<StringValue>(std::string(kNames[5])),
        ImmortalValue<StringValue>(std::string(kNames[6])),
    };
    for (int i = 0; i < 7; ++i)
        if (std::string_view(kNames[i]) == name) return &texts[i];
    return EmptyString();
}

}  // namespace qvn
