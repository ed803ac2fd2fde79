// The real save dialogs (Qt's own, not scripted) for every save of the workbench: a name typed
// without its extension over an existing file is asked about, "No" writes nothing and "Yes"
// replaces the file.

#include <fstream>
#include <iterator>
#include <set>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

#include "platform/Settings.h"
#include "tests/app/AppFixture.h"

namespace
{
std::set<std::string> FilesIn(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Calls `answer` with the first modal widget of type T to be shown.
template <typename T> void AnswerModalOf(std::function<void(T*)> answer)
{
    auto* poll = new QTimer(qApp);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll,
                     [poll, answer]
                     {
                         if (auto* modal = qobject_cast<T*>(QApplication::activeModalWidget()))
                         {
                             poll->stop();
                             poll->deleteLater();
                             answer(modal);
                         }
                     });
    poll->start();
}

enum class Save
{
    MaskSaveAs,
    MaskSaveNew, // File Save of new scribbles: the dialog offers "photo-scribbles.png"
    Result,
    Scribbled,
};

struct SaveDialogCase
{
    const char* name;
    Save save;
    const char* existing; // the file already in the folder
    const char* typed;    // typed into the name field; nullptr keeps the offered name
    bool replace;         // the answer to the dialog's question
};

void PrintTo(const SaveDialogCase& c, std::ostream* os)
{
    *os << c.name;
}

} // namespace

class App_SaveDialog : public AppTest, public testing::WithParamInterface<SaveDialogCase>
{
};

TEST_P(App_SaveDialog, ExistingFileIsReplacedOnlyWhenTheUserSaysSo)
{
    const SaveDialogCase& c = GetParam();
    Start();
    OpenPhoto(MakePhoto(64, 48));
    DragOnCanvas({{5, 5}, {20, 12}, {30, 20}});
    if (c.save == Save::Result)
    {
        Trigger(ID_SOLVE_FAST);
        WaitForSolves();
    }
    m_app->Services().SetDialogs(nullptr); // the real Qt dialogs from here on

    const std::string existing = (m_dir / c.existing).string();
    const std::string earlier = "an earlier file";
    std::ofstream(existing, std::ios::binary) << earlier;
    const std::set<std::string> before = {"photo.png", c.existing};

    bool asked = false;
    bool dialogOk = false;
    AnswerModalOf<QFileDialog>(
        [&](QFileDialog* dialog)
        {
            dialog->setDirectory(QString::fromStdString(m_dir.string()));
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            if (c.typed)
                name->setText(QString::fromStdString((m_dir / c.typed).string()));
            AnswerModalOf<QMessageBox>(
                [&](QMessageBox* question)
                {
                    asked = true;
                    question->button(c.replace ? QMessageBox::Yes : QMessageBox::No)->click();
                });
            QTest::keyClick(name, Qt::Key_Return);
            // After "No" the dialog stays open for another name; the user cancels it.
            dialogOk = !dialog->isVisible();
            if (!dialogOk)
                dialog->reject();
        });
    switch (c.save)
    {
    case Save::MaskSaveAs:
        Trigger(ID_FILE_SAVE_AS);
        break;
    case Save::MaskSaveNew:
        Trigger(ID_FILE_SAVE);
        break;
    case Save::Result:
        Trigger(ID_SAVE_RESULT);
        break;
    case Save::Scribbled:
        Trigger(ID_SAVE_SCRIBBLED);
        break;
    }

    EXPECT_TRUE(asked) << "the dialog did not ask before replacing " << existing;
    EXPECT_EQ(dialogOk, c.replace);
    EXPECT_EQ(FilesIn(m_dir), before) << "a file was written beside the old one";
    if (!c.replace)
    {
        EXPECT_TRUE(ReadBytes(existing) == earlier) << existing << " was replaced";
        return;
    }
    const cv::Mat written = ReadImage(existing);
    ASSERT_FALSE(written.empty()) << existing << " was not replaced by a picture";
    if (c.save == Save::MaskSaveAs || c.save == Save::MaskSaveNew)
    {
        EXPECT_EQ(CountDifferences(written, View().Session().Scribble()), 0);
        EXPECT_EQ(Doc().GetPathName(), existing);
        EXPECT_FALSE(Doc().IsModified());
    }
    if (c.save == Save::Result)
    {
        EXPECT_EQ(CountDifferences(written, View().Session().Result()), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Saves, App_SaveDialog,
    testing::Values(
        SaveDialogCase{"MaskTypedWithoutExtensionNo", Save::MaskSaveAs, "old.png", "old", false},
        SaveDialogCase{"MaskTypedWithoutExtensionYes", Save::MaskSaveAs, "old.png", "old", true},
        SaveDialogCase{"NewScribblesOverTheOfferedNameNo", Save::MaskSaveNew, "photo-scribbles.png",
                       nullptr, false},
        SaveDialogCase{"NewScribblesOverTheOfferedNameYes", Save::MaskSaveNew,
                       "photo-scribbles.png", nullptr, true},
        SaveDialogCase{"ResultTypedWithoutExtensionNo", Save::Result, "Colorized.png", "Colorized",
                       false},
        SaveDialogCase{"ResultTypedWithoutExtensionYes", Save::Result, "Colorized.png", "Colorized",
                       true},
        SaveDialogCase{"ResultOverTheOfferedNameYes", Save::Result, "photo-colorized.png", nullptr,
                       true},
        SaveDialogCase{"ScribbledTypedWithoutExtensionNo", Save::Scribbled, "Scribble.jpg",
                       "Scribble", false}),
    [](const testing::TestParamInfo<SaveDialogCase>& info)
    { return std::string(info.param.name); });

// Scribbles typed with a lossy format's name are refused with the reason, and nothing is written:
// a JPEG would turn a few thousand scribble pixels into many more, of other colours.
class App_SaveDialogRefusal : public AppTest
{
};

TEST_F(App_SaveDialogRefusal, ScribblesAreNotSavedAsJpeg)
{
    Start();
    OpenPhoto(MakePhoto(64, 48));
    DragOnCanvas({{5, 5}, {20, 12}, {30, 20}});
    m_app->Services().SetDialogs(nullptr); // the real Qt dialogs from here on

    QString refusal;
    AnswerModalOf<QFileDialog>(
        [&](QFileDialog* dialog)
        {
            dialog->setDirectory(QString::fromStdString(m_dir.string()));
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            name->setText(QString::fromStdString((m_dir / "mask.jpg").string()));
            AnswerModalOf<QMessageBox>(
                [&](QMessageBox* message)
                {
                    refusal = message->text();
                    message->accept();
                });
            QTest::keyClick(name, Qt::Key_Return);
        });
    Trigger(ID_FILE_SAVE_AS);

    EXPECT_TRUE(refusal.contains("mask.jpg") && refusal.contains("JPEG") && refusal.contains("PNG"))
        << refusal.toStdString();
    EXPECT_EQ(FilesIn(m_dir), std::set<std::string>{"photo.png"});
    EXPECT_TRUE(Doc().GetPathName().empty());
    EXPECT_TRUE(Doc().IsModified());
}

struct StartFolderCase
{
    const char* name;
    unsigned command;
    bool remembered; // the dialog's kind has a folder of its own kept in the settings
};

void PrintTo(const StartFolderCase& c, std::ostream* os)
{
    *os << c.name;
}

class App_DialogStartFolder : public AppTest, public testing::WithParamInterface<StartFolderCase>
{
};

// With no folder remembered for its kind of file, a dialog starts beside the open photo, not in
// the program's working folder; a folder it remembers comes first.
TEST_P(App_DialogStartFolder, IsThePhotosFolderUnlessOneIsRemembered)
{
    const StartFolderCase& c = GetParam();
    Start();
    OpenPhoto(MakePhoto(64, 48));
    DragOnCanvas({{5, 5}, {20, 12}, {30, 20}});
    Trigger(ID_SOLVE_FAST);
    WaitForSolves();
    const std::filesystem::path elsewhere = m_dir / "elsewhere";
    std::filesystem::create_directory(elsewhere);
    if (c.remembered)
    {
        QSettings settings = MirelSettings();
        for (const char* kind : {"Scribbles", "Result", "Scribbled"})
            settings.setValue(QStringLiteral("FileDialogs/%1Folder").arg(kind),
                              QString::fromStdString(elsewhere.string()));
    }
    m_app->Services().SetDialogs(nullptr); // the real Qt dialogs from here on

    QString shown;
    AnswerModalOf<QFileDialog>(
        [&](QFileDialog* dialog)
        {
            shown = dialog->directory().absolutePath();
            dialog->reject();
        });
    Trigger(c.command);
    const std::filesystem::path expected = c.remembered ? elsewhere : m_dir;
    EXPECT_EQ(shown.toStdString(), std::filesystem::canonical(expected).string());
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, App_DialogStartFolder,
    testing::Values(StartFolderCase{"SaveScribblesAs", ID_FILE_SAVE_AS, false},
                    StartFolderCase{"SaveResult", ID_SAVE_RESULT, false},
                    StartFolderCase{"SaveScribbled", ID_SAVE_SCRIBBLED, false},
                    StartFolderCase{"OpenScribbles", ID_FILE_OPEN, false},
                    StartFolderCase{"SaveResultRemembered", ID_SAVE_RESULT, true},
                    StartFolderCase{"OpenScribblesRemembered", ID_FILE_OPEN, true}),
    [](const testing::TestParamInfo<StartFolderCase>& info)
    { return std::string(info.param.name); });
