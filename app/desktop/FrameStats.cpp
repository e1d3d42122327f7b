#include "app/desktop/FrameStats.h"

#include <algorithm>
#include <cmath>

namespace desktop {

FrameStats::FrameStats(size_t capacity) : samples_(std::max<size_t>(capacity, 1)) {}

void FrameStats::Add(double ms) {
    if (!std::isfinite(ms) || ms < 0) return;
    samples_[next_] = ms;
    next_ = (next_ + 1) % samples_.size();
    count_ = std::min(count_ + 1, samples_.size());
}

double FrameStats::Percentile(double p) const {
    if (count_ == 0) return 0;
    if (!(p >= 0)) p = 0;  // NaN too
    p = std::min(p, 100.0);
    // Only read at exit, so a sorted copy is fine here.
    std::vector<double> sorted(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(count_));
    std::sort(sorted.begin(), sorted.end());
    // Nearest rank: the smallest sample with at least p% of the samples at or below it.
    size_t rank = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(count_)));
    rank = std::clamp<size_t>(rank, 1, count_);
    return sorted[rank - 1];
}

}  // namespace desktop
