// The tests' own support: scripted dialogs that answer in order and fail a test that forgot an
// answer, and the fake platform.

#include <string>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "tests/support/FakePlatform.h"

namespace
{
TEST(Platform_TestSupport, ScriptedDialogsAnswerInOrderAndRecordTheirCalls)
{
    CScriptedDialogs dialogs;
    dialogs.PushOpenFile("/tmp/a.jpg");
    dialogs.PushOpenCancel();
    dialogs.PushSaveFile("/tmp/Colorized.bmp");
    CScriptedDialogs::CustomColours custom{};
    custom[15] = Colour{0, 255, 0};
    dialogs.PushColor(Colour::FromStored(0x0000FF), custom);
    dialogs.PushColor(Colour::FromStored(0x00FFFF));
    dialogs.PushSaveChoice(SaveChoice::Discard);

    std::string path = "unchanged";
    EXPECT_TRUE(dialogs.GetOpenFileName({FileKind::Photo, "", ""}, &path));
    EXPECT_EQ(path, "/tmp/a.jpg");
    path = "unchanged";
    EXPECT_FALSE(dialogs.GetOpenFileName({FileKind::Scribbles, "bmp", ""}, &path));
    EXPECT_EQ(path, "unchanged") << "cancel changes nothing";
    EXPECT_TRUE(dialogs.GetSaveFileName({FileKind::Result, "bmp", "Colorized.bmp"}, &path));
    EXPECT_EQ(path, "/tmp/Colorized.bmp");

    Colour colour = Colour::FromStored(0x123456);
    Colour mine[16] = {};
    mine[0] = Colour::FromStored(0xABCDEF);
    EXPECT_TRUE(dialogs.ChooseColor(&colour, mine));
    EXPECT_EQ(colour, (Colour{255, 0, 0}));
    EXPECT_EQ(mine[0], Colour{});
    EXPECT_EQ(mine[15], (Colour{0, 255, 0}));
    mine[1] = Colour::FromStored(0x111111);
    EXPECT_TRUE(dialogs.ChooseColor(&colour, mine));
    EXPECT_EQ(colour, (Colour{255, 255, 0}));
    EXPECT_EQ(mine[1], Colour::FromStored(0x111111))
        << "an answer without custom colours keeps the caller's";

    EXPECT_EQ(dialogs.AskSaveChanges("Save the colour mask?"), SaveChoice::Discard);
    dialogs.ShowError("Cannot open the image");
    EXPECT_TRUE(dialogs.AllAnswersUsed());

    ASSERT_EQ(dialogs.OpenCalls().size(), 2u);
    EXPECT_EQ(dialogs.OpenCalls()[1].kind, FileKind::Scribbles);
    ASSERT_EQ(dialogs.SaveCalls().size(), 1u);
    EXPECT_EQ(dialogs.SaveCalls()[0].defaultSuffix, "bmp");
    EXPECT_EQ(dialogs.SaveCalls()[0].initialName, "Colorized.bmp");
    ASSERT_EQ(dialogs.ColorCalls().size(), 2u);
    EXPECT_EQ(dialogs.ColorCalls()[0].colour, Colour::FromStored(0x123456));
    EXPECT_EQ(dialogs.ColorCalls()[0].custom[0], Colour::FromStored(0xABCDEF));
    EXPECT_EQ(dialogs.SaveChangesPrompts(), std::vector<std::string>{"Save the colour mask?"});
    EXPECT_EQ(dialogs.Errors(), std::vector<std::string>{"Cannot open the image"});
}

TEST(Platform_TestSupport, DialogWithoutAScriptedAnswerFailsAndCancels)
{
    CScriptedDialogs dialogs;
    std::string path = "unchanged";
    bool answered = true;
    EXPECT_NONFATAL_FAILURE(
        answered = dialogs.GetSaveFileName({FileKind::Scribbled, "jpg", "Scribble.jpg"}, &path),
        "save-file dialog");
    EXPECT_FALSE(answered);
    EXPECT_EQ(path, "unchanged");
    SaveChoice choice = SaveChoice::Save;
    EXPECT_NONFATAL_FAILURE(choice = dialogs.AskSaveChanges("Save?"), "save-changes prompt");
    EXPECT_EQ(choice, SaveChoice::Cancel);
    Colour colour{7, 0, 0};
    Colour custom[16] = {};
    EXPECT_NONFATAL_FAILURE(answered = dialogs.ChooseColor(&colour, custom), "colour dialog");
    EXPECT_FALSE(answered);
    EXPECT_EQ(colour, (Colour{7, 0, 0}));
}

TEST(Platform_TestSupport, TheFakePlatformKeepsItsScreenClockAndSettings)
{
    CFakePlatform fake;
    EXPECT_EQ(fake.AvailableScreenPixels(), QSize(1280, 1024));
    fake.SetScreenSize(640, 480);
    EXPECT_EQ(fake.AvailableScreenPixels(), QSize(640, 480));
    fake.SetTime(1000);
    fake.AdvanceTime(234);
    EXPECT_EQ(fake.TimeGetTime(), 1234u);
    fake.WriteProfileInt("Custom Color", "Color0", 255);
    EXPECT_EQ(fake.Settings().at("Custom Color/Color0"), 255);
    EXPECT_EQ(fake.GetProfileInt("Custom Color", "Color1", -1), -1);
}
} // namespace
