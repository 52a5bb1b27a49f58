// The Array methods join, sort and reverse: bulk work on an array, a share per step.
#include "Builtins.h"

#include "BuiltinsText.h"
#include "Natives.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace qvn {

namespace {

constexpr int kArrayType = 6;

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
                const std::string text = next->value->ToText();
                textBytes.append(text.data(), text.size());
                textEnds.push_back(textBytes.size());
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
    // Storage of a size with the array's, in mappings of their own, given back a share at a time once
    // the sort is over.
    MappedVector<PropertyCell*> cells;
    MappedVector<char> textBytes;  // the cells' texts one after the other
    MappedVector<size_t> textEnds;  // where each ends
    MappedVector<uint32_t> order, merged;  // positions of cells, ordered by text
    size_t width = 0;                     // length of the sorted runs; 0 before the first pass
    size_t from = 0;                      // where the pass goes on
    size_t left = 0, right = 0, out = 0;  // in a pair of runs being merged: the next of each run, and where it goes
    MappedVector<int> ranks;              // by position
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
        textBytes.clear();
        textEnds.clear();
        textEnds.reserve(n);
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

    std::string_view Text(uint32_t k) const {
        const size_t start = k ? textEnds[k - 1] : 0;
        return std::string_view(textBytes.begin() + start, textEnds[k] - start);
    }
    bool Less(uint32_t a, uint32_t b) const { return Text(a) < Text(b); }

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
            std::swap(order, merged);
            width *= 2;
            from = 0;
        }
    }

    // Ranks the next share of positions in text order: equal texts share a rank.
    void Rank() {
        const size_t stop = std::min(order.size(), ranked + kMoves);
        for (size_t i = std::max<size_t>(ranked, 1); i < stop; ++i)
            ranks[order[i]] = ranks[order[i - 1]] + (Less(order[i - 1], order[i]) ? 1 : 0);
        textWork += (stop - ranked) * kCompareCost;
        ranked = stop;
    }

    // Moves the next share of cells into the order found, each after the ones placed before it; true
    // once all are in place.
    bool Place() {
        const MappedVector<size_t>& sorted = exchange->Order();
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

}  // namespace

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

}  // namespace qvn
