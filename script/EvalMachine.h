// The frame machine's parts that its files share: the frame and argument pools, helpers over nodes and
// values, the names' remembered slots and cells, and the machine itself (the number code's nodes are
// in CodeNodes.h).
// The machine's files are compiled as one unit (script/CMakeLists.txt) and its names keep internal
// linkage, so that its hot paths inline across the files as within one.
#pragma once
#include "CodeNodes.h"
#include "Evaluator.h"
#include "NameTable.h"
#include "Natives.h"
#include "NumberFunctions.h"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace qvn::eval {
namespace {

// How ResumeAt takes up the statement it is given: runs it, goes on after it (it was done), or (any
// other value) pushes its frame, a loop's, at that step.
constexpr int kRunStatement = -1;
constexpr int kAfterStatement = -2;

// The step of a var statement's frame that stands at a declarator, nothing awaited (see VarAt).
constexpr int kVarAt = 2;

// Steps a call frame or new frame shares once the body is running.
constexpr int kAwaitBody = 100;
constexpr int kAwaitDetour = 101;
// A block waiting for the value of a return statement's expression.
constexpr int kAwaitReturn = 102;
// An assignment joining texts a share at a time.
constexpr int kBuildingText = 103;
// A block waiting for the operands of a binary operator its return statement returns.
constexpr int kAwaitLeftOperand = 104;
constexpr int kAwaitRightOperand = 105;
constexpr size_t kFramePoolLimit = 1024;
constexpr size_t kBytesPerStep = kTextBytesPerStep;
constexpr size_t kBytesPerFramePassed = 8;

// Frames and argument lists of finished calls, kept for the next ones.
extern std::vector<EvalFrame*> framePool;
extern std::vector<ArrayObject*> argumentsPool;
constexpr size_t kArgumentsPoolLimit = 256;
// The argument list kept for calls of plain natives (see PlainArguments).
extern ArrayObject* plainArguments;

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
void ReleaseArguments(ArrayObject* args);

// The locals of a new call of fn, recycled ones when there are (count 0).
LocalsObject* NewLocals(FunctionObject* fn);
// Drops a reference to locals; the last one of locals that never had cells keeps them for reuse.
void ReleaseLocals(LocalsObject* locals);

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

void FreeFrame(EvalFrame* f);

[[gnu::always_inline]] inline EvalFrame* AllocFrame() {
    if (framePool.empty()) return new EvalFrame;
    EvalFrame* f = framePool.back();
    framePool.pop_back();
    return f;
}

inline ScriptValue* Held(ScriptValue* v) {
    Retain(v);
    return v;
}

inline ScriptObject* AsObject(ScriptValue* v) { return v && v->IsObject() ? static_cast<ScriptObject*>(v) : nullptr; }

bool IsWindow(const ScriptValue* v);

// A function used as an object: its property object, or its prototype when it has none.
ScriptObject* ObjectOf(ScriptValue* v);

std::string KeyName(const ScriptValue* key);

inline bool IsNumberLiteral(TokenCode t) { return t >= TokDecimal && t <= TokFloat; }

inline bool IsLiteral(TokenCode t) { return (t >= TokDecimal && t <= TokFloat) || t == TokString; }

inline bool IsSequence(TokenCode t) { return t == NodeRoot || t == NodeBlock || t == NodeList || t == NodeParen; }

inline bool IsLeaf(TokenCode t) { return IsLiteral(t) || t == TokIdent || (t >= TokNull && t <= TokThis); }

// ++ subtracts -1, -- subtracts 1 (the '-=' of the cell rules).
inline ScriptValue* IncrementStep(TokenCode t) { return t == NodePostInc || t == NodePreInc ? MinusOne() : One(); }

// a[k] with a leaf on the left and a name, a literal or operators over leaves (a few levels deep) as key.
bool IsIndexOfLeaf(const ParseNode* n);

// The script array whose element the integer key k names (as KeyName names it); null otherwise.
ArrayObject* ElementArray(ScriptValue* object, int64_t k);

// A script array's element by a number key (as KeyName names it), for keys naming an element.
ScriptValue* ElementByNumber(ScriptValue* object, const ScriptValue* key, ArrayObject*& array, uint32_t& element);

bool IsMemberOfLeaf(const ParseNode* n);
// a.b with a quick expression (see IsQuick) on the left.
bool IsMemberOfQuick(const ParseNode* n);

// A binary operator's value (held by nobody); null when it fails.
ScriptValue* OperatorValue(TokenCode t, ScriptValue* left, ScriptValue* right);

// left + right joins texts long enough to be built a share at a time (by the operator's frame).
bool IsBigConcat(const ScriptValue* left, const ScriptValue* right);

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

inline bool IsFramelessOperator(TokenCode t) {
    return t >= kFramelessBase && t - kFramelessBase < 64 && (kFramelessOperators >> (t - kFramelessBase) & 1);
}

// A binary operator that a block returning its value evaluates itself, when its operands are numbers.
inline bool IsReturnedOperator(const ParseNode* e) {
    return e->count == 2 && e->token != TokAmpAmp && e->token != TokBarBar && IsFramelessOperator(e->token);
}

// Operators over such operators on the left, as in a + f(x) + g(y), down to this many levels.
constexpr int kMostReturnedOperators = 8;

// A block evaluating such operators stands in for their frames (`held` of them, the operator whose
// operands arrive, child, and those it is the left operand of): they count towards the deepest
// stack, and an error while the block waits is the operator's.
// The frames up to and including f, as the deepest stack counts them.
inline size_t DepthAbove(const EvalFrame* f) { return f->depth + 1 + size_t(f->held); }

// How deep operators over operators are evaluated without frames.
constexpr int kFramelessDepth = 8;

// Leaves, a.b of a leaf or of a[k] of a leaf, and the binary operators over such expressions a few
// levels deep are evaluated without frames of their own: they call no script function.
bool IsFrameless(const ParseNode* n, int depth = kFramelessDepth);

// A call of a name or of o.name over a quick o, with arguments that are quick or such expressions, and
// the binary operators over such calls and quick expressions, a few levels deep: CallExpressionValue
// finds its value without frames when every call in it is of a function whose body only returns.
constexpr int kCallExpressionDepth = 4;
bool IsCallExpression(const ParseNode* n, int depth = kCallExpressionDepth);

// Expressions over calls being evaluated within one another (see CallExpressionValue).
extern int callExpressionNesting;

// Tries in a row of an expression over calls whose calls needed frames, after which it is left to
// the frames.
constexpr uint8_t kMostCallMisses = 16;

// IsFrameless and IsCallExpression kept on the node until a parse tree changes shape.
inline void CheckNode(const ParseNode* n) {
    if (n->framelessCheck != treeShape) {
        n->frameless = IsFrameless(n);
        n->overCalls = !n->frameless && IsCallExpression(n);
        n->framelessCheck = treeShape;
    }
}

inline bool IsFramelessNode(const ParseNode* n) {
    CheckNode(n);
    return n->frameless;
}

// An expression over calls that has not needed frames for its calls each time lately.
inline bool IsCallExpressionNode(const ParseNode* n) {
    CheckNode(n);
    return n->overCalls && n->callMisses < kMostCallMisses;
}

// A frameless expression's value: a number that is not NaN as such (value null), else the value, held.
struct Operand {
    ScriptValue* value = nullptr;
    double number = 0.0;
};

// Cells found for a name are remembered on the name's node: valid while the owner is the same and
// its cell list has not changed which cell comes first for a name (see CellList::LayoutId).
// The statement an if runs when its condition is (true) or is not (false) met; null: none.
inline const ParseNode* IfBranch(const ParseNode* ifNode, bool met) {
    const ParseNode* branch = ifNode->Child(met ? 1 : 2);
    return branch && branch->token == TokElse ? branch->First() : branch;
}

inline bool Recalled(const ParseNode* name, const ScriptObject* owner) {
    return name->cellOwner == owner && name->cellLayout == owner->cells.LayoutId();
}

PropertyCell* Remember(const ParseNode* name, ScriptObject* owner, PropertyCell* cell);

// The built-in id of an identifier's name (LookupNameId), looked up once.
inline int NameIdOf(const ParseNode* id) {
    if (id->nameId == -2) id->nameId = static_cast<int16_t>(LookupNameId(id->Name().data(), id->Name().size()));
    return id->nameId;
}

// GlobalCell for a name that remembers no cell of this global.
PropertyCell* FindGlobalCell(ScriptObject* global, const ParseNode* id);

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

// The expression of a body that is one return statement; null for other bodies.
const ParseNode* ReturnedExpression(const ParseNode* body);

// True when every statement of the body is a return, or an if over a return, over quick expressions
// (with `calls`, a return may also be over calls).
bool OnlyReturns(const ParseNode* body, bool calls = false);

// The value a call gives when the body returns the number code's value.
ScriptValue* CodeValue(double d, bool boolean);

// How the statements of a call's body run in place ended (see Machine::RunBody): at the end of the
// body, at a return, before a statement left to the general way (or to the next slice), with the frames
// made for a call a statement made (Handed), or failing to make them.
enum class Ran : uint8_t { On, Returned, Over, Handed, Failed };

// A call's body whose statements run in place on a frame held aside (`stand`), with what makes the
// frames that frame stands for once a call a statement makes needs its parent's frame (see
// Machine::Materialized): the body's frame on `parent` (itself maybe held aside), giving it the value
// (callBody) or waiting in it, the frames of the blocks around `statement`, and the statement's own.
struct Pending {
    EvalFrame* stand = nullptr;
    EvalFrame* parent = nullptr;
    FunctionObject* fn = nullptr;
    ScriptObject* receiver = nullptr;
    ScriptObject* global = nullptr;  // the scope when not callBody
    ArrayObject* args = nullptr;
    const ParseNode* body = nullptr;
    bool callBody = true;
    bool construct = false;
    const ParseNode* statement = nullptr;  // the statement making a call, while it does
    EvalFrame* made = nullptr;             // the frame the call's value goes to, once made
    bool failed = false;
    Pending* outer = nullptr;  // the body whose statement made the call of this one
    // The operators around the call being made (see Machine::OverCallsValue), outermost first: each
    // waits for its left operand, or (right) for its right one with the left's value (held).
    static constexpr int kMostOperators = 8;
    const ParseNode* operators[kMostOperators];  // set as each is entered
    ScriptValue* lefts[kMostOperators];
    bool rights[kMostOperators];
    int operatorCount = 0;
    ScriptValue* right = nullptr;  // both operands of the innermost found: the right one's
    bool called = false;           // a call was made: nothing is left to be done again
    // Or no body: an argument (`statement`) of a quick call of `callee` (`call`) whose frame, waiting
    // for argument `position`, is made then.
    const ParseNode* call = nullptr;
    ScriptValue* callee = nullptr;
    int position = 0;
};
// Bodies running in place inside each other's calls, at most.
constexpr int kMostPending = 16;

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
    bool QuickCall(EvalFrame* parent, const ParseNode* node, bool& ok, ScriptValue** out = nullptr);
    int StringCall(EvalFrame* parent, const ParseNode* node, ScriptValue** out);
    bool NativeMethodCall(EvalFrame* parent, const ParseNode* node, ScriptValue** out);
    bool QuickNew(EvalFrame* parent, const ParseNode* node, bool& ok);
    ScriptValue* ValueAtOnce(EvalFrame* f, const ParseNode* n);
    ScriptValue* CallExpressionValue(EvalFrame* f, const ParseNode* n);
    ScriptValue* CallOperand(EvalFrame* f, const ParseNode* n);
    bool ArgumentNumbers(EvalFrame* parent, const FunctionObject* fn, const ParseNode* list, NumberArguments& a);
    bool LeadsWithCode(FunctionObject* fn, const ParseNode* body);
    void ArgumentValues(EvalFrame* parent, const ParseNode* list, NumberArguments& a);
    ScriptValue* NumberReturns(FunctionObject* fn, const ParseNode* body, const ParseNode* returned, NumberArguments& a,
                               ScriptObject* receiver, const ParseNode*& from);
    ScriptValue* NumberBody(const EvalFrame* f, FunctionObject* fn, const ParseNode* body, ArrayObject* args,
                            ScriptObject* thisObject);
    ScriptValue* NumberCall(const EvalFrame* parent, const FunctionObject* fn, const NumberArguments& a);
    ScriptValue* ReturnedNumber(EvalFrame* parent, FunctionObject* fn, const ParseNode* e, ArrayObject* args,
                                ScriptObject* receiver);
    ScriptValue* LeadingReturns(EvalFrame& call, const ParseNode* body, const ParseNode*& from);
    ScriptValue* QuickBody(EvalFrame* parent, FunctionObject* fn, const ParseNode* body, ArrayObject* args,
                           ScriptObject* receiver, const ParseNode*& from);
    bool CallFrameFrom(EvalFrame* parent, const ParseNode* node, ScriptValue* callee, ScriptObject* receiver,
                       ArrayObject* args, const ParseNode* next, int position, int step);
    bool Statement(EvalFrame* parent, const ParseNode* node);
    // Statement bodies run in place (EvalBodies.cpp).
    bool CallBody(EvalFrame* parent, FunctionObject* fn, const ParseNode* body, ArrayObject* args,
                  ScriptObject* receiver, const ParseNode* from, bool construct);
    Ran RunBody(Pending& p, const ParseNode* from, ScriptValue*& value, const ParseNode*& at);
    Ran StatementsInPlace(Pending& p, const ParseNode* s, ScriptValue*& value, const ParseNode*& at);
    Ran StatementInPlace(Pending& p, const ParseNode* s, ScriptValue*& value, const ParseNode*& at);
    Ran CallStatementInPlace(Pending& p, const ParseNode* s, ScriptValue*& value);
    Ran ArgumentCall(EvalFrame* parent, const ParseNode* node, ScriptValue* callee, ScriptObject* receiver,
                     ArrayObject* args, const ParseNode* c, int position, ScriptValue*& v);
    ScriptValue* OverCallsValue(Pending& p, const ParseNode* n, Ran& ran);
    ScriptValue* LeftToFrames(Pending& p, const ParseNode* n, Ran& ran);
    bool StatementOverCalls(EvalFrame* parent, const ParseNode* s, ScriptValue*& condition, bool& ok);
    bool AssignInPlace(EvalFrame& call, const ParseNode* target, ScriptValue* v);
    EvalFrame* Materialized(EvalFrame* f);
    EvalFrame* Made(Pending& p);
    EvalFrame* PushBody(Pending& p);
    // Pushes that runs of number functions counted in this slice before they were left to the general way.
    int numberWaste = 0;
    Pending* pending = nullptr;  // the innermost body whose statement makes a call in place
    int pendingCount = 0;
    Ran VarInPlace(Pending& p, const ParseNode* s);
    bool ElementOfMemberAssignment(EvalFrame& call, const ParseNode* node);
    ScriptValue* BodyValue(EvalFrame& call, const ParseNode* e);
    ScriptValue* IndexOverCallsValue(EvalFrame& call, const ParseNode* n, size_t depth);
    ScriptValue* IndexOfMemberValue(EvalFrame* f, const ParseNode* n);
    EvalFrame* FrameAround(EvalFrame* b, const ParseNode* body, const ParseNode* s);
    bool ContinueAt(EvalFrame* b, const ParseNode* body, const ParseNode* at);
    // After a part of f ran with `depth` frames: true when it needed no frame and the slice goes on, so
    // that f goes on in this step (after a return f may be gone: then false).
    bool InPlace(const EvalFrame* f, size_t depth) const {
        return !finished && ctx.frames.size() == depth && Top() == f && ctx.budget >= 1 && textWork < kBytesPerStep;
    }
    bool BlockInPlace(EvalFrame* parent, const ParseNode* block);
    bool QuickAssignment(EvalFrame* parent, const ParseNode* node, bool& ok, bool push = true);
    bool QuickVar(EvalFrame* parent, const ParseNode* node, bool& ok);
    bool QuickVarList(EvalFrame* parent, const ParseNode* list, bool& ok);
    bool VarAt(EvalFrame* parent, const ParseNode* item);
    bool NumberInPlace(EvalFrame* parent, const ParseNode* node, const ParseNode* e, PropertyCell* member = nullptr);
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
    bool ReturnedOperator(EvalFrame* f);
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
    ScriptValue* ObjectElement(EvalFrame* f, const ParseNode* n);
    bool OperandOf(EvalFrame* f, const ParseNode* n, Operand& o);
    bool RunCode(EvalFrame* f, const ParseNode* n, double& r, bool& boolean);
    bool CodeScope(EvalFrame* f, const ParseNode*& definition, const FunctionObject*& owner);
    const LoopCode* RunnableLoop(EvalFrame* f, const ParseNode*& definition);
    int LoopInPlace(EvalFrame* f);
    int PartInPlace(EvalFrame* f, bool body);
    const StatementCode* RunStatement(const StatementCode* s, CodeRun& run);
    enum class Turns : uint8_t { Ended, NoRoom, Failed, Taken, Left };
    Turns Iterate(const ParseNode* node, const LoopCode* loop, CodeRun& run, int& turns, ScriptValue*& value,
                  const StatementCode*& left, bool& body);
    const StatementCode* RunLoop(const StatementCode* s, CodeRun& run);
    bool HandOver(EvalFrame* f, const ParseNode* top, const StatementCode* left, CodeRun& run);
    bool ResumeAt(EvalFrame* loop, const ParseNode* top, const ParseNode* s, int how = kRunStatement);
    bool BlockFrom(EvalFrame* parent, const ParseNode* block, const ParseNode* c);
    bool RestOfBlock(EvalFrame* parent, const ParseNode* block, const ParseNode* next, size_t depth);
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
    bool SlotValue(EvalFrame* f, const ParseNode* id, ScriptValue*& v);
    ScriptValue* Resolve(EvalFrame* f, const ParseNode* id);
    ScriptValue* ResolveInScopes(EvalFrame* f, const ParseNode* id);
    [[gnu::noinline]] ScriptValue* WithValue(std::string_view name);
    ScriptValue* CellValue(EvalFrame* f, const ParseNode* id);
    ScriptValue* AssignName(EvalFrame* f, const ParseNode* id, ScriptValue* value, TokenCode op);
    ScriptValue* ReadMember(EvalFrame* f, ScriptValue* object, const std::string& name, bool numericKey, bool& ok);
    ScriptObject* Wrap(EvalFrame* f, ScriptValue* v);
    FunctionObject* StringMethod(EvalFrame* f, const ParseNode* member, ScriptValue*& text);
    LocalsObject* Locals(EvalFrame* f);
    void Declare(EvalFrame* f, const ParseNode* id);
    bool AssignLoopName(EvalFrame* f, const std::string& name, bool first);
    void EndWith(ScriptValue* value);
};

// The parent's next operand.
inline void Store(EvalFrame* parent, ScriptValue* v) {
    if (!parent->operand1) Replace(parent->operand1, v);
    else if (!parent->operand2) Replace(parent->operand2, v);
    else Discard(v);
}

// OwnCell for a name that remembers no cell of this object.
PropertyCell* FindOwnCell(ScriptObject* object, const ParseNode* name);

// A plain object (no built-in or host object) answers a name from its own cells first.
[[gnu::always_inline]] inline PropertyCell* OwnCell(ScriptObject* object, const ParseNode* name) {
    return Recalled(name, object) ? name->cell : FindOwnCell(object, name);
}

// The cell that answers a.b for a plain object: its own, or its constructor's plain prototype's; null
// when neither has one (the object may still answer otherwise).
PropertyCell* MemberCell(ScriptObject* object, const ParseNode* name);

// True when the expression is evaluated without a frame of its own (a leaf, a.b of a leaf, operators over them).
inline bool IsQuick(const ParseNode* n) {
    return IsLeaf(n->token) ||
           ((n->token == NodeMember || n->token == NodeIndex || IsFramelessOperator(n->token) ||
             n->token == NodeConditional) &&
            IsFramelessNode(n));
}

// The slot of the argument a name stands for, while the arguments answer their parameter names
// without cells (named is then true); null when the name is no parameter given an argument. An
// identifier remembers which parameter of which definition it names: it only ever runs with the
// arguments of calls of that definition (its own body, or an eval run during one of them). A name that
// is no parameter remembers whether it names one of the common methods an argument list answers.
constexpr int32_t kNoParameter = -1;  // and no common method
constexpr int32_t kCommonMethodName = -2;

void RememberParameter(const ParseNode* definition, const ParseNode* id);

// The slot of the locals that the identifier names, declared or not; null when its function declares
// no such name. An identifier remembers its slot in the declared names of a definition: it only ever
// runs with the locals of calls of that definition (its own body, or an eval run during one of them).
void RememberLocal(LocalsObject* locals, const ParseNode* id);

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

// A local or a parameter of the running call that the identifier knows (no with object, no local of
// other names before the arguments), read from its slot into v; false when the name is none such.
[[gnu::always_inline]] inline bool Machine::SlotValue(EvalFrame* f, const ParseNode* id, ScriptValue*& v) {
    if (f->function && !ctx.frames.empty() && !Top()->with) {
        if (LocalsObject* locals = f->locals) {
            if (ScriptValue** slot = LocalSlot(locals, id)) {
                if ((v = *slot)) return true;
            } else if (locals->CellCount()) {
                return false;  // names eval text declared
            }
        }
        if (f->arguments && id->parameterOf && id->parameterOf == f->arguments->NamedBy())
            if (ScriptValue** slot = f->arguments->ArgumentSlot(id->parameter)) {
                v = *slot;
                return true;
            }
    }
    return false;
}

// The value of a name: from its slot at once when SlotValue finds one.
[[gnu::always_inline]] inline ScriptValue* Machine::Resolve(EvalFrame* f, const ParseNode* id) {
    ScriptValue* v;
    return SlotValue(f, id, v) ? v : ResolveInScopes(f, id);
}

// The value of a quick expression or of one over calls found without frames, held; null when it
// needs them (the budget as before).
[[gnu::always_inline]] inline ScriptValue* Machine::ValueAtOnce(EvalFrame* f, const ParseNode* n) {
    return IsQuick(n) ? QuickValue(f, n) : IsCallExpressionNode(n) ? CallExpressionValue(f, n) : nullptr;
}

// A frame for the node, with the parent's scope.
[[gnu::always_inline]] inline bool Machine::PushFrame(EvalFrame* parent, const ParseNode* node, bool reference) {
    const size_t depth = DepthAbove(parent);
    if (depth >= kMaxFrames) return false;
    EvalFrame* f = AllocFrame();
    f->depth = depth;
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

}  // namespace
}  // namespace qvn::eval
