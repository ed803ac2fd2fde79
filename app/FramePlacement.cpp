#include "app/FramePlacement.h"

#include <algorithm>
#include <optional>

#include <QTimer>
#include <QWidget>

namespace
{
// How long, and how often, a window is looked at for its decorations to become known.
constexpr int kWaitForDecorationsMs = 3000;
constexpr int kLookEveryMs = 30;

// The client rectangle that puts the frame at `frame`, or at its top-left corner with the
// client keeping `clientSize`.
QRect ClientFor(const QWidget& window, const QRect& frame, std::optional<QSize> clientSize)
{
    const QRect inner = window.geometry();
    const QRect outer = window.frameGeometry();
    const QRect client =
        frame.adjusted(inner.left() - outer.left(), inner.top() - outer.top(),
                       inner.right() - outer.right(), inner.bottom() - outer.bottom());
    return clientSize ? QRect(client.topLeft(), *clientSize) : client;
}

bool KnowsDecorations(const QWidget& window)
{
    return window.frameGeometry() != window.geometry();
}

// Looks at a window now and then until its decorations are known, then places its frame once
// more. The window manager's word on them comes with no event of its own.
class CFrameWatcher : public QObject
{
public:
    CFrameWatcher(QWidget* window, const QRect& frame, std::optional<QSize> clientSize)
        : QObject(window), m_pWindow(window), m_frame(frame), m_clientSize(clientSize)
    {
        connect(&m_poll, &QTimer::timeout, this, [this] { Look(); });
        m_poll.start(kLookEveryMs);
        QTimer::singleShot(kWaitForDecorationsMs, this, &QObject::deleteLater);
    }

private:
    void Look()
    {
        if (!KnowsDecorations(*m_pWindow))
            return;
        m_poll.stop();
        const QRect client = ClientFor(*m_pWindow, m_frame, m_clientSize);
        if (m_pWindow->geometry() != client)
            m_pWindow->setGeometry(client);
        deleteLater();
    }

    QWidget* m_pWindow; // the parent: it outlives the watcher
    QRect m_frame;
    std::optional<QSize> m_clientSize;
    QTimer m_poll;
};

void Place(QWidget* window, const QRect& frame, std::optional<QSize> clientSize)
{
    // Only the latest place counts.
    for (QObject* child : window->children())
        if (auto* watcher = dynamic_cast<CFrameWatcher*>(child))
            watcher->deleteLater();
    window->setGeometry(ClientFor(*window, frame, clientSize));
    if (!KnowsDecorations(*window))
        new CFrameWatcher(window, frame, clientSize);
}
} // namespace

void PlaceWindowFrame(QWidget* window, const QRect& frame)
{
    Place(window, frame, std::nullopt);
}

void PlaceWindowFrame(QWidget* window, const QPoint& frameTopLeft, const QSize& clientSize)
{
    Place(window, QRect(frameTopLeft, clientSize), clientSize);
}

BesidePlaces PlaceBeside(const QRect& area, const QRect& mainFrame, int mainLeastWidth,
                         const QSize& paneFrame, const QRect& canvas)
{
    const QSize size = paneFrame.boundedTo(QSize(area.width() / 2, area.height()));
    // Level with the main window's top, inside the area.
    const auto at = [&](int x, int top)
    {
        const int y =
            std::clamp(top, area.top(), std::max(area.top(), area.bottom() + 1 - size.height()));
        return QRect(QPoint(x, y), size);
    };
    const QRect right = at(mainFrame.right() + 1, mainFrame.top());
    if (area.contains(right))
        return {right, mainFrame};
    const QRect left = at(mainFrame.left() - size.width(), mainFrame.top());
    if (area.contains(left))
        return {left, mainFrame};
    QRect narrower = mainFrame;
    narrower.setRight(area.right() - size.width());
    if (narrower.width() * 5 >= area.width() * 2 && narrower.width() >= mainLeastWidth &&
        area.contains(narrower.topLeft()))
        return {at(narrower.right() + 1, narrower.top()), narrower};
    // No larger than the canvas there, so that it covers no other pane.
    const QSize over = size.boundedTo(canvas.size());
    const int x = std::clamp(canvas.left(), area.left(),
                             std::max(area.left(), area.right() + 1 - over.width()));
    const int y = std::clamp(canvas.bottom() + 1 - over.height(), area.top(),
                             std::max(area.top(), area.bottom() + 1 - over.height()));
    return {QRect(QPoint(x, y), over), mainFrame};
}
