#pragma once
#include <cstddef>

// Small heap blocks kept for reuse, for objects made and freed in a steady stream (coroutine frames,
// tween nodes, components): once the lists are warm such a stream allocates nothing, and blocks of a
// class made one after another lie side by side in memory.
//
// Sizes are rounded up to classes of 64 bytes up to 2 KiB; larger blocks come from the heap directly.
// A class's blocks are carved in order from 64 KiB chunks, which are never given back to the heap (so a
// block may be freed at any time, static teardown included; the chunks stay reachable, not leaked).
// Each thread keeps its own lists of freed blocks, at most 2048 per class: a block made on one thread
// and freed on another joins the second's lists, what is beyond the limit goes to a list shared by all
// threads, and a thread that ends hands the shared list its kept and never-carved blocks; a thread
// takes from the shared list before it carves a new chunk. Every block is aligned to 64 bytes.
// Under AddressSanitizer only the bytes asked for are addressable: a kept or never-used block stays
// poisoned, and each block is followed by a poisoned gap, so a use after free or an overflow is still
// reported.
namespace eng::blocks {

// A block of at least `size` bytes. Throws std::bad_alloc like operator new.
void* Allocate(std::size_t size);
// Gives back a block from Allocate with the same `size`.
void Free(void* block, std::size_t size) noexcept;

}  // namespace eng::blocks
