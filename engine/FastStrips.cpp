#include "engine/FastStrips.h"

#include <algorithm>

namespace
{
unsigned char ToByte(int value)
{
    return static_cast<unsigned char>(std::clamp(value, 0, 255));
}
} // namespace

void FillUnwrittenStrips(cv::Mat& result, const cv::Mat& grey, int scale)
{
    if (scale <= 1 || result.empty() || result.type() != CV_8UC3 || grey.type() != CV_8UC1 ||
        grey.size() != result.size())
        return;
    const int writtenWidth = result.cols / scale * scale;
    const int writtenHeight = result.rows / scale * scale;
    // A run on an image smaller than a block solves it at full size and writes it all.
    if (writtenWidth == 0 || writtenHeight == 0)
        return;
    if (writtenWidth == result.cols && writtenHeight == result.rows)
        return;
    for (int y = 0; y < result.rows; ++y)
    {
        const int sy = std::min(y, writtenHeight - 1);
        const int firstX = y < writtenHeight ? writtenWidth : 0;
        const unsigned char* sourceGrey = grey.ptr<unsigned char>(sy);
        const unsigned char* source = result.ptr<unsigned char>(sy);
        const unsigned char* ownGrey = grey.ptr<unsigned char>(y);
        unsigned char* out = result.ptr<unsigned char>(y);
        for (int x = firstX; x < result.cols; ++x)
        {
            const int sx = std::min(x, writtenWidth - 1);
            const int shift = static_cast<int>(ownGrey[x]) - sourceGrey[sx];
            for (int c = 0; c < 3; ++c)
                out[3 * x + c] = ToByte(source[3 * sx + c] + shift);
        }
    }
}
