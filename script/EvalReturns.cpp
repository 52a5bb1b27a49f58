// Leading returns of call bodies run without frames: over the arguments as numbers, before a
// body's frame is pushed, and on such a frame.
#include "EvalMachine.h"

namespace qvn::eval {
namespace {

// What the body's frame of a quick call reads the names through.
void ScopeOfCall(EvalFrame& call, const EvalFrame* parent, FunctionObject* fn, ArrayObject* args, ScriptObject* receiver) {
    call.function = fn;
    call.thisObject = receiver;
    call.arguments = args;
    call.global = fn->scope ? fn->scope : parent->global;
}

// The frame NumberReturns runs code for: the code reads nothing of it but `this`.
EvalFrame bodyScope;

// The return of a statement that is one, or the then branch of an if without else that is one.
const ParseNode* ReturnStatement(const ParseNode* s) {
    while (s && s->token == NodeBlock && s->count == 1) s = s->First();
    return s && s->token == TokReturn ? s : nullptr;
}

// The arguments of a call as doubles, when number code gives each of them (counted as their pushes);
// false otherwise, the budget as before.
bool Machine::ArgumentNumbers(EvalFrame* parent, const FunctionObject* fn, const ParseNode* list, NumberArguments& a) {
    if (!fn->definition || list->count > NumberArguments::kMost) return false;
    const int budget = ctx.budget;
    for (const ParseNode* c = list->First(); c; c = c->Next()) {
        double& d = a.values[a.count++];
        bool number = false;
        if (IsNumberLiteral(c->token)) {
            d = c->number;
            number = true;
            --ctx.budget;
        } else if (c->token == TokIdent) {  // a name a cell holds: nobody asked
            ScriptValue* v = nullptr;
            if (!SlotValue(parent, c, v)) v = CellValue(parent, c);
            number = v && v->number;
            if (number) d = DoubleOf(v);
            --ctx.budget;
        } else {
            bool boolean = false;
            number = TryCode(parent, c, d, boolean) && !boolean;
        }
        if (!number) {
            ctx.budget = budget;
            a.count = 0;
            return false;
        }
    }
    return true;
}

// True when the body starts with `return e` or `if (c) return e` whose e or c has number code, so that
// NumberReturns may find the call's value. The body's node keeps the answer as its code (a body has
// none of its own) while the tree keeps its shape.
bool Machine::LeadsWithCode(FunctionObject* fn, const ParseNode* body) {
    if (body->codeCheck == treeShape && body->codeOf == fn->definition) return body->code;
    const ParseNode* s = body->token == NodeBlock ? body->First() : body;
    const ParseNode* r = s ? ReturnStatement(s) : nullptr;
    const ParseNode* e = r                                                                        ? r->First()
                         : s && s->token == TokIf && s->count == 2 && ReturnStatement(s->Child(1)) ? s->First()
                                                                                                   : nullptr;
    body->code = e ? CodeOf(e, fn->definition, fn) : nullptr;
    body->codeCheck = treeShape;
    body->codeOf = fn->definition;
    return body->code;
}

// The arguments of a call that has none as numbers, as values evaluated as its frame would (held,
// counted as their pushes), up to the first that fails (a.failed) or kMost of them.
void Machine::ArgumentValues(EvalFrame* parent, const ParseNode* list, NumberArguments& a) {
    for (const ParseNode* c = list->First(); c && a.holding < NumberArguments::kMost; c = c->Next()) {
        if (!(a.held[a.holding] = ValueAtOnce(parent, c))) {
            a.failed = c;
            return;
        }
        ++a.holding;
    }
}

// The statements fn's body starts with that are `if (c) return e` (no else) or `return e`, c and e
// number code over the parameters and `this`, run on the arguments (as numbers, or else as values)
// as LeadingReturns runs them, without an argument list or frames (counted as the pushes they stand
// for, but the call's own): the value of the first that returns; null when none does, `from` then
// the statement the body's frame goes on with (null: the end of the body), the ifs before it having
// found their conditions false.
ScriptValue* Machine::NumberReturns(FunctionObject* fn, const ParseNode* body, const ParseNode* returned,
                                    NumberArguments& a, ScriptObject* receiver, const ParseNode*& from) {
    bodyScope.thisObject = receiver;
    CodeRun run{&bodyScope, fn->definition, false, a.holding ? nullptr : a.values, a.holding ? a.holding : a.count,
                a.holding ? a.held : nullptr};
    ScriptValue* v = nullptr;
    const bool block = body->token == NodeBlock;
    if (returned) {  // the body is that return
        const CodeNode* code = CodeOf(returned, fn->definition, fn);
        const double d = code ? code->run(code, run) : 0.0;
        if (code && !run.failed) {
            ctx.budget -= code->cost + 2;  // the return and the body's frame
            v = CodeValue(d, code->boolean);
        }
        from = block ? body->First() : body;
        bodyScope.thisObject = nullptr;
        return v;
    }
    for (from = block ? body->First() : body; from; from = block ? from->Next() : nullptr) {
        const ParseNode* r = ReturnStatement(from);
        int spent = 0;  // by the if
        if (!r && from->token == TokIf && from->count == 2 && (r = ReturnStatement(from->Child(1)))) {
            const CodeNode* condition = CodeOf(from->First(), fn->definition, fn);
            const double d = condition ? condition->run(condition, run) : 0.0;
            if (!condition || run.failed) break;
            spent = condition->cost + 1;
            if (!(d == d && d != 0.0)) {
                ctx.budget -= spent;
                continue;
            }
        }
        const ParseNode* e = r ? r->First() : nullptr;
        const CodeNode* code = e ? CodeOf(e, fn->definition, fn) : nullptr;
        const double d = code ? code->run(code, run) : 0.0;
        if (code && !run.failed) {
            ctx.budget -= spent + code->cost + 2;  // the return and the body's frame
            v = CodeValue(d, code->boolean);
        }
        break;
    }
    bodyScope.thisObject = nullptr;
    return v;
}

// The value of a call whose body returns the number expression e over its parameters, found without
// frames (counted as the pushes of the body and the return); null when the body needs them.
ScriptValue* Machine::ReturnedNumber(EvalFrame* parent, FunctionObject* fn, const ParseNode* e, ArrayObject* args,
                                     ScriptObject* receiver) {
    if (!e) return nullptr;
    EvalFrame call;
    ScopeOfCall(call, parent, fn, args, receiver);
    double d;
    bool boolean;
    if (!TryCode(&call, e, d, boolean)) return nullptr;
    ctx.budget -= 2;
    return CodeValue(d, boolean);
}

// The statements a body starts with that are `if (c) return e` (no else) or `return e`, c and e quick,
// run as Statement runs them, with `call` as the body's frame (on the stack or not): the value of the
// first that returns, held; null when none does. `from` is then the statement the body's frame goes on
// with (null: the end of the body), the ifs before it having found their conditions false. A value
// that fails leaves its statement to the frame, which reports the error.
ScriptValue* Machine::LeadingReturns(EvalFrame& call, const ParseNode* body, const ParseNode*& from) {
    if (!from) from = body->token == NodeBlock ? body->First() : body;
    if (body->token != NodeBlock) return nullptr;
    for (; from; from = from->Next()) {
        const int before = ctx.budget;
        const ParseNode* r = ReturnStatement(from);
        if (!r && from->token == TokIf && from->count == 2 && IsQuick(from->First()) &&
            (r = ReturnStatement(from->Child(1)))) {
            ScriptValue* c = QuickValue(&call, from->First());
            if (!c) r = nullptr;
            --ctx.budget;
            const bool go = c && c->ToBoolean();
            Release(c);
            if (c && !go) continue;
        }
        const ParseNode* e = r ? r->First() : nullptr;
        ScriptValue* v = !e                       ? nullptr
                         : IsQuick(e)             ? QuickValue(&call, e)
                         : IsCallExpressionNode(e) ? CallExpressionValue(&call, e)
                                                   : nullptr;
        if (!r || (e && !v)) {
            ctx.budget = before;
            return nullptr;
        }
        --ctx.budget;
        return v ? v : Held(Undefined());
    }
    return nullptr;
}

// LeadingReturns for the body of a quick call, before its frame is pushed (counted as the frame's push
// when one returns).
ScriptValue* Machine::QuickBody(EvalFrame* parent, FunctionObject* fn, const ParseNode* body, ArrayObject* args,
                                ScriptObject* receiver, const ParseNode*& from) {
    EvalFrame call;
    ScopeOfCall(call, parent, fn, args, receiver);
    ScriptValue* v = LeadingReturns(call, body, from);
    if (v) --ctx.budget;
    return v;
}

// The value of a call of fn whose arguments are all numbers when one of the body's leading returns
// gives it (see NumberReturns), before the body's frame is pushed; null otherwise (the budget as before).
ScriptValue* Machine::NumberBody(const EvalFrame* f, FunctionObject* fn, const ParseNode* body, ArrayObject* args,
                                 ScriptObject* thisObject) {
    if (fn->nativeId != 0 || !fn->definition || args->NamedBy() != fn->definition || f->with ||
        DepthAbove(f) >= kMaxFrames)
        return nullptr;  // with objects answer the body's names first
    NumberArguments numbers;
    for (ScriptValue** slot; (slot = args->ArgumentSlot(numbers.count));) {
        const ScriptValue* v = *slot;
        if (numbers.count == NumberArguments::kMost || !v || !v->number) return nullptr;
        numbers.values[numbers.count++] = DoubleOf(v);
    }
    const int budget = ctx.budget;
    const ParseNode* from = nullptr;
    ScriptValue* v = NumberReturns(fn, body, ReturnedExpression(body), numbers, thisObject, from);
    if (!v) ctx.budget = budget;  // the body's frame runs the ifs again
    return v;
}

// ---- Expressions over calls ----

// Expressions over calls being evaluated within one another: a call made at the outermost one may
// run a body returning an expression over calls (see OnlyReturns), whose calls run only bodies of
// quick returns, so that a recursion takes its frames as deep as the frames alone would.
int callExpressionNesting = 0;

bool IsCallExpression(const ParseNode* n, int depth) {
    if (depth == 0) return false;
    // IsQuick without the verdicts kept on the nodes, whose making would walk the whole tree below
    const auto quick = [](const ParseNode* c) {
        return IsLeaf(c->token) || ((c->token == NodeMember || c->token == NodeIndex || c->token == NodeConditional ||
                                     IsFramelessOperator(c->token)) &&
                                    IsFrameless(c));
    };
    const auto operand = [depth, quick](const ParseNode* c) { return quick(c) || IsCallExpression(c, depth - 1); };
    if (n->token == NodeConditional) return n->count == 3 && operand(n->First()) && operand(n->Child(1)) && operand(n->Last());
    if (n->token == NodeCall) {
        const ParseNode* callee = n->First();
        const ParseNode* list = n->Child(1);
        if (!list || !(callee->token == TokIdent || (callee->token == NodeMember && callee->count == 2 &&
                                                     callee->Last()->token == TokIdent && quick(callee->First()))))
            return false;
        for (const ParseNode* c = list->First(); c; c = c->Next())
            if (!operand(c)) return false;
        return true;
    }
    return IsFramelessOperator(n->token) && n->count == 2 && operand(n->First()) && operand(n->Last());
}

// True when every statement of the body is `return`, `return e` or `if (c) return e` (no else) with c
// quick and e quick (or, with `calls`, over calls), the last one a return: LeadingReturns then always
// gives the call's value, unless an expression fails or needs frames.
bool OnlyReturns(const ParseNode* body, bool calls) {
    if (body->token != NodeBlock || !body->First()) return false;
    for (const ParseNode* s = body->First(); s; s = s->Next()) {
        const ParseNode* r = ReturnStatement(s);
        if (!r && s->Next() && s->token == TokIf && s->count == 2 && IsQuick(s->First()))
            r = ReturnStatement(s->Child(1));
        if (!r || (r->First() && !IsQuick(r->First()) && !(calls && IsCallExpressionNode(r->First())))) return false;
    }
    return true;
}

// The value of an expression IsCallExpression accepts, held, counted as the pushes of its frames; null
// when a call in it needs a frame or something fails (the budget as before: the frames evaluate it
// again, its calls having only read).
ScriptValue* Machine::CallExpressionValue(EvalFrame* f, const ParseNode* n) {
    // a margin over what the frames of the expression and its calls could take
    if (n->callMisses >= kMostCallMisses || DepthAbove(f) + 64 >= kMaxFrames) return nullptr;
    const int budget = ctx.budget;
    ++callExpressionNesting;
    ScriptValue* v = CallOperand(f, n);
    --callExpressionNesting;
    if (v) {
        n->callMisses = 0;
    } else {
        ctx.budget = budget;
        ++n->callMisses;
    }
    return v;
}

ScriptValue* Machine::CallOperand(EvalFrame* f, const ParseNode* n) {
    if (IsQuick(n)) return FramelessValue(f, n);
    if (n->token == NodeCall) {
        ScriptValue* v = nullptr;
        bool ok = true;
        return QuickCall(f, n, ok, &v) ? v : nullptr;
    }
    const TokenCode t = n->token;
    --ctx.budget;  // the operator's push
    ScriptValue* left = CallOperand(f, n->First());
    if (!left) return nullptr;
    if (t == NodeConditional) {  // the condition, then one branch
        const bool truth = left->ToBoolean();
        Release(left);
        return CallOperand(f, n->Child(truth ? 1 : 2));
    }
    if (t == TokAmpAmp || t == TokBarBar) {  // the right side only when the left does not decide
        bool truth = left->ToBoolean();
        Release(left);
        if (truth == (t == TokAmpAmp)) {
            ScriptValue* right = CallOperand(f, n->Last());
            if (!right) return nullptr;
            truth = right->ToBoolean();
            Release(right);
        }
        return Bool(truth);
    }
    ScriptValue* right = CallOperand(f, n->Last());
    const bool big = right && t == TokPlus && IsBigConcat(left, right);  // left to a frame, which builds it in pieces
    ScriptValue* v = right && !big ? Held(OperatorValue(t, left, right)) : nullptr;
    Release(left);
    Release(right);
    return v;
}

}  // namespace
}  // namespace qvn::eval
