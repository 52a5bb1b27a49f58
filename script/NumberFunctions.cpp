// Number functions: calls of functions whose bodies only compute a number from numbers, run as number
// code (see EvalMachine.h).
#include "EvalMachine.h"

#include <algorithm>
#include <bit>
#include <deque>

namespace qvn::eval {
namespace {

const BodyNames* compilingBody = nullptr;
std::deque<NumberFunction> numberFunctions;
uint32_t functionShape = 0;  // the tree shape the functions were compiled for

// Levels of calls a run goes down at most, and the frames the general way takes for one, at most
// (a call, its body, its statement, the operators and calls of the expression it is in): a run never
// goes deeper than the frames would.
constexpr int kMostLevels = 200;
constexpr size_t kFramesPerLevel = 32;
// The pushes that runs left to the general way may count in a slice; past them none is tried.
constexpr int kMostWaste = 4 * kStepBudget;

// Math's functions of one number that give a number of it and nothing else.
constexpr int kMathFloor = 1054;
constexpr std::pair<std::string_view, int> kMathFunctions[] = {
    {"abs", 1047}, {"ceil", 1051}, {"floor", kMathFloor}, {"sqrt", 1062}};

double RunNumberFunction(const NumberFunction* function, const FunctionObject* fn, double* slots,
                         ScriptValue** arrays, CodeRun& run);

// An array of script values, which a number function may read elements of.
bool IsArray(const ScriptValue* v) { return v->IsBuiltin() && static_cast<const BuiltinObject*>(v)->TypeIdOf() == 6; }

// name(arguments) of a global function: its number function run on the arguments (a parameter holding
// an array passes it on).
double RunCall(const CodeNode* n, CodeRun& run) {
    double slots[kMostBodySlots];
    ScriptValue* arrays[kMostBodySlots];  // set for the arguments here, for the locals by their vars
    int count = 0;
    for (const CodeNode* a = n->left; a && !run.failed; a = a->next, ++count) {
        arrays[count] = a->run == RunSlot ? run.values[a->slot] : nullptr;
        if (!arrays[count]) slots[count] = a->run(a, run);
    }
    PropertyCell* cell = run.failed || !run.scope ? nullptr : GlobalCell(run.scope, n->name);
    const FunctionObject* fn = cell && cell->value ? cell->value->AsFunction() : nullptr;
    const NumberFunction* function = fn ? NumberFunctionOf(fn) : nullptr;
    if (!function || function->parameters != count) {
        run.failed = true;
        return 0.0;
    }
    return RunNumberFunction(function, fn, slots, arrays, run);
}

// True when the name Math in the scope is the built-in constructor without properties of its own, whose
// prototype answers Math's function names with the natives.
bool IsMath(ScriptObject* scope, const ParseNode* name) {
    ScriptValue* math = scope && IsWindow(scope) && !GlobalCell(scope, name)
                            ? static_cast<BuiltinObject*>(scope)->GetWithId(name->Name(), NameIdOf(name))
                            : nullptr;
    const FunctionObject* fn = math ? math->AsFunction() : nullptr;
    return fn && fn->nativeId == kFirstConstructor + 7 && !fn->properties;
}

// Math.name(x), Math asked once a run (which changes no name) for each scope.
template <int Id>
double RunMath(const CodeNode* n, CodeRun& run) {
    const double x = n->left->run(n->left, run);
    CallCount* count = run.calls;
    if (count->mathScope != run.scope) {
        count->mathScope = run.scope;
        count->math = IsMath(run.scope, n->name);
    }
    if (!count->math) {
        run.failed = true;
        return 0.0;
    }
    if (std::isnan(x)) return x;
    if constexpr (Id == 1047) return std::fabs(x);
    else if constexpr (Id == 1051) return std::ceil(x);
    else if constexpr (Id == kMathFloor) return std::floor(x);
    else return std::sqrt(x);
}

CodeFunction MathCode(int id) {
    switch (id) {
    case 1047: return RunMath<1047>;
    case 1051: return RunMath<1051>;
    case kMathFloor: return RunMath<kMathFloor>;
    default: return RunMath<1062>;
    }
}

// A name the arguments and locals of any call answer otherwise (see ScriptObject::CommonMethod), or one of
// the function's own.
bool AnsweredOtherwise(const ParseNode* definition, const FunctionObject* owner, const ParseNode* id) {
    CodeNode ignored;
    return ScriptObject::CommonMethod(id->Name()) || NameNode(definition, owner, id, ignored);
}

bool CallCode(const ParseNode* definition, const FunctionObject* owner, const ParseNode* n, int depth, int& cost,
              CodeNode& node) {
    const ParseNode* callee = n->First();
    const ParseNode* list = n->Child(1);
    if (!list || list->count > NumberArguments::kMost) return false;
    if (callee->token == TokIdent) {
        node.run = RunCall;
        node.name = callee;
    } else if (callee->token == NodeMember && callee->count == 2 && callee->First()->token == TokIdent &&
               callee->First()->Name() == "Math" && callee->Last()->token == TokIdent && list->count == 1) {
        const auto* found = std::find_if(std::begin(kMathFunctions), std::end(kMathFunctions),
                                         [callee](const auto& f) { return f.first == callee->Last()->Name(); });
        if (found == std::end(kMathFunctions)) return false;
        node.run = MathCode(found->second);
        node.name = callee->First();
        cost += 2;  // the member and its object
    } else {
        return false;
    }
    if (AnsweredOtherwise(definition, owner, node.name)) return false;
    const CodeNode** next = &node.left;
    for (const ParseNode* c = list->First(); c; c = c->Next()) {
        const CodeNode* argument = Compile(definition, owner, c, false, depth + 1, cost);
        if (!argument) return false;
        *next = argument;
        next = &const_cast<CodeNode*>(argument)->next;
    }
    return true;
}

// The number function of fn's body, compiled (null when it is none such).
const NumberFunction* CompileFunction(const FunctionObject* fn) {
    const ParseNode* body = fn->Body();
    const ParseNode* definition = fn->definition;
    if (!body || body->token != NodeBlock || !body->First()) return nullptr;
    NumberFunction function;
    std::string_view parameter;
    while (FunctionObject::ParameterNameOf(definition, function.parameters + 1, parameter)) ++function.parameters;
    function.slots = function.parameters + int32_t(fn->DeclaredNames().size());
    if (function.parameters > NumberArguments::kMost || function.slots > kMostBodySlots) return nullptr;
    BodyNames names{function.parameters, 0};
    compilingBody = &names;
    bool returns = false;
    for (const ParseNode* s = body->First(); s; s = s->Next()) {
        NumberFunction::Step step;
        const ParseNode* value = nullptr;
        if (const ParseNode* r = ReturnStatement(s)) {
            value = r->First();
        } else if (s->token == TokIf && s->count == 2 && (r = ReturnStatement(s->Child(1)))) {
            step.condition = Compile(definition, fn, s->First(), true, 0, step.conditionCost);
            value = step.condition ? r->First() : nullptr;
        } else if (s->token == TokVar && s->count == 1 && s->First()->token == TokAssign &&
                   s->First()->First()->token == TokIdent) {
            CodeNode local;
            if (NameNode(definition, fn, s->First()->First(), local) && local.kind == NameKind::Local &&
                !(names.set >> local.slot & 1)) {
                step.slot = function.parameters + local.slot;
                value = s->First()->Child(1);
            }
        }
        step.value = value ? Compile(definition, fn, value, false, 0, step.valueCost) : nullptr;
        if (!step.value) break;
        if (step.slot >= 0) names.set |= 1u << (step.slot - function.parameters);
        function.steps.push_back(step);
        returns = !s->Next() && step.slot < 0 && !step.condition;
    }
    compilingBody = nullptr;
    if (!returns) return nullptr;
    numberFunctions.push_back(std::move(function));
    return &numberFunctions.back();
}

// NumberFunctionOf for a function whose number function is not at hand.
[[gnu::noinline]] const NumberFunction* NewNumberFunction(const FunctionObject* fn) {
    const ParseNode* definition = fn->definition;
    if (fn->nativeId != 0 || !definition) return nullptr;
    FollowShape();
    if (functionShape != treeShape) {
        numberFunctions.clear();
        functionShape = treeShape;
    }
    definition->codeCheck = treeShape;
    definition->codeOf = definition;
    definition->code = nullptr;  // while it is compiled: a call of itself finds none
    definition->code = codeNodes.size() < kCodeLimit ? CompileFunction(fn) : nullptr;
    return static_cast<const NumberFunction*>(definition->code);
}

// Kept on the definition's node as its code while the tree keeps its shape.
const NumberFunction* NumberFunctionOf(const FunctionObject* fn) {
    const ParseNode* definition = fn->definition;
    if (definition && definition->codeCheck == treeShape && definition->codeOf == definition && fn->nativeId == 0)
        return static_cast<const NumberFunction*>(definition->code);
    return NewNumberFunction(fn);
}

// The statements of fn's number function on its arguments (the first slots, or the arrays where those
// are not null), counted to the count of the run, which makes the call and goes on after it: the value
// of the return reached; run.failed when the run is left to the general way.
double RunNumberFunction(const NumberFunction* function, const FunctionObject* fn, double* slots,
                         ScriptValue** arrays, CodeRun& run) {
    CallCount* count = run.calls;
    if (count->levels == 0 || count->spent > count->limit) {
        run.failed = true;
        return 0.0;
    }
    --count->levels;
    // what the callee's names take the place of
    const ParseNode* definition = run.definition;
    const double* parameters = run.parameters;
    const int32_t parameterCount = run.count;
    ScriptValue* const* values = run.values;
    ScriptObject* scope = run.scope;
    run.definition = fn->definition;
    run.parameters = slots;
    run.count = function->slots;
    run.values = arrays;
    run.scope = fn->scope ? fn->scope : scope;
    double d = 0.0;
    for (const NumberFunction::Step& s : function->steps) {
        if (s.condition) {
            const double c = s.condition->run(s.condition, run);
            count->spent += s.conditionCost + 1;
            if (run.failed) break;
            if (!(c == c && c != 0.0)) continue;
        }
        d = s.value->run(s.value, run);
        count->spent += s.valueCost + 2;  // a var and its assignment, or a return and the body's frame
        if (run.failed || s.slot < 0) break;
        slots[s.slot] = d;
        arrays[s.slot] = nullptr;
    }
    ++count->levels;
    run.definition = definition;
    run.parameters = parameters;
    run.count = parameterCount;
    run.values = values;
    run.scope = scope;
    if (count->spent > count->limit) run.failed = true;
    return d;
}

// The value of a call of fn on these arguments (numbers and arrays) when fn is a number function and
// the run is not left to the general way, counted as the pushes of the body and the calls it made; null
// otherwise (nothing counted).
ScriptValue* Machine::NumberCall(const EvalFrame* parent, const FunctionObject* fn, const NumberArguments& a) {
    const NumberFunction* function = NumberFunctionOf(fn);
    const size_t depth = DepthAbove(parent);
    const int32_t given = a.holding ? a.holding : a.count;
    if (!function || function->parameters != given || a.failed || function->misses >= kMostMisses ||
        depth + kFramesPerLevel >= kMaxFrames || parent->with || (!ctx.frames.empty() && Top()->with))
        return nullptr;
    double slots[kMostBodySlots];
    ScriptValue* arrays[kMostBodySlots] = {};
    uint64_t key = uint64_t(given) + 1;
    for (int k = 0; k < given; ++k) {
        ScriptValue* v = a.holding ? a.held[k] : nullptr;
        if (v && !v->number && !IsArray(v)) return nullptr;
        slots[k] = !v ? a.values[k] : v->number ? DoubleOf(v) : 0.0;
        if (v && !v->number) arrays[k] = v;
        // the numbers' high bits differ most
        key = (key ^ std::bit_cast<uint64_t>(slots[k]) ^ reinterpret_cast<uintptr_t>(arrays[k])) * 0x9e3779b97f4a7c15u;
        key ^= key >> 32;
    }
    uint64_t& tooLong = function->tooLong[(key ^ key >> 17) % NumberFunction::kTooLong];
    if (tooLong == key || numberWaste >= kMostWaste) return nullptr;  // left again, or enough done in vain
    CallCount count;
    count.limit = kStepBudget;  // past the slice's budget by one at most
    count.levels = int(std::min<size_t>(kMostLevels, (kMaxFrames - depth) / kFramesPerLevel));
    CodeRun run{&bodyScope, nullptr, false};
    run.scope = parent->global;
    run.calls = &count;
    const double d = RunNumberFunction(function, fn, slots, arrays, run);
    if (run.failed) {
        numberWaste += count.spent;
        if (count.spent > count.limit) tooLong = key;
        else ++function->misses;
        return nullptr;
    }
    function->misses = 0;
    ctx.budget -= count.spent;
    return CodeValue(d, false);
}

}  // namespace
}  // namespace qvn::eval
