#include "view/StatusPanel.h"

#include <cstdio>
#include <cstdlib>

namespace
{
template <typename... Args> std::string Format(const char* format, Args... args)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}
} // namespace

std::string FormatZoomText(int zoom)
{
    if (zoom > 1)
        return Format("Zoom Ratio %d%%", zoom * 100);
    if (zoom < -1)
        return Format("Zoom Ratio %d%%", -100 / zoom);
    return "Zoom Ratio 100%";
}

std::string FormatColourText(COLORREF colour)
{
    return Format("R:%3d,G:%3d,B:%3d", static_cast<int>(colour & 0xFF),
                  static_cast<int>((colour >> 8) & 0xFF), static_cast<int>((colour >> 16) & 0xFF));
}

std::string FormatToolLabel(int brush)
{
    return brush > 0 ? "Line Size:" : "Eraser Size:";
}

std::string FormatToolSize(int brush)
{
    return Format("%d pixels", std::abs(brush));
}

std::string FormatProcessTime(std::uint32_t milliseconds)
{
    return Format("%6.3f s", static_cast<double>(milliseconds) * 0.001);
}
