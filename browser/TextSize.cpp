#include "browser/TextSize.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace browser {
namespace {
constexpr std::array<double, kTextSizeLevels> factors = {0.75, 0.9, 1.0, 1.2, 1.5};
}

double ZoomFactorForLevel(int level) {
    return factors[static_cast<std::size_t>(std::clamp(level, 0, kTextSizeLevels - 1))];
}

int LevelForZoomFactor(double factor) {
    int best = 0;
    for (int level = 1; level < kTextSizeLevels; ++level) {
        if (std::abs(factors[level] - factor) < std::abs(factors[best] - factor)) {
            best = level;
        }
    }
    return best;
}

}  // namespace browser
