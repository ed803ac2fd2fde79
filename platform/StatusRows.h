#pragma once
// What the status panel shows, row by row, as the view words it.

#include <QColor>
#include <QString>

struct StatusRows
{
    QString zoom;        // "Zoom Ratio 100%"
    QString colourLabel; // "Current Color:"
    QColor colour;       // the current colour's swatch
    QString colourText;  // "R:255,G:  0,B:  0"
    QString toolLabel;   // "Line Size:" or "Eraser Size:"
    QString toolSize;    // "3 pixels"
    QString status;      // the solver's last status line, or the waiting text during a solve
    // Shown from the first finished solve on; empty before.
    QString timeLabel; // "Process time:"
    QString time;      // " 1.234 s"
    // During a solve, its progress text: it stands in the tool row instead of the tool.
    QString progress;

    bool operator==(const StatusRows& other) const
    {
        return zoom == other.zoom && colourLabel == other.colourLabel && colour == other.colour &&
               colourText == other.colourText && toolLabel == other.toolLabel &&
               toolSize == other.toolSize && status == other.status &&
               timeLabel == other.timeLabel && time == other.time && progress == other.progress;
    }
    bool operator!=(const StatusRows& other) const { return !(*this == other); }
};
