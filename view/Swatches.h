#pragma once
// The swatches: the colour to paint with and the colours painted with lately, newest first,
// with the name of the palette they were loaded from or saved as. Both colours are kept in the
// settings; palette files are the view's (ColourPalette.h reads and writes them).

#include <cstddef>
#include <string>
#include <vector>

#include "engine/Colour.h"
#include "platform/PlatformServices.h"

// The darkest scribble colour that the solver takes as a scribble: grey (2, 2, 2), whose chroma
// is neutral, so that it keeps the photo's grey where it is painted.
constexpr Colour kDarkestNeutralScribble{2, 2, 2};
// The colour a scribble of `colour` is painted in: the colour itself, or the darkest neutral
// scribble for black and the colours darkest of all, whose luminance the solver takes as below
// 1 and which it would not take as scribbles at all (painting with them would erase).
Colour ScribbleColour(Colour colour);

class CSwatches
{
public:
    static constexpr std::size_t kRecentColours = 12;

    // platform: the settings; it must outlive the swatches. Reads the kept colours.
    explicit CSwatches(CPlatformServices& platform);

    // The colour to paint with, as a scribble can be painted in it (ScribbleColour); kept.
    Colour Current() const { return m_current; }
    void SetCurrent(Colour colour);
    // The colours painted with lately, newest first, at most kRecentColours.
    const std::vector<Colour>& Recent() const { return m_recent; }
    // A colour painted with: to the front. One a few levels from a swatch already there
    // (picked from the same spot again) takes its place instead of a swatch of its own.
    void Remember(Colour colour);
    // The palette's name; empty before one was loaded or saved.
    const std::string& PaletteName() const { return m_strPaletteName; }
    void SetPaletteName(std::string name) { m_strPaletteName = std::move(name); }
    // A loaded palette's colours and name become the swatches.
    void TakePalette(std::vector<Colour> colours, std::string name);

private:
    void KeepRecent();

    CPlatformServices& m_platform;
    Colour m_current{255, 0, 0};
    std::vector<Colour> m_recent;
    std::string m_strPaletteName;
};
