#include "app/RecentFileList.h"

#include <algorithm>

#include <QFileInfo>
#include <QSettings>

#include "platform/Settings.h"

namespace
{
const char* const kSection = "Recent File List";

QString Key(const char* name, int index)
{
    return QString("%1/%2%3").arg(kSection).arg(name).arg(index + 1);
}

QString Absolute(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}
} // namespace

CRecentFileList::CRecentFileList(int size) : m_nSize(size) {}

void CRecentFileList::ReadList()
{
    QSettings settings = MirelSettings();
    m_entries.clear();
    for (int i = 0; i < m_nSize; ++i)
    {
        Entry entry;
        entry.path = settings.value(Key("File", i)).toString();
        if (entry.path.isEmpty())
            continue;
        entry.photo = settings.value(Key("Photo", i), false).toBool();
        if (entry.photo)
            entry.scribbles = settings.value(Key("Scribbles", i)).toString();
        m_entries.push_back(entry);
    }
    Changed();
}

void CRecentFileList::WriteList() const
{
    QSettings settings = MirelSettings();
    for (int i = 0; i < m_nSize; ++i)
    {
        const bool listed = i < static_cast<int>(m_entries.size());
        const Entry entry = listed ? m_entries[static_cast<std::size_t>(i)] : Entry{};
        if (listed)
            settings.setValue(Key("File", i), entry.path);
        else
            settings.remove(Key("File", i));
        if (entry.photo)
            settings.setValue(Key("Photo", i), true);
        else
            settings.remove(Key("Photo", i));
        if (!entry.scribbles.isEmpty())
            settings.setValue(Key("Scribbles", i), entry.scribbles);
        else
            settings.remove(Key("Scribbles", i));
    }
}

void CRecentFileList::Put(Entry entry)
{
    m_entries.insert(m_entries.begin(), std::move(entry));
    if (m_entries.size() > static_cast<std::size_t>(m_nSize))
        m_entries.resize(static_cast<std::size_t>(m_nSize));
    WriteList();
    Changed();
}

void CRecentFileList::AddPhoto(const QString& path)
{
    Entry entry{Absolute(path), true, QString()};
    const auto listed =
        std::find_if(m_entries.begin(), m_entries.end(),
                     [&](const Entry& e) { return e.photo && Absolute(e.path) == entry.path; });
    if (listed != m_entries.end())
    {
        entry.scribbles = listed->scribbles;
        m_entries.erase(listed);
    }
    Put(entry);
}

void CRecentFileList::SetScribbles(const QString& photo, const QString& scribbles)
{
    const QString photoPath = Absolute(photo);
    const QString scribblesPath = Absolute(scribbles);
    // The scribbles are not listed alone: their photo's entry names them.
    m_entries.erase(
        std::remove_if(m_entries.begin(), m_entries.end(),
                       [&](const Entry& e)
                       { return Absolute(e.path) == (e.photo ? photoPath : scribblesPath); }),
        m_entries.end());
    Put(Entry{photoPath, true, scribblesPath});
}

void CRecentFileList::Remove(int index)
{
    if (index < 0 || index >= static_cast<int>(m_entries.size()))
        return;
    m_entries.erase(m_entries.begin() + index);
    WriteList();
    Changed();
}

QStringList CRecentFileList::Files() const
{
    QStringList files;
    for (const Entry& entry : m_entries)
        files << entry.path;
    return files;
}

void CRecentFileList::Changed()
{
    if (m_fnChanged)
        m_fnChanged();
}
