// Expressions: operators, members and elements, and the values found without frames.
#include "EvalMachine.h"

namespace qvn::eval {
namespace {

// The arithmetic operators (both minus nodes subtract); null when a string would pass its limit.
ScriptValue* ArithmeticValue(TokenCode t, ScriptValue* left, ScriptValue* right) {
    if (t == TokPlus && (left->IsString() || right->IsString())) return Concat(left, right);
    if (left->IsNaN()) return left;
    if (right->IsNaN()) return right;
    const double a = left->ToNumber();
    const double b = right->ToNumber();
    double r;
    return NewNumber(NumberResult(t, a, b, r) ? r : a - b);
}

bool Compares(TokenCode t, const ScriptValue* left, const ScriptValue* right) {
    if (left->IsNaN() || right->IsNaN()) return t == TokNotEqual;
    if (left->IsObject() && right->IsObject()) return t == TokEqual ? left == right : t == TokNotEqual && left != right;
    int c;
    if (!left->IsNumber() && right->IsNumber()) {
        c = right->Compare(left);
        switch (t) {  // the operator mirrored
        case TokLess: t = TokGreater; break;
        case TokGreater: t = TokLess; break;
        case TokLessEqual: t = TokGreaterEqual; break;
        case TokGreaterEqual: t = TokLessEqual; break;
        default: break;
        }
    } else {
        c = left->Compare(right);
    }
    switch (t) {
    case TokEqual: return c == 0;
    case TokNotEqual: return c != 0;
    case TokLess: return c < 0;
    case TokLessEqual: return c < 1;
    case TokGreater: return c > 0;
    default: return c >= 0;
    }
}

// & | ^ through 64-bit integers, the low 32 bits signed.
ScriptValue* BitwiseValue(TokenCode t, ScriptValue* left, ScriptValue* right) {
    if (left->IsNaN()) return left;
    if (right->IsNaN()) return right;
    const uint64_t a = static_cast<uint64_t>(TruncateToInt64(left->ToNumber()));
    const uint64_t b = static_cast<uint64_t>(TruncateToInt64(right->ToNumber()));
    const uint64_t r = t == TokAmp ? a & b : t == TokBar ? a | b : a ^ b;
    return NewNumber(static_cast<int32_t>(static_cast<uint32_t>(r)));
}

// Arithmetic and comparisons of two numbers that are not NaN, as the general rules give them.
[[gnu::always_inline]] inline ScriptValue* NumberOperatorValue(TokenCode t, double a, double b) {
    switch (t) {
    case TokEqual: return Bool(a == b);
    case TokNotEqual: return Bool(a != b);
    case TokLess: return Bool(a < b);
    case TokLessEqual: return Bool(a <= b);
    case TokGreater: return Bool(a > b);
    case TokGreaterEqual: return Bool(a >= b);
    case NodeUnaryMinus: return NewNumberInline(a - b);
    default: {
        double r;
        return NumberResult(t, a, b, r) ? NewNumberInline(r) : nullptr;
    }
    }
}

ScriptValue* OperatorValue(TokenCode t, ScriptValue* left, ScriptValue* right) {
    if (left->number && right->number) {
        const auto* a = static_cast<const NumberValue*>(left);
        const auto* b = static_cast<const NumberValue*>(right);
        if (!a->nan && !b->nan)
            if (ScriptValue* v = NumberOperatorValue(t, a->value, b->value)) return v;
    }
    switch (t) {
    case TokEqual: case TokNotEqual: case TokLess: case TokLessEqual: case TokGreater: case TokGreaterEqual:
        return Bool(Compares(t, left, right));
    case TokAmp: case TokBar: case TokCaret:
        return BitwiseValue(t, left, right);
    default:
        return ArithmeticValue(t, left, right);
    }
}

// a[k] with a leaf on the left and a name, a literal or operators over leaves (a few levels deep) as key.
bool IsIndexOfLeaf(const ParseNode* n) {
    if (n->token != NodeIndex || n->count != 2 || !IsLeaf(n->First()->token)) return false;
    const ParseNode* key = n->Last();
    return key->token == TokIdent || IsLiteral(key->token) || (IsFramelessOperator(key->token) && IsFrameless(key, 2));
}

// The script array whose element the integer key k names (as KeyName names it); null otherwise.
ArrayObject* ElementArray(ScriptValue* object, int64_t k) {
    if (!object->IsBuiltin() || static_cast<BuiltinObject*>(object)->TypeIdOf() != 6) return nullptr;
    auto* a = static_cast<ArrayObject*>(object);
    return a->positional || k < 0 || k >= 1000000000 ? nullptr : a;
}

// A script array's element by a number key (as KeyName names it), for keys naming an element.
ScriptValue* ElementByNumber(ScriptValue* object, const ScriptValue* key, ArrayObject*& array, uint32_t& element) {
    array = nullptr;
    if (!key || !key->number) return nullptr;
    const int64_t k = key->ToInteger();
    if (!(array = ElementArray(object, k))) return nullptr;
    element = static_cast<uint32_t>(k);
    return array->Element(element);
}

bool IsMemberOfLeaf(const ParseNode* n) {
    return n->token == NodeMember && n->count == 2 && IsLeaf(n->First()->token) && n->Last()->token == TokIdent;
}

bool IsMemberOfQuick(const ParseNode* n) {
    return n->token == NodeMember && n->count == 2 && IsQuick(n->First()) && n->Last()->token == TokIdent;
}

// Leaves, a.b of a leaf or of a[k] of a leaf, and the binary operators over such expressions a few
// levels deep are evaluated without frames of their own: they call no script function.
bool IsFrameless(const ParseNode* n, int depth) {
    if (IsLeaf(n->token)) return true;
    if (n->token == NodeMember) {  // a.b, also of a[k] and of such members (a.b.c)
        const ParseNode* object = n->First();
        return IsMemberOfLeaf(n) || (n->count == 2 && n->Last()->token == TokIdent &&
                                     (IsIndexOfLeaf(object) || (depth > 0 && object->token == NodeMember &&
                                                                IsFrameless(object, depth - 1))));
    }
    if (n->token == NodeIndex) return IsIndexOfLeaf(n);
    if (n->token == NodeConditional)  // c ? a : b
        return depth > 0 && n->count == 3 && IsFrameless(n->First(), depth - 1) &&
               IsFrameless(n->Child(1), depth - 1) && IsFrameless(n->Last(), depth - 1);
    if (depth == 0 || !IsFramelessOperator(n->token) || n->count != 2) return false;
    const ParseNode* left = n->First();
    const ParseNode* right = n->Last();
    return (IsLeaf(left->token) || IsFrameless(left, depth - 1)) &&
           (IsLeaf(right->token) || IsFrameless(right, depth - 1));
}

// ---- Big concatenations ----
// A concatenation whose text reaches kBigConcat is built a share of each step at a time, a push for
// every kConcatBytesPerPush bytes copied (into fresh memory, whose pages cost most where they are slow
// to come), and then offered to the operation that needs it (OfferConcat).
constexpr size_t kBigConcat = 64 * 1024;
constexpr size_t kConcatBytesPerPush = 64;

// Only the strings' lengths count: other values have short texts (a String object's text is joined in
// one piece).
bool IsBigConcat(const ScriptValue* left, const ScriptValue* right) {
    if (!left || !right) return false;
    const auto length = [](const ScriptValue* v) {
        return v->IsString() ? static_cast<const StringValue*>(v)->Text().size() : size_t(0);
    };
    const size_t total = length(left) + length(right);
    return total >= kBigConcat && total <= kMaxStringLength;
}

StringValue* TextOf(ScriptValue* v) { return v->IsString() ? static_cast<StringValue*>(v) : NewString(v->ToText()); }

// The text of two values joined, as far as it is built (a frame keeps it as its receiver).
class TextBuilding : public ScriptValue {
public:
    TextBuilding(ScriptValue* a, ScriptValue* b) : left(TextOf(a)), right(TextOf(b)) {
        Retain(left);
        Retain(right);
        text.reserve(left->Text().size() + right->Text().size());
    }
    ~TextBuilding() override {
        Release(left);
        Release(right);
    }
    std::string ToText() const override { return "object"; }
    const char* TypeOfName() const override { return "object"; }

    // Copies a share (always some) charged to the budget; true once the text is complete and offered.
    bool Continue(int& budget) {
        const std::string& a = left->Text();
        const std::string& b = right->Text();
        size_t n = std::min(a.size() + b.size() - text.size(), size_t(std::max(budget, 1)) * kConcatBytesPerPush);
        budget -= static_cast<int>(n / kConcatBytesPerPush) + 1;
        while (n) {
            const bool first = text.size() < a.size();
            const size_t from = first ? text.size() : text.size() - a.size();
            const size_t part = std::min(n, (first ? a : b).size() - from);
            text.append(first ? a : b, from, part);
            n -= part;
        }
        if (text.size() < a.size() + b.size()) return false;
        OfferConcat(a, b, new StringValue(std::move(text)));
        return true;
    }

private:
    StringValue* left;
    StringValue* right;
    std::string text;
};

// The value of a frameless expression, held for the caller; null when it fails, and a frame then
// evaluates it again and reports the error. Every node counts as a push.
ScriptValue* Machine::FramelessValue(EvalFrame* f, const ParseNode* n) {
    if (n->token == TokIdent) {  // the value the name holds, as it is
        --ctx.budget;
        return Held(Resolve(f, n));
    }
    if (n->token == NodeIndex)
        if (ScriptValue* v = ObjectElement(f, n)) return v;
    Operand o;
    bool boolean;
    if (!IsLeaf(n->token) && TryCode(f, n, o.number, boolean))
        return boolean ? Bool(o.number != 0.0) : Held(std::isnan(o.number) ? NewNaN() : NewNumberInline(o.number));
    if (!OperandOf(f, n, o)) return nullptr;
    return o.value ? o.value : Held(NewNumberInline(o.number));
}

// a[k] of a script array and a number key, both held by locals or parameters of the running call, when
// the element is a plain object: the element, held, as OperandOf reads it (counted as the pushes of the
// index and a); null otherwise (nothing done).
ScriptValue* Machine::ObjectElement(EvalFrame* f, const ParseNode* n) {
    ScriptValue* object = nullptr;
    ScriptValue* key = nullptr;
    if (n->count != 2 || n->First()->token != TokIdent || n->Last()->token != TokIdent ||
        !SlotValue(f, n->First(), object) || !object || !SlotValue(f, n->Last(), key) || !key)
        return nullptr;
    ArrayObject* array = nullptr;
    uint32_t element = 0;
    ScriptValue* v = ElementByNumber(object, key, array, element);
    if (!v || !v->IsObject() || v->IsBuiltin()) {
        Discard(v);  // a number element's value made for this
        return nullptr;
    }
    ctx.budget -= 2;
    return Held(v);
}

// Takes a value found for a frameless expression (held) into the operand: a number that is not NaN
// as such, without its value.
inline void Take(Operand& o, ScriptValue* v) {
    if (v->number && !static_cast<NumberValue*>(v)->nan) {
        o.value = nullptr;
        o.number = static_cast<NumberValue*>(v)->value;
        Release(v);
    } else {
        o.value = v;
    }
}

// A leaf's operand.
[[gnu::always_inline]] inline void Machine::LeafOperand(EvalFrame* f, const ParseNode* n, Operand& o) {
    if (IsNumberLiteral(n->token)) {
        o.value = nullptr;
        o.number = n->number;
        return;
    }
    ScriptValue* v = n->token == TokIdent ? Resolve(f, n) : LeafValue(f, n);
    if (v->number && !static_cast<NumberValue*>(v)->nan) {
        o.value = nullptr;
        o.number = static_cast<NumberValue*>(v)->value;
        Discard(v);  // when it was made for this
    } else {
        o.value = Held(v);
    }
}

// FramelessValue as an operand: numbers met on the way need no values of their own. False when it fails.
bool Machine::OperandOf(EvalFrame* f, const ParseNode* n, Operand& o) {
    const TokenCode t = n->token;
    if (IsLeaf(t)) {
        --ctx.budget;
        LeafOperand(f, n, o);
        return true;
    }
    bool boolean;
    if (TryCode(f, n, o.number, boolean)) {
        o.value = boolean ? Bool(o.number != 0.0) : std::isnan(o.number) ? Held(NewNaN()) : nullptr;
        return true;
    }
    --ctx.budget;
    if (t == NodeConditional) {  // as a frame of it: the condition, then one branch
        if (!OperandOf(f, n->First(), o)) return false;
        const bool truth = o.value ? o.value->ToBoolean() : o.number != 0.0;
        Release(o.value);
        return OperandOf(f, n->Child(truth ? 1 : 2), o);
    }
    if (!IsFramelessOperator(t)) {  // a.b or a[k]
        --ctx.budget;
        ScriptValue* key = nullptr;  // a[k]: the key's value, null for a literal
        if (t == NodeIndex && !IsLiteral(n->Last()->token)) {
            if (!(key = IndexKey(f, n->Last()))) return false;
            if (NumberElement(f, n->First(), key, o.number)) {
                Release(key);
                o.value = nullptr;
                return true;
            }
        }
        ScriptValue* v = t == NodeMember ? MemberOfLeafValue(f, n, false) : IndexOfLeafValue(f, n, key);
        if (!v) return false;
        Take(o, v);
        return true;
    }
    Operand left, right;
    const ParseNode* first = n->First();
    const ParseNode* last = n->Last();
    if (t == TokAmpAmp || t == TokBarBar) {  // true or false; the right side only when the left does not decide
        bool truth = false;
        for (const ParseNode* side : {first, last}) {
            if (!OperandOf(f, side, left)) return false;
            truth = left.value ? left.value->ToBoolean() : left.number != 0.0;
            Release(left.value);
            if (truth != (t == TokAmpAmp)) break;
        }
        o.value = Bool(truth);
        return true;
    }
    if (IsLeaf(first->token)) {  // as OperandOf has it, without the call
        --ctx.budget;
        LeafOperand(f, first, left);
    } else if (!OperandOf(f, first, left)) {
        return false;
    }
    if (IsLeaf(last->token)) {
        --ctx.budget;
        LeafOperand(f, last, right);
    } else if (!OperandOf(f, last, right)) {
        Release(left.value);
        return false;
    }
    if (!left.value && !right.value) {
        double r;
        if (!NumberResult(t, left.number, right.number, r)) {
            o.value = NumberOperatorValue(t, left.number, right.number);  // a comparison: a boolean
            return true;
        }
        o.value = std::isnan(r) ? Held(NewNaN()) : nullptr;
        o.number = r;
        return true;
    }
    ScriptValue* a = left.value ? left.value : Held(NewNumberInline(left.number));
    ScriptValue* b = right.value ? right.value : Held(NewNumberInline(right.number));
    if (t == TokPlus && IsBigConcat(a, b)) {  // left to a frame, which builds it in pieces
        Release(a);
        Release(b);
        return false;
    }
    ScriptValue* v = Held(OperatorValue(t, a, b));  // may be a or b
    Release(a);
    Release(b);
    if (!v) return false;
    Take(o, v);
    return true;
}

PropertyCell* MemberCell(ScriptObject* object, const ParseNode* name) {
    if (PropertyCell* cell = OwnCell(object, name)) return cell;
    ScriptObject* proto = object->IsBuiltin() ? nullptr : object->ConstructorPrototype();
    return proto ? OwnCell(proto, name) : nullptr;
}

// a.b with a leaf or a quick expression on the left, held for the caller: the value read, or in
// reference mode the object (the name goes to the frame). Null when the left side is no object, or
// fails.
ScriptValue* Machine::MemberOfLeafValue(EvalFrame* f, const ParseNode* n, bool reference) {
    const ParseNode* left = n->First();
    ScriptValue* held = IsLeaf(left->token) ? nullptr : QuickValue(f, left);
    if (!held && !IsLeaf(left->token)) return nullptr;
    ScriptValue* leaf = held ? held : LeafValue(f, left);
    // leaf as it was found: held (then released) or borrowed (then discarded when made for this)
    const auto drop = [held](ScriptValue* v) { held ? Release(v) : Discard(v); };
    if (!reference && leaf->IsObject())
        if (PropertyCell* cell = MemberCell(static_cast<ScriptObject*>(leaf), n->Last())) {
            ScriptValue* v = Held(cell->value);
            drop(leaf);
            return v;
        }
    if (!reference && leaf->IsString() && n->Last()->Name() == "length") {  // the wrapper's own cell
        ScriptValue* length = Held(NewNumberInline(double(static_cast<StringValue*>(leaf)->Text().size())));
        drop(leaf);
        return length;
    }
    Retain(leaf);
    Release(held);  // leaf holds it now
    ScriptValue* object = leaf->IsString() || leaf->IsNumber() || leaf->IsBoolean() ? Wrap(f, leaf) : leaf;
    Retain(object);
    Release(leaf);
    ScriptValue* v = nullptr;
    if (object->IsObject() || object->IsFunction()) {
        if (reference) {
            f->name = n->Last()->Text();
            v = object;
        } else {
            bool ok = true;
            v = ReadMember(f, object, n->Last()->Text(), false, ok);
            if (ok && !v) v = Null();
        }
    }
    Retain(v);
    Release(object);
    return v;
}

// The value of the key of a[k] that is no literal, held; null when it fails.
ScriptValue* Machine::IndexKey(EvalFrame* f, const ParseNode* keyNode) {
    return keyNode->token == TokIdent ? Held(Resolve(f, keyNode)) : FramelessValue(f, keyNode);
}

// a[k] with a leaf on the left, as a frame of the index reads it, held for the caller; null when it
// fails. A number key of a script array reads the element directly. The key's value, held, when the
// caller has it (taken over); else null.
ScriptValue* Machine::IndexOfLeafValue(EvalFrame* f, const ParseNode* n, ScriptValue* key) {
    const ParseNode* keyNode = n->Last();
    if (!key && !IsLiteral(keyNode->token) && !(key = IndexKey(f, keyNode))) return nullptr;
    ScriptValue* object = Held(LeafValue(f, n->First()));
    ArrayObject* array = nullptr;
    uint32_t element = 0;
    ScriptValue* v = ElementByNumber(object, key, array, element);
    if (v && v->IsBuiltin() && static_cast<BuiltinObject*>(v)->TypeIdOf() == 33) v = nullptr;  // ReadMember's case
    if (!v) {
        const std::string name = key ? KeyName(key) : keyNode->Text();
        const bool numeric = key ? key->IsNumber() : keyNode->token != TokString;
        if (object->IsString() || object->IsNumber() || object->IsBoolean()) {
            ScriptValue* wrapper = Held(Wrap(f, object));
            Release(object);
            object = wrapper;
        }
        bool ok = object->IsObject() || object->IsFunction();
        if (ok) v = ReadMember(f, object, name, numeric, ok);
        if (ok && !v) v = Null();
    }
    Retain(v);
    Release(key);
    Release(object);
    return v;
}

// a[k] for a name holding an array of numbers held without values and a number key: the element as
// IndexOfLeafValue reads it, without a value of its own. False when that is not the case.
bool Machine::NumberElement(EvalFrame* f, const ParseNode* arrayNode, const ScriptValue* key, double& d) {
    if (arrayNode->token != TokIdent || !key->number) return false;
    ScriptValue* object = Resolve(f, arrayNode);
    bool found = false;
    if (object->IsBuiltin() && static_cast<BuiltinObject*>(object)->TypeIdOf() == 6) {
        const int64_t k = key->ToInteger();
        found = k >= 0 && k < 1000000000 && static_cast<ArrayObject*>(object)->NumberAt(static_cast<uint32_t>(k), d);
    }
    Discard(object);  // when it was made for this
    return found;
}

// The value of an expression IsQuick accepts, held for the caller; null when it fails (the budget is then
// as before, and a frame evaluates the expression again to report the error).
ScriptValue* Machine::QuickValue(EvalFrame* f, const ParseNode* n) {
    const int budget = ctx.budget;
    ScriptValue* v = FramelessValue(f, n);
    if (!v) ctx.budget = budget;
    return v;
}

// For s.name(...): the method a wrapper of s would give when s is a string (a name or `this` a cell
// holds, or another quick expression) and the method one of the plain string methods, which then runs
// on s itself; else null. text is then s, held, counted as its pushes (else null, the budget as
// before). Under a window the wrapper's constructor is always the built-in String (the window answers
// its built-in names itself), so the method is its prototype's.
FunctionObject* Machine::StringMethod(EvalFrame* f, const ParseNode* member, ScriptValue*& text) {
    text = nullptr;
    const int id = PlainStringMethod(member->Last()->Name());
    if (!id || !IsWindow(f->global)) return nullptr;
    const ParseNode* object = member->First();
    const int budget = ctx.budget;
    const bool leaf = IsLeaf(object->token);
    text = leaf ? Held(CellValue(f, object)) : IsQuick(object) ? QuickValue(f, object) : nullptr;
    if (text && text->IsString()) {
        if (leaf) --ctx.budget;
        return NativeById(id);
    }
    Release(text);
    text = nullptr;
    ctx.budget = budget;
    return nullptr;
}

ScriptObject* Machine::Wrap(EvalFrame* f, ScriptValue* v) {
    ScriptValue* ctorValue = f->global ? f->global->Get("String") : nullptr;
    FunctionObject* ctor = ctorValue ? ctorValue->AsFunction() : nullptr;
    auto* wrapper = new ScriptObject(ctor);
    Discard(ctorValue);
    ScriptValue* text = v->IsString() ? v : NewString(v->ToText());
    Replace(wrapper->primitive, text);
    wrapper->Put("length", NewNumber(double(static_cast<StringValue*>(text)->Text().size())), TokAssign, true);
    return wrapper;
}

ScriptValue* Machine::ReadMember(EvalFrame* f, ScriptValue* object, const std::string& name, bool numericKey,
                                 bool& ok) {
    ok = true;
    if (object->IsFunction()) {
        FunctionObject* fn = object->AsFunction();
        if (name == "prototype") return fn->Prototype();
        if (name == "arguments") return fn;
        if (name == "length") return NewNumber(f->arguments ? double(f->arguments->CellCount()) : 0.0);
        if (fn == f->function && f->arguments) return f->arguments->Get(name);
        ScriptValue* v = fn->properties ? fn->properties->Get(name) : nullptr;
        if (!v && fn->Prototype()) v = fn->Prototype()->Get(name);
        return v;
    }
    ScriptObject* o = AsObject(object);
    if (!o) {
        ok = false;
        return nullptr;
    }
    ScriptValue* v = o->Get(name);
    if (numericKey && v && v->IsBuiltin() && static_cast<BuiltinObject*>(v)->TypeIdOf() == 33) {
        int duplicates = 0;
        o->FindCell(name, &duplicates);
        ScriptValue* element = static_cast<BuiltinObject*>(v)->Get(std::to_string(duplicates));
        Discard(v);
        v = element;
    }
    return v;
}

// Member and index: the object first, then the name; reference mode hands both to the parent.
bool Machine::Member(EvalFrame* f) {
    const ParseNode* nameNode = f->node->Child(1);
    switch (f->step) {
    case 0:
        f->step = 1;
        return Push(f, f->node->First());
    case 1:
        if (!f->operand1 || !nameNode) return false;
        f->position = 0;  // here: 1 when the key is a number
        if (f->node->token == NodeMember && !f->referenceMode && f->operand1->IsObject()) {
            if (PropertyCell* cell = MemberCell(static_cast<ScriptObject*>(f->operand1), nameNode)) {
                Finish(f, cell->value);
                return true;
            }
        }
        if (f->node->token == NodeMember) {
            f->name = nameNode->Text();
        } else if (nameNode->token == TokIdent) {
            ScriptValue* key = Resolve(f, nameNode);
            f->name = KeyName(key);
            f->position = key->IsNumber();
            Discard(key);
        } else if (IsLiteral(nameNode->token)) {
            f->name = nameNode->Text();
            f->position = nameNode->token != TokString;
        } else {
            f->step = 2;
            return Push(f, nameNode);
        }
        break;
    default:
        if (!f->operand2) return false;
        f->name = KeyName(f->operand2);
        f->position = f->operand2->IsNumber();
        break;
    }
    ScriptValue* object = f->operand1;
    if (object->IsString() && !f->referenceMode && f->name == "length") {  // the wrapper's own cell
        Finish(f, NewNumber(double(static_cast<StringValue*>(object)->Text().size())));
        return true;
    }
    if (object->IsString() || object->IsNumber() || object->IsBoolean()) {
        Replace(f->operand1, Wrap(f, object));
        object = f->operand1;
    }
    if (!object->IsObject() && !object->IsFunction()) return false;
    if (f->referenceMode) {
        Finish(f, object);
        return true;
    }
    bool ok = true;
    ScriptValue* v = ReadMember(f, object, f->name, f->position != 0, ok);
    if (!ok) return false;
    Finish(f, v ? v : Null());
    return true;
}

// Steps 0 and 1 of a binary operator: the left operand, then the right one once the left has a value.
bool Machine::PushOperand(EvalFrame* f) {
    if (f->step++ == 0) return Push(f, f->node->First());
    return f->operand1 && f->node->Child(1) && Push(f, f->node->Child(1));
}

bool Machine::Arithmetic(EvalFrame* f) {
    const bool unary = f->node->token == NodeUnaryMinus;
    if (unary && f->step == 0) {
        f->step = 2;
        return Push(f, f->node->First());
    }
    if (!unary && f->step < 2) return PushOperand(f);
    return FinishWithOperator(f, unary ? Zero() : f->operand1, unary ? f->operand1 : f->operand2);
}

bool Machine::Comparison(EvalFrame* f) {
    if (f->step < 2) return PushOperand(f);
    return FinishWithOperator(f, f->operand1, f->operand2);
}

// Before left + right: false while a big concatenation of the two is built (the frame goes on at its
// next step); then true, with the text offered to Concat until EndText.
bool Machine::TextReady(EvalFrame* f, ScriptValue* left, ScriptValue* right) {
    if (!f->receiver) {
        if (!IsBigConcat(left, right)) return true;
        Replace(f->receiver, new TextBuilding(left, right));
    }
    return static_cast<TextBuilding*>(f->receiver)->Continue(ctx.budget);
}

[[gnu::noinline]] void Machine::EndText(EvalFrame* f) {
    Discard(WithdrawConcat());  // when the operation found other texts than those built
    Replace(f->receiver, nullptr);
}

bool Machine::FinishWithOperator(EvalFrame* f, ScriptValue* left, ScriptValue* right) {
    if (f->node->token == TokPlus && (f->receiver || !(left && left->number && right && right->number)) &&
        !TextReady(f, left, right))
        return true;
    ScriptValue* v = left && right ? OperatorValue(f->node->token, left, right) : nullptr;
    if (f->receiver) EndText(f);
    if (!v) return false;
    Finish(f, v);
    return true;
}

bool Machine::Logical(EvalFrame* f) {
    const bool isAnd = f->node->token == TokAmpAmp;
    if (f->step == 0) {
        f->step = 1;
        return Push(f, f->node->First());
    }
    if (!f->operand1) return false;
    if (f->step == 1) {
        const bool left = f->operand1->ToBoolean();
        if (isAnd != left) {
            Finish(f, Bool(left));
            return true;
        }
        Replace(f->operand1, nullptr);
        f->step = 2;
        return f->node->Child(1) && Push(f, f->node->Child(1));
    }
    Finish(f, Bool(f->operand1->ToBoolean()));
    return true;
}

bool Machine::Bitwise(EvalFrame* f) {
    if (f->step < 2) return PushOperand(f);
    return FinishWithOperator(f, f->operand1, f->operand2);
}

bool Machine::Unary(EvalFrame* f) {
    if (f->step == 0) {
        f->step = 1;
        return f->node->First() && Push(f, f->node->First());
    }
    const TokenCode t = f->node->token;
    if (t == TokVoid) {
        Finish(f, nullptr);
        return true;
    }
    ScriptValue* v = f->operand1;
    if (!v) return false;
    if (t == TokTypeof) Finish(f, TypeOfText(v->TypeOfName()));
    else if (t == NodeNot) Finish(f, Bool(!v->ToBoolean()));
    else Finish(f, v->IsNaN() ? v : NewNumber(~ToInt32(v->ToNumber())));
    return true;
}

}  // namespace
}  // namespace qvn::eval
