#include "model/visitorarena.h"

#include <QtGlobal>

#include <atomic>
#include <mutex>
#include <sys/mman.h>
#include <system_error>
#include <thread>
#include <utility>

namespace {

constexpr std::size_t kBlock = 2 * 1024 * 1024;

struct alignas(64) Header
{
    // The live allocations in the block, and one more while it is the block being filled.
    std::atomic<std::size_t> live{1};
    std::size_t used = sizeof(Header);
};

// A list may be built on a thread of its own while another uses the arena.
std::mutex filling;
Header *current = nullptr;
std::atomic<int> blocksHeld{0};

Header *headerOf(void *memory)
{
    return reinterpret_cast<Header *>(reinterpret_cast<quintptr>(memory) & ~quintptr(kBlock - 1));
}

void drop(Header *block) noexcept
{
    if (block->live.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        block->~Header();
        munmap(block, kBlock);
        blocksHeld.fetch_sub(1, std::memory_order_relaxed);
    }
}

// A block aligned to its size: twice its size mapped, the ends around it given back.
void *mapBlock()
{
    void *mapped = mmap(nullptr, 2 * kBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<quintptr>(mapped);
    const quintptr aligned = (start + kBlock - 1) & ~quintptr(kBlock - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (const quintptr after = start + 2 * kBlock - (aligned + kBlock))
        munmap(reinterpret_cast<void *>(aligned + kBlock), after);
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void *>(aligned), kBlock, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void *>(aligned);
}

// The next block is made ahead, its pages written, on a thread of its own: on a virtual machine
// the first write to a huge page can cost milliseconds, which the thread building a list would
// otherwise wait for once every few thousand visitors. One such block is held in reserve. Called
// with filling held.
void *ahead = nullptr;    // guarded by filling
bool makingAhead = false; // guarded by filling

void makeAhead()
{
    if (ahead || makingAhead)
        return;
    makingAhead = true;
    try {
        std::thread([] {
            void *block = nullptr;
            try {
                block = mapBlock();
#ifdef MADV_POPULATE_WRITE
                madvise(block, kBlock, MADV_POPULATE_WRITE);
#endif
            } catch (const std::bad_alloc &) {
            }
            const std::lock_guard lock(filling);
            makingAhead = false;
            if (block && !ahead)
                ahead = block;
            else if (block)
                munmap(block, kBlock);
        }).detach();
    } catch (const std::system_error &) {
        // No thread to be had: the blocks are made as they are needed.
        makingAhead = false;
    }
}

Header *openBlock()
{
    void *block = ahead ? std::exchange(ahead, nullptr) : mapBlock();
    makeAhead();
    blocksHeld.fetch_add(1, std::memory_order_relaxed);
    return new (block) Header;
}

} // namespace

namespace VisitorArena {

void *Allocate(std::size_t bytes, std::size_t alignment)
{
    if (bytes == 0)
        bytes = 1;
    if (bytes > kBlock - sizeof(Header) || alignment > alignof(Header))
        throw std::bad_alloc();
    const auto fits = [&](const Header *block, std::size_t &at) {
        at = (block->used + alignment - 1) & ~(alignment - 1);
        return at + bytes <= kBlock;
    };
    std::size_t at = 0;
    const std::lock_guard lock(filling);
    if (!current || !fits(current, at)) {
        Header *next = openBlock();
        if (current)
            drop(current);
        current = next;
        fits(current, at);
    }
    current->used = at + bytes;
    current->live.fetch_add(1, std::memory_order_relaxed);
    return reinterpret_cast<char *>(current) + at;
}

void Release(void *memory) noexcept
{
    if (memory)
        drop(headerOf(memory));
}

void MakeAhead()
{
    const std::lock_guard lock(filling);
    makeAhead();
}

int BlocksHeld()
{
    return blocksHeld.load(std::memory_order_relaxed);
}

namespace {
thread_local bool textsHere = false;
}

Texts::Texts(bool here)
    : before(std::exchange(textsHere, here))
{}

Texts::~Texts()
{
    textsHere = before;
}

bool Texts::Here()
{
    return textsHere;
}

} // namespace VisitorArena
