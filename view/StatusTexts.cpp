#include "view/StatusTexts.h"

#include <cstdlib>

#include <QCoreApplication>
#include <QRegularExpression>

namespace
{
QString Tr(const char* text)
{
    return QCoreApplication::translate("StatusPanel", text);
}
} // namespace

QString FormatZoomText(int zoom)
{
    if (zoom > 1)
        return Tr("Zoom Ratio %1%").arg(zoom * 100);
    if (zoom < -1)
        return Tr("Zoom Ratio %1%").arg(-100 / zoom);
    return Tr("Zoom Ratio 100%");
}

QString FormatColourText(Colour colour)
{
    // Each number three characters wide, padded with blanks, as "%3d" gives.
    return Tr("R:%1,G:%2,B:%3")
        .arg(int{colour.red}, 3)
        .arg(int{colour.green}, 3)
        .arg(int{colour.blue}, 3);
}

QString FormatToolLabel(int brush)
{
    return brush > 0 ? Tr("Line Size:") : Tr("Eraser Size:");
}

QString FormatToolSize(int brush)
{
    return Tr("%1 pixels").arg(std::abs(brush));
}

ToolRow ToolRowOf(Tool tool, int brush)
{
    switch (tool)
    {
    case Tool::Line:
        return {FormatToolLabel(brush), FormatToolSize(brush)};
    case Tool::Eraser:
        return {FormatToolLabel(-brush), FormatToolSize(brush)};
    case Tool::Rectangle:
        return {Tr("Colorize a Rectangle:"), Tr("drag a rectangle")};
    case Tool::ZoomIn:
        return {Tr("Zoom In:"), Tr("click, or drag a rectangle")};
    case Tool::ZoomOut:
        return {Tr("Zoom Out:"), Tr("click")};
    case Tool::Picker:
        return {Tr("Color Picker:"), Tr("click to pick a color")};
    case Tool::None:
        break;
    }
    return {};
}

QString FormatProcessTime(std::uint32_t milliseconds)
{
    // "%6.3f s": six characters wide with three decimals.
    return Tr("%1 s").arg(static_cast<double>(milliseconds) * 0.001, 6, 'f', 3);
}

QString WithImageSize(const QString& line, int width, int height)
{
    static const QRegularExpression size(QStringLiteral("in +\\d+ X +\\d+ image$"));
    QString shown = line;
    // "%3d X %3d", as the solver writes it.
    shown.replace(size, QStringLiteral("in %1 X %2 image").arg(width, 3).arg(height, 3));
    return shown;
}

QString PaintFirstText()
{
    return Tr("Paint some scribbles first");
}

QString CurrentColourLabel()
{
    return Tr("Current Color:");
}

QString ProcessTimeLabel()
{
    return Tr("Process time:");
}

QString PleaseWaitText()
{
    return Tr("Please wait, processing......");
}
