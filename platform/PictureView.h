#pragma once
// The picture areas of the workbench: a widget that shows a picture with one picture pixel per
// device pixel and reports the mouse in picture pixels, and the scroll area it stands in.

#include <QImage>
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

    // A copy of the picture is kept; a null picture shows nothing.
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return m_picture; }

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

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void LoseGesture();

    QImage m_picture;
    Qt::MouseButtons m_held = Qt::NoButton; // buttons pressed here and not yet released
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

private:
    CPictureWidget* m_pPicture;
};
