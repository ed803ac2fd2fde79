#pragma once
// Help > Quick Start: the five steps from a grey photo to a saved colourised one, with the keys
// of each, in a window of its own that may stay open beside the work.

#include <QDialog>
#include <QString>

class QLabel;

// The steps as rich text, with the keys the commands have now (Resources' table).
QString QuickStartText();

class CQuickStart : public QDialog
{
    Q_OBJECT
public:
    explicit CQuickStart(QWidget* parent = nullptr);
    QLabel* Steps() const { return m_pSteps; }

private:
    QLabel* m_pSteps;
};
