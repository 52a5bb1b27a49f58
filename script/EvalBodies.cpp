// Statement bodies of calls run in place: the statements of a called function's body run one after
// another on a frame of the call held on the C++ stack, as the frame of the body would run them, until
// one needs the general way; the body's frame is made then and goes on from that statement.
#include "EvalMachine.h"

namespace qvn::eval {
namespace {

// a.b[k] with a leaf a and a quick key that is no literal.
bool IsIndexOfMember(const ParseNode* n) {
    return n->token == NodeIndex && n->count == 2 && IsMemberOfLeaf(n->First()) && !IsLiteral(n->Last()->token) &&
           IsQuick(n->Last());
}

// The most frames the general way pushes for a statement that runs here in place (var x = a.b[k]: the
// var, the assignment and the index).
constexpr size_t kMostFramesInPlace = 3;

inline bool IsAssignmentToken(TokenCode t) {
    return t == TokAssign || t == NodePostInc || t == NodePostDec || t == NodePreInc || t == NodePreDec ||
           IsCombiningAssignment(t);
}

// a.b[k] of a script array and a number key, as a frame of the index reads it, held; null when it is
// no such element (the budget as before: the general way reads it).
ScriptValue* Machine::IndexOfMemberValue(EvalFrame* f, const ParseNode* n) {
    const int budget = ctx.budget;
    ScriptValue* object = MemberOfLeafValue(f, n->First(), false);
    if (!object) return nullptr;
    ctx.budget -= 3;  // the index, the member and its object
    const ParseNode* keyNode = n->Last();
    ScriptValue* key = keyNode->token == TokIdent ? Held(Resolve(f, keyNode)) : QuickValue(f, keyNode);
    ArrayObject* array = nullptr;
    uint32_t element = 0;
    ScriptValue* v = key ? ElementByNumber(object, key, array, element) : nullptr;
    if (v && v->IsBuiltin() && static_cast<BuiltinObject*>(v)->TypeIdOf() == 33) v = nullptr;  // ReadMember's case
    Retain(v);
    Release(key);
    Release(object);
    if (!v) ctx.budget = budget;
    return v;
}

// The value of an expression of a statement running in place, held; null when it needs the general
// way (the budget as before).
ScriptValue* Machine::BodyValue(EvalFrame& call, const ParseNode* e) {
    if (ScriptValue* v = ValueAtOnce(&call, e)) return v;
    return IsIndexOfMember(e) ? IndexOfMemberValue(&call, e) : nullptr;
}

// a[k] of a name a holding an object and a key k over calls found without frames (see
// CallExpressionValue), its value going to a frame `depth` frames above `call`: the element as a
// frame of the index reads it, held, counted as its pushes; null when the key needs frames (nothing
// done but reads, the budget as before).
ScriptValue* Machine::IndexOverCallsValue(EvalFrame& call, const ParseNode* n, size_t depth) {
    if (n->token != NodeIndex || n->count != 2 || n->First()->token != TokIdent || !IsCallExpressionNode(n->Last()))
        return nullptr;
    ScriptValue* object = CellValue(&call, n->First());
    if (!object || !object->IsObject()) return nullptr;
    call.depth += depth + 1;  // the key's frame stands on the index's
    ScriptValue* key = CallExpressionValue(&call, n->Last());
    call.depth -= depth + 1;
    if (!key) return nullptr;
    ctx.budget -= 2;  // the index and its object
    return IndexOfLeafValue(&call, n, key);
}

// a.b[k] = v (or an operator's assignment, an increment) of a script array and a number key, with a
// value found at once: done as a frame of the assignment does it. False when it is not such a statement
// or needs the general way (nothing done, the budget as before).
bool Machine::ElementOfMemberAssignment(EvalFrame& call, const ParseNode* node) {
    const ParseNode* target = node->First();
    if (target->token != NodeIndex || target->count != 2 || !IsMemberOfLeaf(target->First()) ||
        IsLiteral(target->Last()->token))
        return false;
    const TokenCode t = node->token;
    const bool increment = t != TokAssign && !IsCombiningAssignment(t);
    const int budget = ctx.budget;
    ScriptValue* v = increment ? IncrementStep(t) : node->Child(1) ? BodyValue(call, node->Child(1)) : nullptr;
    if (!v) return false;
    ScriptValue* object = MemberOfLeafValue(&call, target->First(), false);
    int64_t k = 0;
    ArrayObject* array = object && NumberKey(&call, target->Last(), k) ? ElementArray(object, k) : nullptr;
    ScriptValue* r = array ? array->PutElement(static_cast<uint32_t>(k), v, t, t == TokAssign) : nullptr;
    Release(object);
    if (!increment) Release(v);
    if (!r) {
        ctx.budget = budget;
        return false;
    }
    Discard(r);
    ctx.budget -= 4;  // the assignment, the index, the member and its object
    return true;
}

// The locals of the call whose body runs in place on `call`, made at its first var.
void MakeLocals(EvalFrame& call) {
    if (call.locals) return;
    call.locals = NewLocals(call.function);
    Retain(call.locals);
}

// var x = e, y, ... of a body running in place on p's frame, declarator after declarator as a frame of
// the statement does them (each declared before its value is found), counted as the pushes of the
// statement and the assignments: On when all are done; Over when the first needs the general way
// (nothing done but its declaration, which the frame makes again); else Handed with the frames of the
// body made and one of the statement standing at the declarator that needs it (Failed when they could
// not be pushed).
Ran Machine::VarInPlace(Pending& p, const ParseNode* s) {
    EvalFrame& call = *p.stand;
    const bool list = s->First()->token == NodeList;
    const ParseNode* first = list ? s->First()->First() : s->First();
    MakeLocals(call);
    --ctx.budget;  // the statement's push
    for (const ParseNode* item = first; item; item = list ? item->Next() : nullptr) {
        const ParseNode* id = item->token == TokAssign && item->count == 2 ? item->First() : item;
        ScriptValue** slot = id->token == TokIdent ? LocalSlot(call.locals, id) : nullptr;
        ScriptValue* v = nullptr;
        if (slot) {
            Replace(*slot, Null());  // declared
            v = id == item ? nullptr : BodyValue(call, id->Next());
            if (!v && id != item) v = IndexOverCallsValue(call, id->Next(), 2);  // under the var's and the assignment's
        }
        ScriptValue* r = v ? AssignName(&call, id, v, TokAssign) : nullptr;
        Release(v);
        if (slot && (id == item || r)) {
            ctx.budget -= id == item ? 0 : 1;  // the assignment's push
            continue;
        }
        if (item == first) return Ran::Over;  // left to the general way as it is
        EvalFrame* b = PushBody(p);
        EvalFrame* f = b ? FrameAround(b, p.body, s) : nullptr;
        return f && VarAt(f, item) ? Ran::Handed : Ran::Failed;
    }
    return Ran::On;
}

// One statement of a body running in place (see Pending): On when it ran, Returned with the value of a
// return (held), Over with `at` the statement that the general way runs (this one, or one in a block
// of its branches), nothing of it done; Handed or Failed after a call it made needed frames.
Ran Machine::StatementInPlace(Pending& p, const ParseNode* s, ScriptValue*& value, const ParseNode*& at) {
    EvalFrame& call = *p.stand;
    const ParseNode* statement = s;
    const int budget = ctx.budget;
    for (;;) {
        const TokenCode t = s->token;
        if (t == NodeBlock && s->count == 1) {  // its value is its statement's
            s = s->First();
            continue;
        }
        if (t == NodeBlock) {
            --ctx.budget;  // the block's frame, as deep as the statements in it stand
            ++call.depth;
            const Ran ran = StatementsInPlace(p, s->First(), value, at);
            --call.depth;
            return ran;
        }
        // Near the deepest stack the frames a statement here stands for are made, and fail, as before.
        if (DepthAbove(&call) + kMostFramesInPlace >= kMaxFrames) break;
        Replace(call.operand1, nullptr);
        Replace(call.operand2, nullptr);
        if (t == TokIf) {
            ScriptValue* v = s->First() ? BodyValue(call, s->First()) : nullptr;
            if (!v && s->First()) {
                const Ran ran = CallStatementInPlace(p, s, v);
                if (ran == Ran::Handed || ran == Ran::Failed) return ran;
            }
            if (!v) break;
            --ctx.budget;
            const bool go = v->ToBoolean();
            Release(v);
            s = IfBranch(s, go);
            if (!s) return Ran::On;
            continue;
        }
        if (t == TokReturn) {
            const ParseNode* e = s->First();
            ScriptValue* v = e ? BodyValue(call, e) : Held(Undefined());
            if (v) {
                --ctx.budget;
                value = v;
                return Ran::Returned;
            }
        } else if (IsAssignmentToken(t) && s->First()) {
            bool ok = true;
            if (QuickAssignment(&call, s, ok, false) || ElementOfMemberAssignment(call, s)) return Ran::On;
        } else if (t == TokVar && s->First()) {
            const Ran ran = VarInPlace(p, s);
            if (ran != Ran::Over) return ran;
        } else if (t == NodeEmpty || t == TokFunction) {
            --ctx.budget;
            return Ran::On;
        }
        const Ran ran = CallStatementInPlace(p, s, value);
        if (ran != Ran::Over) return ran;
        break;
    }
    // A branch of an if is left with the if, whose conditions only read: the frames run it from the start.
    at = statement;
    ctx.budget = budget;
    return Ran::Over;
}

// An expression evaluated in place over calls (see Machine::OverCallsValue): quick operands, calls and
// new, and ! and the binary operators over such expressions.
bool IsOverCalls(const ParseNode* n, int depth = Pending::kMostOperators) {
    if (IsQuick(n) || n->token == NodeCall || n->token == TokNew) return true;
    if (depth == 0) return false;
    if (n->token == NodeNot) return n->count == 1 && IsOverCalls(n->First(), depth - 1);
    return IsFramelessOperator(n->token) && n->count == 2 && IsOverCalls(n->First(), depth - 1) &&
           IsOverCalls(n->Last(), depth - 1);
}

// The expression over calls whose value a statement takes: a call statement, return f(...),
// x = e, o.x = e of a leaf o, var x = e, if (e); null for other statements.
const ParseNode* ValueOverCalls(const ParseNode* s) {
    const ParseNode* e = nullptr;
    switch (s->token) {
    case NodeCall: case TokNew: return s;
    case TokReturn: e = s->First(); return e && (e->token == NodeCall || e->token == TokNew) ? e : nullptr;
    case TokIf: e = s->First(); break;
    case TokVar: {
        const ParseNode* item = s->First();
        if (item && item->token == TokAssign && item->count == 2 && item->First()->token == TokIdent) e = item->Child(1);
        break;
    }
    case TokAssign:
        if (s->count == 2 && (s->First()->token == TokIdent || IsMemberOfLeaf(s->First()))) e = s->Child(1);
        break;
    default: break;
    }
    return e && IsOverCalls(e) ? e : nullptr;
}

// A statement whose value is an expression over calls (see ValueOverCalls), evaluated from the frame
// held aside as the frames of the statement would evaluate it: should a call need a frame of its parent,
// the frames that one stands for are made first (Materialized), and the evaluation goes on on them
// (Handed). Over when it is left to the frames as it is (nothing done). An if's condition goes to
// `value` (held), for the caller to take the branch.
Ran Machine::CallStatementInPlace(Pending& p, const ParseNode* s, ScriptValue*& value) {
    const ParseNode* e = s->callMisses < kMostCallMisses ? ValueOverCalls(s) : nullptr;
    if (!e) return Ran::Over;
    EvalFrame& call = *p.stand;
    const ParseNode* id = s->token == TokVar ? s->First()->First() : nullptr;
    if (id) {  // declared before the value is found
        MakeLocals(call);
        Declare(&call, id);
    }
    // as deep as the frame the value goes to: the assignment's (under the var's), the if's
    const size_t depth = call.depth;
    call.depth += s->token == TokAssign || s->token == TokIf ? 1 : id ? 2 : 0;
    p.statement = s;
    p.made = nullptr;
    p.failed = p.called = false;
    p.operatorCount = 0;
    p.right = nullptr;
    Ran ran = Ran::On;
    ScriptValue* v = OverCallsValue(p, e, ran);
    call.depth = depth;
    s->callMisses = ran == Ran::Over ? uint8_t(s->callMisses + 1) : 0;  // tries in a row left to the frames
    if (!v) return ran;
    if (s->token == TokReturn) {
        --ctx.budget;
        value = Held(v);
        ran = Ran::Returned;
    } else if (s->token == TokIf) {
        value = Held(v);
    } else if (s != e && !AssignInPlace(call, id ? id : s->First(), v)) {
        EvalFrame* made = Made(p);  // the assignment's frame takes the value on, and fails when it must
        if (made) Replace(made->operand1, v);
        ran = made ? Ran::Handed : Ran::Failed;
    } else if (s != e) {
        ctx.budget -= id ? 2 : s->First()->token == TokIdent ? 1 : 3;  // the var, the assignment and its target
    }
    Release(v);
    return ran;
}

// The value of an expression over calls (IsOverCalls) found from p's frame held aside, as the frames of
// its operators and calls find it (counted as their pushes), held. Null with `ran` Over when it is left
// to the frames before a call was made (nothing done); Handed or Failed once the frames a call or an
// operand needed were made (see Materialized).
ScriptValue* Machine::OverCallsValue(Pending& p, const ParseNode* n, Ran& ran) {
    EvalFrame& stand = *p.stand;
    if (IsQuick(n)) {
        ScriptValue* v = QuickValue(&stand, n);
        return v ? v : LeftToFrames(p, n, ran);
    }
    if (n->token == NodeCall || n->token == TokNew) {
        if (pendingCount >= kMostPending) return LeftToFrames(p, n, ran);
        Replace(stand.operand1, nullptr);
        Replace(stand.operand2, nullptr);
        p.outer = pending;
        pending = &p;
        ++pendingCount;
        bool ok = true;
        const bool done = n->token == NodeCall ? QuickCall(&stand, n, ok) : QuickNew(&stand, n, ok);
        pending = p.outer;
        --pendingCount;
        if (!done) return LeftToFrames(p, n, ran);
        p.called = true;
        if (!ok || p.failed || p.made) {
            ran = ok && !p.failed ? Ran::Handed : Ran::Failed;
            return nullptr;
        }
        ScriptValue* v = Held(stand.operand1 ? stand.operand1 : Undefined());
        Replace(stand.operand1, nullptr);
        return v;
    }
    // An operator: its frame waits for the left operand, then for the right one.
    const TokenCode t = n->token;
    const bool logical = t == TokAmpAmp || t == TokBarBar;
    const int k = p.operatorCount++;
    p.operators[k] = n;
    p.lefts[k] = nullptr;
    p.rights[k] = false;
    ++stand.depth;
    ScriptValue* left = OverCallsValue(p, n->First(), ran);
    ScriptValue* v = nullptr;
    if (left && (t == NodeNot || (logical && left->ToBoolean() != (t == TokAmpAmp)))) {
        v = Bool(t == NodeNot ? !left->ToBoolean() : left->ToBoolean());
    } else if (left) {
        p.rights[k] = true;
        if (!logical) p.lefts[k] = left;
        ScriptValue* right = OverCallsValue(p, n->Last(), ran);
        if (right && logical) {
            v = Bool(right->ToBoolean());
        } else if (right) {
            v = IsBigConcat(left, right) ? nullptr : Held(OperatorValue(t, left, right));
            if (!v) {  // the operator's frame builds the text, or reports the error
                p.right = right;
                ran = Made(p) ? Ran::Handed : Ran::Failed;
            }
        }
        Release(right);
    }
    Release(left);
    --stand.depth;
    --p.operatorCount;
    if (v) --ctx.budget;  // the operator's frame
    return v;
}

// An operand that needs its frames: left to them as it is when no call was made; else the frames the
// evaluation stands for are made and the operand goes on on them.
ScriptValue* Machine::LeftToFrames(Pending& p, const ParseNode* n, Ran& ran) {
    if (!p.called) {
        ran = Ran::Over;
        return nullptr;
    }
    EvalFrame* f = Made(p);
    ran = f && Push(f, n) ? Ran::Handed : Ran::Failed;
    return nullptr;
}

// A frame held aside for a frame the parent would push: its scope.
void ScopeOfParent(EvalFrame& stand, const EvalFrame* parent) {
    stand.function = parent->function;
    stand.thisObject = parent->thisObject;
    stand.locals = parent->locals;
    stand.arguments = parent->arguments;
    stand.global = parent->global;
}

// An argument c of a quick call (QuickCall of `node` on the parent, with the arguments before it in
// args) that is a call or new needing frames of its own: made from a frame held aside for the frame of
// the call, which is made, waiting for this argument, only when the argument's call needs its parent's
// frame (Handed, or Failed when it could not be pushed). On with the argument's value (held) in v; Over
// when it is left to the frames as it is (nothing done).
Ran Machine::ArgumentCall(EvalFrame* parent, const ParseNode* node, ScriptValue* callee, ScriptObject* receiver,
                          ArrayObject* args, const ParseNode* c, int position, ScriptValue*& v) {
    if (pendingCount >= kMostPending || parent->with) return Ran::Over;
    EvalFrame stand;
    ScopeOfParent(stand, parent);
    stand.node = node;
    stand.depth = DepthAbove(parent);
    Pending p;
    p.stand = &stand;
    p.parent = parent;
    p.receiver = receiver;
    p.args = args;
    p.statement = c;
    p.call = node;
    p.callee = callee;
    p.position = position;
    p.outer = pending;
    pending = &p;
    ++pendingCount;
    bool ok = true;
    const bool done = c->token == NodeCall ? QuickCall(&stand, c, ok) : QuickNew(&stand, c, ok);
    pending = p.outer;
    --pendingCount;
    Ran ran = !done ? Ran::Over : !ok || p.failed ? Ran::Failed : p.made ? Ran::Handed : Ran::On;
    if (ran == Ran::On) v = Held(stand.operand1 ? stand.operand1 : Undefined());
    Replace(stand.operand1, nullptr);
    Replace(stand.operand2, nullptr);
    return ran;
}

// An assignment or an if at the parent's step whose value is an expression over calls that needs frames
// of its own: evaluated as a body's statement is (CallStatementInPlace), from a frame held aside for
// the parent. False when it is left to the general way as it is; else ok tells whether it succeeded and
// an if's condition is in `condition` (held) unless its frames took it.
bool Machine::StatementOverCalls(EvalFrame* parent, const ParseNode* s, ScriptValue*& condition, bool& ok) {
    if (parent->with || pendingCount >= kMostPending || s->callMisses >= kMostCallMisses) return false;
    EvalFrame stand;
    ScopeOfParent(stand, parent);
    stand.node = s;
    stand.depth = parent->depth;
    stand.held = parent->held;
    Pending p;
    p.stand = &stand;
    p.parent = parent;
    const int budget = ctx.budget;
    const Ran ran = CallStatementInPlace(p, s, condition);
    Replace(stand.operand1, nullptr);
    Replace(stand.operand2, nullptr);
    if (ran == Ran::Over) ctx.budget = budget;
    ok = ran != Ran::Failed;
    return ran != Ran::Over;
}

// x = v or o.x = v of a plain object o a cell holds, as an assignment's frame does it; false when it
// is not done so (nothing done).
bool Machine::AssignInPlace(EvalFrame& call, const ParseNode* target, ScriptValue* v) {
    if (target->token == TokIdent) return AssignName(&call, target, v, TokAssign) != nullptr;
    ScriptValue* leaf = CellValue(&call, target->First());
    if (!leaf || !leaf->IsObject() || leaf->IsBuiltin()) return false;
    auto* owner = static_cast<ScriptObject*>(leaf);
    PropertyCell* cell = OwnCell(owner, target->Last());
    Retain(owner);
    ScriptValue* r = cell ? CombineInto(cell->value, v, TokAssign) : owner->AddCell(target->Last()->Name(), v, TokAssign);
    Release(owner);
    return r != nullptr;
}

// The statements of a block from s on, the slice looked at before each as a frame of the block would
// between them: Over with `at` the statement it ends before.
Ran Machine::StatementsInPlace(Pending& p, const ParseNode* s, ScriptValue*& value, const ParseNode*& at) {
    for (; s; s = s->Next()) {
        if (ctx.budget < 1 || textWork >= kBytesPerStep) {
            at = s;
            return Ran::Over;
        }
        const Ran ran = StatementInPlace(p, s, value, at);
        if (ran != Ran::On) return ran;
    }
    return Ran::On;
}

// The frame statement s of the body runs on when the general way reaches it: the body's frame b, or a
// frame of the block around s (pushed over the frames of the blocks around that, counted when the
// block was entered), waiting with the statements after s. Null when a frame could not be pushed.
EvalFrame* Machine::FrameAround(EvalFrame* b, const ParseNode* body, const ParseNode* s) {
    const ParseNode* q = s;
    while (q->parent != body && !(q->parent->token == NodeBlock && q->parent->count > 1)) q = q->parent;
    EvalFrame* frame = b;
    if (q->parent != body) {
        EvalFrame* outer = FrameAround(b, body, q->parent);
        if (!outer || !PushFrame(outer, q->parent)) return nullptr;
        ++ctx.budget;
        frame = Top();
    }
    frame->step = 1;
    frame->child = q->Next();
    return frame;
}

// The body's frame b, just pushed, goes on at the statement `at` of a block where the statements run in
// place stopped (see RunBody): in the next step, as it would after a statement that took a frame.
bool Machine::ContinueAt(EvalFrame* b, const ParseNode* body, const ParseNode* at) {
    EvalFrame* f = FrameAround(b, body, at);
    if (!f) return false;
    f->child = at;
    return true;
}

// Runs the statements of a body from `from` (null: none) held aside as p says, counted with the push of
// the body's frame: Returned or On (the body ended) with the value (held, null for none), else Over at
// `at` (a statement of a block), or Handed or Failed (see CallStatementInPlace).
// The locals a var made stay on the frame held aside for the caller.
Ran Machine::RunBody(Pending& p, const ParseNode* from, ScriptValue*& value, const ParseNode*& at) {
    --ctx.budget;
    value = nullptr;
    const Ran ran = StatementsInPlace(p, from, value, at);
    Replace(p.stand->operand1, nullptr);
    Replace(p.stand->operand2, nullptr);
    return ran;
}

// The frame f stands for: f itself, or the frames a body running in place holds it aside for, made now.
EvalFrame* Machine::Materialized(EvalFrame* f) {
    for (Pending* p = pending; p; p = p->outer)
        if (p->stand == f) return Made(*p);
    return f;
}

// The frames of a body running in place (or of none: a statement's parent) up to the one the value of
// the call its statement makes goes to: the body's (PushBody), the blocks' around the statement, the
// statement's own waiting for the value (the var declared already), and the operators' around the
// call. Null when one could not be pushed.
EvalFrame* Machine::Made(Pending& p) {
    if (p.made || p.failed) return p.made;
    if (p.call) {  // the frame of the call waits for the argument
        EvalFrame* real = Materialized(p.parent);
        p.made = real && CallFrameFrom(real, p.call, p.callee, p.receiver, p.args, p.statement->Next(), p.position, 4)
                     ? Top()
                     : nullptr;
        p.failed = !p.made;
        return p.made;
    }
    EvalFrame* b = p.body ? PushBody(p) : nullptr;
    EvalFrame* f = !p.body ? Materialized(p.parent) : b ? FrameAround(b, p.body, p.statement) : nullptr;
    const ParseNode* s = p.statement;
    if (f && s->token == TokReturn) {
        --ctx.budget;  // the return's
        f->step = kAwaitReturn;
    } else if (f && s->token != NodeCall && s->token != TokNew) {  // an assignment, or a var and its assignment
        f = PushFrame(f, s) ? Top() : nullptr;
        if (f) f->step = 1;
        if (f && s->token == TokVar) f = PushFrame(f, s->First()) ? Top() : nullptr;
        if (f) f->step = 1;
    }
    for (int k = 0; f && k < p.operatorCount; ++k) {  // the operators waiting, as their frames wait
        f = PushFrame(f, p.operators[k]) ? Top() : nullptr;
        if (!f) break;
        f->step = p.rights[k] ? 2 : 1;
        if (p.rights[k] && p.lefts[k]) Replace(f->operand1, p.lefts[k]);
    }
    if (f && p.right) Replace(f->operand2, p.right);
    p.made = f;
    p.failed = !f;
    return f;
}

// ---- The frames of a body held aside ----

// A body's frame b, new and owning nothing yet, becomes the frame of a call of fn on thisObject: it
// gives the parent the call's value (callBody) and takes over the reference of args.
void TakeCall(EvalFrame* b, const EvalFrame* parent, FunctionObject* fn, ScriptObject* thisObject, ArrayObject* args) {
    b->callBody = true;
    b->function = fn;
    b->thisObject = thisObject;
    b->locals = nullptr;
    b->arguments = args;
    b->global = fn->scope ? fn->scope : parent->global;  // the parent's is borrowed: it outlives b
    Retain(fn);
    Retain(thisObject);
    b->owned = kOwnFunction | kOwnThis | kOwnLocals | kOwnArguments;
    if (fn->scope) {
        Retain(fn->scope);
        b->owned |= kOwnGlobal;
    }
}

// What a call's body reads its names through, for its statements run in place on `call`, as deep as
// its body's frame.
void ScopeOfBody(EvalFrame& call, FunctionObject* fn, ScriptObject* thisObject, ArrayObject* args,
                 ScriptObject* global, const ParseNode* body, size_t depth) {
    call.function = fn;
    call.thisObject = thisObject;
    call.arguments = args;
    call.global = fn->scope ? fn->scope : global;
    call.node = body;
    call.depth = depth;
}

// What makes the frames of a body whose statements run in place on `call` (see Pending).
void BodyHeldAside(Pending& p, EvalFrame& call, EvalFrame* parent, FunctionObject* fn, ScriptObject* receiver,
                   ScriptObject* global, ArrayObject* args, const ParseNode* body, bool callBody, bool construct) {
    p.stand = &call;
    p.parent = parent;
    p.fn = fn;
    p.receiver = receiver;
    p.global = global;
    p.args = args;
    p.body = body;
    p.callBody = callBody;
    p.construct = construct;
}

// The block body of a call made without a frame of its own (QuickCall, QuickNew: constructing, as deep
// as the frames of the new and the call) from statement `from` (null: none left): its statements run in
// place and the parent gets the call's value, or a body's frame that gives it (callBody) goes on where
// they stopped. Takes over args. False when a frame could not be pushed.
bool Machine::CallBody(EvalFrame* parent, FunctionObject* fn, const ParseNode* body, ArrayObject* args,
                       ScriptObject* receiver, const ParseNode* from, bool construct) {
    EvalFrame call;
    ScopeOfBody(call, fn, receiver, args, parent->global, body, DepthAbove(parent) + (construct ? 2 : 0));
    Pending p;
    BodyHeldAside(p, call, parent, fn, receiver, parent->global, args, body, true, construct);
    ScriptValue* value = nullptr;
    const ParseNode* at = nullptr;
    const Ran ran = RunBody(p, from, value, at);
    bool ok = ran != Ran::Failed;
    if (ran == Ran::On || ran == Ran::Returned) {
        Store(parent, construct ? receiver : value ? value : Undefined());
        Release(value);
    } else if (ran == Ran::Over) {
        EvalFrame* b = PushBody(p);
        ok = b && ContinueAt(b, body, at);
    }
    ReleaseLocals(call.locals);
    ReleaseArguments(args);
    return ok;
}

// The body's frame of a call whose statements ran in place as p says, pushed on its parent (made first
// when that one is held aside too), counted when the body began: it holds what a frame of the body
// holds and the locals the statements made. Null when it could not be pushed.
EvalFrame* Machine::PushBody(Pending& p) {
    EvalFrame* parent = Materialized(p.parent);
    ++ctx.budget;
    if (!parent || !PushFrame(parent, p.body)) return nullptr;
    EvalFrame* b = Top();
    LocalsObject* locals = p.stand->locals;
    if (p.callBody) {
        b->depth += p.construct ? 2 : 0;
        b->constructing = p.construct;
        Retain(p.args);
        TakeCall(b, parent, p.fn, p.receiver, p.args);
        Retain(locals);
        b->locals = locals;
    } else {
        Own(b, b->function, p.fn, kOwnFunction);
        Own(b, b->thisObject, p.receiver, kOwnThis);
        Own(b, b->locals, locals, kOwnLocals);
        Own(b, b->arguments, p.args, kOwnArguments);
        Own(b, b->global, p.fn->scope ? p.fn->scope : p.global, kOwnGlobal);
    }
    return b;
}

}  // namespace
}  // namespace qvn::eval
