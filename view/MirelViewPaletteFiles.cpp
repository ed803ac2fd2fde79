// The swatches as the view shows them, and their palette files.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/QtColour.h"
#include "view/ChangeScope.h"
#include "view/ColourPalette.h"
#include "view/MirelView.h"

void CMirelView::SetCurrentColour(Colour colour)
{
    m_swatches.SetCurrent(colour);
}

void CMirelView::AnnounceSwatches()
{
    if (m_swatches.Current() == m_announcedColour && m_swatches.Recent() == m_announcedRecent &&
        m_swatches.PaletteName() == m_strAnnouncedPalette)
        return;
    m_announcedColour = m_swatches.Current();
    m_announcedRecent = m_swatches.Recent();
    m_strAnnouncedPalette = m_swatches.PaletteName();
    QList<QColor> recent;
    for (const Colour colour : m_swatches.Recent())
        recent << ToQColor(colour);
    emit SwatchesChanged(ToQColor(m_swatches.Current()), recent,
                         QString::fromStdString(m_swatches.PaletteName()));
}

void CMirelView::OnSwatchChosen(int index)
{
    const CChangeScope scope(*this);
    if (index < 0 || static_cast<std::size_t>(index) >= m_swatches.Recent().size())
        return;
    SetCurrentColour(m_swatches.Recent()[static_cast<std::size_t>(index)]);
}

bool CMirelView::SavePaletteFile(const std::string& path)
{
    const CChangeScope scope(*this);
    const std::filesystem::path file(path);
    ColourPalette palette{file.stem().string(), m_swatches.Recent()};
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
    m_swatches.SetPaletteName(palette.name);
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
    if (size > std::uintmax_t{64} * 1024)
        return refuse(tr("the file is too large for a palette").toStdString());
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof())
        return refuse(tr("the file cannot be read").toStdString());
    ColourPalette palette;
    std::string reason;
    if (!ParseColourPalette(text.str(), CSwatches::kRecentColours, &palette, &reason))
        return refuse(reason);
    m_swatches.TakePalette(palette.colours, palette.name.empty()
                                                ? std::filesystem::path(path).stem().string()
                                                : palette.name);
    return true;
}

void CMirelView::OnSavePalette()
{
    if (m_swatches.Recent().empty())
        return;
    std::string path;
    const std::string name =
        (m_swatches.PaletteName().empty() ? "Swatches" : m_swatches.PaletteName()) + ".gpl";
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
