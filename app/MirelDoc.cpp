#include "app/MirelDoc.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "app/RecentFileList.h"
#include "app/Resources.h"
#include "imageio/ImageFiles.h"
#include "platform/PlatformServices.h"
#include "view/MirelView.h"

namespace
{
QString Tr(const char* text)
{
    return QCoreApplication::translate("CMirelDoc", text);
}

QString CannotOpenMask(const std::string& path, const std::string& reason)
{
    return Tr("Cannot open the colour mask %1: %2")
        .arg(QString::fromStdString(path), QString::fromStdString(reason));
}
} // namespace

CMirelDoc::CMirelDoc(CPlatformServices& platform, CRecentFileList* recentFiles)
    : m_platform(platform), m_pRecentFiles(recentFiles)
{
}

CDialogs& CMirelDoc::Dialogs() const
{
    return m_platform.Dialogs();
}

void CMirelDoc::SetView(CMirelView* view)
{
    m_pView = view;
    if (!m_pView)
        return;
    m_pView->m_fnSaveMask = [this] { return DoFileSave(); };
    // The file belongs to the mask of the image that was open; once that image is closed the
    // document is unnamed again, so that a Save never writes another image's mask over it.
    m_pView->m_fnImageClosed = [this] { SetPathName(std::string(), false); };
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
    // A mask that cannot be taken is refused before the prompt, so that it never makes the user
    // save or discard the current one.
    if (!ReadColourImage(path, &mask, &reason) || !m_pView->CanLoadMask(mask, &reason))
    {
        Dialogs().ShowError(CannotOpenMask(path, reason));
        return false;
    }
    // Worded as the view's prompt before closing the image.
    if (!AskToSaveModified(Tr("The colour mask has changed. Save it before opening another mask?")))
        return false;
    if (!m_pView->LoadMask(mask, &reason))
    {
        Dialogs().ShowError(CannotOpenMask(path, reason));
        return false;
    }
    return true;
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
        Dialogs().ShowError(Tr("There is no colour mask to save: open an image first."));
        return false;
    }
    // A named mask is offered where it lies, so Save As starts beside it rather than in the
    // folder the dialog last saw.
    const std::string offered = m_strPathName.empty() ? GetTitle() : m_strPathName;
    std::string path;
    if (!Dialogs().GetSaveFileName(
            {FileKind::Scribbles, kMaskDefaultSuffix, offered, m_pView->ImageFolder()}, &path))
        return false;
    if (!OnSaveDocument(path))
        return false;
    SetPathName(path);
    return true;
}

bool CMirelDoc::SaveModified()
{
    return AskToSaveModified(Tr("The colour mask has changed. Save it before exiting?"));
}

bool CMirelDoc::AskToSaveModified(const QString& question)
{
    if (!IsModified())
        return true;
    switch (Dialogs().AskSaveChanges(question))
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
        return QCoreApplication::translate("Menu", kUntitledName).toStdString();
    return QFileInfo(QString::fromStdString(m_strPathName)).fileName().toStdString();
}

void CMirelDoc::TitleChanged()
{
    if (m_fnTitleChanged)
        m_fnTitleChanged();
}
