#include "shell/services/QtImageWindows.h"

#include <cmath>
#include <cstring>
#include <utility>

#include <QCloseEvent>
#include <QEvent>
#include <QHideEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <opencv2/imgproc.hpp>

#include "shell/services/Logging.h"

namespace
{
// Size of a window that has not been given a picture or a size yet.
constexpr int kEmptyWidth = 320;
constexpr int kEmptyHeight = 240;

// Flags passed with every mouse event, as the image-window callbacks know them.
constexpr int kFlagLButton = EVENT_FLAG_LBUTTON;
constexpr int kFlagRButton = 2;
constexpr int kFlagMButton = 4;
constexpr int kFlagCtrl = 8;
constexpr int kFlagShift = 16;
constexpr int kFlagAlt = 32;

int MouseFlags(const QMouseEvent& event)
{
    int flags = 0;
    const Qt::MouseButtons buttons = event.buttons();
    if (buttons & Qt::LeftButton)
        flags |= kFlagLButton;
    if (buttons & Qt::RightButton)
        flags |= kFlagRButton;
    if (buttons & Qt::MiddleButton)
        flags |= kFlagMButton;
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    if (modifiers & Qt::ControlModifier)
        flags |= kFlagCtrl;
    if (modifiers & Qt::ShiftModifier)
        flags |= kFlagShift;
    if (modifiers & Qt::AltModifier)
        flags |= kFlagAlt;
    return flags;
}

// A deep copy of the picture in a QImage, or a null image for a picture the windows cannot show.
QImage ToQImage(const cv::Mat& picture)
{
    if (picture.empty() || picture.depth() != CV_8U)
        return QImage();
    cv::Mat source = picture;
    QImage::Format format = QImage::Format_BGR888;
    switch (picture.channels())
    {
    case 1:
        format = QImage::Format_Grayscale8;
        break;
    case 3:
        break;
    case 4:
        cv::cvtColor(picture, source, cv::COLOR_BGRA2BGR);
        break;
    default:
        return QImage();
    }
    QImage image(source.cols, source.rows, format);
    if (image.isNull())
        return image;
    // QImage rows are 32-bit aligned, so copy row by row.
    const size_t rowBytes = static_cast<size_t>(source.cols) * source.elemSize();
    for (int y = 0; y < source.rows; ++y)
        std::memcpy(image.scanLine(y), source.ptr(y), rowBytes);
    return image;
}
} // namespace

class CImageWindow : public QWidget
{
public:
    explicit CImageWindow(const std::string& name)
    {
        setWindowTitle(QString::fromStdString(name));
        setMouseTracking(true);
        // The image windows stand beside the main window and must not keep the program running.
        setAttribute(Qt::WA_QuitOnClose, false);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(kEmptyWidth, kEmptyHeight);
    }

    void SetPicture(QImage picture)
    {
        m_picture = std::move(picture);
        setFixedSize(m_picture.size());
        update();
    }

    void SetCallback(MouseCallback callback, void* param)
    {
        m_pfnCallback = callback;
        m_pParam = param;
    }

    bool IsDispatching() const { return m_nDispatching > 0; }
    // Closed by the user: a new picture does not show it again, only ShowWindow does.
    bool IsClosedByUser() const { return m_bClosedByUser; }
    void Reveal()
    {
        m_bClosedByUser = false;
        show();
        raise();
    }

protected:
    bool event(QEvent* event) override
    {
        // A modal dialog that opens during a drag takes the release with it, and a window that
        // loses its activation may never see it either: the drag ends where it was.
        if (event->type() == QEvent::WindowBlocked || event->type() == QEvent::WindowDeactivate)
            EndDrag();
        return QWidget::event(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // One picture pixel per widget pixel, with no smoothing and no margin.
        painter.drawImage(0, 0, m_picture);
        const QRegion rest = QRegion(rect()) - QRegion(m_picture.rect());
        for (const QRect& r : rest)
            painter.fillRect(r, palette().color(QPalette::Window));
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        m_bDragging = true;
        Dispatch(EVENT_LBUTTONDOWN, *event);
    }

    // Qt would report the second press of a double click as another press; it has a code of its
    // own, so that a double click with a tool acts once, not twice.
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        m_bDragging = true;
        Dispatch(EVENT_LBUTTONDBLCLK, *event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        m_bDragging = false;
        Dispatch(EVENT_LBUTTONUP, *event);
    }

    // During a drag Qt keeps sending the moves here even outside the window, so the coordinates
    // may be negative or past the picture. A move without the left button in the middle of a
    // drag means that its release went elsewhere.
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!(event->buttons() & Qt::LeftButton))
            EndDrag();
        Dispatch(EVENT_MOUSEMOVE, *event);
    }

    void hideEvent(QHideEvent* event) override
    {
        EndDrag();
        QWidget::hideEvent(event);
    }

    void closeEvent(QCloseEvent* event) override
    {
        EndDrag();
        m_bClosedByUser = true;
        QWidget::closeEvent(event);
    }

private:
    void Dispatch(int code, const QMouseEvent& event)
    {
        const QPointF position = event.position();
        m_ptLast = QPoint(static_cast<int>(std::floor(position.x())),
                          static_cast<int>(std::floor(position.y())));
        Dispatch(code, m_ptLast, MouseFlags(event));
    }

    void Dispatch(int code, QPoint point, int flags)
    {
        if (!m_pfnCallback)
            return;
        ++m_nDispatching;
        m_pfnCallback(code, point.x(), point.y(), flags, m_pParam);
        --m_nDispatching;
    }

    // A release at the last reported point, for a drag whose own release will not come.
    void EndDrag()
    {
        if (!m_bDragging)
            return;
        m_bDragging = false;
        Dispatch(EVENT_LBUTTONUP, m_ptLast, 0);
    }

    QImage m_picture;
    MouseCallback m_pfnCallback = nullptr;
    void* m_pParam = nullptr;
    int m_nDispatching = 0;
    bool m_bDragging = false; // the left button went down here and has not come up yet
    QPoint m_ptLast;          // picture point of the last event reported
    bool m_bClosedByUser = false;
};

void CQtImageWindows::WindowDeleter::operator()(CImageWindow* window) const
{
    // A destroyed window reports nothing more, not even the end of a drag.
    window->SetCallback(nullptr, nullptr);
    if (window->IsDispatching())
    {
        window->hide();
        window->deleteLater();
    }
    else
        delete window;
}

CQtImageWindows::CQtImageWindows() = default;
CQtImageWindows::~CQtImageWindows() = default;

CImageWindow* CQtImageWindows::Find(const std::string& name) const
{
    const auto it = m_windows.find(name);
    return it == m_windows.end() ? nullptr : it->second.get();
}

CImageWindow* CQtImageWindows::FindOrCreate(const std::string& name)
{
    if (CImageWindow* window = Find(name))
        return window;
    auto& slot = m_windows[name];
    slot.reset(new CImageWindow(name));
    return slot.get();
}

QWidget* CQtImageWindows::FindWindow(const std::string& name) const
{
    return Find(name);
}

void CQtImageWindows::NamedWindow(const std::string& name, int /*flags: every window auto-sizes*/)
{
    if (!Find(name))
        FindOrCreate(name)->show();
}

void CQtImageWindows::ShowImage(const std::string& name, const cv::Mat& picture)
{
    QImage image = ToQImage(picture);
    if (image.isNull())
    {
        qCWarning(lcMirelShell, "image window \"%s\": cannot show a picture of type %d, size %dx%d",
                  name.c_str(), picture.type(), picture.cols, picture.rows);
        return;
    }
    CImageWindow* window = FindOrCreate(name);
    window->SetPicture(std::move(image));
    if (!window->IsClosedByUser())
        window->show();
}

void CQtImageWindows::ShowWindow(const std::string& name)
{
    if (CImageWindow* window = Find(name))
        window->Reveal();
}

void CQtImageWindows::MoveWindow(const std::string& name, int x, int y)
{
    if (CImageWindow* window = Find(name))
        window->move(x, y);
}

void CQtImageWindows::ResizeWindow(const std::string& name, int width, int height)
{
    CImageWindow* window = Find(name);
    if (window && width > 0 && height > 0)
        window->setFixedSize(width, height);
}

void CQtImageWindows::DestroyWindow(const std::string& name)
{
    m_windows.erase(name);
}

void CQtImageWindows::SetMouseCallback(const std::string& name, MouseCallback callback, void* param)
{
    if (CImageWindow* window = Find(name))
        window->SetCallback(callback, param);
}
