#pragma once
// The colour-mask document. It holds no data of its own: the mask lives in the view, and the
// document reads a mask file into it (File Open) and writes it out (File Save, Save As). A mask
// that was opened or saved becomes the document's file: the window title, the recent-file list
// and later Saves use it.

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
    // Reads the mask file into the view. Returns false, with a message saying why, when there is
    // no view, the file is no image, no image is open or the sizes differ; the view's mask and
    // the document's file then stay as they were. A mask that fits replaces a changed one only
    // once the user has answered the save prompt; cancelling it returns false.
    bool OnOpenDocument(const std::string& path);
    // Writes the view's mask. Returns false when there is no view or the write failed (the view
    // says why); no image open is refused with a message.
    bool OnSaveDocument(const std::string& path);

    // File Save: to the document's file, or through Save As when it has none.
    bool DoFileSave();
    // Save As: asks for a name (the mask's filter, ".bmp"), writes, and takes the name.
    bool DoSaveAs();
    // Before the program exits: when the mask changed since it was last opened or saved, asks
    // whether to save it. Returns false when the user cancelled, or chose to save and the save
    // did not happen.
    bool SaveModified();
    bool IsModified() const;

    // The mask's file, or empty while the document has none.
    const std::string& GetPathName() const { return m_strPathName; }
    void SetPathName(const std::string& path, bool addToRecentFiles = true);
    // The name shown in the window title: the file's name, or "Untitled".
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
