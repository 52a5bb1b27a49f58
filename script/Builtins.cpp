// The built-in prototypes and the native methods, dispatched by native id.
#include "Builtins.h"

#include "BuiltinsText.h"
#include "Dates.h"
#include "Evaluator.h"
#include "HostObjects.h"
#include "NameTable.h"
#include "Natives.h"
#include "Parser.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

namespace qvn {

namespace {

// Type ids compared with TypeIdOf(); kLocationNameId is the name id that Assign hands to the
// host's setProperty.
constexpr int kDocumentType = 1;
constexpr int kWindowType = 0;
constexpr int kLocationType = 29;
constexpr int kLocationNameId = 153;

// A method name with the native id CallNative dispatches on; the names become name ids when a
// prototype is built.
struct NamedNative {
    const char* name;
    int nativeId;
};

// Ids 1026 to 1046, the range CallNative sends to CallStringMethod.
constexpr NamedNative kStringMethods[] = {
    {"big", 1027},     {"sub", 1041},       {"sup", 1043},       {"bold", 1029},      {"link", 1037},
    {"fixed", 1031},   {"split", 1039},     {"small", 1038},     {"blink", 1028},     {"charAt", 1030},
    {"anchor", 1026},  {"strike", 1040},    {"valueOf", 1046},   {"indexOf", 1034},   {"italics", 1035},
    {"fontsize", 1033}, {"fontcolor", 1032}, {"substring", 1042}, {"lastIndexOf", 1036},
    {"toLowerCase", 1044}, {"toUpperCase", 1045},
};

// Ids 1047 to 1063, the range CallNative sends to CallMathMethod.
constexpr NamedNative kMathMethods[] = {
    {"abs", 1047},  {"acos", 1048}, {"asin", 1049}, {"atan", 1050},   {"ceil", 1051},  {"cos", 1052},
    {"exp", 1053},  {"floor", 1054}, {"log", 1055}, {"max", 1056},    {"min", 1057},   {"pow", 1058},
    {"random", 1059}, {"round", 1060}, {"sin", 1061}, {"sqrt", 1062}, {"tan", 1063},
};

// Ids 1064 to 1083, the range CallNative sends to CallDateMethod.
constexpr NamedNative kDateMethods[] = {
    {"getDate", 1064},    {"getDay", 1065},     {"getHours", 1066},   {"getMinutes", 1067},
    {"getMonth", 1068},   {"getSeconds", 1069}, {"getTime", 1070},    {"getTimezoneOffset", 1071},
    {"getYear", 1072},    {"parse", 1073},      {"setDate", 1074},    {"setHours", 1075},
    {"setMinutes", 1076}, {"setMonth", 1077},   {"setSeconds", 1078}, {"setTime", 1079},
    {"setYear", 1080},    {"toGMTString", 1081}, {"toLocaleString", 1082}, {"UTC", 1083},
};

struct NamedConstant {
    const char* name;
    double value;
};

constexpr NamedConstant kNumberConstants[] = {
    {"MAX_VALUE", DBL_MAX}, {"MIN_VALUE", DBL_MIN}, {"NEGATIVE_INFINITY", -HUGE_VAL},
    {"POSITIVE_INFINITY", HUGE_VAL}, {"NaN", NAN},
};

constexpr NamedConstant kMathConstants[] = {
    {"E", M_E},         {"PI", M_PI},         {"LN2", M_LN2},       {"LN10", M_LN10},
    {"LOG2E", M_LOG2E}, {"SQRT2", M_SQRT2},   {"LOG10E", M_LOG10E}, {"SQRT1_2", M_SQRT1_2},
};

// Looks the name up by its NUL-terminated length.
int NameIdOf(const char* name) { return LookupNameId(name, std::char_traits<char>::length(name)); }

// The prototypes of Object, String, Number, Math and Date: they answer their methods and constants
// by name id; a new number is made at each read of a constant.
class PrototypeObject : public BuiltinObject {
public:
    // Name ids are resolved once here; lookups then scan the methods before the constants, so a
    // name found in both answers as a method.
    PrototypeObject(int typeId, std::span<const NamedNative> methods, std::span<const NamedConstant> constants)
        : BuiltinObject(typeId) {
        for (const NamedNative& m : methods) methods_.emplace_back(NameIdOf(m.name), m.nativeId);
        for (const NamedConstant& c : constants) constants_.emplace_back(NameIdOf(c.name), c.value);
    }

    // An id in neither table gives nullptr; there is no fallback to BuiltinObject::GetByNameId.
    ScriptValue* GetByNameId(int id) override {
        for (const auto& [nameId, nativeId] : methods_)
            if (nameId == id) return NativeById(nativeId);
        for (const auto& [nameId, value] : constants_)
            if (nameId == id) return NewNumber(value);
        return nullptr;
    }

    // Only the type 8 prototype formats values: a non-NaN number is written as date text. Any
    // other case, or no text from FormatDateText, returns false and leaves text untouched.
    bool FormatPrimitive(const ScriptValue* value, std::string& text) const override {
        if (TypeIdOf() != 8 || !value->IsNumber() || value->IsNaN()) return false;
        auto formatted = FormatDateText(value->ToNumber());
        if (!formatted) return false;
        text = std::move(*formatted);
        return true;
    }

private:
    std::vector<std::pair<int, int>> methods_;
    std::vector<std::pair<int, double>> constants_;
};

// An argument for which null counts as missing.
ScriptValue* GivenArgument(ScriptObject* arguments, int n) {
    ScriptValue* value = Argument(arguments, n);
    return value && !value->IsNull() ? value : nullptr;
}

// The string a method needing a string receiver works on.
const StringValue* StringReceiver(ScriptValue* receiver) {
    // A string primitive is used as it is, and an object counts only when its primitive is a
    // string; anything else gives nullptr.
    if (receiver && receiver->IsString()) return static_cast<StringValue*>(receiver);
    if (!receiver || !receiver->IsObject()) return nullptr;
    ScriptValue* primitive = static_cast<ScriptObject*>(receiver)->primitive;
    return primitive && primitive->IsString() ? static_cast<StringValue*>(primitive) : nullptr;
}


// split: a new array of the pieces, a share of them per step: first counted, so that the array is
// made big enough at once, then made.
class SplitWork : public NativeWork {
public:
    // Array and text stay retained until the destructor, so both survive across the steps until
    // the array is handed out.
    SplitWork(StringValue* text, std::string separator)
        : array(new ArrayObject), text(text), separator(std::move(separator)) {
        Retain(array);
        Retain(text);
    }
    ~SplitWork() override {
        Release(array);
        Release(text);
    }

    // Two passes over the same text. The first only counts pieces so Reserve can size the array
    // once, then resets start to 0. The second appends copies of the pieces. Either pass stops
    // when Charge exhausts the budget and resumes from start on the next call. It returns true
    // with value set to the array once NextPiece reports npos.
    bool Continue(int& budget, ScriptValue*& value) override {
        while (counting) {
            std::string_view piece;
            start = NextPiece(text->Text(), separator, start, piece);
            ++pieces;
            textWork += piece.size() + separator.size() + kTextBytesPerValue / 2;  // a search per piece
            if (start == std::string_view::npos) {
                counting = false;
                start = 0;
                array->Reserve(pieces);
            }
            // Charged even on the step that ends counting, so a budget exhausted here resumes
            // directly in the second pass.
            if (!Charge(budget)) return false;
        }
        do {
            std::string_view piece;
            start = NextPiece(text->Text(), separator, start, piece);
            array->Append(CopyString(piece));  // the text searched is charged with the piece
            textWork += kTextBytesPerNewValue;
            if (start == std::string_view::npos) {
                value = array;
                return true;
            }
        } while (Charge(budget));
        return false;
    }

private:
    ArrayObject* array;  // counted
    StringValue* text;   // counted
    std::string separator;
    size_t start = 0;
    bool counting = true;
    size_t pieces = 0;
};

ScriptValue* CallStringMethod(int id, ScriptValue* receiver, ScriptObject* arguments, ScriptValue*& callee) {
    if (!receiver) return nullptr;
    if (const HtmlWrapper* wrapper = FindHtmlWrapper(id)) {
        ScriptValue* argument = Argument(arguments, 1);
        if (wrapper->needsArgument && !argument) return nullptr;
        // The length is computed before anything is built, so FitsLimit can refuse an oversized
        // result; a wrapper that needs an argument fails without one.
        const size_t length = std::strlen(wrapper->open) + TextLength(receiver) + std::strlen(wrapper->close) +
                              (wrapper->needsArgument ? TextLength(argument) + 1 : 0);
        if (!FitsLimit(length)) return nullptr;
        return NewString(WrapHtml(*wrapper, receiver->ToText(), argument ? argument->ToText() : std::string()));
    }
    switch (id) {
        case 1039: {  // split
            const StringValue* string = StringReceiver(receiver);
            ScriptValue* separator = Argument(arguments, 1);
            auto* text = const_cast<StringValue*>(string ? string : NewString(receiver->ToText()));
            // No value is returned directly: the SplitWork placed in callee produces the array
            // over later steps.
            Replace(callee, new SplitWork(text, separator ? separator->ToText() : std::string()));
            return nullptr;
        }
        case 1044: return NewString(LowerText(receiver->ToText()));
        case 1045: return NewString(UpperText(receiver->ToText()));
        case 1046: return nullptr;  // valueOf
        default: break;
    }
    const StringValue* string = StringReceiver(receiver);
    // The remaining ids need a string receiver; any other receiver gives nullptr.
    return string ? CallPlainStringMethod(id, string, Argument(arguments, 1), Argument(arguments, 2)) : nullptr;
}

}  // namespace

BuiltinObject* BuiltinOfType(ScriptValue* value, int typeId) {
    if (!value || !value->IsBuiltin()) return nullptr;
    auto* builtin = static_cast<BuiltinObject*>(value);
    return builtin->TypeIdOf() == typeId ? builtin : nullptr;
}

// Dispatches on length first, then compares the exact text; 0 means the name is none of charAt,
// indexOf, substring or lastIndexOf.
int PlainStringMethod(std::string_view name) {
    switch (name.size()) {
        case 6: return name == "charAt" ? 1030 : 0;
        case 7: return name == "indexOf" ? 1034 : 0;
        case 9: return name == "substring" ? 1042 : 0;
        case 11: return name == "lastIndexOf" ? 1036 : 0;
        default: return 0;
    }
}

namespace {

// charAt's value: a string of one byte is one of the kept ones (see CharacterString).
ScriptValue* CharAtValue(const std::string& text, int n) {
    // An out-of-range position yields the empty string; otherwise the single byte selects its kept
    // string.
    const std::string character = CharAtText(text, n);
    return character.empty() ? EmptyString() : CharacterString(character[0]);
}

}  // namespace

ScriptValue* CallPlainStringMethod(int id, const StringValue* string, ScriptValue* first, ScriptValue* second) {
    // Each method here needs a first argument; without one the result is nullptr.
    if (!first) return nullptr;
    const std::string& text = string->Text();
    switch (id) {
        case 1030: {  // charAt
            const auto n = PositionArgument(first->ToNumber());
            return n ? CharAtValue(text, *n) : nullptr;
        }
        case 1034: {  // indexOf
            // The whole text length is charged up front, wherever the search stops.
            textWork += text.size();  // scanned
            // A missing or null start means 0; a start PositionArgument rejects gives nullptr.
            const auto from = PositionArgument(second && !second->IsNull() ? second->ToNumber() : 0.0);
            return from ? NewNumber(IndexOfText(text, first->ToText(), *from)) : nullptr;
        }
        case 1036: {  // lastIndexOf
            textWork += text.size();  // scanned
            // The default start is the last byte, e.g. 4 for a text of 5 bytes; for an empty text
            // it is -1.
            const auto from = PositionArgument(second && !second->IsNull() ? second->ToNumber()
                                                                           : static_cast<double>(text.size()) - 1);
            return from ? NewNumber(LastIndexOfText(text, first->ToText(), *from)) : nullptr;
        }
        case 1042: {  // substring: charged with the piece copied (by NewString)
            const auto a = PositionArgument(first->ToNumber());
            // A missing end means the text's length, e.g. for "hello".substring(1) b is 5.
            const auto b = PositionArgument(second ? second->ToNumber() : static_cast<double>(text.size()));
            return a && b ? NewString(SubstringText(text, *a, *b)) : nullptr;
        }
        default: return nullptr;
    }
}

namespace {

// One-argument functions by native id; any id not listed, tan's 1063 among them, ends in tan.
double MathFunction(int id, double x) {
    switch (id) {
        case 1047: return std::fabs(x);
        case 1048: return std::acos(x);
        case 1049: return std::asin(x);
        case 1050: return std::atan(x);
        case 1051: return std::ceil(x);
        case 1052: return std::cos(x);
        case 1053: return std::exp(x);
        case 1054: return std::floor(x);
        case 1055: return std::log(x);
        case 1060: return RoundHalfUp(x);
        case 1061: return std::sin(x);
        case 1062: return std::sqrt(x);
        default: return std::tan(x);
    }
}

// random ignores its arguments. max, min and pow need two arguments, and a NaN operand is returned
// itself, the first one checked first. max and min return one of the argument values rather than a
// new number, and ties go to the second: max(2, 2) returns b.
ScriptValue* CallMathMethod(int id, ScriptObject* arguments) {
    if (id == 1059) return NewNumber(RandomFraction());
    if (id >= 1056 && id <= 1058) {  // max, min, pow
        ScriptValue* a = Argument(arguments, 1);
        ScriptValue* b = Argument(arguments, 2);
        if (!a || !b) return nullptr;
        if (a->IsNaN()) return a;
        if (b->IsNaN()) return b;
        const double x = a->ToNumber();
        const double y = b->ToNumber();
        if (id == 1056) return y >= x ? b : a;
        if (id == 1057) return y <= x ? b : a;
        return NewNumber(std::pow(x, y));
    }
    // Null counts as missing here, so these functions give no value for it; NaN passes through
    // unchanged.
    ScriptValue* a = GivenArgument(arguments, 1);
    if (!a) return nullptr;
    if (a->IsNaN()) return a;
    return NewNumber(MathFunction(id, a->ToNumber()));
}

// alert, confirm, prompt and the other window methods.
ScriptValue* CallWindowMethod(int id, EvalFrame& frame) {
    // A call on a window object uses that window; otherwise the global window serves.
    ScriptValue* window = BuiltinOfType(frame.thisObject, kWindowType) ? frame.thisObject : frame.global;
    const HostHandle handle = HandleOf(window);
    // Ids 1000, 1004 and 1007 go to the host as modal calls.
    const bool modal = id == 1000 || id == 1004 || id == 1007;
    const auto answer = CallHostMethod(handle, handle, id, frame.arguments, modal);
    if (!answer) return nullptr;
    // 1004 turns the host's answer into a boolean; 1007 prefers the out1 text and falls back to
    // the answer; 1009 gives out2 as a number.
    switch (id) {
        case 1004: return Bool(answer->answer != 0);
        case 1007:
            if (answer->out1) return NewString(reinterpret_cast<const char*>(answer->out1));
            return HostValue(answer->answer);
        case 1009: return NewNumber(static_cast<double>(answer->out2));
        default: return HostValue(answer->answer);
    }
}

ScriptValue* CallDocumentMethod(int id, EvalFrame& frame) {
    ScriptValue* document = frame.thisObject;
    // Only a document backed by the host is served; the host gets the document's handle together
    // with its window's handle.
    if (!BuiltinOfType(document, kDocumentType) || !document->IsHost()) return nullptr;
    const auto* host = static_cast<HostObject*>(document);
    const auto answer = CallHostMethod(host->Handle(), host->WindowHandle(), id, frame.arguments);
    return answer ? HostValue(answer->answer) : nullptr;
}

// Methods of forms, text elements, location and history.
ScriptValue* CallHostObjectMethod(int id, EvalContext& context, EvalFrame& frame) {
    ScriptValue* receiver = frame.thisObject;
    if (!receiver || !receiver->IsHost()) return nullptr;
    // Only id 1109 passes the global object's handle as the second handle; the other ids pass 0.
    const HostHandle second = id == 1109 ? HandleOf(context.global) : 0;
    const auto answer = CallHostMethod(HandleOf(receiver), second, id, frame.arguments);
    return answer ? HostValue(answer->answer) : nullptr;
}

// A text parsed into a unit, a chunk per step: the parse of eval text and of new Function's body.
class ParseWork : public NativeWork {
public:
    ParseWork(ScriptUnit* unit, StringValue* source) : unit(unit), source(source) {
        RetainUnit(unit);
        Retain(source);
    }
    ~ParseWork() override {
        ReleaseUnit(unit);
        Release(source);
    }

    // Parses in chunks that start at 1024 bytes, charging textWork for each one before Charge.
    // ParseChunk moves cursor past what it consumed, and parsed advances by the same amount; the
    // last flag tells it whether more text follows. The last chunk, or any code other than 700,
    // ends the work, and ok is set only when the last chunk returned 1111. A chunk that consumes
    // nothing doubles the size, e.g. from 1024 to 2048.
    bool Continue(int& budget, ScriptValue*& value) override {
        value = nullptr;
        const std::string& text = source->Text();
        do {
            const char* begin = text.data() + parsed;
            const char* cursor = begin;
            const size_t chunk = std::min(text.size() - parsed, size);
            const bool last = chunk == text.size() - parsed;
            const int code = ParseChunk(unit, &cursor, begin + chunk, !last);
            parsed += static_cast<size_t>(cursor - begin);
            textWork += chunk * kParseCost;
            if (last || code != 700) {
                ok = last && code == 1111;
                // Lets the subclass set the call's value once parsing has ended.
                Parsed(value);
                return true;
            }
            if (cursor == begin) size *= 2;  // a token longer than the chunk
        } while (Charge(budget));
        return false;
    }

protected:
    ScriptUnit* unit;  // counted
    bool ok = false;   // the whole text parsed

    virtual void Parsed(ScriptValue*& value) = 0;  // the call's value once the text is parsed

private:
    // Parsing makes a node every two bytes or so, in memory of its own: a byte counts as half a new value.
    static constexpr size_t kParseCost = kTextBytesPerNewValue / 2;
    StringValue* source;  // counted
    size_t parsed = 0;
    size_t size = 1024;   // of the next chunk
};

// eval: the text parsed into a unit of its own for the evaluator to run with the caller's locals; no
// value when it does not parse.
class EvalWork : public ParseWork {
public:
    using ParseWork::ParseWork;
    // The evaluator gets the unit only when the whole text parsed.
    ScriptUnit* Unit() const override { return ok ? unit : nullptr; }

private:
    void Parsed(ScriptValue*&) override {}
};

// new Function(a1, ..., an): the body an parsed, then the object being made gets its function.
class FunctionWork : public ParseWork {
public:
    FunctionWork(ScriptUnit* unit, StringValue* body, ScriptObject* object, ScriptObject* arguments)
        : ParseWork(unit, body), object(object), arguments(arguments) {
        Retain(object);
        Retain(arguments);
    }
    ~FunctionWork() override {
        Release(object);
        Release(arguments);
    }

    // Once parsed, the names the body declares are found a share of its nodes per step.
    bool Continue(int& budget, ScriptValue*& value) override {
        // This class's own parsed flag keeps later calls, after a parse that spanned several
        // steps, from re-entering ParseWork::Continue.
        if (!parsed && !ParseWork::Continue(budget, value)) return false;
        parsed = true;
        // Without a function the work ends at once; otherwise FindDeclaredNames covers kNodes
        // nodes per round until it reports done, each round charged to the budget.
        const FunctionObject* function = object->primitive ? object->primitive->AsFunction() : nullptr;
        for (;;) {
            if (!function || function->FindDeclaredNames(kNodes)) return true;
            textWork += kNodes * kTextBytesPerValue;  // a node found at a random place
            if (!Charge(budget)) return false;
        }
    }

private:
    static constexpr size_t kNodes = 256;
    ScriptObject* object;     // counted
    ScriptObject* arguments;  // counted: the parameter names
    bool parsed = false;

    // The object's primitive becomes the constructed function, built with the parameter-name
    // arguments and with whether the parse succeeded.
    void Parsed(ScriptValue*&) override { Replace(object->primitive, NewConstructedFunction(unit, ok, arguments)); }
};

// The Function constructor's body (TypeId 9) for the object `new` made: parses the last argument.
// Other calls of it do nothing.
ScriptValue* ConstructFunction(ScriptValue* receiver, ScriptObject* arguments, ScriptValue*& callee) {
    // Gives Undefined unless the receiver is an object without a primitive whose constructor is
    // this native. The body is the last argument and no arguments means an empty body, e.g. new
    // Function("a", "return a") parses "return a".
    auto* object = receiver && receiver->IsObject() ? static_cast<ScriptObject*>(receiver) : nullptr;
    if (!object || object->primitive || !object->constructor || object->constructor->nativeId != kFirstConstructor + 9)
        return Undefined();
    ScriptUnit* unit = NewFunctionUnit();
    if (!unit) return nullptr;
    const size_t count = arguments ? arguments->CellCount() : 0;
    ScriptValue* last = count ? arguments->CellAt(count - 1)->value : nullptr;
    // A string, or an object holding a string primitive, is parsed as it is; anything else is
    // converted to text first.
    auto* text = last ? const_cast<StringValue*>(StringReceiver(last)) : nullptr;
    Replace(callee, new FunctionWork(unit, text ? text : NewString(last ? last->ToText() : std::string()), object,
                                     arguments));
    return nullptr;
}

ScriptValue* Eval(ScriptObject* arguments, ScriptValue*& callee) {
    ScriptValue* source = Argument(arguments, 1);
    if (!source) return nullptr;
    // A native function given to eval yields the text "function" without any parse.
    if (FunctionObject* function = source->IsFunction() ? source->AsFunction() : nullptr; function && function->nativeId)
        return NewString("function");
    ScriptUnit* unit = NewUnit(1, nullptr);
    if (!unit) return nullptr;
    auto* text = const_cast<StringValue*>(StringReceiver(source));
    Replace(callee, new EvalWork(unit, text ? text : NewString(source->ToText())));
    return nullptr;
}

// location.assign: the host sets the location.
ScriptValue* Assign(ScriptValue* receiver, ScriptObject* arguments) {
    ScriptValue* target = Argument(arguments, 1);
    const auto write = Lib().callbacks.setProperty;
    // Needs a location receiver, a target and the host's setProperty callback; the result is the
    // host's answer text, or nullptr.
    if (!BuiltinOfType(receiver, kLocationType) || !target || !write) return nullptr;
    const std::string text = target->ToText();
    const char* answer = write(HandleOf(receiver), kLocationNameId, 0, text.c_str(), nullptr, TokAssign);
    return answer ? NewString(answer) : nullptr;
}

ScriptValue* ParseIntCall(ScriptObject* arguments) {
    ScriptValue* text = GivenArgument(arguments, 1);
    if (!text) return nullptr;
    ScriptValue* radix = Argument(arguments, 2);
    // A radix that is given is passed as text; with none, ParseIntText gets nullopt.
    const std::string radixText = radix ? radix->ToText() : std::string();
    return NewNumber(ParseIntText(text->ToText(), radix ? std::optional<std::string_view>(radixText) : std::nullopt));
}

ScriptValue* ParseFloatCall(ScriptObject* arguments) {
    ScriptValue* text = GivenArgument(arguments, 1);
    if (!text) return nullptr;
    const std::string t = text->ToText();
    return NewNumber(ParseDecimal(t.data(), t.size()));
}

}  // namespace

// Turns accumulated textWork into steps: budget drops by textWork / kTextBytesPerStep, capped at
// kStepBudget, and the remainder stays for the next charge. E.g. textWork of 2.5 steps' worth
// costs 2 and leaves half a step. Returns whether any budget remains.
bool Charge(int& budget) {
    budget -= static_cast<int>(std::min<size_t>(textWork / kTextBytesPerStep, kStepBudget));
    textWork %= kTextBytesPerStep;
    return budget > 0;
}

bool FitsLimit(size_t length) {
    // Lengths up to kMaxStringLength pass; a longer one calls TooLong and fails.
    if (length <= kMaxStringLength) return true;
    TooLong();
    return false;
}

// Arguments count from 1, so n = 1 reads cell 0; a missing arguments object or cell gives nullptr.
ScriptValue* Argument(ScriptObject* arguments, int n) {
    if (!arguments) return nullptr;
    PropertyCell* cell = arguments->CellAt(static_cast<size_t>(n - 1));
    return cell ? cell->value : nullptr;
}

BuiltinObject* CreatePrototype(int typeId) {
    switch (typeId) {
        // Type 3 gets the string methods, 4 the number constants, 7 the math methods and constants
        // and 8 the date methods; any other type gets a prototype that answers nothing.
        case 3: return new PrototypeObject(typeId, kStringMethods, {});
        case 4: return new PrototypeObject(typeId, {}, kNumberConstants);
        case 7: return new PrototypeObject(typeId, kMathMethods, kMathConstants);
        case 8: return new PrototypeObject(typeId, kDateMethods, {});
        default: return new PrototypeObject(typeId, {}, {});
    }
}

// Dispatches on the called function's native id, checking ranges before single ids; a frame
// without a function uses id 0, which reaches the default. Methods that work over several steps
// return nullptr and leave their work in frame.callee.
ScriptValue* CallNative(EvalContext& context, EvalFrame& frame) {
    const int id = frame.function ? frame.function->nativeId : 0;
    ScriptValue* receiver = frame.thisObject;
    ScriptObject* arguments = frame.arguments;
    if (id >= 1000 && id <= 1009) return CallWindowMethod(id, frame);
    if (id >= 1017 && id <= 1021) return CallDocumentMethod(id, frame);
    if (id >= 1026 && id <= 1046) return CallStringMethod(id, receiver, arguments, frame.callee);
    if (id >= 1047 && id <= 1063) return CallMathMethod(id, arguments);
    if (id >= 1064 && id <= 1083) return CallDateMethod(id, receiver, arguments);
    if (id >= 1096 && id <= 1098) return CallArrayMethod(id, receiver, arguments, frame.callee);
    switch (id) {
        case 1015: return ParseIntCall(arguments);
        case 1016: return ParseFloatCall(arguments);
        case 1022: return Assign(receiver, arguments);
        case 1023: return Eval(arguments, frame.callee);
        case 1024: return receiver ? NewString(receiver->ToText()) : nullptr;
        case 1084: case 1085: case 1089: case 1090: case 1091: case 1093:
        case 1102: case 1103: case 1107: case 1108: case 1109:
            return CallHostObjectMethod(id, context, frame);
        // Both ids answer false whatever they are given.
        case 1110: case 1111: return False();
        case 1112: case 1113: return CallEscape(id, arguments, frame.callee);
        case kFirstConstructor + 9: return ConstructFunction(receiver, arguments, frame.callee);
        case 1116: {
            // True only for an argument that is given and is NaN.
            ScriptValue* value = Argument(arguments, 1);
            return Bool(value && value->IsNaN());
        }
        default: return nullptr;  // valueOf, taint, untaint, refresh and the ids without a method
    }
}

}  // namespace qvn
