#include "engine/world/RoutineFramePool.h"

#include <array>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ENG_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENG_ASAN 1
#endif
#endif
#ifdef ENG_ASAN
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace eng {
namespace {

constexpr std::size_t kClasses = RoutineFramePool::kLargest / RoutineFramePool::kGranule;
// Enough for every routine of a busy frame; blocks beyond it go back to the heap.
constexpr std::size_t kKeptPerClass = 4096;

// Set once this thread's pool is gone (at thread exit): frames freed after that go to the heap.
thread_local bool t_poolGone = false;

struct Pool {
    // The free blocks of each class, kept outside the blocks so that a whole free block can be poisoned.
    std::array<std::vector<void*>, kClasses> free;
    std::size_t made = 0;

    ~Pool() {
        t_poolGone = true;
        for (std::size_t c = 0; c < kClasses; ++c)
            for (void* b : free[c]) {
                ASAN_UNPOISON_MEMORY_REGION(b, (c + 1) * RoutineFramePool::kGranule);
                ::operator delete(b);
            }
    }
};

Pool& ThisThreadPool() {
    thread_local Pool pool;
    return pool;
}

// The class of a size in 1..kLargest: class c holds blocks of (c + 1) * kGranule bytes.
std::size_t ClassOf(std::size_t size) {
    return (size + RoutineFramePool::kGranule - 1) / RoutineFramePool::kGranule - 1;
}

}  // namespace

void* RoutineFramePool::Allocate(std::size_t size) {
    if (size == 0 || size > kLargest || t_poolGone) return ::operator new(size);
    const std::size_t c = ClassOf(size);
    Pool& pool = ThisThreadPool();
    std::vector<void*>& blocks = pool.free[c];
    if (!blocks.empty()) {
        void* b = blocks.back();
        blocks.pop_back();
        ASAN_UNPOISON_MEMORY_REGION(b, (c + 1) * kGranule);
        return b;
    }
    ++pool.made;
    return ::operator new((c + 1) * kGranule);
}

void RoutineFramePool::Free(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (size == 0 || size > kLargest || t_poolGone) {
        ::operator delete(block);
        return;
    }
    const std::size_t c = ClassOf(size);
    std::vector<void*>& blocks = ThisThreadPool().free[c];
    if (blocks.size() >= kKeptPerClass) {
        ::operator delete(block);
        return;
    }
    try {
        blocks.push_back(block);
    } catch (const std::bad_alloc&) {
        ::operator delete(block);
        return;
    }
    ASAN_POISON_MEMORY_REGION(block, (c + 1) * kGranule);
}

std::size_t RoutineFramePool::BlocksMade() {
    return t_poolGone ? 0 : ThisThreadPool().made;
}

}  // namespace eng
