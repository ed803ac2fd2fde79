#pragma once
// Placing a window by its frame, the window manager's decorations included, as the classic
// separate-windows layout gives its places.

#include <QRect>

class QWidget;

// Puts the top-level window's frame at `frame`, decorations and all. A window shown a moment ago
// may not know its decorations yet: it is placed as if it had none and placed again once they
// are known (within a few seconds), so that no title bar ends up above the screen.
void PlaceWindowFrame(QWidget* window, const QRect& frame);
// The same for a window whose inside must keep `clientSize` (a picture's): the frame's top-left
// corner goes to `frameTopLeft`.
void PlaceWindowFrame(QWidget* window, const QPoint& frameTopLeft, const QSize& clientSize);

// Where a pane floated out of the main window goes: beside the main window's frame, at its
// right or else at its left, where the screen's available area has room for it; else the main
// window gives up room at its right (keeping two fifths of the screen, and its least frame
// width, at least); else over the
// canvas's lower left corner, clear of the other panes (and then no larger than the canvas).
// The pane keeps its size, at most half the area wide and the area high.
struct BesidePlaces
{
    QRect pane; // frames
    QRect main;
};
BesidePlaces PlaceBeside(const QRect& area, const QRect& mainFrame, int mainLeastWidth,
                         const QSize& paneFrame, const QRect& canvas);
