#pragma once
// Memory for the visitors a full list makes at once, and for the grid rows that show them. A list
// of tens of thousands of visitors takes megabytes; from the allocator's heap every page of them is
// made on its first write, and on a virtual machine each such fault costs microseconds, a large
// part of handling the list. Here they are laid out in blocks of two megabytes, each aligned to its
// size and advised to the system as one huge page, so that a list faults in a few pages. A block
// goes back to the system once nothing in it is alive any more; the block being filled is held
// until the next one starts, and the one after it is made ahead on a thread of its own and held in
// reserve.
//
// Allocate and Release from any thread.
#include <cstddef>
#include <new>

namespace VisitorArena {

// Room for bytes (at most a block, less its header) at the alignment; throws std::bad_alloc.
void *Allocate(std::size_t bytes, std::size_t alignment);
void Release(void *memory) noexcept;
// Makes the next block ahead now, on a thread of its own, unless one is held or being made: a list
// is on its way, and its first visitors need not wait for their block's pages.
void MakeAhead();
// The blocks the arena holds now: tests see them come and go.
int BlocksHeld();

// While one is alive on a thread (and no later one turned it off), the texts that thread gives a
// visitor of its own come from the arena too (VisitorText): a full list's texts lie beside its
// visitors, in pages made ahead. Texts shared between visitors, which outlive any one list, do not.
class Texts
{
public:
    explicit Texts(bool here = true);
    ~Texts();
    Texts(const Texts &) = delete;
    Texts &operator=(const Texts &) = delete;
    static bool Here();

private:
    bool before;
};

// For std::allocate_shared: the object and its count live in the arena.
template<typename T> struct Allocator
{
    using value_type = T;
    Allocator() noexcept = default;
    template<typename U> Allocator(const Allocator<U> &) noexcept {}
    T *allocate(std::size_t n) { return static_cast<T *>(Allocate(n * sizeof(T), alignof(T))); }
    void deallocate(T *p, std::size_t) noexcept { Release(p); }
    template<typename U> bool operator==(const Allocator<U> &) const noexcept { return true; }
};

} // namespace VisitorArena
