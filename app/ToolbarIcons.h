#pragma once
// The workbench's button pictures and program icon, painted rather than loaded: each picture is
// drawn in button units (16 x 15 for the main toolbar, 18 x 16 for the palette) and rendered at
// 1x and 2x, so the buttons stay crisp on high-density screens.

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QSize>

constexpr QSize kMainButtonSize(16, 15);
constexpr QSize kPaletteButtonSize(18, 16);

// The pictures of the buttons; the command table (Resources.h) names each command's.
enum class ButtonPicture
{
    None,
    OpenScribbles,
    SaveScribbles,
    OpenImage,
    CloseImage,
    SaveScribbled,
    Undo,
    Redo,
    ClearScribbles,
    MaskOnly,
    SolveFull,
    SolveFast,
    SolveRectangle,
    SaveResult,
    About,
    Line,   // a line `size` pixels wide
    Eraser, // a square `size` pixels a side
    Palette,
    Picker,
    ZoomIn,
    ZoomOut
};
struct ButtonIcon
{
    ButtonPicture picture = ButtonPicture::None;
    int size = 0; // the line's width or the eraser's side the picture shows
};

// A button's picture at the given size in button units; a null icon for none. The tools' lines
// and squares are drawn in `ink`, the palette's button text colour, so that they show on a dark
// palette as on a light one.
QIcon CommandIcon(ButtonIcon icon, QSize buttonSize, const QColor& ink);

// The program icon: a grey photograph with colour strokes, as a square ARGB image.
QImage PaintAppIcon(int size);
QIcon AppIcon();
