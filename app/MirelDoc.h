#pragma once
// The scribbles document. It holds no data of its own: the colour mask lives in the view, and the
// document reads a scribbles file into it (File Open) and writes it out (File Save, Save As).
// Scribbles that were saved, or opened from a file that looks like scribbles, make that file the
// document's: the window title, the recent list (on the photo's entry) and later Saves use it.
// Nothing else becomes the document's file, so that Save never writes over a photo.

#include <functional>
#include <string>

#include <QString>

class CDialogs;
class CMirelView;
class CPlatformServices;
class CRecentFileList;

class CMirelDoc
{
public:
    // platform: whose dialogs show the document's errors and questions; not owned.
    explicit CMirelDoc(CPlatformServices& platform, CRecentFileList* recentFiles = nullptr);

    void SetView(CMirelView* view);

    // A new, unnamed document; the view's image and mask are not touched.
    bool OnNewDocument();
    // Reads the scribbles file into the view. Returns false, with a message saying why, when
    // there is no view, the file is no image, no image is open or the sizes differ; the view's
    // mask and the document's file then stay as they were. A file that does not look like
    // scribbles (CMirelView::LooksLikeMask) is taken only when the user says so, and does not
    // become the document's file; `known` says that it is scribbles all the same (the recent
    // list's, which Mirel read or wrote before). A mask that is taken replaces changed scribbles
    // only once the user has answered the save prompt; cancelling either returns false.
    bool OnOpenDocument(const std::string& path, bool known = false);
    // Writes the view's mask. Returns false when there is no view or the write failed (the view
    // says why); no image open is refused with a message.
    bool OnSaveDocument(const std::string& path);

    // File Save: to the document's file, or through Save As when it has none.
    bool DoFileSave();
    // Save As: asks for a name (the scribbles' filter; "photo-scribbles.png" beside the photo
    // at first), writes, and takes the name.
    bool DoSaveAs();
    // Before the program exits: when the mask changed since it was last opened or saved, asks
    // whether to save it. Returns false when the user cancelled, or chose to save and the save
    // did not happen.
    bool SaveModified();
    bool IsModified() const;

    // The scribbles' file, or empty while the document has none.
    const std::string& GetPathName() const { return m_strPathName; }
    // Makes `path` the document's file; a file is noted on the open photo's recent entry.
    void SetPathName(const std::string& path, bool addToRecentFiles = true);
    // The name shown in the window title: the photo's file name and, once they have one, its
    // scribbles' ("photo.png (photo-scribbles.png)"); "Untitled" while no image is open.
    std::string GetTitle() const;

    // Called when the title changed.
    std::function<void()> m_fnTitleChanged;

private:
    void TitleChanged();
    // SaveModified's work, with the question that says what is about to happen.
    bool AskToSaveModified(const QString& question);

    CDialogs& Dialogs() const;

    CPlatformServices& m_platform;
    CMirelView* m_pView = nullptr;
    CRecentFileList* m_pRecentFiles;
    std::string m_strPathName;
};
