#pragma once
// The tool palette's colours: the current colour as a large swatch, and below it the colours
// painted with lately as small ones, two to a row; a click on one makes it the current colour.
// The name of the palette they came from stands in the tooltip. Frames in the palette's text
// colour, so that white shows on white and black on black; sizes follow the font.

#include <QColor>
#include <QList>
#include <QString>
#include <QToolButton>
#include <QWidget>

class QGridLayout;

// One colour as a flat button.
class CSwatchButton : public QToolButton
{
    Q_OBJECT
public:
    CSwatchButton(int side, QWidget* parent = nullptr);
    void SetColour(const QColor& colour);
    QColor Colour() const { return m_colour; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_nSide; // in lines of the font's cap height
    QColor m_colour;
};

class CSwatchBar : public QWidget
{
    Q_OBJECT
public:
    // swatchCount: how many recent colours are shown at most.
    explicit CSwatchBar(int swatchCount, QWidget* parent = nullptr);

    void SetColours(const QColor& current, const QList<QColor>& recent, const QString& name);
    CSwatchButton* Current() const { return m_pCurrent; }
    // The swatch of the recent colour `index`; hidden while there is no such colour.
    CSwatchButton* Recent(int index) const { return m_recent.value(index); }

signals:
    // The swatch of the recent colour `index` was clicked.
    void SwatchClicked(int index);
    // The current colour's swatch was clicked (the colour dialog).
    void CurrentClicked();

private:
    CSwatchButton* m_pCurrent;
    QList<CSwatchButton*> m_recent;
};
