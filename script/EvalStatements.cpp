// Statements: assignments, branches, loops, for-in, break and continue.
#include "EvalMachine.h"

#include <algorithm>

namespace qvn::eval {
namespace {

// A statement run for the parent (a block, a loop, an if). A block of one statement is that statement.
// An if whose condition and a return or an assignment to a name whose value need no frame (see
// ValueAtOnce) are done at once, counted as the pushes they stand for; the branch an if takes is such
// a statement too. Other statements get a frame. After a return the parent may be gone.
bool Machine::Statement(EvalFrame* parent, const ParseNode* node) {
    while (node) {
        const TokenCode t = node->token;
        if (t == NodeBlock && node->count == 1) {  // its value is its statement's
            node = node->First();
            continue;
        }
        if (t == NodeBlock && node->count > 1 && !IsSequence(parent->node->token) && !parent->operand1 &&
            !parent->operand2 && ctx.frames.size() + 2 < kMaxFrames)
            return BlockInPlace(parent, node);
        if (t == TokIf) {
            const ParseNode* condition = node->First();
            ScriptValue* v = condition ? ValueAtOnce(parent, condition) : nullptr;
            bool ok = true;
            if (!v && condition && StatementOverCalls(parent, node, v, ok) && !v) return ok;
            if (!v) break;
            --ctx.budget;
            const bool go = v->ToBoolean();
            Release(v);
            node = IfBranch(node, go);
            if (!node) return true;
            continue;
        }
        if (t == TokReturn) {
            const ParseNode* e = node->First();
            const bool quick = !e || IsQuick(e);
            ScriptValue* v = !quick && IsCallExpressionNode(e) ? CallExpressionValue(parent, e) : nullptr;
            if (!quick && !v && IsSequence(parent->node->token) && parent->step == 1) {
                const ParseNode* inner = e;
                int levels = 1;
                for (; levels < kMostReturnedOperators && IsReturnedOperator(inner->First()) && !IsQuick(inner->First());
                     ++levels)
                    inner = inner->First();
                if (IsReturnedOperator(e) && DepthAbove(parent) + levels <= kMaxFrames) {
                    // The block keeps the operands (see ReturnedOperator), counted as the return's and the operators' pushes.
                    ctx.budget -= 1 + levels;
                    parent->step = kAwaitLeftOperand;
                    parent->child = inner;
                    parent->held = levels;
                    return Push(parent, inner->First());
                }
                // The block returns the value once it arrives (see Sequence), counted as the return's push.
                if (!Push(parent, e)) return false;
                --ctx.budget;
                parent->step = kAwaitReturn;
                return true;
            }
            if (!v && (!quick || (e && !(v = QuickValue(parent, e))))) break;
            --ctx.budget;
            ReturnWith(v);
            Release(v);
            return true;
        }
        if ((t == TokAssign || t == NodePostInc || t == NodePostDec || t == NodePreInc || t == NodePreDec ||
             IsCombiningAssignment(t)) &&
            node->First()) {
            bool ok = true;
            if (QuickAssignment(parent, node, ok)) return ok;
            ScriptValue* none = nullptr;
            if (t == TokAssign && StatementOverCalls(parent, node, none, ok)) return ok;
        }
        if (t == TokVar) {
            bool ok = true;
            if (QuickVar(parent, node, ok)) return ok;
        }
        break;
    }
    return Push(parent, node);
}

// A block's statements one after another in the parent's step, as a frame of the block runs them (the
// parent's operands take each one's value in turn, the last one's stays). Once one needs a frame, or
// the slice ends, a frame of the block takes over the statements after it, under that one's frame.
bool Machine::BlockInPlace(EvalFrame* parent, const ParseNode* block) {
    --ctx.budget;  // the block's push
    return BlockFrom(parent, block, block->First());
}

// The statements of a block from c on, as BlockInPlace runs them.
bool Machine::BlockFrom(EvalFrame* parent, const ParseNode* block, const ParseNode* c) {
    const size_t depth = ctx.frames.size();
    for (; c; c = c->Next()) {
        Replace(parent->operand1, nullptr);
        Replace(parent->operand2, nullptr);
        if (!Statement(parent, c)) return false;
        if (!InPlace(parent, depth)) return !c->Next() || RestOfBlock(parent, block, c->Next(), depth);
    }
    return true;
}

// After a statement of the block left the parent's step (it needs a frame, or the slice ends): a frame
// of the block takes the statements from `next` on, under the statement's frame. Nothing when the
// evaluation finished or a return unwound the frames.
bool Machine::RestOfBlock(EvalFrame* parent, const ParseNode* block, const ParseNode* next, size_t depth) {
    if (finished || ctx.frames.size() < depth || ctx.frames[depth - 1] != parent) return true;
    const bool waiting = ctx.frames.size() > depth;  // for the frame of the statement
    Replace(parent->operand1, nullptr);  // the frame of the block gives the value
    Replace(parent->operand2, nullptr);
    if (!PushFrame(parent, block)) return false;
    ++ctx.budget;  // counted with the block
    EvalFrame* rest = Top();
    rest->step = 1;
    rest->child = next;
    if (waiting) std::rotate(ctx.frames.begin() + std::ptrdiff_t(depth), ctx.frames.end() - 1, ctx.frames.end());
    return true;
}

// An assignment statement to a name, to o.name of a plain object or to a[k] of a script array, with a
// value that needs no frame, done at once; the object and the key are taken only when a cell holds
// them and nobody is asked on the way, otherwise a frame of the assignment takes the value on. False
// when the statement is left to a frame as it is; else ok tells whether it succeeded. Without push it
// is done only when the value and the target are found at once and the assignment succeeds: false
// otherwise, nothing done and the budget as before.
// The key of a[k] as an integer, when it is a number found without asking anybody: a number literal, a
// name a cell holds or number code. False otherwise (the budget as before).
bool Machine::NumberKey(EvalFrame* f, const ParseNode* keyNode, int64_t& k) {
    double d;
    if (IsNumberLiteral(keyNode->token)) {
        d = keyNode->number;
    } else if (keyNode->token == TokIdent) {
        const ScriptValue* key = CellValue(f, keyNode);
        if (!key || !key->number || static_cast<const NumberValue*>(key)->nan) return false;
        d = static_cast<const NumberValue*>(key)->value;
    } else {
        const int budget = ctx.budget;
        bool boolean;
        if (!TryCode(f, keyNode, d, boolean) || boolean || std::isnan(d)) {
            ctx.budget = budget;
            return false;
        }
    }
    k = TruncateToInt64(d);
    return true;
}

bool Machine::QuickAssignment(EvalFrame* parent, const ParseNode* node, bool& ok, bool push) {
    const int before = ctx.budget;
    const TokenCode t = node->token;
    const ParseNode* target = node->First();
    const bool name = target->token == TokIdent;
    const bool member = IsMemberOfLeaf(target);
    if (!name && !member && !IsIndexOfLeaf(target)) return false;
    const bool combining = IsCombiningAssignment(t);
    if (combining && name) return false;  // a frame joins big texts a share at a time
    const bool increment = t != TokAssign && !combining;
    const ParseNode* e = increment ? nullptr : node->Child(1);
    const bool quick = increment || (e && IsQuick(e));
    if (!quick && !(e && IsCallExpressionNode(e))) return false;
    ScriptObject* owner = nullptr;  // o of o.name: a plain object a cell holds
    PropertyCell* cell = nullptr;   // its own cell of the name
    if (member) {
        ScriptValue* leaf = CellValue(parent, target->First());
        if (leaf && leaf->IsObject() && !leaf->IsBuiltin()) {
            owner = static_cast<ScriptObject*>(leaf);
            cell = OwnCell(owner, target->Last());
        }
    }
    if (quick && (name || cell) && !combining && NumberInPlace(parent, node, e, cell)) return true;
    ScriptValue* v = increment ? IncrementStep(t) : quick ? QuickValue(parent, e) : CallExpressionValue(parent, e);
    if (!v) return false;
    ScriptValue* r = nullptr;
    bool taken = true;  // the target was found without a frame
    if (name) {
        r = Held(AssignName(parent, target, v, t));
    } else if (member) {
        taken = owner != nullptr;
        if (taken) {
            Retain(owner);
            r = Held(cell             ? CombineInto(cell->value, v, t)
                     : t != TokAssign ? nullptr
                                      : owner->AddCell(target->Last()->Name(), v, t));
            Release(owner);
        }
    } else {
        ScriptValue* object = CellValue(parent, target->First());
        ArrayObject* array = nullptr;
        int64_t element = 0;
        if (object && NumberKey(parent, target->Last(), element)) array = ElementArray(object, element);
        taken = array != nullptr;
        if (taken) {
            Retain(array);
            r = Held(array->PutElement(static_cast<uint32_t>(element), v, t, t == TokAssign));
            Release(array);
        }
    }
    if (!push && (!taken || !r)) {  // nothing done: left to the general way
        Release(v);
        Release(r);
        ctx.budget = before;
        return false;
    }
    if (!taken) {
        ok = Push(parent, node);
        if (ok && !increment) {
            Replace(Top()->operand1, v);
            Top()->step = 1;
        }
        Release(v);
        return true;
    }
    Release(v);
    ok = r != nullptr;
    if (!ok) {  // a frame of the assignment on top names it in the error
        Push(parent, node);
        return true;
    }
    ctx.budget -= name ? 1 : 3;  // the assignment, and a target with its object
    Store(parent, r);
    Release(r);
    return true;
}

// `var x = e` of a local the running call has a slot for, e needing no frame (see ValueAtOnce):
// declared and assigned at once as frames of the statement and the assignment do it, counted as
// their pushes, the statement giving no value. False when it is left to a frame as it is (e needs
// frames: the frame declares x again and evaluates e, which only read).
bool Machine::QuickVar(EvalFrame* parent, const ParseNode* node, bool& ok) {
    const ParseNode* item = node->First();
    if (item && item->token == NodeList) return QuickVarList(parent, item, ok);
    const ParseNode* id = item && item->token == TokAssign ? item->First() : nullptr;
    const ParseNode* e = id ? id->Next() : nullptr;
    if (!e || id->token != TokIdent || !parent->locals || ctx.frames.empty() || Top() != parent || parent->with)
        return false;
    ScriptValue** slot = LocalSlot(parent->locals, id);
    if (!slot) return false;
    Replace(*slot, Null());  // as the frame declares it
    ScriptValue* v = ValueAtOnce(parent, e);
    if (!v) return false;
    ScriptValue* r = AssignName(parent, id, v, TokAssign);
    Release(v);
    if (!r) return (ok = Push(parent, node)), true;  // the frames fail on it and name it
    ctx.budget -= 2;
    return true;
}

// `var x = e, y, ...` as QuickVar does each declarator, while they go so: a frame of the statement
// takes up the first that does not (see VarAt).
bool Machine::QuickVarList(EvalFrame* parent, const ParseNode* list, bool& ok) {
    if (!parent->locals || ctx.frames.empty() || Top() != parent || parent->with) return false;
    --ctx.budget;  // the statement's push
    for (const ParseNode* item = list->First(); item; item = item->Next()) {
        const ParseNode* id = item->token == TokAssign && item->count == 2 ? item->First() : item;
        ScriptValue** slot = id->token == TokIdent ? LocalSlot(parent->locals, id) : nullptr;
        if (!slot) return (ok = VarAt(parent, item)), true;
        Replace(*slot, Null());  // as the frame declares it
        if (id == item) continue;
        ScriptValue* v = ValueAtOnce(parent, id->Next());
        if (!v) return (ok = VarAt(parent, item)), true;
        ScriptValue* r = AssignName(parent, id, v, TokAssign);
        Release(v);
        if (!r) return (ok = VarAt(parent, item)), true;  // the frames fail on it and name it
        --ctx.budget;  // the assignment's push
    }
    return true;
}

bool Machine::Branch(EvalFrame* f) {
    if (f->step == 0) {
        f->step = 1;
        return f->node->First() && Push(f, f->node->First());
    }
    if (f->step == 1) {
        if (!f->operand1) return false;
        const bool condition = f->operand1->ToBoolean();
        Replace(f->operand1, nullptr);
        const ParseNode* branch = IfBranch(f->node, condition);
        if (!branch) {
            Finish(f, nullptr);
            return true;
        }
        f->step = 2;
        return Statement(f, branch);
    }
    Finish(f, f->operand1);
    return true;
}

// Takes up statement s of `top` (a loop's body or step part) as `how` says: runs it the general way,
// or not when it is done, or pushes its frame (s a loop that began, its push counted already, on top
// then); and then the statements after it in the blocks around it, as the general way goes on at s: in
// the loop's step, or in frames of those blocks once one needs a frame (see BlockFrom). The loop stands
// at its step after the part.
bool Machine::ResumeAt(EvalFrame* loop, const ParseNode* top, const ParseNode* s, int how) {
    const ParseNode* after[64];  // the statements following the way to s in its blocks, innermost first
    int count = 0;
    for (const ParseNode* p = s; p != top && count < 64; p = p->parent)
        if (p->parent->token == NodeBlock && p->parent->count > 1 && p->Next()) after[count++] = p->Next();
    Replace(loop->operand1, nullptr);
    Replace(loop->operand2, nullptr);
    const size_t depth = ctx.frames.size();
    if (how >= 0) {
        if (!PushFrame(loop, s)) return false;
        ++ctx.budget;
        Top()->step = how;
    } else if (how == kRunStatement && s->parent->token == NodeList && s->parent->parent->token == TokVar) {
        if (!VarAt(loop, s)) return false;  // a declarator, the statement's push counted with its code
    } else if (how == kRunStatement && !Statement(loop, s)) {
        return false;
    }
    for (int k = 0; k < count; ++k) {
        const ParseNode* next = after[k];
        if (!(InPlace(loop, depth) ? BlockFrom(loop, next->parent, next) : RestOfBlock(loop, next->parent, next, depth)))
            return false;
    }
    return true;
}

bool Machine::While(EvalFrame* f) {
    const ParseNode* condition = f->node->First();
    if (!condition) return false;
    const size_t depth = ctx.frames.size();
    for (;;) {
        if (f->step == 1) {
            if (!f->operand1) return false;
            const bool go = f->operand1->ToBoolean();
            Replace(f->operand1, nullptr);
            if (!go) {
                Finish(f, nullptr);
                return true;
            }
            f->step = 2;
            if (const ParseNode* statement = f->node->Child(1)) {
                const int done = MayHaveLoopCode(f->node) ? PartInPlace(f, true) : 0;
                if (done < 0 || (!done && !Statement(f, statement))) return false;
                if (!InPlace(f, depth)) return true;
            }
        }
        Replace(f->operand1, nullptr);
        if (const int ran = MayHaveLoopCode(f->node) ? LoopInPlace(f) : 0) {
            if (ran < 0) return false;
            if (!InPlace(f, depth)) return true;
            continue;
        }
        f->step = 1;
        if (!Push(f, condition)) return false;
        if (!InPlace(f, depth)) return true;
    }
}

// for: initialisation (step 0), condition (1, 2), statement (3 after it), step part (4 after it). A part
// done without a frame is followed by the next in this step while the slice lasts.
bool Machine::For(EvalFrame* f) {
    const ParseNode* init = f->node->First();
    const ParseNode* condition = init ? init->Next() : nullptr;
    const ParseNode* next = condition ? condition->Next() : nullptr;
    if (!next) return false;
    const ParseNode* statement = next->Next();
    const size_t depth = ctx.frames.size();
    for (;;) {
        bool ran = true;
        switch (f->step) {
        case 0:
            f->step = 1;
            if (init->token == NodeEmpty) continue;
            ran = Statement(f, init);
            break;
        case 1:
            if (const int done = MayHaveLoopCode(f->node) ? LoopInPlace(f) : 0) {
                ran = done > 0;
                break;
            }
            Replace(f->operand1, nullptr);
            f->step = 2;
            if (condition->token != NodeEmpty) {
                ran = Push(f, condition);
                break;
            }
            Replace(f->operand1, True());
            continue;
        case 2:
            if (!f->operand1) return false;
            if (!f->operand1->ToBoolean()) {
                Finish(f, f->operand1);
                return true;
            }
            Replace(f->operand1, nullptr);
            f->step = 3;
            if (!statement || statement->token == NodeEmpty) continue;
            if (const int done = MayHaveLoopCode(f->node) ? PartInPlace(f, true) : 0) ran = done > 0;
            else ran = Statement(f, statement);
            break;
        case 3:
            Replace(f->operand1, nullptr);
            f->step = 4;
            if (next->token == NodeEmpty) continue;
            if (const int done = MayHaveLoopCode(f->node) ? PartInPlace(f, false) : 0) ran = done > 0;
            else ran = Statement(f, next);
            break;
        default:  // an iteration counts as a push, also when every part of it is empty
            f->step = 1;
            if (--ctx.budget < 1) return true;
            continue;
        }
        if (!ran) return false;
        if (!InPlace(f, depth)) return true;
    }
}

bool Machine::AssignLoopName(EvalFrame* f, const std::string& name, bool first) {
    const ParseNode* variable = f->node->First();
    ScriptObject* state = static_cast<ScriptObject*>(f->callee);
    state->Put("2", NewString(name), TokAssign, true);
    if (variable->token == NodeMember || variable->token == NodeIndex) {
        f->step = 3;
        return Push(f, variable, true);
    }
    const ParseNode* id = variable->token == TokVar ? variable->First() : variable;
    if (!id || id->token != TokIdent) return false;
    StringValue* text = NewString(name);
    ScriptValue* r;
    if (first) {
        ScriptObject* scope = f->function ? Locals(f) : f->global;
        r = scope ? scope->Put(id->Text(), text, TokAssign, true) : nullptr;
    } else {
        r = AssignName(f, id, text, TokAssign);
    }
    Discard(text);
    f->step = 2;
    return r != nullptr;
}

// The names a for-in walks in turn. An array holding its elements without cells gives their positions,
// so that the walk makes no cells.
bool UnlistedElements(ScriptObject* object, size_t& count) {
    const auto* array = object->IsBuiltin() ? dynamic_cast<const ArrayObject*>(object) : nullptr;
    return array && array->Unlisted(count);
}

bool FirstLoopName(ScriptObject* object, std::string& name) {
    if (size_t count = 0; UnlistedElements(object, count)) {
        name.assign(1, '0');
        return count > 0;
    }
    PropertyCell* cell = object->FirstCell();
    if (cell) name = cell->name;
    return cell != nullptr;
}

bool NextLoopName(ScriptObject* object, const std::string& last, std::string& name) {
    if (size_t count = 0; UnlistedElements(object, count)) {
        uint32_t position = 0;
        if (!DigitName(last, position) || size_t(position) + 1 >= count) return false;
        name = std::to_string(position + 1);
        return true;
    }
    PropertyCell* cell = object->FindCell(last);
    PropertyCell* following = cell ? cell->Next() : nullptr;
    if (following) name = following->name;
    return following != nullptr;
}

bool Machine::ForIn(EvalFrame* f) {
    const ParseNode* statement = f->node->Child(2);
    switch (f->step) {
    case 0:
        f->step = 1;
        return f->node->Child(1) && Push(f, f->node->Child(1));
    case 1: {
        ScriptObject* object = ObjectOf(f->operand1);
        if (!object) return false;
        auto* state = new ScriptObject;
        Replace(f->callee, state);
        state->Put("1", object, TokAssign, true);
        Replace(f->operand1, nullptr);
        std::string name;
        if (!FirstLoopName(object, name)) {
            Finish(f, Null());
            return true;
        }
        return AssignLoopName(f, name, true);
    }
    case 2:
        f->step = 4;
        if (statement) return Push(f, statement);
        --ctx.budget;  // an iteration without statement counts as a push too
        return true;
    case 3: {
        ScriptObject* target = ObjectOf(f->operand1);
        if (!target) return false;
        StringValue* text = NewString(static_cast<ScriptObject*>(f->callee)->FindCell("2")->value->ToText());
        ScriptValue* r = target->Put(f->name, text, TokAssign, true);
        Discard(text);
        Replace(f->operand1, nullptr);
        f->step = 2;
        return r != nullptr;
    }
    default: {
        Replace(f->operand1, nullptr);
        auto* state = static_cast<ScriptObject*>(f->callee);
        ScriptObject* object = static_cast<ScriptObject*>(state->FindCell("1")->value);
        ScriptValue* last = state->FindCell("2")->value;
        std::string name;
        if (!NextLoopName(object, last->ToText(), name)) {
            Finish(f, last);
            return true;
        }
        return AssignLoopName(f, name, false);
    }
    }
}

bool Machine::Assignment(EvalFrame* f) {
    const TokenCode op = f->node->token;
    const ParseNode* target = f->node->First();
    if (!target) return false;
    const bool increment = op == NodePostInc || op == NodePostDec || op == NodePreInc || op == NodePreDec;
    if (f->step == 0) {
        if (increment) {
            Replace(f->callee, IncrementStep(op));
        } else {
            f->step = 1;
            return f->node->Child(1) && Push(f, f->node->Child(1));
        }
    } else if (f->step == 1) {
        if (!f->operand1) return false;
        Replace(f->callee, f->operand1);
        Replace(f->operand1, nullptr);
    }
    if (f->step < 2 || f->step == kBuildingText) {
        if (target->token == TokIdent) {
            if (op == TokPlusAssign && !TextReady(f, CellValue(f, target), f->callee)) {
                f->step = kBuildingText;
                return true;
            }
            ScriptValue* r = AssignName(f, target, f->callee, op);
            if (f->receiver) EndText(f);
            if (!r) return false;
            Finish(f, r);
            return true;
        }
        if (target->token != NodeMember && target->token != NodeIndex) return false;
        f->step = 2;
        return Push(f, target, true);
    }
    ScriptObject* object = ObjectOf(f->operand1);
    if (!object) return false;
    ScriptValue* r = object->Put(f->name, f->callee, op, op == TokAssign);
    if (!r) return false;
    Finish(f, r);
    return true;
}

bool Machine::BreakOrContinue(EvalFrame* f) {
    const bool isBreak = f->node->token == TokBreak;
    while (ctx.frames.size() > 1) {
        const bool body = Top()->callBody;
        Pop();
        EvalFrame* t = Top();
        if (body || t->step == kAwaitBody || t->step == kAwaitDetour) break;
        const TokenCode loop = t->node->token;
        if (loop != TokFor && loop != TokWhile && loop != NodeForIn) continue;
        if (isBreak) {
            Finish(t, nullptr);
        } else {
            Replace(t->operand1, nullptr);
            t->step = loop == TokFor ? 3 : loop == TokWhile ? 2 : 4;
        }
        return true;
    }
    EndWith(nullptr);
    return true;
}

}  // namespace
}  // namespace qvn::eval
