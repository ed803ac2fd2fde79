#include "platform/TimelineBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cmath>

namespace
{
// Without a frame rate (numbered frame files) a second is taken to be this many frames.
constexpr int kFramesPerSecondUnknown = 25;

QString TimeText(int index, double fps)
{
    const double seconds = index / fps;
    const int minutes = static_cast<int>(seconds / 60.0);
    const double rest = seconds - 60.0 * minutes;
    return QStringLiteral("%1:%2").arg(minutes).arg(rest, 5, 'f', 2, QLatin1Char('0'));
}
} // namespace

CTimelineSlider::CTimelineSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Timeline"));
    setAccessibleDescription(tr("The current frame. Left and Right step a frame, Page Up and "
                                "Page Down a second, Home and End go to the first and last "
                                "frame."));
}

void CTimelineSlider::SetKeyframes(const QVector<int>& indices)
{
    m_keyframes = indices;
    update();
}

void CTimelineSlider::keyPressEvent(QKeyEvent* event)
{
    // Page Down goes on through the clip, as through a document; the slider's own steps go the
    // other way.
    if (event->key() == Qt::Key_PageDown || event->key() == Qt::Key_PageUp)
    {
        triggerAction(event->key() == Qt::Key_PageDown ? SliderPageStepAdd : SliderPageStepSub);
        event->accept();
        return;
    }
    QSlider::keyPressEvent(event);
}

int CTimelineSlider::MarkHeight() const
{
    return std::max(4, fontMetrics().height() / 3);
}

QSize CTimelineSlider::sizeHint() const
{
    const QSize base = QSlider::sizeHint();
    return {std::max(base.width(), fontMetrics().averageCharWidth() * 40),
            base.height() + MarkHeight() + 2};
}

QSize CTimelineSlider::minimumSizeHint() const
{
    const QSize base = QSlider::minimumSizeHint();
    return {base.width(), base.height() + MarkHeight() + 2};
}

void CTimelineSlider::paintEvent(QPaintEvent* event)
{
    QSlider::paintEvent(event);
    if (m_keyframes.isEmpty() || maximum() <= minimum())
        return;
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // The handle's centre travels over the groove less one handle: the marks stand where the
    // handle's centre stands on their frame.
    const int span = groove.width() - handle.width();
    const int left = groove.left() + handle.width() / 2;
    const int side = MarkHeight();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Highlight));
    const int top = height() - side - 1;
    for (const int index : m_keyframes)
    {
        const int x = left + QStyle::sliderPositionFromValue(minimum(), maximum(), index, span,
                                                             option.upsideDown);
        // A small triangle pointing up at the frame.
        const QPointF points[3] = {{x + 0.5, static_cast<double>(top)},
                                   {x + 0.5 - side * 0.75, static_cast<double>(top + side)},
                                   {x + 0.5 + side * 0.75, static_cast<double>(top + side)}};
        painter.drawPolygon(points, 3);
    }
}

CTimelineBar::CTimelineBar(QWidget* parent)
    : QWidget(parent), m_pSlider(new CTimelineSlider(this)), m_pPosition(new QLabel(this))
{
    setAccessibleName(tr("Timeline Bar"));
    m_pPosition->setAccessibleName(tr("Frame Number and Time"));
    m_pPosition->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pSlider, 1);
    layout->addWidget(m_pPosition);
    connect(m_pSlider, &QSlider::valueChanged, this,
            [this](int index)
            {
                ShowPosition();
                emit CurrentFrameChanged(index);
            });
    connect(m_pSlider, &QSlider::sliderReleased, this,
            [this] { emit ScrubbingEnded(m_pSlider->value()); });
    SetClip(0, 1, 0.0);
}

void CTimelineBar::SetClip(int frameCount, int firstNumber, double fps)
{
    m_nFirstNumber = firstNumber;
    m_dFps = fps > 0.0 && std::isfinite(fps) ? fps : 0.0;
    const QSignalBlocker blocker(m_pSlider);
    m_pSlider->setRange(0, std::max(0, frameCount - 1));
    m_pSlider->setValue(0);
    m_pSlider->setSingleStep(1);
    m_pSlider->setPageStep(m_dFps > 0.0 ? std::max(1, static_cast<int>(std::lround(m_dFps)))
                                        : kFramesPerSecondUnknown);
    m_pSlider->SetKeyframes({});
    m_nFrameCount = std::max(0, frameCount);
    setEnabled(m_nFrameCount > 0);
    ShowPosition();
    FitPosition();
}

void CTimelineBar::SetKeyframes(QVector<int> indices)
{
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    m_pSlider->SetKeyframes(indices);
}

int CTimelineBar::CurrentFrame() const
{
    return m_pSlider->value();
}

void CTimelineBar::SetCurrentFrame(int index)
{
    m_pSlider->setValue(index);
}

bool CTimelineBar::IsScrubbing() const
{
    return m_pSlider->isSliderDown();
}

bool CTimelineBar::HasPreviousKeyframe() const
{
    const QVector<int>& keys = m_pSlider->Keyframes();
    return !keys.isEmpty() && keys.front() < CurrentFrame();
}

bool CTimelineBar::HasNextKeyframe() const
{
    const QVector<int>& keys = m_pSlider->Keyframes();
    return !keys.isEmpty() && keys.back() > CurrentFrame();
}

void CTimelineBar::PreviousKeyframe()
{
    const QVector<int>& keys = m_pSlider->Keyframes();
    const auto it = std::lower_bound(keys.begin(), keys.end(), CurrentFrame());
    if (it != keys.begin())
        SetCurrentFrame(*(it - 1));
}

void CTimelineBar::NextKeyframe()
{
    const QVector<int>& keys = m_pSlider->Keyframes();
    const auto it = std::upper_bound(keys.begin(), keys.end(), CurrentFrame());
    if (it != keys.end())
        SetCurrentFrame(*it);
}

QString CTimelineBar::PositionText(int index) const
{
    if (m_nFrameCount == 0)
        return tr("No clip");
    QString text =
        tr("Frame %1 of %2").arg(m_nFirstNumber + index).arg(m_nFirstNumber + m_nFrameCount - 1);
    if (m_dFps > 0.0)
        text += QStringLiteral("  ") + TimeText(index, m_dFps);
    return text;
}

void CTimelineBar::ShowPosition()
{
    m_pPosition->setText(PositionText(m_pSlider->value()));
}

void CTimelineBar::FitPosition()
{
    // As wide as the last frame's text (the widest), so that the slider keeps its length as the
    // numbers change.
    const QFontMetrics metrics(m_pPosition->font());
    m_pPosition->setMinimumWidth(
        metrics.horizontalAdvance(PositionText(std::max(0, m_nFrameCount - 1))) +
        metrics.averageCharWidth());
}

void CTimelineBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        FitPosition();
}
