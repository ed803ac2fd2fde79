#pragma once
// What the canvas's left button does: a value of a kind and, for the line and the eraser, a size.

enum class Tool
{
    None, // a press does nothing (the zoom tools and the picker end so when an image opens)
    Line,
    Eraser,
    Rectangle, // Colorize a Rectangle
    ZoomIn,
    ZoomOut,
    Picker // a click picks the photo's colour
};

struct CanvasTool
{
    Tool kind = Tool::Line;
    int size = 0; // the line's width or the eraser's side (image pixels); 0 for the others

    static constexpr CanvasTool Line(int width) { return CanvasTool{Tool::Line, width}; }
    static constexpr CanvasTool Eraser(int side) { return CanvasTool{Tool::Eraser, side}; }
    static constexpr CanvasTool Of(Tool kind) { return CanvasTool{kind, 0}; }

    // The line or the eraser: a press paints or erases, and ] and [ change the size.
    bool IsBrush() const { return kind == Tool::Line || kind == Tool::Eraser; }
    // A press, moves and release zoom.
    bool Zooms() const { return kind == Tool::ZoomIn || kind == Tool::ZoomOut; }
    // The settings' form: the line's width, the eraser's side negated, 0 for the others.
    int Stored() const { return kind == Tool::Line ? size : kind == Tool::Eraser ? -size : 0; }
    bool operator==(const CanvasTool& o) const { return kind == o.kind && size == o.size; }
    bool operator!=(const CanvasTool& o) const { return !(*this == o); }
};
