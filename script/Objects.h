// Objects, property cells, prototypes and function values.
// Lookup by name: own cells, then the prototype of the constructor, then the built-in names (NameId).
#pragma once
#include "CellIndex.h"
#include "Engine.h"
#include "Lexer.h"
#include "Values.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qvn {

struct ParseNode;
struct ScriptUnit;

struct PropertyCell : ListElement {
    std::string name;
    ScriptValue* value;  // counted; a new cell holds null

    explicit PropertyCell(std::string n) : name(std::move(n)), value(Null()) {}
    ~PropertyCell() override { Release(value); }
    PropertyCell* Next() const { return static_cast<PropertyCell*>(next); }

    // Every call makes and drops a cell per argument: freed cells wait in a small free list.
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);
};

// A cell that also carries its NameId (attribute cells of host objects, so enumeration shows them).
struct NamedCell : PropertyCell {
    int nameId;
    NamedCell(std::string n, int id) : PropertyCell(std::move(n)), nameId(id) {}
};

// The cells of an object in insertion order; once there are many, an index by name finds them.
class CellList : public ListHead {
public:
    CellList() = default;
    CellList(const CellList&) = delete;
    CellList& operator=(const CellList&) = delete;
    ~CellList() { delete index; }

    void Append(ListElement* e);
    void InsertBefore(ListElement* at, ListElement* e);
    void InsertAfter(ListElement* at, ListElement* e);
    void Unlink(ListElement* e);
    void DeleteAll();
    size_t Count() const { return size; }
    PropertyCell* Find(std::string_view name) const;  // the first cell of that name
    // Moves cell e of this list before cell at: the index by name stays as it is (it only keeps a cell
    // whose name no other cell has).
    void MoveBefore(ListElement* at, ListElement* e);
    // An empty list takes the cells first..last, linked already and owned by it, as count appends would.
    void Adopt(ListElement* first, ListElement* last, size_t count);
    uint64_t Changes() const { return changes; }  // grows with every change of the cells or their order
    // Lookups may remember a cell of this list from now on: every later change of which cell is
    // the first of a name (a cell removed or inserted before others, the list emptied) gives the list
    // a new layout, one no list had before (a list made where a dropped one was has a new one too).
    void Remembered() { remembered = true; }
    uint64_t LayoutId() const { return layout; }
    // The shape of the names while cells were only appended (see Shape); null otherwise.
    const Shape* Layout() const { return shape; }

    // Empties the list, handing out its cells, still linked, to whoever deletes them.
    ListElement* TakeAll();

private:
    static constexpr size_t kIndexFrom = 16;
    size_t size = 0;
    uint64_t changes = 0;
    bool remembered = false;
    uint64_t layout = ++lastLayout;
    static uint64_t lastLayout;
    const Shape* shape = &Shape::empty;
    mutable CellIndex* index = nullptr;

    void BuildIndex() const;
    void Added(ListElement* e);
    void Removed(ListElement* e);
};

// Combines a value into a stored value (a cell's, an element's) with an assignment token (322 '=',
// 302 '+=' ... 333 '>>>=', or an increment 291/294/301/304 with -1 or 1 as value). Returns the
// result, null when the store fails.
ScriptValue* CombineInto(ScriptValue*& slot, ScriptValue* value, TokenCode op);

// True when the text is a non-empty run of decimal digits; sets its value, clamped to 2^32-1.
bool DigitName(const std::string& name, uint32_t& value);

class ScriptObject : public ScriptValue {
public:
    CellList cells;  // through FirstCell, CellAt and FindCell on objects that may be script arrays
    ScriptValue* primitive = nullptr;       // counted: wrapped string, number, date or function
    FunctionObject* constructor = nullptr;  // counted

    explicit ScriptObject(FunctionObject* ctor = nullptr);
    ~ScriptObject() override;

    bool IsObject() const override { return true; }
    std::string ToText() const override;
    const char* TypeOfName() const override { return "object"; }
    FunctionObject* AsFunction() override;

    virtual bool FormatPrimitive(const ScriptValue* value, std::string& text) const;
    virtual ScriptValue* GetByNameId(int id);
    // Values found may be fresh (count 0): the caller stores or discards them.
    virtual ScriptValue* Get(const std::string& name);
    virtual ScriptValue* Put(const std::string& name, ScriptValue* value, TokenCode op, bool create);
    // Put of a name that has no cell of this object yet, which it creates.
    ScriptValue* AddCell(std::string_view name, ScriptValue* value, TokenCode op);
    virtual bool ElementName(std::string& name);
    virtual void Construct(int nativeId, ScriptObject* arguments);

    // Plain lookup: own cells, the constructor's prototype, then eval/assign/valueOf/toString.
    ScriptValue* PlainGet(std::string_view name);
    static FunctionObject* CommonMethod(std::string_view name);  // eval, assign, valueOf, toString
    ScriptValue* OwnOrInherited(std::string_view name);  // own cells, then the constructor's prototype
    PropertyCell* FindCell(std::string_view name, int* duplicates = nullptr) const;
    PropertyCell* FirstCell() const {
        if (unlisted) ListElements();
        return static_cast<PropertyCell*>(cells.first);
    }
    PropertyCell* CellAt(size_t position) const;  // 0-based insertion order
    size_t CellCount() const {
        if (unlisted) ListElements();
        return cells.Count();
    }
    ScriptObject* ConstructorPrototype() const;

    // Objects made by constructors come and go by the thousand: freed ones wait in a free list.
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);

protected:
    // Set while a script array holds its elements outside the cells (see ArrayObject).
    mutable bool unlisted = false;
    // Gives every element held outside the cells a cell of its own, in order; clears unlisted.
    virtual void ListElements() const {}
    // The cell of an element held outside the cells is wanted: true when the name is one.
    virtual bool IsUnlistedElement(std::string_view) const { return false; }
};

class BuiltinObject : public ScriptObject {
public:
    explicit BuiltinObject(int typeId, FunctionObject* ctor = nullptr) : ScriptObject(ctor), typeId(typeId) {
        builtin = true;
    }
    ScriptValue* Get(const std::string& name) override;
    ScriptValue* Put(const std::string& name, ScriptValue* value, TokenCode op, bool create) override;
    // Get of a name whose built-in id (LookupNameId) is known already.
    ScriptValue* GetWithId(std::string_view name, int id);

    int TypeIdOf() const { return typeId; }
    virtual HostHandle Handle() const { return 0; }
    virtual ScriptValue* FindElement(const std::string& name, int nameId);
    // Returns false when the name is not handled here (the cell path then applies).
    virtual bool PutByNameId(int id, ScriptValue* value, TokenCode op, ScriptValue*& result);

private:
    int typeId;
};

// Arrays (TypeId 6). Script arrays are not positional; host collections and argument lists are.
// The arguments of a call of a script function with parameters also start in `values`, without cells:
// they answer their parameter names by slot (NamedBy, ArgumentSlot) until something asks for cells,
// which then get the parameter names, in order (no name past the parameters).
// A script array made element by element in order (0, 1, 2 ...) and nothing else holds its elements
// in `numbers`, without cells, eight bytes each: a number (not NaN) as it is, any other value as a
// counted pointer in the bits of a NaN. The first use that needs cells (another name, an element out
// of order, the list of cells itself: for-in, sort, reverse) gives each element its cell, in order,
// and from then on the cells hold them.
class ArrayObject : public BuiltinObject {
public:
    uint32_t nextIndex = 0;
    bool positional = false;

    explicit ArrayObject(bool positional = false) : BuiltinObject(6), positional(positional) {
        unlisted = !positional;
        numeric = !positional;
    }
    ~ArrayObject() override;

    ScriptValue* Get(const std::string& name) override;
    ScriptValue* GetByNameId(int id) override;
    ScriptValue* Put(const std::string& name, ScriptValue* value, TokenCode op, bool create) override;

    // Element k of a script array held in order (as the name k in decimal); null when k is past those,
    // where Get answers. A number held without a value comes fresh (count 0).
    ScriptValue* Element(uint32_t k) const;
    // Element k as a number, when k is one of the elements held without cells, or one of the dense
    // cells, and a number (not NaN).
    bool NumberAt(uint32_t k, double& d) const {
        if (!numeric) return DenseNumberAt(k, d);
        if (k >= numbers.size()) return false;
        d = numbers[k];
        return d == d;  // not a value held as a NaN
    }
    // Put of the name k in decimal, for k below 10^9.
    ScriptValue* PutElement(uint32_t k, ScriptValue* value, TokenCode op, bool create);
    // PutElement of a number (not NaN) into an element held without a cell, or the next one, or into
    // one of the dense cells; false (nothing done) for other elements.
    bool PutNumber(uint32_t k, double d);
    bool PutBoolean(uint32_t k, bool b);  // as PutNumber, for true and false held without cells
    bool PutValue(uint32_t k, ScriptValue* v);  // as PutNumber, for a value other than a number or boolean
    void Append(ScriptValue* value);                          // under the next index
    void Reserve(size_t count);  // room for this many elements held in order
    void AppendNamed(std::string_view name, ScriptValue* value);  // an argument under its parameter name
    // True while a script array holds its elements in order without cells, with their count.
    // Named properties of such an array (no element names) have cells already: false then.
    bool Unlisted(size_t& count) const {
        count = HeldCount();
        return unlisted && !positional && !cells.Count();
    }
    // Gives the elements their cells a piece of work at a time, for bulk work that goes on over several
    // slices: makes the next cell (named by its position, holding the element, linked to the one made
    // before) into `made`, or, once there is one for each element, gives them to the elements; true then,
    // and when the elements have cells already. `made` holds counted values: its owner deletes the cells
    // left in it.
    bool MakeCells(MappedVector<PropertyCell*>& made) const;

    // Argument lists: the arguments of a call of fn are held without cells when fn names parameters.
    void NameArguments(FunctionObject* fn);
    void AppendArgument(ScriptValue* value) {  // while NamedBy()
        Retain(value);
        values.push_back(value);
        if (nextIndex < 0xFFFFFFFFu) ++nextIndex;
    }
    // Leaves argument lists held without cells as new (no arguments), keeping their storage for the next call.
    void ClearArguments();
    // The function definition whose parameter names the arguments answer to without cells; else null.
    const ParseNode* NamedBy() const { return unlisted ? parameters : nullptr; }
    // Argument k (0-based) while NamedBy(); null past the arguments given.
    ScriptValue** ArgumentSlot(int k) { return k >= 0 && size_t(k) < values.size() ? &values[size_t(k)] : nullptr; }
    size_t ArgumentCount() const { return values.size(); }  // the slots ArgumentSlot gives

protected:
    void ListElements() const override;
    bool IsUnlistedElement(std::string_view name) const override;
    void ListElements(MappedVector<PropertyCell*>& made) const;  // with the cells made beforehand

private:
    // Once listed: dense[k] is the cell named k, for k = 0, 1, ... as long as each exists, so that
    // element access needs no search by name.
    mutable MappedVector<PropertyCell*> dense;
    mutable MappedVector<ScriptValue*> values;  // counted; arguments 0..n-1 while unlisted
    mutable MappedVector<double> numbers;       // elements 0..n-1 while numeric (see above)
    mutable bool numeric = false;              // a script array holding its elements in `numbers`
    mutable size_t boxes = 0;                  // of them values other than numbers
    size_t namedFrom = 0;  // elements held before the first cell of a named property (the rest after)
    bool outOfOrder = false;  // an element was made past the dense ones
    mutable uint64_t stores = 0;  // grows with every store into an element held without a cell
    mutable uint64_t storesWhenMade = 0;  // stores when MakeCells made its first cell
    FunctionObject* named = nullptr;  // counted: whose parameter names unlisted arguments have
    const ParseNode* parameters = nullptr;  // its definition

    void ExtendDense(const std::string& name);
    bool DenseNumberAt(uint32_t k, double& d) const {
        const ScriptValue* v = k < dense.size() ? dense[k]->value : nullptr;
        if (!v || !v->number || static_cast<const NumberValue*>(v)->nan) return false;
        d = static_cast<const NumberValue*>(v)->value;
        return true;
    }
    bool PutDenseNumber(uint32_t k, double d);
    size_t HeldCount() const { return numeric ? numbers.size() : values.size(); }
    ScriptValue* PutHeld(uint32_t k, ScriptValue* value, TokenCode op);
    void Hold(size_t k, ScriptValue* value);  // into numbers[k], k up to the count
    void ReleaseHeld() const;

public:

    // Every call makes and drops an arguments array: freed arrays wait in a small free list.
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);
};

// Frees the blocks waiting in the cell and array free lists.
void DrainObjectPools();
void DrainArrayPools();  // the arrays' part of it

// A new array (not positional) from a call's arguments, as the Array constructor makes it.
ArrayObject* NewArrayFromArguments(ScriptObject* arguments);

class FunctionObject : public ScriptValue {
public:
    int nativeId = 0;                   // 0 script, 1000..1117 natives, 2000+TypeId constructors
    ScriptObject* prototype = nullptr;  // counted; null for natives
    ScriptObject* properties = nullptr; // counted; properties stored on a script function itself
    ParseNode* definition = nullptr;    // the 504 node
    ScriptUnit* unit = nullptr;         // counted
    ScriptObject* scope = nullptr;      // counted captured scope

    FunctionObject(int nativeId, ParseNode* definition, ScriptUnit* unit);
    ~FunctionObject() override;

    bool IsFunction() const override { return true; }
    const char* TypeOfName() const override { return "function"; }
    FunctionObject* AsFunction() override { return this; }
    std::string ToText() const override;

    virtual const ParseNode* Body() const;
    virtual bool ParameterName(int n, std::string_view& name) const;  // 1-based; the name lives in the parse tree
    // As ParameterName, from a definition's own parameter list.
    static bool ParameterNameOf(const ParseNode* definition, int n, std::string_view& name);
    ScriptObject* Prototype() const;  // constructors: the prototype table entry of their TypeId
    bool Released() const;
    // ParameterName(1) answers: the function names parameters (looked up once).
    // The names its body declares (var, for-in variables) in the order first met: the slots of its
    // locals. eval, assign, valueOf and toString stay out (every object answers them).
    const std::vector<std::string_view>& DeclaredNames() const;
    // Finds them about `nodes` nodes of the body at a time; true once they are all known.
    bool FindDeclaredNames(size_t nodes) const;
    bool NamesParameters() const {
        if (namesParameters < 0) {
            std::string_view first;
            namesParameters = ParameterName(1, first) ? 1 : 0;
        }
        return namesParameters > 0 && !Released();
    }

private:
    mutable int8_t namesParameters = -1;
    mutable bool declaredKnown = false;
    mutable std::vector<std::string_view> declared;  // the names live in the parse tree
    struct NameSearch;
    mutable std::unique_ptr<NameSearch> search;  // while the names are being found
};

// The locals of one call of a function: the names it declares in slots by position (null until the
// declaration runs), other names (declared by eval text) in cells.
class LocalsObject : public ScriptObject {
public:
    explicit LocalsObject(FunctionObject* function);  // null: no slots
    ~LocalsObject() override;

    ScriptValue* Get(const std::string& name) override;
    ScriptValue* Put(const std::string& name, ScriptValue* value, TokenCode op, bool create) override;

    const ParseNode* Definition() const { return function ? function->definition : nullptr; }
    FunctionObject* Function() const { return function; }
    int SlotOf(std::string_view name) const;  // -1 when the function declares no such name
    // Slot k, null while undeclared; null also when k is past the slots.
    ScriptValue** Slot(int k) { return k >= 0 && size_t(k) < slots.size() ? &slots[size_t(k)] : nullptr; }
    size_t SlotCount() const { return slots.size(); }
    // Locals that only their call held and that never had cells are emptied for another call (the
    // slots' values and the function released); false, nothing done, for others.
    bool Recycle();
    void Reuse(FunctionObject* fn);  // recycled locals become those of a new call of fn

private:
    FunctionObject* function;  // counted: its declared names are the slots' names
    std::vector<ScriptValue*> slots;  // counted
};

inline void ArrayObject::ClearArguments() {
    if (!NamedBy()) return;
    for (ScriptValue* v : values) Release(v);
    values.clear();
    Release(named);
    named = nullptr;
    parameters = nullptr;
    unlisted = false;
    nextIndex = 0;
}

class ScriptFunction : public FunctionObject {
public:
    ScriptFunction(ParseNode* definition, ScriptUnit* unit) : FunctionObject(0, definition, unit) {}
};

class NativeFunction : public FunctionObject {
public:
    explicit NativeFunction(int id) : FunctionObject(id, nullptr, nullptr) {}
    const ParseNode* Body() const override;
    bool ParameterName(int, std::string_view&) const override { return false; }
};

// new Function(a1, ..., an): its own unit of mode 1.
class ConstructedFunction : public FunctionObject {
public:
    ConstructedFunction(ParseNode* definition, ScriptUnit* unit) : FunctionObject(0, definition, unit) {}
};

class EventHandlerFunction : public FunctionObject {
public:
    int handlerId;
    ScriptObject* owner;  // counted

    EventHandlerFunction(int handlerId, ParseNode* definition, ScriptUnit* unit, ScriptObject* owner);
    ~EventHandlerFunction() override;
    const ParseNode* Body() const override;
    bool ParameterName(int, std::string_view&) const override { return false; }
};

// new Function(a1, ..., an): a unit for the body an, which the caller parses (a chunk at a time), then
// the function of that unit, its parameters named a1 ... an-1; without them when the body did not parse.
ScriptUnit* NewFunctionUnit();  // count 0; null when memory runs out
ConstructedFunction* NewConstructedFunction(ScriptUnit* unit, bool parsed, ScriptObject* arguments);

// True for an object made by the String constructor.
bool IsStringObject(const ScriptValue* v);

}  // namespace qvn
