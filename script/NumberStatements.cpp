// Loop code run: the statements and loops over numbers compiled (see NumberLoops.cpp), and their runs.
#include "EvalMachine.h"

#include <algorithm>

namespace qvn::eval {
namespace {

// The object whose element a statement stores into: the named array, or its row for a[i][k].
ScriptValue* TargetObject(const StatementCode* s, CodeRun& run) {
    if (!s->rowKey) return NameValue(&s->target, run);
    const double i = s->rowKey->run(s->rowKey, run);
    return run.failed ? nullptr : RowOf(NameValue(&s->target, run), i);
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
        const StatementCode* l = loop->body ? RunStatement(loop->body, run) : nullptr;
        body = l != nullptr;
        if (!l && run.jump) [[unlikely]] {
            const bool ended = run.jump == TokBreak;  // the loop ends without a value
            run.jump = 0;                             // a continue goes on with the step part
            if (ended) {
                value = nullptr;
                return Turns::Ended;
            }
        }
        if (!l && loop->update) l = RunStatement(loop->update, run);
        if (l) {
            Missed(l, loop, node);
            left = l;
            return Turns::Left;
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
