// The swatches: the colours painted with lately, kept in the settings, and their palette files.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/ColourModel.h"
#include "platform/QtColour.h"
#include "view/ColourPalette.h"
#include "view/MirelView.h"
#include "view/ViewScopes.h"

namespace
{
constexpr const char* kRecentSection = "Recent Colors";
constexpr const char* kRecentCount = "Count";
// Colours no farther apart than this in any channel are one swatch.
constexpr int kNearColourLevels = 4;

std::string RecentEntry(std::size_t index)
{
    return "Color" + std::to_string(index);
}

} // namespace

void CMirelView::RestoreRecentColours()
{
    m_recentColours.clear();
    const int count = m_platform.GetProfileInt(kRecentSection, kRecentCount, 0);
    for (int i = 0; i < count && m_recentColours.size() < kRecentColours; ++i)
    {
        const int value = m_platform.GetProfileInt(kRecentSection, RecentEntry(i), -1);
        // A value that is no colour (edited by hand) is left out rather than shown wrong.
        if (Colour::IsStored(value))
            m_recentColours.push_back(Colour::FromStored(static_cast<std::uint32_t>(value)));
    }
}

void CMirelView::KeepRecentColours()
{
    m_platform.WriteProfileInt(kRecentSection, kRecentCount,
                               static_cast<int>(m_recentColours.size()));
    for (std::size_t i = 0; i < m_recentColours.size(); ++i)
        m_platform.WriteProfileInt(kRecentSection, RecentEntry(i),
                                   static_cast<int>(m_recentColours[i].Stored()));
}

void CMirelView::RememberColour(Colour colour)
{
    // A colour a few levels from one already there (picked from the same spot again) takes its
    // place instead of a swatch of its own.
    const auto near = [colour](Colour other)
    {
        const auto close = [](int a, int b) { return std::abs(a - b) <= kNearColourLevels; };
        return close(colour.red, other.red) && close(colour.green, other.green) &&
               close(colour.blue, other.blue);
    };
    const auto it = std::find_if(m_recentColours.begin(), m_recentColours.end(), near);
    if (it == m_recentColours.begin() && it != m_recentColours.end() && *it == colour)
        return;
    if (it != m_recentColours.end())
        m_recentColours.erase(it);
    m_recentColours.insert(m_recentColours.begin(), colour);
    if (m_recentColours.size() > kRecentColours)
        m_recentColours.resize(kRecentColours);
    KeepRecentColours();
}

Colour ScribbleColour(Colour colour)
{
    return colour_model::IsScribbleColour(colour.blue, colour.green, colour.red)
               ? colour
               : kDarkestNeutralScribble;
}

void CMirelView::SetCurrentColour(Colour colour)
{
    m_crColor = ScribbleColour(colour);
    m_platform.WriteProfileInt("Tools", "Colour", static_cast<int>(m_crColor.Stored()));
}

void CMirelView::AnnounceSwatches()
{
    if (m_crColor == m_announcedColour && m_recentColours == m_announcedRecent &&
        m_strPaletteName == m_strAnnouncedPalette)
        return;
    m_announcedColour = m_crColor;
    m_announcedRecent = m_recentColours;
    m_strAnnouncedPalette = m_strPaletteName;
    QList<QColor> recent;
    for (const Colour colour : m_recentColours)
        recent << ToQColor(colour);
    emit SwatchesChanged(ToQColor(m_crColor), recent, QString::fromStdString(m_strPaletteName));
}

void CMirelView::OnSwatchChosen(int index)
{
    const CChangeScope scope(*this);
    if (index < 0 || static_cast<std::size_t>(index) >= m_recentColours.size())
        return;
    SetCurrentColour(m_recentColours[static_cast<std::size_t>(index)]);
}

bool CMirelView::SavePaletteFile(const std::string& path)
{
    const CChangeScope scope(*this);
    const std::filesystem::path file(path);
    ColourPalette palette{file.stem().string(), m_recentColours};
    // Written beside the file first, so that a failed write leaves an earlier palette intact.
    std::filesystem::path temporary = file;
    temporary += ".part";
    bool written = false;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << FormatColourPalette(palette);
        out.close();
        written = static_cast<bool>(out);
    }
    std::error_code error;
    if (written)
        std::filesystem::rename(temporary, file, error);
    if (!written || error)
    {
        std::filesystem::remove(temporary, error);
        ShowSaveError(tr("palette"), path, tr("the file cannot be written there").toStdString());
        return false;
    }
    m_strPaletteName = palette.name;
    return true;
}

bool CMirelView::LoadPaletteFile(const std::string& path)
{
    const CChangeScope scope(*this);
    const auto refuse = [&](const std::string& reason)
    {
        m_platform.Dialogs().ShowError(
            tr("Cannot load the palette %1: %2")
                .arg(QString::fromStdString(path), QString::fromStdString(reason)));
        return false;
    };
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error)
        return refuse(tr("the file cannot be read").toStdString());
    // A palette of a few dozen lines; anything this large is something else.
    if (size > 64 * 1024)
        return refuse(tr("the file is too large for a palette").toStdString());
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof())
        return refuse(tr("the file cannot be read").toStdString());
    ColourPalette palette;
    std::string reason;
    if (!ParseColourPalette(text.str(), kRecentColours, &palette, &reason))
        return refuse(reason);
    m_recentColours = palette.colours;
    m_strPaletteName =
        palette.name.empty() ? std::filesystem::path(path).stem().string() : palette.name;
    KeepRecentColours();
    return true;
}

void CMirelView::OnSavePalette()
{
    if (m_recentColours.empty())
        return;
    std::string path;
    const std::string name = (m_strPaletteName.empty() ? "Swatches" : m_strPaletteName) + ".gpl";
    if (!m_platform.Dialogs().GetSaveFileName({FileKind::Palette, "gpl", name}, &path))
        return;
    SavePaletteFile(path);
}

void CMirelView::OnLoadPalette()
{
    std::string path;
    if (!m_platform.Dialogs().GetOpenFileName({FileKind::Palette, "gpl", ""}, &path))
        return;
    LoadPaletteFile(path);
}
