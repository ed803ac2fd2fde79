// The fast run's strips: the columns and rows a reduced run leaves take the colour differences of
// their nearest written pixel on their own grey, and nothing changes where the run wrote all.

#include "engine/FastStrips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

namespace
{

int Differences(const cv::Mat& a, const cv::Mat& b)
{
    cv::Mat diff;
    cv::absdiff(a, b, diff);
    return cv::countNonZero(diff.reshape(1));
}

TEST(Engine_FastStrips, TheUnwrittenStripsTakeTheNeighbouringBlocksColourOnTheirOwnGrey)
{
    // 13 x 10 at scale 4: columns 0..11 and rows 0..7 are written, column 12 and rows 8, 9 not.
    cv::Mat grey(10, 13, CV_8UC1);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 13; ++x)
            grey.at<unsigned char>(y, x) = static_cast<unsigned char>(20 * x + 7 * y);
    // Written pixels: grey plus a colour offset per 4 x 4 block; the strips black, as left.
    const auto offset = [](int bx, int by)
    { return cv::Vec3i(10 * bx - 15, 5 * by + 3, 40 - 20 * bx); };
    cv::Mat result = cv::Mat::zeros(10, 13, CV_8UC3);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x)
            for (int c = 0; c < 3; ++c)
                result.at<cv::Vec3b>(y, x)[c] = cv::saturate_cast<unsigned char>(
                    grey.at<unsigned char>(y, x) + offset(x / 4, y / 4)[c]);
    const cv::Mat written = result(cv::Rect(0, 0, 12, 8)).clone();
    FillUnwrittenStrips(result, grey, 4);
    EXPECT_EQ(Differences(result(cv::Rect(0, 0, 12, 8)), written), 0) << "the written part stays";
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 13; ++x)
        {
            if (x < 12 && y < 8)
                continue;
            const int sx = std::min(x, 11);
            const int sy = std::min(y, 7);
            const int shift = grey.at<unsigned char>(y, x) - grey.at<unsigned char>(sy, sx);
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(result.at<cv::Vec3b>(y, x)[c],
                          cv::saturate_cast<unsigned char>(result.at<cv::Vec3b>(sy, sx)[c] + shift))
                    << x << "," << y << " channel " << c;
        }
}

struct StripCase
{
    const char* name;
    int width, height, scale;
};

void PrintTo(const StripCase& c, std::ostream* os)
{
    *os << c.name;
}

class Engine_FastStripsUnchanged : public testing::TestWithParam<StripCase>
{
};

TEST_P(Engine_FastStripsUnchanged, WhenTheRunWroteEverything)
{
    const StripCase& c = GetParam();
    cv::Mat grey(c.height, c.width, CV_8UC1, cv::Scalar(90));
    cv::Mat result(c.height, c.width, CV_8UC3, cv::Scalar(1, 2, 3));
    FillUnwrittenStrips(result, grey, c.scale);
    EXPECT_EQ(Differences(result, cv::Mat(c.height, c.width, CV_8UC3, cv::Scalar(1, 2, 3))), 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, Engine_FastStripsUnchanged,
                         testing::Values(StripCase{"ScaleOne", 13, 10, 1},
                                         StripCase{"MultipleOfTheScale", 16, 12, 4},
                                         StripCase{"SmallerThanABlock", 3, 3, 4}),
                         [](const testing::TestParamInfo<StripCase>& paramInfo)
                         { return std::string(paramInfo.param.name); });

} // namespace
