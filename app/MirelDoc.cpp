#include "app/MirelDoc.h"

#include <QCoreApplication>
#include <QFile>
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
    return Tr("Cannot open the scribbles %1: %2")
        .arg(QString::fromStdString(path), QString::fromStdString(reason));
}

QString FileName(const std::string& path)
{
    return QFileInfo(QFile::decodeName(path.c_str())).fileName();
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
    m_pView->m_fnImageOpened = [this]
    {
        if (m_pRecentFiles)
            m_pRecentFiles->AddPhoto(QFile::decodeName(m_pView->ImagePath().c_str()));
        TitleChanged();
    };
}

bool CMirelDoc::OnNewDocument()
{
    SetPathName(std::string(), false);
    return true;
}

bool CMirelDoc::OnOpenDocument(const std::string& path, bool known)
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
    // A photo of the same size is no scribbles: taken as them unasked, a Save would write the
    // scribbles over it.
    const bool scribbles = known || m_pView->LooksLikeMask(mask);
    if (!scribbles &&
        !Dialogs().Confirm(Tr("%1 does not look like scribbles: scribbles are colour strokes on "
                              "black, and less than half of this image is black. Open it as "
                              "scribbles all the same? Save will then ask for a new name, so "
                              "that the file itself is not written over.")
                               .arg(QString::fromStdString(path)),
                           Tr("Open as Scribbles")))
        return false;
    // Worded as the view's prompt before closing the image.
    if (!AskToSaveModified(Tr("The scribbles have changed. Save them before opening others?")))
        return false;
    if (!m_pView->LoadMask(mask, &reason))
    {
        Dialogs().ShowError(CannotOpenMask(path, reason));
        return false;
    }
    SetPathName(scribbles ? path : std::string(), scribbles);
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
    if (!m_pView || !m_pView->Session().IsOpen())
    {
        Dialogs().ShowError(Tr("There are no scribbles to save: open an image first."));
        return false;
    }
    // A named mask is offered where it lies, so Save As starts beside it rather than in the
    // folder the dialog last saw; new scribbles are named after their photo.
    const QFileInfo photo(QFile::decodeName(m_pView->ImagePath().c_str()));
    const std::string offered =
        m_strPathName.empty()
            ? QFile::encodeName(photo.completeBaseName() + QStringLiteral("-scribbles.") +
                                QString::fromLatin1(kMaskDefaultSuffix))
                  .toStdString()
            : m_strPathName;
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
    return AskToSaveModified(Tr("The scribbles have changed. Save them before exiting?"));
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
    return m_pView && m_pView->IsMaskModified();
}

void CMirelDoc::SetPathName(const std::string& path, bool addToRecentFiles)
{
    m_strPathName =
        path.empty()
            ? std::string()
            : QFile::encodeName(QFileInfo(QFile::decodeName(path.c_str())).absoluteFilePath())
                  .toStdString();
    if (addToRecentFiles && m_pRecentFiles && !m_strPathName.empty() && m_pView &&
        m_pView->Session().IsOpen())
        m_pRecentFiles->SetScribbles(QFile::decodeName(m_pView->ImagePath().c_str()),
                                     QFile::decodeName(m_strPathName.c_str()));
    TitleChanged();
}

std::string CMirelDoc::GetTitle() const
{
    if (!m_pView || !m_pView->Session().IsOpen())
        return QCoreApplication::translate("Menu", kUntitledName).toStdString();
    const QString photo = FileName(m_pView->ImagePath());
    if (m_strPathName.empty())
        return photo.toStdString();
    return Tr("%1 (%2)").arg(photo, FileName(m_strPathName)).toStdString();
}

void CMirelDoc::TitleChanged()
{
    if (m_fnTitleChanged)
        m_fnTitleChanged();
}
