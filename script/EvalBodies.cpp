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

// var x or var x = e, as a frame of the var runs it (the name declared before e is evaluated). False
// when it needs the general way (nothing done but the declaration, which that way makes again).
bool Machine::VarInPlace(EvalFrame& call, const ParseNode* node) {
    const ParseNode* item = node->First();
    const ParseNode* id = item && item->token == TokAssign ? item->First() : item;
    if (!id || id->token != TokIdent || (item != id && !item->Child(1))) return false;
    if (!call.locals) {
        call.locals = new LocalsObject(call.function);
        Retain(call.locals);
    }
    Declare(&call, id);
    if (item == id) {
        --ctx.budget;
        return true;
    }
    ScriptValue* v = BodyValue(call, item->Child(1));
    if (!v) return false;
    ScriptValue* r = AssignName(&call, id, v, TokAssign);
    Release(v);
    if (!r) return false;
    ctx.budget -= 2;  // the var and the assignment
    return true;
}

// One statement of a body running in place on `call`: On when it ran, Returned with the value of a
// return (held), Over with `at` the statement that the general way runs (this one, or one in a block
// of its branches), nothing of it done.
Ran Machine::StatementInPlace(EvalFrame& call, const ParseNode* s, ScriptValue*& value, const ParseNode*& at) {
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
            const Ran ran = StatementsInPlace(call, s->First(), value, at);
            --call.depth;
            return ran;
        }
        // Near the deepest stack the frames a statement here stands for are made, and fail, as before.
        if (DepthAbove(&call) + kMostFramesInPlace >= kMaxFrames) break;
        Replace(call.operand1, nullptr);
        Replace(call.operand2, nullptr);
        if (t == TokIf) {
            ScriptValue* v = s->First() ? BodyValue(call, s->First()) : nullptr;
            if (!v) break;
            --ctx.budget;
            const bool go = v->ToBoolean();
            Release(v);
            s = s->Child(go ? 1 : 2);
            if (s && s->token == TokElse) s = s->First();
            if (!s) return Ran::On;
            continue;
        }
        if (t == TokReturn) {
            const ParseNode* e = s->First();
            ScriptValue* v = e ? BodyValue(call, e) : Held(Undefined());
            if (!v) break;
            --ctx.budget;
            value = v;
            return Ran::Returned;
        }
        if (IsAssignmentToken(t) && s->First()) {
            bool ok = true;
            if (QuickAssignment(&call, s, ok, false) || ElementOfMemberAssignment(call, s)) return Ran::On;
            break;
        }
        if (t == TokVar && VarInPlace(call, s)) return Ran::On;
        if (t == NodeEmpty || t == TokFunction) {
            --ctx.budget;
            return Ran::On;
        }
        break;
    }
    // A branch of an if is left with the if, whose conditions only read: the frames run it from the start.
    at = statement;
    ctx.budget = budget;
    return Ran::Over;
}

// The statements of a block from s on, the slice looked at before each as a frame of the block would
// between them: Over with `at` the statement it ends before.
Ran Machine::StatementsInPlace(EvalFrame& call, const ParseNode* s, ScriptValue*& value, const ParseNode*& at) {
    for (; s; s = s->Next()) {
        if (ctx.budget < 1 || textWork >= kBytesPerStep) {
            at = s;
            return Ran::Over;
        }
        const Ran ran = StatementInPlace(call, s, value, at);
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

// Runs the statements of a body from `from` (null: none) on `call`, counted with the push of the body's
// frame: Returned or On (the body ended) with the value (held, null for none), else Over at `at` (a
// statement of a block) and the push given back. The locals a var made stay on `call` for the caller.
Ran Machine::RunBody(EvalFrame& call, const ParseNode* from, ScriptValue*& value, const ParseNode*& at) {
    --ctx.budget;
    value = nullptr;
    const Ran ran = StatementsInPlace(call, from, value, at);
    Replace(call.operand1, nullptr);
    Replace(call.operand2, nullptr);
    if (ran == Ran::Over) ++ctx.budget;
    return ran;
}

}  // namespace
}  // namespace qvn::eval
