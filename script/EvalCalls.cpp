// Calls: argument lists, the bodies of script functions, native calls, constructors and returns.
#include "EvalMachine.h"

namespace qvn::eval {
namespace {

// Argument `position` (0-based) of a call of fn (null when the callee is no function), under its
// parameter name.
void AddArgument(ArrayObject* args, FunctionObject* fn, int position, ScriptValue* arg) {
    if (args->NamedBy()) {
        args->AppendArgument(arg);
        return;
    }
    std::string_view name;
    if (!fn || !fn->ParameterName(position + 1, name)) name = {};
    args->AppendNamed(name, arg);
}

void AddArgument(EvalFrame* f, ScriptValue* arg) {
    AddArgument(f->building, f->callee ? f->callee->AsFunction() : nullptr, f->position, arg);
    ++f->position;
}

constexpr int kArrayConstructor = kFirstConstructor + 6;

// Natives that only compute a value from their arguments (Math, parseInt, parseFloat, isNaN).
bool IsPlainNative(int id) { return (id >= 1047 && id <= 1063) || id == 1015 || id == 1016 || id == 1116; }

// Calls: the callee, then the arguments one by one, then the body on a new frame.
bool Machine::Call(EvalFrame* f) {
    const ParseNode* calleeNode = f->node->First();
    const ParseNode* list = f->node->Child(1);
    switch (f->step) {
    case 0: {
        if (!list) return false;
        ScriptValue* text = nullptr;
        if (FunctionObject* method = IsMemberOfQuick(calleeNode) ? StringMethod(f, calleeNode, text) : nullptr) {
            --ctx.budget;  // o.name
            Replace(f->callee, method);
            Replace(f->receiver, text);  // the string itself
            Release(text);
            f->step = 2;
            return Call(f);
        }
        if (calleeNode->token == TokIdent) {
            Replace(f->callee, Resolve(f, calleeNode));
            Replace(f->receiver, f->with);
            f->step = 2;
            return Call(f);
        }
        f->step = 1;
        return Push(f, calleeNode, calleeNode->token == NodeMember || calleeNode->token == NodeIndex);
    }
    case 1: {
        if (!f->operand1) return false;
        if (calleeNode->token == NodeMember || calleeNode->token == NodeIndex) {
            bool ok = true;
            PropertyCell* cell = calleeNode->token == NodeMember && f->operand1->IsObject()
                                     ? MemberCell(static_cast<ScriptObject*>(f->operand1), calleeNode->Last())
                                     : nullptr;
            ScriptValue* v = cell ? cell->value : ReadMember(f, f->operand1, f->name, false, ok);
            if (!ok) return false;
            Replace(f->callee, v);
            if (f->operand1->IsObject()) Replace(f->receiver, f->operand1);
        } else {
            Replace(f->callee, f->operand1);
        }
        Replace(f->operand1, nullptr);
        f->step = 2;
        return Call(f);
    }
    case 2: {
        FunctionObject* fn = f->callee ? f->callee->AsFunction() : nullptr;
        f->writeFlag = fn && (fn->nativeId == 1020 || fn->nativeId == 1021);
        ReleaseArguments(f->building);
        f->building = NewArguments();
        f->building->NameArguments(fn);
        f->child = list->First();
        f->step = 3;
        [[fallthrough]];
    }
    case 3:
        while (f->child) {
            const ParseNode* c = f->child;
            f->child = c->Next();
            ScriptValue* v = !f->writeFlag && IsQuick(c) ? QuickValue(f, c) : nullptr;
            if (!v) {
                f->step = 4;
                return Push(f, c);
            }
            AddArgument(f, v);  // evaluated at once, counted as its push
            Release(v);
        }
        f->step = 5;
        return Call(f);
    case 4:
    case kAwaitDetour: {
        ScriptValue* arg = f->operand1 ? f->operand1 : Undefined();
        if (f->step == 4 && f->writeFlag && arg->IsObject()) {
            ScriptValue* toString = static_cast<ScriptObject*>(arg)->Get("toString");
            FunctionObject* fn = toString ? toString->AsFunction() : nullptr;
            if (fn && fn->nativeId == 0 && fn->Body()) {
                Replace(f->operand2, toString);
                ScriptObject* self = static_cast<ScriptObject*>(arg);
                Retain(self);
                Replace(f->operand1, nullptr);
                f->step = kAwaitDetour;
                f->returned = false;
                const bool pushed = Push(f, fn->Body());
                if (pushed) {
                    EvalFrame* body = Top();
                    Own(body, body->function, fn, kOwnFunction);
                    Own(body, body->thisObject, self, kOwnThis);
                    Own(body, body->locals, new LocalsObject(fn), kOwnLocals);
                    Own(body, body->arguments, new ArrayObject(true), kOwnArguments);
                }
                Release(self);
                return pushed;
            }
            Discard(toString);
        }
        if (f->step == kAwaitDetour) {
            arg = f->returned && f->operand1 ? f->operand1 : Undefined();
            Replace(f->operand2, nullptr);
        }
        AddArgument(f, arg);
        Replace(f->operand1, nullptr);
        f->step = 3;
        return Call(f);
    }
    case 5: {
        FunctionObject* fn = f->callee ? f->callee->AsFunction() : nullptr;
        if (!fn) return false;
        const EvalFrame* parent = Parent(f);
        const bool construct = fn->nativeId >= kFirstConstructor || (parent && parent->node->token == TokNew);
        if (f->receiver && f->receiver->IsString() && !construct) {  // found by StringMethod
            --ctx.budget;  // the method's frame
            PropertyCell* first = f->building->CellAt(0);
            PropertyCell* second = f->building->CellAt(1);
            ScriptValue* v = CallPlainStringMethod(fn->nativeId, static_cast<StringValue*>(f->receiver),
                                                   first ? first->value : nullptr, second ? second->value : nullptr);
            Finish(f, v ? v : Undefined());
            return true;
        }
        return BeginCall(f, fn, f->building, f->receiver, construct);
    }
    default:  // kAwaitBody
        if (f->constructing) {
            Finish(f, f->receiver);
        } else {
            const bool native = f->callee && f->callee->AsFunction() && f->callee->AsFunction()->nativeId != 0;
            Finish(f, (f->returned || native) && f->operand1 ? f->operand1 : Undefined());
        }
        return true;
    }
}

// A body's frame starts with the statement LeadingReturns left it.
void GoOnFrom(EvalFrame* b, const ParseNode* body, const ParseNode* from) {
    if (body->token != NodeBlock || from == body->First()) return;
    b->step = 1;
    b->child = from;
}

// A call of a script function that a cell holds (a name as CellValue finds it, or o.name of a plain
// object held so, as its own cell), with arguments that may need no frames (quick, or over calls): the
// arguments are evaluated at once and the body runs on a frame that gives the parent the call's value
// (callBody), without a frame of the call; counted as the pushes it stands for. Where an argument needs
// frames, or the call would fail or go deeper than the frame stack allows, a frame of the call takes
// over what is done (and reports the error as before). False when the call is left to a frame as it is.
// With `out` the call's value goes there (held) instead of to the parent, and only a call that needs no
// frame at all is made: of a function whose body only returns (OnlyReturns). Otherwise nothing is done.
bool Machine::QuickCall(EvalFrame* parent, const ParseNode* node, bool& ok, ScriptValue** out) {
    const ParseNode* calleeNode = node->First();
    const ParseNode* list = node->Child(1);
    if (!list || parent->with || (!out && parent->node->token == TokNew)) return false;
    const bool method = calleeNode->token == NodeMember && calleeNode->count == 2 &&
                        calleeNode->Last()->token == TokIdent && IsQuick(calleeNode->First());
    if (!method && calleeNode->token != TokIdent) return false;
    for (const ParseNode* c = list->First(); c; c = c->Next())
        if (!IsQuick(c) && !IsCallExpressionNode(c) && (out || (c->token != NodeCall && c->token != TokNew))) return false;
    if (method && list->count <= 2 && PlainStringMethod(calleeNode->Last()->Name()))
        if (const int done = StringCall(parent, node, out)) return done > 0;
    ScriptValue* callee = nullptr;
    // o of o.name(...): a plain object whose own cell, or its constructor's plain prototype's, holds the method
    ScriptObject* receiver = nullptr;
    const int budget = ctx.budget;
    if (method) {
        const ParseNode* objectNode = calleeNode->First();
        const bool leaf = IsLeaf(objectNode->token);
        ScriptValue* object = leaf ? CellValue(parent, objectNode) : QuickValue(parent, objectNode);
        if (!object && objectNode->token == TokIdent) return NativeMethodCall(parent, node, out);
        if (object && object->IsObject() && !object->IsBuiltin()) receiver = static_cast<ScriptObject*>(object);
        PropertyCell* cell = receiver ? OwnCell(receiver, calleeNode->Last()) : nullptr;
        ScriptObject* proto = receiver && !cell ? receiver->ConstructorPrototype() : nullptr;
        if (proto) cell = OwnCell(proto, calleeNode->Last());
        callee = cell ? cell->value : nullptr;
        Retain(callee);
        Retain(receiver);
        if (!leaf) Release(object);  // held by QuickValue
    } else {
        callee = CellValue(parent, calleeNode);
        Retain(callee);
    }
    FunctionObject* fn = callee ? callee->AsFunction() : nullptr;
    const ParseNode* body = fn && fn->nativeId == 0 ? fn->Body() : nullptr;
    // The arguments as numbers, or else as values (tried: found once), on which a number function runs at once.
    NumberArguments a;
    const bool tried = body && !method && NumberFunctionOf(fn);
    if (tried && !ArgumentNumbers(parent, fn, list, a)) ArgumentValues(parent, list, a);
    if (ScriptValue* value = tried ? NumberCall(parent, fn, a) : nullptr) {
        --ctx.budget;  // the frame of the call
        if (out) *out = Held(value);
        else Store(parent, value);
        for (int k = 0; k < a.holding; ++k) Release(a.held[k]);
        Release(callee);
        return true;
    }
    if (!body) {
        ctx.budget = budget;
        for (int k = 0; k < a.holding; ++k) Release(a.held[k]);
        Release(receiver);
        Release(callee);
        return false;
    }
    const ParseNode* returned = ReturnedExpression(body);
    // The body's leading returns run over the arguments as doubles, or else as values, without a list.
    const ParseNode* from = nullptr;  // the statement the body's frame starts with (null: the first)
    bool scanned = false;             // the leading returns before `from` found their conditions false
    if (fn->definition && (returned || DepthAbove(parent) + 1 < kMaxFrames) && LeadsWithCode(fn, body)) {
        if (!tried && !ArgumentNumbers(parent, fn, list, a)) ArgumentValues(parent, list, a);
        if (a.count == int32_t(list->count) || a.holding == int32_t(list->count)) {
            if (ScriptValue* value = NumberReturns(fn, body, returned, a, receiver, from)) {
                ctx.budget -= method ? 3 : 1;
                if (out) *out = Held(value);
                else Store(parent, value);
                for (int k = 0; k < a.holding; ++k) Release(a.held[k]);
                Release(receiver);
                Release(callee);
                return true;
            }
            scanned = true;
        }
    }
    // With `out`, a body whose leading returns gave no value is called only when it only returns.
    if (out && !OnlyReturns(body, callExpressionNesting <= 1)) {
        for (int k = 0; k < a.holding; ++k) Release(a.held[k]);
        ctx.budget = budget;
        Release(receiver);
        Release(callee);
        return false;
    }
    ArrayObject* args = NewArguments();
    args->NameArguments(fn);
    ctx.budget -= method ? 3 : 1;  // the frame of the call, and o.name with its object
    int position = 0;
    const ParseNode* failed = nullptr;
    for (const ParseNode* c = list->First(); c && !failed; c = c->Next(), ++position) {
        ScriptValue* v = position < a.holding ? a.held[position]  // held already
                         : position < a.count ? Held(CodeValue(a.values[position], false))
                         : c == a.failed      ? nullptr
                                              : ValueAtOnce(parent, c);
        if (!v && !out && (c->token == NodeCall || c->token == TokNew)) {  // made from a frame held aside
            const Ran ran = ArgumentCall(parent, node, callee, receiver, args, c, position, v);
            if (ran == Ran::Handed || ran == Ran::Failed) {
                ok = ran == Ran::Handed;
                ReleaseArguments(args);
                Release(receiver);
                Release(callee);
                return true;
            }
        }
        if (!v) {
            failed = c;
            break;
        }
        AddArgument(args, fn, position, v);
        Release(v);
    }
    ScriptValue* value = nullptr;  // held
    const bool framed = failed || DepthAbove(parent) + 1 >= kMaxFrames;
    if (!framed) {
        if (!scanned) value = Held(ReturnedNumber(parent, fn, returned, args, receiver));
        if (!value && (out || body->token != NodeBlock) && (!scanned || from))
            value = QuickBody(parent, fn, body, args, receiver, from);
    }
    if (out) {  // the value, or nothing done
        ReleaseArguments(args);
        Release(receiver);
        Release(callee);
        if (!value) ctx.budget = budget;
        *out = value;
        return value != nullptr;
    }
    if (framed) {
        EvalFrame* real = Materialized(parent);  // a frame held aside by a body running in place
        ok = real && CallFrameFrom(real, node, callee, receiver, args, failed, position, failed ? 3 : 5);
        ReleaseArguments(args);
    } else if (value) {
        Store(parent, value);
        Release(value);
        ReleaseArguments(args);
    } else if (body->token == NodeBlock) {
        ok = CallBody(parent, fn, body, args, receiver, scanned ? from : body->First(), false);
    } else if (!(parent = Materialized(parent)) || !PushFrame(parent, body)) {
        ok = false;
        ReleaseArguments(args);
    } else {
        GoOnFrom(Top(), body, from);
        TakeCall(Top(), parent, fn, receiver, args);
    }
    Release(receiver);
    Release(callee);
    return true;
}

// The argument list of a call of a plain native, which only reads it while it runs: one list whose cells
// stay between calls serves them all (a list of its own while that one is in use).
ArrayObject* PlainArguments(FunctionObject* fn, ScriptValue* const* values, int n) {
    if (!plainArguments && Lib().initialised) plainArguments = static_cast<ArrayObject*>(Held(new ArrayObject(true)));
    const bool kept = plainArguments && plainArguments->refs == 1;
    ArrayObject* args = kept ? static_cast<ArrayObject*>(Held(plainArguments)) : NewArguments();
    PropertyCell* cell = kept ? args->FirstCell() : nullptr;
    for (int k = 0; k < n; ++k) {
        if (cell) {
            Replace(cell->value, values[k]);
            cell = cell->Next();
        } else {
            AddArgument(args, fn, k, values[k]);
        }
    }
    while (cell) {  // past the arguments
        PropertyCell* next = cell->Next();
        args->cells.Unlink(cell);
        delete cell;
        cell = next;
    }
    args->nextIndex = uint32_t(n);
    return args;
}

void ReleasePlainArguments(ArrayObject* args) {
    if (args != plainArguments) return ReleaseArguments(args);
    for (PropertyCell* cell = args->FirstCell(); cell; cell = cell->Next()) Replace(cell->value, Null());
    Release(args);
}

// o.name(...) of a built-in object that the name o gives, whose method is a plain native (see
// IsPlainNative), with arguments found at once: the method's value without frames, counted as the pushes
// of the call, the member with its object and the body's frame, as the frames would (see BeginCall).
// False when it is left to the frames (nothing done but reads; the budget as before).
bool Machine::NativeMethodCall(EvalFrame* parent, const ParseNode* node, ScriptValue** out) {
    const ParseNode* calleeNode = node->First();
    const ParseNode* list = node->Child(1);
    if (DepthAbove(parent) + 1 >= kMaxFrames || list->count > NumberArguments::kMost) return false;
    ScriptValue* object = Held(LeafValue(parent, calleeNode->First()));  // a built-in function (Math) or object
    ScriptObject* receiver = object->IsBuiltin() ? static_cast<ScriptObject*>(object) : nullptr;
    ScriptValue* callee = nullptr;
    if (receiver || object->IsFunction()) {
        bool ok = true;
        PropertyCell* cell = receiver ? MemberCell(receiver, calleeNode->Last()) : nullptr;
        callee = Held(cell ? cell->value : ReadMember(parent, object, calleeNode->Last()->Text(), false, ok));
    }
    FunctionObject* fn = callee ? callee->AsFunction() : nullptr;
    const int budget = ctx.budget;
    ScriptValue* values[NumberArguments::kMost] = {};
    int n = 0;
    if (fn && IsPlainNative(fn->nativeId))
        for (const ParseNode* c = list->First(); c && (values[n] = ValueAtOnce(parent, c)); c = c->Next()) ++n;
    if (!fn || n < int(list->count) || !IsPlainNative(fn->nativeId)) {
        for (int k = 0; k < n; ++k) Release(values[k]);
        ctx.budget = budget;
        Release(callee);
        Release(object);
        return false;
    }
    ArrayObject* args = PlainArguments(fn, values, n);
    for (int k = 0; k < n; ++k) Release(values[k]);
    ctx.budget -= 4;
    EvalFrame call;
    call.function = fn;
    call.thisObject = IsWindow(receiver) ? nullptr : receiver;
    call.arguments = args;
    call.global = IsWindow(receiver) ? receiver : parent->global;
    ScriptValue* v = CallNative(ctx, call);
    if (out) *out = Held(v ? v : Undefined());
    else Store(parent, v ? v : Undefined());
    ReleasePlainArguments(args);
    Release(callee);
    Release(object);
    return true;
}

// s.name(a, b) with a plain string method found by StringMethod and arguments found at once: the
// method runs on s at once, counted as the pushes of the call, the member, s and the method. 0 when
// the call is none such; -1 when an argument fails (nothing done: a frame of the call evaluates them
// again and reports it); 1 when done.
int Machine::StringCall(EvalFrame* parent, const ParseNode* node, ScriptValue** out) {
    const int budget = ctx.budget;
    ScriptValue* text = nullptr;
    const FunctionObject* method = StringMethod(parent, node->First(), text);
    if (!method) return 0;
    ScriptValue* arguments[2] = {};
    int n = 0;
    for (const ParseNode* c = node->Child(1)->First(); c; c = c->Next())
        if (!(arguments[n++] = ValueAtOnce(parent, c))) break;
    const bool found = n == int(node->Child(1)->count) && (n == 0 || arguments[n - 1]);
    ScriptValue* v = found ? CallPlainStringMethod(method->nativeId, static_cast<StringValue*>(text), arguments[0],
                                                   arguments[1])
                           : nullptr;
    Retain(v);
    for (ScriptValue* a : arguments) Release(a);
    Release(text);
    if (!found) {
        ctx.budget = budget;
        return -1;
    }
    ctx.budget -= 3;
    if (out) *out = Held(v ? v : Undefined());
    else Store(parent, v ? v : Undefined());
    Release(v);
    return 1;
}

// A frame of the call going on at this step (3: from the argument `next`, 5: the body) with what a
// quick call has done so far; the call of a new on a frame of the new, which waits for it.
bool Machine::CallFrameFrom(EvalFrame* parent, const ParseNode* node, ScriptValue* callee, ScriptObject* receiver,
                            ArrayObject* args, const ParseNode* next, int position, int step) {
    if (node->parent && node->parent->token == TokNew && node->parent->First() == node) {
        ++ctx.budget;  // counted already
        if (!PushFrame(parent, node->parent)) return false;
        parent = Top();
        parent->step = 1;
    }
    ++ctx.budget;  // the call frame was counted already
    if (!PushFrame(parent, node)) return false;
    EvalFrame* f = Top();
    Replace(f->callee, callee);
    Replace(f->receiver, receiver);
    Set(f->building, args);
    f->child = next;
    f->position = position;
    f->step = step;
    return true;
}


// Runs fn with these arguments: finishes f at once, or pushes the body and waits for it.
bool Machine::BeginCall(EvalFrame* f, FunctionObject* fn, ArrayObject* args, ScriptValue* receiver,
                        bool construct) {
    Retain(args);
    Retain(receiver);
    ScriptObject* thisObject = nullptr;
    ScriptObject* global = f->global;
    bool ok = true;
    f->constructing = construct;
    if (construct) {
        if (fn->nativeId == kFirstConstructor + 27) {  // new Image: the host makes it
            intptr_t out1 = 0, out2 = 0;
            JS_HostMethodCallback method = Lib().callbacks.hostMethod;
            const HostHandle h = HandleOf(ctx.global);
            ScriptValue* image =
                method ? reinterpret_cast<ScriptValue*>(method(h, h, fn->nativeId, ToHost(args), &out1, &out2)) : nullptr;
            Finish(f, image);
        } else if (fn->nativeId == kArrayConstructor) {
            Finish(f, NewArrayFromArguments(args));
        } else {
            auto* object = new ScriptObject(fn);
            Replace(f->receiver, object);
            if (fn->nativeId > kFirstConstructor) object->Construct(fn->nativeId, args);
            thisObject = object;
        }
    } else if (IsWindow(receiver)) {
        global = static_cast<ScriptObject*>(receiver);
    } else {
        thisObject = AsObject(receiver);
    }
    if (ctx.frames.empty() || Top() != f) {  // finished above
        Release(args);
        Release(receiver);
        return true;
    }
    const ParseNode* body = fn->Body();
    if (!body) {
        Finish(f, construct ? f->receiver : Undefined());
    } else if (!construct && IsPlainNative(fn->nativeId) && DepthAbove(f) < kMaxFrames) {
        // Its value at once, counted as the push of its body's frame, which would only have called it.
        --ctx.budget;
        EvalFrame call;
        call.function = fn;
        call.thisObject = thisObject;
        call.arguments = args;
        call.global = global;
        ScriptValue* v = CallNative(ctx, call);
        Finish(f, v ? v : Undefined());
    } else if (ScriptValue* v = construct ? nullptr : NumberBody(f, fn, body, args, thisObject)) {
        Finish(f, v);
    } else {
        Retain(thisObject);
        Retain(global);
        f->step = kAwaitBody;
        f->returned = false;
        Replace(f->operand1, nullptr);
        Replace(f->operand2, nullptr);
        LocalsObject* locals = fn->nativeId == 1023 ? Locals(f) : nullptr;  // eval shares the caller's
        EvalFrame call;  // the statements of a script function's block body run in place first
        const bool inPlace = fn->nativeId == 0 && body->token == NodeBlock && !f->with && DepthAbove(f) < kMaxFrames;
        ScopeOfBody(call, fn, thisObject, args, global, body, DepthAbove(f));
        ScriptValue* value = nullptr;
        const ParseNode* at = nullptr;
        Pending p;
        BodyHeldAside(p, call, f, fn, thisObject, global, args, body, false, construct);
        const Ran ran = inPlace ? RunBody(p, body->First(), value, at) : Ran::Over;
        if (inPlace && (ran == Ran::On || ran == Ran::Returned)) {
            Finish(f, construct ? f->receiver : value ? value : Undefined());
            Release(value);
        } else if (inPlace) {
            EvalFrame* b = ran == Ran::Over ? PushBody(p) : nullptr;
            ok = ran == Ran::Handed || (b && ContinueAt(b, body, at));
        } else if ((ok = Push(f, body))) {
            EvalFrame* b = Top();
            Own(b, b->function, fn, kOwnFunction);
            Own(b, b->thisObject, thisObject, kOwnThis);
            Own(b, b->locals, locals, kOwnLocals);
            Own(b, b->arguments, args, kOwnArguments);
            Own(b, b->global, fn->scope ? fn->scope : global, kOwnGlobal);
            const ParseNode* from = nullptr;
            if (ScriptValue* v = LeadingReturns(*b, body, from)) {
                ReturnWith(v);
                Release(v);
            } else {
                GoOnFrom(b, body, from);
            }
        }
        Release(call.locals);
        Release(thisObject);
        Release(global);
    }
    ReleaseArguments(args);  // a body finished at once leaves its list to the next call
    Release(receiver);
    return ok;
}

bool Machine::Native(EvalFrame* f) {
    if (f->step == 1) {
        Finish(f, f->operand1);
        return true;
    }
    textTooLong = false;
    ScriptValue* v = f->callee ? nullptr : CallNative(ctx, *f);
    bool done = !f->callee;
    if (!done && !textTooLong) done = static_cast<NativeWork*>(f->callee)->Continue(ctx.budget, v);  // bulk work
    if (textTooLong) {  // the call fails: it would have built a string past the limit
        Discard(v);
        Pop();
        return false;
    }
    if (!done) return true;  // goes on at the next step
    ScriptUnit* unit = f->callee ? static_cast<NativeWork*>(f->callee)->Unit() : nullptr;
    if (!unit) {
        Finish(f, v);
        return true;
    }
    Discard(v);
    RetainUnit(unit);
    f->unit = unit;
    f->step = 1;
    const EvalFrame* caller = Parent(f);
    if (!Push(f, unit->root)) return false;
    EvalFrame* root = Top();
    if (caller) {
        Own(root, root->function, caller->function, kOwnFunction);
        Own(root, root->thisObject, caller->thisObject, kOwnThis);
        Own(root, root->arguments, caller->arguments, kOwnArguments);
        Own(root, root->global, caller->global, kOwnGlobal);
    }
    return true;
}

bool Machine::Return(EvalFrame* f) {
    if (f->step == 0 && f->node->First()) {
        f->step = 1;
        return Push(f, f->node->First());
    }
    ScriptValue* value = f->operand1;
    Retain(value);
    ReturnWith(value);
    Release(value);
    return true;
}

// Pops the frames up to the call waiting for its body, which takes the value; at top level the
// evaluation ends with it.
void Machine::ReturnWith(ScriptValue* value) {
    while (ctx.frames.size() > 1) {
        if (Top()->callBody) {
            Finish(Top(), Top()->constructing ? Top()->thisObject : value ? value : Undefined());
            return;
        }
        Pop();
        EvalFrame* t = Top();
        if (t->step == kAwaitBody || t->step == kAwaitDetour) {
            Replace(t->operand1, value);
            t->returned = true;
            return;
        }
    }
    EndWith(value);
}

}  // namespace
}  // namespace qvn::eval
