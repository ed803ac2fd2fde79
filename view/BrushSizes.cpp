#include "view/BrushSizes.h"

#include <algorithm>

namespace
{
// The step between sizes above `side` (up) or from `side` down.
int StepAbove(int side)
{
    if (side < 10)
        return 1;
    if (side < 20)
        return 2;
    if (side < 50)
        return 5;
    if (side < 100)
        return 10;
    return 20;
}
} // namespace

int LargerBrush(int side)
{
    side = std::clamp(side, kSmallestBrush, kLargestBrush);
    const int step = StepAbove(side);
    return std::min(kLargestBrush, (side / step + 1) * step);
}

int SmallerBrush(int side)
{
    side = std::clamp(side, kSmallestBrush, kLargestBrush);
    const int step = StepAbove(side - 1);
    return std::max(kSmallestBrush, (side - 1) / step * step);
}
