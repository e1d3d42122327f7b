#pragma once
#include <cstddef>

namespace eng {

// Where routines' coroutine frames live. Frames up to kLargest bytes come from size classes of free
// blocks kept per thread, so a routine started or awaited in a steady frame allocates nothing once its
// class holds a block; larger frames go to the heap. A block freed on another thread joins that
// thread's pool. Under AddressSanitizer a pooled block is poisoned, so a frame used after it ended
// is still reported.
class RoutineFramePool {
public:
    static constexpr std::size_t kGranule = 64;
    static constexpr std::size_t kLargest = 2048;

    static void* Allocate(std::size_t size);
    static void Free(void* block, std::size_t size) noexcept;
    // Blocks this thread's pool has taken from the heap so far (for tests and statistics).
    static std::size_t BlocksMade();
};

}  // namespace eng
