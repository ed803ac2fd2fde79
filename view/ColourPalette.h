#pragma once
// A named list of colours as a small text file, in the palette format that painting programs
// exchange (GIMP's .gpl):
//
//   GIMP Palette
//   Name: Skin tones
//   Columns: 6
//   # any comment
//   232 190 172	Cheek
//   141  85  36
//
// The first line is "GIMP Palette"; then optional "Name:" and "Columns:" lines; lines starting
// with '#' and empty lines are skipped; every other line is a colour: red, green and blue from 0
// to 255 separated by blanks, then an optional name of the colour (kept only as text).

#include <string>
#include <vector>

#include "engine/Colour.h"

struct ColourPalette
{
    std::string name;
    std::vector<Colour> colours;
};

// Reads a palette's text. At most `maxColours` colours are taken: a file with more is refused,
// as is one without any, one whose first line is not the header, and one with a line that is not
// a colour; *reason names the line and what is wrong with it.
bool ParseColourPalette(const std::string& text, std::size_t maxColours, ColourPalette* palette,
                        std::string* reason);
// The palette's text, one colour a line, "#RRGGBB" as each colour's name.
std::string FormatColourPalette(const ColourPalette& palette);
