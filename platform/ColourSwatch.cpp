#include "platform/ColourSwatch.h"

#include <QPainter>

CColourSwatch::CColourSwatch(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(tr("Current Color"));
}

void CColourSwatch::SetColour(const QColor& colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    setAccessibleDescription(m_colour.name());
    update();
}

QSize CColourSwatch::sizeHint() const
{
    // The old panel's 10-pixel square next to 8-point text: about the height of a capital.
    const int side = qMax(8, fontMetrics().capHeight() + 2);
    return QSize(side, side);
}

void CColourSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect square = QRect(QPoint(0, 0), sizeHint()).intersected(rect());
    // Centred vertically on the row it stands in.
    const QRect shown = square.translated(0, (height() - square.height()) / 2);
    painter.fillRect(shown, m_colour);
    QColor frame = palette().color(QPalette::WindowText);
    frame.setAlphaF(0.45);
    painter.setPen(QPen(frame, 0));
    painter.drawRect(shown.adjusted(0, 0, -1, -1));
}
