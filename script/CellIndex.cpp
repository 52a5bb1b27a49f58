#include "CellIndex.h"

#include "Objects.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>
#include <new>

#include <sys/mman.h>

namespace qvn {

namespace {

constexpr size_t kFirstSize = 64;

constexpr size_t kMappedFrom = size_t(256) << 10;  // bytes
constexpr size_t kPage = 4096;
constexpr size_t kChangesPerPage = 16;

// Large tables are mappings of their own: fresh zero pages, so that a new table costs no pass over it.
CellIndex::Entry* NewSlots(size_t size) {
    const size_t bytes = size * sizeof(CellIndex::Entry);
    void* block = bytes >= kMappedFrom ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                       : std::calloc(size, sizeof(CellIndex::Entry));
    if (!block || block == MAP_FAILED) throw std::bad_alloc();
    return static_cast<CellIndex::Entry*>(block);
}

void FreeSlots(CellIndex::Entry* slots, size_t size) {
    if (!slots) return;
    const size_t bytes = size * sizeof(CellIndex::Entry);
    if (bytes >= kMappedFrom) UnmapInTurn(slots, bytes);
    else std::free(slots);
}

bool NameOf(const CellIndex::Entry& e, std::string_view name) {
    const std::string& own = e.cell->name;
    return own.size() == name.size() && std::string_view(own) == name;
}

}  // namespace

CellIndex::~CellIndex() {
    FreeSlots(current.slots, current.mask + 1);
    FreeSlots(old.slots, old.mask + 1);
    FreeSlots(next.slots, next.mask + 1);
}

uint32_t CellIndex::HashOf(std::string_view name) {
    return static_cast<uint32_t>(std::hash<std::string_view>{}(name));
}

CellIndex::Entry* CellIndex::Lookup(const Table& table, std::string_view name, uint32_t hash) {
    if (!table.slots) return nullptr;
    for (size_t i = hash & table.mask;; i = (i + 1) & table.mask) {
        Entry& e = table.slots[i];
        if (e.count == 0) return nullptr;
        if (e.count != kMoved && e.hash == hash && NameOf(e, name)) return &e;
    }
}

CellIndex::Entry* CellIndex::Find(std::string_view name) const {
    const uint32_t hash = HashOf(name);
    if (Entry* e = Lookup(current, name, hash)) return e;
    return Lookup(old, name, hash);
}

void CellIndex::Insert(const Entry& entry) {
    size_t i = entry.hash & current.mask;
    while (current.slots[i].count != 0) i = (i + 1) & current.mask;
    current.slots[i] = entry;
    ++used;
}

// Linear probing: the entries after a freed slot that would no longer be found move back into it.
void CellIndex::EraseCurrent(size_t at) {
    const size_t mask = current.mask;
    for (size_t j = (at + 1) & mask; current.slots[j].count != 0; j = (j + 1) & mask) {
        const size_t home = current.slots[j].hash & mask;
        const bool between = at <= j ? (at < home && home <= j) : (at < home || home <= j);
        if (!between) {
            current.slots[at] = current.slots[j];
            at = j;
        }
    }
    current.slots[at] = Entry{};
    --used;
}

void CellIndex::MoveSome() {
    if (!old.slots) return;
    for (size_t n = 0; n < kMovesPerChange && moveFrom <= old.mask; ++n, ++moveFrom) {
        Entry& e = old.slots[moveFrom];
        if (e.count == 0 || e.count == kMoved) continue;
        Insert(e);
        e.count = kMoved;
    }
    if (moveFrom > old.mask) {
        FreeSlots(old.slots, old.mask + 1);
        old = Table{};
    }
}

// From a quarter full on, a large table has the table of its next growth made, and a page of it written
// every kChangesPerPage changes: it is all written (twice the pages at a quarter of the size in changes)
// before it takes over.
void CellIndex::Prepare() {
    const size_t size = 2 * (current.mask + 1);
    const size_t bytes = size * sizeof(Entry);
    if (bytes < kMappedFrom || 4 * used < current.mask + 1) return;
    if (!next.slots) {
        next = Table{NewSlots(size), size - 1};
        touched = 0;
    }
    if (touched < bytes && ++changes % kChangesPerPage == 0) {
        reinterpret_cast<volatile char*>(next.slots)[touched] = 0;
        touched += kPage;
    }
}

// At half full: a table twice the size takes the new entries, and the old entries move over before
// it is half full in turn (8 old slots per change against a quarter of the old size in changes).
void CellIndex::Grow() {
    while (old.slots) MoveSome();  // not reached while the moves keep ahead
    const size_t size = current.slots ? 2 * (current.mask + 1) : kFirstSize;
    old = current;
    moveFrom = 0;
    current = next.slots ? next : Table{NewSlots(size), size - 1};
    next = Table{};
    used = 0;
    if (!old.slots) return;
    MoveSome();
}

void CellIndex::Add(PropertyCell* cell) {
    MoveSome();
    const uint32_t hash = HashOf(cell->name);
    Entry* e = Lookup(current, cell->name, hash);
    if (!e) e = Lookup(old, cell->name, hash);
    if (e) {
        ++e->count;
        return;
    }
    if (!current.slots || 2 * (used + 1) > current.mask + 1) Grow();
    Insert(Entry{cell, 1, hash});
    Prepare();
}

CellIndex::Entry* CellIndex::Removing(PropertyCell* cell, bool& last) {
    MoveSome();
    const uint32_t hash = HashOf(cell->name);
    if (Entry* e = Lookup(current, cell->name, hash)) {
        last = --e->count == 0;
        if (!last) return e;
        EraseCurrent(size_t(e - current.slots));
        return nullptr;
    }
    Entry* e = Lookup(old, cell->name, hash);
    if (!e) return nullptr;
    last = --e->count == 0;
    if (last) e->count = kMoved;  // probes go on past it
    return last ? nullptr : e;
}

// ---- Shape ----

namespace {

std::deque<Shape>& Shapes() {
    static std::deque<Shape> shapes;
    return shapes;
}

}  // namespace

const Shape* Shape::With(std::string_view cellName) const {
    if (auto found = ways.find(cellName); found != ways.end()) return found->second;
    std::deque<Shape>& shapes = Shapes();
    if (count == kMostCells || shapes.size() + 1 == kMostShapes) return nullptr;
    Shape& grown = shapes.emplace_back();
    grown.name = cellName;
    grown.count = count + 1;
    ways.emplace(grown.name, &grown);  // the key lives in the shape, which never moves
    return &grown;
}

}  // namespace qvn
