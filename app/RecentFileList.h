#pragma once
// The list of the most recently used colour-mask files, newest first, kept in the per-user
// settings (section "Recent File List", entries "File1" ... "FileN").

#include <QString>
#include <QStringList>

#include <functional>

class CRecentFileList
{
public:
    explicit CRecentFileList(int size);

    // Reads the list from the settings; entries that are empty are skipped.
    void ReadList();

    // Puts the path first (moving it up when it is already listed), drops the oldest entry past
    // the size, and saves the list.
    void Add(const QString& path);
    void Remove(int index);

    const QStringList& Files() const { return m_files; }

    // Called after every change of the list.
    std::function<void()> m_fnChanged;

private:
    void WriteList() const;
    void Changed();

    int m_nSize;
    QStringList m_files;
};
