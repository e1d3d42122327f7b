#pragma once
#include <cstddef>

// Small heap blocks kept for reuse, for objects made and freed in a steady stream (coroutine frames,
// tween nodes): once the lists are warm such a stream allocates nothing.
//
// Sizes are rounded up to classes of 64 bytes up to 2 KiB; larger blocks come from the heap directly.
// Each thread keeps its own lists, at most 2048 blocks per class (a block made on one thread and freed
// on another joins the second's lists). Under AddressSanitizer a kept block stays poisoned, so a use
// after free is still reported.
namespace eng::blocks {

// A block of at least `size` bytes. Throws std::bad_alloc like operator new.
void* Allocate(std::size_t size);
// Gives back a block from Allocate with the same `size`.
void Free(void* block, std::size_t size) noexcept;

}  // namespace eng::blocks
