// The scribbles document: File Open and Save of the mask, refused masks and photos taken for
// scribbles, Save As without an image, the recent work, the files named on the command line, and
// the save prompt.

#include <QApplication>
#include <QMenu>

#include <opencv2/imgproc.hpp>

#include <QSettings>

#include "app/RecentFileList.h"
#include "platform/Settings.h"
#include "tests/app/AppFixture.h"

namespace
{
// A mask for a photo of that size: two scribbles on black.
cv::Mat MakeMask(int width, int height)
{
    cv::Mat mask(height, width, CV_8UC3, cv::Scalar::all(0));
    cv::line(mask, {2, 2}, {width / 2, height / 3}, cv::Scalar(0, 0, 255), 2);
    cv::line(mask, {width / 3, height - 3}, {width - 3, height / 2}, cv::Scalar(255, 128, 0), 3);
    return mask;
}

// "&1 /path/to/mask.png", the folder possibly shortened.
bool IsRecentEntry(const std::string& text, int number, const std::string& fileName)
{
    const std::string prefix = "&" + std::to_string(number) + " ";
    const std::string suffix = "/" + fileName;
    return text.rfind(prefix, 0) == 0 && text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::vector<std::string> RecentMenuTexts(const CMainFrame& frame)
{
    std::vector<std::string> texts;
    for (const QAction* action : frame.FileMenu()->actions())
    {
        const unsigned id = action->data().toUInt();
        if (id >= ID_FILE_MRU_FILE1 && id < ID_FILE_MRU_FILE1 + 16)
            texts.push_back(action->text().toStdString());
    }
    return texts;
}
} // namespace

class App_Document : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        Start();
    }

    std::string WriteMask(const cv::Mat& mask, const std::string& name)
    {
        const std::string path = (m_dir / name).string();
        WriteImage(path, mask);
        return path;
    }

    // Paints one stroke, so the mask differs from its file.
    void Scribble() { DragOnCanvas({{5, 5}, {20, 12}, {30, 20}}); }
};

TEST_F(App_Document, OpenedMaskShowsAndBecomesTheDocumentsFile)
{
    OpenPhoto(MakePhoto(64, 48));
    const cv::Mat mask = MakeMask(64, 48);
    const std::string path = WriteMask(mask, "mask.png");
    m_dialogs.PushOpenFile(path);
    Trigger(ID_FILE_OPEN);

    EXPECT_EQ(CountDifferences(View().Session().Scribble(), mask), 0);
    // The canvas shows the scribbles over the grey image at once.
    const cv::Vec3b red = View().m_pDispCanvas.at<cv::Vec3b>(2, 2);
    EXPECT_EQ(red, cv::Vec3b(0, 0, 255));
    EXPECT_EQ(Frame().windowTitle(), "photo.png (mask.png)[*] - Mirel");
    // The photo's recent entry names its scribbles.
    const std::vector<CRecentFileList::Entry> expected = {
        {QString::fromStdString((m_dir / "photo.png").string()), true,
         QString::fromStdString(path)}};
    EXPECT_EQ(m_app->RecentFiles().Entries(), expected);
    const std::vector<std::string> menu = RecentMenuTexts(Frame());
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_TRUE(IsRecentEntry(menu[0], 1, "photo.png (mask.png)")) << menu[0];
    EXPECT_FALSE(Doc().IsModified());
    ASSERT_EQ(m_dialogs.OpenCalls().size(), 2u);
    EXPECT_EQ(m_dialogs.OpenCalls()[1].kind, FileKind::Scribbles);
}

struct RefusedMask
{
    const char* name;
    bool imageOpen;
    cv::Size maskSize;  // empty: the file is no image
    const char* reason; // part of the message
};

void PrintTo(const RefusedMask& c, std::ostream* os)
{
    *os << c.name;
}

class App_DocumentRefused : public App_Document, public testing::WithParamInterface<RefusedMask>
{
};

TEST_P(App_DocumentRefused, LeavesEverythingAsItWasAndSaysWhy)
{
    const RefusedMask& c = GetParam();
    const std::string kept = WriteMask(MakeMask(64, 48), "kept.png");
    if (c.imageOpen)
    {
        OpenPhoto(MakePhoto(64, 48));
        ASSERT_TRUE(m_app->OpenDocumentFile(kept));
        Scribble();
    }
    const cv::Mat before = View().Session().Scribble().clone();
    const std::string title = Frame().windowTitle().toStdString();
    const QStringList recent = m_app->RecentFiles().Files();

    std::string path = (m_dir / "refused.png").string();
    if (c.maskSize.empty())
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not an image", f);
        std::fclose(f);
    }
    else
        WriteImage(path, MakeMask(c.maskSize.width, c.maskSize.height));

    EXPECT_FALSE(m_app->OpenDocumentFile(path));
    ASSERT_EQ(m_dialogs.Errors().size(), 1u);
    EXPECT_NE(m_dialogs.Errors()[0].find(path), std::string::npos) << m_dialogs.Errors()[0];
    EXPECT_NE(m_dialogs.Errors()[0].find(c.reason), std::string::npos) << m_dialogs.Errors()[0];
    EXPECT_EQ(View().Session().Scribble().empty(), before.empty());
    EXPECT_EQ(CountDifferences(View().Session().Scribble(), before), 0);
    EXPECT_EQ(Frame().windowTitle().toStdString(), title);
    EXPECT_EQ(m_app->RecentFiles().Files(), recent);
    EXPECT_EQ(Doc().IsModified(), c.imageOpen);
}

INSTANTIATE_TEST_SUITE_P(Masks, App_DocumentRefused,
                         testing::Values(RefusedMask{"NoImageOpen", false, {64, 48}, "no image"},
                                         RefusedMask{"OtherSize", true, {48, 64}, "48x64"},
                                         RefusedMask{"NotAnImage", true, {}, "refused.png"}),
                         [](const testing::TestParamInfo<RefusedMask>& info)
                         { return std::string(info.param.name); });

TEST_F(App_Document, SaveAsWithoutAnImageIsRefusedBeforeAnyDialog)
{
    ASSERT_TRUE(Action(ID_FILE_SAVE_AS)->isEnabled());
    Trigger(ID_FILE_SAVE_AS);
    EXPECT_TRUE(m_dialogs.SaveCalls().empty());
    ASSERT_EQ(m_dialogs.Errors().size(), 1u);
    EXPECT_NE(m_dialogs.Errors()[0].find("open an image"), std::string::npos);
    EXPECT_EQ(Frame().windowTitle(), "Untitled[*] - Mirel");
    EXPECT_TRUE(m_app->RecentFiles().Files().isEmpty());
}

TEST_F(App_Document, SaveAsNamesTheDocumentAndSaveWritesBackWithoutAsking)
{
    OpenPhoto(MakePhoto(64, 48));
    Scribble();
    const std::string path = (m_dir / "scribbles.bmp").string();
    m_dialogs.PushSaveFile(path);
    Trigger(ID_FILE_SAVE_AS);
    ASSERT_EQ(m_dialogs.SaveCalls().size(), 1u);
    EXPECT_EQ(m_dialogs.SaveCalls()[0].kind, FileKind::Scribbles);
    EXPECT_EQ(m_dialogs.SaveCalls()[0].defaultSuffix, "png");
    EXPECT_EQ(m_dialogs.SaveCalls()[0].initialName, "photo-scribbles.png") << "after the photo";
    EXPECT_EQ(CountDifferences(ReadImage(path), View().Session().Scribble()), 0);
    EXPECT_EQ(Frame().windowTitle(), "photo.png (scribbles.bmp)[*] - Mirel");
    ASSERT_EQ(m_app->RecentFiles().Entries().size(), 1u);
    EXPECT_EQ(m_app->RecentFiles().Entries()[0].scribbles, QString::fromStdString(path));
    EXPECT_FALSE(Doc().IsModified());

    // More scribbles, then Ctrl+S: written to the same file, no dialog.
    DragOnCanvas({{40, 30}, {50, 40}});
    ASSERT_TRUE(Doc().IsModified());
    QApplication::processEvents();
    Frame().activateWindow();
    QTest::keyClick(&Frame(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(m_dialogs.SaveCalls().size(), 1u);
    EXPECT_EQ(CountDifferences(ReadImage(path), View().Session().Scribble()), 0);
    EXPECT_FALSE(Doc().IsModified());

    // Save As again: the dialog is offered the mask's own path, not its bare name.
    m_dialogs.PushSaveCancel();
    Trigger(ID_FILE_SAVE_AS);
    ASSERT_EQ(m_dialogs.SaveCalls().size(), 2u);
    EXPECT_EQ(m_dialogs.SaveCalls()[1].initialName, path);
}

TEST_F(App_Document, FailedSaveSaysSoAndKeepsTheDocumentsName)
{
    OpenPhoto(MakePhoto(64, 48));
    Scribble();
    const std::string path = (m_dir / "no-such-folder" / "mask.bmp").string();
    m_dialogs.PushSaveFile(path);
    Trigger(ID_FILE_SAVE_AS);
    ASSERT_EQ(m_dialogs.Errors().size(), 1u);
    EXPECT_NE(m_dialogs.Errors()[0].find(path), std::string::npos) << m_dialogs.Errors()[0];
    EXPECT_EQ(Frame().windowTitle(), "photo.png[*] - Mirel");
    ASSERT_EQ(m_app->RecentFiles().Entries().size(), 1u);
    EXPECT_TRUE(m_app->RecentFiles().Entries()[0].scribbles.isEmpty());
    EXPECT_TRUE(Doc().IsModified());
}

// A photo of the photo's size opened as scribbles by mistake: taken only when the user says
// so, and then never written over, also not by a Save As onto the photo itself.
TEST_F(App_Document, APhotoIsTakenForScribblesOnlyWhenAskedAndSaveNeverWritesOverIt)
{
    const std::string photo = OpenPhoto(MakePhoto(64, 48));
    const std::string other = (m_dir / "other-photo.png").string();
    const cv::Mat otherPhoto = MakePhoto(64, 48) + cv::Scalar(10, 40, 0);
    WriteImage(other, otherPhoto);

    m_dialogs.PushConfirm(false);
    EXPECT_FALSE(m_app->OpenDocumentFile(other));
    ASSERT_EQ(m_dialogs.ConfirmPrompts().size(), 1u);
    EXPECT_NE(m_dialogs.ConfirmPrompts()[0].find("does not look like scribbles"), std::string::npos)
        << m_dialogs.ConfirmPrompts()[0];
    EXPECT_EQ(cv::countNonZero(View().Session().Scribble().reshape(1)), 0) << "nothing taken";

    m_dialogs.PushConfirm(true);
    ASSERT_TRUE(m_app->OpenDocumentFile(other));
    EXPECT_EQ(CountDifferences(View().Session().Scribble(), otherPhoto), 0);
    EXPECT_TRUE(Doc().GetPathName().empty()) << "not the document's file";
    EXPECT_EQ(Frame().windowTitle(), "photo.png[*] - Mirel");

    // Save asks for a name; the photo's own name is refused with the reason.
    DragOnCanvas({{5, 5}, {20, 12}});
    m_dialogs.PushSaveFile(photo);
    Trigger(ID_FILE_SAVE);
    ASSERT_EQ(m_dialogs.SaveCalls().size(), 1u);
    ASSERT_EQ(m_dialogs.Errors().size(), 1u);
    EXPECT_NE(m_dialogs.Errors()[0].find("the photo being colorized"), std::string::npos)
        << m_dialogs.Errors()[0];
    EXPECT_EQ(CountDifferences(ReadImage(photo), MakePhoto(64, 48)), 0);
    EXPECT_EQ(CountDifferences(ReadImage(other), otherPhoto), 0);
    EXPECT_TRUE(Doc().GetPathName().empty());
}

TEST_F(App_Document, ClosingTheImageUnnamesTheDocument)
{
    OpenPhoto(MakePhoto(64, 48));
    ASSERT_TRUE(m_app->OpenDocumentFile(WriteMask(MakeMask(64, 48), "first.png")));
    Trigger(ID_CLOSE_IMAGE);
    EXPECT_EQ(Frame().windowTitle(), "Untitled[*] - Mirel");

    // A Save for the next image asks for a name instead of overwriting the first image's mask.
    OpenPhoto(MakePhoto(64, 48), "second.png");
    Scribble();
    m_dialogs.PushSaveCancel();
    Trigger(ID_FILE_SAVE);
    EXPECT_EQ(m_dialogs.SaveCalls().size(), 1u);
    EXPECT_EQ(CountDifferences(ReadImage(m_dir / "first.png"), MakeMask(64, 48)), 0);
}

TEST_F(App_Document, RecentWorkKeepsTheFourNewestPhotosWithTheirScribblesAcrossARestart)
{
    std::vector<std::string> photos;
    for (const char* name : {"a.png", "b.png", "c.png", "d.png", "e.png"})
    {
        photos.push_back(OpenPhoto(MakePhoto(64, 48), name));
        ASSERT_TRUE(
            m_app->OpenDocumentFile(WriteMask(MakeMask(64, 48), std::string("scribbles-") + name)));
    }
    // Opened again, a photo moves up with the scribbles it had, and is not listed twice.
    OpenPhoto(MakePhoto(64, 48), "c.png");
    const QStringList expected = {
        QString::fromStdString(photos[2]), QString::fromStdString(photos[4]),
        QString::fromStdString(photos[3]), QString::fromStdString(photos[1])};
    EXPECT_EQ(m_app->RecentFiles().Files(), expected);
    EXPECT_EQ(m_app->RecentFiles().Entries()[0].scribbles,
              QString::fromStdString((m_dir / "scribbles-c.png").string()));

    Start();
    EXPECT_EQ(m_app->RecentFiles().Files(), expected);
    const std::vector<std::string> menu = RecentMenuTexts(Frame());
    ASSERT_EQ(menu.size(), 4u);
    EXPECT_TRUE(IsRecentEntry(menu[0], 1, "c.png (scribbles-c.png)")) << menu[0];
    EXPECT_TRUE(IsRecentEntry(menu[3], 4, "b.png (scribbles-b.png)")) << menu[3];

    // An entry opens its photo and its scribbles, also in place of another open photo.
    OpenPhoto(MakePhoto(64, 48), "other.png");
    Trigger(ID_FILE_MRU_FILE1 + 2);
    EXPECT_EQ(View().ImagePath(), photos[4]);
    EXPECT_EQ(CountDifferences(View().Session().Scribble(), MakeMask(64, 48)), 0);
    EXPECT_EQ(Frame().windowTitle(), "e.png (scribbles-e.png)[*] - Mirel");
    EXPECT_FALSE(Doc().IsModified());
    EXPECT_TRUE(m_dialogs.Errors().empty());
}

// Entries of earlier versions name scribbles only: they open onto the open photo as before.
TEST_F(App_Document, AnEarlierVersionsScribblesEntryOpensOntoTheOpenPhoto)
{
    const std::string mask = WriteMask(MakeMask(64, 48), "old-mask.png");
    {
        QSettings settings = MirelSettings();
        settings.setValue("Recent File List/File1", QString::fromStdString(mask));
    }
    Start();
    ASSERT_EQ(m_app->RecentFiles().Entries().size(), 1u);
    EXPECT_FALSE(m_app->RecentFiles().Entries()[0].photo);
    OpenPhoto(MakePhoto(64, 48));
    Trigger(ID_FILE_MRU_FILE1 + 1); // the photo came first
    EXPECT_EQ(CountDifferences(View().Session().Scribble(), MakeMask(64, 48)), 0);
    // Now the photo's entry names them, and they are not listed alone any more.
    ASSERT_EQ(m_app->RecentFiles().Entries().size(), 1u);
    EXPECT_EQ(m_app->RecentFiles().Entries()[0].scribbles, QString::fromStdString(mask));
}

struct VanishedCase
{
    const char* name;
    bool photoGone;
};

void PrintTo(const VanishedCase& c, std::ostream* os)
{
    *os << c.name;
}

class App_DocumentVanished : public App_Document, public testing::WithParamInterface<VanishedCase>
{
};

TEST_P(App_DocumentVanished, AVanishedFileOfARecentEntryIsReported)
{
    const std::string photo = OpenPhoto(MakePhoto(64, 48));
    const std::string mask = WriteMask(MakeMask(64, 48), "gone.png");
    ASSERT_TRUE(m_app->OpenDocumentFile(mask));
    Trigger(ID_CLOSE_IMAGE);
    std::filesystem::remove(GetParam().photoGone ? photo : mask);
    Trigger(ID_FILE_MRU_FILE1);
    ASSERT_EQ(m_dialogs.Errors().size(), 1u);
    EXPECT_NE(m_dialogs.Errors()[0].find(GetParam().photoGone ? photo : mask), std::string::npos)
        << m_dialogs.Errors()[0];
    if (GetParam().photoGone)
    {
        EXPECT_TRUE(m_app->RecentFiles().Entries().empty()) << "the entry is dropped";
        EXPECT_EQ(RecentMenuTexts(Frame()), std::vector<std::string>{"Recent File"});
        EXPECT_FALSE(View().Session().IsOpen());
    }
    else
    {
        EXPECT_TRUE(View().Session().IsOpen()) << "the photo opens without them";
        EXPECT_EQ(Frame().windowTitle(), "photo.png[*] - Mirel");
    }
}

INSTANTIATE_TEST_SUITE_P(Files, App_DocumentVanished,
                         testing::Values(VanishedCase{"Photo", true},
                                         VanishedCase{"Scribbles", false}),
                         [](const testing::TestParamInfo<VanishedCase>& info)
                         { return std::string(info.param.name); });

TEST_F(App_Document, CommandLineOpensTheImageAndThenItsMask)
{
    const std::string photo = (m_dir / "photo.png").string();
    WriteImage(photo, MakePhoto(64, 48));
    const std::string mask = WriteMask(MakeMask(64, 48), "photo-mask.png");
    Start({photo, mask});
    EXPECT_TRUE(Frame().isVisible());
    ASSERT_TRUE(View().Session().IsOpen());
    EXPECT_EQ(View().Session().Width(), 64);
    EXPECT_EQ(CountDifferences(View().Session().Scribble(), MakeMask(64, 48)), 0);
    EXPECT_EQ(Frame().windowTitle(), "photo.png (photo-mask.png)[*] - Mirel");
    EXPECT_TRUE(Action(ID_CLOSE_IMAGE)->isEnabled());
}

TEST_F(App_Document, UnreadableCommandLineImageIsReportedAndTheProgramGoesOn)
{
    const std::string missing = (m_dir / "missing.png").string();
    Start({missing, (m_dir / "missing-mask.png").string()});
    EXPECT_TRUE(Frame().isVisible());
    EXPECT_FALSE(View().Session().IsOpen());
    ASSERT_EQ(m_dialogs.Errors().size(), 1u); // the mask is not tried without its image
    EXPECT_NE(m_dialogs.Errors()[0].find(missing), std::string::npos);
    EXPECT_TRUE(Action(ID_OPEN_IMAGE)->isEnabled());
}

struct ExitCase
{
    const char* name;
    SaveChoice choice;
    bool saveAsOk; // for Save: the Save As dialog's answer
    bool closes;
    bool written;
};

void PrintTo(const ExitCase& c, std::ostream* os)
{
    *os << c.name;
}

class App_DocumentExit : public App_Document, public testing::WithParamInterface<ExitCase>
{
};

TEST_P(App_DocumentExit, ChangedMaskIsNeverThrownAwaySilently)
{
    const ExitCase& c = GetParam();
    OpenPhoto(MakePhoto(64, 48));
    Scribble();
    const std::string path = (m_dir / "exit.bmp").string();
    m_dialogs.PushSaveChoice(c.choice);
    if (c.choice == SaveChoice::Save)
    {
        if (c.saveAsOk)
            m_dialogs.PushSaveFile(path);
        else
            m_dialogs.PushSaveCancel();
    }
    Trigger(ID_APP_EXIT);
    ASSERT_EQ(m_dialogs.SaveChangesPrompts().size(), 1u);
    EXPECT_EQ(m_dialogs.SaveChangesPrompts()[0],
              "The scribbles have changed. Save them before exiting?");
    EXPECT_EQ(Frame().isVisible(), !c.closes);
    EXPECT_EQ(std::filesystem::exists(path), c.written);
    if (c.written)
    {
        EXPECT_EQ(CountDifferences(ReadImage(path), View().Session().Scribble()), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Choices, App_DocumentExit,
    testing::Values(ExitCase{"Save", SaveChoice::Save, true, true, true},
                    ExitCase{"SaveCancelled", SaveChoice::Save, false, false, false},
                    ExitCase{"Discard", SaveChoice::Discard, false, true, false},
                    ExitCase{"Cancel", SaveChoice::Cancel, false, false, false}),
    [](const testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

TEST_F(App_Document, UnchangedMaskExitsWithoutAsking)
{
    OpenPhoto(MakePhoto(64, 48));
    Scribble();
    m_dialogs.PushSaveFile((m_dir / "saved.bmp").string());
    Trigger(ID_FILE_SAVE);
    Trigger(ID_APP_EXIT);
    EXPECT_TRUE(m_dialogs.SaveChangesPrompts().empty());
    EXPECT_FALSE(Frame().isVisible());
}

TEST_F(App_Document, OpeningAnotherMaskAsksAboutTheChangedOne)
{
    OpenPhoto(MakePhoto(64, 48));
    Scribble();
    const cv::Mat painted = View().Session().Scribble().clone();
    const std::string other = WriteMask(MakeMask(64, 48), "other.png");
    m_dialogs.PushOpenFile(other);
    m_dialogs.PushSaveChoice(SaveChoice::Cancel);
    Trigger(ID_FILE_OPEN);
    ASSERT_EQ(m_dialogs.SaveChangesPrompts().size(), 1u);
    EXPECT_EQ(m_dialogs.SaveChangesPrompts()[0],
              "The scribbles have changed. Save them before opening others?");
    EXPECT_EQ(CountDifferences(View().Session().Scribble(), painted), 0);
    EXPECT_EQ(Frame().windowTitle(), "photo.png[*] - Mirel");
}

// The mask is modified exactly when it differs from the file it was last saved to or loaded
// from; undoing back to that state is clean again. The title's mark, Save and the prompts follow.
TEST_F(App_Document, ModifiedMeansDifferentFromTheLastSavedOrLoadedMask)
{
    OpenPhoto(MakePhoto(64, 48));
    const auto expectModified = [this](bool modified, const char* when)
    {
        QApplication::processEvents(); // the idle update pass
        EXPECT_EQ(Doc().IsModified(), modified) << when;
        EXPECT_EQ(Frame().isWindowModified(), modified) << when;
        EXPECT_EQ(Action(ID_FILE_SAVE)->isEnabled(), modified) << when;
    };
    expectModified(false, "just opened");
    Scribble();
    expectModified(true, "after a stroke");
    m_dialogs.PushSaveFile((m_dir / "saved.bmp").string());
    Trigger(ID_FILE_SAVE);
    expectModified(false, "after the save");
    Trigger(ID_UNDO_OPERATION);
    expectModified(true, "after undoing past the save");
    Trigger(ID_REDO_OPERATION);
    expectModified(false, "after redoing back to the save");
    Trigger(ID_CLEAR_SCRIBBLES);
    expectModified(true, "after Clear");

    // Loaded, painted, undone back to the load: the program exits without a prompt.
    m_dialogs.PushSaveChoice(SaveChoice::Discard); // the cleared mask
    ASSERT_TRUE(m_app->OpenDocumentFile(WriteMask(MakeMask(64, 48), "loaded.png")));
    expectModified(false, "after a load");
    Scribble();
    expectModified(true, "after a stroke on the loaded mask");
    while (Doc().IsModified() && Action(ID_UNDO_OPERATION)->isEnabled())
        Trigger(ID_UNDO_OPERATION);
    expectModified(false, "after undoing back to the load");
    Trigger(ID_APP_EXIT);
    EXPECT_EQ(m_dialogs.SaveChangesPrompts().size(), 1u) << "only the open of the mask asked";
    EXPECT_FALSE(Frame().isVisible());
}
