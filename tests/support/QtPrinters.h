#pragma once
// How the tests print Qt values, and the colour value, in their failure messages: as text, not
// as byte dumps.

#include <cstdio>
#include <ostream>

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include "engine/Colour.h"

inline void PrintTo(const Colour& c, std::ostream* os)
{
    char text[24];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c.red, c.green, c.blue);
    *os << text;
}

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QPoint& p, std::ostream* os)
{
    *os << '(' << p.x() << ", " << p.y() << ')';
}

inline void PrintTo(const QSize& s, std::ostream* os)
{
    *os << s.width() << 'x' << s.height();
}

inline void PrintTo(const QRect& r, std::ostream* os)
{
    *os << r.width() << 'x' << r.height() << '+' << r.x() << '+' << r.y();
}
