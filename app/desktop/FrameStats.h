#pragma once
#include <cstddef>
#include <vector>

namespace desktop {

// Frame times of a run, for the --stats figures: a ring of the last `capacity` samples (kept at 1 or
// more), so a long session records without allocating after the start.
class FrameStats {
public:
    explicit FrameStats(size_t capacity = 216000);

    // Records one frame's time in milliseconds (negative or non-finite values are dropped).
    void Add(double ms);
    // Samples kept (at most the capacity).
    size_t count() const { return count_; }
    // The p-th percentile (p in 0..100, clamped) of the kept samples, nearest-rank; 0 with none.
    double Percentile(double p) const;
    double Median() const { return Percentile(50); }

private:
    std::vector<double> samples_;
    size_t next_ = 0;
    size_t count_ = 0;
};

}  // namespace desktop
