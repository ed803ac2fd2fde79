#include "app/MirelApp.h"

#include <QApplication>
#include <QFileInfo>

#include "app/AboutBox.h"
#include "app/MainFrame.h"
#include "app/Resources.h"
#include "app/ToolbarIcons.h"
#include "platform/Settings.h"
#include "platform/Logging.h"
#include "view/MirelView.h"

CMirelApp::CMirelApp(CDialogs* dialogs)
    : m_services(dialogs), m_recentFiles(kRecentFileCount), m_doc(&m_recentFiles)
{
}

CMirelApp::~CMirelApp()
{
    if (CViewWidget* widget = m_services.ViewWidget())
        widget->SetPaintTarget(nullptr);
    m_doc.SetView(nullptr);
    m_pView.reset(); // closes an open image and its windows through the services
    m_services.SetActiveView(nullptr);
    m_services.SetMainFrame(nullptr);
    m_services.SetViewWidget(nullptr);
    m_pMainFrame.reset();
    if (GetFrameworkServices() == &m_services)
        SetFrameworkServices(nullptr);
}

bool CMirelApp::InitInstance(const std::vector<std::string>& files)
{
    QCoreApplication::setOrganizationName(kSettingsOrganisation);
    QCoreApplication::setApplicationName(kSettingsApplication);
    CarryOverOldSettings();
    SetFrameworkServices(&m_services);
    QApplication::setWindowIcon(AppIcon());

    m_pMainFrame = std::make_unique<CMainFrame>();
    m_pView = std::make_unique<CMirelView>();
    auto* widget = new CViewWidget(m_pMainFrame.get());
    widget->SetPaintTarget(m_pView.get());
    m_pMainFrame->setCentralWidget(widget);

    m_services.SetViewWidget(widget);
    m_services.SetMainFrame(m_pMainFrame.get());
    m_services.SetActiveView(&m_pMainFrame->ViewMessageTarget());
    m_services.QtDialogs().SetParent(m_pMainFrame.get());

    m_doc.SetView(m_pView.get());
    m_doc.m_fnTitleChanged = [this] { m_pMainFrame->OnUpdateFrameTitle(); };
    m_pMainFrame->SetActiveView(m_pView.get(), m_pView.get());
    m_pMainFrame->SetDocument(&m_doc);
    m_pMainFrame->SetApplication(this);
    QObject::connect(m_pMainFrame.get(), &CMainFrame::Closed, qApp, &QCoreApplication::quit);

    m_recentFiles.m_fnChanged = [this] { m_pMainFrame->SetRecentFiles(m_recentFiles.Files()); };
    m_recentFiles.ReadList();

    m_pMainFrame->show();
    m_pMainFrame->UpdateCommandUI();

    if (!files.empty() && m_pView->OpenImageFile(files[0]) && files.size() > 1)
        OpenDocumentFile(files[1]);
    if (files.size() > 2)
        qCWarning(lcMirelShell) << "Only an image and its colour mask are opened; ignoring"
                                << files.size() - 2 << "more file(s)";
    m_pMainFrame->UpdateCommandUI();
    return true;
}

bool CMirelApp::OpenDocumentFile(const std::string& path)
{
    if (!m_doc.OnOpenDocument(path))
        return false;
    m_doc.SetPathName(path);
    return true;
}

void CMirelApp::OnAbout()
{
    CAboutBox about(m_pMainFrame.get());
    about.exec();
}

void CMirelApp::OnFileNew()
{
    m_doc.OnNewDocument();
}

void CMirelApp::OnFileOpen()
{
    std::string path;
    if (!m_services.Dialogs().GetOpenFileName({FileKind::Scribbles, kMaskDefaultSuffix, ""}, &path))
        return;
    OpenDocumentFile(path);
}

void CMirelApp::OnOpenRecentFile(int index)
{
    const QStringList& files = m_recentFiles.Files();
    if (index < 0 || index >= files.size())
        return;
    const QString path = files[index];
    if (!QFileInfo::exists(path))
    {
        m_services.Dialogs().ShowError("Cannot open the colour mask " + path.toStdString() +
                                       ": the file no longer exists");
        m_recentFiles.Remove(index);
        return;
    }
    OpenDocumentFile(path.toStdString());
}

bool CMirelApp::OnCommand(unsigned id)
{
    if (id >= ID_FILE_MRU_FILE1 && id < ID_FILE_MRU_FILE1 + kRecentFileCount)
    {
        OnOpenRecentFile(static_cast<int>(id - ID_FILE_MRU_FILE1));
        return true;
    }
    switch (id)
    {
    case ID_APP_ABOUT:
        OnAbout();
        return true;
    case ID_FILE_NEW:
        OnFileNew();
        return true;
    case ID_FILE_OPEN:
        OnFileOpen();
        return true;
    default:
        return false;
    }
}

bool CMirelApp::OnUpdateCommand(CCmdUI& ui)
{
    if (ui.m_nID == ID_FILE_MRU_FILE1 && m_recentFiles.Files().isEmpty())
    {
        ui.Enable(false); // the greyed "Recent File" placeholder
        return true;
    }
    return false;
}
