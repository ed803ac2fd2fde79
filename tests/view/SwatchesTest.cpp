// The swatches: the colours painted with lately, newest first and kept in the settings; choosing
// one; and palette files, written and read back, and refused with a reason when they are not one.

#include <fstream>
#include <ostream>

#include "tests/view/ViewFixture.h"
#include "view/ColourPalette.h"

namespace
{
// Colours in their stored form, as the settings hold them: 0xBBGGRR.
std::vector<Colour> Stored(std::initializer_list<std::uint32_t> stored)
{
    std::vector<Colour> colours;
    for (const std::uint32_t value : stored)
        colours.push_back(Colour::FromStored(value));
    return colours;
}

class View_Swatches : public ViewTest
{
protected:
    // A short stroke in the colour of stored form `colour`.
    void PaintWith(std::uint32_t colour)
    {
        m_fake.Dialogs().PushColor(Colour::FromStored(colour));
        m_view->OnCommand(ID_PALETTE);
        Drag({{10, 10}, {20, 15}});
    }
    std::string WriteText(const std::string& name, const std::string& text)
    {
        const std::string path = (m_dir / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};
} // namespace

TEST_F(View_Swatches, ColoursPaintedWithComeFirstOnceEachAndAtMostTwelve)
{
    Open(100, 80);
    std::vector<QList<QColor>> announced;
    QObject::connect(m_view.get(), &CMirelView::SwatchesChanged, &m_context,
                     [&](const QColor&, const QList<QColor>& recent, const QString&)
                     { announced.push_back(recent); });
    PaintWith(0x0000FF);
    PaintWith(0x00FF00);
    PaintWith(0x0000FF); // again: to the front, not twice
    EXPECT_EQ(m_view->RecentColours(), Stored({0x0000FF, 0x00FF00}));
    ASSERT_FALSE(announced.empty());
    EXPECT_EQ(announced.back(), (QList<QColor>{QColor(255, 0, 0), QColor(0, 255, 0)}));

    // Choosing a colour alone does not make it a recent one; painting with it does.
    m_fake.Dialogs().PushColor(Colour::FromStored(0x123456));
    m_view->OnCommand(ID_PALETTE);
    EXPECT_EQ(2u, m_view->RecentColours().size());
    for (std::uint32_t c = 1; c <= 14; ++c)
        PaintWith(c * 0x101010);
    EXPECT_EQ(CMirelView::kRecentColours, m_view->RecentColours().size());
    EXPECT_EQ(Colour::FromStored(14u * 0x101010), m_view->RecentColours().front());
    EXPECT_EQ(Colour::FromStored(3u * 0x101010), m_view->RecentColours().back());
}

// A colour within a few levels of one already there takes its place at the front: picking the
// same spot again gives no swatch of its own.
TEST_F(View_Swatches, ANearDuplicateTakesTheOlderColoursPlace)
{
    Open(100, 80);
    PaintWith(0x336699);
    PaintWith(0x00FF00);
    PaintWith(0x376595); // 4, 1 and 4 levels off
    EXPECT_EQ(m_view->RecentColours(), Stored({0x376595, 0x00FF00}));
    PaintWith(0x3C6595); // 5 levels off the newest: a colour of its own
    EXPECT_EQ(m_view->RecentColours(), Stored({0x3C6595, 0x376595, 0x00FF00}));
}

TEST_F(View_Swatches, TheRecentColoursAreKeptForTheNextStart)
{
    Open(100, 80);
    PaintWith(0x0000FF);
    PaintWith(0x336699);
    m_view.reset();
    CMirelView next(m_fake);
    EXPECT_EQ(next.RecentColours(), Stored({0x336699, 0x0000FF}));
    // A hand-edited entry that is no colour is left out.
    m_fake.Settings()["Recent Colors/Color0"] = -5;
    CMirelView edited(m_fake);
    EXPECT_EQ(edited.RecentColours(), Stored({0x0000FF}));
}

TEST_F(View_Swatches, AClickOnASwatchMakesItTheCurrentColour)
{
    Open(100, 80);
    PaintWith(0x0000FF);
    PaintWith(0x00FF00);
    m_view->OnSwatchChosen(1);
    EXPECT_EQ(Colour::FromStored(0x0000FF), m_view->m_crColor);
    m_view->OnSwatchChosen(7); // no such swatch
    m_view->OnSwatchChosen(-1);
    EXPECT_EQ(Colour::FromStored(0x0000FF), m_view->m_crColor);
    EXPECT_EQ(m_record.statusChanges.back().colour, QColor(255, 0, 0));
}

TEST_F(View_Swatches, APaletteSavedIsReadBackWithItsName)
{
    Open(100, 80);
    PaintWith(0xA0B4E8);
    PaintWith(0x24558D);
    const std::string path = (m_dir / "Skin tones.gpl").string();
    m_fake.Dialogs().PushSaveFile(path);
    m_view->OnCommand(ID_SAVE_PALETTE);
    ASSERT_TRUE(m_fake.Dialogs().Errors().empty()) << m_fake.Dialogs().Errors().front();
    EXPECT_EQ("Skin tones", m_view->PaletteName());

    CFakePlatform other;
    CMirelView next(other);
    other.Dialogs().PushOpenFile(path);
    next.OnCommand(ID_LOAD_PALETTE);
    EXPECT_TRUE(other.Dialogs().Errors().empty());
    EXPECT_EQ(next.RecentColours(), Stored({0x24558D, 0xA0B4E8}));
    EXPECT_EQ("Skin tones", next.PaletteName());
}

TEST_F(View_Swatches, SavingWithoutColoursIsNotOfferedAndAFailedSaveSaysWhy)
{
    EXPECT_FALSE(Enabled(ID_SAVE_PALETTE));
    Open(100, 80);
    PaintWith(0x0000FF);
    EXPECT_TRUE(Enabled(ID_SAVE_PALETTE));
    EXPECT_FALSE(m_view->SavePaletteFile((m_dir / "no such folder" / "p.gpl").string()));
    ASSERT_EQ(1u, m_fake.Dialogs().Errors().size());
    EXPECT_NE(m_fake.Dialogs().Errors()[0].find("cannot be written"), std::string::npos);
}

namespace
{
struct RefusedCase
{
    const char* name;
    std::string text;
    const char* reason;
};

std::ostream& operator<<(std::ostream& os, const RefusedCase& c)
{
    return os << c.name;
}

class View_SwatchesRefused : public View_Swatches, public ::testing::WithParamInterface<RefusedCase>
{
};
} // namespace

TEST_P(View_SwatchesRefused, LeavesTheSwatchesAndSaysWhy)
{
    const RefusedCase& c = GetParam();
    Open(100, 80);
    PaintWith(0x0000FF);
    const std::string path = WriteText("bad.gpl", c.text);
    EXPECT_FALSE(m_view->LoadPaletteFile(path));
    EXPECT_EQ(m_view->RecentColours(), Stored({0x0000FF}));
    ASSERT_EQ(1u, m_fake.Dialogs().Errors().size());
    const std::string& error = m_fake.Dialogs().Errors()[0];
    EXPECT_NE(error.find("Cannot load the palette"), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Files, View_SwatchesRefused,
    ::testing::Values(
        RefusedCase{"NoHeader", "255 0 0\n", "first line is not \"GIMP Palette\""},
        RefusedCase{"Empty", "", "first line is not \"GIMP Palette\""},
        RefusedCase{"NoColours", "GIMP Palette\nName: x\n# none\n", "holds no colours"},
        RefusedCase{"ChannelTooLarge", "GIMP Palette\n255 256 0\n",
                    "line 2 is not a colour (three numbers from 0 to 255): \"255 256 0\""},
        RefusedCase{"TwoChannels", "GIMP Palette\nName: x\n\n10 20\n", "line 4 is not a colour"},
        RefusedCase{"NegativeChannel", "GIMP Palette\n-1 0 0\n", "line 2 is not a colour"},
        // A leading zero makes no channel of four digits.
        RefusedCase{"FourDigits", "GIMP Palette\n0255 0 0\n", "line 2 is not a colour"},
        RefusedCase{"Words", "GIMP Palette\nred green blue\n", "line 2 is not a colour"},
        RefusedCase{"TooMany",
                    "GIMP Palette\n1 1 1\n2 2 2\n3 3 3\n4 4 4\n5 5 5\n6 6 6\n7 7 7\n8 8 8\n"
                    "9 9 9\n10 10 10\n11 11 11\n12 12 12\n13 13 13\n",
                    "more than 12 colours"},
        RefusedCase{"Binary", std::string("GIMP Palette\n\x01\x02\0\x03", 17), "not a text file"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(View_Swatches, AMissingOrHugeFileIsRefused)
{
    EXPECT_FALSE(m_view->LoadPaletteFile((m_dir / "missing.gpl").string()));
    EXPECT_FALSE(m_view->LoadPaletteFile(WriteText("huge.gpl", std::string(100000, '#'))));
    ASSERT_EQ(2u, m_fake.Dialogs().Errors().size());
    EXPECT_NE(m_fake.Dialogs().Errors()[0].find("cannot be read"), std::string::npos);
    EXPECT_NE(m_fake.Dialogs().Errors()[1].find("too large"), std::string::npos);
}

TEST(View_ColourPalette, ReadsCommentsNamesWindowsLineEndsAndAByteOrderMark)
{
    ColourPalette palette;
    std::string reason;
    ASSERT_TRUE(ParseColourPalette("\xEF\xBB\xBFGIMP Palette\r\nName: Faces\r\nColumns: 4\r\n"
                                   "# skin\r\n232 190 172\tCheek\r\n  1   2   3\r\n\r\n"
                                   "255 255 255\r\n",
                                   12, &palette, &reason))
        << reason;
    EXPECT_EQ("Faces", palette.name);
    EXPECT_EQ(palette.colours, Stored({0xACBEE8, 0x030201, 0xFFFFFF}))
        << "every channel up to 255 included";
    // What is written is read back the same.
    ColourPalette back;
    palette.name = "Two\nlines";
    ASSERT_TRUE(ParseColourPalette(FormatColourPalette(palette), 12, &back, &reason)) << reason;
    EXPECT_EQ("Two lines", back.name);
    EXPECT_EQ(palette.colours, back.colours);
}
