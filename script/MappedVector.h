// A vector of trivially copyable elements (numbers, pointers) for storage that scripts fill by the
// million: from kMappedBytes on it lives in a mapping of its own, which grows by moving its pages
// (mremap) instead of copying them, so that no growth copies half of a big array in one step.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include <sys/mman.h>

namespace qvn {

// Gives back a mapping a share at a time, as values waiting for destruction are (see Values.h): giving
// back many written pages at once costs as much as writing them did.
void UnmapInTurn(void* block, size_t bytes);

template <typename T>
class MappedVector {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    static constexpr size_t kMappedBytes = size_t(256) << 10;

    MappedVector() = default;
    MappedVector(const MappedVector&) = delete;
    MappedVector& operator=(const MappedVector&) = delete;
    MappedVector(MappedVector&& other) noexcept { Take(other); }
    MappedVector& operator=(MappedVector&& other) noexcept {
        if (this != &other) {
            Free();
            Take(other);
        }
        return *this;
    }
    ~MappedVector() { Free(); }

    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    size_t capacity() const { return room; }
    T* begin() { return items; }
    T* end() { return items + count; }
    const T* begin() const { return items; }
    const T* end() const { return items + count; }
    T& operator[](size_t k) { return items[k]; }
    const T& operator[](size_t k) const { return items[k]; }
    T& front() { return items[0]; }
    T& back() { return items[count - 1]; }

    void push_back(T item) {
        if (count == room) Reallocate(std::max(count + 1, 2 * room));
        items[count++] = item;
    }
    void append(const T* first, size_t n) {
        if (count + n > room) Reallocate(std::max(count + n, 2 * room));
        if (n) std::memcpy(items + count, first, n * sizeof(T));
        count += n;
    }
    // Writes the pages of the elements from byte `from` on, `pages` of them, so that work at random
    // places finds them present: large storage is first touched a share at a time. Returns where it
    // stopped; size() * sizeof(T) once all are written.
    size_t touch(size_t from, size_t pages) {
        volatile char* bytes = reinterpret_cast<char*>(items);
        const size_t end = count * sizeof(T);
        for (; from < end && pages > 0; from += kPage, --pages) bytes[from] = bytes[from];
        return std::min(from, end);
    }
    void reserve(size_t n) {
        if (n > room) Reallocate(n);
    }
    void resize(size_t n) {  // new elements value-initialised
        reserve(n);
        for (size_t k = count; k < n; ++k) items[k] = T();
        count = n;
    }
    // n value-initialised elements in place of the contents: a new mapping is zero already, so that a
    // large one costs no pass over it.
    void assign_zeros(size_t n) {
        if (Mapped(n) && n > room) {
            Free();
            Reallocate(n);
            count = n;
            return;
        }
        clear();
        resize(n);
    }
    void clear() { count = 0; }
    void shrink_to_fit() {
        if (count < room) Reallocate(count);
    }

private:
    static constexpr size_t kPage = 4096;
    static_assert(kPage % sizeof(T) == 0 && kMappedBytes % kPage == 0);
#if defined(__SANITIZE_ADDRESS__)
    static constexpr bool kMapping = false;  // the sanitizer watches heap blocks only
#else
    static constexpr bool kMapping = true;
#endif

    T* items = nullptr;
    size_t count = 0;
    size_t room = 0;

    static bool Mapped(size_t n) { return kMapping && n * sizeof(T) >= kMappedBytes; }

    void Take(MappedVector& other) {
        items = other.items;
        count = other.count;
        room = other.room;
        other.items = nullptr;
        other.count = other.room = 0;
    }
    void Free() {
        if (Mapped(room)) UnmapInTurn(items, room * sizeof(T));
        else std::free(items);
        items = nullptr;
        room = 0;
    }
    // Room for n elements, n >= count.
    [[gnu::noinline]] void Reallocate(size_t n) {
        if (n == 0) {
            Free();
            return;
        }
        size_t bytes = n * sizeof(T);
        void* block = nullptr;
        if (Mapped(n)) {
            bytes = (bytes + kPage - 1) / kPage * kPage;
            if (Mapped(room)) {
                block = mremap(items, room * sizeof(T), bytes, MREMAP_MAYMOVE);
            } else {
                block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                if (block != MAP_FAILED) {
                    if (count) std::memcpy(block, items, count * sizeof(T));
                    std::free(items);
                }
            }
            if (block == MAP_FAILED) throw std::bad_alloc();
        } else if (Mapped(room)) {
            block = std::malloc(bytes);
            if (!block) throw std::bad_alloc();
            if (count) std::memcpy(block, items, count * sizeof(T));
            UnmapInTurn(items, room * sizeof(T));
        } else {
            block = std::realloc(items, bytes);
            if (!block) throw std::bad_alloc();
        }
        items = static_cast<T*>(block);
        room = bytes / sizeof(T);
    }
};

}  // namespace qvn
