#include "platform/SwatchBar.h"

#include <QGridLayout>
#include <QPainter>

CSwatchButton::CSwatchButton(int side, QWidget* parent) : QToolButton(parent), m_nSide(side)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CSwatchButton::SetColour(const QColor& colour)
{
    m_colour = colour;
    setToolTip(colour.name().toUpper());
    setAccessibleDescription(colour.name().toUpper());
    update();
}

QSize CSwatchButton::sizeHint() const
{
    const int unit = qMax(8, fontMetrics().capHeight() + 4);
    return QSize(unit * m_nSide, unit * m_nSide);
}

void CSwatchButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect square = rect().adjusted(1, 1, -2, -2);
    painter.fillRect(square, m_colour);
    // Stronger under the mouse and with the keyboard, so that the swatch about to be taken shows.
    QColor frame = palette().color(QPalette::WindowText);
    frame.setAlphaF(underMouse() || hasFocus() ? 1.0 : 0.45);
    painter.setPen(QPen(frame, 0));
    painter.drawRect(square);
}

CSwatchBar::CSwatchBar(int swatchCount, QWidget* parent)
    : QWidget(parent), m_pCurrent(new CSwatchButton(2, this))
{
    setAccessibleName(tr("Swatches"));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(2, 4, 2, 4);
    layout->setSpacing(2);
    m_pCurrent->setAccessibleName(tr("Current Color"));
    layout->addWidget(m_pCurrent, 0, 0, 1, 2, Qt::AlignHCenter);
    connect(m_pCurrent, &QToolButton::clicked, this, &CSwatchBar::CurrentClicked);
    for (int i = 0; i < swatchCount; ++i)
    {
        auto* swatch = new CSwatchButton(1, this);
        swatch->setAccessibleName(tr("Recent Color %1").arg(i + 1));
        swatch->hide();
        layout->addWidget(swatch, 1 + i / 2, i % 2, Qt::AlignCenter);
        connect(swatch, &QToolButton::clicked, this, [this, i] { emit SwatchClicked(i); });
        m_recent << swatch;
    }
}

void CSwatchBar::SetColours(const QColor& current, const QList<QColor>& recent, const QString& name)
{
    m_pCurrent->SetColour(current);
    for (int i = 0; i < m_recent.size(); ++i)
    {
        const bool shown = i < recent.size();
        if (shown)
            m_recent[i]->SetColour(recent[i]);
        m_recent[i]->setVisible(shown);
    }
    setToolTip(name.isEmpty() ? tr("Colors painted with lately") : tr("Palette: %1").arg(name));
}
