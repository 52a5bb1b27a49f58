// Number code: frameless expressions over numbers compiled into trees of functions over doubles.
#include "EvalMachine.h"

#include <deque>

namespace qvn::eval {
namespace {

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
        if (n->slot < run.slotCount) return run.slots[n->slot];
        ScriptValue** slot = f->locals ? f->locals->Slot(n->slot) : nullptr;
        return slot ? *slot : nullptr;
    }
    case NameKind::Parameter: {
        if (run.values) return n->slot < run.count ? run.values[n->slot] : nullptr;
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

double RunLocal(const CodeNode* n, CodeRun& run) {
    return NumberOf(n->slot < run.slotCount ? run.slots[n->slot] : NameValue(n, run), run);
}

// The slots of the frame's locals and arguments, for a run that changes neither list (as number code
// and statement code do not).
[[gnu::always_inline]] inline void TakeSlots(CodeRun& run) {
    EvalFrame* f = run.frame;
    if (!f->function) return;  // top level: the global's cells
    if (LocalsObject* locals = f->locals; locals && locals->SlotCount()) {
        run.slots = locals->Slot(0);
        run.slotCount = static_cast<int32_t>(locals->SlotCount());
    }
    ArrayObject* args = f->arguments;
    if (!run.values && !run.parameters && args && args->NamedBy() == run.definition && args->ArgumentSlot(0)) {
        run.values = args->ArgumentSlot(0);
        run.count = static_cast<int32_t>(args->ArgumentCount());
    }
}

double RunParameter(const CodeNode* n, CodeRun& run) {
    if (!run.parameters) return NumberOf(NameValue(n, run), run);  // the slots taken, or the frame's
    if (n->slot < run.count) return run.parameters[n->slot];  // an inline call's argument
    run.failed = true;
    return 0.0;
}

// A parameter or local of a number function's run, which holds a number unless an array was given for it.
double RunSlot(const CodeNode* n, CodeRun& run) {
    if (run.values[n->slot]) [[unlikely]] {
        run.failed = true;
        return 0.0;
    }
    return run.parameters[n->slot];
}

// A slot's truth, as ToBoolean gives it: NaN is false.
double RunSlotTruth(const CodeNode* n, CodeRun& run) {
    const double d = RunSlot(n, run);
    return d == d && d != 0.0;
}

double RunLiteral(const CodeNode* n, CodeRun&) { return n->number; }

double RunNegative(const CodeNode* n, CodeRun& run) { return 0.0 - n->left->run(n->left, run); }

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

// o.length as ReadMember finds it for an array (its own cell of the name first, as MemberCell has
// it, else the next index) or a string; RunMember's for other objects.
// The length of a string, or of a script array without a cell of the name (`name`, the node of
// `length`); false for other values.
bool LengthOf(ScriptValue* object, const ParseNode* name, double& d) {
    if (object && object->IsString()) {
        d = double(static_cast<StringValue*>(object)->Text().size());
        return true;
    }
    if (!object || !object->IsBuiltin() || static_cast<BuiltinObject*>(object)->TypeIdOf() != 6) return false;
    auto* array = static_cast<ArrayObject*>(object);
    size_t count = 0;
    if (!array->Unlisted(count) && OwnCell(array, name)) return false;
    d = array->nextIndex;
    return true;
}

double RunLength(const CodeNode* n, CodeRun& run) {
    ScriptValue* object = nullptr;
    if (n->name->token == TokThis) object = run.frame->thisObject;
    else if (!run.parameters || n->kind != NameKind::Parameter) object = NameValue(n, run);
    double d = 0.0;
    return LengthOf(object, n->name->Next(), d) ? d : RunMember(n, run);
}

// Element i of a script array as the array holds it (a number comes made for this); null otherwise.
ScriptValue* ElementAt(ScriptValue* object, double i) {
    ArrayObject* a = object && i > -1.0 && i < 1e9 ? ElementArray(object, TruncateToInt64(i)) : nullptr;
    return a ? a->Element(static_cast<uint32_t>(i)) : nullptr;
}

// Row i of a[i] (a script array of script arrays), for a[i][k]; null otherwise.
ArrayObject* RowOf(ScriptValue* object, double i) {
    ScriptValue* row = ElementAt(object, i);
    if (!row || (row->IsBuiltin() && static_cast<BuiltinObject*>(row)->TypeIdOf() == 6))
        return static_cast<ArrayObject*>(row);
    Discard(row);  // a number made for this
    return nullptr;
}

// a[i][k]: the key of the row on the left, the element's on the right.
double RunRowElement(const CodeNode* n, CodeRun& run) {
    const double i = n->left->run(n->left, run);
    const double key = n->right->run(n->right, run);
    ArrayObject* row = run.failed ? nullptr : RowOf(NameValue(n, run), i);
    double d = 0.0;
    if (!row || !(key > -1.0) || !(key < 1e9) || !row->NumberAt(static_cast<uint32_t>(key), d)) run.failed = true;
    return d;
}

// a[i].length of an element that is a script array (without a cell of the name) or a string; the name
// `length` in the node on the right.
double RunElementLength(const CodeNode* n, CodeRun& run) {
    const double i = n->left->run(n->left, run);
    ScriptValue* e = run.failed ? nullptr : ElementAt(NameValue(n, run), i);
    double d = 0.0;
    if (LengthOf(e, n->right->name, d)) return d;
    Discard(e);  // a number made for this
    run.failed = true;
    return 0.0;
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

// A name's truth, as ToBoolean gives it for any value, as an operand of && and ||.
double RunTruth(const CodeNode* n, CodeRun& run) {
    if (n->kind == NameKind::Parameter && run.parameters) return Truth(RunParameter(n, run));  // an inline call's
    const ScriptValue* v = NameValue(n, run);
    if (!v) run.failed = true;
    return v && v->ToBoolean();
}

// && and || give true or false (1 or 0); the right side runs only when the left does not decide.
template <bool And>
double RunLogical(const CodeNode* n, CodeRun& run) {
    const bool left = Truth(n->left->run(n->left, run));
    if (left != And) return left;
    return Truth(n->right->run(n->right, run));
}

// c ? a : b, the branches in the node on the right.
[[gnu::always_inline]] inline const CodeNode* BranchOf(const CodeNode* n, CodeRun& run) {
    const CodeNode* c = n->left;
    const double d = c->run(c, run);
    return (c->boolean ? d != 0.0 : Truth(d)) ? n->right->left : n->right->right;
}

double RunConditional(const CodeNode* n, CodeRun& run) {
    const CodeNode* branch = BranchOf(n, run);
    return branch->run(branch, run);
}

// RunConditional in a number function's run, for branches that count differently.
double RunCountedConditional(const CodeNode* n, CodeRun& run) {
    const CodeNode* branch = BranchOf(n, run);
    run.calls->spent += branch->cost;
    return branch->run(branch, run);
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

// ---- Comparisons with texts ----
// c == 'x' (any comparison, either way round) of a name holding a string and a string literal: the
// texts' order as StringValue::Compare gives it, with its text work and the literal's making and
// destruction (a text of one character is a kept one). A name holding anything else leaves it to the
// ordinary way.

bool compiledText = false;  // the expression NewCode compiles has such a comparison

template <TokenCode T, bool LiteralLeft>
double RunTextComparison(const CodeNode* n, CodeRun& run) {
    const ScriptValue* v = run.parameters && n->kind == NameKind::Parameter ? nullptr : NameValue(n, run);
    if (!v || !v->IsString()) {
        run.failed = true;
        return 0.0;
    }
    const std::string_view text = static_cast<const StringValue*>(v)->Text();
    const std::string_view literal = n->right->name->Name();
    textWork += (LiteralLeft ? literal.size() : text.size()) +
                (literal.size() == 1 ? 0 : literal.size() + kTextBytesPerValue);
    const int c = LiteralLeft ? literal.compare(text) : text.compare(literal);
    return Apply<T>(c < 0 ? -1.0 : c > 0 ? 1.0 : 0.0, 0.0);
}

template <TokenCode T>
CodeFunction TextComparisonFunction(bool literalLeft) {
    return literalLeft ? RunTextComparison<T, true> : RunTextComparison<T, false>;
}

// An expression with comparisons of texts runs without their text work when it is left to the
// ordinary way, which does that work again.
double RunKeepingTextWork(const CodeNode* n, CodeRun& run) {
    const size_t before = textWork;
    const double d = n->left->run(n->left, run);
    if (run.failed) textWork = before;
    return d;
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

// The code of a comparison of a name with a string literal into node (see RunTextComparison); false
// for other comparisons.
bool TextComparison(const ParseNode* definition, const FunctionObject* owner, const ParseNode* n, CodeNode& node) {
    const bool literalLeft = n->First()->token == TokString;
    const ParseNode* literal = literalLeft ? n->First() : n->Last();
    const ParseNode* name = literalLeft ? n->Last() : n->First();
    if (literal->token != TokString || name->token != TokIdent || !NameNode(definition, owner, name, node)) return false;
    CodeNode text;
    text.name = literal;
    codeNodes.push_back(text);
    node.right = &codeNodes.back();
    node.boolean = true;
    switch (n->token) {
    case TokEqual: node.run = TextComparisonFunction<TokEqual>(literalLeft); break;
    case TokNotEqual: node.run = TextComparisonFunction<TokNotEqual>(literalLeft); break;
    case TokLess: node.run = TextComparisonFunction<TokLess>(literalLeft); break;
    case TokLessEqual: node.run = TextComparisonFunction<TokLessEqual>(literalLeft); break;
    case TokGreater: node.run = TextComparisonFunction<TokGreater>(literalLeft); break;
    default: node.run = TextComparisonFunction<TokGreaterEqual>(literalLeft); break;
    }
    compiledText = true;
    return true;
}

const CodeNode* Compile(const ParseNode* definition, const FunctionObject* owner, const ParseNode* n, bool top, int depth,
                        int& cost);

// The code of a number operator (&& and || aside) into node, comparisons only at the top.
bool Operator(const ParseNode* definition, const FunctionObject* owner, const ParseNode* n, bool top, int depth,
              int& cost, CodeNode& node) {
    const TokenCode t = n->token;
    if ((!top && IsComparison(t)) || t == TokAmpAmp || t == TokBarBar) return false;
    const ParseNode* right = n->Last();
    const bool literal = IsNumberLiteral(right->token);
    if (!(node.left = Compile(definition, owner, n->First(), false, depth + 1, cost))) return false;
    if (literal) {
        ++cost;
        node.number = right->number;
    } else if (!(node.right = Compile(definition, owner, right, false, depth + 1, cost))) {
        return false;
    }
    node.run = OperatorFunction(t, literal);
    node.boolean = IsComparison(t);
    return true;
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
        if (compilingBody && node.kind == NameKind::Local) {  // a local a var set before, after the parameters
            if (node.slot >= 32 || !(compilingBody->set >> node.slot & 1)) return nullptr;
            node.kind = NameKind::Parameter;
            node.slot += compilingBody->parameters;
        }
        node.run = compilingBody                        ? RunSlot
                   : node.kind == NameKind::Parameter ? RunParameter
                   : node.kind == NameKind::Local     ? RunLocal
                                                      : RunName;
    } else if (compilingBody && t != TokAmpAmp && t != TokBarBar && t != NodeIndex && t != NodeConditional) {
        if (t == NodeCall) {
            if (!CallCode(definition, owner, n, depth, cost, node)) return nullptr;
        } else if (t == NodeUnaryMinus && n->count == 1) {
            if (!(node.left = Compile(definition, owner, n->First(), false, depth + 1, cost))) return nullptr;
            node.run = RunNegative;
        } else if (!IsFramelessOperator(t) || n->count != 2 || !Operator(definition, owner, n, top, depth, cost, node)) {
            return nullptr;
        }
    } else if (t == NodeIndex && IsIndexOfLeaf(n) && n->First()->token == TokIdent && !IsLiteral(n->Last()->token)) {
        ++cost;
        const ParseNode* key = n->Last();
        int keyCost = 0;
        if (!(node.left = Compile(definition, owner, key, false, depth + 1, keyCost))) return nullptr;
        if (key->token != TokIdent) cost += keyCost;
        if (!NameNode(definition, owner, n->First(), node)) return nullptr;
        if (compilingBody && node.kind != NameKind::Parameter) return nullptr;  // its locals hold numbers
        node.run = RunElement;
    } else if (t == NodeIndex && n->count == 2 && n->First()->token == NodeIndex && IsIndexOfLeaf(n->First()) &&
               n->First()->First()->token == TokIdent && !IsLiteral(n->First()->Last()->token) &&
               !IsLiteral(n->Last()->token)) {
        // a[i][k] as its frame evaluates it: a[i] without a frame (its pushes and i's), then k
        cost += 2;
        for (const ParseNode* key : {n->First()->Last(), n->Last()}) {
            int keyCost = 0;
            if (!((key == n->Last() ? node.right : node.left) = Compile(definition, owner, key, false, depth + 1, keyCost)))
                return nullptr;
            if (key->token != TokIdent) cost += keyCost;
        }
        if (!NameNode(definition, owner, n->First()->First(), node)) return nullptr;
        if (compilingBody && node.kind != NameKind::Parameter) return nullptr;
        node.run = RunRowElement;
    } else if (t == NodeMember && n->count == 2 && n->Last()->Name() == "length" && IsIndexOfLeaf(n->First()) &&
               n->First()->First()->token == TokIdent && !IsLiteral(n->First()->Last()->token)) {
        // a[i].length without a frame: the member's pushes, a[i]'s and i's
        cost += 3;
        const ParseNode* key = n->First()->Last();
        int keyCost = 0;
        if (!(node.left = Compile(definition, owner, key, false, depth + 1, keyCost))) return nullptr;
        if (key->token != TokIdent) cost += keyCost;
        if (!NameNode(definition, owner, n->First()->First(), node)) return nullptr;
        CodeNode name;
        name.name = n->Last();
        codeNodes.push_back(name);
        node.right = &codeNodes.back();
        node.run = RunElementLength;
    } else if (IsMemberOfLeaf(n) && (n->First()->token == TokThis ||
                                     (n->First()->token == TokIdent && NameNode(definition, owner, n->First(), node)))) {
        ++cost;
        node.name = n->First();
        node.run = n->Last()->Name() == "length" ? RunLength : RunMember;
    } else if ((t == TokAmpAmp || t == TokBarBar) && n->count == 2) {
        if (!top) return nullptr;  // a truth value: only at the top, or under another && or ||
        if (!(node.left = Compile(definition, owner, n->First(), true, depth + 1, cost)) ||
            !(node.right = Compile(definition, owner, n->Last(), true, depth + 1, cost)))
            return nullptr;
        for (const CodeNode* side : {node.left, node.right})  // names of any value
            if (side->run == RunLocal || side->run == RunName || side->run == RunParameter || side->run == RunSlot)
                const_cast<CodeNode*>(side)->run = side->run == RunSlot ? RunSlotTruth : RunTruth;
        node.run = t == TokAmpAmp ? RunLogical<true> : RunLogical<false>;
        node.boolean = true;
    } else if (t == NodeConditional && n->count == 3) {
        // the condition, then one branch: branches that count alike, so that the code's cost holds
        int branchCost[2] = {0, 0};
        CodeNode branches;
        if (!(node.left = Compile(definition, owner, n->First(), true, depth + 1, cost)) ||
            !(branches.left = Compile(definition, owner, n->Child(1), false, depth + 1, branchCost[0])) ||
            !(branches.right = Compile(definition, owner, n->Last(), false, depth + 1, branchCost[1])) ||
            (branchCost[0] != branchCost[1] && !compilingBody))
            return nullptr;
        if (node.left->run == RunLocal || node.left->run == RunName || node.left->run == RunParameter ||
            node.left->run == RunSlot)  // a name of any value
            const_cast<CodeNode*>(node.left)->run = node.left->run == RunSlot ? RunSlotTruth : RunTruth;
        node.run = RunConditional;
        if (branchCost[0] == branchCost[1]) {
            cost += branchCost[0];
        } else {  // a number function's run counts the branch it takes
            const_cast<CodeNode*>(branches.left)->cost = branchCost[0];
            const_cast<CodeNode*>(branches.right)->cost = branchCost[1];
            node.run = RunCountedConditional;
        }
        codeNodes.push_back(branches);
        node.right = &codeNodes.back();
    } else if (top && IsComparison(t) && n->count == 2 && TextComparison(definition, owner, n, node)) {
        cost += 2;  // the name and the literal
    } else if (IsFramelessOperator(t) && n->count == 2) {
        if (!Operator(definition, owner, n, top, depth, cost, node)) return nullptr;
    } else {
        return nullptr;
    }
    codeNodes.push_back(node);
    return &codeNodes.back();
}

std::deque<StatementCode> statementNodes;
std::deque<LoopCode> loopNodes;
constexpr int kStatementDepth = 8;  // statements within statements compiled; deeper ones take the general way

// Earlier nodes belong to expressions and loops no longer checked against this shape.
void FollowShape() {
    if (codeShape == treeShape) return;
    codeNodes.clear();
    statementNodes.clear();
    loopNodes.clear();
    codeShape = treeShape;
}

// CodeOf for an expression whose code is not at hand.
[[gnu::noinline]] const CodeNode* NewCode(const ParseNode* n, const ParseNode* definition, const FunctionObject* owner) {
    FollowShape();
    n->codeCheck = treeShape;
    n->codeOf = definition;
    n->code = nullptr;
    if (codeNodes.size() >= kCodeLimit) return nullptr;
    int cost = 0;
    compiledText = false;
    if (const CodeNode* code = Compile(definition, owner, n, true, 0, cost)) {
        if (compiledText) {
            CodeNode keeping;
            keeping.run = RunKeepingTextWork;
            keeping.left = code;
            keeping.boolean = code->boolean;
            codeNodes.push_back(keeping);
            code = &codeNodes.back();
        }
        const_cast<CodeNode*>(code)->cost = cost;
        n->code = code;
    }
    return static_cast<const CodeNode*>(n->code);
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

// How f's names are found: `definition` (null at top level) and the function whose declared names
// are the slots of the locals. False when the number code cannot run for f (a with object, names
// eval text declared, a top level that is no window's).
[[gnu::always_inline]] inline bool Machine::CodeScope(EvalFrame* f, const ParseNode*& definition, const FunctionObject*& owner) {
    if (ctx.frames.empty() || Top()->with) return false;
    definition = nullptr;
    owner = nullptr;
    if (!f->function) return !(f->thisObject && f->thisObject != f->global) && IsWindow(f->global);
    if (LocalsObject* locals = f->locals) {
        if (locals->CellCount()) return false;  // names eval text declared
        owner = locals->Function();
    } else if (f->arguments && (f->arguments->NamedBy() == f->function->definition || !f->function->NamesParameters())) {
        owner = f->function;  // a function without parameters: its arguments answer no name the code takes
    }
    return owner && (definition = owner->definition);
}

// Runs the number code of n for f: true with the value in r (a comparison at the top gives 1 or 0 and
// sets boolean); false when the expression has no code or is left to the ordinary way this time.
bool Machine::RunCode(EvalFrame* f, const ParseNode* n, double& r, bool& boolean) {
    const ParseNode* definition;
    const FunctionObject* owner;
    if (!CodeScope(f, definition, owner)) return false;
    const CodeNode* code = CodeOf(n, definition, owner);
    if (!code) return false;
    CodeRun run{f, definition, false};
    TakeSlots(run);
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

}  // namespace
}  // namespace qvn::eval
