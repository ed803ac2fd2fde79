#pragma once
// The status panel: the canvas's zoom, the current colour with its swatch, the tool and its size,
// the solver's status line and the time of the last solve, as real labels that follow the
// palette, the font and the screen's density. Upright, the rows stand one under the other (the
// panel of the separate-windows layout); lying, they stand side by side (in the status bar).

#include <QWidget>

#include "platform/StatusRows.h"

class QLabel;
class CColourSwatch;

class CStatusPanel : public QWidget
{
    Q_OBJECT
public:
    explicit CStatusPanel(QWidget* parent = nullptr);

    void SetOrientation(Qt::Orientation orientation);
    Qt::Orientation Orientation() const { return m_orientation; }

    const StatusRows& Rows() const { return m_rows; }

    // The label of a row, for tests and for the accessibility tree's names.
    QLabel* ZoomLabel() const { return m_pZoom; }
    QLabel* ToolLabel() const { return m_pToolLabel; }
    QLabel* ToolSizeLabel() const { return m_pToolSize; }
    QLabel* ProgressLabel() const { return m_pProgress; }
    QLabel* StatusLabel() const { return m_pStatus; }
    QLabel* TimeLabel() const { return m_pTime; }
    QLabel* ColourTextLabel() const { return m_pColourText; }
    CColourSwatch* Swatch() const { return m_pSwatch; }

public slots:
    // Shows the rows. While a solve reports its progress the event loop may not come round, so
    // the panel is painted before this returns.
    void Show(const StatusRows& rows);

private:
    void Arrange();

    Qt::Orientation m_orientation = Qt::Vertical;
    StatusRows m_rows;
    QLabel* m_pZoom;
    QLabel* m_pColourLabel;
    CColourSwatch* m_pSwatch;
    QLabel* m_pColourText;
    QLabel* m_pToolLabel;
    QLabel* m_pToolSize;
    QLabel* m_pProgress;
    QLabel* m_pStatus;
    QLabel* m_pTimeLabel;
    QLabel* m_pTime;
};
