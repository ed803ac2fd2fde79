#pragma once
// A Colour as Qt's widgets and dialogs take one, and back.

#include <QColor>

#include "engine/Colour.h"

inline QColor ToQColor(const Colour& colour)
{
    return QColor(colour.red, colour.green, colour.blue);
}

inline Colour FromQColor(const QColor& colour)
{
    return Colour{static_cast<std::uint8_t>(colour.red()),
                  static_cast<std::uint8_t>(colour.green()),
                  static_cast<std::uint8_t>(colour.blue())};
}
