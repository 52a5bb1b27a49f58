// Number code: frameless expressions over numbers compiled into trees of functions over doubles.
#include "EvalMachine.h"

#include <algorithm>
#include <deque>

namespace qvn::eval {
namespace {

constexpr size_t kCodeLimit = 1 << 16;  // nodes kept; past it no further expressions are compiled
constexpr int kCodeDepth = 12;
std::deque<CodeNode> codeNodes;
uint32_t codeShape = 0;  // the tree shape the nodes were made for

bool IsComparison(TokenCode t) {
    return t == TokEqual || t == TokNotEqual || t == TokLess || t == TokLessEqual || t == TokGreater ||
           t == TokGreaterEqual;
}

// The value a name node finds (not held); null when none.
[[gnu::always_inline]] inline ScriptValue* NameValue(const CodeNode* n, CodeRun& run) {
    EvalFrame* f = run.frame;
    switch (n->kind) {
    case NameKind::Local: {
        if (n->slot < run.slotCount) return run.slots[n->slot];
        ScriptValue** slot = f->locals ? f->locals->Slot(n->slot) : nullptr;
        return slot ? *slot : nullptr;
    }
    case NameKind::Parameter: {
        if (run.values) return n->slot < run.count ? run.values[n->slot] : nullptr;
        ArrayObject* args = f->arguments;
        if (!args || args->NamedBy() != run.definition) return nullptr;
        ScriptValue** slot = args->ArgumentSlot(n->slot);
        return slot ? *slot : nullptr;
    }
    default: {
        PropertyCell* cell = GlobalCell(f->global, n->name);
        return cell ? cell->value : nullptr;
    }
    }
}

[[gnu::always_inline]] inline double NumberOf(const ScriptValue* v, CodeRun& run) {
    if (!v || !v->number) {
        run.failed = true;
        return 0.0;
    }
    const auto* number = static_cast<const NumberValue*>(v);
    return number->nan ? NAN : number->value;
}

double RunName(const CodeNode* n, CodeRun& run) { return NumberOf(NameValue(n, run), run); }

double RunLocal(const CodeNode* n, CodeRun& run) {
    return NumberOf(n->slot < run.slotCount ? run.slots[n->slot] : NameValue(n, run), run);
}

// The slots of the frame's locals and arguments, for a run that changes neither list (as number code
// and statement code do not).
void TakeSlots(CodeRun& run) {
    EvalFrame* f = run.frame;
    if (LocalsObject* locals = f->locals; locals && locals->SlotCount()) {
        run.slots = locals->Slot(0);
        run.slotCount = static_cast<int32_t>(locals->SlotCount());
    }
    ArrayObject* args = f->arguments;
    if (!run.values && !run.parameters && args && args->NamedBy() == run.definition && args->ArgumentSlot(0)) {
        run.values = args->ArgumentSlot(0);
        run.count = static_cast<int32_t>(args->ArgumentCount());
    }
}

double RunParameter(const CodeNode* n, CodeRun& run) {
    if (!run.parameters) return NumberOf(run.values ? (n->slot < run.count ? run.values[n->slot] : nullptr) : NameValue(n, run), run);
    if (n->slot < run.count) return run.parameters[n->slot];  // an inline call's argument
    run.failed = true;
    return 0.0;
}

double RunLiteral(const CodeNode* n, CodeRun&) { return n->number; }

// o.name of a plain object's own cell, o a name or `this` (the object a call was made on: without
// one, `this` is the global, which answers otherwise).
double RunMember(const CodeNode* n, CodeRun& run) {
    ScriptValue* object = nullptr;
    if (n->name->token == TokThis) object = run.frame->thisObject;
    else if (!run.parameters || n->kind != NameKind::Parameter) object = NameValue(n, run);
    PropertyCell* cell = object && object->IsObject() && !object->IsBuiltin()
                             ? OwnCell(static_cast<ScriptObject*>(object), n->name->Next())
                             : nullptr;
    return NumberOf(cell ? cell->value : nullptr, run);
}

double RunElement(const CodeNode* n, CodeRun& run) {
    const double key = n->left->run(n->left, run);
    ScriptValue* array = NameValue(n, run);
    double d = 0.0;
    if (!array || !array->IsBuiltin() || static_cast<BuiltinObject*>(array)->TypeIdOf() != 6 || !(key > -1.0) ||
        !(key < 1e9) || !static_cast<ArrayObject*>(array)->NumberAt(static_cast<uint32_t>(key), d))
        run.failed = true;
    return d;
}

// The operators over two numbers, NaN in giving NaN out; comparisons give 1 or 0.
template <TokenCode T>
[[gnu::always_inline]] inline double Apply(double a, double b) {
    if constexpr (T == TokPlus) return a + b;
    else if constexpr (T == NodeBinaryMinus) return a - b;
    else if constexpr (T == TokStar) return a * b;
    else if constexpr (T == TokSlash) return b != 0.0 ? a / b : NAN;
    else if constexpr (T == TokPercent) return b != 0.0 ? Remainder(a, b) : NAN;
    else if constexpr (T == TokEqual) return a == b;
    else if constexpr (T == TokNotEqual) return a != b;
    else if constexpr (T == TokLess) return a < b;
    else if constexpr (T == TokLessEqual) return a <= b;
    else if constexpr (T == TokGreater) return a > b;
    else if constexpr (T == TokGreaterEqual) return a >= b;
    else {
        if (std::isnan(a) || std::isnan(b)) return NAN;
        double r = 0.0;
        NumberResult(T, a, b, r);
        return r;
    }
}

template <TokenCode T>
double RunOperator(const CodeNode* n, CodeRun& run) {
    const double a = n->left->run(n->left, run);
    return Apply<T>(a, n->right->run(n->right, run));
}

template <TokenCode T>
double RunOperatorLiteral(const CodeNode* n, CodeRun& run) {
    return Apply<T>(n->left->run(n->left, run), n->number);
}

// A value's truth as ToBoolean gives it: NaN is false.
[[gnu::always_inline]] inline bool Truth(double d) { return d == d && d != 0.0; }

// && and || give true or false (1 or 0); the right side runs only when the left does not decide.
template <bool And>
double RunLogical(const CodeNode* n, CodeRun& run) {
    const bool left = Truth(n->left->run(n->left, run));
    if (left != And) return left;
    return Truth(n->right->run(n->right, run));
}

template <TokenCode T>
CodeFunction OperatorFunction(bool literal) {
    return literal ? RunOperatorLiteral<T> : RunOperator<T>;
}

CodeFunction OperatorFunction(TokenCode t, bool literal) {
    switch (t) {
    case TokPlus: return OperatorFunction<TokPlus>(literal);
    case NodeBinaryMinus: return OperatorFunction<NodeBinaryMinus>(literal);
    case TokStar: return OperatorFunction<TokStar>(literal);
    case TokSlash: return OperatorFunction<TokSlash>(literal);
    case TokPercent: return OperatorFunction<TokPercent>(literal);
    case TokShl: return OperatorFunction<TokShl>(literal);
    case TokShr: return OperatorFunction<TokShr>(literal);
    case TokUShr: return OperatorFunction<TokUShr>(literal);
    case TokAmp: return OperatorFunction<TokAmp>(literal);
    case TokBar: return OperatorFunction<TokBar>(literal);
    case TokCaret: return OperatorFunction<TokCaret>(literal);
    case TokEqual: return OperatorFunction<TokEqual>(literal);
    case TokNotEqual: return OperatorFunction<TokNotEqual>(literal);
    case TokLess: return OperatorFunction<TokLess>(literal);
    case TokLessEqual: return OperatorFunction<TokLessEqual>(literal);
    case TokGreater: return OperatorFunction<TokGreater>(literal);
    case TokGreaterEqual: return OperatorFunction<TokGreaterEqual>(literal);
    default: return nullptr;
    }
}

// How a frame of `definition`'s calls (null: top level) finds a name, as Resolve finds it; false when
// the code takes no such name.
bool NameNode(const ParseNode* definition, const FunctionObject* owner, const ParseNode* id, CodeNode& node) {
    node.name = id;
    if (!definition) {
        node.kind = NameKind::Global;
        const std::string_view name = id->Name();
        return LookupNameId(name.data(), name.size()) < 0;  // a built-in name the window answers otherwise
    }
    const std::vector<std::string_view>& declared = owner->DeclaredNames();
    for (size_t k = 0; k < declared.size(); ++k)
        if (declared[k] == id->Name()) {
            node.kind = NameKind::Local;
            node.slot = int32_t(k);
            return true;
        }
    std::string_view parameter;
    for (int k = 1; FunctionObject::ParameterNameOf(definition, k, parameter); ++k)
        if (parameter == id->Name()) {
            node.kind = NameKind::Parameter;
            node.slot = k - 1;
            return true;
        }
    return false;
}

// The code of n, added to codeNodes; null when n is none the code takes. `cost` adds the pushes
// OperandOf counts for n.
const CodeNode* Compile(const ParseNode* definition, const FunctionObject* owner, const ParseNode* n, bool top, int depth,
                        int& cost) {
    if (depth > kCodeDepth) return nullptr;
    CodeNode node;
    const TokenCode t = n->token;
    ++cost;
    if (IsNumberLiteral(t)) {
        node.run = RunLiteral;
        node.number = n->number;
    } else if (t == TokIdent) {
        if (!NameNode(definition, owner, n, node)) return nullptr;
        node.run = node.kind == NameKind::Parameter ? RunParameter : node.kind == NameKind::Local ? RunLocal : RunName;
    } else if (t == NodeIndex && IsIndexOfLeaf(n) && n->First()->token == TokIdent && !IsLiteral(n->Last()->token)) {
        ++cost;
        const ParseNode* key = n->Last();
        int keyCost = 0;
        if (!(node.left = Compile(definition, owner, key, false, depth + 1, keyCost))) return nullptr;
        if (key->token != TokIdent) cost += keyCost;
        if (!NameNode(definition, owner, n->First(), node)) return nullptr;
        node.run = RunElement;
    } else if (IsMemberOfLeaf(n) && (n->First()->token == TokThis ||
                                     (n->First()->token == TokIdent && NameNode(definition, owner, n->First(), node)))) {
        ++cost;
        node.name = n->First();
        node.run = RunMember;
    } else if ((t == TokAmpAmp || t == TokBarBar) && n->count == 2) {
        if (!top) return nullptr;  // a truth value: only at the top, or under another && or ||
        if (!(node.left = Compile(definition, owner, n->First(), true, depth + 1, cost)) ||
            !(node.right = Compile(definition, owner, n->Last(), true, depth + 1, cost)))
            return nullptr;
        node.run = t == TokAmpAmp ? RunLogical<true> : RunLogical<false>;
        node.boolean = true;
    } else if (IsFramelessOperator(t) && n->count == 2 && (top || !IsComparison(t))) {
        const ParseNode* right = n->Last();
        const bool literal = IsNumberLiteral(right->token);
        if (!(node.left = Compile(definition, owner, n->First(), false, depth + 1, cost))) return nullptr;
        if (literal) {
            ++cost;
            node.number = right->number;
        } else if (!(node.right = Compile(definition, owner, right, false, depth + 1, cost))) {
            return nullptr;
        }
        node.run = OperatorFunction(t, literal);
        node.boolean = IsComparison(t);
    } else {
        return nullptr;
    }
    codeNodes.push_back(node);
    return &codeNodes.back();
}

std::deque<StatementCode> statementNodes;
std::deque<LoopCode> loopNodes;
constexpr int kStatementDepth = 8;  // statements within statements compiled; deeper ones take the general way

// Earlier nodes belong to expressions and loops no longer checked against this shape.
void FollowShape() {
    if (codeShape == treeShape) return;
    codeNodes.clear();
    statementNodes.clear();
    loopNodes.clear();
    codeShape = treeShape;
}

// CodeOf for an expression whose code is not at hand.
[[gnu::noinline]] const CodeNode* NewCode(const ParseNode* n, const ParseNode* definition, const FunctionObject* owner) {
    FollowShape();
    n->codeCheck = treeShape;
    n->codeOf = definition;
    n->code = nullptr;
    if (codeNodes.size() >= kCodeLimit) return nullptr;
    int cost = 0;
    if (const CodeNode* code = Compile(definition, owner, n, true, 0, cost)) {
        const_cast<CodeNode*>(code)->cost = cost;
        n->code = code;
    }
    return static_cast<const CodeNode*>(n->code);
}

// The code of an expression the general way evaluates without a frame; null when it has none.
const CodeNode* QuickCode(const ParseNode* e, const ParseNode* definition, const FunctionObject* owner) {
    return e && IsQuick(e) ? CodeOf(e, definition, owner) : nullptr;
}

// A name a statement assigns to as AssignName finds it at once: a declared local, or at top level a
// cell of the global.
bool AssignedName(const ParseNode* definition, const FunctionObject* owner, const ParseNode* id, CodeNode& node) {
    return id->token == TokIdent && NameNode(definition, owner, id, node) && node.kind != NameKind::Parameter;
}

const StatementCode* CompileStatement(const ParseNode* n, const ParseNode* definition, const FunctionObject* owner,
                                      int depth) {
    while (n->token == NodeBlock && n->count == 1) n = n->First();
    StatementCode s;
    s.node = n;
    const TokenCode t = n->token;
    const ParseNode* target = n->First();
    if (depth > kStatementDepth) {
        // left to the general way
    } else if (t == NodeEmpty || (t == NodeBlock && n->count == 0)) {  // a frame that does nothing
        s.does = Does::Nothing;
        s.cost = 1;
    } else if (t == NodeBlock) {
        s.does = Does::Block;
        s.cost = s.most = 1;
        const StatementCode** link = &s.first;
        for (const ParseNode* c = n->First(); c; c = c->Next()) {
            const StatementCode* code = CompileStatement(c, definition, owner, depth + 1);
            if (c == n->First() && code->does == Does::Detour) {  // nothing of it would run compiled
                s = StatementCode{};
                s.node = n;
                break;
            }
            s.most += code->most;
            *link = code;
            link = &const_cast<StatementCode*>(code)->next;
        }
    } else if (t == TokIf && (s.value = QuickCode(target, definition, owner))) {
        s.does = Does::If;
        s.cost = s.value->cost + 1;
        const ParseNode* branches[2] = {n->Child(1), n->Child(2)};
        int most = 0;
        for (int k = 0; k < 2; ++k) {
            const ParseNode* branch = branches[k] && branches[k]->token == TokElse ? branches[k]->First() : branches[k];
            if (!branch) continue;
            const StatementCode* code = CompileStatement(branch, definition, owner, depth + 1);
            (k ? s.second : s.first) = code;
            most = std::max(most, code->most);
        }
        s.most = s.cost + most;
    } else if ((t == TokPlusAssign || t == TokMinusAssign || t == TokStarAssign) && n->count == 2 &&
               AssignedName(definition, owner, target, s.target) && (s.value = QuickCode(n->Last(), definition, owner))) {
        s.does = Does::SetName;  // the assignment's frame and the value
        s.op = t;
        s.cost = s.value->cost + 1;
    } else if (t == TokAssign && n->count == 2 && (s.value = QuickCode(n->Last(), definition, owner))) {
        const ParseNode* key = target->token == NodeIndex ? target->Last() : nullptr;
        if (AssignedName(definition, owner, target, s.target)) {
            s.does = Does::SetName;
            s.cost = s.value->cost + 1;
        } else if (key && IsIndexOfLeaf(target) && target->First()->token == TokIdent && key->token != TokString &&
                   NameNode(definition, owner, target->First(), s.target) &&
                   (s.key = CodeOf(key, definition, owner)) && !s.key->boolean) {
            s.does = Does::SetElement;  // the value, the assignment, the target and its object; the key's own
            s.cost = s.value->cost + 3 + (key->token == TokIdent || IsNumberLiteral(key->token) ? 0 : s.key->cost);
        }
    } else if ((t == NodePostInc || t == NodePostDec || t == NodePreInc || t == NodePreDec) && target &&
               AssignedName(definition, owner, target, s.target)) {
        s.does = Does::StepName;
        s.step = t == NodePostInc || t == NodePreInc ? 1.0 : -1.0;
        s.cost = 1;
    }
    if (s.does == Does::Detour) s.cost = 0;
    s.most = std::max(s.most, s.cost);
    statementNodes.push_back(s);
    return &statementNodes.back();
}

// The loop code of a for or while node for frames of `definition`; null when it has none.
const LoopCode* LoopCodeOf(const ParseNode* loop, const ParseNode* definition, const FunctionObject* owner) {
    if (loop->codeCheck == treeShape && loop->codeOf == definition) return static_cast<const LoopCode*>(loop->code);
    FollowShape();
    loop->codeCheck = treeShape;
    loop->codeOf = definition;
    loop->code = nullptr;
    if (codeNodes.size() >= kCodeLimit || statementNodes.size() >= kCodeLimit) return nullptr;
    const bool isFor = loop->token == TokFor;
    const ParseNode* condition = loop->First();
    const ParseNode* body = condition ? condition->Next() : nullptr;
    const ParseNode* update = nullptr;
    if (isFor) {  // initialisation, condition, step part, statement
        condition = body;
        update = condition ? condition->Next() : nullptr;
        body = update ? update->Next() : nullptr;
        if (!update) return nullptr;
        if (update->token == NodeEmpty) update = nullptr;
        if (body && body->token == NodeEmpty) body = nullptr;
    }
    if (!condition) return nullptr;
    LoopCode code;
    code.whole = true;
    if (!isFor || condition->token != NodeEmpty) {
        code.condition = QuickCode(condition, definition, owner);
        code.whole = code.condition != nullptr;
        if (code.whole) code.most += code.condition->cost;
    }
    for (const ParseNode* part : {body, update}) {
        if (!part) continue;
        const StatementCode* s = CompileStatement(part, definition, owner, 0);
        if (s->does == Does::Detour) {  // every iteration would take the general way
            code.whole = false;
            continue;
        }
        (part == body ? code.body : code.update) = s;
        (part == body ? code.bodyNode : code.updateNode) = part;
        code.most += s->most;
    }
    if (!code.whole) {  // a part of one statement runs as fast the general way
        for (const StatementCode** part : {&code.body, &code.update})
            if (*part && (*part)->does != Does::Block && (*part)->does != Does::If) *part = nullptr;
        if (!code.body && !code.update) return nullptr;
    }
    if (isFor) ++code.most;  // the iteration's own push
    loopNodes.push_back(code);
    loop->code = &loopNodes.back();
    return &loopNodes.back();
}

// The expression of a body that is one return statement; null for other bodies.
const ParseNode* ReturnedExpression(const ParseNode* body) {
    while (body->token == NodeBlock && body->count == 1) body = body->First();
    return body->token == TokReturn ? body->First() : nullptr;
}

// The value a call gives when the body returns the number code's value.
ScriptValue* CodeValue(double d, bool boolean) {
    return boolean ? Bool(d != 0.0) : std::isnan(d) ? NewNaN() : NewNumberInline(d);
}

// How f's names are found: `definition` (null at top level) and the function whose declared names
// are the slots of the locals. False when the number code cannot run for f (a with object, names
// eval text declared, a top level that is no window's).
[[gnu::always_inline]] inline bool Machine::CodeScope(EvalFrame* f, const ParseNode*& definition, const FunctionObject*& owner) {
    if (ctx.frames.empty() || Top()->with) return false;
    definition = nullptr;
    owner = nullptr;
    if (!f->function) return !(f->thisObject && f->thisObject != f->global) && IsWindow(f->global);
    if (LocalsObject* locals = f->locals) {
        if (locals->CellCount()) return false;  // names eval text declared
        owner = locals->Function();
    } else if (f->arguments && f->arguments->NamedBy() == f->function->definition) {
        owner = f->function;
    }
    return owner && (definition = owner->definition);
}

// Runs the number code of n for f: true with the value in r (a comparison at the top gives 1 or 0 and
// sets boolean); false when the expression has no code or is left to the ordinary way this time.
bool Machine::RunCode(EvalFrame* f, const ParseNode* n, double& r, bool& boolean) {
    const ParseNode* definition;
    const FunctionObject* owner;
    if (!CodeScope(f, definition, owner)) return false;
    const CodeNode* code = CodeOf(n, definition, owner);
    if (!code) return false;
    CodeRun run{f, definition, false};
    TakeSlots(run);
    r = code->run(code, run);
    if (run.failed) {
        if (++code->misses >= kMostMisses) n->code = nullptr;
        return false;
    }
    code->misses = 0;
    boolean = code->boolean;
    ctx.budget -= code->cost;
    return true;
}

// The slot a statement assigns to (see AssignedName) when it holds a value; null otherwise.
ScriptValue** AssignedSlot(const CodeNode& name, CodeRun& run) {
    EvalFrame* f = run.frame;
    if (name.kind == NameKind::Local) {
        ScriptValue** slot = name.slot < run.slotCount ? &run.slots[name.slot]
                             : f->locals                ? f->locals->Slot(name.slot)
                                                        : nullptr;
        return slot && *slot ? slot : nullptr;
    }
    PropertyCell* cell = GlobalCell(f->global, name.name);
    return cell ? &cell->value : nullptr;
}

// Stores the number code's value into the slot as an assignment stores it: a number nobody else
// holds changes in place.
void StoreNumber(ScriptValue*& slot, double d, bool boolean) {
    ScriptValue* old = slot;
    if (!boolean && d == d && old && old->number && !old->immortal && old->refs == 1) {
        auto* n = static_cast<NumberValue*>(old);
        n->value = d;
        n->nan = false;
        return;
    }
    ScriptValue* v = CodeValue(d, boolean);
    CombineInto(slot, v, TokAssign);
    Discard(v);
}

// The value of a name or of b[m] (b a name) that holds no number, for an assignment that moves it, as
// the general way reads it (fresh values count 0); null, with the run failed, for other expressions
// and values the general way finds otherwise.
ScriptValue* MovedValue(const CodeNode* e, CodeRun& run) {
    ScriptValue* v = nullptr;
    run.failed = false;
    if (e->run == RunName || e->run == RunLocal || e->run == RunParameter) {
        v = NameValue(e, run);
    } else if (e->run == RunElement) {
        const double key = e->left->run(e->left, run);
        ScriptValue* object = run.failed || !(key > -1.0) || !(key < 1e9) ? nullptr : NameValue(e, run);
        ArrayObject* array = object ? ElementArray(object, TruncateToInt64(key)) : nullptr;
        v = array ? array->Element(static_cast<uint32_t>(TruncateToInt64(key))) : nullptr;
        if (v && v->IsBuiltin() && static_cast<BuiltinObject*>(v)->TypeIdOf() == 33) v = nullptr;  // ReadMember's case
    }
    run.failed = !v;
    return v;
}

// An operator's assignment (+= -= *=) of the number code's value to a slot holding a number, as
// CombineInto does it; false (nothing done) for a slot holding another value.
bool Combine(ScriptValue*& slot, double d, bool boolean, TokenCode op) {
    if (!slot || !slot->number) return false;
    auto* n = static_cast<NumberValue*>(slot);
    if (!boolean && d == d && !n->nan && !n->immortal && n->refs == 1) {
        const double a = n->value;
        const double r = op == TokPlusAssign ? a + d : op == TokMinusAssign ? a - d : a * d;
        n->nan = std::isnan(r);
        n->value = n->nan ? 0.0 : r;
        return true;
    }
    ScriptValue* v = CodeValue(d, boolean);
    CombineInto(slot, v, op);
    Discard(v);
    return true;
}

// Runs a statement's code, counting its pushes: null when done, else the statement left to the
// general way, none of it done (a statement reached that has no code, or a name or element that
// holds no number).
const StatementCode* Machine::RunStatement(const StatementCode* s, CodeRun& run) {
    switch (s->does) {
    case Does::Nothing: break;
    case Does::Block:
        ctx.budget -= s->cost;
        for (const StatementCode* c = s->first; c; c = c->next)
            if (const StatementCode* left = RunStatement(c, run)) return left;
        return nullptr;
    case Does::If: {
        const double d = s->value->run(s->value, run);
        if (run.failed) return s;
        ctx.budget -= s->cost;
        const StatementCode* branch = (s->value->boolean ? d != 0.0 : Truth(d)) ? s->first : s->second;
        return branch ? RunStatement(branch, run) : nullptr;
    }
    case Does::SetName: {
        const double d = s->value->run(s->value, run);
        ScriptValue* v = run.failed ? MovedValue(s->value, run) : nullptr;
        ScriptValue** slot = run.failed ? nullptr : AssignedSlot(s->target, run);
        if (!slot) return s;
        if (s->op != TokAssign) {
            if (v || !Combine(*slot, d, s->value->boolean, s->op)) {
                Discard(v);
                return s;
            }
        } else if (v) {
            CombineInto(*slot, v, TokAssign);
        } else {
            StoreNumber(*slot, d, s->value->boolean);
        }
        Discard(v);
        break;
    }
    case Does::StepName: {
        ScriptValue** slot = AssignedSlot(s->target, run);
        if (!slot || !*slot || !(*slot)->number || static_cast<NumberValue*>(*slot)->nan) return s;
        auto* n = static_cast<NumberValue*>(*slot);
        if (!n->immortal && n->refs == 1) n->value += s->step;
        else Replace(*slot, NewNumberInline(n->value + s->step));
        break;
    }
    case Does::SetElement: {
        const double d = s->value->run(s->value, run);
        ScriptValue* moved = run.failed ? Held(MovedValue(s->value, run)) : nullptr;
        const double key = s->key->run(s->key, run);
        ScriptValue* object = run.failed || std::isnan(key) ? nullptr : NameValue(&s->target, run);
        ArrayObject* array = object ? ElementArray(object, TruncateToInt64(key)) : nullptr;
        if (!array) {
            Release(moved);
            return s;
        }
        const auto element = static_cast<uint32_t>(TruncateToInt64(key));
        if (moved || s->value->boolean || d != d || !array->PutNumber(element, d)) {
            ScriptValue* v = moved ? moved : Held(CodeValue(d, s->value->boolean));
            Retain(array);
            ScriptValue* r = array->PutElement(element, v, TokAssign, true);
            Release(array);
            Release(v);
            if (!r) return s;
        }
        break;
    }
    default: return s;
    }
    ctx.budget -= s->cost;
    return nullptr;
}

// The loop code of f's loop (a for or while) when it has some and it can run for f now; null otherwise.
const LoopCode* Machine::RunnableLoop(EvalFrame* f, const ParseNode*& definition) {
    const FunctionObject* owner;
    if (textWork >= kBytesPerStep ||
        DepthAbove(f) + 2 * kStatementDepth + 4 >= kMaxFrames || !CodeScope(f, definition, owner))
        return nullptr;
    return LoopCodeOf(f->node, definition, owner);
}

// A statement's code left a statement to the general way: once that happens too often for other
// reasons than statements without code, the loop's code is dropped.
void Missed(const StatementCode* left, const LoopCode* loop, const ParseNode* node) {
    if (left->does != Does::Detour && ++loop->misses >= kMostMisses) node->code = nullptr;
}

// The body (or the step part) of f's loop run by its code, when it has one and the slice has room for
// all of it; the loop stands at its step after the part. 1 when it ran, or left a statement to the
// general way (see ResumeAt); 0 when the general way runs it; -1 on a run-time error.
int Machine::PartInPlace(EvalFrame* f, bool body) {
    const ParseNode* definition;
    const LoopCode* loop = RunnableLoop(f, definition);
    const StatementCode* part = loop ? (body ? loop->body : loop->update) : nullptr;
    if (!part || ctx.budget <= part->most) return 0;
    Replace(f->operand1, nullptr);
    Replace(f->operand2, nullptr);
    CodeRun run{f, definition, false};
    TakeSlots(run);
    const StatementCode* left = RunStatement(part, run);
    if (!left) {
        loop->misses = 0;
        return 1;
    }
    Missed(left, loop, f->node);
    return ResumeAt(f, body ? loop->bodyNode : loop->updateNode, left->node) ? 1 : -1;
}

// The iterations of f's loop (a for or while with loop code) from its condition on, while the slice
// has room for a whole one (text work counted at each turn, as Run counts it): 0 when none ran, and
// the general way goes on from the condition; 1 when the loop finished (f is gone), or stands before
// its condition with the slice ended, or left a statement to the general way (see ResumeAt); -1 on a
// run-time error.
int Machine::LoopInPlace(EvalFrame* f) {
    const ParseNode* definition;
    const LoopCode* loop = RunnableLoop(f, definition);
    if (!loop || !loop->whole || ctx.budget <= loop->most) return 0;
    const bool isFor = f->node->token == TokFor;
    const int before = isFor ? 1 : 2;  // the step that evaluates the condition next
    Replace(f->operand1, nullptr);
    Replace(f->operand2, nullptr);
    CodeRun run{f, definition, false};
    TakeSlots(run);
    for (int turns = 0;; ++turns) {
        double d = 1.0;
        bool truth = true;
        if (const CodeNode* c = loop->condition) {
            d = c->run(c, run);
            if (run.failed) {
                if (++loop->misses >= kMostMisses) f->node->code = nullptr;
                f->step = before;
                return turns ? 1 : 0;
            }
            ctx.budget -= c->cost;
            truth = c->boolean ? d != 0.0 : Truth(d);
        }
        if (!truth) {
            Finish(f, isFor ? CodeValue(d, loop->condition->boolean) : nullptr);
            return 1;
        }
        for (const StatementCode* part : {loop->body, loop->update}) {
            if (!part) continue;
            const StatementCode* left = RunStatement(part, run);
            if (!left) continue;
            Missed(left, loop, f->node);
            const bool body = part == loop->body;
            f->step = isFor ? (body ? 3 : 4) : 2;
            return ResumeAt(f, body ? loop->bodyNode : loop->updateNode, left->node) ? 1 : -1;
        }
        if (isFor) --ctx.budget;
        loop->misses = 0;
        if (textWork >= kBytesPerStep) {
            ctx.budget -= static_cast<int>(std::min<size_t>(textWork / kBytesPerStep, kStepBudget));
            textWork %= kBytesPerStep;
        }
        if (ctx.budget <= loop->most) {
            f->step = before;
            return 1;
        }
    }
}

}  // namespace
}  // namespace qvn::eval
