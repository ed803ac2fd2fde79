#pragma once
// The picture areas of the workbench: a widget that shows a picture with one picture pixel per
// device pixel and reports the mouse in picture pixels, and the scroll area it stands in.

#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QWidget>

// Shows a picture at its own size in device pixels: at a device pixel ratio of 2 a 600-pixel
// picture takes 300 logical pixels. Reports every button and every move as typed gestures, in
// picture pixels (points past the picture's edges during a drag too). A gesture whose release
// never comes (a modal dialog opened, the window deactivated, the widget hidden, a move with
// the buttons up) is reported lost once, and nothing more of it.
class CPictureWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CPictureWidget(QWidget* parent = nullptr);

    // A copy of the picture is kept; a null picture shows nothing (and ends any placement).
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return m_picture; }
    // Paints `patch` into the picture at `at` (picture pixels) and shows that part again.
    void UpdatePictureArea(const QImage& patch, QPoint at);
    // The picture is a window, at `at`, of something larger, `extent` large (device pixels):
    // the widget takes the extent's size and shows the picture at its place in it. Points are
    // still reported in picture pixels. An empty extent is the picture's own size.
    void SetPlacement(QSize extent, QPoint at);
    QPoint PictureOrigin() const { return m_at; }
    // Whether wheel notches are reported (WheelTurned) instead of scrolling the pane.
    void SetWheelZooms(bool zooms) { m_bWheelZooms = zooms; }
    // The brush's outline under the cursor: `side` device pixels across (0 shows none), a
    // square or round. Drawn in the palette's text and window colours, one around the other, so
    // that it shows over light and dark pictures; hidden while the cursor is elsewhere.
    void SetBrushOutline(double side, bool square);
    // Where the outline stands now, in widget pixels; empty when none is shown.
    QRectF BrushOutlineRect() const;

    QSize sizeHint() const override;

    // The picture pixel under a point of the widget.
    QPoint PicturePoint(const QPointF& widgetPoint) const;

signals:
    void Pressed(QPoint point, Qt::MouseButton button);
    // buttons: those held during the move.
    void Moved(QPoint point, Qt::MouseButtons buttons);
    void Released(QPoint point, Qt::MouseButton button);
    // The second press of a double click, which is not a press of its own.
    void DoubleClicked(QPoint point, Qt::MouseButton button);
    // The buttons held since a press will not be reported released.
    void GestureLost();
    // Wheel notches (positive away from the user) over `point` (picture pixels); `widgetPoint`
    // is where in the widget.
    void WheelTurned(QPoint point, int steps, QPointF widgetPoint);
    // A middle-button drag, or a left drag while Space is held: the picture should move by
    // `delta` (logical pixels). Neither is reported as a press.
    void PanBy(QPoint delta);
    // A left press with Alt or Ctrl held: a pick of the colour at `point` (picture pixels)
    // whatever the tool, reported instead of the press. (Alt, as painting programs have it;
    // Ctrl too, as window managers often take Alt with a click for themselves.)
    void PickRequested(QPoint point);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void MoveOutline(const QPointF& widgetPoint, bool inside);
    void UpdateOutline();
    void LoseGesture();
    bool StartsPan(const QMouseEvent* event) const;
    void StartPan(const QMouseEvent* event);
    void EndPan();
    void ShowPanCursor();

    QImage m_picture;
    Qt::MouseButtons m_held = Qt::NoButton; // buttons pressed here and not yet released
    QSize m_extent;                         // device pixels; empty: the picture's size
    QPoint m_at;                            // the picture's place in the extent
    bool m_bWheelZooms = false;
    int m_nWheelRest = 0;      // eighths of a degree not yet a whole notch
    bool m_bSpaceHeld = false; // Space is down: a left drag pans
    Qt::MouseButton m_panButton = Qt::NoButton;
    QPointF m_panFrom;        // global position of the pan's last move
    double m_outlineSide = 0; // device pixels
    bool m_bOutlineSquare = false;
    QPointF m_cursor; // widget pixels
    bool m_bCursorInside = false;
};

// A picture widget in a scroll area: the picture stands in the middle when it is smaller than
// the area, and scrolls when it is larger.
class CPicturePane : public QScrollArea
{
    Q_OBJECT
public:
    // name: the pane's title and accessible name ("Grey Scale Image").
    explicit CPicturePane(const QString& name, QWidget* parent = nullptr);

    CPictureWidget* Picture() const { return m_pPicture; }
    void SetPicture(const QImage& picture);
    void UpdatePictureArea(const QImage& patch, QPoint at);
    void SetPlacement(QSize extent, QPoint at);
    // Scrolls so that the extent's point `topLeft` (device pixels) is the view's top-left.
    void ScrollTo(QPoint topLeft);
    // The part of the extent the view covers (device pixels); it reaches past a picture smaller
    // than the view, which stands in its middle.
    QRect VisibleArea() const;
    // A short text in the middle of the pane while it has no picture ("Open a photo ..."); an
    // empty text shows none.
    void SetHint(const QString& text);
    QLabel* Hint() const { return m_pHint; }

signals:
    // What is in view changed: a scroll, a pan, a resize, a new extent.
    void VisibleAreaChanged(QRect visible);
    // Wheel notches over the picture, with the cursor's place in the view (device pixels from
    // the view's top-left).
    void WheelTurned(QPoint point, int steps, QPoint cursor);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void AnnounceVisibleArea();
    void ShowHint();

    CPictureWidget* m_pPicture;
    QLabel* m_pHint;
    QRect m_announced;
};
