/*
 * Stores and updates the properties of script objects and combines assigned values into stored
 * slots. CombineInto takes a slot, a value and an assignment token, picks a path by the value's
 * type, and sends numeric work through CombineNumber and IntegerResult. CellList keeps an object's
 * cells in insertion order. Every change bumps a counter, any change other than an append drops
 * the shape, and a remembered list gets a fresh layout id. Lookup tries own cells, then the
 * constructor's prototype (nesting capped at 64), then built-in names. BuiltinObject tries the
 * name id first. Cells and objects come from block pools, and long cell chains are freed 256 at a
 * time.
 */
#include "Objects.h"

#include "Natives.h"
#include "NameTable.h"
#include "Parser.h"

#include <cmath>

namespace qvn {

namespace {

// Prototype chains are short; the guard stops a chain that loops back on itself.
constexpr int kMaxLookupDepth = 64;
// Shared by every nested OwnOrInherited call, so it measures the total depth of prototype lookups
// in progress.
int lookupDepth = 0;

// The count is decremented on destruction whether or not ok was true, so it always returns to its
// earlier value when the guard's scope ends.
struct DepthGuard {
    bool ok;
    DepthGuard() : ok(++lookupDepth <= kMaxLookupDepth) {}
    ~DepthGuard() { --lookupDepth; }
};

// CombineInto turns all four increment forms into a subtraction of the given value, so the value's
// sign alone sets the direction.
bool IsIncrement(TokenCode op) {
    return op == NodePostInc || op == NodePostDec || op == NodePreInc || op == NodePreDec;
}

// When Concat fails, the slot is left untouched and null is returned. Otherwise the new string
// replaces the slot's value and is also returned.
ScriptValue* StoreText(ScriptValue*& slot, const std::string& a, const std::string& b) {
    StringValue* s = Concat(a, b);
    if (!s) return nullptr;
    Replace(slot, s);
    return s;
}

// The shift count uses only the low five bits of d, so d = 33 shifts by 1. Widening to int64
// before % keeps INT32_MIN % -1 defined. A false result, only for % by zero, becomes NaN in the
// caller.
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
    // The shift is done on the unsigned form so that left-shifting a negative value stays defined.
    // The bits are then read back as int32.
    case TokShlAssign: r = static_cast<int32_t>(static_cast<uint32_t>(x) << shift); return true;
    case TokShrAssign: r = x >> shift; return true;
    default: r = static_cast<double>(ToUint32(a) >> shift); return true;  // >>>=
    }
}

// Step 3 of the combining rules: the number path, old value on the left.
ScriptValue* CombineNumber(ScriptValue*& slot, double d, bool dIsNaN, TokenCode op, bool postfix,
                           const ScriptValue* original) {
    ScriptValue* old = slot;
    // += onto a string appends even when the operand is a number. This runs before the NaN check,
    // so appending NaN still produces text.
    if (op == TokPlusAssign && old && old->IsString())
        return StoreText(slot, static_cast<StringValue*>(old)->Text(), original->ToText());
    // A NaN operand makes the result NaN for every operator, plain = included.
    if (dIsNaN) {
        Replace(slot, NewNaN());
        return slot;
    }
    // A fresh number (no references, not immortal) is stored as it is instead of being copied into
    // a new allocation.
    if (op == TokAssign && !original->immortal && original->refs == 0 && original->IsNumber()) {
        Replace(slot, const_cast<ScriptValue*>(original));  // nobody else holds it
        return slot;
    }
    double a = 0.0;
    // Compound operators need a numeric old value. Any other old value makes the store fail with
    // null.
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
    // Postfix returns the old value. Retain keeps it alive through Replace's release. The direct
    // decrement then removes the slot's share without freeing the value at zero, so the caller can
    // take its own reference.
    if (postfix) {
        Retain(old);
        Replace(slot, NewNumber(r));
        --old->refs;  // handed to the caller, which takes its own reference
        return old;
    }
    // An unshared old number is updated in place. NaN is kept as the flag with the value zeroed.
    if (old && old->IsNumber() && Unshared(old)) {
        auto* n = static_cast<NumberValue*>(old);
        n->value = r;
        n->nan = std::isnan(r);
        if (n->nan) n->value = 0.0;
        return n;
    }
    Replace(slot, NewNumber(r));
    return slot;
}

// Enough for the objects of a tree dropped and made again, and their cells.
BlockPool<sizeof(PropertyCell), 8192> cellPool;
BlockPool<sizeof(ScriptObject), 4096> objectPool;

}  // namespace

// Both classes draw their memory from the pools above. The delete operators pass the size back so
// the block returns to the matching pool.
void* PropertyCell::operator new(size_t size) { return cellPool.Take(size); }
void PropertyCell::operator delete(void* block, size_t size) { cellPool.Give(block, size); }
void* ScriptObject::operator new(size_t size) { return objectPool.Take(size); }
void ScriptObject::operator delete(void* block, size_t size) { objectPool.Give(block, size); }

// The array pools are drained here as well, so one call empties every pool.
void DrainObjectPools() {
    cellPool.Drain();
    objectPool.Drain();
    DrainArrayPools();
}

// A null value fails. For compound operators, a missing or null old value fails, and a NaN old
// value is returned unchanged.
ScriptValue* CombineInto(ScriptValue*& slot, ScriptValue* v, TokenCode token) {
    if (!v) return nullptr;
    // The postfix flag is read from the original token before the increment forms are folded into
    // -=.
    const bool postfix = token == NodePostInc || token == NodePostDec;
    const TokenCode op = IsIncrement(token) ? TokenCode(TokMinusAssign) : token;
    ScriptValue* old = slot;
    if (op != TokAssign) {
        if (!old || old->IsNull()) return nullptr;
        if (old->IsNaN()) return old;
    }
    if (v->IsNumber()) return CombineNumber(slot, v->ToNumber(), v->IsNaN(), op, postfix, v);
    // Booleans append their text to a string under +=. Under =, an unshared old boolean is
    // overwritten in place. Any other operator uses the boolean's numeric value.
    if (v->IsBoolean()) {
        if (op == TokPlusAssign && old->IsString())
            return StoreText(slot, static_cast<StringValue*>(old)->Text(), v->ToText());
        if (op == TokAssign) {
            if (old && old->IsBoolean() && Unshared(old)) {
                static_cast<BooleanValue*>(old)->value = v->ToBoolean();
                return old;
            }
            Replace(slot, new BooleanValue(v->ToBoolean()));
            return slot;
        }
        return CombineNumber(slot, v->ToNumber(), false, op, postfix, v);
    }
    // A string is stored itself under =. Under +=, it is appended to the old value's text. Other
    // operators work only when both sides are numeric.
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
    // Objects and functions are stored as they are under =. They can be appended only onto a
    // string or a String object. Any other combination fails.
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
    // Checking the lengths first keeps the loop's indexing of both names in bounds.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

}  // namespace

// Every list takes its starting layout from this counter, so layout ids are unique across all
// lists.
uint64_t CellList::lastLayout = 0;

// Appending never changes which cell is first for a name. The layout therefore stays, and the
// shape grows by the new name.
void CellList::Append(ListElement* e) {
    ListHead::Append(e);
    Added(e);
    if (shape) shape = shape->With(static_cast<PropertyCell*>(e)->name);
}

// An insertion can put a cell ahead of another with the same name, so the shape is dropped and a
// new layout is issued.
void CellList::InsertBefore(ListElement* at, ListElement* e) {
    ListHead::InsertBefore(at, e);
    Added(e);
    shape = nullptr;
    if (remembered) layout = ++lastLayout;
}

void CellList::InsertAfter(ListElement* at, ListElement* e) {
    ListHead::InsertAfter(at, e);
    Added(e);
    shape = nullptr;
    if (remembered) layout = ++lastLayout;
}

void CellList::Unlink(ListElement* e) {
    ListHead::Unlink(e);
    Removed(e);
    shape = nullptr;
    if (remembered) layout = ++lastLayout;
}

// An emptied list is again append-only, so the shape returns to the empty shape rather than null.
void CellList::DeleteAll() {
    ++changes;
    if (remembered) layout = ++lastLayout;
    ListHead::DeleteAll();
    shape = &Shape::empty;
    delete index;
    index = nullptr;
    size = 0;
}

// Resets the list as DeleteAll does but deletes nothing. The returned chain belongs to the caller.
ListElement* CellList::TakeAll() {
    ++changes;
    if (remembered) layout = ++lastLayout;
    ListElement* taken = first;
    first = last = nullptr;
    shape = &Shape::empty;
    delete index;
    index = nullptr;
    size = 0;
    return taken;
}

void CellList::BuildIndex() const {
    index = new CellIndex;
    for (ListElement* e = first; e; e = e->next) index->Add(static_cast<PropertyCell*>(e));
}

// The index is built once the size reaches kIndexFrom (16) and is kept in step after that.
void CellList::Added(ListElement* e) {
    ++size;
    ++changes;
    if (index) index->Add(static_cast<PropertyCell*>(e));
    else if (size == kIndexFrom) BuildIndex();
}

// Removed runs after the unlink, so the callback's scan finds only remaining cells. It offers the
// index the first other cell with the same name.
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

// Added and Removed are bypassed, so the size and the index stay as they are. Only the order
// changes.
void CellList::MoveBefore(ListElement* at, ListElement* e) {
    if (at == e) return;
    ListHead::Unlink(e);
    ListHead::InsertBefore(at, e);
    ++changes;
    shape = nullptr;
    if (remembered) layout = ++lastLayout;
}

// No index is built here. Find builds one on its first call once the count is 16 or more.
void CellList::Adopt(ListElement* from, ListElement* to, size_t count) {
    first = from;
    last = to;
    size = count;
    ++changes;
    shape = nullptr;
    if (remembered) layout = ++lastLayout;
}

// An index entry holding exactly one cell answers directly. A name absent from the index returns
// null without a scan. A shared name falls through to the ordered scan, which finds the first
// cell.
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

// Clamping at every step keeps n small enough that n * 10 cannot overflow. For example,
// "4294967296" yields 4294967295, while "" and "12a" return false.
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

// Compares against the same constructor id that Construct handles as String (offset 3).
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
    // Each destructor deletes at most 256 cells and queues a new CellsLeft for the rest. For
    // example, 600 cells are freed as 256, 256 and 88.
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

// Lists longer than 256 cells are freed in turns. Shorter ones are deleted at once.
ScriptObject::~ScriptObject() {
    if (cells.Count() > CellsLeft::kAtOnce) Discard(new CellsLeft(cells.TakeAll()));
    else cells.DeleteAll();
    Release(primitive);
    Release(constructor);
}

// An object without a primitive prints "object". Otherwise the constructor's prototype may format
// the primitive, and the primitive's own text is the fallback.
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
    // Switching on the length first means at most one string comparison is made.
    switch (name.size()) {
    case 4: return name == "eval" ? NativeById(1023) : nullptr;
    case 6: return name == "assign" ? NativeById(1022) : nullptr;
    case 7: return name == "valueOf" ? NativeById(1025) : nullptr;
    case 8: return name == "toString" ? NativeById(1024) : nullptr;
    default: return nullptr;
    }
}

// The base version turns the id back into its name and answers only the four common methods.
ScriptValue* ScriptObject::GetByNameId(int id) {
    const char* name = NameOf(id);
    return name ? CommonMethod(name) : nullptr;
}

// The prototype is searched through its virtual Get. Past 64 nested lookups the guard fails and
// the lookup yields null.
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

// Unlike PlainGet, this goes through the name id, so subclasses' GetByNameId overrides can answer.
ScriptValue* ScriptObject::Get(const std::string& name) {
    if (ScriptValue* v = OwnOrInherited(name)) return v;
    const int id = LookupNameId(name.data(), name.size());
    return id >= 0 ? GetByNameId(id) : nullptr;
}

// An existing cell is combined in place. A missing one is created only when create is set,
// otherwise null.
ScriptValue* ScriptObject::Put(const std::string& name, ScriptValue* value, TokenCode op, bool create) {
    if (PropertyCell* cell = FindCell(name)) return CombineInto(cell->value, value, op);
    return create ? AddCell(name, value, op) : nullptr;
}

// The cell is appended before combining, so it stays, holding null, even if the combine fails.
ScriptValue* ScriptObject::AddCell(std::string_view name, ScriptValue* value, TokenCode op) {
    auto* cell = new PropertyCell(std::string(name));
    // A long name is copied into fresh memory and kept there: its pages cost what a new value's do.
    if (name.size() > kTextBytesPerValue) textWork += name.size() * (kTextBytesPerNewValue / kTextBytesPerValue);
    cells.Append(cell);
    ScriptValue* result = CombineInto(cell->value, value, op);
    uint32_t index = 0;
    // For the Array constructor's objects (offset 6), storing a digit name raises every length
    // cell that is at or below the index. For example, storing "5" with length 3 sets length to 6.
    if (result && constructor && constructor->nativeId == kFirstConstructor + 6 && DigitName(cell->name, index)) {
        for (PropertyCell* c = FirstCell(); c; c = c->Next()) {
            if (c->name == "length" && c->value->IsNumber() && c->value->ToNumber() <= index)
                Replace(c->value, NewNumber(double(index) + 1));
        }
    }
    return result;
}

bool ScriptObject::ElementName(std::string&) { return false; }

void ScriptObject::Construct(int nativeId, ScriptObject* arguments) {
    // The first argument is the value of the first cell of the arguments object.
    ScriptValue* first = arguments ? (arguments->FirstCell() ? arguments->FirstCell()->value : nullptr) : nullptr;
    switch (nativeId - kFirstConstructor) {
    case 3: {  // String
        // A non-string argument is converted to text, and no argument gives the empty string. The
        // length cell counts the text's bytes.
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
    // An element held outside the cells is given a cell before the search so that it can be found.
    if (unlisted && IsUnlistedElement(name)) ListElements();
    PropertyCell* c = cells.Find(name);
    if (c && duplicates) {
        *duplicates = 0;
        // Counts the earlier cells that hold the very same value object as the found cell.
        for (ListElement* e = c->prev; e; e = e->prev)
            if (static_cast<PropertyCell*>(e)->value == c->value) ++*duplicates;
    }
    return c;
}

PropertyCell* ScriptObject::CellAt(size_t position) const {
    PropertyCell* c = FirstCell();
    // A linear walk, which returns null once position passes the last cell.
    for (; c && position; --position) c = c->Next();
    return c;
}

ScriptObject* ScriptObject::ConstructorPrototype() const { return constructor ? constructor->Prototype() : nullptr; }

// ---- BuiltinObject ----

ScriptValue* BuiltinObject::Get(const std::string& name) { return GetWithId(name, LookupNameId(name.data(), name.size())); }

// Built-in names are tried first, so they shadow own cells. FindElement is the last resort.
ScriptValue* BuiltinObject::GetWithId(std::string_view name, int id) {
    if (id >= 0)
        if (ScriptValue* v = GetByNameId(id)) return v;
    if (ScriptValue* v = OwnOrInherited(name)) return v;
    return FindElement(std::string(name), id);
}

// A name the builtin handles by id takes its own store path. Otherwise the store goes to the
// ordinary cells.
ScriptValue* BuiltinObject::Put(const std::string& name, ScriptValue* value, TokenCode op, bool create) {
    const int id = LookupNameId(name.data(), name.size());
    ScriptValue* result = nullptr;
    if (id >= 0 && PutByNameId(id, value, op, result)) return result;
    return ScriptObject::Put(name, value, op, create);
}

ScriptValue* BuiltinObject::FindElement(const std::string&, int) { return nullptr; }

bool BuiltinObject::PutByNameId(int, ScriptValue*, TokenCode, ScriptValue*&) { return false; }

}  // namespace qvn
