#include "platform/ViewWidget.h"

#include <algorithm>
#include <utility>

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

namespace
{
QColor FromColorRef(COLORREF colour)
{
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}
} // namespace

CPainterDC::CPainterDC(QPainter& painter)
    : m_painter(painter), m_penColour(Qt::black), m_nPenWidth(1), m_brushColour(Qt::white)
{
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    m_painter.setBackgroundMode(Qt::TransparentMode);
}

void CPainterDC::TextOut(int x, int y, const std::string& text)
{
    // (x, y) is the top-left corner of the text, QPainter's point is on the base line. Like a
    // window device context by default, the text is black in an opaque white cell, so that text
    // drawn over older text (the progress lines during a solve) stays readable.
    const QFontMetrics metrics(m_painter.font());
    const QString line = QString::fromUtf8(text.c_str());
    m_painter.fillRect(QRect(x, y, metrics.horizontalAdvance(line), metrics.height()), Qt::white);
    m_painter.setPen(QPen(Qt::black));
    m_painter.drawText(QPoint(x, y + metrics.ascent()), line);
}

void CPainterDC::SelectSolidPen(COLORREF colour, int width)
{
    m_penColour = FromColorRef(colour);
    m_nPenWidth = std::max(width, 1); // width 0 draws one pixel wide, as in GDI
}

void CPainterDC::SelectSolidBrush(COLORREF colour)
{
    m_brushColour = FromColorRef(colour);
}

void CPainterDC::Rectangle(int left, int top, int right, int bottom)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    if (left == right || top == bottom)
        return;
    // Right and bottom are exclusive: the figure covers [left, right) x [top, bottom), the
    // outline runs along its inner edge for a one-pixel pen and is centred on it for wider pens.
    const QRect area(QPoint(left, top), QPoint(right - 1, bottom - 1));
    m_painter.fillRect(area, m_brushColour);
    QPen pen(m_penColour, m_nPenWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    m_painter.setPen(pen);
    m_painter.setBrush(Qt::NoBrush);
    if (m_nPenWidth == 1)
        m_painter.drawRect(area.adjusted(0, 0, -1, -1));
    else
        m_painter.drawRect(area);
}

// Draws into the backing image; when it is destroyed the widget shows the result at once.
class CViewWidget::CDirectDC : public CDC
{
public:
    explicit CDirectDC(CViewWidget& widget)
        : m_widget(widget), m_painter(&widget.m_backing), m_dc(m_painter)
    {
        m_painter.setFont(widget.font());
    }
    ~CDirectDC() override
    {
        m_painter.end();
        m_widget.EndDirectDraw();
    }
    CDirectDC(const CDirectDC&) = delete;
    CDirectDC& operator=(const CDirectDC&) = delete;

    void TextOut(int x, int y, const std::string& text) override { m_dc.TextOut(x, y, text); }
    void SelectSolidPen(COLORREF colour, int width) override { m_dc.SelectSolidPen(colour, width); }
    void SelectSolidBrush(COLORREF colour) override { m_dc.SelectSolidBrush(colour); }
    void Rectangle(int left, int top, int right, int bottom) override
    {
        m_dc.Rectangle(left, top, right, bottom);
    }

private:
    CViewWidget& m_widget;
    QPainter m_painter;
    CPainterDC m_dc;
};

CViewWidget::CViewWidget(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CViewWidget::SetPaintTarget(CPaintTarget* target)
{
    m_pTarget = target;
    Invalidate(true);
}

void CViewWidget::Invalidate(bool erase)
{
    m_bRedraw = true;
    m_bErase = m_bErase || erase;
    update();
}

std::unique_ptr<CDC> CViewWidget::GetDC()
{
    PrepareBacking();
    return std::make_unique<CDirectDC>(*this);
}

CRect CViewWidget::ClientRect() const
{
    CRect rc;
    rc.right = width();
    rc.bottom = height();
    return rc;
}

QImage CViewWidget::GrabPanel()
{
    return grab().toImage();
}

void CViewWidget::PrepareBacking()
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize().expandedTo(QSize(1, 1));
    if (m_backing.size() == pixels && m_backing.devicePixelRatio() == ratio)
        return;
    m_backing = QImage(pixels, QImage::Format_RGB32);
    m_backing.setDevicePixelRatio(ratio);
    // A new backing image holds nothing yet: it is drawn whole, and the pending request with it.
    Redraw(true);
}

void CViewWidget::Redraw(bool erase)
{
    if (erase)
        m_backing.fill(palette().color(QPalette::Base));
    if (m_pTarget)
    {
        QPainter painter(&m_backing);
        painter.setFont(font());
        CPainterDC dc(painter);
        m_pTarget->OnDraw(dc);
    }
    m_bRedraw = false;
    m_bErase = false;
}

void CViewWidget::EndDirectDraw()
{
    m_bBlitOnly = true;
    repaint();
    m_bBlitOnly = false;
    // The synchronous repaint took the pending update with it; ask again for what is still due.
    if (m_bRedraw)
        update();
}

void CViewWidget::paintEvent(QPaintEvent* event)
{
    PrepareBacking();
    if (m_bRedraw && !m_bBlitOnly)
        Redraw(m_bErase);
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.drawImage(0, 0, m_backing);
}
