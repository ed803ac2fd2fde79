#include "shell/app/MirelDoc.h"

#include <QFileInfo>
#include <QString>

#include "shell/app/RecentFileList.h"
#include "shell/app/Resources.h"
#include "view/ImageFile.h"
#include "view/MirelView.h"

namespace
{
const char* const kSaveMaskPrompt = "Save the changes to the colour mask?";

CDialogs& Dialogs()
{
    return GetFrameworkServices()->Dialogs();
}
} // namespace

CMirelDoc::CMirelDoc(CRecentFileList* recentFiles) : m_pRecentFiles(recentFiles) {}

void CMirelDoc::SetView(CMirelView* view)
{
    m_pView = view;
    if (m_pView)
        m_pView->m_fnSaveMask = [this] { return DoFileSave(); };
}

bool CMirelDoc::OnNewDocument()
{
    SetPathName(std::string(), false);
    return true;
}

bool CMirelDoc::OnOpenDocument(const std::string& path)
{
    if (!m_pView)
        return false;
    cv::Mat mask;
    std::string reason;
    if (!ReadColourImage(path, &mask, &reason) || !MaskFits(mask, &reason))
    {
        Dialogs().ShowError("Cannot open the colour mask " + path + ": " + reason);
        return false;
    }
    if (!SaveModified())
        return false;
    if (!m_pView->LoadMask(mask, &reason))
    {
        Dialogs().ShowError("Cannot open the colour mask " + path + ": " + reason);
        return false;
    }
    return true;
}

bool CMirelDoc::MaskFits(const cv::Mat& mask, std::string* reason) const
{
    // The view's own test, asked before the save prompt so that a mask that cannot be taken
    // never makes the user save or discard the current one.
    if (!m_pView->m_bImageOpen)
        *reason = "no image is open";
    else if (mask.cols != m_pView->m_nWidth || mask.rows != m_pView->m_nHeight)
        *reason = "the mask's size " + std::to_string(mask.cols) + "x" + std::to_string(mask.rows) +
                  " differs from the image's " + std::to_string(m_pView->m_nWidth) + "x" +
                  std::to_string(m_pView->m_nHeight);
    else
        return true;
    return false;
}

bool CMirelDoc::OnSaveDocument(const std::string& path)
{
    if (!m_pView)
        return false;
    return m_pView->SaveMask(path);
}

bool CMirelDoc::DoFileSave()
{
    if (m_strPathName.empty())
        return DoSaveAs();
    return OnSaveDocument(m_strPathName);
}

bool CMirelDoc::DoSaveAs()
{
    if (!m_pView || !m_pView->m_bImageOpen)
    {
        Dialogs().ShowError("There is no colour mask to save: open an image first.");
        return false;
    }
    std::string path;
    if (!Dialogs().GetSaveFileName(kMaskFilter, kMaskDefaultExt, GetTitle(), &path))
        return false;
    if (!OnSaveDocument(path))
        return false;
    SetPathName(path);
    return true;
}

bool CMirelDoc::SaveModified()
{
    if (!IsModified())
        return true;
    switch (Dialogs().AskSaveChanges(kSaveMaskPrompt))
    {
    case SaveChoice::Save:
        return DoFileSave();
    case SaveChoice::Discard:
        return true;
    case SaveChoice::Cancel:
        break;
    }
    return false;
}

bool CMirelDoc::IsModified() const
{
    return m_pView && m_pView->m_bImageOpen && m_pView->IsMaskModified();
}

void CMirelDoc::SetPathName(const std::string& path, bool addToRecentFiles)
{
    m_strPathName = path.empty()
                        ? std::string()
                        : QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
    if (addToRecentFiles && m_pRecentFiles && !m_strPathName.empty())
        m_pRecentFiles->Add(QString::fromStdString(m_strPathName));
    TitleChanged();
}

std::string CMirelDoc::GetTitle() const
{
    if (m_strPathName.empty())
        return kUntitledName;
    return QFileInfo(QString::fromStdString(m_strPathName)).fileName().toStdString();
}

void CMirelDoc::SyncWithView()
{
    if (!m_strPathName.empty() && (!m_pView || !m_pView->m_bImageOpen))
        SetPathName(std::string(), false);
}

bool CMirelDoc::OnCommand(unsigned id)
{
    switch (id)
    {
    case ID_FILE_SAVE:
        DoFileSave();
        return true;
    case ID_FILE_SAVE_AS:
        DoSaveAs();
        return true;
    default:
        return false;
    }
}

bool CMirelDoc::OnUpdateCommand(CCmdUI&)
{
    return false; // Save's enabling is the view's; Save As is always enabled
}

void CMirelDoc::TitleChanged()
{
    if (m_fnTitleChanged)
        m_fnTitleChanged();
}
