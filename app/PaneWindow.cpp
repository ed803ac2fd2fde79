#include "app/PaneWindow.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHideEvent>
#include <QMimeData>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>

QStringList DroppedFiles(const QMimeData* data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}

CPaneWindow::CPaneWindow(const QString& title, QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(title);
    setAccessibleName(title);
    // The pane windows stand beside the main window and must not keep the program running.
    setAttribute(Qt::WA_QuitOnClose, false);
    setAcceptDrops(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void CPaneWindow::SetPane(QWidget* pane)
{
    if (m_pPane == pane)
        return;
    TakePane();
    m_pPane = pane;
    if (pane)
    {
        layout()->addWidget(pane);
        pane->show();
    }
}

QWidget* CPaneWindow::TakePane()
{
    QWidget* pane = m_pPane;
    if (pane)
    {
        layout()->removeWidget(pane);
        pane->setParent(nullptr);
    }
    m_pPane = nullptr;
    return pane;
}

void CPaneWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    emit VisibilityChanged();
}

void CPaneWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    emit VisibilityChanged();
}

void CPaneWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DroppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CPaneWindow::dropEvent(QDropEvent* event)
{
    const QStringList files = DroppedFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    emit FilesDropped(files);
}
