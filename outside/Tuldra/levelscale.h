#pragma once
// The meter's scale: a channel's peak amplitude in percent of full scale.

#include <algorithm>
#include <cmath>

namespace meter {

// 0 for silence (or -infinity), 100 for a full-scale peak.
inline int levelFromPeakDb(double peakDb) {
    if (!std::isfinite(peakDb))
        return 0;
    const double percent = std::pow(10.0, peakDb / 20.0) * 100.0;
    return static_cast<int>(std::clamp(std::lround(percent), 0L, 100L));
}

} // namespace meter
