#pragma once
#include <cstddef>
#include <deque>
#include <vector>

namespace eng {

// Vectors lent out by nesting depth and kept with their capacity: a walk that callbacks may re-enter
// takes one buffer per level, so once each depth has grown to its size, steady walks allocate nothing.
template <class T>
class ScratchBuffers {
public:
    // The next depth's buffer, empty, for the life of the lease. Leases end in the reverse order of
    // their start (they live on the stack).
    class Lease {
    public:
        explicit Lease(ScratchBuffers& owner) : owner_(owner), items(owner.Next()) { items.clear(); }
        ~Lease() { --owner_.depth_; }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

    private:
        ScratchBuffers& owner_;

    public:
        std::vector<T>& items;
    };

private:
    std::vector<T>& Next() {
        if (buffers_.size() <= depth_) buffers_.emplace_back();
        return buffers_[depth_++];
    }

    std::deque<std::vector<T>> buffers_;  // a deque: growing keeps the lent references valid
    size_t depth_ = 0;
};

}  // namespace eng
