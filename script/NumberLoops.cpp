// Loop code compiled: for and while loops over numbers, and the statements of their parts.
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

}  // namespace
}  // namespace qvn::eval
