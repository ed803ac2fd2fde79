#include "view/Swatches.h"

#include <algorithm>
#include <cstdlib>

#include "engine/ColourModel.h"

namespace
{
constexpr const char* kRecentSection = "Recent Colors";
constexpr const char* kRecentCount = "Count";
constexpr const char* kToolSection = "Tools";
constexpr const char* kColourEntry = "Colour";
// Colours no farther apart than this in any channel are one swatch.
constexpr int kNearColourLevels = 4;

std::string RecentEntry(std::size_t index)
{
    return "Color" + std::to_string(index);
}
} // namespace

Colour ScribbleColour(Colour colour)
{
    return colour_model::IsScribbleColour(colour.blue, colour.green, colour.red)
               ? colour
               : kDarkestNeutralScribble;
}

CSwatches::CSwatches(CPlatformServices& platform) : m_platform(platform)
{
    const int count = m_platform.GetProfileInt(kRecentSection, kRecentCount, 0);
    for (int i = 0; i < count && m_recent.size() < kRecentColours; ++i)
    {
        const int value = m_platform.GetProfileInt(kRecentSection, RecentEntry(i), -1);
        // A value that is no colour (edited by hand) is left out rather than shown wrong.
        if (Colour::IsStored(value))
            m_recent.push_back(Colour::FromStored(static_cast<std::uint32_t>(value)));
    }
    const int colour =
        m_platform.GetProfileInt(kToolSection, kColourEntry, static_cast<int>(m_current.Stored()));
    if (Colour::IsStored(colour))
        m_current = ScribbleColour(Colour::FromStored(static_cast<std::uint32_t>(colour)));
}

void CSwatches::SetCurrent(Colour colour)
{
    m_current = ScribbleColour(colour);
    m_platform.WriteProfileInt(kToolSection, kColourEntry, static_cast<int>(m_current.Stored()));
}

void CSwatches::Remember(Colour colour)
{
    const auto near = [colour](Colour other)
    {
        const auto close = [](int a, int b) { return std::abs(a - b) <= kNearColourLevels; };
        return close(colour.red, other.red) && close(colour.green, other.green) &&
               close(colour.blue, other.blue);
    };
    const auto it = std::find_if(m_recent.begin(), m_recent.end(), near);
    if (it == m_recent.begin() && it != m_recent.end() && *it == colour)
        return;
    if (it != m_recent.end())
        m_recent.erase(it);
    m_recent.insert(m_recent.begin(), colour);
    if (m_recent.size() > kRecentColours)
        m_recent.resize(kRecentColours);
    KeepRecent();
}

void CSwatches::TakePalette(std::vector<Colour> colours, std::string name)
{
    m_recent = std::move(colours);
    m_strPaletteName = std::move(name);
    KeepRecent();
}

void CSwatches::KeepRecent()
{
    m_platform.WriteProfileInt(kRecentSection, kRecentCount, static_cast<int>(m_recent.size()));
    for (std::size_t i = 0; i < m_recent.size(); ++i)
        m_platform.WriteProfileInt(kRecentSection, RecentEntry(i),
                                   static_cast<int>(m_recent[i].Stored()));
}
