// Arrays: script arrays with their elements held in order without cells, and argument lists.
#include "Objects.h"

#include "NameTable.h"

#include <bit>

namespace qvn {

namespace {

// The last value a numeric array was given or handed out, kept until the next one: whoever stored or
// combined it may go on using it, as it could use a value stored in a cell.
ScriptValue* lastNumberStored = nullptr;

BlockPool<sizeof(ArrayObject)> arrayPool;
// Every call of a script function holds its arguments in a small vector: freed ones wait here.
constexpr size_t kSpareArgumentsSize = 16;
constexpr size_t kSpareArgumentsLimit = 256;
std::vector<MappedVector<ScriptValue*>> spareArguments;

}  // namespace

void* ArrayObject::operator new(size_t size) { return arrayPool.Take(size); }
void ArrayObject::operator delete(void* block, size_t size) { arrayPool.Give(block, size); }

void DrainArrayPools() {
    Release(lastNumberStored);
    lastNumberStored = nullptr;
    arrayPool.Drain();
    spareArguments.clear();
    spareArguments.shrink_to_fit();
}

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

bool ArrayObject::PutNumber(uint32_t k, double d) {
    if (!numeric) return PutDenseNumber(k, d);
    if (k > numbers.size()) return false;
    if (unlisted) ++stores;
    if (k == numbers.size()) {
        numbers.push_back(d);
        nextIndex = k + 1;
    } else {
        const double old = numbers[k];
        numbers[k] = d;
        if (IsBox(old)) {
            --boxes;
            Release(Unbox(old));
        }
    }
    textWork += sizeof(double);
    return true;
}

bool ArrayObject::PutBoolean(uint32_t k, bool b) {
    if (!numeric || k > numbers.size()) return false;
    if (unlisted) ++stores;
    if (k == numbers.size()) nextIndex = k + 1;
    Hold(k, Bool(b));
    textWork += sizeof(double);
    return true;
}

bool ArrayObject::PutValue(uint32_t k, ScriptValue* v) {
    if (!numeric) {  // as CombineInto assigns such a value to a cell
        if (positional || k >= dense.size()) return false;
        Replace(dense[k]->value, v);
        return true;
    }
    if (k > numbers.size()) return false;
    if (unlisted) ++stores;
    if (k == numbers.size()) nextIndex = k + 1;
    Hold(k, v);
    textWork += sizeof(double);
    return true;
}

// PutNumber into a listed array's cell, as CombineInto assigns a number to it.
bool ArrayObject::PutDenseNumber(uint32_t k, double d) {
    if (positional || k >= dense.size()) return false;
    ScriptValue*& slot = dense[k]->value;
    if (slot && slot->number && Unshared(slot)) {
        auto* n = static_cast<NumberValue*>(slot);
        n->value = d;
        n->nan = false;
    } else {
        Replace(slot, NewNumber(d));
    }
    return true;
}

// Stores into element k held in numbers (k = the count: a new one).
ScriptValue* ArrayObject::PutHeld(uint32_t k, ScriptValue* value, TokenCode op) {
    const bool fresh = k == numbers.size();
    if (op == TokAssign && (PlainNumber(value) || value->IsBoolean())) {
        if (!value->number) value = Bool(value->ToBoolean());  // held as such: a boolean of its own is not needed
        Hold(k, value);
        Replace(lastNumberStored, value);
    } else {
        if (fresh && op != TokAssign) return nullptr;  // combining with a missing element: the general way fails it
        ScriptValue* slot = nullptr;
        Replace(slot, fresh ? Null() : HeldValue(numbers[k]));
        ScriptValue* r = CombineInto(slot, value, op);
        Retain(r);  // a postfix increment gives the old value, which Hold may release
        if (r) Hold(k, slot);
        Replace(lastNumberStored, r);
        Release(r);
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
    // a string or a singleton shared, as an assignment shares it
    if (numeric && value && (PlainNumber(value) || value->IsString() || value->immortal)) {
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

}  // namespace qvn
