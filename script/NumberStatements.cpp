// Statement code: the statements and loops over numbers compiled, and their runs.
#include "EvalMachine.h"

#include <algorithm>

namespace qvn::eval {
namespace {

// True for an expression the general way evaluates without frames, or with frames only for rows
// a[i][k] of arrays and the operators above them, which count as the number code counts them.
bool WithRows(const ParseNode* e, int depth) {
    if (IsQuick(e)) return true;
    if (depth == 0) return false;
    if (e->token == NodeIndex && e->count == 2) return e->First()->token == NodeIndex && IsQuick(e->First()) && IsQuick(e->Last());
    if (!(IsFramelessOperator(e->token) && e->count == 2) && !(e->token == NodeConditional && e->count == 3)) return false;
    for (const ParseNode* c = e->First(); c; c = c->Next())
        if (!WithRows(c, depth - 1)) return false;
    return true;
}

// The code of an expression the general way evaluates without a frame (or with frames for rows, see
// WithRows); null when it has none.
const CodeNode* QuickCode(const ParseNode* e, const ParseNode* definition, const FunctionObject* owner) {
    return e && WithRows(e, 4) ? CodeOf(e, definition, owner) : nullptr;
}

// QuickCode of an assigned value; `true` and `false` too, as the values of comparisons, and -e of such
// an e (which its frame evaluates: its push and e's).
const CodeNode* ValueCode(const ParseNode* e, const ParseNode* definition, const FunctionObject* owner) {
    if (e->token == NodeUnaryMinus && e->count == 1) {
        const CodeNode* operand = QuickCode(e->First(), definition, owner);
        if (!operand || operand->boolean) return nullptr;
        CodeNode node;
        node.run = RunNegative;
        node.left = operand;
        node.cost = operand->cost + 1;
        codeNodes.push_back(node);
        return &codeNodes.back();
    }
    if (e->token != TokTrue && e->token != TokFalse) return QuickCode(e, definition, owner);
    CodeNode node;
    node.run = RunLiteral;
    node.number = e->token == TokTrue ? 1.0 : 0.0;
    node.boolean = true;
    node.cost = 1;  // the leaf's push
    codeNodes.push_back(node);
    return &codeNodes.back();
}

// Pushes the general way counts for a key k++ (its frame), and for a value b[k++] (its frame, b's
// and the key's).
constexpr int kSteppedKeyCost = 1;
constexpr int kSteppedElementCost = 3;

// A name a statement assigns to as AssignName finds it at once: a declared local, or at top level a
// cell of the global.
bool AssignedName(const ParseNode* definition, const FunctionObject* owner, const ParseNode* id, CodeNode& node) {
    return id->token == TokIdent && NameNode(definition, owner, id, node) && node.kind != NameKind::Parameter;
}

// True when the expression reads the name (a var statement declares it before its value is found).
bool Mentions(const ParseNode* e, std::string_view name) {
    if (e->token == TokIdent && e->Name() == name) return true;
    for (const ParseNode* c = e->First(); c; c = c->Next())
        if (Mentions(c, name)) return true;
    return false;
}

// The code of a key k++ (k--, ++k, --k) of a name a statement assigns to, into step; null for others.
const CodeNode* SteppedKey(const ParseNode* definition, const FunctionObject* owner, const ParseNode* n, NameStep& step) {
    const TokenCode t = n->token;
    if ((t != NodePostInc && t != NodePostDec && t != NodePreInc && t != NodePreDec) || n->count != 1 ||
        !AssignedName(definition, owner, n->First(), step.target))
        return nullptr;
    step.step = t == NodePostInc || t == NodePreInc ? 1.0 : -1.0;
    step.offset = t == NodePreInc || t == NodePreDec ? step.step : 0.0;
    CodeNode name = step.target;
    name.run = name.kind == NameKind::Local ? RunLocal : RunName;
    codeNodes.push_back(name);
    if (!step.offset) return &codeNodes.back();
    CodeNode sum;
    sum.run = OperatorFunction(TokPlus, true);
    sum.left = &codeNodes.back();
    sum.number = step.offset;
    codeNodes.push_back(sum);
    return &codeNodes.back();
}

// a[k] of a name a and a key without frames that the number code takes, or such an element a[i][k] of
// a row a[i], into s (the array's name, the key's code, the row's key's code); the pushes of the keys
// of their own and of the row, or -1 for other targets.
int ElementTarget(const ParseNode* definition, const FunctionObject* owner, const ParseNode* target, StatementCode& s) {
    const ParseNode* key = target->token == NodeIndex && target->count == 2 ? target->Last() : nullptr;
    const ParseNode* array = key ? target->First() : nullptr;
    int row = 0;  // a[i] without a frame, and i's own
    if (array && array->token == NodeIndex && IsIndexOfLeaf(array) && !IsLiteral(array->Last()->token) &&
        !IsLiteral(key->token)) {
        const ParseNode* i = array->Last();
        if (!(s.rowKey = CodeOf(i, definition, owner)) || s.rowKey->boolean) return -1;
        row = 1 + (i->token == TokIdent ? 0 : s.rowKey->cost);
        array = array->First();
    }
    if (!key || array->token != TokIdent || key->token == TokString || !IsQuick(key) ||
        !NameNode(definition, owner, array, s.target) || !(s.key = CodeOf(key, definition, owner)) || s.key->boolean)
        return -1;
    return row + (key->token == TokIdent || IsNumberLiteral(key->token) ? 0 : s.key->cost);
}

// The object whose element a statement stores into: the named array, or its row for a[i][k].
ScriptValue* TargetObject(const StatementCode* s, CodeRun& run) {
    if (!s->rowKey) return NameValue(&s->target, run);
    const double i = s->rowKey->run(s->rowKey, run);
    return run.failed ? nullptr : RowOf(NameValue(&s->target, run), i);
}

// The value an assignment to `target` stores: ValueCode's, or b[k++] (b a name; k--, ++k, --k alike,
// into step) where the target does not read k, which is stepped only once the statement is done.
const CodeNode* AssignedValue(const ParseNode* e, const ParseNode* target, const ParseNode* definition,
                              const FunctionObject* owner, NameStep& step) {
    if (const CodeNode* code = ValueCode(e, definition, owner)) return code;
    if (e->token != NodeIndex || e->count != 2 || e->First()->token != TokIdent) return nullptr;
    CodeNode node;
    if (!NameNode(definition, owner, e->First(), node) || !(node.left = SteppedKey(definition, owner, e->Last(), step)) ||
        Mentions(target, e->Last()->First()->Name()))
        return nullptr;
    node.run = RunElement;
    node.cost = kSteppedElementCost;
    codeNodes.push_back(node);
    return &codeNodes.back();
}

// An if's condition over calls (see IsCallExpression), which CallExpressionValue may find at once.
bool IsCallCondition(const ParseNode* e) {
    CheckNode(e);
    return e->overCalls;
}

// What an if's condition over calls is taken to count at most, for the room an iteration needs; one
// that counts more leaves the rest of the iteration to the general way, which may end the slice in it.
constexpr int kCallConditionCost = 48;

int loopNesting = 0;  // of the loop statements compiled for the loop being compiled

// What a loop's condition counts, at most.
int ConditionCost(const LoopCode* loop) {
    return loop->condition ? loop->condition->cost : loop->callCondition ? kCallConditionCost : 0;
}

// A declarator of a var statement (`x = e` or `x`) as the statement declares and assigns it, counting
// `frame` pushes for the statement's own frame; the code's node is the statement's when that is all.
const StatementCode* CompileDeclarator(const ParseNode* item, const ParseNode* definition, const FunctionObject* owner,
                                       int frame) {
    StatementCode s;
    s.node = frame ? item->parent : item;
    const ParseNode* id = item->token == TokAssign && item->count == 2 ? item->First() : item;
    if (!AssignedName(definition, owner, id, s.target)) {
        // left to the general way
    } else if (id == item) {
        s.does = Does::Declare;
        s.cost = frame;
    } else if ((s.value = AssignedValue(item->Last(), id, definition, owner, s.valueStep))) {
        s.does = Does::SetName;  // as the assignment
        s.op = TokVar;
        s.reads = Mentions(item->Last(), id->Name());
        s.cost = s.value->cost + 1 + frame;
    }
    if (s.does == Does::Detour) s.cost = 0;
    s.most = s.cost;
    statementNodes.push_back(s);
    return &statementNodes.back();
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
    } else if (t == TokIf && ((s.value = QuickCode(target, definition, owner)) || IsCallCondition(target))) {
        s.does = s.value ? Does::If : Does::IfCall;
        s.cost = s.value ? s.value->cost + 1 : 1;
        int most = 0;
        for (int k = 0; k < 2; ++k) {
            const ParseNode* branch = IfBranch(n, k == 0);
            if (!branch) continue;
            const StatementCode* code = CompileStatement(branch, definition, owner, depth + 1);
            (k ? s.second : s.first) = code;
            most = std::max(most, code->most);
        }
        s.most = s.cost + (s.value ? 0 : kCallConditionCost) + most;
    } else if ((t == TokPlusAssign || t == TokMinusAssign || t == TokStarAssign) && n->count == 2 &&
               (s.value = QuickCode(n->Last(), definition, owner))) {
        int key = 0;
        if (AssignedName(definition, owner, target, s.target)) {
            s.does = Does::SetName;  // the assignment's frame and the value
            s.cost = s.value->cost + 1;
        } else if (!s.value->boolean && (key = ElementTarget(definition, owner, target, s)) >= 0) {
            s.does = Does::CombineElement;  // a number element combined with a number
            s.cost = s.value->cost + 3 + key;
        }
        s.op = t;
    } else if (t == TokAssign && n->count == 2 &&
               (s.value = AssignedValue(n->Last(), target, definition, owner, s.valueStep))) {
        const ParseNode* key = target->token == NodeIndex ? target->Last() : nullptr;
        int keyCost = 0;
        if (AssignedName(definition, owner, target, s.target)) {
            s.does = Does::SetName;
            s.cost = s.value->cost + 1;
        } else if ((keyCost = ElementTarget(definition, owner, target, s)) >= 0) {
            s.does = Does::SetElement;  // the value, the assignment, the target and its object; the key's own
            s.cost = s.value->cost + 3 + keyCost;
        } else if (key && target->count == 2 && target->First()->token == TokIdent &&
                   NameNode(definition, owner, target->First(), s.target) &&
                   (s.key = SteppedKey(definition, owner, key, s.keyStep))) {
            s.does = Does::SetElement;
            s.cost = s.value->cost + 3 + kSteppedKeyCost;
        }
    } else if (t == TokVar && target && target->token == NodeList && target->count > 0) {
        s.does = Does::Block;  // the statement's frame; its declarators one after another
        s.cost = s.most = 1;
        const StatementCode** link = &s.first;
        for (const ParseNode* c = target->First(); c; c = c->Next()) {
            const StatementCode* code = CompileDeclarator(c, definition, owner, 0);
            if (c == target->First() && code->does == Does::Detour) {
                s = StatementCode{};
                s.node = n;
                break;
            }
            s.most += code->most;
            *link = code;
            link = &const_cast<StatementCode*>(code)->next;
        }
    } else if (t == TokVar && target) {
        return CompileDeclarator(target, definition, owner, 1);
    } else if (t == TokFor || t == TokWhile) {
        const LoopCode* loop = LoopCodeOf(n, definition, owner);
        const ParseNode* init = t == TokFor && target->token != NodeEmpty ? target : nullptr;
        const StatementCode* first = init ? CompileStatement(init, definition, owner, depth + 1) : nullptr;
        if (loop && loop->whole && loop->nesting + 1 < kLoopNesting && (!first || first->does != Does::Detour)) {
            s.does = Does::Loop;  // the loop's frame; its initialisation, iterations and last condition
            s.loop = loop;
            s.first = first;
            s.cost = 1;
            s.most = 1 + (first ? first->most : 0) + loop->most + ConditionCost(loop);
            loopNesting = std::max(loopNesting, loop->nesting + 1);
        }
    } else if ((t == TokBreak || t == TokContinue) && n->count == 0) {
        s.does = Does::Jump;  // its frame, which leaves the frames up to the loop's
        s.cost = 1;
    } else if ((t == NodePostInc || t == NodePostDec || t == NodePreInc || t == NodePreDec) && target) {
        s.step = t == NodePostInc || t == NodePreInc ? 1.0 : -1.0;
        int key = 0;
        if (AssignedName(definition, owner, target, s.target)) {
            s.does = Does::StepName;
            s.cost = 1;
        } else if ((key = ElementTarget(definition, owner, target, s)) >= 0) {
            s.does = Does::CombineElement;  // a number element stepped
            s.op = TokPlusAssign;
            s.cost = 3 + key;
        }
    }
    if (s.does == Does::Detour) s.cost = 0;
    s.most = std::max(s.most, s.cost);
    s.stepped = s.valueStep.step || s.keyStep.step;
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
    const int outerNesting = loopNesting;
    loopNesting = 0;
    if (!isFor || condition->token != NodeEmpty) {
        code.condition = QuickCode(condition, definition, owner);
        if (!code.condition && IsCallCondition(condition)) code.callCondition = condition;
        code.whole = code.condition || code.callCondition;
        if (code.whole) code.most += code.condition ? code.condition->cost : kCallConditionCost;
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
    code.nesting = loopNesting;
    loopNesting = outerNesting;
    if (!code.whole) {  // a part of one statement runs as fast the general way
        for (const StatementCode** part : {&code.body, &code.update})
            if (*part && (*part)->does != Does::Block && (*part)->does != Does::If && (*part)->does != Does::IfCall)
                *part = nullptr;
        if (!code.body && !code.update) return nullptr;
    }
    if (isFor) ++code.most;  // the iteration's own push
    loopNodes.push_back(code);
    loop->code = &loopNodes.back();
    return &loopNodes.back();
}

// The slot of a declared local; null when the frame has none.
ScriptValue** LocalSlotOf(const CodeNode& name, CodeRun& run) {
    EvalFrame* f = run.frame;
    return name.slot < run.slotCount ? &run.slots[name.slot] : f->locals ? f->locals->Slot(name.slot) : nullptr;
}

// The slot a statement assigns to (see AssignedName) when it holds a value; null otherwise.
ScriptValue** AssignedSlot(const CodeNode& name, CodeRun& run) {
    EvalFrame* f = run.frame;
    if (name.kind == NameKind::Local) {
        ScriptValue** slot = LocalSlotOf(name, run);
        return slot && *slot ? slot : nullptr;
    }
    PropertyCell* cell = GlobalCell(f->global, name.name);
    return cell ? &cell->value : nullptr;
}

// Stores the number code's value into the slot as an assignment stores it: a number nobody else
// holds changes in place.
void StoreNumber(ScriptValue*& slot, double d, bool boolean) {
    ScriptValue* old = slot;
    if (!boolean && d == d && old && old->number && Unshared(old)) {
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
    if (!boolean && d == d && !n->nan && Unshared(n)) {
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

// a[k] += v (-=, *=; a[k]++ and the like as += 1 or -1) of a number element and a number v, as the
// general way combines them; false (nothing done) for other elements and values.
bool CombineElement(const StatementCode* s, CodeRun& run) {
    const double d = s->value ? s->value->run(s->value, run) : s->step;
    const double key = run.failed ? NAN : s->key->run(s->key, run);
    ScriptValue* object = run.failed || std::isnan(key) ? nullptr : TargetObject(s, run);
    const int64_t k = object ? TruncateToInt64(key) : 0;
    ArrayObject* array = object ? ElementArray(object, k) : nullptr;
    double a = 0.0;
    if (!array || !array->NumberAt(static_cast<uint32_t>(k), a)) return false;
    const double r = s->op == TokPlusAssign ? a + d : s->op == TokMinusAssign ? a - d : a * d;
    return r == r && array->PutNumber(static_cast<uint32_t>(k), r);
}

// The slot of a name a statement steps (see NameStep), holding a number that is not NaN; null otherwise.
ScriptValue** StepSlot(const CodeNode& name, CodeRun& run) {
    ScriptValue** slot = AssignedSlot(name, run);
    return slot && *slot && (*slot)->number && !static_cast<NumberValue*>(*slot)->nan ? slot : nullptr;
}

void StepBy(ScriptValue*& slot, double step) {
    auto* n = static_cast<NumberValue*>(slot);
    if (Unshared(n)) n->value += step;
    else Replace(slot, NewNumberInline(n->value + step));
}

// Runs a statement's code, counting its pushes: null when done, else the statement left to the
// general way, none of it done (a statement reached that has no code, or a name or element that
// holds no number), or all of it (run.done).
const StatementCode* Machine::RunStatement(const StatementCode* s, CodeRun& run) {
    switch (s->does) {
    case Does::Nothing: break;
    case Does::Block:
        ctx.budget -= s->cost;
        for (const StatementCode* c = s->first; c && !run.jump; c = c->next)
            if (const StatementCode* left = RunStatement(c, run)) return left;
        return nullptr;
    case Does::Jump:
        run.jump = s->node->token;
        break;
    case Does::If: {
        const double d = s->value->run(s->value, run);
        bool go = s->value->boolean ? d != 0.0 : Truth(d);
        if (run.failed) {  // a name or element holding another value
            ScriptValue* v = MovedValue(s->value, run);
            if (!v) return s;
            go = v->ToBoolean();
            Discard(v);
        }
        ctx.budget -= s->cost;
        const StatementCode* branch = go ? s->first : s->second;
        return branch ? RunStatement(branch, run) : nullptr;
    }
    case Does::IfCall: {  // as Statement runs it
        const int budget = ctx.budget;
        ScriptValue* c = CallExpressionValue(run.frame, s->node->First());
        if (!c) return s;
        ctx.budget -= s->cost;
        const bool go = c->ToBoolean();
        Release(c);
        const StatementCode* branch = go ? s->first : s->second;
        if (budget - ctx.budget > s->cost + kCallConditionCost) {
            run.done = !branch;
            return branch ? branch : s;
        }
        return branch ? RunStatement(branch, run) : nullptr;
    }
    case Does::Loop: return RunLoop(s, run);
    case Does::SetName: {
        ScriptValue** stepped = nullptr;  // of the value's key
        if (s->valueStep.step && !(stepped = StepSlot(s->valueStep.target, run))) return s;
        if (s->op == TokVar && s->target.kind == NameKind::Local) {  // as the var statement declares it
            ScriptValue** declared = LocalSlotOf(s->target, run);
            if (!declared) return s;
            // a number the value replaces anyway may stay (Null would free it as the store does)
            if (s->reads || !*declared || !(*declared)->number) Replace(*declared, Null());
        }
        const double d = s->value->run(s->value, run);
        ScriptValue* v = run.failed ? MovedValue(s->value, run) : nullptr;
        ScriptValue** slot = run.failed ? nullptr : AssignedSlot(s->target, run);
        if (!slot) return s;
        if (s->op != TokAssign && s->op != TokVar) {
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
        if (stepped) StepBy(*stepped, s->valueStep.step);
        break;
    }
    case Does::Declare:
        if (s->target.kind == NameKind::Local) {  // a cell of the global stays as it is
            ScriptValue** declared = LocalSlotOf(s->target, run);
            if (!declared) return s;
            Replace(*declared, Null());
        }
        break;
    case Does::StepName: {
        ScriptValue** slot = StepSlot(s->target, run);
        if (!slot) return s;
        StepBy(*slot, s->step);
        break;
    }
    case Does::CombineElement:
        if (!CombineElement(s, run)) return s;
        break;
    case Does::SetElement: {
        ScriptValue** stepped[2] = {nullptr, nullptr};  // of the value's key and of the key
        if (s->stepped && ((s->valueStep.step && !(stepped[0] = StepSlot(s->valueStep.target, run))) ||
                           (s->keyStep.step && !(stepped[1] = StepSlot(s->keyStep.target, run)))))
            return s;
        const double d = s->value->run(s->value, run);
        ScriptValue* moved = run.failed ? Held(MovedValue(s->value, run)) : nullptr;
        const double key = s->key->run(s->key, run);
        ScriptValue* object = run.failed || std::isnan(key) ? nullptr : TargetObject(s, run);
        const int64_t k = object ? TruncateToInt64(key) : 0;
        ArrayObject* array = object ? ElementArray(object, k) : nullptr;
        if (!array) {
            Release(moved);
            return s;
        }
        const auto element = static_cast<uint32_t>(k);
        const bool put = moved ? !moved->number && !moved->IsBoolean() && array->PutValue(element, moved)
                         : d == d && (s->value->boolean ? array->PutBoolean(element, d != 0.0) : array->PutNumber(element, d));
        if (!put) {
            ScriptValue* v = moved ? moved : Held(CodeValue(d, s->value->boolean));
            Retain(array);
            ScriptValue* r = array->PutElement(element, v, TokAssign, true);
            Release(array);
            Release(v);
            if (!r) return s;
        } else {
            Release(moved);
        }
        if (s->stepped) {
            if (stepped[0]) StepBy(*stepped[0], s->valueStep.step);
            if (stepped[1]) StepBy(*stepped[1], s->keyStep.step);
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

// Iterations of a loop with whole loop code (the loop `node`, a for or while) from its condition on,
// while the budget stays above run.room at the start of one (text work counted at each turn, as Run
// counts it), `turns` of them. Ended: the condition was false, `value` its value for a for (held);
// NoRoom: the loop stands before its condition; Failed: it does, its code having failed; Taken: the
// condition, one over calls, counted more than it was taken to, `value` (held) its value; Left: a part
// (the body, or the step part) left statement `left` to the general way (see RunStatement).
Machine::Turns Machine::Iterate(const ParseNode* node, const LoopCode* loop, CodeRun& run, int& turns,
                                ScriptValue*& value, const StatementCode*& left, bool& body) {
    const bool isFor = node->token == TokFor;
    for (int n = 0;; ++n) {
        double d = 1.0;
        bool truth = true;
        ScriptValue* v = nullptr;  // of a condition over calls, held
        if (const CodeNode* c = loop->condition) {
            d = c->run(c, run);
            if (!run.failed) {
                ctx.budget -= c->cost;
                truth = c->boolean ? d != 0.0 : Truth(d);
            }
        } else if (loop->callCondition) {
            const int budget = ctx.budget;
            v = CallExpressionValue(run.frame, loop->callCondition);
            run.failed = !v;
            if (v && budget - ctx.budget > kCallConditionCost) {
                value = v;
                return Turns::Taken;
            }
            truth = v && v->ToBoolean();
        }
        if (run.failed) {
            if (++loop->misses >= kMostMisses) node->code = nullptr;
            turns = n;
            return Turns::Failed;
        }
        if (!truth) {
            if (!isFor) Release(v);
            value = !isFor ? nullptr : v ? v : Held(CodeValue(d, loop->condition->boolean));
            return Turns::Ended;
        }
        Release(v);
        if (const StatementCode* part = loop->body) {
            if (const StatementCode* l = RunStatement(part, run)) {
                Missed(l, loop, node);
                left = l;
                body = true;
                return Turns::Left;
            }
            if (run.jump) [[unlikely]] {
                const bool ended = run.jump == TokBreak;  // the loop ends without a value
                run.jump = 0;                             // a continue goes on with the step part
                if (ended) {
                    value = nullptr;
                    return Turns::Ended;
                }
            }
        }
        if (const StatementCode* part = loop->update) {
            if (const StatementCode* l = RunStatement(part, run)) {
                Missed(l, loop, node);
                left = l;
                body = false;
                return Turns::Left;
            }
        }
        if (isFor) --ctx.budget;
        loop->misses = 0;
        if (textWork >= kBytesPerStep) {
            ctx.budget -= static_cast<int>(std::min<size_t>(textWork / kBytesPerStep, kStepBudget));
            textWork %= kBytesPerStep;
        }
        if (ctx.budget <= run.room) {
            turns = n + 1;
            return Turns::NoRoom;
        }
    }
}

// A loop statement within a loop's code, run as its frame would run it (its push counted first). When
// its code stops after it began, the loop is left to the general way as it stands (see CodeRun).
const StatementCode* Machine::RunLoop(const StatementCode* s, CodeRun& run) {
    const LoopCode* loop = s->loop;
    if (s->node->code != loop || DepthAbove(run.frame) + (kLoopNesting + 1) * (2 * kStatementDepth + 4) >= kMaxFrames)
        return s;
    const bool isFor = s->node->token == TokFor;
    ctx.budget -= s->cost;
    const auto left = [&run, s](int step, const ParseNode* top, const StatementCode* statement) {
        if (!run.loopsLeftCount) {  // the innermost
            run.innerDone = run.done;
            run.done = false;
        }
        run.loopsLeft[run.loopsLeftCount++] = {step, top, statement};
        return s;
    };
    if (const StatementCode* init = s->first)
        if (const StatementCode* l = RunStatement(init, run)) return left(1, init->node, l);
    int turns = 0;
    ScriptValue* value = nullptr;
    const StatementCode* l = nullptr;
    bool body = false;
    switch (Iterate(s->node, loop, run, turns, value, l, body)) {
    case Turns::Ended: Release(value); return nullptr;
    case Turns::NoRoom:
    case Turns::Failed: return left(isFor ? 1 : 2, nullptr, nullptr);
    case Turns::Taken:
        run.innerValue = value;
        return left(isFor ? 2 : 1, nullptr, nullptr);
    default: return left(isFor ? (body ? 3 : 4) : 2, body ? loop->bodyNode : loop->updateNode, l);
    }
}

// Statement `left` of `top` (a part of f's loop) left to the general way by the loop's code (see
// ResumeAt), and when it is a loop that began, what of it was left in turn (see CodeRun).
bool Machine::HandOver(EvalFrame* f, const ParseNode* top, const StatementCode* left, CodeRun& run) {
    bool done = run.done;
    for (int k = run.loopsLeftCount; k-- > 0;) {  // the loops' frames, the outermost first
        const size_t depth = ctx.frames.size();
        if (!ResumeAt(f, top, left->node, run.loopsLeft[k].step) || ctx.frames.size() <= depth) {
            Release(run.innerValue);
            return false;
        }
        f = Top();
        top = run.loopsLeft[k].top;
        left = run.loopsLeft[k].left;
        done = run.innerDone;
    }
    if (run.innerValue) Replace(f->operand1, run.innerValue);
    Release(run.innerValue);
    return !left || ResumeAt(f, top, left->node, done ? kAfterStatement : kRunStatement);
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
    run.room = part->most;
    TakeSlots(run);
    const StatementCode* left = RunStatement(part, run);
    if (!left) {
        if (!loop->whole) loop->misses = 0;  // a whole loop counts its misses by iterations
        if (run.jump == TokBreak) Finish(f, nullptr);  // a continue leaves the loop at its step already
        return 1;
    }
    Missed(left, loop, f->node);
    return HandOver(f, body ? loop->bodyNode : loop->updateNode, left, run) ? 1 : -1;
}

// The iterations of f's loop (a for or while with loop code) from its condition on, while the slice
// has room for a whole one (see Iterate): 0 when none ran, and the general way goes on from the
// condition; 1 when the loop finished (f is gone), or stands before its condition with the slice ended,
// or left a statement to the general way (see ResumeAt); -1 on a run-time error.
int Machine::LoopInPlace(EvalFrame* f) {
    const ParseNode* definition;
    const LoopCode* loop = RunnableLoop(f, definition);
    if (!loop || !loop->whole || ctx.budget <= loop->most) return 0;
    const bool isFor = f->node->token == TokFor;
    Replace(f->operand1, nullptr);
    Replace(f->operand2, nullptr);
    CodeRun run{f, definition, false};
    run.room = loop->most;
    TakeSlots(run);
    int turns = 0;
    ScriptValue* value = nullptr;
    const StatementCode* left = nullptr;
    bool body = false;
    switch (Iterate(f->node, loop, run, turns, value, left, body)) {
    case Turns::Ended:
        Finish(f, value);
        Release(value);
        return 1;
    case Turns::NoRoom:
    case Turns::Failed:
        f->step = isFor ? 1 : 2;  // the step that evaluates the condition next
        return turns ? 1 : 0;
    case Turns::Taken:  // the general way goes on with the value
        Replace(f->operand1, value);
        Release(value);
        f->step = isFor ? 2 : 1;
        return 1;
    default:
        f->step = isFor ? (body ? 3 : 4) : 2;
        return HandOver(f, body ? loop->bodyNode : loop->updateNode, left, run) ? 1 : -1;
    }
}

}  // namespace
}  // namespace qvn::eval
