#include "app/RecentFileList.h"

#include <QFileInfo>
#include <QSettings>

#include "platform/Settings.h"

namespace
{
const char* const kSection = "Recent File List";

QString Entry(int index)
{
    return QString("%1/File%2").arg(kSection).arg(index + 1);
}

// Two spellings of the same file are one entry.
bool SameFile(const QString& a, const QString& b)
{
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}
} // namespace

CRecentFileList::CRecentFileList(int size) : m_nSize(size) {}

void CRecentFileList::ReadList()
{
    QSettings settings = MirelSettings();
    m_files.clear();
    for (int i = 0; i < m_nSize; ++i)
    {
        const QString path = settings.value(Entry(i)).toString();
        if (!path.isEmpty())
            m_files.append(path);
    }
    Changed();
}

void CRecentFileList::WriteList() const
{
    QSettings settings = MirelSettings();
    for (int i = 0; i < m_nSize; ++i)
    {
        if (i < m_files.size())
            settings.setValue(Entry(i), m_files[i]);
        else
            settings.remove(Entry(i));
    }
}

void CRecentFileList::Add(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    for (int i = 0; i < m_files.size(); ++i)
    {
        if (SameFile(m_files[i], absolute))
        {
            m_files.removeAt(i);
            break;
        }
    }
    m_files.prepend(absolute);
    while (m_files.size() > m_nSize)
        m_files.removeLast();
    WriteList();
    Changed();
}

void CRecentFileList::Remove(int index)
{
    if (index < 0 || index >= m_files.size())
        return;
    m_files.removeAt(index);
    WriteList();
    Changed();
}

void CRecentFileList::Changed()
{
    if (m_fnChanged)
        m_fnChanged();
}
