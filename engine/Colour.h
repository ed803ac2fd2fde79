#pragma once
// A colour as the workbench paints and keeps one: red, green and blue bytes. Settings, palettes
// kept in the settings and the strokes' records hold it as one integer, its stored form: red in
// bits 0-7, green in 8-15, blue in 16-23; images hold it as a pixel of blue, green and red bytes.
// These are the only conversions; everything else reads the three channels.

#include <cstdint>

struct Colour
{
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    // Whether an integer (a setting, which a person may have edited) is a stored colour.
    static constexpr bool IsStored(long long value) { return value >= 0 && value <= 0xFFFFFF; }
    static constexpr Colour FromStored(std::uint32_t stored)
    {
        return Colour{static_cast<std::uint8_t>(stored & 0xFF),
                      static_cast<std::uint8_t>((stored >> 8) & 0xFF),
                      static_cast<std::uint8_t>((stored >> 16) & 0xFF)};
    }
    constexpr std::uint32_t Stored() const
    {
        return std::uint32_t{red} | (std::uint32_t{green} << 8) | (std::uint32_t{blue} << 16);
    }

    // The colour of a pixel's three bytes (blue, green, red), and back.
    static constexpr Colour FromBgr(const std::uint8_t* bgr)
    {
        return Colour{bgr[2], bgr[1], bgr[0]};
    }
    constexpr void ToBgr(std::uint8_t* bgr) const
    {
        bgr[0] = blue;
        bgr[1] = green;
        bgr[2] = red;
    }

    constexpr bool operator==(const Colour& other) const
    {
        return red == other.red && green == other.green && blue == other.blue;
    }
    constexpr bool operator!=(const Colour& other) const { return !(*this == other); }
};
