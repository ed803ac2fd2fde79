#pragma once
// The texts of the status panel, one function per row, so that each row's wording can be checked
// without painting.

#include <cstdint>
#include <string>

#include "platform/FrameworkServices.h"

// "Zoom Ratio 100%" for 1, "Zoom Ratio 200%" for 2, "Zoom Ratio 25%" for -4 (-100 / zoom,
// truncated toward zero).
std::string FormatZoomText(int zoom);
// "R:255,G:  0,B:  0" for pure red.
std::string FormatColourText(COLORREF colour);
// "Line Size:" for a line tool (brush > 0), "Eraser Size:" otherwise (erasers and no tool).
std::string FormatToolLabel(int brush);
// "%d pixels" with |brush|.
std::string FormatToolSize(int brush);
// "%6.3f s" with the milliseconds as seconds: " 1.234 s".
std::string FormatProcessTime(std::uint32_t milliseconds);

// Fixed texts and positions of the panel (top-left of each text, client pixels).
constexpr const char* kCurrentColourLabel = "Current Color:";
constexpr const char* kProcessTimeLabel = "Process time:";
constexpr const char* kPleaseWaitText = "Please wait, processing......";
