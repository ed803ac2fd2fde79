#pragma once
// The view's client area on Qt: a widget that paints through the view's OnDraw, and that the view
// can also draw on at once (progress text during a solve, when no paint event is served).

#include <memory>

#include <QImage>
#include <QWidget>

#include "platform/FrameworkServices.h"

class QPainter;

// A device context over a QPainter. Its defaults are those of a fresh window device context: the
// default font, black text on a transparent background, a black pen of width 1, a white brush.
class CPainterDC : public CDC
{
public:
    explicit CPainterDC(QPainter& painter);

    void TextOut(int x, int y, const std::string& text) override;
    void SelectSolidPen(COLORREF colour, int width) override;
    void SelectSolidBrush(COLORREF colour) override;
    void Rectangle(int left, int top, int right, int bottom) override;

private:
    QPainter& m_painter;
    QColor m_penColour;
    int m_nPenWidth;
    QColor m_brushColour;
};

class CViewWidget : public QWidget
{
public:
    explicit CViewWidget(QWidget* parent = nullptr);

    // The target is not owned: reset it to nullptr before the target goes away.
    void SetPaintTarget(CPaintTarget* target);
    CPaintTarget* PaintTarget() const { return m_pTarget; }

    // A repaint request for the whole client area; with erase, the background is cleared first.
    void Invalidate(bool erase);
    // Draws straight onto what is shown; the drawing shows, synchronously, when the returned
    // context is destroyed. Pending repaint requests stay pending.
    std::unique_ptr<CDC> GetDC();
    CRect ClientRect() const;

    // What the panel shows now, painted as a paint event would.
    QImage GrabPanel();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class CDirectDC;

    // Makes the backing image match the widget; a new one is cleared and drawn by OnDraw.
    void PrepareBacking();
    void Redraw(bool erase);
    void EndDirectDraw();

    CPaintTarget* m_pTarget = nullptr;
    QImage m_backing; // what the panel shows; both the paint path and GetDC draw into it
    bool m_bRedraw = true;
    bool m_bErase = true;
    bool m_bBlitOnly = false; // a repaint that shows immediate drawing and runs no OnDraw
};
