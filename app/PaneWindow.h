#pragma once
// A window of its own for one picture pane, in the separate-windows layout: titled as the pane,
// standing beside the main window. Closing it hides it until the pane is wanted again (Qt hides a
// closed window and keeps it).

#include <QStringList>
#include <QWidget>

class CPaneWindow : public QWidget
{
    Q_OBJECT
public:
    explicit CPaneWindow(const QString& title, QWidget* parent = nullptr);

    // Takes the pane in (nullptr: none); the window holds it until TakePane, which gives it back
    // without a parent. A pane held before goes out as by TakePane.
    void SetPane(QWidget* pane);
    QWidget* TakePane();
    QWidget* Pane() const { return m_pPane; }

signals:
    // Shown or hidden, also when the user closed it.
    void VisibilityChanged();
    void FilesDropped(const QStringList& paths);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QWidget* m_pPane = nullptr;
};

// The local files among a drag's data; empty when it holds none.
QStringList DroppedFiles(const class QMimeData* data);
