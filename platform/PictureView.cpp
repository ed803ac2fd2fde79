#include "platform/PictureView.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

CPictureWidget::CPictureWidget(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Space pans while the picture has the keyboard; a click gives it.
    setFocusPolicy(Qt::StrongFocus);
}

void CPictureWidget::SetPicture(const QImage& picture)
{
    const QSize before = sizeHint();
    m_picture = picture;
    if (picture.isNull())
    {
        m_extent = QSize();
        m_at = QPoint();
    }
    if (sizeHint() != before)
    {
        updateGeometry();
        resize(sizeHint());
    }
    update();
}

void CPictureWidget::UpdatePictureArea(const QImage& patch, QPoint at)
{
    if (m_picture.isNull() || patch.isNull())
        return;
    {
        QPainter painter(&m_picture);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(at, patch);
    }
    const qreal ratio = devicePixelRatioF();
    const QRectF area(QPointF(m_at + at) / ratio, QSizeF(patch.size()) / ratio);
    update(area.toAlignedRect().adjusted(-1, -1, 1, 1));
}

void CPictureWidget::SetPlacement(QSize extent, QPoint at)
{
    const QSize before = sizeHint();
    const bool moved = at != m_at || extent != m_extent;
    m_extent = extent;
    m_at = at;
    if (sizeHint() != before)
    {
        updateGeometry();
        resize(sizeHint());
    }
    if (moved)
        update();
}

QSize CPictureWidget::sizeHint() const
{
    // Whole logical pixels that hold every device pixel of the picture.
    const qreal ratio = devicePixelRatioF();
    const QSize device = m_extent.isEmpty() ? m_picture.size() : m_extent;
    return QSize(static_cast<int>(std::ceil(device.width() / ratio)),
                 static_cast<int>(std::ceil(device.height() / ratio)));
}

QPoint CPictureWidget::PicturePoint(const QPointF& widgetPoint) const
{
    const qreal ratio = devicePixelRatioF();
    return QPoint(static_cast<int>(std::floor(widgetPoint.x() * ratio)),
                  static_cast<int>(std::floor(widgetPoint.y() * ratio))) -
           m_at;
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

void CPictureWidget::paintEvent(QPaintEvent* event)
{
    const qreal ratio = devicePixelRatioF();
    QPainter painter(this);
    painter.setClipRect(event->rect());
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    // Drawn at the device's own resolution, so no pixel is scaled or smoothed.
    painter.drawImage(QRectF(m_at.x() / ratio, m_at.y() / ratio, m_picture.width() / ratio,
                             m_picture.height() / ratio),
                      m_picture);
    const QRectF outline = BrushOutlineRect();
    if (outline.isEmpty())
        return;
    // The window colour around the text colour: one of the two stands out from any picture.
    const QRectF shape = outline.adjusted(1.5, 1.5, -1.5, -1.5);
    painter.setBrush(Qt::NoBrush);
    for (const auto& [colour, width] : {std::pair{palette().color(QPalette::Window), 3.0},
                                        std::pair{palette().color(QPalette::WindowText), 1.0}})
    {
        painter.setPen(QPen(colour, width));
        if (m_bOutlineSquare)
            painter.drawRect(shape);
        else
            painter.drawEllipse(shape);
    }
}

void CPictureWidget::SetBrushOutline(double side, bool square)
{
    UpdateOutline();
    m_outlineSide = side;
    m_bOutlineSquare = square;
    UpdateOutline();
}

QRectF CPictureWidget::BrushOutlineRect() const
{
    if (!m_bCursorInside || m_outlineSide <= 0 || m_panButton != Qt::NoButton || m_bSpaceHeld ||
        m_picture.isNull())
        return QRectF();
    // At least a few pixels across, so that a one-pixel brush at a reduced zoom still shows.
    const double side = std::max(m_outlineSide / devicePixelRatioF(), 3.0) + 3.0;
    return QRectF(m_cursor.x() - side / 2, m_cursor.y() - side / 2, side, side);
}

void CPictureWidget::UpdateOutline()
{
    const QRectF outline = BrushOutlineRect();
    if (!outline.isEmpty())
        update(outline.toAlignedRect().adjusted(-2, -2, 2, 2));
}

void CPictureWidget::MoveOutline(const QPointF& widgetPoint, bool inside)
{
    if (m_outlineSide <= 0)
    {
        m_cursor = widgetPoint;
        m_bCursorInside = inside;
        return;
    }
    UpdateOutline();
    m_cursor = widgetPoint;
    m_bCursorInside = inside;
    UpdateOutline();
}

void CPictureWidget::enterEvent(QEnterEvent* event)
{
    MoveOutline(event->position(), true);
    QWidget::enterEvent(event);
}

void CPictureWidget::leaveEvent(QEvent* event)
{
    MoveOutline(m_cursor, false);
    QWidget::leaveEvent(event);
}

bool CPictureWidget::StartsPan(const QMouseEvent* event) const
{
    // Not while another button paints or selects: that drag keeps the mouse.
    return m_panButton == Qt::NoButton && m_held == Qt::NoButton &&
           (event->button() == Qt::MiddleButton ||
            (event->button() == Qt::LeftButton && m_bSpaceHeld));
}

void CPictureWidget::StartPan(const QMouseEvent* event)
{
    m_panButton = event->button();
    m_panFrom = event->globalPosition();
    setCursor(Qt::ClosedHandCursor);
}

void CPictureWidget::mousePressEvent(QMouseEvent* event)
{
    if (StartsPan(event))
    {
        StartPan(event);
        return;
    }
    if (event->button() == Qt::LeftButton && m_held == Qt::NoButton &&
        (event->modifiers() & (Qt::AltModifier | Qt::ControlModifier)))
    {
        emit PickRequested(PicturePoint(event->position()));
        return;
    }
    m_held |= event->button();
    emit Pressed(PicturePoint(event->position()), event->button());
}

void CPictureWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (StartsPan(event))
    {
        StartPan(event);
        return;
    }
    m_held |= event->button();
    emit DoubleClicked(PicturePoint(event->position()), event->button());
}

void CPictureWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_panButton != Qt::NoButton)
    {
        if (!(event->buttons() & m_panButton))
            EndPan();
        else
        {
            const QPoint delta = (event->globalPosition() - m_panFrom).toPoint();
            if (!delta.isNull())
            {
                m_panFrom += delta;
                emit PanBy(delta);
            }
            return;
        }
    }
    MoveOutline(event->position(), rect().contains(event->position().toPoint()));
    // During a drag Qt keeps sending the moves here even outside the widget. A move without a
    // button that was held means that its release went elsewhere.
    if (m_held & ~event->buttons())
        LoseGesture();
    emit Moved(PicturePoint(event->position()), event->buttons());
}

void CPictureWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_panButton != Qt::NoButton && event->button() == m_panButton)
    {
        EndPan();
        return;
    }
    m_held &= ~event->button();
    emit Released(PicturePoint(event->position()), event->button());
}

void CPictureWidget::EndPan()
{
    m_panButton = Qt::NoButton;
    ShowPanCursor();
}

void CPictureWidget::ShowPanCursor()
{
    if (m_panButton != Qt::NoButton)
        setCursor(Qt::ClosedHandCursor);
    else if (m_bSpaceHeld)
        setCursor(Qt::OpenHandCursor);
    else
        unsetCursor();
    // The outline hides while the hand is shown, and comes back after.
    update();
}

void CPictureWidget::wheelEvent(QWheelEvent* event)
{
    if (!m_bWheelZooms)
    {
        QWidget::wheelEvent(event); // the pane scrolls
        return;
    }
    // A touchpad sends small deltas: they add up to notches of 120 eighths of a degree.
    m_nWheelRest += event->angleDelta().y();
    const int steps = m_nWheelRest / 120;
    m_nWheelRest -= steps * 120;
    if (steps != 0)
        emit WheelTurned(PicturePoint(event->position()), steps, event->position());
    event->accept();
}

void CPictureWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier)
    {
        if (!event->isAutoRepeat())
        {
            m_bSpaceHeld = true;
            ShowPanCursor();
        }
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CPictureWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space)
    {
        if (!event->isAutoRepeat())
        {
            m_bSpaceHeld = false;
            ShowPanCursor();
        }
        event->accept();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void CPictureWidget::focusOutEvent(QFocusEvent* event)
{
    // The release of a Space held while the keyboard went elsewhere never comes here.
    m_bSpaceHeld = false;
    ShowPanCursor();
    QWidget::focusOutEvent(event);
}

void CPictureWidget::hideEvent(QHideEvent* event)
{
    LoseGesture();
    QWidget::hideEvent(event);
}

void CPictureWidget::LoseGesture()
{
    if (m_panButton != Qt::NoButton)
        EndPan();
    if (m_held == Qt::NoButton)
        return;
    m_held = Qt::NoButton;
    emit GestureLost();
}

CPicturePane::CPicturePane(const QString& name, QWidget* parent)
    : QScrollArea(parent), m_pPicture(new CPictureWidget), m_pHint(new QLabel(viewport()))
{
    m_pHint->setObjectName(QStringLiteral("paneHint"));
    m_pHint->setAlignment(Qt::AlignCenter);
    m_pHint->setWordWrap(true);
    m_pHint->setTextFormat(Qt::PlainText);
    m_pHint->setForegroundRole(QPalette::PlaceholderText);
    m_pHint->setMargin(12);
    // The mouse and the drops go to the pane beneath it.
    m_pHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pHint->hide();
    setWindowTitle(name);
    setAccessibleName(name);
    m_pPicture->setAccessibleName(name);
    setAlignment(Qt::AlignCenter);
    setWidgetResizable(false);
    setWidget(m_pPicture);
    connect(m_pPicture, &CPictureWidget::PanBy, this,
            [this](QPoint delta)
            {
                horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta.x());
                verticalScrollBar()->setValue(verticalScrollBar()->value() - delta.y());
            });
    connect(m_pPicture, &CPictureWidget::WheelTurned, this,
            [this](QPoint point, int steps, QPointF widgetPoint)
            {
                // Where in the view, so that the view can keep the point there.
                const qreal ratio = m_pPicture->devicePixelRatioF();
                const QPointF inView = m_pPicture->mapTo(viewport(), widgetPoint);
                emit WheelTurned(point, steps,
                                 QPoint(static_cast<int>(std::floor(inView.x() * ratio)),
                                        static_cast<int>(std::floor(inView.y() * ratio))));
            });
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()})
    {
        connect(bar, &QScrollBar::valueChanged, this, &CPicturePane::AnnounceVisibleArea);
        connect(bar, &QScrollBar::rangeChanged, this, &CPicturePane::AnnounceVisibleArea);
    }
}

void CPicturePane::SetPicture(const QImage& picture)
{
    m_pPicture->SetPicture(picture);
    ShowHint();
    AnnounceVisibleArea();
}

void CPicturePane::SetHint(const QString& text)
{
    m_pHint->setText(text);
    m_pHint->setAccessibleName(text);
    ShowHint();
}

void CPicturePane::ShowHint()
{
    const bool shown = !m_pHint->text().isEmpty() && m_pPicture->Picture().isNull();
    if (shown)
        m_pHint->setGeometry(viewport()->rect());
    m_pHint->setVisible(shown);
}

void CPicturePane::UpdatePictureArea(const QImage& patch, QPoint at)
{
    m_pPicture->UpdatePictureArea(patch, at);
}

void CPicturePane::SetPlacement(QSize extent, QPoint at)
{
    m_pPicture->SetPlacement(extent, at);
    AnnounceVisibleArea();
}

void CPicturePane::ScrollTo(QPoint topLeft)
{
    const qreal ratio = m_pPicture->devicePixelRatioF();
    horizontalScrollBar()->setValue(static_cast<int>(std::lround(topLeft.x() / ratio)));
    verticalScrollBar()->setValue(static_cast<int>(std::lround(topLeft.y() / ratio)));
}

QRect CPicturePane::VisibleArea() const
{
    // The whole view, also where it reaches past a picture that stands in its middle.
    const QRect logical(m_pPicture->mapFrom(viewport(), QPoint(0, 0)), viewport()->size());
    const qreal ratio = m_pPicture->devicePixelRatioF();
    const QPoint topLeft(static_cast<int>(std::floor(logical.x() * ratio)),
                         static_cast<int>(std::floor(logical.y() * ratio)));
    const QPoint end(static_cast<int>(std::ceil((logical.x() + logical.width()) * ratio)),
                     static_cast<int>(std::ceil((logical.y() + logical.height()) * ratio)));
    return QRect(topLeft, end - QPoint(1, 1));
}

void CPicturePane::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    ShowHint();
    AnnounceVisibleArea();
}

void CPicturePane::AnnounceVisibleArea()
{
    const QRect visible = VisibleArea();
    if (visible == m_announced)
        return;
    m_announced = visible;
    emit VisibleAreaChanged(visible);
}
