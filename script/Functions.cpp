// Function values, the locals of their calls, and functions made from text.
#include "Objects.h"

#include "NameTable.h"
#include "Natives.h"
#include "Parser.h"

#include <unordered_set>

namespace qvn {

// The unit is retained for the function's lifetime. A scripted function (id 0) gets its own
// prototype and property objects, each retained once and released in the destructor.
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

// Long names are cut to 1006 characters. That gives 9 + 1006 + 8 = 1023 characters, which with the
// terminator fits 1024. Natives, released functions and unnamed ones give just "function".
std::string FunctionObject::ToText() const {
    const ParseNode* name = definition && !Released() ? definition->First() : nullptr;
    if (nativeId != 0 || !name || name->token != TokIdent || name->length == 0) return "function";
    std::string text = name->Text();
    if (text.size() + 18 > 1024) text.resize(1006);
    return "function " + text + "() {...}";
}

// The body is the definition's last child. It is null once the unit has been released.
const ParseNode* FunctionObject::Body() const {
    return definition && !Released() ? definition->Last() : nullptr;
}

bool FunctionObject::ParameterName(int n, std::string_view& name) const {
    return !Released() && ParameterNameOf(definition, n, name);
}

// `n` is 1-based, and the parameters are the definition's second child. A NodeList gives child
// n-1. A single identifier answers only for n = 1. A null text gives an empty name.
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

// Finishes the search in one go, with no limit on the number of nodes.
const std::vector<std::string_view>& FunctionObject::DeclaredNames() const {
    FindDeclaredNames(SIZE_MAX);
    return declared;
}

// Walks at most `nodes` nodes per call and returns false while work is left; the walk is kept in
// `search` for the next call. Once the walk is done, `declaredKnown` makes later calls return at
// once. A nested function definition is skipped with all its children, though its later siblings
// are still walked.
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
    // Names that are common methods are left out. A repeated name is kept once, at its first
    // place.
    const auto add = [this](const ParseNode* id) {
        if (!id || id->token != TokIdent || ScriptObject::CommonMethod(id->Name())) return;
        if (search->seen.insert(id->Name()).second) declared.push_back(id->Name());
    };
    // A node pending stands for itself, its children and the siblings after it (the body, the last child
    // of the definition, has none), so that a node of many children costs no more than another. The
    // child goes on top: the names come in source order.
    for (; nodes > 0 && !pending.empty(); --nodes) {
        const ParseNode* n = pending.back();
        pending.pop_back();
        if (const ParseNode* sibling = n->Next()) pending.push_back(sibling);
        if (n->token == TokFunction) continue;
        if (n->token == TokVar) {
            const ParseNode* c = n->First();
            // For a NodeList the loop visits each item. A single declaration is visited once. For
            // `var x = 1` the name is the first child of the assignment.
            for (const ParseNode* item = c && c->token == NodeList ? c->First() : c; item;
                 item = c->token == NodeList ? item->Next() : nullptr)
                add(item->token == TokAssign ? item->First() : item);
        } else if (n->token == NodeForIn) {
            add(n->First());
        }
        if (const ParseNode* child = n->First()) pending.push_back(child);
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

// Holds one slot per declared name. A null slot is a name not yet given a value.
LocalsObject::LocalsObject(FunctionObject* function) : function(function) {
    Retain(function);
    if (function) slots.assign(function->DeclaredNames().size(), nullptr);
}

LocalsObject::~LocalsObject() {
    for (ScriptValue* v : slots) Release(v);
    Release(function);
}

// Only a locals object held once, whose cells never changed and with no primitive or constructor,
// may be recycled. Its slots and function are released, but its own reference stays as the pool's,
// which NewLocals takes off again.
bool LocalsObject::Recycle() {
    if (refs != 1 || cells.Changes() || primitive || constructor) return false;
    for (ScriptValue*& slot : slots) Release(std::exchange(slot, nullptr));
    Release(std::exchange(function, nullptr));
    return true;
}

// The slots are sized anew for the new function's names, all of them unset.
void LocalsObject::Reuse(FunctionObject* fn) {
    Retain(fn);
    function = fn;
    slots.assign(fn ? fn->DeclaredNames().size() : 0, nullptr);
}

int LocalsObject::SlotOf(std::string_view name) const {
    if (!function) return -1;
    const std::vector<std::string_view>& names = function->DeclaredNames();
    for (size_t k = 0; k < names.size() && k < slots.size(); ++k)
        if (names[k] == name) return int(k);
    return -1;
}

// An undeclared name is looked up as an ordinary property. A declared but unset slot falls back to
// the built-in name of that text, or to null when there is none.
ScriptValue* LocalsObject::Get(const std::string& name) {
    const int k = SlotOf(name);
    if (k < 0) return ScriptObject::Get(name);
    if (slots[size_t(k)]) return slots[size_t(k)];
    const int id = LookupNameId(name.data(), name.size());
    return id >= 0 ? GetByNameId(id) : nullptr;
}

// An unset slot is written only when `create` is set. It then starts as Null, like a new cell,
// before `op` combines the value into it.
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
    // Only natives below the first constructor, and constructor number 9, give a body.
    return nativeId < kFirstConstructor || nativeId == kFirstConstructor + 9 ? MarkerNode() : nullptr;
}

EventHandlerFunction::EventHandlerFunction(int id, ParseNode* def, ScriptUnit* u, ScriptObject* o)
    : FunctionObject(0, def, u), handlerId(id), owner(o) {
    Retain(owner);
}

EventHandlerFunction::~EventHandlerFunction() { Release(owner); }

// A handler made from text alone uses the unit's whole root as its body.
const ParseNode* EventHandlerFunction::Body() const {
    if (Released()) return nullptr;
    if (definition) return definition->Last();
    return unit ? unit->root : nullptr;
}

// The unit's root becomes a function definition with one block. `top` and `cursor` point at the
// block, so text parsed into the unit goes into the block.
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

// An unparsed unit gives a function with no definition. Otherwise an empty name goes first. When
// there is more than one argument, all but the last become parameters in a list after the name.
// For example, ("a", "b", body) gives a count of 3 and the parameters a and b, leaving the block
// as the last child.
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
