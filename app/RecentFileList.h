#pragma once
// The most recently used work, newest first, kept in the per-user settings (section "Recent File
// List"): photos, each with the scribbles file last opened or saved on it, and scribbles files
// whose photo is not known (the entries of earlier versions, which listed scribbles only).
// Entry N is "FileN" (the file), "PhotoN" (true for a photo) and "ScribblesN" (a photo's
// scribbles, when it has any).

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class CRecentFileList
{
public:
    struct Entry
    {
        QString path; // the photo, or the scribbles file of a scribbles entry
        bool photo = false;
        QString scribbles; // a photo's scribbles file; empty when none was used with it
        bool operator==(const Entry& o) const
        {
            return path == o.path && photo == o.photo && scribbles == o.scribbles;
        }
    };

    explicit CRecentFileList(int size);

    // Reads the list from the settings; entries that are empty are skipped.
    void ReadList();

    // Puts the photo first (moving it up, with its scribbles, when it is already listed), drops
    // the oldest entry past the size, and saves the list.
    void AddPhoto(const QString& path);
    // Notes the scribbles file used with the photo: on the photo's entry, which comes first
    // (added when it is not listed), and in place of an entry of that scribbles file alone.
    void SetScribbles(const QString& photo, const QString& scribbles);
    void Remove(int index);

    const std::vector<Entry>& Entries() const { return m_entries; }
    // The entries' files, newest first.
    QStringList Files() const;

    // Called after every change of the list.
    std::function<void()> m_fnChanged;

private:
    void Put(Entry entry);
    void WriteList() const;
    void Changed();

    int m_nSize;
    std::vector<Entry> m_entries;
};
