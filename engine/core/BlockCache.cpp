#include "engine/core/BlockCache.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define MS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MS_ASAN 1
#endif
#endif
#ifdef MS_ASAN
#include <sanitizer/asan_interface.h>
#define MS_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define MS_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define MS_POISON(p, n) ((void)(p), (void)(n))
#define MS_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace eng::blocks {
namespace {

constexpr std::size_t kClassSize = 64;
constexpr std::size_t kClasses = 32;
constexpr std::size_t kMaxKept = 2048;
constexpr std::size_t kChunkSize = 64 * 1024;
#ifdef MS_ASAN
constexpr std::size_t kGap = kClassSize;  // poisoned bytes after each block, so an overflow is seen
#else
constexpr std::size_t kGap = 0;
#endif

// Bytes of class `c` (0-based): what a block holds, and what it takes of its chunk.
constexpr std::size_t BlockSize(std::size_t c) {
    return (c + 1) * kClassSize;
}
constexpr std::size_t Stride(std::size_t c) {
    return BlockSize(c) + kGap;
}

// The class of a size (1-based), or 0 for one the lists do not keep.
std::size_t ClassOf(std::size_t size) {
    const std::size_t c = (size + kClassSize - 1) / kClassSize;
    return c >= 1 && c <= kClasses ? c : 0;
}

// Freed blocks of one class, linked through their first bytes (unpoisoned only while the link is
// read or written).
struct FreeList {
    void* head = nullptr;
    std::size_t count = 0;

    void Push(void* block, std::size_t c) noexcept {
        MS_UNPOISON(block, sizeof(void*));
        *static_cast<void**>(block) = head;
        MS_POISON(block, BlockSize(c));
        head = block;
        ++count;
    }
    // The last block pushed, still poisoned; null when empty.
    void* Pop() noexcept {
        void* block = head;
        if (!block) return nullptr;
        MS_UNPOISON(block, sizeof(void*));
        head = *static_cast<void**>(block);
        MS_POISON(block, sizeof(void*));
        --count;
        return block;
    }
};

// The part of a chunk not carved yet, for one class.
struct Range {
    char* next = nullptr;
    char* end = nullptr;

    bool Has(std::size_t c) const { return static_cast<std::size_t>(end - next) >= Stride(c); }
    // The next block in address order (still poisoned), or null when the range is used up.
    void* Carve(std::size_t c) noexcept {
        if (!Has(c)) return nullptr;
        void* block = next;
        next += Stride(c);
        return block;
    }
};

// The newest chunk; each chunk's first bytes hold the one made before it. Chunks are never freed:
// this chain keeps them reachable for the leak checker.
std::atomic<void*> g_chunks{nullptr};

Range NewChunk() {
    char* chunk = static_cast<char*>(::operator new(kChunkSize));
    void* previous = g_chunks.load(std::memory_order_relaxed);
    do {
        *reinterpret_cast<void**>(chunk) = previous;
    } while (!g_chunks.compare_exchange_weak(previous, chunk, std::memory_order_release,
                                             std::memory_order_relaxed));
    MS_POISON(chunk + sizeof(void*), kChunkSize - sizeof(void*));  // the leak checker skips poisoned words
    const auto first = (reinterpret_cast<std::uintptr_t>(chunk) + sizeof(void*) + kClassSize - 1) &
                       ~std::uintptr_t{kClassSize - 1};
    return {chunk + (first - reinterpret_cast<std::uintptr_t>(chunk)), chunk + kChunkSize};
}

// A block from `list`, else carved from `range`, else from a new chunk.
void* Take(FreeList& list, Range& range, std::size_t c) {
    if (void* block = list.Pop()) return block;
    if (void* block = range.Carve(c)) return block;
    range = NewChunk();
    return range.Carve(c);
}

// Held only to move a list, a block or a chunk. Trivially destroyed, so it still works while statics
// are torn down.
class SpinLock {
public:
    void lock() noexcept {
        while (busy_.test_and_set(std::memory_order_acquire))
            while (busy_.test(std::memory_order_relaxed)) std::this_thread::yield();
    }
    void unlock() noexcept { busy_.clear(std::memory_order_release); }

private:
    std::atomic_flag busy_;
};

// What no single thread keeps: blocks beyond a thread's limit, those of threads that ended, and the
// blocks for calls made while a thread is ending (its own lists gone).
struct Shared {
    SpinLock lock;
    FreeList free[kClasses];
    Range carve[kClasses];
};
constinit Shared g_shared;

struct Cache {
    FreeList free[kClasses];
    Range carve[kClasses];
    ~Cache();
};
thread_local bool t_cacheGone = false;

Cache::~Cache() {
    t_cacheGone = true;
    std::lock_guard lock(g_shared.lock);
    for (std::size_t c = 0; c < kClasses; ++c) {
        while (void* block = free[c].Pop()) g_shared.free[c].Push(block, c);
        while (void* block = carve[c].Carve(c)) g_shared.free[c].Push(block, c);
    }
}

// The calling thread's lists, or null while the thread is ending.
Cache* Lists() {
    if (t_cacheGone) return nullptr;
    thread_local Cache cache;
    return &cache;
}

}  // namespace

void* Allocate(std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (!c) return ::operator new(size);
    void* block;
    if (Cache* cache = Lists()) {
        FreeList& list = cache->free[c - 1];
        Range& range = cache->carve[c - 1];
        if (!list.head && !range.Has(c - 1)) {
            std::lock_guard lock(g_shared.lock);
            std::swap(list, g_shared.free[c - 1]);
        }
        block = Take(list, range, c - 1);
    } else {
        std::lock_guard lock(g_shared.lock);
        block = Take(g_shared.free[c - 1], g_shared.carve[c - 1], c - 1);
    }
    MS_UNPOISON(block, size);
    return block;
}

void Free(void* block, std::size_t size) noexcept {
    if (!block) return;
    const std::size_t c = ClassOf(size);
    if (!c) {
        ::operator delete(block);
        return;
    }
    if (Cache* cache = Lists(); cache && cache->free[c - 1].count < kMaxKept) {
        cache->free[c - 1].Push(block, c - 1);
        return;
    }
    std::lock_guard lock(g_shared.lock);
    g_shared.free[c - 1].Push(block, c - 1);
}

}  // namespace eng::blocks
