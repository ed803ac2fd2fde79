#include "zoom/ZoomMath.h"

#include <algorithm>
#include <cstdlib>

int ZoomFloor(int imageWidth, int imageHeight, int dispWidth, int dispHeight)
{
    const int q =
        std::min(imageWidth / std::max(dispWidth, 1), imageHeight / std::max(dispHeight, 1));
    return q > 1 ? -q : 1;
}

int ZoomInStep(int z)
{
    if (z > 0)
        return z >= kMaxZoom / 2 ? kMaxZoom : 2 * z;
    z /= 2;
    return z == -1 || z == 0 ? 1 : z;
}

int ZoomOutStep(int z)
{
    if (z > 0)
    {
        z /= 2;
        return z < 1 ? -2 : z;
    }
    if (z == 0)
        return -2;
    return z <= -kMaxZoom / 2 ? -kMaxZoom : 2 * z;
}

int BoundZoom(int z, int zoomFloor)
{
    return std::max(zoomFloor, std::min(z, kMaxZoom));
}

bool TrackSelectionRect(cv::Point start, cv::Point current, int dispWidth, int dispHeight,
                        TrackMode mode, cv::Rect* rect)
{
    const bool accepted = start.x >= 0 && start.y >= 0 && current.x >= 0 && current.y >= 0 &&
                          start.x <= dispWidth && current.x <= dispWidth && start.y <= dispHeight &&
                          current.y <= dispHeight;
    if (!accepted)
        return false;

    int width = std::abs(start.x - current.x);
    int height = std::abs(start.y - current.y);
    if (mode == TrackMode::Zoom)
    {
        width = std::max(1, std::min(width, dispWidth - 1));
        height = std::max(1, std::min(height, dispHeight - 1));
    }
    else
    {
        width = std::max(8, std::min(width / 8 * 8, (dispWidth - 1) / 8 * 8));
        height = std::max(8, std::min(height / 8 * 8, (dispHeight - 1) / 8 * 8));
    }
    *rect = cv::Rect(std::min(start.x, current.x), std::min(start.y, current.y), width, height);
    return true;
}

cv::Point SelectionCentre(const cv::Rect& rect)
{
    return cv::Point(rect.x + rect.width / 2, rect.y + rect.height / 2);
}

cv::Rect SelectionRegion(cv::Point p1, cv::Point p2)
{
    return cv::Rect(std::min(p1.x, p2.x), std::min(p1.y, p2.y), std::abs(p1.x - p2.x) / 8 * 8,
                    std::abs(p1.y - p2.y) / 8 * 8);
}

std::vector<LineSegment> DashedRectSegments(cv::Point tl, cv::Point br)
{
    const int dx = std::abs(br.x - tl.x);
    const int dy = std::abs(br.y - tl.y);
    const int n = dx > 24 && dy > 24 ? 8 : 6;
    const int sx = dx / n;
    const int sy = dy / n;
    std::vector<LineSegment> segments;
    segments.reserve(2 * static_cast<std::size_t>(n));
    for (int k = 0; k < n / 2; ++k)
    {
        const int ya = tl.y + 2 * k * sy;
        const int yb = std::min(tl.y + (2 * k + 1) * sy, br.y);
        const int xa = tl.x + 2 * k * sx;
        const int xb = std::min(tl.x + (2 * k + 1) * sx, br.x);
        segments.push_back({{tl.x, ya}, {tl.x, yb}});
        segments.push_back({{br.x, ya}, {br.x, yb}});
        segments.push_back({{xa, tl.y}, {xb, tl.y}});
        segments.push_back({{xa, br.y}, {xb, br.y}});
    }
    return segments;
}
