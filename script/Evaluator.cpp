#include "Evaluator.h"

#include "NameTable.h"
#include "Natives.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace qvn {

namespace {

// Steps a call frame or new frame shares once the body is running.
constexpr int kAwaitBody = 100;
constexpr int kAwaitDetour = 101;
// A block waiting for the value of a return statement's expression.
constexpr int kAwaitReturn = 102;
// An assignment joining texts a share at a time.
constexpr int kBuildingText = 103;
constexpr size_t kFramePoolLimit = 1024;
constexpr size_t kBytesPerStep = kTextBytesPerStep;
constexpr size_t kBytesPerFramePassed = 8;

std::vector<EvalFrame*> framePool;
// Argument lists of finished calls that nobody else held, emptied and kept (counted) for the next calls.
constexpr size_t kArgumentsPoolLimit = 256;
std::vector<ArrayObject*> argumentsPool;

// An empty argument list for a call, counted for the caller.
[[gnu::always_inline]] inline ArrayObject* NewArguments() {
    if (argumentsPool.empty()) {
        auto* args = new ArrayObject(true);
        Retain(args);
        return args;
    }
    ArrayObject* args = argumentsPool.back();
    argumentsPool.pop_back();
    return args;
}

// Drops a reference to an argument list; the last one of a list held without cells keeps it for reuse.
void ReleaseArguments(ArrayObject* args) {
    if (args && args->refs == 1 && args->NamedBy() && Lib().initialised && argumentsPool.size() < kArgumentsPoolLimit) {
        args->ClearArguments();
        argumentsPool.push_back(args);
        return;
    }
    Release(args);
}

template <typename T>
void Set(T*& slot, T* value) {
    ScriptValue* v = slot;
    Replace(v, value);
    slot = static_cast<T*>(v);
}

// Scope fields a frame copies from its parent are borrowed (the parent outlives it); those set for the
// frame itself are counted, and the bits of EvalFrame::owned say which.
enum : unsigned { kOwnFunction = 1, kOwnThis = 2, kOwnLocals = 4, kOwnArguments = 8, kOwnWith = 16, kOwnGlobal = 32 };

template <typename T, typename V>
void Own(EvalFrame* f, T*& slot, V* value, unsigned bit) {
    Retain(value);
    if (f->owned & bit) Release(slot);
    slot = value;
    f->owned |= bit;
}

// Leaves the frame as new. The fields a push always sets (scope, node, reference mode) are left as
// they are; most frames hold few of the others, so each is looked at before it is touched.
void ClearFrame(EvalFrame* f) {
    if (f->owned) {
        if (f->owned & kOwnFunction) Release(f->function);
        if (f->owned & kOwnThis) Release(f->thisObject);
        if (f->owned & kOwnLocals) Release(f->locals);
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
    f->step = f->position = 0;
}

void FreeFrame(EvalFrame* f) {
    ClearFrame(f);
    if (Lib().initialised && framePool.size() < kFramePoolLimit) framePool.push_back(f);
    else delete f;
}

[[gnu::always_inline]] inline EvalFrame* AllocFrame() {
    if (framePool.empty()) return new EvalFrame;
    EvalFrame* f = framePool.back();
    framePool.pop_back();
    return f;
}

ScriptValue* Held(ScriptValue* v) {
    Retain(v);
    return v;
}

ScriptObject* AsObject(ScriptValue* v) { return v && v->IsObject() ? static_cast<ScriptObject*>(v) : nullptr; }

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

bool IsNumberLiteral(TokenCode t) { return t >= TokDecimal && t <= TokFloat; }

bool IsLiteral(TokenCode t) { return (t >= TokDecimal && t <= TokFloat) || t == TokString; }

bool IsSequence(TokenCode t) { return t == NodeRoot || t == NodeBlock || t == NodeList || t == NodeParen; }

bool IsLeaf(TokenCode t) { return IsLiteral(t) || t == TokIdent || (t >= TokNull && t <= TokThis); }

// ++ subtracts -1, -- subtracts 1 (the '-=' of the cell rules).
ScriptValue* IncrementStep(TokenCode t) { return t == NodePostInc || t == NodePreInc ? MinusOne() : One(); }

// The arithmetic operators (both minus nodes subtract); null when a string would pass its limit.
ScriptValue* ArithmeticValue(TokenCode t, ScriptValue* left, ScriptValue* right) {
    if (t == TokPlus && (left->IsString() || right->IsString())) return Concat(left, right);
    if (left->IsNaN()) return left;
    if (right->IsNaN()) return right;
    const double a = left->ToNumber();
    const double b = right->ToNumber();
    switch (t) {
    case TokPlus: return NewNumber(a + b);
    case TokStar: return NewNumber(a * b);
    case TokSlash: return NewNumber(b != 0.0 ? a / b : NAN);
    case TokPercent: return NewNumber(b != 0.0 ? Remainder(a, b) : NAN);
    case TokShl: return NewNumber(static_cast<int32_t>(static_cast<uint32_t>(ToInt32(a)) << (ToUint32(b) & 31u)));
    case TokShr: return NewNumber(ToInt32(a) >> (ToUint32(b) & 31u));
    case TokUShr: return NewNumber(static_cast<double>(ToUint32(a) >> (ToUint32(b) & 31u)));
    default: return NewNumber(a - b);
    }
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
    case TokPlus: return NewNumberInline(a + b);
    case NodeBinaryMinus: case NodeUnaryMinus: return NewNumberInline(a - b);
    case TokStar: return NewNumberInline(a * b);
    case TokSlash: return NewNumberInline(b != 0.0 ? a / b : NAN);
    case TokPercent: return NewNumberInline(b != 0.0 ? Remainder(a, b) : NAN);
    case TokShl: return NewNumberInline(static_cast<int32_t>(static_cast<uint32_t>(ToInt32(a)) << (ToUint32(b) & 31u)));
    case TokShr: return NewNumberInline(ToInt32(a) >> (ToUint32(b) & 31u));
    case TokUShr: return NewNumberInline(static_cast<double>(ToUint32(a) >> (ToUint32(b) & 31u)));
    case TokEqual: return Bool(a == b);
    case TokNotEqual: return Bool(a != b);
    case TokLess: return Bool(a < b);
    case TokLessEqual: return Bool(a <= b);
    case TokGreater: return Bool(a > b);
    case TokGreaterEqual: return Bool(a >= b);
    default: return nullptr;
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

bool IsFrameless(const ParseNode* n, int depth);
bool IsFramelessOperator(TokenCode t);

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

// The binary operators a frame need not evaluate, as bits above the lowest of them.
constexpr TokenCode kFramelessBase = NodeBinaryMinus;
constexpr uint64_t FramelessOperators() {
    uint64_t bits = 0;
    for (TokenCode t : std::initializer_list<TokenCode>{TokPlus, NodeBinaryMinus, TokStar, TokSlash, TokPercent, TokShl,
                                                         TokShr, TokUShr, TokEqual, TokNotEqual, TokLess, TokLessEqual,
                                                         TokGreater, TokGreaterEqual, TokAmp, TokBar, TokCaret,
                                                         TokAmpAmp, TokBarBar})
        bits |= uint64_t(1) << (t - kFramelessBase);
    return bits;
}
constexpr uint64_t kFramelessOperators = FramelessOperators();

bool IsFramelessOperator(TokenCode t) {
    return t >= kFramelessBase && t - kFramelessBase < 64 && (kFramelessOperators >> (t - kFramelessBase) & 1);
}

// How deep operators over operators are evaluated without frames.
constexpr int kFramelessDepth = 4;

// Leaves, a.b of a leaf, and the binary operators over such expressions a few levels deep are
// evaluated without frames of their own: they call no script function.
bool IsFrameless(const ParseNode* n, int depth = kFramelessDepth) {
    if (IsLeaf(n->token)) return true;
    if (n->token == NodeMember) return IsMemberOfLeaf(n);
    if (n->token == NodeIndex) return IsIndexOfLeaf(n);
    if (depth == 0 || !IsFramelessOperator(n->token) || n->count != 2) return false;
    const ParseNode* left = n->First();
    const ParseNode* right = n->Last();
    return (IsLeaf(left->token) || IsFrameless(left, depth - 1)) &&
           (IsLeaf(right->token) || IsFrameless(right, depth - 1));
}

// IsFrameless kept on the node until a parse tree changes shape.
bool IsFramelessNode(const ParseNode* n) {
    if (n->framelessCheck != treeShape) {
        n->frameless = IsFrameless(n);
        n->framelessCheck = treeShape;
    }
    return n->frameless;
}

// A frameless expression's value: a number that is not NaN as such (value null), else the value, held.
struct Operand {
    ScriptValue* value = nullptr;
    double number = 0.0;
};

// Cells found for a name are remembered on the name's node: valid while the owner is the same and no
// remembered cell list has changed which cell comes first for a name (see CellList::layout).
bool Recalled(const ParseNode* name, const ScriptObject* owner) {
    return name->cellOwner == owner && name->cellLayout == CellList::layout;
}

PropertyCell* Remember(const ParseNode* name, ScriptObject* owner, PropertyCell* cell) {
    owner->cells.Remembered();
    name->cell = cell;
    name->cellOwner = owner;
    name->cellLayout = CellList::layout;
    return cell;
}

// GlobalCell for a name that remembers no cell of this global.
PropertyCell* FindGlobalCell(ScriptObject* global, const ParseNode* id) {
    if (!IsWindow(global)) return nullptr;
    const std::string_view name = id->Name();
    if (LookupNameId(name.data(), name.size()) >= 0) return Remember(id, global, nullptr);  // answered otherwise
    PropertyCell* cell = global->FindCell(name);
    return cell ? Remember(id, global, cell) : nullptr;
}

// The window answers a name that is no built-in name from its own cells first. Null when the global
// is no window or has no cell of the name.
[[gnu::always_inline]] inline PropertyCell* GlobalCell(ScriptObject* global, const ParseNode* id) {
    return Recalled(id, global) ? id->cell : FindGlobalCell(global, id);
}

// A number operator over two numbers that are not NaN, as OperatorValue gives it; false for operators
// that give no number (comparisons).
[[gnu::always_inline]] inline bool NumberResult(TokenCode t, double a, double b, double& r) {
    switch (t) {
    case TokPlus: r = a + b; return true;
    case NodeBinaryMinus: r = a - b; return true;
    case TokStar: r = a * b; return true;
    case TokSlash: r = b != 0.0 ? a / b : NAN; return true;
    case TokPercent: r = b != 0.0 ? Remainder(a, b) : NAN; return true;
    case TokShl: r = static_cast<int32_t>(static_cast<uint32_t>(ToInt32(a)) << (ToUint32(b) & 31u)); return true;
    case TokShr: r = ToInt32(a) >> (ToUint32(b) & 31u); return true;
    case TokUShr: r = static_cast<double>(ToUint32(a) >> (ToUint32(b) & 31u)); return true;
    case TokAmp: case TokBar: case TokCaret: {
        const auto x = static_cast<uint64_t>(TruncateToInt64(a));
        const auto y = static_cast<uint64_t>(TruncateToInt64(b));
        r = static_cast<int32_t>(static_cast<uint32_t>(t == TokAmp ? x & y : t == TokBar ? x | y : x ^ y));
        return true;
    }
    default: return false;
    }
}

// ---- Number code ----
// A frameless expression over numbers (literals, the locals and parameters of the running call or, at
// top level, the global's cells, a[k] of arrays of numbers, and the number operators with one
// comparison at the top) is compiled once into a tree of functions over doubles. Running it only
// reads; a NaN value is IEEE NaN on the way. When a name holds no number the expression is evaluated
// the ordinary way instead.

struct CodeNode;

struct CodeRun {
    EvalFrame* frame;
    const ParseNode* definition;
    bool failed;
    const double* parameters = nullptr;  // an inline call's arguments, as many as count
    int32_t count = 0;
};

using CodeFunction = double (*)(const CodeNode*, CodeRun&);

enum class NameKind : uint8_t { Local, Parameter, Global };

struct CodeNode {
    CodeFunction run = nullptr;
    const CodeNode* left = nullptr;   // operators, and the key of a[k]
    const CodeNode* right = nullptr;
    double number = 0.0;              // literals, and a literal right operand
    const ParseNode* name = nullptr;  // names (a[k]: the array's)
    int32_t slot = 0;                 // locals and parameters
    NameKind kind = NameKind::Local;
    int cost = 0;                     // root: the pushes OperandOf counts for the expression
    bool boolean = false;             // root: a comparison
    mutable int misses = 0;           // root: runs in a row that found a name holding no number
};
// Misses in a row after which an expression is left to the ordinary way (its names hold other values).
constexpr int kMostMisses = 16;

constexpr size_t kCodeLimit = 1 << 16;  // nodes kept; past it no further expressions are compiled
constexpr int kCodeDepth = 12;
std::deque<CodeNode> codeNodes;
uint32_t codeShape = 0;  // the tree shape the nodes were made for

bool IsComparison(TokenCode t) {
    return t == TokEqual || t == TokNotEqual || t == TokLess || t == TokLessEqual || t == TokGreater ||
           t == TokGreaterEqual;
}

// The value a name node finds (not held); null when none.
[[gnu::always_inline]] inline ScriptValue* NameValue(const CodeNode* n, CodeRun& run) {
    EvalFrame* f = run.frame;
    switch (n->kind) {
    case NameKind::Local: {
        ScriptValue** slot = f->locals ? f->locals->Slot(n->slot) : nullptr;
        return slot ? *slot : nullptr;
    }
    case NameKind::Parameter: {
        ArrayObject* args = f->arguments;
        if (!args || args->NamedBy() != run.definition) return nullptr;
        ScriptValue** slot = args->ArgumentSlot(n->slot);
        return slot ? *slot : nullptr;
    }
    default: {
        PropertyCell* cell = GlobalCell(f->global, n->name);
        return cell ? cell->value : nullptr;
    }
    }
}

[[gnu::always_inline]] inline double NumberOf(const ScriptValue* v, CodeRun& run) {
    if (!v || !v->number) {
        run.failed = true;
        return 0.0;
    }
    const auto* number = static_cast<const NumberValue*>(v);
    return number->nan ? NAN : number->value;
}

double RunName(const CodeNode* n, CodeRun& run) { return NumberOf(NameValue(n, run), run); }

double RunParameter(const CodeNode* n, CodeRun& run) {
    if (!run.parameters) return NumberOf(NameValue(n, run), run);
    if (n->slot < run.count) return run.parameters[n->slot];  // an inline call's argument
    run.failed = true;
    return 0.0;
}

double RunLiteral(const CodeNode* n, CodeRun&) { return n->number; }

inline PropertyCell* OwnCell(ScriptObject* object, const ParseNode* name);

// o.name of a plain object's own cell, o a name or `this` (the object a call was made on: without
// one, `this` is the global, which answers otherwise).
double RunMember(const CodeNode* n, CodeRun& run) {
    ScriptValue* object = nullptr;
    if (n->name->token == TokThis) object = run.frame->thisObject;
    else if (!run.parameters || n->kind != NameKind::Parameter) object = NameValue(n, run);
    PropertyCell* cell = object && object->IsObject() && !object->IsBuiltin()
                             ? OwnCell(static_cast<ScriptObject*>(object), n->name->Next())
                             : nullptr;
    return NumberOf(cell ? cell->value : nullptr, run);
}

double RunElement(const CodeNode* n, CodeRun& run) {
    const double key = n->left->run(n->left, run);
    ScriptValue* array = NameValue(n, run);
    double d = 0.0;
    if (!array || !array->IsBuiltin() || static_cast<BuiltinObject*>(array)->TypeIdOf() != 6 || !(key > -1.0) ||
        !(key < 1e9) || !static_cast<ArrayObject*>(array)->NumberAt(static_cast<uint32_t>(key), d))
        run.failed = true;
    return d;
}

// The operators over two numbers, NaN in giving NaN out; comparisons give 1 or 0.
template <TokenCode T>
[[gnu::always_inline]] inline double Apply(double a, double b) {
    if constexpr (T == TokPlus) return a + b;
    else if constexpr (T == NodeBinaryMinus) return a - b;
    else if constexpr (T == TokStar) return a * b;
    else if constexpr (T == TokSlash) return b != 0.0 ? a / b : NAN;
    else if constexpr (T == TokPercent) return b != 0.0 ? Remainder(a, b) : NAN;
    else if constexpr (T == TokEqual) return a == b;
    else if constexpr (T == TokNotEqual) return a != b;
    else if constexpr (T == TokLess) return a < b;
    else if constexpr (T == TokLessEqual) return a <= b;
    else if constexpr (T == TokGreater) return a > b;
    else if constexpr (T == TokGreaterEqual) return a >= b;
    else {
        if (std::isnan(a) || std::isnan(b)) return NAN;
        double r = 0.0;
        NumberResult(T, a, b, r);
        return r;
    }
}

template <TokenCode T>
double RunOperator(const CodeNode* n, CodeRun& run) {
    const double a = n->left->run(n->left, run);
    return Apply<T>(a, n->right->run(n->right, run));
}

template <TokenCode T>
double RunOperatorLiteral(const CodeNode* n, CodeRun& run) {
    return Apply<T>(n->left->run(n->left, run), n->number);
}

// A value's truth as ToBoolean gives it: NaN is false.
[[gnu::always_inline]] inline bool Truth(double d) { return d == d && d != 0.0; }

// && and || give true or false (1 or 0); the right side runs only when the left does not decide.
template <bool And>
double RunLogical(const CodeNode* n, CodeRun& run) {
    const bool left = Truth(n->left->run(n->left, run));
    if (left != And) return left;
    return Truth(n->right->run(n->right, run));
}

template <TokenCode T>
CodeFunction OperatorFunction(bool literal) {
    return literal ? RunOperatorLiteral<T> : RunOperator<T>;
}

CodeFunction OperatorFunction(TokenCode t, bool literal) {
    switch (t) {
    case TokPlus: return OperatorFunction<TokPlus>(literal);
    case NodeBinaryMinus: return OperatorFunction<NodeBinaryMinus>(literal);
    case TokStar: return OperatorFunction<TokStar>(literal);
    case TokSlash: return OperatorFunction<TokSlash>(literal);
    case TokPercent: return OperatorFunction<TokPercent>(literal);
    case TokShl: return OperatorFunction<TokShl>(literal);
    case TokShr: return OperatorFunction<TokShr>(literal);
    case TokUShr: return OperatorFunction<TokUShr>(literal);
    case TokAmp: return OperatorFunction<TokAmp>(literal);
    case TokBar: return OperatorFunction<TokBar>(literal);
    case TokCaret: return OperatorFunction<TokCaret>(literal);
    case TokEqual: return OperatorFunction<TokEqual>(literal);
    case TokNotEqual: return OperatorFunction<TokNotEqual>(literal);
    case TokLess: return OperatorFunction<TokLess>(literal);
    case TokLessEqual: return OperatorFunction<TokLessEqual>(literal);
    case TokGreater: return OperatorFunction<TokGreater>(literal);
    case TokGreaterEqual: return OperatorFunction<TokGreaterEqual>(literal);
    default: return nullptr;
    }
}

// How a frame of `definition`'s calls (null: top level) finds a name, as Resolve finds it; false when
// the code takes no such name.
bool NameNode(const ParseNode* definition, const FunctionObject* owner, const ParseNode* id, CodeNode& node) {
    node.name = id;
    if (!definition) {
        node.kind = NameKind::Global;
        const std::string_view name = id->Name();
        return LookupNameId(name.data(), name.size()) < 0;  // a built-in name the window answers otherwise
    }
    const std::vector<std::string_view>& declared = owner->DeclaredNames();
    for (size_t k = 0; k < declared.size(); ++k)
        if (declared[k] == id->Name()) {
            node.kind = NameKind::Local;
            node.slot = int32_t(k);
            return true;
        }
    std::string_view parameter;
    for (int k = 1; FunctionObject::ParameterNameOf(definition, k, parameter); ++k)
        if (parameter == id->Name()) {
            node.kind = NameKind::Parameter;
            node.slot = k - 1;
            return true;
        }
    return false;
}

// The code of n, added to codeNodes; null when n is none the code takes. `cost` adds the pushes
// OperandOf counts for n.
const CodeNode* Compile(const ParseNode* definition, const FunctionObject* owner, const ParseNode* n, bool top, int depth,
                        int& cost) {
    if (depth > kCodeDepth) return nullptr;
    CodeNode node;
    const TokenCode t = n->token;
    ++cost;
    if (IsNumberLiteral(t)) {
        node.run = RunLiteral;
        node.number = n->number;
    } else if (t == TokIdent) {
        if (!NameNode(definition, owner, n, node)) return nullptr;
        node.run = node.kind == NameKind::Parameter ? RunParameter : RunName;
    } else if (t == NodeIndex && IsIndexOfLeaf(n) && n->First()->token == TokIdent && !IsLiteral(n->Last()->token)) {
        ++cost;
        const ParseNode* key = n->Last();
        int keyCost = 0;
        if (!(node.left = Compile(definition, owner, key, false, depth + 1, keyCost))) return nullptr;
        if (key->token != TokIdent) cost += keyCost;
        if (!NameNode(definition, owner, n->First(), node)) return nullptr;
        node.run = RunElement;
    } else if (IsMemberOfLeaf(n) && (n->First()->token == TokThis ||
                                     (n->First()->token == TokIdent && NameNode(definition, owner, n->First(), node)))) {
        ++cost;
        node.name = n->First();
        node.run = RunMember;
    } else if ((t == TokAmpAmp || t == TokBarBar) && n->count == 2) {
        if (!top) return nullptr;  // a truth value: only at the top, or under another && or ||
        if (!(node.left = Compile(definition, owner, n->First(), true, depth + 1, cost)) ||
            !(node.right = Compile(definition, owner, n->Last(), true, depth + 1, cost)))
            return nullptr;
        node.run = t == TokAmpAmp ? RunLogical<true> : RunLogical<false>;
        node.boolean = true;
    } else if (IsFramelessOperator(t) && n->count == 2 && (top || !IsComparison(t))) {
        const ParseNode* right = n->Last();
        const bool literal = IsNumberLiteral(right->token);
        if (!(node.left = Compile(definition, owner, n->First(), false, depth + 1, cost))) return nullptr;
        if (literal) {
            ++cost;
            node.number = right->number;
        } else if (!(node.right = Compile(definition, owner, right, false, depth + 1, cost))) {
            return nullptr;
        }
        node.run = OperatorFunction(t, literal);
        node.boolean = IsComparison(t);
    } else {
        return nullptr;
    }
    codeNodes.push_back(node);
    return &codeNodes.back();
}

// CodeOf for an expression whose code is not at hand.
[[gnu::noinline]] const CodeNode* NewCode(const ParseNode* n, const ParseNode* definition, const FunctionObject* owner) {
    if (codeShape != treeShape) {  // earlier nodes belong to expressions no longer checked against this shape
        codeNodes.clear();
        codeShape = treeShape;
    }
    n->codeCheck = treeShape;
    n->codeOf = definition;
    n->code = nullptr;
    if (codeNodes.size() >= kCodeLimit) return nullptr;
    int cost = 0;
    if (const CodeNode* code = Compile(definition, owner, n, true, 0, cost)) {
        const_cast<CodeNode*>(code)->cost = cost;
        n->code = code;
    }
    return static_cast<const CodeNode*>(n->code);
}

// The code of a frameless expression for frames of `definition`; null when it has none.
[[gnu::always_inline]] inline const CodeNode* CodeOf(const ParseNode* n, const ParseNode* definition,
                                                     const FunctionObject* owner) {
    if (n->codeCheck == treeShape && n->codeOf == definition) return static_cast<const CodeNode*>(n->code);
    return NewCode(n, definition, owner);
}

// The expression of a body that is one return statement; null for other bodies.
const ParseNode* ReturnedExpression(const ParseNode* body) {
    while (body->token == NodeBlock && body->count == 1) body = body->First();
    return body->token == TokReturn ? body->First() : nullptr;
}

// The value a call gives when the body returns the number code's value.
ScriptValue* CodeValue(double d, bool boolean) {
    return boolean ? Bool(d != 0.0) : std::isnan(d) ? NewNaN() : NewNumberInline(d);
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

class Machine {
public:
    Machine(EvalContext& context) : ctx(context) {}
    int Run(ScriptValue*& result);

private:
    EvalContext& ctx;
    bool finished = false;
    ScriptValue* final = nullptr;

    EvalFrame* Top() const { return ctx.frames.back(); }
    EvalFrame* Parent(const EvalFrame* f) const;
    bool Push(EvalFrame* parent, const ParseNode* node, bool reference = false);
    bool PushFrame(EvalFrame* parent, const ParseNode* node, bool reference = false);
    bool QuickCall(EvalFrame* parent, const ParseNode* node, bool& ok);
    bool StringCall(EvalFrame* parent, const ParseNode* node, FunctionObject* method);
    ScriptValue* InlineCall(EvalFrame* parent, FunctionObject* fn, const ParseNode* e, const ParseNode* list);
    ScriptValue* ReturnedNumber(EvalFrame* parent, FunctionObject* fn, const ParseNode* e, ArrayObject* args,
                                ScriptObject* receiver);
    ScriptValue* LeadingReturns(EvalFrame& call, const ParseNode* body, const ParseNode*& from);
    ScriptValue* QuickBody(EvalFrame* parent, FunctionObject* fn, const ParseNode* body, ArrayObject* args,
                           ScriptObject* receiver, const ParseNode*& from);
    bool CallFrameFrom(EvalFrame* parent, const ParseNode* node, ScriptValue* callee, ScriptObject* receiver,
                       ArrayObject* args, const ParseNode* next, int position, int step);
    bool Statement(EvalFrame* parent, const ParseNode* node);
    // After a part of f ran with `depth` frames: true when it needed no frame and the slice goes on, so
    // that f goes on in this step (after a return f may be gone: then false).
    bool InPlace(const EvalFrame* f, size_t depth) const {
        return !finished && ctx.frames.size() == depth && Top() == f && ctx.budget >= 1 && textWork < kBytesPerStep;
    }
    bool QuickAssignment(EvalFrame* parent, const ParseNode* node, bool& ok);
    bool NumberInPlace(EvalFrame* parent, const ParseNode* node, const ParseNode* e);
    bool NumberKey(EvalFrame* f, const ParseNode* keyNode, int64_t& k);
    ScriptValue* QuickValue(EvalFrame* f, const ParseNode* n);
    void ReturnWith(ScriptValue* value);
    void Finish(EvalFrame* f, ScriptValue* value);
    void Pop();
    int Fail(const EvalFrame* f);

    // Each returns false on a run-time error.
    bool Step(EvalFrame* f);
    ScriptValue* LeafValue(EvalFrame* f, const ParseNode* n);
    bool Sequence(EvalFrame* f);
    bool Identifier(EvalFrame* f);
    bool Member(EvalFrame* f);
    bool Call(EvalFrame* f);
    bool New(EvalFrame* f);
    bool BeginCall(EvalFrame* f, FunctionObject* fn, ArrayObject* args, ScriptValue* receiver, bool construct);
    bool PushOperand(EvalFrame* f);
    bool Arithmetic(EvalFrame* f);
    bool FinishWithOperator(EvalFrame* f, ScriptValue* left, ScriptValue* right);
    bool TextReady(EvalFrame* f, ScriptValue* left, ScriptValue* right);
    void EndText(EvalFrame* f);
    ScriptValue* FramelessValue(EvalFrame* f, const ParseNode* n);
    bool OperandOf(EvalFrame* f, const ParseNode* n, Operand& o);
    bool RunCode(EvalFrame* f, const ParseNode* n, double& r, bool& boolean);
    // RunCode, without the call for an expression found to have no code.
    bool TryCode(EvalFrame* f, const ParseNode* n, double& r, bool& boolean) {
        return !(n->codeCheck == treeShape && !n->code) && RunCode(f, n, r, boolean);
    }
    void LeafOperand(EvalFrame* f, const ParseNode* n, Operand& o);
    ScriptValue* MemberOfLeafValue(EvalFrame* f, const ParseNode* n, bool reference);
    ScriptValue* IndexOfLeafValue(EvalFrame* f, const ParseNode* n, ScriptValue* key = nullptr);
    ScriptValue* IndexKey(EvalFrame* f, const ParseNode* keyNode);
    bool NumberElement(EvalFrame* f, const ParseNode* arrayNode, const ScriptValue* key, double& d);
    bool Comparison(EvalFrame* f);
    bool Logical(EvalFrame* f);
    bool Bitwise(EvalFrame* f);
    bool Unary(EvalFrame* f);
    bool Branch(EvalFrame* f);
    bool While(EvalFrame* f);
    bool For(EvalFrame* f);
    bool ForIn(EvalFrame* f);
    bool With(EvalFrame* f);
    bool Var(EvalFrame* f);
    bool Assignment(EvalFrame* f);
    bool Native(EvalFrame* f);
    bool Return(EvalFrame* f);
    bool BreakOrContinue(EvalFrame* f);

    template <typename Ask>
    ScriptValue* FromWithObjects(Ask ask);
    ScriptValue* Resolve(EvalFrame* f, const ParseNode* id);
    ScriptValue* ResolveInScopes(EvalFrame* f, const ParseNode* id);
    [[gnu::noinline]] ScriptValue* WithValue(std::string_view name);
    ScriptValue* CellValue(EvalFrame* f, const ParseNode* id);
    ScriptValue* AssignName(EvalFrame* f, const ParseNode* id, ScriptValue* value, TokenCode op);
    ScriptValue* ReadMember(EvalFrame* f, ScriptValue* object, const std::string& name, bool numericKey, bool& ok);
    ScriptObject* Wrap(EvalFrame* f, ScriptValue* v);
    FunctionObject* StringMethod(EvalFrame* f, const ParseNode* member);
    LocalsObject* Locals(EvalFrame* f);
    void Declare(EvalFrame* f, const ParseNode* id);
    bool AssignLoopName(EvalFrame* f, const std::string& name, bool first);
    void EndWith(ScriptValue* value);
};

EvalFrame* Machine::Parent(const EvalFrame* f) const {
    for (size_t i = ctx.frames.size(); i-- > 1;)
        if (ctx.frames[i] == f) return ctx.frames[i - 1];
    return nullptr;
}

// The parent's next operand.
void Store(EvalFrame* parent, ScriptValue* v) {
    if (!parent->operand1) Replace(parent->operand1, v);
    else if (!parent->operand2) Replace(parent->operand2, v);
    else Discard(v);
}

// The value of a frameless expression, held for the caller; null when it fails, and a frame then
// evaluates it again and reports the error. Every node counts as a push.
ScriptValue* Machine::FramelessValue(EvalFrame* f, const ParseNode* n) {
    Operand o;
    bool boolean;
    if (!IsLeaf(n->token) && TryCode(f, n, o.number, boolean))
        return boolean ? Bool(o.number != 0.0) : Held(std::isnan(o.number) ? NewNaN() : NewNumberInline(o.number));
    if (!OperandOf(f, n, o)) return nullptr;
    return o.value ? o.value : Held(NewNumberInline(o.number));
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

// Runs the number code of n for f: true with the value in r (a comparison at the top gives 1 or 0 and
// sets boolean); false when the expression has no code or is left to the ordinary way this time.
bool Machine::RunCode(EvalFrame* f, const ParseNode* n, double& r, bool& boolean) {
    if (ctx.frames.empty() || Top()->with) return false;
    const ParseNode* definition = nullptr;
    const FunctionObject* owner = nullptr;  // whose declared names are the slots of the locals
    if (f->function) {
        if (LocalsObject* locals = f->locals) {
            if (locals->CellCount()) return false;  // names eval text declared
            owner = locals->Function();
        } else if (f->arguments && f->arguments->NamedBy() == f->function->definition) {
            owner = f->function;
        }
        if (!owner || !(definition = owner->definition)) return false;
    }
    const CodeNode* code = CodeOf(n, definition, owner);
    if (!code || (!f->function && ((f->thisObject && f->thisObject != f->global) || !IsWindow(f->global))))
        return false;
    CodeRun run{f, definition, false};
    r = code->run(code, run);
    if (run.failed) {
        if (++code->misses >= kMostMisses) n->code = nullptr;
        return false;
    }
    code->misses = 0;
    boolean = code->boolean;
    ctx.budget -= code->cost;
    return true;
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

// a.b with a leaf on the left, held for the caller: the value read, or in reference mode the object
// (the name goes to the frame). Null when the left side is no object.
// OwnCell for a name that remembers no cell of this object.
PropertyCell* FindOwnCell(ScriptObject* object, const ParseNode* name) {
    if (object->IsBuiltin()) return nullptr;
    PropertyCell* cell = object->FindCell(name->Name());
    return cell ? Remember(name, object, cell) : nullptr;
}

// A plain object (no built-in or host object) answers a name from its own cells first.
[[gnu::always_inline]] inline PropertyCell* OwnCell(ScriptObject* object, const ParseNode* name) {
    return Recalled(name, object) ? name->cell : FindOwnCell(object, name);
}

ScriptValue* Machine::MemberOfLeafValue(EvalFrame* f, const ParseNode* n, bool reference) {
    ScriptValue* leaf = LeafValue(f, n->First());
    if (!reference && leaf->IsObject())
        if (PropertyCell* cell = OwnCell(static_cast<ScriptObject*>(leaf), n->Last())) return Held(cell->value);
    if (!reference && leaf->IsString() && n->Last()->Name() == "length") {  // the wrapper's own cell
        ScriptValue* length = Held(NewNumberInline(double(static_cast<StringValue*>(leaf)->Text().size())));
        Discard(leaf);
        return length;
    }
    Retain(leaf);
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

// True when the expression is evaluated without a frame of its own (a leaf, a.b of a leaf, operators over them).
inline bool IsQuick(const ParseNode* n) {
    return IsLeaf(n->token) ||
           ((n->token == NodeMember || n->token == NodeIndex || IsFramelessOperator(n->token)) && IsFramelessNode(n));
}

// The value of an expression IsQuick accepts, held for the caller; null when it fails (the budget is then
// as before, and a frame evaluates the expression again to report the error).
ScriptValue* Machine::QuickValue(EvalFrame* f, const ParseNode* n) {
    const int budget = ctx.budget;
    ScriptValue* v = FramelessValue(f, n);
    if (!v) ctx.budget = budget;
    return v;
}

// A statement run for the parent (a block, a loop, an if). A block of one statement is that statement.
// An if whose condition and a return or an
// assignment to a name whose value need no frame are done at once, counted as the pushes they
// stand for; the branch an if takes is such a statement too. Other statements get a frame. After a
// return the parent may be gone.
bool Machine::Statement(EvalFrame* parent, const ParseNode* node) {
    while (node) {
        const TokenCode t = node->token;
        if (t == NodeBlock && node->count == 1) {  // its value is its statement's
            node = node->First();
            continue;
        }
        if (t == TokIf) {
            const ParseNode* condition = node->First();
            ScriptValue* v = condition && IsQuick(condition) ? QuickValue(parent, condition) : nullptr;
            if (!v) break;
            --ctx.budget;
            const bool go = v->ToBoolean();
            Release(v);
            node = node->Child(go ? 1 : 2);
            if (node && node->token == TokElse) node = node->First();
            if (!node) return true;
            continue;
        }
        if (t == TokReturn) {
            const ParseNode* e = node->First();
            ScriptValue* v = nullptr;
            if (e && !IsQuick(e) && IsSequence(parent->node->token) && parent->step == 1) {
                // The block returns the value once it arrives (see Sequence), counted as the return's push.
                if (!Push(parent, e)) return false;
                --ctx.budget;
                parent->step = kAwaitReturn;
                return true;
            }
            if (e && (!IsQuick(e) || !(v = QuickValue(parent, e)))) break;
            --ctx.budget;
            ReturnWith(v);
            Release(v);
            return true;
        }
        if ((t == TokAssign || t == NodePostInc || t == NodePostDec || t == NodePreInc || t == NodePreDec) &&
            node->First()) {
            bool ok = true;
            if (QuickAssignment(parent, node, ok)) return ok;
        }
        break;
    }
    return Push(parent, node);
}

// An assignment statement to a name, to o.name of a plain object or to a[k] of a script array, with a
// value that needs no frame, done at once; the object and the key are taken only when a cell holds
// them and nobody is asked on the way, otherwise a frame of the assignment takes the value on. False
// when the statement is left to a frame as it is; else ok tells whether it succeeded.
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

bool Machine::QuickAssignment(EvalFrame* parent, const ParseNode* node, bool& ok) {
    const TokenCode t = node->token;
    const ParseNode* target = node->First();
    const bool name = target->token == TokIdent;
    const bool member = IsMemberOfLeaf(target);
    if (!name && !member && !IsIndexOfLeaf(target)) return false;
    const bool increment = t != TokAssign;
    const ParseNode* e = increment ? nullptr : node->Child(1);
    if (name && (increment || (e && IsQuick(e))) && NumberInPlace(parent, node, e)) return true;
    ScriptValue* v = increment ? IncrementStep(t) : e && IsQuick(e) ? QuickValue(parent, e) : nullptr;
    if (!v) return false;
    ScriptValue* r = nullptr;
    bool taken = true;  // the target was found without a frame
    if (name) {
        r = Held(AssignName(parent, target, v, t));
    } else if (member) {
        ScriptValue* leaf = CellValue(parent, target->First());
        taken = leaf && leaf->IsObject() && !leaf->IsBuiltin();
        if (taken) {
            auto* object = static_cast<ScriptObject*>(Held(leaf));
            PropertyCell* cell = OwnCell(object, target->Last());
            r = Held(cell ? CombineInto(cell->value, v, t) : object->Put(target->Last()->Text(), v, t, !increment));
            Release(object);
        }
    } else {
        ScriptValue* object = CellValue(parent, target->First());
        ArrayObject* array = nullptr;
        int64_t element = 0;
        if (object && NumberKey(parent, target->Last(), element)) array = ElementArray(object, element);
        taken = array != nullptr;
        if (taken) {
            Retain(array);
            r = Held(array->PutElement(static_cast<uint32_t>(element), v, t, !increment));
            Release(array);
        }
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

bool Machine::Push(EvalFrame* parent, const ParseNode* node, bool reference) {
    if (!node) return false;  // a part missing from the tree: the parent fails with a run-time error
    if (!reference && IsLeaf(node->token)) {  // evaluated at once, counted as a push
        --ctx.budget;
        Store(parent, LeafValue(parent, node));
        return true;
    }
    if (reference && IsMemberOfLeaf(node)) {
        if (ScriptValue* object = MemberOfLeafValue(parent, node, true)) {
            ctx.budget -= 2;
            Store(parent, object);
            Release(object);
            return true;
        }
    } else if (!reference && (node->token == NodeMember || node->token == NodeIndex || IsFramelessOperator(node->token)) &&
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
    }
    return PushFrame(parent, node, reference);
}

// A frame for the node, with the parent's scope.
[[gnu::always_inline]] inline bool Machine::PushFrame(EvalFrame* parent, const ParseNode* node, bool reference) {
    if (ctx.frames.size() >= kMaxFrames) return false;
    EvalFrame* f = AllocFrame();
    f->function = parent->function;
    f->thisObject = parent->thisObject;
    f->locals = parent->locals;
    f->arguments = parent->arguments;
    f->with = parent->with;
    f->global = parent->global;
    f->node = node;
    f->referenceMode = reference;
    ctx.frames.push_back(f);
    --ctx.budget;
    return true;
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
    PrintNode(f->node, text, sizeof text);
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
    case TokString: return NewString(n->Text());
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

bool Machine::Sequence(EvalFrame* f) {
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
            Finish(f, f->callBody ? Undefined() : f->operand1);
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

// Asks the with objects from the innermost out (an object met twice in a row once) until one answers.
template <typename Ask>
// Every frame passed and object asked is charged: inside deep recursion within with statements a
// name passes them all.
ScriptValue* Machine::FromWithObjects(Ask ask) {
    const ScriptObject* previous = nullptr;
    for (size_t i = ctx.frames.size(); i-- > 0;) {
        ScriptObject* with = ctx.frames[i]->with;
        if (!with) break;
        textWork += kBytesPerFramePassed;
        if (with == previous) continue;
        previous = with;
        textWork += kTextBytesPerValue;
        if (ScriptValue* v = ask(with)) return v;
    }
    return nullptr;
}

// The slot of the argument a name stands for, while the arguments answer their parameter names
// without cells (named is then true); null when the name is no parameter given an argument. An
// identifier remembers which parameter of which definition it names: it only ever runs with the
// arguments of calls of that definition (its own body, or an eval run during one of them). A name that
// is no parameter remembers whether it names one of the common methods an argument list answers.
constexpr int32_t kNoParameter = -1;  // and no common method
constexpr int32_t kCommonMethodName = -2;

void RememberParameter(const ParseNode* definition, const ParseNode* id) {
    int position = kNoParameter;
    std::string_view parameter;
    for (int n = 1; position < 0 && FunctionObject::ParameterNameOf(definition, n, parameter); ++n)
        if (parameter == id->Name()) position = n - 1;
    if (position < 0 && ScriptObject::CommonMethod(id->Name())) position = kCommonMethodName;
    id->parameterOf = definition;
    id->parameter = position;
}

// The slot of the locals that the identifier names, declared or not; null when its function declares
// no such name. An identifier remembers its slot in the declared names of a definition: it only ever
// runs with the locals of calls of that definition (its own body, or an eval run during one of them).
[[gnu::noinline]] void RememberLocal(LocalsObject* locals, const ParseNode* id) {
    id->localOf = locals->Definition();
    id->local = locals->SlotOf(id->Name());
}

[[gnu::always_inline]] inline ScriptValue** LocalSlot(LocalsObject* locals, const ParseNode* id) {
    if (id->localOf != locals->Definition()) RememberLocal(locals, id);
    return locals->Slot(id->local);
}

inline ScriptValue** ParameterSlot(ArrayObject* arguments, const ParseNode* id, bool& named) {
    const ParseNode* definition = arguments->NamedBy();
    named = definition != nullptr;
    if (!definition) return nullptr;
    if (id->parameterOf != definition) RememberParameter(definition, id);
    return arguments->ArgumentSlot(id->parameter);
}

// The value of `this` or of a name that a cell holds and that is found without asking anybody (no with
// object, prototype, built-in name or host on the way); null otherwise.
ScriptValue* Machine::CellValue(EvalFrame* f, const ParseNode* id) {
    if (id->token == TokThis) return f->thisObject ? f->thisObject : f->global;
    if (id->token != TokIdent || (!ctx.frames.empty() && Top()->with)) return nullptr;
    if (f->function) {
        const std::string_view name = id->Name();
        // The scope's cell of the name; answered when the scope answers it otherwise (a prototype or a
        // built-in method).
        auto cellOf = [name](ScriptObject* scope, bool& answered) -> ScriptValue* {
            if (PropertyCell* cell = scope->FindCell(name)) return cell->value;
            answered = scope->PlainGet(name) != nullptr;
            return nullptr;
        };
        bool answered = false;
        if (f->locals) {
            if (ScriptValue** slot = LocalSlot(f->locals, id)) {
                if (*slot) return *slot;
            } else if (!f->locals->CellCount()) {  // no own cells and no prototype: the common methods
                if (ScriptObject::CommonMethod(name)) return nullptr;
            } else if (ScriptValue* v = cellOf(f->locals, answered); v || answered) {
                return v;
            }
        }
        if (f->arguments) {
            bool named = false;
            if (ScriptValue** slot = ParameterSlot(f->arguments, id, named)) return *slot;
            if (named) {
                if (id->parameter != kNoParameter && ScriptObject::CommonMethod(name)) return nullptr;
            } else if (ScriptValue* v = cellOf(f->arguments, answered); v || answered) {
                return v;
            }
        }
        if (f->thisObject)
            if (ScriptValue* v = cellOf(f->thisObject, answered); v || answered) return v;
    } else if (f->thisObject && f->thisObject != f->global) {
        return nullptr;
    }
    PropertyCell* cell = GlobalCell(f->global, id);
    return cell ? cell->value : nullptr;
}

[[gnu::noinline]] ScriptValue* GetByName(ScriptObject* object, std::string_view name) {
    return object->Get(std::string(name));
}

// The value of a name. A local or a parameter of the running call that the identifier knows (no with
// object, no local of other names before the arguments) is read from its slot at once.
[[gnu::always_inline]] inline ScriptValue* Machine::Resolve(EvalFrame* f, const ParseNode* id) {
    if (f->function && !ctx.frames.empty() && !Top()->with) {
        if (LocalsObject* locals = f->locals) {
            if (ScriptValue** slot = LocalSlot(locals, id)) {
                if (*slot) return *slot;
            } else if (locals->CellCount()) {
                return ResolveInScopes(f, id);  // names eval text declared
            }
        }
        if (f->arguments && id->parameterOf && id->parameterOf == f->arguments->NamedBy())
            if (ScriptValue** slot = f->arguments->ArgumentSlot(id->parameter)) return *slot;
    }
    return ResolveInScopes(f, id);
}

ScriptValue* Machine::ResolveInScopes(EvalFrame* f, const ParseNode* id) {
    const std::string_view name = id->Name();
    if (!ctx.frames.empty() && Top()->with)  // FromWithObjects asks nobody otherwise
        if (ScriptValue* v = WithValue(name)) return v;
    if (f->function) {
        if (f->locals)
            if (ScriptValue* v = f->locals->LocalGet(name)) return v;
        if (f->arguments) {
            bool named = false;
            if (ScriptValue** slot = ParameterSlot(f->arguments, id, named)) return *slot;
            if (ScriptValue* v = !named                            ? f->arguments->PlainGet(name)
                                 : id->parameter != kNoParameter ? ScriptObject::CommonMethod(name)
                                                                 : nullptr)
                return v;
        }
        if (f->thisObject)
            if (ScriptValue* v = f->thisObject->PlainGet(name)) return v;
    } else if (f->thisObject && f->thisObject != f->global) {
        if (ScriptValue* v = GetByName(f->thisObject, name)) return v;
    }
    if (PropertyCell* cell = GlobalCell(f->global, id)) return cell->value;
    if (f->global)
        if (ScriptValue* v = GetByName(f->global, name)) return v;
    return Null();
}

// The answer of the with objects to a name: kept out of Resolve, whose common ways need no string.
ScriptValue* Machine::WithValue(std::string_view name) {
    const std::string text(name);
    return FromWithObjects([&](ScriptObject* with) { return with->Get(text); });
}

ScriptValue* Machine::AssignName(EvalFrame* f, const ParseNode* id, ScriptValue* value, TokenCode op) {
    if (ctx.frames.empty() || !Top()->with) {  // nothing to ask before the locals, or the global
        if (!f->function) {
            if (PropertyCell* cell = GlobalCell(f->global, id)) return CombineInto(cell->value, value, op);
        } else if (f->locals) {
            if (ScriptValue** slot = LocalSlot(f->locals, id); slot && *slot) return CombineInto(*slot, value, op);
        }
    }
    const std::string name = id->Text();
    if (ScriptValue* r = FromWithObjects([&](ScriptObject* with) { return with->Put(name, value, op, false); }))
        return r;
    if (f->function) {
        for (ScriptObject* scope : {static_cast<ScriptObject*>(f->locals), f->thisObject})
            if (scope)
                if (ScriptValue* r = scope->Put(name, value, op, false)) return r;
        if (f->arguments) {
            bool named = false;
            if (ScriptValue** slot = ParameterSlot(f->arguments, id, named)) return CombineInto(*slot, value, op);
            if (!named)
                if (ScriptValue* r = f->arguments->Put(name, value, op, false)) return r;
        }
    }
    if (PropertyCell* cell = GlobalCell(f->global, id)) return CombineInto(cell->value, value, op);
    return f->global ? f->global->Put(name, value, op, op == TokAssign) : nullptr;
}

// An assignment of a number or an increment, to a name whose slot or global cell holds a number
// nobody else holds: the number changes in place, as CombineInto would leave it. False when that is
// not the case (nothing done).
bool Machine::NumberInPlace(EvalFrame* parent, const ParseNode* node, const ParseNode* e) {
    if (ctx.frames.empty() || Top()->with) return false;
    const ParseNode* target = node->First();
    ScriptValue** slot = nullptr;
    if (!parent->function) {
        if (PropertyCell* cell = GlobalCell(parent->global, target)) slot = &cell->value;
    } else if (parent->locals) {
        slot = LocalSlot(parent->locals, target);
    }
    ScriptValue* old = slot ? *slot : nullptr;
    if (!old || !old->number || old->immortal || old->refs != 1) return false;
    auto* n = static_cast<NumberValue*>(old);
    ScriptValue* result = n;
    if (e) {
        const int budget = ctx.budget;
        double d;
        bool boolean;
        if (!TryCode(parent, e, d, boolean)) return false;
        if (boolean || std::isnan(d)) {  // a boolean or NaN value is stored as a value of its own
            ctx.budget = budget;
            return false;
        }
        n->value = d;
        n->nan = false;
    } else {
        if (n->nan) return false;
        const TokenCode t = node->token;
        const double a = n->value;
        n->value = t == NodePostInc || t == NodePreInc ? a + 1 : a - 1;
        if (t == NodePostInc || t == NodePostDec) result = NewNumberInline(a);  // the old value
    }
    --ctx.budget;
    Store(parent, result);
    return true;
}

bool Machine::Identifier(EvalFrame* f) {
    if (f->referenceMode) {
        f->name = f->node->Text();
        Finish(f, nullptr);
        return true;
    }
    Finish(f, Resolve(f, f->node));
    return true;
}

// For s.name(...) with a string in a cell (see CellValue): the method a wrapper of s would give
// when it is one of the plain string methods, which then runs on s itself; else null. Under a window
// the wrapper's constructor is always the built-in String (the window answers its built-in names
// itself), so the method is its prototype's.
FunctionObject* Machine::StringMethod(EvalFrame* f, const ParseNode* member) {
    if (!IsWindow(f->global) || member->Last()->Name() == "length") return nullptr;  // length: the wrapper's own
    ScriptValue* text = CellValue(f, member->First());
    if (!text || !text->IsString()) return nullptr;
    ScriptValue* v = PrototypeOf(3)->Get(member->Last()->Text());
    FunctionObject* method = v ? v->AsFunction() : nullptr;
    if (method && IsPlainStringMethod(method->nativeId)) return method;
    Discard(v);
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

// Calls: the callee, then the arguments one by one, then the body on a new frame.
bool Machine::Call(EvalFrame* f) {
    const ParseNode* calleeNode = f->node->First();
    const ParseNode* list = f->node->Child(1);
    switch (f->step) {
    case 0:
        if (!list) return false;
        if (FunctionObject* method = IsMemberOfLeaf(calleeNode) ? StringMethod(f, calleeNode) : nullptr) {
            ctx.budget -= 2;  // o.name and its object
            Replace(f->callee, method);
            Replace(f->receiver, CellValue(f, calleeNode->First()));  // the string itself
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
    case 1: {
        if (!f->operand1) return false;
        if (calleeNode->token == NodeMember || calleeNode->token == NodeIndex) {
            bool ok = true;
            PropertyCell* cell = calleeNode->token == NodeMember && f->operand1->IsObject()
                                     ? OwnCell(static_cast<ScriptObject*>(f->operand1), calleeNode->Last())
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

// What the body's frame of a quick call reads the names through.
void ScopeOfCall(EvalFrame& call, const EvalFrame* parent, FunctionObject* fn, ArrayObject* args, ScriptObject* receiver) {
    call.function = fn;
    call.thisObject = receiver;
    call.arguments = args;
    call.global = fn->scope ? fn->scope : parent->global;
}

// The return of a statement that is one, or the then branch of an if without else that is one.
const ParseNode* ReturnStatement(const ParseNode* s) {
    while (s && s->token == NodeBlock && s->count == 1) s = s->First();
    return s && s->token == TokReturn ? s : nullptr;
}

// A body's frame starts with the statement LeadingReturns left it.
void GoOnFrom(EvalFrame* b, const ParseNode* body, const ParseNode* from) {
    if (body->token != NodeBlock || from == body->First()) return;
    b->step = 1;
    b->child = from;
}

// A call of a script function that a cell holds (a name as CellValue finds it, or o.name of a plain
// object held so, as its own cell), with arguments that need no frames: the arguments are evaluated
// at once and the body runs on a frame that gives the parent the call's value (callBody), without a
// frame of the call; counted as the pushes it stands for. Where the call would fail or go deeper than
// the frame stack allows, a frame of the call takes over what is done, so that it reports the error as
// before. False when the call is left to a frame as it is.
bool Machine::QuickCall(EvalFrame* parent, const ParseNode* node, bool& ok) {
    const ParseNode* calleeNode = node->First();
    const ParseNode* list = node->Child(1);
    if (!list || parent->with || parent->node->token == TokNew) return false;
    const bool method = calleeNode->token == NodeMember && calleeNode->count == 2 &&
                        calleeNode->Last()->token == TokIdent && IsQuick(calleeNode->First());
    if (!method && calleeNode->token != TokIdent) return false;
    for (const ParseNode* c = list->First(); c; c = c->Next())
        if (!IsQuick(c)) return false;
    if (method && list->count <= 2)
        if (FunctionObject* stringMethod = StringMethod(parent, calleeNode)) return StringCall(parent, node, stringMethod);
    ScriptValue* callee = nullptr;
    // o of o.name(...): a plain object whose own cell, or its constructor's plain prototype's, holds the method
    ScriptObject* receiver = nullptr;
    const int budget = ctx.budget;
    if (method) {
        const ParseNode* objectNode = calleeNode->First();
        const bool leaf = IsLeaf(objectNode->token);
        ScriptValue* object = leaf ? CellValue(parent, objectNode) : QuickValue(parent, objectNode);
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
    if (!body) {
        ctx.budget = budget;
        Release(receiver);
        Release(callee);
        return false;
    }
    const ParseNode* returned = ReturnedExpression(body);
    if (ScriptValue* value = InlineCall(parent, fn, returned, list)) {
        ctx.budget -= method ? 3 : 1;
        Store(parent, value);
        Release(receiver);
        Release(callee);
        return true;
    }
    ArrayObject* args = NewArguments();
    args->NameArguments(fn);
    ctx.budget -= method ? 3 : 1;  // the frame of the call, and o.name with its object
    int position = 0;
    const ParseNode* failed = nullptr;
    for (const ParseNode* c = list->First(); c && !failed; c = c->Next(), ++position) {
        ScriptValue* v = QuickValue(parent, c);
        if (!v) {
            failed = c;
            break;
        }
        AddArgument(args, fn, position, v);
        Release(v);
    }
    ScriptValue* value = nullptr;
    const ParseNode* from = nullptr;  // the statement the body's frame starts with
    if (failed || ctx.frames.size() + 1 >= kMaxFrames) {
        ok = CallFrameFrom(parent, node, callee, receiver, args, failed, position, failed ? 3 : 5);
        ReleaseArguments(args);
    } else if ((value = ReturnedNumber(parent, fn, returned, args, receiver))) {
        Store(parent, value);
        ReleaseArguments(args);
    } else if ((value = QuickBody(parent, fn, body, args, receiver, from))) {
        Store(parent, value);
        Release(value);
        ReleaseArguments(args);
    } else if ((ok = PushFrame(parent, body))) {
        EvalFrame* b = Top();  // a new frame owns nothing yet
        GoOnFrom(b, body, from);
        b->callBody = true;
        b->function = fn;
        b->thisObject = receiver;
        b->locals = nullptr;
        b->arguments = args;  // takes over the reference of args
        b->global = fn->scope ? fn->scope : parent->global;  // the parent's is borrowed: it outlives b
        Retain(fn);
        Retain(receiver);
        b->owned = kOwnFunction | kOwnThis | kOwnLocals | kOwnArguments;
        if (fn->scope) {
            Retain(fn->scope);
            b->owned |= kOwnGlobal;
        }
    } else {
        ReleaseArguments(args);
    }
    Release(receiver);
    Release(callee);
    return true;
}

// s.name(a, b) with a plain string method found by StringMethod and quick arguments: the method runs
// on s at once, counted as the pushes of the call, the member, its object and the method. False when
// an argument fails (nothing done: a frame of the call evaluates them again and reports it).
bool Machine::StringCall(EvalFrame* parent, const ParseNode* node, FunctionObject* method) {
    const int budget = ctx.budget;
    ScriptValue* arguments[2] = {};
    int n = 0;
    for (const ParseNode* c = node->Child(1)->First(); c; c = c->Next())
        if (!(arguments[n++] = QuickValue(parent, c))) break;
    ScriptValue* text = n == int(node->Child(1)->count) && (n == 0 || arguments[n - 1])
                            ? CellValue(parent, node->First()->First())
                            : nullptr;
    if (text && !text->IsString()) text = nullptr;
    ScriptValue* v = text ? CallPlainStringMethod(method->nativeId, static_cast<StringValue*>(text), arguments[0], arguments[1])
                          : nullptr;
    Retain(v);
    for (ScriptValue* a : arguments) Release(a);
    if (!text) {
        ctx.budget = budget;
        return false;
    }
    ctx.budget -= 4;
    Store(parent, v ? v : Undefined());
    Release(v);
    return true;
}

// A call whose body returns a number expression over its parameters (e) and whose arguments are number
// expressions: the arguments as doubles bound to the parameters, the body's code run on them, without
// argument lists or frames (counted as the pushes they stand for, but the call's own). Null when the
// call is not such a one this time.
ScriptValue* Machine::InlineCall(EvalFrame* parent, FunctionObject* fn, const ParseNode* e, const ParseNode* list) {
    constexpr int kMost = 8;
    if (!e || !fn->definition || list->count > kMost) return nullptr;
    const CodeNode* code = CodeOf(e, fn->definition, fn);
    if (!code) return nullptr;
    static EvalFrame none;  // the body's frame has nothing else the code reads
    double arguments[kMost];
    CodeRun run{&none, fn->definition, false, arguments, 0};
    const int budget = ctx.budget;
    bool boolean = false;
    for (const ParseNode* c = list->First(); c; c = c->Next())
        if (!TryCode(parent, c, arguments[run.count++], boolean) || boolean) {
            ctx.budget = budget;
            return nullptr;
        }
    const double d = code->run(code, run);
    if (run.failed) {
        ctx.budget = budget;
        return nullptr;
    }
    ctx.budget -= code->cost + 2;
    return CodeValue(d, code->boolean);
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
    from = body->token == NodeBlock ? body->First() : body;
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
        ScriptValue* v = e && IsQuick(e) ? QuickValue(&call, e) : nullptr;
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

// A frame of the call going on at this step (3: from the argument `next`, 5: the body) with what a
// quick call has done so far.
bool Machine::CallFrameFrom(EvalFrame* parent, const ParseNode* node, ScriptValue* callee, ScriptObject* receiver,
                            ArrayObject* args, const ParseNode* next, int position, int step) {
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
        } else if (fn->nativeId == kFirstConstructor + 6) {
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
    } else {
        Retain(thisObject);
        Retain(global);
        f->step = kAwaitBody;
        f->returned = false;
        Replace(f->operand1, nullptr);
        Replace(f->operand2, nullptr);
        LocalsObject* locals = fn->nativeId == 1023 ? Locals(f) : nullptr;  // eval shares the caller's
        ok = Push(f, body);
        if (ok) {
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
        Release(thisObject);
        Release(global);
    }
    Release(args);
    Release(receiver);
    return ok;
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

bool Machine::Branch(EvalFrame* f) {
    if (f->step == 0) {
        f->step = 1;
        return f->node->First() && Push(f, f->node->First());
    }
    if (f->step == 1) {
        if (!f->operand1) return false;
        const bool condition = f->operand1->ToBoolean();
        Replace(f->operand1, nullptr);
        const ParseNode* branch = f->node->Child(condition ? 1 : 2);
        if (branch && branch->token == TokElse) branch = branch->First();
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
                if (!Statement(f, statement)) return false;
                if (!InPlace(f, depth)) return true;
            }
        }
        Replace(f->operand1, nullptr);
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
            ran = Statement(f, statement);
            break;
        case 3:
            Replace(f->operand1, nullptr);
            f->step = 4;
            if (next->token == NodeEmpty) continue;
            ran = Statement(f, next);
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

bool Machine::With(EvalFrame* f) {
    if (f->step == 0) {
        f->step = 1;
        return f->node->First() && Push(f, f->node->First());
    }
    if (f->step == 1) {
        ScriptObject* object = ObjectOf(f->operand1);
        if (!object) return false;
        const ParseNode* statement = f->node->Child(1);
        f->step = 2;
        if (!statement) return true;
        Retain(object);
        const bool pushed = Push(f, statement);
        if (pushed) Own(Top(), Top()->with, object, kOwnWith);
        Release(object);
        Replace(f->operand1, nullptr);
        return pushed;
    }
    Finish(f, nullptr);
    return true;
}

// The locals object of the running call, made on first use: the frames of the call share it and
// the frame of its body holds it.
LocalsObject* Machine::Locals(EvalFrame* f) {
    if (f->locals || !f->function) return f->locals;
    size_t body = ctx.frames.size();
    while (body-- > 0 && !(ctx.frames[body]->owned & kOwnFunction)) {
    }
    if (body >= ctx.frames.size()) return nullptr;
    auto* locals = new LocalsObject(ctx.frames[body]->function);
    Own(ctx.frames[body], ctx.frames[body]->locals, locals, kOwnLocals);
    for (size_t i = body + 1; i < ctx.frames.size(); ++i) ctx.frames[i]->locals = locals;
    return locals;
}

void Machine::Declare(EvalFrame* f, const ParseNode* id) {
    if (LocalsObject* locals = Locals(f)) {
        if (ScriptValue** slot = LocalSlot(locals, id)) Replace(*slot, Null());  // as Put stores it
        else locals->Put(id->Text(), Null(), TokAssign, true);
    } else if (f->global) {
        const std::string name = id->Text();
        // A name the global already answers (a cell, or a property the host serves) is left alone.
        ScriptValue* existing = f->global->Get(name);
        if (existing) Discard(existing);
        else f->global->Put(name, Null(), TokAssign, true);
    }
}

bool Machine::Var(EvalFrame* f) {
    if (f->step == 0) {
        const ParseNode* c = f->node->First();
        if (!c) return false;
        f->child = c->token == NodeList ? c->First() : c;
        f->step = 1;
    } else if (!f->operand1) {
        return false;  // an initialiser without value
    }
    Replace(f->operand1, nullptr);
    const bool single = f->node->First()->token != NodeList;
    while (f->child) {
        const ParseNode* item = f->child;
        f->child = single ? nullptr : item->Next();
        if (item->token == TokIdent) {
            Declare(f, item);
            continue;
        }
        if (item->token != TokAssign || !item->First() || item->First()->token != TokIdent) return false;
        Declare(f, item->First());
        return Push(f, item);
    }
    Finish(f, nullptr);
    return true;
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
            Finish(Top(), value ? value : Undefined());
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
    Own(f, f->thisObject, thisObject, kOwnThis);
    Own(f, f->global, global, kOwnGlobal);
    ctx->frames.push_back(f);
    for (const ParseNode* c = node->First(); c; c = c->Next()) {
        if (c->token != TokFunction) continue;
        const ParseNode* name = c->First();
        if (!name || name->token != TokIdent || name->length == 0) break;
        auto* fn = new ScriptFunction(const_cast<ParseNode*>(c), unit);
        if (!global->Put(name->Text(), fn, TokAssign, true)) Discard(fn);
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
}

}  // namespace qvn
