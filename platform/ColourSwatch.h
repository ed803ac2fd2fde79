#pragma once
// A small square of one colour, as tall as a line of the widget's font, with a thin frame in
// the palette's text colour so that white shows on white and black on black.

#include <QColor>
#include <QWidget>

class CColourSwatch : public QWidget
{
    Q_OBJECT
public:
    explicit CColourSwatch(QWidget* parent = nullptr);

    void SetColour(const QColor& colour);
    QColor Colour() const { return m_colour; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour = Qt::red;
};
