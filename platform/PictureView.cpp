#include "platform/PictureView.h"

#include <cmath>

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

CPictureWidget::CPictureWidget(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CPictureWidget::SetPicture(const QImage& picture)
{
    const bool resized = picture.size() != m_picture.size();
    m_picture = picture;
    if (resized)
    {
        updateGeometry();
        resize(sizeHint());
    }
    update();
}

QSize CPictureWidget::sizeHint() const
{
    // Whole logical pixels that hold every device pixel of the picture.
    const qreal ratio = devicePixelRatioF();
    return QSize(static_cast<int>(std::ceil(m_picture.width() / ratio)),
                 static_cast<int>(std::ceil(m_picture.height() / ratio)));
}

QPoint CPictureWidget::PicturePoint(const QPointF& widgetPoint) const
{
    const qreal ratio = devicePixelRatioF();
    return QPoint(static_cast<int>(std::floor(widgetPoint.x() * ratio)),
                  static_cast<int>(std::floor(widgetPoint.y() * ratio)));
}

bool CPictureWidget::event(QEvent* event)
{
    // A modal dialog that opens during a drag takes the release with it, and a window that
    // loses its activation may never see it either. Qt passes both on to the window's children.
    if (event->type() == QEvent::WindowBlocked || event->type() == QEvent::WindowDeactivate)
        LoseGesture();
    // On a screen of another density the picture keeps one picture pixel per device pixel.
    if (event->type() == QEvent::ScreenChangeInternal)
    {
        updateGeometry();
        resize(sizeHint());
    }
    return QWidget::event(event);
}

void CPictureWidget::paintEvent(QPaintEvent*)
{
    const qreal ratio = devicePixelRatioF();
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    // Drawn at the device's own resolution, so no pixel is scaled or smoothed.
    painter.drawImage(QRectF(0, 0, m_picture.width() / ratio, m_picture.height() / ratio),
                      m_picture);
}

void CPictureWidget::mousePressEvent(QMouseEvent* event)
{
    m_held |= event->button();
    emit Pressed(PicturePoint(event->position()), event->button());
}

void CPictureWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_held |= event->button();
    emit DoubleClicked(PicturePoint(event->position()), event->button());
}

void CPictureWidget::mouseMoveEvent(QMouseEvent* event)
{
    // During a drag Qt keeps sending the moves here even outside the widget. A move without a
    // button that was held means that its release went elsewhere.
    if (m_held & ~event->buttons())
        LoseGesture();
    emit Moved(PicturePoint(event->position()), event->buttons());
}

void CPictureWidget::mouseReleaseEvent(QMouseEvent* event)
{
    m_held &= ~event->button();
    emit Released(PicturePoint(event->position()), event->button());
}

void CPictureWidget::hideEvent(QHideEvent* event)
{
    LoseGesture();
    QWidget::hideEvent(event);
}

void CPictureWidget::LoseGesture()
{
    if (m_held == Qt::NoButton)
        return;
    m_held = Qt::NoButton;
    emit GestureLost();
}

CPicturePane::CPicturePane(const QString& name, QWidget* parent)
    : QScrollArea(parent), m_pPicture(new CPictureWidget)
{
    setWindowTitle(name);
    setAccessibleName(name);
    m_pPicture->setAccessibleName(name);
    setAlignment(Qt::AlignCenter);
    setWidgetResizable(false);
    setWidget(m_pPicture);
}

void CPicturePane::SetPicture(const QImage& picture)
{
    m_pPicture->SetPicture(picture);
}
