#include "Objects.h"

#include "Natives.h"
#include "NameTable.h"
#include "Parser.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <unordered_set>

namespace qvn {

namespace {

// Prototype chains are short; the guard stops a chain that loops back on itself.
constexpr int kMaxLookupDepth = 64;
int lookupDepth = 0;

struct DepthGuard {
    bool ok;
    DepthGuard() : ok(++lookupDepth <= kMaxLookupDepth) {}
    ~DepthGuard() { --lookupDepth; }
};

bool IsIncrement(TokenCode op) {
    return op == NodePostInc || op == NodePostDec || op == NodePreInc || op == NodePreDec;
}

ScriptValue* StoreText(ScriptValue*& slot, const std::string& a, const std::string& b) {
    StringValue* s = Concat(a, b);
    if (!s) return nullptr;
    Replace(slot, s);
    return s;
}

bool IntegerResult(TokenCode op, double a, double d, double& r) {
    const int32_t x = ToInt32(a);
    const int32_t y = ToInt32(d);
    const unsigned shift = ToUint32(d) & 31u;
    switch (op) {
    case TokPercentAssign:
        if (y == 0) return false;
        r = static_cast<double>(int64_t(x) % int64_t(y));
        return true;
    case TokAmpAssign: r = x & y; return true;
    case TokBarAssign: r = x | y; return true;
    case TokCaretAssign: r = x ^ y; return true;
    case TokShlAssign: r = static_cast<int32_t>(static_cast<uint32_t>(x) << shift); return true;
    case TokShrAssign: r = x >> shift; return true;
    default: r = static_cast<double>(ToUint32(a) >> shift); return true;  // >>>=
    }
}

// Step 3 of the combining rules: the number path, old value on the left.
ScriptValue* CombineNumber(ScriptValue*& slot, double d, bool dIsNaN, TokenCode op, bool postfix,
                           const ScriptValue* original) {
    ScriptValue* old = slot;
    if (op == TokPlusAssign && old && old->IsString())
        return StoreText(slot, static_cast<StringValue*>(old)->Text(), original->ToText());
    if (dIsNaN) {
        Replace(slot, NewNaN());
        return slot;
    }
    if (op == TokAssign && !original->immortal && original->refs == 0 && original->IsNumber()) {
        Replace(slot, const_cast<ScriptValue*>(original));  // nobody else holds it
        return slot;
    }
    double a = 0.0;
    if (op != TokAssign) {
        if (!old->IsNumeric()) return nullptr;
        a = old->ToNumber();
    }
    double r = d;
    bool nan = false;
    switch (op) {
    case TokAssign: break;
    case TokPlusAssign: r = a + d; break;
    case TokMinusAssign: r = a - d; break;
    case TokStarAssign: r = a * d; break;
    case TokSlashAssign: r = a / d; break;
    default: nan = !IntegerResult(op, a, d, r); break;
    }
    if (nan) {
        Replace(slot, NewNaN());
        return slot;
    }
    if (postfix) {
        Retain(old);
        Replace(slot, NewNumber(r));
        --old->refs;  // handed to the caller, which takes its own reference
        return old;
    }
    if (old && old->IsNumber() && !old->immortal && old->refs == 1) {
        auto* n = static_cast<NumberValue*>(old);
        n->value = r;
        n->nan = std::isnan(r);
        if (n->nan) n->value = 0.0;
        return n;
    }
    Replace(slot, NewNumber(r));
    return slot;
}

// The last value a numeric array was given or handed out, kept until the next one: whoever stored or
// combined it may go on using it, as it could use a value stored in a cell.
ScriptValue* lastNumberStored = nullptr;

BlockPool<sizeof(PropertyCell)> cellPool;
BlockPool<sizeof(ArrayObject)> arrayPool;
// Every call of a script function holds its arguments in a small vector: freed ones wait here.
constexpr size_t kSpareArgumentsSize = 16;
constexpr size_t kSpareArgumentsLimit = 256;
std::vector<MappedVector<ScriptValue*>> spareArguments;

}  // namespace

void* PropertyCell::operator new(size_t size) { return cellPool.Take(size); }
void PropertyCell::operator delete(void* block, size_t size) { cellPool.Give(block, size); }
void* ArrayObject::operator new(size_t size) { return arrayPool.Take(size); }
void ArrayObject::operator delete(void* block, size_t size) { arrayPool.Give(block, size); }

void DrainObjectPools() {
    Release(lastNumberStored);
    lastNumberStored = nullptr;
    cellPool.Drain();
    arrayPool.Drain();
    spareArguments.clear();
    spareArguments.shrink_to_fit();
}

ScriptValue* CombineInto(ScriptValue*& slot, ScriptValue* v, TokenCode token) {
    if (!v) return nullptr;
    const bool postfix = token == NodePostInc || token == NodePostDec;
    const TokenCode op = IsIncrement(token) ? TokenCode(TokMinusAssign) : token;
    ScriptValue* old = slot;
    if (op != TokAssign) {
        if (!old || old->IsNull()) return nullptr;
        if (old->IsNaN()) return old;
    }
    if (v->IsNumber()) return CombineNumber(slot, v->ToNumber(), v->IsNaN(), op, postfix, v);
    if (v->IsBoolean()) {
        if (op == TokPlusAssign && old->IsString())
            return StoreText(slot, static_cast<StringValue*>(old)->Text(), v->ToText());
        if (op == TokAssign) {
            if (old && old->IsBoolean() && !old->immortal && old->refs == 1) {
                static_cast<BooleanValue*>(old)->value = v->ToBoolean();
                return old;
            }
            Replace(slot, new BooleanValue(v->ToBoolean()));
            return slot;
        }
        return CombineNumber(slot, v->ToNumber(), false, op, postfix, v);
    }
    if (v->IsString()) {
        const std::string& text = static_cast<StringValue*>(v)->Text();
        if (op == TokAssign) {
            Replace(slot, v);
            return v;
        }
        if (op == TokPlusAssign && old->IsString())  // (a conditional expression would copy the text)
            return StoreText(slot, static_cast<StringValue*>(old)->Text(), text);
        if (op == TokPlusAssign) return StoreText(slot, old->ToText(), text);
        if (old->IsNumeric() && v->IsNumeric()) return CombineNumber(slot, v->ToNumber(), false, op, postfix, v);
        return nullptr;
    }
    if (op == TokAssign) {
        Replace(slot, v);
        return v;
    }
    if (op == TokPlusAssign && (old->IsString() || IsStringObject(old)))
        return StoreText(slot, old->ToText(), v->ToText());
    return nullptr;
}

// ---- CellList ----

namespace {

// Script names are short: comparing them here is cheaper than a call to memcmp.
bool SameName(const std::string& a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

}  // namespace

uint64_t CellList::layout = 1;

void CellList::Append(ListElement* e) {
    ListHead::Append(e);
    Added(e);
}

void CellList::InsertBefore(ListElement* at, ListElement* e) {
    ListHead::InsertBefore(at, e);
    Added(e);
    if (remembered) ++layout;
}

void CellList::InsertAfter(ListElement* at, ListElement* e) {
    ListHead::InsertAfter(at, e);
    Added(e);
    if (remembered) ++layout;
}

void CellList::Unlink(ListElement* e) {
    ListHead::Unlink(e);
    Removed(e);
    if (remembered) ++layout;
}

void CellList::DeleteAll() {
    ++changes;
    if (remembered) ++layout;
    ListHead::DeleteAll();
    delete index;
    index = nullptr;
    size = 0;
}

ListElement* CellList::TakeAll() {
    ++changes;
    if (remembered) ++layout;
    ListElement* taken = first;
    first = last = nullptr;
    delete index;
    index = nullptr;
    size = 0;
    return taken;
}

void CellList::BuildIndex() const {
    index = new CellIndex;
    for (ListElement* e = first; e; e = e->next) index->Add(static_cast<PropertyCell*>(e));
}

void CellList::Added(ListElement* e) {
    ++size;
    ++changes;
    if (index) index->Add(static_cast<PropertyCell*>(e));
    else if (size == kIndexFrom) BuildIndex();
}

void CellList::Removed(ListElement* e) {
    --size;
    ++changes;
    if (!index) return;
    const std::string& name = static_cast<PropertyCell*>(e)->name;
    index->Remove(static_cast<PropertyCell*>(e), [&]() -> PropertyCell* {
        for (ListElement* c = first; c; c = c->next)
            if (static_cast<PropertyCell*>(c)->name == name) return static_cast<PropertyCell*>(c);
        return nullptr;
    });
}

void CellList::MoveBefore(ListElement* at, ListElement* e) {
    if (at == e) return;
    ListHead::Unlink(e);
    ListHead::InsertBefore(at, e);
    ++changes;
    if (remembered) ++layout;
}

void CellList::Adopt(ListElement* from, ListElement* to, size_t count) {
    first = from;
    last = to;
    size = count;
    ++changes;
    if (remembered) ++layout;
}

PropertyCell* CellList::Find(std::string_view name) const {
    if (!index && size >= kIndexFrom) BuildIndex();
    if (index) {
        const CellIndex::Entry* entry = index->Find(name);
        if (!entry) return nullptr;
        if (entry->count == 1) return entry->cell;
    }
    for (ListElement* e = first; e; e = e->next) {
        auto* cell = static_cast<PropertyCell*>(e);
        if (SameName(cell->name, name)) return cell;
    }
    return nullptr;
}

bool DigitName(const std::string& name, uint32_t& value) {
    if (name.empty()) return false;
    uint64_t n = 0;
    for (char c : name) {
        if (!IsDigit(c)) return false;
        n = n * 10 + uint64_t(c - '0');
        if (n > 0xFFFFFFFFu) n = 0xFFFFFFFFu;
    }
    value = static_cast<uint32_t>(n);
    return true;
}

bool IsStringObject(const ScriptValue* v) {
    if (!v || !v->IsObject()) return false;
    const FunctionObject* ctor = static_cast<const ScriptObject*>(v)->constructor;
    return ctor && ctor->nativeId == kFirstConstructor + 3;
}

// ---- ScriptObject ----

ScriptObject::ScriptObject(FunctionObject* ctor) : constructor(ctor) { Retain(ctor); }

namespace {

// The cells of a dropped object with many of them, deleted a share at a time as values waiting for
// destruction are.
class CellsLeft : public WorkInTurn {
public:
    explicit CellsLeft(ListElement* first) : first(first) {}
    ~CellsLeft() override {
        ListElement* e = first;
        size_t n = 0;
        for (; e && n < kAtOnce; ++n) {
            ListElement* next = e->next;
            delete e;
            e = next;
        }
        textWork += n * kTextBytesPerValue / 4;
        if (e) Discard(new CellsLeft(e));
    }
    static constexpr size_t kAtOnce = 256;

private:
    ListElement* first;
};

}  // namespace

ScriptObject::~ScriptObject() {
    if (cells.Count() > CellsLeft::kAtOnce) Discard(new CellsLeft(cells.TakeAll()));
    else cells.DeleteAll();
    Release(primitive);
    Release(constructor);
}

std::string ScriptObject::ToText() const {
    if (!primitive) return "object";
    std::string text;
    const ScriptObject* proto = ConstructorPrototype();
    if (proto && proto->FormatPrimitive(primitive, text)) return text;
    return primitive->ToText();
}

FunctionObject* ScriptObject::AsFunction() { return primitive ? primitive->AsFunction() : nullptr; }

bool ScriptObject::FormatPrimitive(const ScriptValue*, std::string&) const { return false; }

// The four built-in names every object answers.
FunctionObject* ScriptObject::CommonMethod(std::string_view name) {
    switch (name.size()) {
    case 4: return name == "eval" ? NativeById(1023) : nullptr;
    case 6: return name == "assign" ? NativeById(1022) : nullptr;
    case 7: return name == "valueOf" ? NativeById(1025) : nullptr;
    case 8: return name == "toString" ? NativeById(1024) : nullptr;
    default: return nullptr;
    }
}

ScriptValue* ScriptObject::GetByNameId(int id) {
    const char* name = NameOf(id);
    return name ? CommonMethod(name) : nullptr;
}

ScriptValue* ScriptObject::OwnOrInherited(std::string_view name) {
    if (PropertyCell* cell = FindCell(name)) return cell->value;
    if (ScriptObject* proto = ConstructorPrototype()) {
        DepthGuard guard;
        if (guard.ok)
            if (ScriptValue* v = proto->Get(std::string(name))) return v;
    }
    return nullptr;
}

ScriptValue* ScriptObject::PlainGet(std::string_view name) {
    if (ScriptValue* v = OwnOrInherited(name)) return v;
    return CommonMethod(name);  // spares the name table: only four built-in names answer here
}

ScriptValue* ScriptObject::Get(const std::string& name) {
    if (ScriptValue* v = OwnOrInherited(name)) return v;
    const int id = LookupNameId(name.data(), name.size());
    return id >= 0 ? GetByNameId(id) : nullptr;
}

ScriptValue* ScriptObject::Put(const std::string& name, ScriptValue* value, TokenCode op, bool create) {
    if (PropertyCell* cell = FindCell(name)) return CombineInto(cell->value, value, op);
    if (!create) return nullptr;
    auto* cell = new PropertyCell(name);
    cells.Append(cell);
    ScriptValue* result = CombineInto(cell->value, value, op);
    uint32_t index = 0;
    if (result && constructor && constructor->nativeId == kFirstConstructor + 6 && DigitName(name, index)) {
        for (PropertyCell* c = FirstCell(); c; c = c->Next()) {
            if (c->name == "length" && c->value->IsNumber() && c->value->ToNumber() <= index)
                Replace(c->value, NewNumber(double(index) + 1));
        }
    }
    return result;
}

bool ScriptObject::ElementName(std::string&) { return false; }

void ScriptObject::Construct(int nativeId, ScriptObject* arguments) {
    ScriptValue* first = arguments ? (arguments->FirstCell() ? arguments->FirstCell()->value : nullptr) : nullptr;
    switch (nativeId - kFirstConstructor) {
    case 3: {  // String
        ScriptValue* text = first ? (first->IsString() ? first : NewString(first->ToText())) : EmptyString();
        Replace(primitive, text);
        Put("length", NewNumber(double(static_cast<StringValue*>(text)->Text().size())), TokAssign, true);
        break;
    }
    case 8:  // Date
        Replace(primitive, NewNumber(DateFromArguments(arguments)));
        break;
    default: break;  // Function: its body is parsed by the native call, a chunk per step
    }
}

PropertyCell* ScriptObject::FindCell(std::string_view name, int* duplicates) const {
    if (unlisted && IsUnlistedElement(name)) ListElements();
    PropertyCell* c = cells.Find(name);
    if (c && duplicates) {
        *duplicates = 0;
        for (ListElement* e = c->prev; e; e = e->prev)
            if (static_cast<PropertyCell*>(e)->value == c->value) ++*duplicates;
    }
    return c;
}

PropertyCell* ScriptObject::CellAt(size_t position) const {
    PropertyCell* c = FirstCell();
    for (; c && position; --position) c = c->Next();
    return c;
}

ScriptObject* ScriptObject::ConstructorPrototype() const { return constructor ? constructor->Prototype() : nullptr; }

// ---- BuiltinObject ----

ScriptValue* BuiltinObject::Get(const std::string& name) {
    const int id = LookupNameId(name.data(), name.size());
    if (id >= 0)
        if (ScriptValue* v = GetByNameId(id)) return v;
    if (ScriptValue* v = OwnOrInherited(name)) return v;
    return FindElement(name, id);
}

ScriptValue* BuiltinObject::Put(const std::string& name, ScriptValue* value, TokenCode op, bool create) {
    const int id = LookupNameId(name.data(), name.size());
    ScriptValue* result = nullptr;
    if (id >= 0 && PutByNameId(id, value, op, result)) return result;
    return ScriptObject::Put(name, value, op, create);
}

ScriptValue* BuiltinObject::FindElement(const std::string&, int) { return nullptr; }

bool BuiltinObject::PutByNameId(int, ScriptValue*, TokenCode, ScriptValue*&) { return false; }

// ---- ArrayObject ----

namespace {

// The index a name stands for as an element of a script array: decimal, without leading zeros.
bool IndexName(std::string_view name, uint32_t& index) {
    if (name.empty() || name.size() > 9 || (name[0] == '0' && name.size() > 1)) return false;
    uint32_t n = 0;
    for (char c : name) {
        if (!IsDigit(c)) return false;
        n = n * 10 + uint32_t(c - '0');
    }
    index = n;
    return true;
}

}  // namespace

namespace {

// A value other than a number held in the eight bytes of an element: its pointer in the bits of a NaN
// (no number held is one).
constexpr uint64_t kBoxBits = 0xFFFC000000000000ull;
inline double Box(ScriptValue* v) { return std::bit_cast<double>(kBoxBits | reinterpret_cast<uintptr_t>(v)); }
inline bool IsBox(double d) { return d != d; }
inline ScriptValue* Unbox(double d) { return reinterpret_cast<ScriptValue*>(std::bit_cast<uint64_t>(d) & ~kBoxBits); }
inline bool PlainNumber(const ScriptValue* v) { return v->number && !static_cast<const NumberValue*>(v)->nan; }

// The value of an element held so: a number comes fresh (count 0).
inline ScriptValue* HeldValue(double d) { return IsBox(d) ? Unbox(d) : NewNumber(d); }

// The values held in elements given up, released a share at a time as values waiting for destruction are.
class BoxesLeft : public WorkInTurn {
public:
    explicit BoxesLeft(MappedVector<double> held) : held(std::move(held)) {}
    ~BoxesLeft() override {
        const size_t keep = held.size() > kAtOnce ? held.size() - kAtOnce : 0;
        for (size_t k = keep; k < held.size(); ++k)
            if (IsBox(held[k])) Release(Unbox(held[k]));
        textWork += (held.size() - keep) * kTextBytesPerValue / 16;
        held.resize(keep);
        if (!held.empty()) Discard(new BoxesLeft(std::move(held)));
    }

    static constexpr size_t kAtOnce = 1024;

private:
    MappedVector<double> held;
};

}  // namespace

// The elements' values leave numbers: their counts are dropped, a share at a time for many.
void ArrayObject::ReleaseHeld() const {
    if (boxes && numbers.size() > BoxesLeft::kAtOnce) {
        Discard(new BoxesLeft(std::move(numbers)));
    } else if (boxes) {
        for (double d : numbers)
            if (IsBox(d)) Release(Unbox(d));
    }
    boxes = 0;
    numbers.clear();
    numbers.shrink_to_fit();
}

ArrayObject::~ArrayObject() {
    ReleaseHeld();
    if (values.size() > kSpareArgumentsLimit) ReleaseInTurn(std::move(values));  // a share at a time
    for (ScriptValue* v : values) Release(v);
    values.clear();
    Release(named);
    if (named && values.capacity() > 0 && values.capacity() <= kSpareArgumentsSize && spareArguments.size() < kSpareArgumentsLimit) {
        values.clear();
        spareArguments.push_back(std::move(values));
    }
}

void ArrayObject::ListElements() const {
    MappedVector<PropertyCell*> none;
    ListElements(none);
}

void ArrayObject::ListElements(MappedVector<PropertyCell*>& made) const {
    auto* self = const_cast<ArrayObject*>(this);
    unlisted = false;
    const size_t count = numeric ? numbers.size() : values.size();
    if (!made.empty()) {  // one for each element, made and linked by MakeCells: the list takes them
        if (stores != storesWhenMade)  // elements stored since
            for (size_t k = 0; k < count; ++k) Replace(made[k]->value, numeric ? HeldValue(numbers[k]) : values[k]);
        self->cells.Adopt(made.front(), made.back(), count);
        dense = std::move(made);
        made.clear();
        ReleaseInTurn(std::move(values));  // the cells hold them now
    } else {
        if (!positional) dense.reserve(count);
        ListElement* named = cells.first;  // named properties made while the elements were held
        for (size_t k = 0; k < count; ++k) {
            std::string_view parameter;
            if (positional && !FunctionObject::ParameterNameOf(parameters, int(k + 1), parameter)) parameter = {};
            auto* cell = new PropertyCell(positional ? std::string(parameter) : std::to_string(k));
            if (numeric) Replace(cell->value, HeldValue(numbers[k]));
            else cell->value = values[k];  // the element's count goes to its cell
            if (named && k < namedFrom) self->cells.InsertBefore(named, cell);
            else self->cells.Append(cell);
            if (!positional) dense.push_back(cell);
        }
    }
    values.clear();
    values.shrink_to_fit();
    ReleaseHeld();
    numeric = false;
}

bool ArrayObject::MakeCells(MappedVector<PropertyCell*>& made) const {
    size_t count = 0;
    if (!Unlisted(count)) return true;
    const size_t k = made.size();
    if (k == count) {
        ListElements(made);
        return true;
    }
    if (k == 0) {
        storesWhenMade = stores;
        made.reserve(count);  // grown by doubling, the last growth would copy half of them in one step
    }
    auto* cell = new PropertyCell(std::to_string(k));
    Replace(cell->value, numeric ? HeldValue(numbers[k]) : values[k]);
    cell->owner = &const_cast<ArrayObject*>(this)->cells;
    if (k) {
        cell->prev = made.back();
        made.back()->next = cell;
    }
    made.push_back(cell);
    return false;
}

bool ArrayObject::IsUnlistedElement(std::string_view name) const {
    if (positional) return true;  // arguments: any name may be a parameter's
    uint32_t element = 0;
    return IndexName(name, element) && element < HeldCount();
}

void ArrayObject::NameArguments(FunctionObject* fn) {
    if (!positional || unlisted || cells.Count() || !fn || !fn->NamesParameters()) return;
    Retain(fn);
    Release(named);
    named = fn;
    parameters = fn->definition;
    unlisted = true;
    if (values.capacity() == 0 && !spareArguments.empty()) {
        values = std::move(spareArguments.back());
        spareArguments.pop_back();
    }
}

ScriptValue* ArrayObject::Element(uint32_t k) const {
    if (numeric) return k < numbers.size() ? HeldValue(numbers[k]) : nullptr;
    if (unlisted) return k < values.size() ? values[k] : nullptr;
    return k < dense.size() ? dense[k]->value : nullptr;
}

ScriptValue* ArrayObject::Get(const std::string& name) {
    uint32_t position = 0;
    if (positional) {
        if (DigitName(name, position)) {
            PropertyCell* cell = CellAt(position);
            return cell ? cell->value : nullptr;
        }
    } else if (IndexName(name, position)) {  // an own element: found before anything else would answer
        if (ScriptValue* v = Element(position)) return v;
    }
    return BuiltinObject::Get(name);
}

ScriptValue* ArrayObject::GetByNameId(int id) {
    switch (id) {
    case 36: return NativeById(1096);   // join
    case 46: return NativeById(1098);   // sort
    case 130: return NativeById(1097);  // reverse
    case 97: return NewNumber(nextIndex);  // length
    default: return BuiltinObject::GetByNameId(id);
    }
}

ScriptValue* ArrayObject::Put(const std::string& name, ScriptValue* value, TokenCode op, bool create) {
    uint32_t element = 0;
    if (!positional && IndexName(name, element)) return PutElement(element, value, op, create);
    uint32_t index = 0;
    if (unlisted && create) {
        // Held elements keep their place before the first named cell or after all of them.
        if (positional || DigitName(name, index) || (cells.Count() && HeldCount() > namedFrom)) ListElements();
        else if (!cells.Count()) namedFrom = HeldCount();
    }
    ScriptValue* result = BuiltinObject::Put(name, value, op, create);
    if (result && DigitName(name, index) && index >= nextIndex)
        nextIndex = index == 0xFFFFFFFFu ? index : index + 1;
    return result;
}

ScriptValue* ArrayObject::PutElement(uint32_t element, ScriptValue* value, TokenCode op, bool create) {
    if (unlisted) ++stores;
    if (numeric && element <= numbers.size()) {
        if (!value || (element == numbers.size() && !create)) return nullptr;
        return PutHeld(element, value, op);
    }
    if (unlisted && !numeric) {  // arguments
        if (element < values.size()) return CombineInto(values[element], value, op);
        if (element == values.size()) {
            if (!create) return nullptr;
            values.push_back(Null());
            nextIndex = element + 1;
            return CombineInto(values.back(), value, op);
        }
    }
    if (unlisted && create) ListElements();  // an element out of order is made
    if (element < dense.size()) return CombineInto(dense[element]->value, value, op);
    const std::string name = std::to_string(element);
    if (element == dense.size() && !outOfOrder) {  // a new element: no cell has its name
        if (!create) return nullptr;
        auto* cell = new PropertyCell(name);
        cells.Append(cell);
        dense.push_back(cell);
        if (element >= nextIndex) nextIndex = element + 1;
        return CombineInto(cell->value, value, op);
    }
    ScriptValue* result = BuiltinObject::Put(name, value, op, create);
    if (result) {
        if (element >= nextIndex) nextIndex = element + 1;
        if (element == dense.size()) ExtendDense(name);
        else if (element > dense.size()) outOfOrder = true;
    }
    return result;
}

void ArrayObject::Hold(size_t k, ScriptValue* value) {
    double d;
    if (PlainNumber(value)) {
        d = static_cast<NumberValue*>(value)->value;
    } else {
        Retain(value);
        d = Box(value);
        ++boxes;
    }
    if (k == numbers.size()) {
        numbers.push_back(d);
        return;
    }
    const double old = numbers[k];
    numbers[k] = d;
    if (IsBox(old)) {
        --boxes;
        Release(Unbox(old));
    }
}

// Stores into element k held in numbers (k = the count: a new one).
ScriptValue* ArrayObject::PutHeld(uint32_t k, ScriptValue* value, TokenCode op) {
    const bool fresh = k == numbers.size();
    if (op == TokAssign && PlainNumber(value)) {
        Hold(k, value);
        Replace(lastNumberStored, value);
    } else {
        if (fresh && op != TokAssign) return nullptr;  // combining with a missing element: the general way fails it
        ScriptValue* slot = nullptr;
        Replace(slot, fresh ? Null() : HeldValue(numbers[k]));
        ScriptValue* r = CombineInto(slot, value, op);
        if (r) Hold(k, slot);
        Replace(lastNumberStored, r);
        Release(slot);
        if (!r) return nullptr;
        value = r;
    }
    if (fresh) nextIndex = k + 1;
    textWork += sizeof(double);
    return value;
}

// After the cell of the next dense index was stored: it, and the elements made earlier past it.
void ArrayObject::ExtendDense(const std::string& name) {
    auto* last = static_cast<PropertyCell*>(cells.last);
    PropertyCell* cell = last && last->name == name ? last : FindCell(name);
    if (!cell) return;
    dense.push_back(cell);
    while (outOfOrder) {
        PropertyCell* next = FindCell(std::to_string(dense.size()));
        if (!next) return;
        dense.push_back(next);
    }
}

void ArrayObject::Append(ScriptValue* value) {
    if (!unlisted) {
        Put(std::to_string(nextIndex), value, TokAssign, true);
        return;
    }
    ++stores;
    if (numeric && value && (PlainNumber(value) || value->IsString())) {  // a string shared, as an assignment shares it
        Hold(numbers.size(), value);
        ++nextIndex;
        return;
    }
    if (numeric) {
        PutHeld(static_cast<uint32_t>(numbers.size()), value ? value : Null(), TokAssign);
        return;
    }
    ++nextIndex;
    values.push_back(Null());
    CombineInto(values.back(), value, TokAssign);
}

void ArrayObject::Reserve(size_t count) {
    if (numeric) numbers.reserve(count);
}

void ArrayObject::AppendNamed(std::string_view name, ScriptValue* value) {
    auto* cell = new PropertyCell(std::string(name));
    cells.Append(cell);
    Replace(cell->value, value);
    if (nextIndex < 0xFFFFFFFFu) ++nextIndex;
}

ArrayObject* NewArrayFromArguments(ScriptObject* arguments) {
    auto* array = new ArrayObject;
    const size_t count = arguments ? arguments->CellCount() : 0;
    if (count == 1) {
        const int16_t n = static_cast<int16_t>(ToUint32(arguments->FirstCell()->value->ToNumber()) & 0xFFFF);
        for (int i = 0; i < n; ++i) array->Append(Undefined());
    } else if (count > 1) {
        for (PropertyCell* c = arguments->FirstCell(); c; c = c->Next()) array->Append(c->value);
    }
    return array;
}

// ---- functions ----

FunctionObject::FunctionObject(int id, ParseNode* def, ScriptUnit* u) : nativeId(id), definition(def), unit(u) {
    RetainUnit(unit);
    if (id != 0) return;  // natives use their prototype for both
    prototype = new ScriptObject;
    Retain(prototype);
    properties = new ScriptObject;
    Retain(properties);
}

FunctionObject::~FunctionObject() {
    Release(prototype);
    Release(properties);
    Release(scope);
    ReleaseUnit(unit);
}

bool FunctionObject::Released() const { return unit && unit->released; }

std::string FunctionObject::ToText() const {
    const ParseNode* name = definition && !Released() ? definition->First() : nullptr;
    if (nativeId != 0 || !name || name->token != TokIdent || name->length == 0) return "function";
    std::string text = name->Text();
    if (text.size() + 18 > 1024) text.resize(1006);
    return "function " + text + "() {...}";
}

const ParseNode* FunctionObject::Body() const {
    return definition && !Released() ? definition->Last() : nullptr;
}

bool FunctionObject::ParameterName(int n, std::string_view& name) const {
    return !Released() && ParameterNameOf(definition, n, name);
}

bool FunctionObject::ParameterNameOf(const ParseNode* definition, int n, std::string_view& name) {
    const ParseNode* params = definition ? definition->Child(1) : nullptr;
    if (!params || n < 1) return false;
    if (params->token == NodeList) params = params->Child(uint32_t(n - 1));
    else if (n != 1) return false;
    if (!params || params->token != TokIdent) return false;
    name = std::string_view(params->text ? params->text : "", params->length);
    return true;
}

// The walk over the body, kept between shares of it.
struct FunctionObject::NameSearch {
    std::vector<const ParseNode*> pending;
    std::unordered_set<std::string_view> seen;
};

const std::vector<std::string_view>& FunctionObject::DeclaredNames() const {
    FindDeclaredNames(SIZE_MAX);
    return declared;
}

bool FunctionObject::FindDeclaredNames(size_t nodes) const {
    if (declaredKnown) return true;
    if (!search) {
        const ParseNode* body = Body();
        if (!body || !definition) {
            declaredKnown = true;
            return true;
        }
        search = std::make_unique<NameSearch>();
        search->pending.push_back(body);
    }
    std::vector<const ParseNode*>& pending = search->pending;
    const auto add = [this](const ParseNode* id) {
        if (!id || id->token != TokIdent || ScriptObject::CommonMethod(id->Name())) return;
        if (search->seen.insert(id->Name()).second) declared.push_back(id->Name());
    };
    for (; nodes > 0 && !pending.empty(); --nodes) {
        const ParseNode* n = pending.back();
        pending.pop_back();
        if (n->token == TokVar) {
            const ParseNode* c = n->First();
            for (const ParseNode* item = c && c->token == NodeList ? c->First() : c; item;
                 item = c->token == NodeList ? item->Next() : nullptr)
                add(item->token == TokAssign ? item->First() : item);
        } else if (n->token == NodeForIn) {
            add(n->First());
        }
        // the names in source order: children pushed last first
        const auto firstChild = pending.end() - pending.begin();
        for (const ParseNode* c = n->First(); c; c = c->Next())
            if (c->token != TokFunction) pending.push_back(c);
        std::reverse(pending.begin() + firstChild, pending.end());
    }
    if (!pending.empty()) return false;
    search.reset();
    declaredKnown = true;
    return true;
}

ScriptObject* FunctionObject::Prototype() const {
    if (nativeId >= kFirstConstructor) return PrototypeOf(nativeId - kFirstConstructor);
    return prototype;
}

LocalsObject::LocalsObject(FunctionObject* function) : function(function) {
    Retain(function);
    if (function) slots.assign(function->DeclaredNames().size(), nullptr);
}

LocalsObject::~LocalsObject() {
    for (ScriptValue* v : slots) Release(v);
    Release(function);
}

int LocalsObject::SlotOf(std::string_view name) const {
    if (!function) return -1;
    const std::vector<std::string_view>& names = function->DeclaredNames();
    for (size_t k = 0; k < names.size() && k < slots.size(); ++k)
        if (names[k] == name) return int(k);
    return -1;
}

ScriptValue* LocalsObject::LocalGet(std::string_view name) {
    const int k = SlotOf(name);
    if (k < 0) return PlainGet(name);
    return slots[size_t(k)];  // a declared name is no common method
}

ScriptValue* LocalsObject::Get(const std::string& name) {
    const int k = SlotOf(name);
    if (k < 0) return ScriptObject::Get(name);
    if (slots[size_t(k)]) return slots[size_t(k)];
    const int id = LookupNameId(name.data(), name.size());
    return id >= 0 ? GetByNameId(id) : nullptr;
}

ScriptValue* LocalsObject::Put(const std::string& name, ScriptValue* value, TokenCode op, bool create) {
    const int k = SlotOf(name);
    if (k < 0) return ScriptObject::Put(name, value, op, create);
    ScriptValue*& slot = slots[size_t(k)];
    if (!slot) {
        if (!create) return nullptr;
        slot = Null();  // as a new cell holds
    }
    return CombineInto(slot, value, op);
}

// The Function constructor runs a native body too: it parses the function's text.
const ParseNode* NativeFunction::Body() const {
    return nativeId < kFirstConstructor || nativeId == kFirstConstructor + 9 ? MarkerNode() : nullptr;
}

EventHandlerFunction::EventHandlerFunction(int id, ParseNode* def, ScriptUnit* u, ScriptObject* o)
    : FunctionObject(0, def, u), handlerId(id), owner(o) {
    Retain(owner);
}

EventHandlerFunction::~EventHandlerFunction() { Release(owner); }

const ParseNode* EventHandlerFunction::Body() const {
    if (Released()) return nullptr;
    if (definition) return definition->Last();
    return unit ? unit->root : nullptr;
}

ScriptUnit* NewFunctionUnit() {
    ScriptUnit* unit = NewUnit(1, nullptr);
    if (!unit) return nullptr;
    ParseNode* definition = unit->root;
    definition->token = TokFunction;
    ParseNode* block = NewNode(unit, NodeBlock);
    AppendChild(definition, block);
    unit->top = unit->cursor = block;
    return unit;
}

ConstructedFunction* NewConstructedFunction(ScriptUnit* unit, bool parsed, ScriptObject* arguments) {
    if (!parsed) return new ConstructedFunction(nullptr, unit);
    ParseNode* definition = unit->root;
    const size_t count = arguments ? arguments->CellCount() : 0;
    ParseNode* name = NewNode(unit, TokIdent, "", 0);
    definition->children.InsertBefore(definition->First(), name);
    name->parent = definition;
    ++definition->count;
    if (count > 1) {
        ParseNode* list = NewNode(unit, NodeList);
        definition->children.InsertAfter(name, list);
        list->parent = definition;
        ++definition->count;
        PropertyCell* c = arguments->FirstCell();
        for (size_t i = 0; i + 1 < count; ++i, c = c->Next()) {
            const std::string text = c->value->ToText();
            AppendChild(list, NewNode(unit, TokIdent, text.data(), text.size()));
        }
    }
    return new ConstructedFunction(definition, unit);
}

}  // namespace qvn
