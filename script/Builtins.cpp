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
#include <bit>
#include <memory>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

namespace qvn {

namespace {

constexpr int kArrayType = 6;
constexpr int kDocumentType = 1;
constexpr int kWindowType = 0;
constexpr int kLocationType = 29;
constexpr int kLocationNameId = 153;

struct NamedNative {
    const char* name;
    int nativeId;
};

constexpr NamedNative kStringMethods[] = {
    {"big", 1027},     {"sub", 1041},       {"sup", 1043},       {"bold", 1029},      {"link", 1037},
    {"fixed", 1031},   {"split", 1039},     {"small", 1038},     {"blink", 1028},     {"charAt", 1030},
    {"anchor", 1026},  {"strike", 1040},    {"valueOf", 1046},   {"indexOf", 1034},   {"italics", 1035},
    {"fontsize", 1033}, {"fontcolor", 1032}, {"substring", 1042}, {"lastIndexOf", 1036},
    {"toLowerCase", 1044}, {"toUpperCase", 1045},
};

constexpr NamedNative kMathMethods[] = {
    {"abs", 1047},  {"acos", 1048}, {"asin", 1049}, {"atan", 1050},   {"ceil", 1051},  {"cos", 1052},
    {"exp", 1053},  {"floor", 1054}, {"log", 1055}, {"max", 1056},    {"min", 1057},   {"pow", 1058},
    {"random", 1059}, {"round", 1060}, {"sin", 1061}, {"sqrt", 1062}, {"tan", 1063},
};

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

int NameIdOf(const char* name) { return LookupNameId(name, std::char_traits<char>::length(name)); }

// The prototypes of Object, String, Number, Math and Date: they answer their methods and constants
// by name id; a new number is made at each read of a constant.
class PrototypeObject : public BuiltinObject {
public:
    PrototypeObject(int typeId, std::span<const NamedNative> methods, std::span<const NamedConstant> constants)
        : BuiltinObject(typeId) {
        for (const NamedNative& m : methods) methods_.emplace_back(NameIdOf(m.name), m.nativeId);
        for (const NamedConstant& c : constants) constants_.emplace_back(NameIdOf(c.name), c.value);
    }

    ScriptValue* GetByNameId(int id) override {
        for (const auto& [nameId, nativeId] : methods_)
            if (nameId == id) return NativeById(nativeId);
        for (const auto& [nameId, value] : constants_)
            if (nameId == id) return NewNumber(value);
        return nullptr;
    }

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
    if (receiver && receiver->IsString()) return static_cast<StringValue*>(receiver);
    if (!receiver || !receiver->IsObject()) return nullptr;
    ScriptValue* primitive = static_cast<ScriptObject*>(receiver)->primitive;
    return primitive && primitive->IsString() ? static_cast<StringValue*>(primitive) : nullptr;
}


// split: a new array of the pieces, a share of them per step: first counted, so that the array is
// made big enough at once, then made.
class SplitWork : public NativeWork {
public:
    SplitWork(StringValue* text, std::string separator)
        : array(new ArrayObject), text(text), separator(std::move(separator)) {
        Retain(array);
        Retain(text);
    }
    ~SplitWork() override {
        Release(array);
        Release(text);
    }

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


BuiltinObject* BuiltinOfType(ScriptValue* value, int typeId) {
    if (!value || !value->IsBuiltin()) return nullptr;
    auto* builtin = static_cast<BuiltinObject*>(value);
    return builtin->TypeIdOf() == typeId ? builtin : nullptr;
}

ScriptValue* CallStringMethod(int id, ScriptValue* receiver, ScriptObject* arguments, ScriptValue*& callee) {
    if (!receiver) return nullptr;
    if (const HtmlWrapper* wrapper = FindHtmlWrapper(id)) {
        ScriptValue* argument = Argument(arguments, 1);
        if (wrapper->needsArgument && !argument) return nullptr;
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
            Replace(callee, new SplitWork(text, separator ? separator->ToText() : std::string()));
            return nullptr;
        }
        case 1044: return NewString(LowerText(receiver->ToText()));
        case 1045: return NewString(UpperText(receiver->ToText()));
        case 1046: return nullptr;  // valueOf
        default: break;
    }
    const StringValue* string = StringReceiver(receiver);
    return string ? CallPlainStringMethod(id, string, Argument(arguments, 1), Argument(arguments, 2)) : nullptr;
}

}  // namespace

bool IsPlainStringMethod(int id) { return id == 1030 || id == 1034 || id == 1036 || id == 1042; }

ScriptValue* CallPlainStringMethod(int id, const StringValue* string, ScriptValue* first, ScriptValue* second) {
    if (!first) return nullptr;
    const std::string& text = string->Text();
    switch (id) {
        case 1030: {  // charAt
            const auto n = PositionArgument(first->ToNumber());
            return n ? NewString(CharAtText(text, *n)) : nullptr;
        }
        case 1034: {  // indexOf
            textWork += text.size();  // scanned
            const auto from = PositionArgument(second && !second->IsNull() ? second->ToNumber() : 0.0);
            return from ? NewNumber(IndexOfText(text, first->ToText(), *from)) : nullptr;
        }
        case 1036: {  // lastIndexOf
            textWork += text.size();  // scanned
            const auto from = PositionArgument(second && !second->IsNull() ? second->ToNumber()
                                                                           : static_cast<double>(text.size()) - 1);
            return from ? NewNumber(LastIndexOfText(text, first->ToText(), *from)) : nullptr;
        }
        case 1042: {  // substring: charged with the piece copied (by NewString)
            const auto a = PositionArgument(first->ToNumber());
            const auto b = PositionArgument(second ? second->ToNumber() : static_cast<double>(text.size()));
            return a && b ? NewString(SubstringText(text, *a, *b)) : nullptr;
        }
        default: return nullptr;
    }
}

namespace {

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
    ScriptValue* a = GivenArgument(arguments, 1);
    if (!a) return nullptr;
    if (a->IsNaN()) return a;
    return NewNumber(MathFunction(id, a->ToNumber()));
}

// Bulk work on an array. Elements held without cells get theirs a share per step first (CellsMade),
// where the work needs cells. A cell made and a cell moved cost as much as this many bytes of text.
constexpr size_t kCellCost = kTextBytesPerNewValue;
constexpr size_t kMoveCost = 4 * kTextBytesPerValue;
class ArrayWork : public NativeWork {
public:
    explicit ArrayWork(BuiltinObject* array) : array(array) { Retain(array); }
    ~ArrayWork() override {
        for (PropertyCell* cell : made) delete cell;
        Release(array);
    }

protected:
    BuiltinObject* array;  // counted

    bool CellsMade(int& budget) {
        const auto* script = dynamic_cast<const ArrayObject*>(array);
        while (script && !script->MakeCells(made)) {
            textWork += kCellCost;
            if (!Charge(budget)) return false;
        }
        return true;
    }

private:
    MappedVector<PropertyCell*> made;
};

// reverse: the cells in reverse list order, their names kept: the last cell moved before the first
// one not yet in place, a share per step. When the cells changed between two steps (another context
// ran), the reversal goes on from the first cell again.
class ReverseWork : public ArrayWork {
public:
    using ArrayWork::ArrayWork;
    bool Continue(int& budget, ScriptValue*& value) override {
        value = nullptr;
        if (!CellsMade(budget)) return false;
        CellList& list = array->cells;
        if (!at || list.Changes() != changes) at = array->FirstCell();
        while (at && list.last != at) {
            list.MoveBefore(at, list.last);
            textWork += kMoveCost;
            if (!Charge(budget)) {
                changes = list.Changes();
                return false;
            }
        }
        return true;
    }

private:
    ListElement* at = nullptr;  // the first cell not yet in place
    uint64_t changes = 0;       // of the cells when the last step ended
};

// sort: the order of an exchange sort on the cells' texts (as stored scripts expect it), found in
// O(n log n) over several steps, a share of the elements per step: the cells and their texts are read,
// sorted by a merge sort in passes, ranked, the order of the exchange sort of the ranks found, and the
// cells moved into it. The cells keep their names. When the array's cells changed between two steps
// (another context ran), the sort starts again from their order then.
class SortWork : public ArrayWork {
public:
    using ArrayWork::ArrayWork;

    bool Continue(int& budget, ScriptValue*& value) override {
        value = nullptr;
        if (!CellsMade(budget)) return false;
        if (!started || array->cells.Changes() != changes) Start();
        do {
            if (next) {  // the cells and their texts, in list order
                cells.push_back(next);
                texts.push_back(next->value->ToText());
                order.push_back(static_cast<uint32_t>(order.size()));
                merged.push_back(0);
                ranks.push_back(0);
                next = next->Next();
                textWork += kTextBytesPerNewValue;  // a text, and room for it in each vector
            } else if (width < cells.size()) {
                Merge();
            } else if (ranked < cells.size()) {
                Rank();
            } else if (!exchange) {
                exchange = std::make_unique<ExchangeSort>(std::move(ranks), std::move(order));  // order: stable
                textWork += cells.size() * kTextBytesPerValue / 16;
            } else if (!exchange->Run(kMoves)) {
                textWork += kMoves * kSearchCost;
            } else if (!Place()) {
                textWork += kMoves * kMoveCost;
            } else {
                return true;
            }
        } while (Charge(budget));
        changes = array->cells.Changes();  // with the cells moved so far
        return false;
    }

private:
    static constexpr size_t kRun = 16;  // the first pass sorts runs of this many by insertion

    bool started = false;
    uint64_t changes = 0;  // of the array's cells when the last step ended
    PropertyCell* next = nullptr;  // the next cell to read
    std::vector<PropertyCell*> cells;
    std::vector<std::string> texts;
    std::vector<uint32_t> order, merged;  // positions of cells, ordered by text
    size_t width = 0;                     // length of the sorted runs; 0 before the first pass
    size_t from = 0;                      // where the pass goes on
    size_t left = 0, right = 0, out = 0;  // in a pair of runs being merged: the next of each run, and where it goes
    std::vector<int> ranks;               // by position
    size_t ranked = 0;                    // positions in `order` ranked
    std::unique_ptr<ExchangeSort> exchange;  // once ranked
    size_t placed = 0;                       // cells moved into the order found
    PropertyCell* at = nullptr;              // the first cell not in place
    static constexpr size_t kMoves = 256;    // elements ranked, placed or moved per piece
    // Comparing two texts (found at random places) and finding an element's place in the exchange
    // sort's order (a few searches of trees of counts) cost as much as this many bytes of text.
    static constexpr size_t kCompareCost = kTextBytesPerValue / 2;
    static constexpr size_t kSearchCost = 4 * kTextBytesPerValue;

    void Start() {
        started = true;
        changes = array->cells.Changes();
        next = array->FirstCell();
        const size_t n = array->CellCount();
        cells.clear();
        cells.reserve(n);  // grown by doubling, the last growth would copy half of them in one step
        texts.clear();
        texts.reserve(n);
        order.clear();
        order.reserve(n);
        merged.clear();
        merged.reserve(n);
        ranks.clear();
        ranks.reserve(n);
        width = from = out = 0;
        ranked = 0;
        exchange.reset();
        placed = 0;
    }

    bool Less(uint32_t a, uint32_t b) const { return texts[a] < texts[b]; }

    // One run of the first pass, or one pair of runs of a later one.
    void Merge() {
        const size_t n = order.size();
        if (width == 0) {  // by insertion: equal texts stay in position order, as later passes keep them
            const size_t end = std::min(n, from + kRun);
            for (size_t i = from + 1; i < end; ++i) {
                const uint32_t position = order[i];
                size_t to = i;
                for (; to > from && Less(position, order[to - 1]); --to) order[to] = order[to - 1];
                order[to] = position;
            }
            textWork += (end - from) * 4 * kCompareCost;
            from = end;
            if (from == n) {
                width = kRun;
                from = 0;
            }
            return;
        }
        const size_t middle = std::min(n, from + width);
        const size_t end = std::min(n, from + 2 * width);
        if (out == from) {  // a new pair of runs
            left = from;
            right = middle;
        }
        const size_t stop = std::min(end, out + kMoves);
        textWork += (stop - out) * kCompareCost;
        while (out < stop)  // as std::merge: the left run first among equals
            merged[out++] = right < end && (left == middle || Less(order[right], order[left])) ? order[right++] : order[left++];
        if (out < end) return;
        from = end;
        if (from == n) {
            out = 0;
            order.swap(merged);
            width *= 2;
            from = 0;
        }
    }

    // Ranks the next share of positions in text order: equal texts share a rank.
    void Rank() {
        const size_t stop = std::min(order.size(), ranked + kMoves);
        for (size_t i = std::max<size_t>(ranked, 1); i < stop; ++i)
            ranks[order[i]] = ranks[order[i - 1]] + (texts[order[i - 1]] < texts[order[i]] ? 1 : 0);
        textWork += (stop - ranked) * kCompareCost;
        ranked = stop;
    }

    // Moves the next share of cells into the order found, each after the ones placed before it; true
    // once all are in place.
    bool Place() {
        const std::vector<size_t>& sorted = exchange->Order();
        if (placed == 0) at = array->FirstCell();
        const size_t stop = std::min(sorted.size(), placed + kMoves);
        for (; placed < stop; ++placed) {
            PropertyCell* cell = cells[sorted[placed]];
            if (cell == at) at = at->Next();
            else array->cells.MoveBefore(at, cell);
        }
        return placed == sorted.size();
    }
};

// join: each element's text followed by the separator (the last one too), a share of them per step.
// Elements held without cells are read by position; cells are walked in list order, from the start
// again when they changed between two steps (another context ran).
class JoinWork : public ArrayWork {
public:
    JoinWork(BuiltinObject* array, std::string separator)
        : ArrayWork(array), script(dynamic_cast<ArrayObject*>(array)), separator(std::move(separator)) {}

    bool Continue(int& budget, ScriptValue*& value) override {
        size_t count = 0;
        const bool inOrder = script && script->Unlisted(count);
        if (!started || !inOrder != listed || (listed && array->cells.Changes() != changes)) {
            started = true;
            listed = !inOrder;
            changes = array->cells.Changes();
            cell = listed ? array->FirstCell() : nullptr;
            position = 0;
            text.clear();
            chunks.clear();
            total = 0;
            whole.clear();
            next = done = 0;
        }
        do {
            ScriptValue* v = listed ? (cell ? cell->value : nullptr)
                                    : position < count ? script->Element(static_cast<uint32_t>(position)) : nullptr;
            if (!v) return Assembled(budget, value);
            const size_t length = TextLength(v) + separator.size();
            const bool fits = FitsLimit(total + text.size() + length);
            if (fits && text.size() >= kJoinChunk && text.size() + length > text.capacity()) {
                total += text.size();  // a full chunk: growing it would copy it in one step
                chunks.push_back(std::move(text));
                text = std::string();
                text.reserve(std::max(kJoinChunk, length) * 2);
            }
            if (fits && v->IsString()) text += static_cast<const StringValue*>(v)->Text();
            else if (fits) text += v->ToText();
            Discard(v);  // an element held as a number
            if (!fits) return true;
            text += separator;
            textWork += length + kTextBytesPerValue;
            if (listed) cell = cell->Next();
            else ++position;
        } while (Charge(budget));
        return false;
    }

private:
    static constexpr size_t kJoinChunk = size_t(1) << 20;

    // The text once every element is in: long texts are put together from their chunks a share per step
    // (their bytes charged a second time).
    bool Assembled(int& budget, ScriptValue*& value) {
        if (chunks.empty()) {
            value = NewString(std::move(text));
            return true;
        }
        if (whole.capacity() < total + text.size()) whole.reserve(total + text.size());
        for (;;) {
            const size_t at = whole.size() - done;  // into the chunk being copied
            const std::string& from = next < chunks.size() ? chunks[next] : text;
            const size_t part = std::min(from.size() - at, kTextBytesPerStep * size_t(std::max(budget, 1)));
            whole.append(from, at, part);
            textWork += part;
            if (at + part == from.size()) {
                done += from.size();
                if (next++ == chunks.size()) break;
            }
            if (!Charge(budget)) return false;
        }
        value = new StringValue(std::move(whole));  // charged as it was copied
        return true;
    }

    const ArrayObject* script;
    std::string separator;
    bool started = false;
    bool listed = false;
    uint64_t changes = 0;
    PropertyCell* cell = nullptr;
    size_t position = 0;
    std::string text;                 // the chunk being filled
    std::vector<std::string> chunks;  // full ones before it
    size_t total = 0;                 // their length
    std::string whole;                // put together from the chunks and the text
    size_t next = 0;                  // the chunk being copied (chunks.size(): the text)
    size_t done = 0;                  // length of the chunks before it
};

ScriptValue* CallArrayMethod(int id, ScriptValue* receiver, ScriptObject* arguments, ScriptValue*& callee) {
    BuiltinObject* array = BuiltinOfType(receiver, kArrayType);
    if (!array) return nullptr;
    if (id == 1096) {
        ScriptValue* separator = Argument(arguments, 1);
        Replace(callee, new JoinWork(array, separator ? separator->ToText() : std::string()));
        return nullptr;
    }
    if (id == 1098) {
        Replace(callee, new SortWork(array));
        return nullptr;
    }
    Replace(callee, new ReverseWork(array));  // reverse
    return nullptr;
}

// alert, confirm, prompt and the other window methods.
ScriptValue* CallWindowMethod(int id, EvalFrame& frame) {
    ScriptValue* window = BuiltinOfType(frame.thisObject, kWindowType) ? frame.thisObject : frame.global;
    const HostHandle handle = HandleOf(window);
    const bool modal = id == 1000 || id == 1004 || id == 1007;
    const auto answer = CallHostMethod(handle, handle, id, frame.arguments, modal);
    if (!answer) return nullptr;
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
    if (!BuiltinOfType(document, kDocumentType) || !document->IsHost()) return nullptr;
    const auto* host = static_cast<HostObject*>(document);
    const auto answer = CallHostMethod(host->Handle(), host->WindowHandle(), id, frame.arguments);
    return answer ? HostValue(answer->answer) : nullptr;
}

// Methods of forms, text elements, location and history.
ScriptValue* CallHostObjectMethod(int id, EvalContext& context, EvalFrame& frame) {
    ScriptValue* receiver = frame.thisObject;
    if (!receiver || !receiver->IsHost()) return nullptr;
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
    // Parsing makes a node every few bytes: it counts as text work this many times over.
    static constexpr size_t kParseCost = 256;
    StringValue* source;  // counted
    size_t parsed = 0;
    size_t size = 1024;   // of the next chunk
};

// eval: the text parsed into a unit of its own for the evaluator to run with the caller's locals; no
// value when it does not parse.
class EvalWork : public ParseWork {
public:
    using ParseWork::ParseWork;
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
        if (!parsed && !ParseWork::Continue(budget, value)) return false;
        parsed = true;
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

    void Parsed(ScriptValue*&) override { Replace(object->primitive, NewConstructedFunction(unit, ok, arguments)); }
};

// The Function constructor's body (TypeId 9) for the object `new` made: parses the last argument.
// Other calls of it do nothing.
ScriptValue* ConstructFunction(ScriptValue* receiver, ScriptObject* arguments, ScriptValue*& callee) {
    auto* object = receiver && receiver->IsObject() ? static_cast<ScriptObject*>(receiver) : nullptr;
    if (!object || object->primitive || !object->constructor || object->constructor->nativeId != kFirstConstructor + 9)
        return Undefined();
    ScriptUnit* unit = NewFunctionUnit();
    if (!unit) return nullptr;
    const size_t count = arguments ? arguments->CellCount() : 0;
    ScriptValue* last = count ? arguments->CellAt(count - 1)->value : nullptr;
    auto* text = last ? const_cast<StringValue*>(StringReceiver(last)) : nullptr;
    Replace(callee, new FunctionWork(unit, text ? text : NewString(last ? last->ToText() : std::string()), object,
                                     arguments));
    return nullptr;
}

ScriptValue* Eval(ScriptObject* arguments, ScriptValue*& callee) {
    ScriptValue* source = Argument(arguments, 1);
    if (!source) return nullptr;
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
    if (!BuiltinOfType(receiver, kLocationType) || !target || !write) return nullptr;
    const std::string text = target->ToText();
    const char* answer = write(HandleOf(receiver), kLocationNameId, 0, text.c_str(), nullptr, TokAssign);
    return answer ? NewString(answer) : nullptr;
}

ScriptValue* ParseIntCall(ScriptObject* arguments) {
    ScriptValue* text = GivenArgument(arguments, 1);
    if (!text) return nullptr;
    ScriptValue* radix = Argument(arguments, 2);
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

bool Charge(int& budget) {
    budget -= static_cast<int>(std::min<size_t>(textWork / kTextBytesPerStep, kStepBudget));
    textWork %= kTextBytesPerStep;
    return budget > 0;
}

bool FitsLimit(size_t length) {
    if (length <= kMaxStringLength) return true;
    TooLong();
    return false;
}

ScriptValue* Argument(ScriptObject* arguments, int n) {
    if (!arguments) return nullptr;
    PropertyCell* cell = arguments->CellAt(static_cast<size_t>(n - 1));
    return cell ? cell->value : nullptr;
}

BuiltinObject* CreatePrototype(int typeId) {
    switch (typeId) {
        case 3: return new PrototypeObject(typeId, kStringMethods, {});
        case 4: return new PrototypeObject(typeId, {}, kNumberConstants);
        case 7: return new PrototypeObject(typeId, kMathMethods, kMathConstants);
        case 8: return new PrototypeObject(typeId, kDateMethods, {});
        default: return new PrototypeObject(typeId, {}, {});
    }
}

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
        case 1110: case 1111: return False();
        case 1112: case 1113: return CallEscape(id, arguments, frame.callee);
        case kFirstConstructor + 9: return ConstructFunction(receiver, arguments, frame.callee);
        case 1116: {
            ScriptValue* value = Argument(arguments, 1);
            return Bool(value && value->IsNaN());
        }
        default: return nullptr;  // valueOf, taint, untaint, refresh and the ids without a method
    }
}

}  // namespace qvn
