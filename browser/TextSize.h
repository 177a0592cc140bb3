#pragma once

namespace browser {

// Text size levels 0 (smallest) to 4 (largest) as text-only zoom factors; level 2 is 100 %.
constexpr int kTextSizeLevels = 5;
constexpr int kDefaultTextSizeLevel = 2;

double ZoomFactorForLevel(int level);
// The level whose factor is nearest.
int LevelForZoomFactor(double factor);
// The frame's text-size state for a level: 10 x level + 1.
constexpr int ZoomCodeForLevel(int level) {
    return 10 * level + 1;
}

}  // namespace browser
