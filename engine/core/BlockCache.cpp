#include "engine/core/BlockCache.h"

#include <new>
#include <vector>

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

struct Cache {
    std::vector<void*> free[kClasses];
    ~Cache();
};
thread_local bool t_cacheGone = false;

Cache::~Cache() {
    t_cacheGone = true;
    for (std::size_t c = 0; c < kClasses; ++c)
        for (void* p : free[c]) {
            MS_UNPOISON(p, (c + 1) * kClassSize);
            ::operator delete(p);
        }
}

// The calling thread's lists, or null while the thread is ending.
Cache* Lists() {
    if (t_cacheGone) return nullptr;
    thread_local Cache cache;
    return &cache;
}

// The class of a size (1-based), or 0 for one the lists do not keep.
std::size_t ClassOf(std::size_t size) {
    const std::size_t c = (size + kClassSize - 1) / kClassSize;
    return c >= 1 && c <= kClasses ? c : 0;
}

}  // namespace

void* Allocate(std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (!c) return ::operator new(size);
    if (Cache* cache = Lists(); cache && !cache->free[c - 1].empty()) {
        void* p = cache->free[c - 1].back();
        cache->free[c - 1].pop_back();
        MS_UNPOISON(p, c * kClassSize);
        return p;
    }
    return ::operator new(c* kClassSize);
}

void Free(void* block, std::size_t size) noexcept {
    if (!block) return;
    const std::size_t c = ClassOf(size);
    Cache* cache = c ? Lists() : nullptr;
    if (!cache || cache->free[c - 1].size() >= kMaxKept) {
        ::operator delete(block);
        return;
    }
    try {
        cache->free[c - 1].push_back(block);
    } catch (...) {
        ::operator delete(block);
        return;
    }
    MS_POISON(block, c * kClassSize);
}

}  // namespace eng::blocks
