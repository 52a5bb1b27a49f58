// Constructors: new F(...) on the frames of the new and the call, and without them.
#include "EvalMachine.h"
#include "HostObjects.h"

namespace qvn::eval {
namespace {

// A native method or constructor of the window (Array, parseInt): reading it asks nobody.
bool WindowMethod(const ScriptObject* global, const ParseNode* id) {
    if (!IsWindow(global) || !global->IsHost() || NameIdOf(id) < 0) return false;
    const auto property = static_cast<const HostObject*>(global)->DescribeProperty(NameIdOf(id));
    return property && property->source == HostSource::Native;
}

bool Machine::New(EvalFrame* f) {
    const ParseNode* c = f->node->First();
    if (!c) return false;
    if (c->token == NodeCall) {
        if (f->step == 0) {
            f->step = 1;
            return Push(f, c);
        }
        Finish(f, f->operand1);
        return true;
    }
    if (f->step == kAwaitBody) {
        Finish(f, f->receiver);
        return true;
    }
    ScriptValue* ctorValue = ctx.global ? ctx.global->Get(c->Text()) : nullptr;
    FunctionObject* fn = ctorValue ? ctorValue->AsFunction() : nullptr;
    if (!fn) {
        Discard(ctorValue);
        return false;
    }
    Replace(f->callee, ctorValue);
    // Without an argument list the constructor takes the arguments of the call evaluating it.
    return BeginCall(f, fn, f->arguments ? f->arguments : new ArrayObject(true), nullptr, true);
}

// new F(...) of a script function that a cell holds (as CellValue finds it), with arguments that are
// quick, over calls, or calls and news of their own (made from a frame held aside for the call's frame,
// see ArgumentCall): the object is made and the body runs on a frame that gives the parent the object
// (callBody, constructing), without frames of the new and the call; counted as the pushes and as deep as
// the frames it stands for. Where an argument needs frames, frames of the new and the call take over
// what is done (see CallFrameFrom). new Array(...) with quick arguments gives the array at once. False
// when it is left to those frames as it is.
bool Machine::QuickNew(EvalFrame* parent, const ParseNode* node, bool& ok) {
    const ParseNode* call = node->First();
    if (!call || call->token != NodeCall || parent->with || DepthAbove(parent) + 2 >= kMaxFrames) return false;
    const ParseNode* calleeNode = call->First();
    const ParseNode* list = call->Child(1);
    if (!list || calleeNode->token != TokIdent) return false;
    for (const ParseNode* c = list->First(); c; c = c->Next())
        if (!IsQuick(c) && !IsCallExpressionNode(c) && c->token != NodeCall && c->token != TokNew) return false;
    ScriptValue* callee = CellValue(parent, calleeNode);
    if (!callee && WindowMethod(parent->global, calleeNode)) callee = Resolve(parent, calleeNode);
    FunctionObject* fn = callee ? callee->AsFunction() : nullptr;
    if (fn && fn->nativeId == kArrayConstructor) {  // the array the frames of the new and the call make
        const int budget = ctx.budget;
        ctx.budget -= 2;
        ArrayObject* args = NewArguments();
        int position = 0;
        for (const ParseNode* c = list->First(); c; c = c->Next(), ++position) {
            ScriptValue* v = IsQuick(c) ? QuickValue(parent, c) : nullptr;
            if (!v) {  // left to the frames (nothing done but reads)
                ReleaseArguments(args);
                ctx.budget = budget;
                return false;
            }
            AddArgument(args, fn, position, v);
            Release(v);
        }
        ScriptValue* array = Held(NewArrayFromArguments(args));
        ReleaseArguments(args);
        Store(parent, array);
        Release(array);
        return true;
    }
    const ParseNode* body = fn && fn->nativeId == 0 ? fn->Body() : nullptr;
    if (!body || body->token != NodeBlock) return false;
    Retain(callee);
    ctx.budget -= 2;  // the frames of the new and the call
    ArrayObject* args = NewArguments();
    args->NameArguments(fn);
    int position = 0;
    Ran ran = Ran::On;  // Over at the argument the frames go on from
    const ParseNode* c = list->First();
    for (; c && ran == Ran::On; c = c->Next(), ++position) {
        ScriptValue* v = ValueAtOnce(parent, c);
        if (!v && (c->token == NodeCall || c->token == TokNew)) {
            // The new's frame, held aside: an argument's call that needs its parent's frame makes it
            // (Made gives the parent, CallFrameFrom the frames of the new and the call on it).
            Pending p;
            p.parent = parent;
            p.statement = node;
            EvalFrame stand;
            p.stand = &stand;
            ScopeOfParent(stand, parent);
            stand.depth = DepthAbove(parent);
            stand.node = node;
            p.outer = pending;
            pending = &p;
            ++pendingCount;
            ran = ArgumentCall(&stand, call, callee, nullptr, args, c, position, v);
            pending = p.outer;
            --pendingCount;
        }
        if (v) {
            AddArgument(args, fn, position, v);
            Release(v);
        } else if (ran == Ran::On || ran == Ran::Over) {
            ran = Ran::Over;
            break;
        }
    }
    if (ran == Ran::Handed || ran == Ran::Failed) {
        ok = ran == Ran::Handed;
    } else if (ran == Ran::Over) {
        EvalFrame* real = Materialized(parent);
        ok = real && CallFrameFrom(real, call, callee, nullptr, args, c, position, 3);
    } else {
        auto* object = new ScriptObject(fn);
        Retain(object);
        ok = CallBody(parent, fn, body, args, object, body->First(), true);
        Release(object);
        args = nullptr;  // CallBody took it over
    }
    ReleaseArguments(args);
    Release(callee);
    return true;
}

}  // namespace
}  // namespace qvn::eval
