#pragma once
// The texts of the status panel, one function per row, so that each row's wording can be checked
// on its own.

#include <cstdint>

#include <QString>

#include "engine/Colour.h"

// "Zoom Ratio 100%" for 1, "Zoom Ratio 200%" for 2, "Zoom Ratio 25%" for -4 (-100 / zoom,
// truncated toward zero).
QString FormatZoomText(int zoom);
// "R:255,G:  0,B:  0" for pure red.
QString FormatColourText(Colour colour);
// "Line Size:" for a line tool (brush > 0), "Eraser Size:" otherwise (erasers and no tool).
QString FormatToolLabel(int brush);
// "%d pixels" with |brush|.
QString FormatToolSize(int brush);
// The tool row: "Line Size:" and "3 pixels" for a line, "Eraser Size:" and "5 pixels" for an
// eraser; for the other tools their name and what to do with them ("Colorize a Rectangle:",
// "drag a rectangle"); empty without a tool.
struct ToolRow
{
    QString label;
    QString text;
};
enum class Tool
{
    None,
    Line,
    Eraser,
    Rectangle,
    ZoomIn,
    ZoomOut,
    Picker
};
// brush: the line's width or the eraser's side.
ToolRow ToolRowOf(Tool tool, int brush);
// "%6.3f s" with the milliseconds as seconds: " 1.234 s".
QString FormatProcessTime(std::uint32_t milliseconds);

// The solver's status line with the size it names ("in 160 X 120 image") made the given one.
QString WithImageSize(const QString& line, int width, int height);

// "Paint some scribbles first": a run asked for without any scribble.
QString PaintFirstText();

// "Current Color:", "Process time:", and "Please wait, processing......" (during a solve).
QString CurrentColourLabel();
QString ProcessTimeLabel();
QString PleaseWaitText();
