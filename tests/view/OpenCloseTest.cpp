// Opening an image (dialog, failures, display fitting) and closing it (with the mask prompt).

#include <fstream>

#include "tests/view/ViewFixture.h"
#include "view/DisplayLayout.h"

struct FitCase
{
    const char* name;
    int width, height;
    int dispWidth, dispHeight, halvings;
};

void PrintTo(const FitCase& c, std::ostream* os)
{
    *os << c.name;
}

class View_OpenCloseFit : public testing::TestWithParam<FitCase>
{
};

TEST_P(View_OpenCloseFit, HalvesUntilBothSidesAreStrictlyBelowTheScreen)
{
    const FitCase& c = GetParam();
    const DisplayFit fit = FitDisplay(c.width, c.height, 1280, 1024);
    EXPECT_EQ(fit.dispWidth, c.dispWidth);
    EXPECT_EQ(fit.dispHeight, c.dispHeight);
    EXPECT_EQ(fit.halvings, c.halvings);
}

INSTANTIATE_TEST_SUITE_P(Screen1280x1024, View_OpenCloseFit,
                         testing::Values(FitCase{"Fits", 1024, 768, 1024, 768, 0},
                                         FitCase{"AsWideAsTheScreen", 1280, 600, 640, 300, 1},
                                         FitCase{"AsLowAsTheScreen", 800, 1024, 400, 512, 1},
                                         FitCase{"TwiceHalved", 4000, 3000, 1000, 750, 2},
                                         FitCase{"OddSizesTruncate", 2561, 1001, 640, 250, 2},
                                         FitCase{"SidesStayAtLeast1", 5000, 3, 1250, 1, 2}),
                         [](const testing::TestParamInfo<FitCase>& info)
                         { return info.param.name; });

using View_OpenClose = ViewTest;

TEST_F(View_OpenClose, OpeningSetsTheFirstViewFromTheFitting)
{
    struct Case
    {
        int width, height, zoom;
    };
    for (const Case& c : {Case{1024, 768, 1}, Case{1280, 600, -2}, Case{2561, 1001, -4}})
    {
        Open(c.width, c.height);
        EXPECT_EQ(m_view->m_nZoom, c.zoom) << c.width;
        EXPECT_EQ(m_view->m_nMouseMode, 1);
        // The canvas shows the grey image as rendered for that ratio.
        EXPECT_EQ(m_view->m_pDispCanvas.at<cv::Vec3b>(0, 0),
                  m_view->Session().Grey3().at<cv::Vec3b>(0, 0));
        m_view->OnCommand(ID_CLOSE_IMAGE);
        ASSERT_EQ(m_view->Session().IsOpen(), 0);
    }
    const CScriptedDialogs::FileDialogCall& call = m_fake.Dialogs().OpenCalls().at(0);
    EXPECT_EQ(call.kind, FileKind::Photo);
}

TEST_F(View_OpenClose, AGreyFileIsOpenedAsColour)
{
    const cv::Mat grey(60, 80, CV_8UC1, cv::Scalar(77));
    m_fake.Dialogs().PushOpenFile(WriteImage(grey, "grey.pgm"));
    m_view->OnCommand(ID_OPEN_IMAGE);
    ASSERT_EQ(m_view->Session().IsOpen(), 1);
    EXPECT_EQ(m_view->Session().Original().type(), CV_8UC3);
    EXPECT_EQ(m_view->Session().Grey().at<unsigned char>(5, 5), 77);
}

TEST_F(View_OpenClose, AnUnreadableFileSaysWhyAndOpensNothing)
{
    const std::string missing = (m_dir / "missing.png").string();
    const std::string notAnImage = (m_dir / "notes.png").string();
    std::ofstream(notAnImage) << "not a picture";
    struct Case
    {
        std::string path, reason;
    };
    for (const Case& c : {Case{missing, "the file does not exist"},
                          Case{notAnImage, "the file is not an image in a format that can be read"},
                          Case{m_dir.string(), "it is a folder, not an image file"}})
    {
        m_fake.Dialogs().PushOpenFile(c.path);
        m_view->OnCommand(ID_OPEN_IMAGE);
        ASSERT_FALSE(m_fake.Dialogs().Errors().empty());
        EXPECT_EQ(m_fake.Dialogs().Errors().back(),
                  "Cannot open image " + c.path + ": " + c.reason);
        EXPECT_EQ(m_view->Session().IsOpen(), 0);
        EXPECT_TRUE(m_record.picturesCreated.empty());
    }
    EXPECT_FALSE(m_view->OpenImageFile(missing));
}

TEST_F(View_OpenClose, ACancelledDialogChangesNothing)
{
    m_fake.Dialogs().PushOpenCancel();
    m_view->OnCommand(ID_OPEN_IMAGE);
    EXPECT_EQ(m_view->Session().IsOpen(), 0);
    EXPECT_TRUE(m_fake.Dialogs().Errors().empty());
    EXPECT_TRUE(m_record.picturesCreated.empty());
}

TEST_F(View_OpenClose, AnImageTooThinToBeReducedIsRefused)
{
    // 2000 x 1 must be halved, but no ratio's window fits inside one row.
    m_fake.Dialogs().PushOpenFile(WriteImage(MakeTestImage(2000, 1)));
    m_view->OnCommand(ID_OPEN_IMAGE);
    EXPECT_EQ(m_view->Session().IsOpen(), 0);
    ASSERT_EQ(m_fake.Dialogs().Errors().size(), 1u);
    EXPECT_NE(m_fake.Dialogs().Errors()[0].find("too thin"), std::string::npos);
    // One row that fits the screen is fine.
    Open(800, 1);
    EXPECT_EQ(m_view->m_nZoom, 1);
}

TEST_F(View_OpenClose, OpenImageIsThereWhileAnImageIsOpenAndReplacesIt)
{
    Open(200, 150);
    Drag({{10, 10}, {40, 40}});
    ASSERT_TRUE(Enabled(ID_OPEN_IMAGE));
    const std::string second = WriteImage(MakeTestImage(120, 90), "second.png");

    m_fake.Dialogs().PushOpenFile(second);
    m_fake.Dialogs().PushSaveChoice(SaveChoice::Cancel);
    m_view->OnCommand(ID_OPEN_IMAGE);
    EXPECT_EQ(m_fake.Dialogs().OpenCalls().back().startFolder, m_view->ImageFolder())
        << "beside the open photo";
    EXPECT_EQ(m_view->Session().Width(), 200) << "the changed scribbles are kept";

    m_fake.Dialogs().PushOpenFile(second);
    m_fake.Dialogs().PushSaveChoice(SaveChoice::Discard);
    m_view->OnCommand(ID_OPEN_IMAGE);
    EXPECT_EQ(m_fake.Dialogs().SaveChangesPrompts().size(), 2u);
    EXPECT_EQ(m_view->Session().Width(), 120);
    EXPECT_EQ(m_view->ImagePath(), second);
    EXPECT_EQ(cv::countNonZero(m_view->Session().Scribble().reshape(1)), 0);
}

TEST_F(View_OpenClose, AnotherImageReplacesTheOpenOneOnlyOnceItsChangedMaskIsLetGo)
{
    Open(200, 150);
    Drag({{10, 10}, {40, 40}});
    int closed = 0;
    m_view->m_fnImageClosed = [&closed] { ++closed; };
    const std::string second = WriteImage(MakeTestImage(120, 90), "second.png");

    // A file that cannot be opened asks nothing and keeps the open image.
    EXPECT_FALSE(m_view->OpenImageFile((m_dir / "missing.png").string()));
    EXPECT_TRUE(m_fake.Dialogs().SaveChangesPrompts().empty());

    m_fake.Dialogs().PushSaveChoice(SaveChoice::Cancel);
    EXPECT_FALSE(m_view->OpenImageFile(second));
    EXPECT_EQ(m_view->Session().Width(), 200) << "kept";
    EXPECT_EQ(m_view->Session().History().GetUndoList().size(), 1u);
    EXPECT_EQ(closed, 0);

    m_fake.Dialogs().PushSaveChoice(SaveChoice::Discard);
    ASSERT_TRUE(m_view->OpenImageFile(second));
    EXPECT_EQ(m_fake.Dialogs().SaveChangesPrompts().back(),
              "The scribbles have changed. Save them before opening another image?");
    EXPECT_EQ(m_view->Session().Width(), 120);
    EXPECT_TRUE(m_view->Session().History().GetUndoList().empty());
    EXPECT_EQ(cv::countNonZero(m_view->Session().Scribble().reshape(1)), 0);
    EXPECT_EQ(m_record.canvas.size(), QSize(120, 90));
    EXPECT_EQ(closed, 1) << "the document lets go of the first image's mask file";

    // An unchanged mask is let go without asking.
    ASSERT_TRUE(m_view->OpenImageFile(WriteImage(MakeTestImage(80, 60), "third.png")));
    EXPECT_EQ(m_fake.Dialogs().SaveChangesPrompts().size(), 2u);
    EXPECT_EQ(closed, 2);
}

TEST_F(View_OpenClose, TheRunsStatusTimeAndResultGoWithTheImage)
{
    Open(120, 90);
    Drag({{10, 10}, {40, 40}});
    Solve(ID_SOLVE_FULL);
    ASSERT_FALSE(m_view->GetStatusRows().status.isEmpty());
    m_fake.Dialogs().PushSaveChoice(SaveChoice::Discard);
    m_view->OnCommand(ID_CLOSE_IMAGE);
    EXPECT_TRUE(m_view->GetStatusRows().status.isEmpty());
    EXPECT_TRUE(m_view->GetStatusRows().time.isEmpty());
    Open(120, 90);
    EXPECT_TRUE(m_view->GetStatusRows().status.isEmpty());
    EXPECT_TRUE(m_view->GetStatusRows().time.isEmpty());
    // The result of the closed image is gone: nothing to save or pick until this one is solved.
    EXPECT_FALSE(Enabled(ID_SAVE_RESULT));
    EXPECT_FALSE(m_view->SaveResultTo((m_dir / "result.png").string()));
    ASSERT_EQ(m_fake.Dialogs().Errors().size(), 1u);
    EXPECT_NE(m_fake.Dialogs().Errors()[0].find("not been colorized"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "result.png"));
    m_view->m_crColor = Colour::FromStored(0x123456);
    ClickResult(10, 10);
    EXPECT_EQ(m_view->m_crColor, Colour::FromStored(0x123456));

    Drag({{10, 10}, {40, 40}});
    Solve(ID_SOLVE_FULL);
    EXPECT_TRUE(Enabled(ID_SAVE_RESULT));

    // Replaced by another image, the same: no status line, and a run without scribbles is not
    // started but asked for.
    m_fake.Dialogs().PushSaveChoice(SaveChoice::Discard);
    Open(80, 60);
    EXPECT_TRUE(m_view->GetStatusRows().status.isEmpty());
    EXPECT_TRUE(m_view->GetStatusRows().time.isEmpty());
    for (unsigned run : {ID_SOLVE_FULL, ID_SOLVE_FAST})
    {
        m_view->OnCommand(run);
        EXPECT_FALSE(m_view->IsSolving());
        EXPECT_EQ(m_view->GetStatusRows().status, "Paint some scribbles first");
    }
}

struct CloseCase
{
    const char* name;
    SaveChoice choice;
    bool saveSucceeds; // what the document's save answers
    bool closed;
};

void PrintTo(const CloseCase& c, std::ostream* os)
{
    *os << c.name;
}

class View_OpenCloseAsk : public ViewTest, public testing::WithParamInterface<CloseCase>
{
};

TEST_P(View_OpenCloseAsk, AChangedMaskIsOfferedForSavingBeforeTheClose)
{
    const CloseCase& c = GetParam();
    Open(120, 90);
    Drag({{10, 10}, {40, 40}});
    ASSERT_TRUE(m_view->IsMaskModified());
    int saves = 0;
    m_view->m_fnSaveMask = [&saves, &c]
    {
        ++saves;
        return c.saveSucceeds;
    };
    m_fake.Dialogs().PushSaveChoice(c.choice);
    m_view->OnCommand(ID_CLOSE_IMAGE);

    ASSERT_EQ(m_fake.Dialogs().SaveChangesPrompts().size(), 1u);
    EXPECT_EQ(m_fake.Dialogs().SaveChangesPrompts()[0],
              "The scribbles have changed. Save them before closing the image?");
    EXPECT_EQ(saves, c.choice == SaveChoice::Save ? 1 : 0);
    EXPECT_EQ(m_view->Session().IsOpen(), c.closed ? 0 : 1);
    EXPECT_EQ(m_record.picturesReleased, c.closed ? 1 : 0);
    if (!c.closed)
    {
        EXPECT_EQ(m_view->Session().History().GetUndoList().size(), 1u) << "nothing is thrown away";
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, View_OpenCloseAsk,
                         testing::Values(CloseCase{"Saved", SaveChoice::Save, true, true},
                                         CloseCase{"SaveCancelled", SaveChoice::Save, false, false},
                                         CloseCase{"Discarded", SaveChoice::Discard, false, true},
                                         CloseCase{"Cancelled", SaveChoice::Cancel, false, false}),
                         [](const testing::TestParamInfo<CloseCase>& info)
                         { return info.param.name; });

TEST_F(View_OpenClose, TheMaskCountsAsChangedFromAnEditUntilItIsSavedOrLoaded)
{
    Open(120, 90);
    EXPECT_FALSE(m_view->IsMaskModified());
    m_view->OnCommand(ID_CLOSE_IMAGE); // unchanged: closes without asking
    EXPECT_TRUE(m_fake.Dialogs().SaveChangesPrompts().empty());
    EXPECT_EQ(m_view->Session().IsOpen(), 0);

    Open(120, 90);
    Drag({{10, 10}, {40, 40}});
    EXPECT_TRUE(m_view->IsMaskModified());
    ASSERT_TRUE(m_view->SaveMask((m_dir / "mask.png").string()));
    EXPECT_FALSE(m_view->IsMaskModified());
    m_view->OnCommand(ID_UNDO_OPERATION);
    EXPECT_TRUE(m_view->IsMaskModified());
    ASSERT_TRUE(m_view->LoadMask(cv::Mat(90, 120, CV_8UC3, cv::Scalar::all(0))));
    EXPECT_FALSE(m_view->IsMaskModified());
    m_view->OnCommand(ID_REDO_OPERATION);
    EXPECT_TRUE(m_view->IsMaskModified());
    ASSERT_TRUE(m_view->SaveMask((m_dir / "mask.png").string()));
    m_view->OnCommand(ID_CLEAR_SCRIBBLES);
    EXPECT_TRUE(m_view->IsMaskModified());
}
