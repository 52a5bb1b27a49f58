// The index by name of an object's cells: open addressing over the names' hashes, without copies of the
// names. It grows into a table twice the size while the old one's entries move over a few per change,
// so that no insertion rebuilds it in one piece. The pages of a large table are first written a few
// per change ahead of its use: touching fresh memory is what costs, not the moves.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qvn {

struct PropertyCell;

class CellIndex {
public:
    struct Entry {
        PropertyCell* cell;  // a cell of the name; the only one when count is 1
        uint32_t count;      // cells of this name; 0: a free slot
        uint32_t hash;
    };

    CellIndex() = default;
    CellIndex(const CellIndex&) = delete;
    CellIndex& operator=(const CellIndex&) = delete;
    ~CellIndex();

    void Add(PropertyCell* cell);
    // One cell fewer of this name: when it was the cell the entry keeps, `another` (a cell of the same
    // name still listed, or null) takes its place.
    template <typename FindAnother>
    void Remove(PropertyCell* cell, FindAnother another);
    Entry* Find(std::string_view name) const;

private:
    struct Table {
        Entry* slots = nullptr;
        size_t mask = 0;  // size - 1; size a power of two
    };
    static constexpr uint32_t kMoved = 0xFFFFFFFFu;  // count of an old slot whose entry moved on
    static constexpr size_t kMovesPerChange = 8;

    Table current;
    Table old;             // while growing: entries not moved yet
    Table next;            // the table of the next growth, its pages written a share at a time
    size_t moveFrom = 0;   // next old slot to move
    size_t used = 0;       // entries in current
    size_t touched = 0;    // bytes of next written
    size_t changes = 0;

    static uint32_t HashOf(std::string_view name);
    static Entry* Lookup(const Table& table, std::string_view name, uint32_t hash);
    void Insert(const Entry& entry);
    void EraseCurrent(size_t at);
    void MoveSome();
    void Prepare();
    void Grow();
    Entry* Removing(PropertyCell* cell, bool& last);
};

template <typename FindAnother>
void CellIndex::Remove(PropertyCell* cell, FindAnother another) {
    bool last = false;
    Entry* entry = Removing(cell, last);
    if (entry && !last && entry->cell == cell) entry->cell = another();
}

// The names of a list's cells in order, while the list has few and only ever had cells appended: in
// lists of one shape the first cell of a name stands at the same position, so that a lookup found
// once holds for every object of that shape. Shapes are shared, and kept while the library is loaded.
class Shape {
public:
    static constexpr uint32_t kMostCells = 16;
    static const Shape empty;

    // The shape with a cell of this name appended; null past kMostCells cells, or once there are
    // kMostShapes shapes: such a list has no shape, and lookups search it.
    const Shape* With(std::string_view name) const;

private:
    static constexpr size_t kMostShapes = size_t(1) << 15;
    std::string name;  // of the last cell
    uint32_t count = 0;
    mutable std::unordered_map<std::string_view, const Shape*> ways;  // the shapes grown from this one
};

inline const Shape Shape::empty{};

}  // namespace qvn
