#include "engine/clip/CarriedScribbles.h"

#include "engine/ColourModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
// A rank in [0, 1) from the keyframe and the pixel: a 32-bit mix (the finaliser of a common
// hash) spreads neighbouring pixels evenly, so any share of a stroke is spread along it.
float RankOf(int keyframe, int x, int y)
{
    std::uint32_t h = static_cast<std::uint32_t>(keyframe) * 0x9E3779B1u ^
                      static_cast<std::uint32_t>(y) * 0x85EBCA77u ^
                      static_cast<std::uint32_t>(x) * 0xC2B2AE3Du;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return static_cast<float>(h >> 8) * (1.0f / 16777216.0f);
}

// The solvers' test for a seed: a colour whose luminance truncates to 0 is none.
bool IsSeed(const cv::Vec3b& bgr)
{
    return colour_model::IsSeedColour(bgr[0], bgr[1], bgr[2]);
}
} // namespace

CCarriedScribbles CCarriedScribbles::FromMask(const cv::Mat& mask, const cv::Mat& grey,
                                              int keyframe)
{
    CV_Assert(mask.type() == CV_8UC3 && grey.type() == CV_8UC1 && mask.size() == grey.size());
    CCarriedScribbles carried;
    for (int y = 0; y < mask.rows; ++y)
    {
        const cv::Vec3b* row = mask.ptr<cv::Vec3b>(y);
        const unsigned char* greyRow = grey.ptr<unsigned char>(y);
        for (int x = 0; x < mask.cols; ++x)
        {
            if (!IsSeed(row[x]))
                continue;
            ScribblePoint point;
            point.x = static_cast<float>(x);
            point.y = static_cast<float>(y);
            point.rank = RankOf(keyframe, x, y);
            point.colour = row[x];
            point.grey = greyRow[x];
            carried.m_points.push_back(point);
        }
    }
    carried.m_origins = std::make_shared<const std::vector<ScribblePoint>>(carried.m_points);
    carried.m_keyGrey = grey;
    return carried;
}

void CCarriedScribbles::Step(const cv::Mat& along, const cv::Mat& back, int step,
                             const cv::Mat& greyTo)
{
    CV_Assert(along.type() == CV_32FC2 && back.type() == CV_32FC2 && along.size() == back.size() &&
              greyTo.type() == CV_8UC1 && step >= 1);
    const float right = static_cast<float>(greyTo.cols) - 0.5f;
    const float bottom = static_cast<float>(greyTo.rows) - 0.5f;
    std::size_t kept = 0;
    for (const ScribblePoint& point : m_points)
    {
        const cv::Point2f motion = FlowAt(along, step, point.x, point.y);
        const float x = point.x + motion.x;
        const float y = point.y + motion.y;
        if (!(x > -0.5f && y > -0.5f && x < right && y < bottom))
            continue;
        const cv::Point2f returned = FlowAt(back, step, x, y);
        const float dx = motion.x + returned.x;
        const float dy = motion.y + returned.y;
        bool trusted = dx * dx + dy * dy <= CarryRules::kAgreement * CarryRules::kAgreement;
        if (!trusted)
        {
            const int level = greyTo.at<unsigned char>(static_cast<int>(std::lround(y)),
                                                       static_cast<int>(std::lround(x)));
            trusted = std::abs(level - static_cast<int>(point.grey)) <= CarryRules::kGreyMatch;
        }
        if (!trusted)
            continue;
        ScribblePoint& moved = m_points[kept++];
        moved = point;
        moved.x = x;
        moved.y = y;
    }
    m_points.resize(kept);
}

void CCarriedScribbles::Paint(cv::Mat& mask, double share) const
{
    CV_Assert(mask.type() == CV_8UC3);
    for (const ScribblePoint& point : m_points)
    {
        if (point.rank >= share)
            continue;
        const int x = static_cast<int>(std::lround(point.x));
        const int y = static_cast<int>(std::lround(point.y));
        if (x >= 0 && y >= 0 && x < mask.cols && y < mask.rows)
            mask.at<cv::Vec3b>(y, x) = point.colour;
    }
}

void CCarriedScribbles::PaintStill(cv::Mat& mask, const cv::Mat& grey, double share) const
{
    CV_Assert(mask.type() == CV_8UC3 && grey.type() == CV_8UC1);
    if (!m_origins || m_keyGrey.size() != grey.size() || mask.size() != grey.size())
        return;
    for (const ScribblePoint& point : *m_origins)
    {
        if (point.rank >= share)
            continue;
        const int x = static_cast<int>(point.x);
        const int y = static_cast<int>(point.y);
        bool still = true;
        for (int dy = -1; dy <= 1 && still; ++dy)
        {
            const int row = std::min(std::max(y + dy, 0), grey.rows - 1);
            const unsigned char* now = grey.ptr<unsigned char>(row);
            const unsigned char* then = m_keyGrey.ptr<unsigned char>(row);
            for (int dx = -1; dx <= 1 && still; ++dx)
            {
                const int column = std::min(std::max(x + dx, 0), grey.cols - 1);
                still = std::abs(now[column] - then[column]) <= CarryRules::kStillMatch;
            }
        }
        if (still)
            mask.at<cv::Vec3b>(y, x) = point.colour;
    }
}
