// The main frame: menu, bars, prompts, accelerators, status bar, frame fitting, title, About box.

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "shell/app/AboutBox.h"
#include "shell/app/Resources.h"
#include "tests/app/AppFixture.h"

namespace
{
// One line per entry: "text=id", "-" for a separator.
std::vector<std::string> Describe(const QList<QAction*>& actions)
{
    std::vector<std::string> lines;
    for (const QAction* action : actions)
    {
        if (action->isSeparator())
            lines.push_back("-");
        else
            lines.push_back(action->text().toStdString() + "=" +
                            std::to_string(action->data().toUInt()));
    }
    return lines;
}

bool HasInk(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

std::vector<std::string> ButtonIds(const QToolBar* bar)
{
    std::vector<std::string> lines;
    for (const QAction* action : bar->actions())
        lines.push_back(action->isSeparator() ? "-" : std::to_string(action->data().toUInt()));
    return lines;
}
} // namespace

class App_Shell : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        Start();
    }
};

TEST_F(App_Shell, MenuHoldsTheFileViewAndHelpItems)
{
    const QList<QAction*> menus = Frame().menuBar()->actions();
    ASSERT_EQ(menus.size(), 3);
    EXPECT_EQ(menus[0]->text(), "&File");
    EXPECT_EQ(menus[1]->text(), "&View");
    EXPECT_EQ(menus[2]->text(), "&Help");
    const std::vector<std::string> file = {"&Open...\tCtrl+O=57601",
                                           "&Save\tCtrl+S=57603",
                                           "Save &As...=57604",
                                           "-",
                                           "-",
                                           "Recent File=57616",
                                           "-",
                                           "E&xit=57665"};
    EXPECT_EQ(Describe(menus[0]->menu()->actions()), file);
    EXPECT_EQ(Describe(menus[1]->menu()->actions()),
              (std::vector<std::string>{"&Toolbar=59392", "&Status Bar=59393"}));
    EXPECT_EQ(Describe(menus[2]->menu()->actions()),
              (std::vector<std::string>{"&About Mirel...=57664"}));
    // The empty recent-file list shows its placeholder greyed.
    EXPECT_FALSE(Action(ID_FILE_MRU_FILE1)->isEnabled());
}

TEST_F(App_Shell, ToolbarsStandInButtonOrderWithTheirPictures)
{
    EXPECT_EQ(ButtonIds(Frame().MainBar()),
              (std::vector<std::string>{"57601", "57603", "-", "32774", "32783", "32795", "32772",
                                        "32773", "32786", "32791", "32785", "32802", "32803",
                                        "32792", "57664"}));
    EXPECT_EQ(ButtonIds(Frame().Palette()),
              (std::vector<std::string>{"32777", "32778", "32780", "32781", "32788", "32789",
                                        "32790", "32794", "32782", "-", "32796", "32797"}));
    EXPECT_EQ(Frame().toolBarArea(Frame().MainBar()), Qt::TopToolBarArea);
    EXPECT_EQ(Frame().toolBarArea(Frame().Palette()), Qt::LeftToolBarArea);
    EXPECT_EQ(Frame().MainBar()->allowedAreas(), Qt::TopToolBarArea);
    EXPECT_EQ(Frame().Palette()->allowedAreas(), Qt::LeftToolBarArea);

    struct Bar
    {
        QToolBar* bar;
        QSize size;
    };
    for (const Bar& b :
         {Bar{Frame().MainBar(), QSize(16, 15)}, Bar{Frame().Palette(), QSize(18, 16)}})
    {
        EXPECT_EQ(b.bar->iconSize(), b.size);
        for (const QAction* action : b.bar->actions())
        {
            if (action->isSeparator())
                continue;
            const unsigned id = action->data().toUInt();
            // A picture for 1x and a sharp one for 2x screens.
            const QPixmap hiDpi = action->icon().pixmap(b.size, 2.0);
            EXPECT_EQ(hiDpi.size(), b.size * 2) << "button " << id;
            EXPECT_TRUE(HasInk(hiDpi.toImage())) << "button " << id << " has an empty picture";
        }
    }
}

struct PromptCase
{
    unsigned id;
    const char* status;
    const char* tooltip;
};

void PrintTo(const PromptCase& c, std::ostream* os)
{
    *os << "command " << c.id;
}

class App_ShellPrompt : public App_Shell, public testing::WithParamInterface<PromptCase>
{
};

TEST_P(App_ShellPrompt, StatusTextAndToolTipComeFromThePrompt)
{
    const PromptCase& c = GetParam();
    EXPECT_EQ(Action(c.id)->statusTip().toStdString(), c.status);
    EXPECT_EQ(Action(c.id)->toolTip().toStdString(), c.tooltip);
}

INSTANTIATE_TEST_SUITE_P(
    Prompts, App_ShellPrompt,
    testing::Values(
        // The text after "\n" is the tooltip ...
        PromptCase{ID_FILE_OPEN, "Open an existing color mask image", "Open"},
        PromptCase{ID_FILE_SAVE, "Save the color mask image", "Save"},
        // ... and without one the whole prompt, trailing blank and all.
        PromptCase{ID_SOLVE_FULL, "Perform full colorization ", "Perform full colorization "},
        PromptCase{ID_ERASER_9, "Erase the annotated color with 9x9 brush",
                   "Erase the annotated color with 9x9 brush"},
        PromptCase{ID_SELECT_REGION, "Selective full colorize a rectangle region",
                   "Selective full colorize a rectangle region"}),
    [](const testing::TestParamInfo<PromptCase>& info) { return std::to_string(info.param.id); });

TEST_F(App_Shell, MessagePaneSaysReadyUntilAButtonIsHovered)
{
    QLabel* pane = Frame().MessagePane();
    EXPECT_EQ(pane->text(), "Ready");
    EXPECT_FALSE(pane->isHidden());

    QWidget* button = Frame().MainBar()->widgetForAction(Action(ID_SOLVE_FAST));
    ASSERT_NE(button, nullptr);
    QStatusTipEvent enter(Action(ID_SOLVE_FAST)->statusTip());
    QApplication::sendEvent(button, &enter);
    EXPECT_EQ(Frame().statusBar()->currentMessage(), "Fast colorization");
    EXPECT_TRUE(pane->isHidden());

    QStatusTipEvent leave{QString()};
    QApplication::sendEvent(button, &leave);
    EXPECT_TRUE(Frame().statusBar()->currentMessage().isEmpty());
    EXPECT_FALSE(pane->isHidden());
}

TEST_F(App_Shell, AcceleratorsWorkFromEveryWindowOfTheProgram)
{
    const std::vector<std::pair<unsigned, const char*>> keys = {{ID_FILE_NEW, "Ctrl+N"},
                                                                {ID_FILE_OPEN, "Ctrl+O"},
                                                                {ID_FILE_SAVE, "Ctrl+S"},
                                                                {ID_UNDO_OPERATION, "Ctrl+Z"}};
    for (const auto& [id, key] : keys)
    {
        EXPECT_EQ(Action(id)->shortcut(), QKeySequence(key)) << id;
        EXPECT_EQ(Action(id)->shortcutContext(), Qt::ApplicationShortcut) << id;
    }
    // No printing is offered, so Ctrl+P does nothing.
    for (QAction* action : Frame().findChildren<QAction*>())
        EXPECT_NE(action->shortcut(), QKeySequence("Ctrl+P")) << action->text().toStdString();
}

TEST_F(App_Shell, TitleNamesTheUnnamedDocumentAndTheProgram)
{
    EXPECT_EQ(Frame().windowTitle(), "Untitled[*] - Mirel");
}

struct FitCase
{
    int screenWidth, screenHeight, frameWidth, widthToAdd;
    CRect expected;
};

void PrintTo(const FitCase& c, std::ostream* os)
{
    *os << c.screenWidth << "x" << c.screenHeight << " screen, frame " << c.frameWidth << " + "
        << c.widthToAdd;
}

class App_ShellFitFrame : public testing::TestWithParam<FitCase>
{
};

TEST_P(App_ShellFitFrame, FrameBecomesABottomStrip)
{
    const FitCase& c = GetParam();
    const CRect r = FitFrameRect(c.screenWidth, c.screenHeight, c.frameWidth, c.widthToAdd);
    EXPECT_EQ(r.left, c.expected.left);
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.Width(), c.expected.Width());
    EXPECT_EQ(r.Height(), c.expected.Height());
}

INSTANTIATE_TEST_SUITE_P(
    Screens, App_ShellFitFrame,
    testing::Values(
        // 1280 x 1024: a width of 200 is raised to 300, 900 cut to half the screen.
        FitCase{1280, 1024, 500, -300, {490, 664, 790, 1014}},
        FitCase{1280, 1024, 500, 400, {320, 664, 960, 1014}},
        FitCase{1280, 1024, 500, 0, {390, 664, 890, 1014}},
        // On a screen 500 wide the half-screen bound wins over the minimum.
        FitCase{500, 400, 500, -400, {125, 40, 375, 390}},
        FitCase{500, 400, 500, 800, {125, 40, 375, 390}}),
    [](const testing::TestParamInfo<FitCase>& info)
    {
        const FitCase& c = info.param;
        return std::to_string(c.screenWidth) + "wide_request" +
               std::to_string(c.frameWidth + c.widthToAdd);
    });

TEST_F(App_Shell, FitFrameMessageMovesTheWindow)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const int before = Frame().frameGeometry().width();
    const int request = 310 - before;
    Frame().SendMessage(WM_FIT_FRAME, static_cast<std::uintptr_t>(request), -7);
    const QRect outer = Frame().frameGeometry();
    const CRect expected = FitFrameRect(screen.width(), screen.height(), before, request);
    EXPECT_EQ(outer.width(), expected.Width());
    EXPECT_EQ(outer.height(), 350);
    EXPECT_EQ(outer.left(), screen.left() + expected.left);
    EXPECT_EQ(outer.top(), screen.top() + screen.height() - 360);
}

TEST_F(App_Shell, ViewMenuTogglesBothToolbarsAndTheStatusBar)
{
    ASSERT_TRUE(Action(ID_VIEW_TOOLBAR)->isChecked());
    Trigger(ID_VIEW_TOOLBAR);
    EXPECT_TRUE(Frame().MainBar()->isHidden());
    EXPECT_TRUE(Frame().Palette()->isHidden());
    EXPECT_FALSE(Action(ID_VIEW_TOOLBAR)->isChecked());
    Trigger(ID_VIEW_TOOLBAR);
    EXPECT_FALSE(Frame().MainBar()->isHidden());
    EXPECT_FALSE(Frame().Palette()->isHidden());
    EXPECT_TRUE(Action(ID_VIEW_TOOLBAR)->isChecked());

    ASSERT_TRUE(Action(ID_VIEW_STATUS_BAR)->isChecked());
    Trigger(ID_VIEW_STATUS_BAR);
    EXPECT_TRUE(Frame().statusBar()->isHidden());
    EXPECT_FALSE(Action(ID_VIEW_STATUS_BAR)->isChecked());
}

TEST_F(App_Shell, AboutBoxShowsVersionAuthorAndCopyright)
{
    CAboutBox about;
    EXPECT_EQ(about.windowTitle(), "About Dovrel 1.5");
    auto text = [&about](const char* name)
    {
        const QLabel* label = about.findChild<QLabel*>(name);
        return label ? label->text().toStdString() : std::string("<missing>");
    };
    EXPECT_EQ(text("aboutVersion"), "Dovrel Version 1.5");
    EXPECT_NE(text("aboutAuthor").find('@'), std::string::npos);
    EXPECT_NE(text("aboutCopyright").find("Copyright"), std::string::npos);
    const QLabel* icon = about.findChild<QLabel*>("aboutIcon");
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->pixmap().isNull());
    const QList<QPushButton*> buttons = about.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text(), "OK");
    EXPECT_TRUE(buttons[0]->isDefault());
}

TEST_F(App_Shell, AboutCommandShowsTheBoxModallyUntilOk)
{
    QString shownTitle;
    AnswerModal(
        [&shownTitle](QWidget* modal)
        {
            shownTitle = modal->windowTitle();
            QPushButton* ok = modal->findChild<QPushButton*>();
            ASSERT_NE(ok, nullptr);
            ok->click();
        });
    Trigger(ID_APP_ABOUT);
    EXPECT_EQ(shownTitle, "About Dovrel 1.5");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
