#pragma once
// Where the workbench puts an opened image on the screen: the display size that fits, and the
// places of the three image windows. Pure arithmetic, kept apart from the windows.

#include <opencv2/core.hpp>

struct DisplayFit
{
    int dispWidth = 0;
    int dispHeight = 0;
    int halvings = 0; // k: the display is the image halved k times
};

// The image size itself when it is strictly narrower and strictly lower than the screen;
// otherwise both sides halved (integer division), at least once and until both are strictly
// below the screen's. A side never drops below 1.
DisplayFit FitDisplay(int imageWidth, int imageHeight, int screenWidth, int screenHeight);

// The image pixel under pixel (x, y) of a picture that shows the whole image at the display size
// (the image itself, or its reduction by cv::resize): the one whose area holds that pixel's
// centre. False, with *point untouched, for a point outside the picture.
bool PictureToImage(int x, int y, cv::Size image, cv::Size display, cv::Point* point);

struct WindowPlaces
{
    cv::Point original; // "Original Image"
    cv::Point canvas;   // "Grey Scale Image"
    cv::Point result;   // "Colorized Image"
};

// Side by side at the top when three windows fit (step = display width + 12, at least 120);
// otherwise the canvas on top in the middle and the other two lower at the screen's edges.
WindowPlaces PlaceImageWindows(int screenWidth, int dispWidth, int dispHeight);
