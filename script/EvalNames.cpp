// Names: how a frame finds and assigns them (locals, arguments, this, with objects, the global), and
// the statements that make them (var, with).
#include "EvalMachine.h"
#include "HostObjects.h"

namespace qvn::eval {
namespace {

PropertyCell* Remember(const ParseNode* name, ScriptObject* owner, PropertyCell* cell) {
    owner->cells.Remembered();
    name->cell = cell;
    name->cellOwner = owner;
    name->cellLayout = owner->cells.LayoutId();
    return cell;
}

// True when the window answers a built-in name before its cells: a property of its kind, or one of
// the common methods. Other built-in names (a function named height) it looks up in its cells.
bool WindowAnswers(const ScriptObject* window, const ParseNode* id) {
    return !window->IsHost() || static_cast<const HostObject*>(window)->DescribeProperty(NameIdOf(id)) ||
           ScriptObject::CommonMethod(id->Name());
}

// GlobalCell for a name that remembers no cell of this global.
PropertyCell* FindGlobalCell(ScriptObject* global, const ParseNode* id) {
    if (!IsWindow(global)) return nullptr;
    const std::string_view name = id->Name();
    if (NameIdOf(id) >= 0 && WindowAnswers(global, id)) return Remember(id, global, nullptr);  // answered otherwise
    PropertyCell* cell = global->FindCell(name);
    return cell ? Remember(id, global, cell) : nullptr;
}

// FindOwnCell for a built-in object (none), an object of no shape, or of a shape the name has not met
// lately, which it keeps from now on in place of the one met longest ago: a shape has few cells, and
// the position of the name's cell among them is counted on the way.
[[gnu::noinline]] PropertyCell* SearchOwnCell(ScriptObject* object, const ParseNode* name, const Shape* shape) {
    if (object->IsBuiltin()) return nullptr;
    if (!shape) {
        PropertyCell* cell = object->FindCell(name->Name());
        return cell ? Remember(name, object, cell) : nullptr;
    }
    int position = 0;
    PropertyCell* cell = object->FirstCell();
    for (; cell && cell->name != name->Name(); cell = cell->Next()) ++position;
    for (int way = ParseNode::kShapesKept - 1; way > 0; --way) {
        name->shapes[way] = name->shapes[way - 1];
        name->shapeAt[way] = name->shapeAt[way - 1];
    }
    name->shapes[0] = shape;
    name->shapeAt[0] = static_cast<int8_t>(cell ? position : -1);
    return cell ? Remember(name, object, cell) : nullptr;
}

// OwnCell for a name that remembers no cell of this object. Objects of a shape the name met lately
// have its cell at the position found then, or none.
PropertyCell* FindOwnCell(ScriptObject* object, const ParseNode* name) {
    const Shape* shape = object->cells.Layout();
    int way = 0;
    while (way < ParseNode::kShapesKept && name->shapes[way] != shape) ++way;
    if (!shape || way == ParseNode::kShapesKept || object->IsBuiltin()) return SearchOwnCell(object, name, shape);
    int k = name->shapeAt[way];
    if (k < 0) return nullptr;
    PropertyCell* cell = object->FirstCell();
    for (; k; --k) cell = cell->Next();
    return Remember(name, object, cell);
}

// Asks the with objects from the innermost out (an object met twice in a row once) until one answers.
template <typename Ask>
// Every frame passed and object asked is charged: inside deep recursion within with statements a
// name passes them all.
ScriptValue* Machine::FromWithObjects(Ask ask) {
    const ScriptObject* previous = nullptr;
    for (size_t i = ctx.frames.size(); i-- > 0;) {
        ScriptObject* with = ctx.frames[i]->with;
        if (!with) break;
        textWork += kBytesPerFramePassed;
        if (with == previous) continue;
        previous = with;
        textWork += kTextBytesPerValue;
        if (ScriptValue* v = ask(with)) return v;
    }
    return nullptr;
}

void RememberParameter(const ParseNode* definition, const ParseNode* id) {
    int position = kNoParameter;
    std::string_view parameter;
    for (int n = 1; position < 0 && FunctionObject::ParameterNameOf(definition, n, parameter); ++n)
        if (parameter == id->Name()) position = n - 1;
    if (position < 0 && ScriptObject::CommonMethod(id->Name())) position = kCommonMethodName;
    id->parameterOf = definition;
    id->parameter = position;
}

// The slot of the locals that the identifier names, declared or not; null when its function declares
// no such name. An identifier remembers its slot in the declared names of a definition: it only ever
// runs with the locals of calls of that definition (its own body, or an eval run during one of them).
[[gnu::noinline]] void RememberLocal(LocalsObject* locals, const ParseNode* id) {
    id->localOf = locals->Definition();
    id->local = locals->SlotOf(id->Name());
}

// The value of `this` or of a name that a cell holds and that is found without asking anybody (no with
// object, prototype, built-in name or host on the way); null otherwise.
ScriptValue* Machine::CellValue(EvalFrame* f, const ParseNode* id) {
    if (id->token == TokThis) return f->thisObject ? f->thisObject : f->global;
    if (id->token != TokIdent || (!ctx.frames.empty() && Top()->with)) return nullptr;
    if (f->function) {
        const std::string_view name = id->Name();
        // The scope's cell of the name; answered when the scope answers it otherwise (a prototype or a
        // built-in method).
        auto cellOf = [name](ScriptObject* scope, bool& answered) -> ScriptValue* {
            if (PropertyCell* cell = scope->FindCell(name)) return cell->value;
            answered = scope->PlainGet(name) != nullptr;
            return nullptr;
        };
        bool answered = false;
        if (f->locals) {
            if (ScriptValue** slot = LocalSlot(f->locals, id)) {
                if (*slot) return *slot;
            } else if (!f->locals->CellCount()) {  // no own cells and no prototype: the common methods
                if (ScriptObject::CommonMethod(name)) return nullptr;
            } else if (ScriptValue* v = cellOf(f->locals, answered); v || answered) {
                return v;
            }
        }
        if (f->arguments) {
            bool named = false;
            if (ScriptValue** slot = ParameterSlot(f->arguments, id, named)) return *slot;
            if (named) {
                if (id->parameter != kNoParameter && ScriptObject::CommonMethod(name)) return nullptr;
            } else if (ScriptValue* v = cellOf(f->arguments, answered); v || answered) {
                return v;
            }
        }
        if (f->thisObject)
            if (ScriptValue* v = cellOf(f->thisObject, answered); v || answered) return v;
    } else if (f->thisObject && f->thisObject != f->global) {
        return nullptr;
    }
    PropertyCell* cell = GlobalCell(f->global, id);
    return cell ? cell->value : nullptr;
}

[[gnu::noinline]] ScriptValue* GetByName(ScriptObject* object, std::string_view name) {
    return object->Get(std::string(name));
}

ScriptValue* Machine::ResolveInScopes(EvalFrame* f, const ParseNode* id) {
    const std::string_view name = id->Name();
    if (!ctx.frames.empty() && Top()->with)  // FromWithObjects asks nobody otherwise
        if (ScriptValue* v = WithValue(name)) return v;
    if (f->function) {
        if (LocalsObject* locals = f->locals) {
            ScriptValue** slot = LocalSlot(locals, id);
            if (ScriptValue* v = slot ? *slot : locals->PlainGet(name)) return v;
        }
        if (f->arguments) {
            bool named = false;
            if (ScriptValue** slot = ParameterSlot(f->arguments, id, named)) return *slot;
            if (ScriptValue* v = !named                            ? f->arguments->PlainGet(name)
                                 : id->parameter != kNoParameter ? ScriptObject::CommonMethod(name)
                                                                 : nullptr)
                return v;
        }
        if (f->thisObject)
            if (ScriptValue* v = f->thisObject->PlainGet(name)) return v;
    } else if (f->thisObject && f->thisObject != f->global) {
        if (ScriptValue* v = GetByName(f->thisObject, name)) return v;
    }
    if (PropertyCell* cell = GlobalCell(f->global, id)) return cell->value;
    if (IsWindow(f->global)) {  // a window asks its built-in names by id
        if (ScriptValue* v = static_cast<BuiltinObject*>(f->global)->GetWithId(name, NameIdOf(id))) return v;
    } else if (f->global) {
        if (ScriptValue* v = GetByName(f->global, name)) return v;
    }
    return Null();
}

// The answer of the with objects to a name: kept out of Resolve, whose common ways need no string.
ScriptValue* Machine::WithValue(std::string_view name) {
    const std::string text(name);
    return FromWithObjects([&](ScriptObject* with) { return with->Get(text); });
}

ScriptValue* Machine::AssignName(EvalFrame* f, const ParseNode* id, ScriptValue* value, TokenCode op) {
    if (ctx.frames.empty() || !Top()->with) {  // nothing to ask before the locals, or the global
        if (!f->function) {
            if (PropertyCell* cell = GlobalCell(f->global, id)) return CombineInto(cell->value, value, op);
        } else if (f->locals) {
            if (ScriptValue** slot = LocalSlot(f->locals, id); slot && *slot) return CombineInto(*slot, value, op);
        }
    }
    const std::string name = id->Text();
    if (ScriptValue* r = FromWithObjects([&](ScriptObject* with) { return with->Put(name, value, op, false); }))
        return r;
    if (f->function) {
        for (ScriptObject* scope : {static_cast<ScriptObject*>(f->locals), f->thisObject})
            if (scope)
                if (ScriptValue* r = scope->Put(name, value, op, false)) return r;
        if (f->arguments) {
            bool named = false;
            if (ScriptValue** slot = ParameterSlot(f->arguments, id, named)) return CombineInto(*slot, value, op);
            if (!named)
                if (ScriptValue* r = f->arguments->Put(name, value, op, false)) return r;
        }
    }
    if (PropertyCell* cell = GlobalCell(f->global, id)) return CombineInto(cell->value, value, op);
    return f->global ? f->global->Put(name, value, op, op == TokAssign) : nullptr;
}

// An assignment of a number or an increment, to a name whose slot or global cell holds a number
// nobody else holds, or to o.name whose cell (found by the caller) holds such a number: the number
// changes in place, as CombineInto would leave it. False when that is not the case (nothing done).
bool Machine::NumberInPlace(EvalFrame* parent, const ParseNode* node, const ParseNode* e, PropertyCell* member) {
    if (ctx.frames.empty() || Top()->with) return false;
    const ParseNode* target = node->First();
    ScriptValue** slot = nullptr;
    if (member) {
        slot = &member->value;
    } else if (!parent->function) {
        if (PropertyCell* cell = GlobalCell(parent->global, target)) slot = &cell->value;
    } else if (parent->locals) {
        slot = LocalSlot(parent->locals, target);
    }
    ScriptValue* old = slot ? *slot : nullptr;
    if (!old || !old->number || !Unshared(old)) return false;
    auto* n = static_cast<NumberValue*>(old);
    ScriptValue* result = n;
    if (e) {
        const int budget = ctx.budget;
        double d;
        bool boolean;
        if (!TryCode(parent, e, d, boolean)) return false;
        if (boolean || std::isnan(d)) {  // a boolean or NaN value is stored as a value of its own
            ctx.budget = budget;
            return false;
        }
        n->value = d;
        n->nan = false;
    } else {
        if (n->nan) return false;
        const TokenCode t = node->token;
        const double a = n->value;
        n->value = t == NodePostInc || t == NodePreInc ? a + 1 : a - 1;
        if (t == NodePostInc || t == NodePostDec) result = NewNumberInline(a);  // the old value
    }
    ctx.budget -= member ? 3 : 1;  // the assignment, and a target with its object
    Store(parent, result);
    return true;
}

bool Machine::Identifier(EvalFrame* f) {
    if (f->referenceMode) {
        f->name = f->node->Text();
        Finish(f, nullptr);
        return true;
    }
    Finish(f, Resolve(f, f->node));
    return true;
}

bool Machine::With(EvalFrame* f) {
    if (f->step == 0) {
        f->step = 1;
        return f->node->First() && Push(f, f->node->First());
    }
    if (f->step == 1) {
        ScriptObject* object = ObjectOf(f->operand1);
        if (!object) return false;
        const ParseNode* statement = f->node->Child(1);
        f->step = 2;
        if (!statement) return true;
        Retain(object);
        const bool pushed = Push(f, statement);
        if (pushed) Own(Top(), Top()->with, object, kOwnWith);
        Release(object);
        Replace(f->operand1, nullptr);
        return pushed;
    }
    Finish(f, nullptr);
    return true;
}

// The locals object of the running call, made on first use: the frames of the call share it and
// the frame of its body holds it.
LocalsObject* Machine::Locals(EvalFrame* f) {
    if (f->locals || !f->function) return f->locals;
    size_t body = ctx.frames.size();
    while (body-- > 0 && !(ctx.frames[body]->owned & kOwnFunction)) {
    }
    if (body >= ctx.frames.size()) return nullptr;
    LocalsObject* locals = NewLocals(ctx.frames[body]->function);
    Own(ctx.frames[body], ctx.frames[body]->locals, locals, kOwnLocals);
    for (size_t i = body + 1; i < ctx.frames.size(); ++i) ctx.frames[i]->locals = locals;
    return locals;
}

void Machine::Declare(EvalFrame* f, const ParseNode* id) {
    if (LocalsObject* locals = Locals(f)) {
        if (ScriptValue** slot = LocalSlot(locals, id)) Replace(*slot, Null());  // as Put stores it
        else locals->Put(id->Text(), Null(), TokAssign, true);
    } else if (f->global) {
        const std::string name = id->Text();
        // A name the global already answers (a cell, or a property the host serves) is left alone.
        ScriptValue* existing = f->global->Get(name);
        if (existing) Discard(existing);
        else f->global->Put(name, Null(), TokAssign, true);
    }
}

// A frame of the var statement of declarator `item` that goes on at it, the statement's push counted
// already.
bool Machine::VarAt(EvalFrame* parent, const ParseNode* item) {
    if (!PushFrame(parent, item->parent->parent)) return false;
    ++ctx.budget;
    Top()->step = kVarAt;
    Top()->child = item;
    return true;
}

bool Machine::Var(EvalFrame* f) {
    if (f->step == 0) {
        const ParseNode* c = f->node->First();
        if (!c) return false;
        f->child = c->token == NodeList ? c->First() : c;
        f->step = 1;
    } else if (f->step == kVarAt) {
        f->step = 1;
    } else if (!f->operand1) {
        return false;  // an initialiser without value
    }
    Replace(f->operand1, nullptr);
    const bool single = f->node->First()->token != NodeList;
    while (f->child) {
        const ParseNode* item = f->child;
        f->child = single ? nullptr : item->Next();
        if (item->token == TokIdent) {
            Declare(f, item);
            continue;
        }
        if (item->token != TokAssign || !item->First() || item->First()->token != TokIdent) return false;
        Declare(f, item->First());
        return Push(f, item);
    }
    Finish(f, nullptr);
    return true;
}

}  // namespace
}  // namespace qvn::eval
