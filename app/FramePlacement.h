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
