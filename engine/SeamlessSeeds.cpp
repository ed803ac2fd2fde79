#include "engine/SeamlessSeeds.h"

#include <algorithm>
#include <cmath>

#include "engine/ColourModel.h"

using namespace colour_model;

namespace
{
bool InCube(int v)
{
    return v >= 0 && v <= 255;
}
} // namespace

cv::Mat ChromaOfColours(const cv::Mat& result, const cv::Mat& grey)
{
    cv::Mat chroma(result.size(), CV_8UC2);
    for (int y = 0; y < result.rows; ++y)
    {
        const cv::Vec3b* in = result.ptr<cv::Vec3b>(y);
        const unsigned char* lum = grey.ptr<unsigned char>(y);
        cv::Vec2b* out = chroma.ptr<cv::Vec2b>(y);
        for (int x = 0; x < result.cols; ++x)
        {
            out[x][0] = cv::saturate_cast<unsigned char>(CbOfComposed(in[x][0], lum[x]));
            out[x][1] = cv::saturate_cast<unsigned char>(CrOfComposed(in[x][2], lum[x]));
        }
    }
    return chroma;
}

bool SeedColourFor(int cb, int cr, cv::Vec3b* colour)
{
    // The colour differences that give the chroma, tried on luminances from the middle out,
    // with the neighbouring whole values around the rounded guess.
    const double db = (cb - 128 + 0.5) / kCbPerBlue;
    const double dr = (cr - 128 + 0.5) / kCrPerRed;
    for (int step = 0; step < 256; ++step)
    {
        const int base = 128 + ((step & 1) ? -(step + 1) / 2 : step / 2);
        if (base < 1 || base > 255)
            continue;
        const int b0 = static_cast<int>(std::lround(base + db));
        const int r0 = static_cast<int>(std::lround(base + dr));
        if (b0 < -1 || b0 > 256 || r0 < -1 || r0 > 256)
            continue;
        const int g0 = static_cast<int>(std::lround(
            (base - kRedWeight * (base + dr) - kBlueWeight * (base + db)) / kGreenWeight));
        for (int b = b0 - 1; b <= b0 + 1; ++b)
            for (int r = r0 - 1; r <= r0 + 1; ++r)
                for (int g = g0 - 1; g <= g0 + 1; ++g)
                {
                    if (!InCube(b) || !InCube(g) || !InCube(r))
                        continue;
                    const double lum = Luminance(b, g, r);
                    if (static_cast<int>(lum) != 0 && CbOf(b, lum) == cb && CrOf(r, lum) == cr)
                    {
                        *colour =
                            cv::Vec3b(static_cast<unsigned char>(b), static_cast<unsigned char>(g),
                                      static_cast<unsigned char>(r));
                        return true;
                    }
                }
    }
    return false;
}

cv::Mat SeamlessScribbles(const cv::Mat& scribble, const cv::Mat& chroma, const cv::Rect& region)
{
    cv::Mat seeded = scribble.clone();
    const cv::Rect inside = region & cv::Rect(0, 0, scribble.cols, scribble.rows);
    if (inside.empty() || chroma.size() != scribble.size() || chroma.type() != CV_8UC2)
        return seeded;
    const auto seed = [&](int x, int y)
    {
        cv::Vec3b& pixel = seeded.at<cv::Vec3b>(y, x);
        if (pixel != cv::Vec3b(0, 0, 0))
            return;
        const cv::Vec2b c = chroma.at<cv::Vec2b>(y, x);
        cv::Vec3b colour;
        if (SeedColourFor(c[0], c[1], &colour))
            pixel = colour;
    };
    const int right = inside.x + inside.width - 1;
    const int bottom = inside.y + inside.height - 1;
    for (int x = inside.x; x <= right; ++x)
    {
        seed(x, inside.y);
        seed(x, bottom);
    }
    for (int y = inside.y; y <= bottom; ++y)
    {
        seed(inside.x, y);
        seed(right, y);
    }
    return seeded;
}
