#include "view/DisplayLayout.h"

#include <cstdint>

#include <algorithm>

DisplayFit FitDisplay(int imageWidth, int imageHeight, int screenWidth, int screenHeight)
{
    DisplayFit fit{imageWidth, imageHeight, 0};
    // A screen of one pixel could never be fitted by sides that stop at 1.
    screenWidth = std::max(screenWidth, 2);
    screenHeight = std::max(screenHeight, 2);
    while (fit.dispWidth >= screenWidth || fit.dispHeight >= screenHeight)
    {
        fit.dispWidth = std::max(1, fit.dispWidth / 2);
        fit.dispHeight = std::max(1, fit.dispHeight / 2);
        ++fit.halvings;
    }
    return fit;
}

WindowPlaces PlaceImageWindows(int screenWidth, int dispWidth, int dispHeight)
{
    const int step = std::max(dispWidth + 12, 120);
    const int left = (screenWidth - 3 * step) / 2;
    WindowPlaces places;
    if (left >= 0)
    {
        places.original = {left, 0};
        places.result = {left + 2 * step, 0};
        places.canvas = {left + step, 0};
    }
    else
    {
        places.original = {0, dispHeight / 2};
        places.result = {screenWidth - dispWidth, dispHeight / 2};
        places.canvas = {(screenWidth - dispWidth) / 2, 0};
    }
    return places;
}

bool PictureToImage(int x, int y, cv::Size image, cv::Size display, cv::Point* point)
{
    if (x < 0 || y < 0 || x >= display.width || y >= display.height)
        return false;
    // floor((x + 0.5) * image / display) in integers; below the image's side, as x < display.
    const auto map = [](int v, int imageSide, int displaySide)
    {
        return static_cast<int>((2 * static_cast<std::int64_t>(v) + 1) * imageSide /
                                (2 * static_cast<std::int64_t>(displaySide)));
    };
    *point = cv::Point(map(x, image.width, display.width), map(y, image.height, display.height));
    return true;
}
