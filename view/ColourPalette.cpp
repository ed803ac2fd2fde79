#include "view/ColourPalette.h"

#include <cstdio>
#include <sstream>

namespace
{
std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// One channel: digits only, 0 to 255.
bool ReadChannel(std::istringstream& in, int* value)
{
    std::string word;
    if (!(in >> word) || word.empty() || word.size() > 3 ||
        word.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *value = std::stoi(word);
    return *value <= 255;
}
} // namespace

bool ParseColourPalette(const std::string& text, std::size_t maxColours, ColourPalette* palette,
                        std::string* reason)
{
    const auto refuse = [reason](const std::string& why)
    {
        if (reason)
            *reason = why;
        return false;
    };
    if (text.find('\0') != std::string::npos)
        return refuse("it is not a text file");
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    // A byte-order mark in front of the header is harmless.
    if (StartsWith(line, "\xEF\xBB\xBF"))
        line.erase(0, 3);
    if (Trimmed(line) != "GIMP Palette")
        return refuse("the first line is not \"GIMP Palette\"");
    ColourPalette read;
    int number = 1;
    while (std::getline(lines, line))
    {
        ++number;
        const std::string trimmed = Trimmed(line);
        if (trimmed.empty() || trimmed[0] == '#')
            continue;
        if (StartsWith(trimmed, "Name:"))
        {
            read.name = Trimmed(trimmed.substr(5));
            continue;
        }
        if (StartsWith(trimmed, "Columns:"))
            continue;
        std::istringstream in(trimmed);
        int red = 0, green = 0, blue = 0;
        if (!ReadChannel(in, &red) || !ReadChannel(in, &green) || !ReadChannel(in, &blue))
            return refuse("line " + std::to_string(number) +
                          " is not a colour (three numbers from 0 to 255): \"" + trimmed + "\"");
        if (read.colours.size() == maxColours)
            return refuse("it holds more than " + std::to_string(maxColours) +
                          " colours, which is all the swatches hold");
        read.colours.push_back(Colour{static_cast<std::uint8_t>(red),
                                      static_cast<std::uint8_t>(green),
                                      static_cast<std::uint8_t>(blue)});
    }
    if (read.colours.empty())
        return refuse("it holds no colours");
    *palette = read;
    return true;
}

std::string FormatColourPalette(const ColourPalette& palette)
{
    std::string name = palette.name;
    for (char& c : name)
        if (c == '\n' || c == '\r')
            c = ' '; // a name is one line
    std::string text = "GIMP Palette\nName: " + name + "\nColumns: 6\n#\n";
    for (const Colour colour : palette.colours)
    {
        const unsigned red = colour.red, green = colour.green, blue = colour.blue;
        char line[40];
        std::snprintf(line, sizeof line, "%3u %3u %3u\t#%02X%02X%02X\n", red, green, blue, red,
                      green, blue);
        text += line;
    }
    return text;
}
