// The frame machine's core: frames pushed, finished and popped, the step of each, and the blocks.
#include "EvalMachine.h"

#include <algorithm>

namespace qvn::eval {
namespace {

std::vector<EvalFrame*> framePool;
// Argument lists of finished calls that nobody else held, emptied and kept (counted) for the next calls.
std::vector<ArrayObject*> argumentsPool;
ArrayObject* plainArguments = nullptr;

// Drops a reference to an argument list; the last one of a list held without cells keeps it for reuse.
void ReleaseArguments(ArrayObject* args) {
    if (args && args->refs == 1 && args->NamedBy() && Lib().initialised && argumentsPool.size() < kArgumentsPoolLimit) {
        args->ClearArguments();
        argumentsPool.push_back(args);
        return;
    }
    Release(args);
}

// Locals of finished calls, emptied and kept (counted) for the next calls.
std::vector<LocalsObject*> localsPool;
constexpr size_t kLocalsPoolLimit = 256;

LocalsObject* NewLocals(FunctionObject* fn) {
    if (localsPool.empty()) return new LocalsObject(fn);
    LocalsObject* locals = localsPool.back();
    localsPool.pop_back();
    locals->Reuse(fn);
    --locals->refs;  // the pool's reference: the caller counts its own
    return locals;
}

void ReleaseLocals(LocalsObject* locals) {
    if (locals && Lib().initialised && localsPool.size() < kLocalsPoolLimit && locals->Recycle()) {
        localsPool.push_back(locals);
        return;
    }
    Release(locals);
}

// Leaves the frame as new. The fields a push always sets (scope, node, reference mode) are left as
// they are; most frames hold few of the others, so each is looked at before it is touched.
void ClearFrame(EvalFrame* f) {
    if (f->owned) {
        if (f->owned & kOwnFunction) Release(f->function);
        if (f->owned & kOwnThis) Release(f->thisObject);
        if (f->owned & kOwnLocals) ReleaseLocals(f->locals);
        if (f->owned & kOwnArguments) ReleaseArguments(f->arguments);
        if (f->owned & kOwnWith) Release(f->with);
        if (f->owned & kOwnGlobal) Release(f->global);
        f->owned = 0;
    }
    if (f->building) {
        ReleaseArguments(f->building);
        f->building = nullptr;
    }
    if (f->operand1) Replace(f->operand1, nullptr);
    if (f->operand2) Replace(f->operand2, nullptr);
    if (f->callee) Replace(f->callee, nullptr);
    if (f->receiver) Replace(f->receiver, nullptr);
    if (f->unit) {
        ReleaseUnit(f->unit);
        f->unit = nullptr;
    }
    f->child = nullptr;
    if (!f->name.empty()) f->name.clear();
    f->writeFlag = f->constructing = f->returned = f->callBody = false;
    f->step = f->position = f->held = 0;
}

void FreeFrame(EvalFrame* f) {
    ClearFrame(f);
    if (Lib().initialised && framePool.size() < kFramePoolLimit) framePool.push_back(f);
    else delete f;
}

bool IsWindow(const ScriptValue* v) {
    return v && v->IsBuiltin() && static_cast<const BuiltinObject*>(v)->TypeIdOf() == 0;
}

// A function used as an object: its property object, or its prototype when it has none.
ScriptObject* ObjectOf(ScriptValue* v) {
    if (v && v->IsFunction()) {
        FunctionObject* f = v->AsFunction();
        return f->properties ? f->properties : f->Prototype();
    }
    return AsObject(v);
}

std::string KeyName(const ScriptValue* key) {
    return key->IsNumber() ? std::to_string(key->ToInteger()) : key->ToText();
}

EvalFrame* Machine::Parent(const EvalFrame* f) const {
    for (size_t i = ctx.frames.size(); i-- > 1;)
        if (ctx.frames[i] == f) return ctx.frames[i - 1];
    return nullptr;
}

bool Machine::Push(EvalFrame* parent, const ParseNode* node, bool reference) {
    if (!node) return false;  // a part missing from the tree: the parent fails with a run-time error
    if (!reference && IsLeaf(node->token)) {  // evaluated at once, counted as a push
        --ctx.budget;
        Store(parent, LeafValue(parent, node));
        return true;
    }
    if (reference && IsMemberOfQuick(node)) {
        if (ScriptValue* object = MemberOfLeafValue(parent, node, true)) {
            ctx.budget -= 2;
            Store(parent, object);
            Release(object);
            return true;
        }
    } else if (!reference && (node->token == NodeMember || node->token == NodeIndex || IsFramelessOperator(node->token) ||
                              node->token == NodeConditional) &&
               IsFramelessNode(node)) {
        const int budget = ctx.budget;
        if (ScriptValue* v = FramelessValue(parent, node)) {
            Store(parent, v);
            Release(v);
            return true;
        }
        ctx.budget = budget;
    } else if (!reference && node->token == NodeCall) {
        bool ok = true;
        if (QuickCall(parent, node, ok)) return ok;
    } else if (!reference && node->token == TokNew) {
        bool ok = true;
        if (QuickNew(parent, node, ok)) return ok;
    } else if (!reference && IsFramelessOperator(node->token) && IsCallExpressionNode(node)) {
        if (ScriptValue* v = CallExpressionValue(parent, node)) {
            Store(parent, v);
            Release(v);
            return true;
        }
    }
    return PushFrame(parent, node, reference);
}

void Machine::Pop() {
    EvalFrame* f = ctx.frames.back();
    ctx.frames.pop_back();
    FreeFrame(f);
}

void Machine::Finish(EvalFrame* f, ScriptValue* value) {
    Retain(value);  // the frame's operands may hold the only other reference
    ctx.frames.pop_back();
    if (ctx.frames.empty()) {
        finished = true;
        final = value;
    } else {
        EvalFrame* parent = ctx.frames.back();
        if (f->referenceMode) parent->name.swap(f->name);
        if (value) {
            if (!parent->operand1) Replace(parent->operand1, value);
            else if (!parent->operand2) Replace(parent->operand2, value);
        }
        Release(value);
    }
    FreeFrame(f);
}

// Ends the evaluation with this value (a return or break outside any function or loop).
void Machine::EndWith(ScriptValue* value) {
    Retain(value);
    while (!ctx.frames.empty()) Pop();
    finished = true;
    final = value;
}

int Machine::Fail(const EvalFrame* f) {
    char text[1024];
    PrintNode(f->held ? f->child : f->node, text, sizeof text);
    ctx.failed = true;
    ReportError(HandleOf(ctx.global), 1001, text);
    return 1001;
}

int Machine::Run(ScriptValue*& result) {
    ctx.budget = kStepBudget;
    textWork = 0;
    struct Deferred {  // values freed in bulk are destroyed a share of each slice at a time
        bool before = DeferDestruction(true);
        ~Deferred() { DeferDestruction(before); }
    } deferred;
    bool waiting = !DestroyWaiting(kBytesPerStep * 64);
    for (;;) {
        EvalFrame* f = Top();
        if (!waiting && !Step(f)) return Fail(Top());
        waiting = !DestroyWaiting(kBytesPerStep * 64);
        if (finished) {
            result = final;
            if (final && final->IsBoolean()) return final->ToBoolean() ? 7777 : 9000;
            return 1789;
        }
        if (textWork >= kBytesPerStep) {
            ctx.budget -= static_cast<int>(std::min<size_t>(textWork / kBytesPerStep, kStepBudget));
            textWork %= kBytesPerStep;
        }
        if (ctx.budget < 1) return 1234;
    }
}

ScriptValue* Machine::LeafValue(EvalFrame* f, const ParseNode* n) {
    switch (n->token) {
    case TokIdent: return Resolve(f, n);
    case TokString: return n->length == 1 ? CharacterString(n->text[0]) : NewString(n->Text());
    case TokNull: return Null();
    case TokFalse: return False();
    case TokTrue: return True();
    case TokThis: return f->thisObject ? f->thisObject : f->global;
    default: return NewNumber(n->number);
    }
}

[[gnu::always_inline]] inline bool Machine::Step(EvalFrame* f) {
    const TokenCode t = f->node->token;
    if (IsLeaf(t)) {
        if (t == TokIdent) return Identifier(f);
        Finish(f, LeafValue(f, f->node));
        return true;
    }
    switch (t) {
    case NodeRoot: case NodeBlock: case NodeList: case NodeParen: return Sequence(f);  // IsSequence
    case NodeMember: case NodeIndex: return Member(f);
    case NodeCall: return Call(f);
    case TokNew: return New(f);
    case TokPlus: case NodeBinaryMinus: case NodeUnaryMinus: case TokStar: case TokSlash: case TokPercent:
    case TokShl: case TokShr: case TokUShr:
        return Arithmetic(f);
    case TokEqual: case TokNotEqual: case TokLess: case TokLessEqual: case TokGreater: case TokGreaterEqual:
        return Comparison(f);
    case TokAmpAmp: case TokBarBar: return Logical(f);
    case TokAmp: case TokBar: case TokCaret: return Bitwise(f);
    case NodeNot: case NodeComplement: case TokTypeof: case TokVoid: return Unary(f);
    case NodeConditional: case TokIf: return Branch(f);
    case TokWhile: return While(f);
    case TokFor: return For(f);
    case NodeForIn: return ForIn(f);
    case TokWith: return With(f);
    case TokReturn: return Return(f);
    case TokBreak: case TokContinue: return BreakOrContinue(f);
    case TokVar: return Var(f);
    case NodeNative: return Native(f);
    case TokAssign: case TokPlusAssign: case TokMinusAssign: case TokSlashAssign: case TokStarAssign:
    case TokPercentAssign: case TokAmpAssign: case TokBarAssign: case TokCaretAssign: case TokShlAssign:
    case TokShrAssign: case TokUShrAssign: case NodePostInc: case NodePostDec: case NodePreInc: case NodePreDec:
        return Assignment(f);
    default:  // function definitions, empty statements
        Finish(f, nullptr);
        return true;
    }
}

// The operands of `return left op right` arrive in the block's own operands (the block's child is the
// operator). Numbers give the operator's value: the value the block returns, or the left operand of
// the operator above. Other values, and a missing one, are handed to frames of the operators, which
// go on from there (text building, errors) as if they had run all along.
bool Machine::ReturnedOperator(EvalFrame* f) {
    const ParseNode* e = f->child;
    const bool left = f->step == kAwaitLeftOperand;
    if (left && f->operand1) {
        f->step = kAwaitRightOperand;
        return Push(f, e->Last());
    }
    if (!left && f->operand1->number && f->operand2 && f->operand2->number) {
        if (ScriptValue* v = OperatorValue(e->token, f->operand1, f->operand2)) {
            if (f->held > 1) {
                Replace(f->operand1, v);
                Replace(f->operand2, nullptr);
                f->child = e->parent;
                --f->held;
                return Push(f, f->child->Last());
            }
            f->held = 0;
            Retain(v);
            ReturnWith(v);
            Release(v);
            return true;
        }
    }
    const ParseNode* chain[kMostReturnedOperators];  // the operators from e outwards
    const int levels = f->held;
    f->held = 0;
    for (int k = 0; k < levels; ++k) chain[k] = k ? chain[k - 1]->parent : e;
    ctx.budget += levels;  // their pushes were counted
    f->step = kAwaitReturn;
    for (int k = levels - 1; k >= 0; --k) {
        if (!PushFrame(Top(), chain[k])) return false;
        Top()->step = 1;  // waiting for the left operand
    }
    EvalFrame* op = Top();
    std::swap(op->operand1, f->operand1);
    std::swap(op->operand2, f->operand2);
    op->step = left ? 1 : 2;
    return true;
}

bool Machine::Sequence(EvalFrame* f) {
    if (f->step == kAwaitLeftOperand || f->step == kAwaitRightOperand) return ReturnedOperator(f);
    if (f->step == kAwaitReturn) {
        ScriptValue* value = f->operand1;
        Retain(value);
        ReturnWith(value);
        Release(value);
        return true;
    }
    if (f->step == 0) {
        f->step = 1;
        f->child = f->node->First();
    }
    for (;;) {
        if (!f->child) {
            Finish(f, !f->callBody ? f->operand1 : f->constructing ? f->thisObject : Undefined());
            return true;
        }
        Replace(f->operand1, nullptr);
        Replace(f->operand2, nullptr);
        const ParseNode* c = f->child;
        f->child = c->Next();
        const size_t depth = ctx.frames.size();
        if (!Statement(f, c)) return false;
        // A statement done without a frame: the next one follows in this step while the slice lasts.
        if (!InPlace(f, depth) || f->step != 1) return true;
    }
}

}  // namespace
}  // namespace qvn::eval

namespace qvn {

using namespace eval;

HostHandle HandleOf(const ScriptValue* object) {
    return object && object->IsBuiltin() ? static_cast<const BuiltinObject*>(object)->Handle() : 0;
}

EvalContext* NewContext(ScriptObject* global, ScriptUnit* unit, FunctionObject* function, ScriptObject* thisObject) {
    if (!global) return nullptr;
    if (function && function->scope) global = function->scope;
    // A native method has no body of its own to evaluate.
    const ParseNode* node = unit ? unit->root : function && function->nativeId == 0 ? function->Body() : nullptr;
    if (!node) return nullptr;
    if (!unit) unit = function->unit;
    auto* ctx = new EvalContext;
    Set(ctx->global, global);
    Set(ctx->function, function);
    RetainUnit(unit);
    ctx->unit = unit;
    EvalFrame* f = AllocFrame();
    f->function = nullptr;
    f->locals = nullptr;
    f->with = nullptr;
    f->arguments = nullptr;
    f->node = node;
    f->referenceMode = false;
    f->depth = 0;
    Own(f, f->thisObject, thisObject, kOwnThis);
    Own(f, f->global, global, kOwnGlobal);
    ctx->frames.push_back(f);
    for (const ParseNode* c = node->First(); c; c = c->Next()) {
        if (c->token != TokFunction) continue;
        const ParseNode* name = c->First();
        if (!name || name->token != TokIdent || name->length == 0) break;
        auto* fn = new ScriptFunction(const_cast<ParseNode*>(c), unit);
        ScriptValue* stored = global->Put(name->Text(), fn, TokAssign, true);
        if (stored != fn) {  // a host property took its text, or a handler made of it
            Discard(stored);
            Discard(fn);
        }
    }
    return ctx;
}

void DeleteContext(EvalContext* ctx) {
    if (!ctx) return;
    while (!ctx->frames.empty()) {
        FreeFrame(ctx->frames.back());
        ctx->frames.pop_back();
    }
    Set(ctx->global, static_cast<ScriptObject*>(nullptr));
    Set(ctx->function, static_cast<FunctionObject*>(nullptr));
    ReleaseUnit(ctx->unit);
    delete ctx;
}

int RunFrames(EvalContext& context, ScriptValue*& result) {
    result = nullptr;
    Machine machine(context);
    return machine.Run(result);
}

void DrainFramePool() {
    for (EvalFrame* f : framePool) delete f;
    framePool.clear();
    for (ArrayObject* args : argumentsPool) Release(args);
    argumentsPool.clear();
    for (LocalsObject* locals : localsPool) Release(locals);
    localsPool.clear();
    Release(plainArguments);
    plainArguments = nullptr;
}

}  // namespace qvn
