#include "platform/StatusPanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>

#include "platform/ColourSwatch.h"

// A label for a text of any length: it asks for room for the whole text but takes less when
// there is none, and then shows the text's beginning with "..." and the whole of it as a tip.
class CElidingLabel : public QLabel
{
public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override
    {
        return QSize(fontMetrics().horizontalAdvance(QStringLiteral("...")) + 2 * margin(),
                     QLabel::minimumSizeHint().height());
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
        // Only a paint sees both the text and the room it has.
        setToolTip(shown == text() ? QString() : text());
        if (shown == text())
        {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        style()->drawItemText(
            &painter, area,
            static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
            isEnabled(), shown, foregroundRole());
    }
};

namespace
{
// Every row elides when there is no room for it all (a small screen at a scale factor of 2), so
// that the panel never makes its window wider than the screen.
QLabel* MakeLabel(QWidget* parent, const char* name)
{
    QLabel* label = new CElidingLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

void ShowText(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}
} // namespace

CStatusPanel::CStatusPanel(QWidget* parent)
    : QWidget(parent), m_pZoom(MakeLabel(this, "zoomRow")),
      m_pColourLabel(MakeLabel(this, "colourLabel")), m_pSwatch(new CColourSwatch(this)),
      m_pColourText(MakeLabel(this, "colourText")), m_pToolLabel(MakeLabel(this, "toolLabel")),
      m_pToolSize(MakeLabel(this, "toolSize")), m_pProgress(MakeLabel(this, "progressText")),
      m_pStatus(MakeLabel(this, "statusText")), m_pTimeLabel(MakeLabel(this, "timeLabel")),
      m_pTime(MakeLabel(this, "processTime"))
{
    setObjectName(QStringLiteral("statusPanel"));
    setAccessibleName(tr("Status Panel"));
    m_pSwatch->setObjectName(QStringLiteral("colourSwatch"));
    Arrange();
    Show(StatusRows());
}

void CStatusPanel::SetOrientation(Qt::Orientation orientation)
{
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    Arrange();
}

void CStatusPanel::Arrange()
{
    // The widgets stay; only the layout that places them is made anew.
    delete layout();
    if (m_orientation == Qt::Vertical)
    {
        // The classic panel: labels at the left, the swatch, the size and the time in a second
        // column, the colour's numbers after the swatch; long texts take the whole row.
        auto* grid = new QGridLayout(this);
        grid->setHorizontalSpacing(6);
        grid->setVerticalSpacing(2);
        grid->addWidget(m_pZoom, 0, 0, 1, 3);
        grid->addWidget(m_pColourLabel, 1, 0);
        grid->addWidget(m_pSwatch, 1, 1);
        grid->addWidget(m_pColourText, 1, 2);
        grid->addWidget(m_pToolLabel, 2, 0);
        grid->addWidget(m_pToolSize, 2, 1, 1, 2);
        grid->addWidget(m_pProgress, 2, 0, 1, 4);
        grid->addWidget(m_pStatus, 3, 0, 1, 4);
        grid->addWidget(m_pTimeLabel, 4, 0);
        grid->addWidget(m_pTime, 4, 1, 1, 2);
        grid->setColumnStretch(3, 1);
        grid->setRowStretch(5, 1);
        return;
    }
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    const auto gap = [line] { line->addSpacing(14); };
    // Room the status bar gives beyond what the rows need (while a prompt hides the message
    // pane) stays before them, so that the rows stay together at the right; the solver's lines,
    // which stretch, come first when shown.
    line->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    line->addWidget(m_pZoom);
    gap();
    line->addWidget(m_pColourLabel);
    line->addWidget(m_pSwatch);
    line->addWidget(m_pColourText);
    gap();
    line->addWidget(m_pToolLabel);
    line->addWidget(m_pToolSize);
    // The solver's lines take what room there is, and no more than their text needs.
    line->addWidget(m_pProgress, 1);
    gap();
    line->addWidget(m_pStatus, 1);
    gap();
    line->addWidget(m_pTimeLabel);
    line->addWidget(m_pTime);
}

void CStatusPanel::Show(const StatusRows& rows)
{
    m_rows = rows;
    ShowText(m_pZoom, rows.zoom);
    ShowText(m_pColourLabel, rows.colourLabel);
    m_pSwatch->SetColour(rows.colour);
    ShowText(m_pColourText, rows.colourText);
    const bool solving = !rows.progress.isEmpty();
    ShowText(m_pProgress, rows.progress);
    ShowText(m_pToolLabel, solving ? QString() : rows.toolLabel);
    ShowText(m_pToolSize, solving ? QString() : rows.toolSize);
    ShowText(m_pStatus, rows.status);
    ShowText(m_pTimeLabel, rows.timeLabel);
    ShowText(m_pTime, rows.time);
    if (solving && isVisible())
    {
        // The event loop would bring the layouts up to date and paint; the solve holds it up.
        // Outer layouts first, as they give the inner ones their room.
        QList<QLayout*> layouts;
        for (QWidget* w = this; w; w = w->parentWidget())
            if (w->layout())
                layouts.prepend(w->layout());
        for (QLayout* layout : layouts)
            layout->activate();
        (parentWidget() ? parentWidget() : this)->repaint();
    }
}
