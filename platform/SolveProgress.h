#pragma once
// The status bar's part for a running solve: a progress bar and a Cancel button, shown only
// while a solve runs.

#include <QWidget>

class QProgressBar;
class QPushButton;

class CSolveProgress : public QWidget
{
    Q_OBJECT
public:
    explicit CSolveProgress(QWidget* parent = nullptr);

    QProgressBar* Bar() const { return m_pBar; }
    QPushButton* CancelButton() const { return m_pCancel; }

public slots:
    // Shown with the fraction done (0 to 1) while running; hidden otherwise.
    void Show(bool running, double fraction);

signals:
    void CancelClicked();

private:
    QProgressBar* m_pBar;
    QPushButton* m_pCancel;
};
