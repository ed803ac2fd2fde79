#pragma once
// The workbench's pictures. Standard commands take the desktop's icon theme (freedesktop names:
// document-open, edit-undo, zoom-in...); Mirel's own commands, and standard ones the theme lacks,
// take our SVG pictures (app/icons, bundled as resources). Our pictures draw their lines in
// "currentColor", which stands for the palette's button text colour, so that they show on a dark
// palette as on a light one; they are drawn for the size and pixel ratio asked for.

#include <QIcon>
#include <QPalette>
#include <QSize>
#include <QString>

// The toolbars' picture sizes: tight buttons, as the workbench has always had them.
constexpr QSize kMainButtonSize(16, 15);
constexpr QSize kPaletteButtonSize(18, 16);

enum class IconName
{
    OpenScribbles,
    SaveScribbles,
    SaveScribblesAs,
    OpenImage,
    CloseImage,
    SaveScribbled,
    Undo,
    Redo,
    ClearScribbles,
    ShowMask,
    ColorizeFull,
    ColorizeFast,
    ColorizeRectangle,
    SaveResult,
    About,
    Brush,
    Eraser,
    Line1,
    Line2,
    Line3,
    Line7,
    Eraser1,
    Eraser3,
    Eraser5,
    Eraser9,
    Colour,
    ColourPicker,
    ZoomIn,
    ZoomOut,
    ZoomFit,
    ZoomActual,
    CancelRun,
    Quit,
};

// The theme's icon where the picture has a freedesktop name and the theme has it, else ours in
// the palette's colours.
QIcon Icon(IconName name, const QPalette& palette);

// The picture of a command, a null icon for a command without one.
QIcon CommandIcon(unsigned id, const QPalette& palette);

// An SVG file as an icon drawn on demand, "currentColor" in the palette's button text colour
// (the highlighted text colour when selected; greyed by the style when disabled). A null icon
// when the file does not hold a picture.
QIcon PaletteSvgIcon(const QString& file, const QPalette& palette);

// The program icon: the installed one from the theme ("mirel"), else the bundled picture.
QIcon AppIcon();
