// The main window: menus, toolbars, prompts, keys, title, the docked panes and the
// separate-windows layout, the layout kept across runs, dropped files, the About box.

#include <fstream>
#include <map>
#include <set>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

#include <opencv2/imgproc.hpp>

#include "app/AboutBox.h"
#include "app/FramePlacement.h"
#include "app/PaneWindow.h"
#include "app/QuickStart.h"
#include "app/Resources.h"
#include "platform/Settings.h"
#include "platform/StatusPanel.h"
#include "tests/app/AppFixture.h"
#include "view/DisplayLayout.h"

namespace
{
using Pane = CMirelView::Pane;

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

// Drops local files on a widget as a file manager does.
void Drop(QWidget* target, const std::vector<std::string>& paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& path : paths)
        urls << QUrl::fromLocalFile(QString::fromStdString(path));
    data.setUrls(urls);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    ASSERT_TRUE(enter.isAccepted()) << "the drag is refused";
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}
} // namespace

class App_MainWindow : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        Start();
    }
};

TEST_F(App_MainWindow, EveryCommandIsInAMenu)
{
    const QList<QAction*> menus = Frame().menuBar()->actions();
    std::vector<std::string> titles;
    for (const QAction* menu : menus)
        titles.push_back(menu->text().toStdString());
    EXPECT_EQ(titles, (std::vector<std::string>{"&File", "&Edit", "&Colorize", "&Tools", "&View",
                                                "C&lip", "&Help"}));
    const std::vector<std::string> file = {"Open &Image...=32774",
                                           "Open &Reference Photo...=32934",
                                           "&Open Scribbles...=57601",
                                           "Open C&lip...=32945",
                                           "&Save Scribbles=57603",
                                           "Save Scribbles &As...=57604",
                                           "-",
                                           "Save Co&lorized Image...=32792",
                                           "Save Scri&bbled Image...=32795",
                                           "E&xport Clip...=32946",
                                           "-",
                                           "&Close Image=32783",
                                           "-",
                                           "Recent File=57616",
                                           "-",
                                           "&Quit=57665"};
    EXPECT_EQ(Describe(menus[0]->menu()->actions()), file);
    EXPECT_EQ(
        Describe(menus[1]->menu()->actions()),
        (std::vector<std::string>{"&Undo=32772", "&Redo=32773", "-", "C&lear Scribbles=32786"}));
    EXPECT_EQ(
        Describe(menus[2]->menu()->actions()),
        (std::vector<std::string>{"&Full Colorization=32785", "F&ast Colorization=32802",
                                  "Colorize a &Rectangle=32803", "-", "&Live=32911",
                                  "Refine &Colours=32912", "&Exact Rectangle=32913", "-",
                                  "Ca&ncel Colorization=32910", "-", "Colorize C&lip...=32947"}));
    EXPECT_EQ(Describe(menus[3]->menu()->actions()),
              (std::vector<std::string>{"&Brush=32936",
                                        "&Eraser=32937",
                                        "Color &Picker=32938",
                                        "Zoom &In Tool=32796",
                                        "Zoom &Out Tool=32797",
                                        "-",
                                        "&Larger Brush=32939",
                                        "&Smaller Brush=32940",
                                        "-",
                                        "Line Size &1=32777",
                                        "Line Size &2=32778",
                                        "Line Size &3=32780",
                                        "Line Size &7=32781",
                                        "-",
                                        "Eraser 1x1=32788",
                                        "Eraser 3x3=32789",
                                        "Eraser 5x5=32790",
                                        "Eraser 9x9=32794",
                                        "-",
                                        "&Color...=32782",
                                        "Save &Palette...=32932",
                                        "Loa&d Palette...=32933"}));
    EXPECT_EQ(
        Describe(menus[4]->menu()->actions()),
        (std::vector<std::string>{
            "Show &Mask Only=32791", "-", "Zoom &In=32941", "Zoom &Out=32942", "Zoom to &Fit=32930",
            "&Actual Size=32931", "&Link Panes=32943", "-", "&Original Image=32900",
            "&Grey Scale Image=32901", "&Colorized Image=32902", "&Reference Photo=32935",
            "S&eparate Windows=32903", "-", "&Toolbar=59392", "&Status Bar=59393"}));
    EXPECT_EQ(Describe(menus[5]->menu()->actions()),
              (std::vector<std::string>{"&Previous Keyframe=32948", "&Next Keyframe=32949"}));
    EXPECT_EQ(Describe(menus[6]->menu()->actions()),
              (std::vector<std::string>{"&Quick Start=32944", "&About Mirel...=57664"}));
    // Every button of the toolbars has its menu item too.
    std::set<unsigned> inMenus;
    for (const QAction* menu : menus)
        for (const QAction* item : menu->menu()->actions())
            inMenus.insert(item->data().toUInt());
    for (const QToolBar* bar : {Frame().MainBar(), Frame().Palette()})
        for (const QAction* button : bar->actions())
        {
            if (!button->isSeparator())
            {
                EXPECT_TRUE(inMenus.count(button->data().toUInt()))
                    << "button " << button->data().toUInt() << " is in no menu";
            }
        }
    // The empty recent-file list shows its placeholder greyed.
    EXPECT_FALSE(Action(ID_FILE_MRU_FILE1)->isEnabled());
}

TEST_F(App_MainWindow, ToolbarsStandInButtonOrderWithTheirPictures)
{
    EXPECT_EQ(ButtonIds(Frame().MainBar()),
              (std::vector<std::string>{"57601", "57603", "-", "32774", "32783", "32795", "32772",
                                        "32773", "32786", "32791", "32785", "32802", "32803",
                                        "32792", "57664"}));
    EXPECT_EQ(
        ButtonIds(Frame().Palette()),
        (std::vector<std::string>{"32777", "32778", "32780", "32781", "32788", "32789", "32790",
                                  "32794", "32782", "32938", "-", "32796", "32797"}));
    EXPECT_EQ(Frame().toolBarArea(Frame().MainBar()), Qt::TopToolBarArea);
    EXPECT_EQ(Frame().toolBarArea(Frame().Palette()), Qt::LeftToolBarArea);

    struct Bar
    {
        QToolBar* bar;
        QSize size;
    };
    for (const Bar& b :
         {Bar{Frame().MainBar(), QSize(16, 15)}, Bar{Frame().Palette(), QSize(18, 16)}})
    {
        EXPECT_EQ(b.bar->iconSize(), b.size);
        for (QAction* action : b.bar->actions())
        {
            if (action->isSeparator())
                continue;
            const unsigned id = action->data().toUInt();
            // A picture for 1x and a sharp one for 2x screens.
            const QPixmap hiDpi = action->icon().pixmap(b.size, 2.0);
            EXPECT_EQ(hiDpi.size(), b.size * 2) << "button " << id;
            EXPECT_TRUE(HasInk(hiDpi.toImage())) << "button " << id << " has an empty picture";
            // Its accessible name is the command's name.
            QWidget* button = b.bar->widgetForAction(action);
            ASSERT_NE(button, nullptr);
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
            ASSERT_NE(accessible, nullptr);
            EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty())
                << "button " << id << " has no accessible name";
        }
        // Qt's own buttons of the bar too.
        for (QWidget* button : b.bar->findChildren<QAbstractButton*>())
        {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
            ASSERT_NE(accessible, nullptr);
            EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty())
                << button->objectName().toStdString() << " has no accessible name";
        }
    }
}

// The tools' pictures are lines and squares in the palette's ink: light on a dark palette.
TEST_F(App_MainWindow, ToolPicturesFollowThePalette)
{
    const auto lightest = [this](unsigned id)
    {
        const QImage picture = Action(id)->icon().pixmap(QSize(18, 16)).toImage();
        int best = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (qAlpha(picture.pixel(x, y)) > 200)
                    best = std::max(best, qGray(picture.pixel(x, y)));
        return best;
    };
    EXPECT_LT(lightest(ID_LINE_3), 100) << "dark ink on the light palette";
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    Frame().setPalette(dark);
    EXPECT_GT(lightest(ID_LINE_3), 200) << "light ink on the dark palette";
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

class App_MainWindowPrompt : public App_MainWindow, public testing::WithParamInterface<PromptCase>
{
};

TEST_P(App_MainWindowPrompt, StatusTextAndToolTipComeFromThePrompt)
{
    const PromptCase& c = GetParam();
    EXPECT_EQ(Action(c.id)->statusTip().toStdString(), c.status);
    EXPECT_EQ(Action(c.id)->toolTip().toStdString(), c.tooltip);
}

INSTANTIATE_TEST_SUITE_P(
    Prompts, App_MainWindowPrompt,
    testing::Values(
        // The text after "\n" is the tooltip ...
        PromptCase{ID_FILE_OPEN, "Open scribbles saved earlier onto the photo", "Open Scribbles"},
        PromptCase{ID_FILE_SAVE, "Save the scribbles", "Save Scribbles (Ctrl+S)"},
        // ... and without one the whole prompt, trailing blank and all; a command's key follows.
        PromptCase{ID_SOLVE_FULL, "Perform full colorization ",
                   "Perform full colorization (Ctrl+Return)"},
        PromptCase{ID_ERASER_9, "Erase the annotated color with 9x9 brush",
                   "Erase the annotated color with 9x9 brush"},
        PromptCase{ID_OPEN_IMAGE, "Open the image to be colorized",
                   "Open the image to be colorized (Ctrl+O)"},
        PromptCase{ID_VIEW_SEPARATE_WINDOWS,
                   "Show the images in three windows of their own beside the main window",
                   "Show the images in three windows of their own beside the main window"}),
    [](const testing::TestParamInfo<PromptCase>& test) { return std::to_string(test.param.id); });

TEST_F(App_MainWindow, MessagePaneSaysReadyUntilAButtonIsHovered)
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
    EXPECT_TRUE(Frame().StatusPanel()->isVisible()) << "the panel stays while a prompt shows";

    QStatusTipEvent leave{QString()};
    QApplication::sendEvent(button, &leave);
    EXPECT_TRUE(Frame().statusBar()->currentMessage().isEmpty());
    EXPECT_FALSE(pane->isHidden());
}

TEST_F(App_MainWindow, CommandsHaveTheStandardKeysInEveryWindowOfTheProgram)
{
    struct Keys
    {
        unsigned id;
        std::vector<const char*> keys;
    };
    for (const Keys& k :
         {Keys{ID_OPEN_IMAGE, {"Ctrl+O"}}, Keys{ID_FILE_SAVE, {"Ctrl+S"}},
          Keys{ID_FILE_SAVE_AS, {"Ctrl+Shift+S"}}, Keys{ID_CLOSE_IMAGE, {"Ctrl+W"}},
          Keys{ID_APP_EXIT, {"Ctrl+Q"}}, Keys{ID_UNDO_OPERATION, {"Ctrl+Z"}},
          Keys{ID_REDO_OPERATION, {"Ctrl+Shift+Z", "Ctrl+Y"}},
          Keys{ID_ZOOM_STEP_IN, {"Ctrl++", "Ctrl+="}}, Keys{ID_ZOOM_STEP_OUT, {"Ctrl+-"}},
          Keys{ID_FILE_NEW, {"Ctrl+N"}}, Keys{ID_ZOOM_FIT, {"Ctrl+0"}},
          Keys{ID_ZOOM_ACTUAL, {"Ctrl+1"}},
          // One key for each tool, the brush's size, the runs and the result's save.
          Keys{ID_TOOL_BRUSH, {"B"}}, Keys{ID_TOOL_ERASER, {"E"}}, Keys{ID_TOOL_PICKER, {"I"}},
          Keys{ID_SELECT_REGION, {"R"}}, Keys{ID_ZOOM_IN, {"Z"}}, Keys{ID_ZOOM_OUT, {"Shift+Z"}},
          Keys{ID_BRUSH_LARGER, {"]"}}, Keys{ID_BRUSH_SMALLER, {"["}},
          Keys{ID_SOLVE_FULL, {"Ctrl+Return"}}, Keys{ID_SOLVE_FAST, {"Ctrl+Shift+Return"}},
          Keys{ID_SAVE_RESULT, {"Ctrl+E"}}})
    {
        const QList<QKeySequence> shortcuts = Action(k.id)->shortcuts();
        for (const char* key : k.keys)
            EXPECT_TRUE(shortcuts.contains(QKeySequence(key))) << k.id << " lacks " << key;
        EXPECT_EQ(Action(k.id)->shortcutContext(), Qt::ApplicationShortcut) << k.id;
    }
    // No printing is offered, so Ctrl+P does nothing.
    for (QAction* action : Frame().findChildren<QAction*>())
        EXPECT_FALSE(action->shortcuts().contains(QKeySequence("Ctrl+P")))
            << action->text().toStdString();

    // The keys act: Ctrl+O asks for a photo, Ctrl+Shift+Z and Ctrl+Y redo.
    m_dialogs.PushOpenFile((m_dir / "photo.png").string());
    WriteImage(m_dir / "photo.png", MakePhoto(64, 48));
    QApplication::processEvents();
    Frame().activateWindow();
    QTest::keyClick(&Frame(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(View().Session().IsOpen());
    // E, then ] twice on the canvas: the eraser at 5, 6 and 7 pixels; B the line again.
    CPictureWidget* canvas = Picture(Pane::Canvas);
    QTest::keyClick(canvas, Qt::Key_E);
    EXPECT_EQ(View().CurrentTool(), CanvasTool::Eraser(5));
    QTest::keyClick(canvas, Qt::Key_BracketRight);
    QTest::keyClick(canvas, Qt::Key_BracketRight);
    EXPECT_EQ(View().CurrentTool(), CanvasTool::Eraser(7));
    QTest::keyClick(canvas, Qt::Key_B);
    EXPECT_EQ(View().CurrentTool(), CanvasTool::Line(3));
    EXPECT_EQ(Action(ID_TOOL_BRUSH)->toolTip(), "Brush (B)") << "the key in the tooltip";
    ASSERT_TRUE(View().Session().IsOpen());
    DragOnCanvas({{5, 5}, {20, 12}});
    DragOnCanvas({{30, 30}, {40, 32}});
    QTest::keyClick(Picture(Pane::Canvas), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(Picture(Pane::Canvas), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(View().Session().History().GetRedoList().size(), 2u);
    QTest::keyClick(Picture(Pane::Canvas), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(Picture(Pane::Canvas), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(View().Session().History().GetRedoList().size(), 0u);
}

TEST_F(App_MainWindow, TitleNamesTheUnnamedDocumentAndTheProgram)
{
    EXPECT_EQ(Frame().windowTitle(), "Untitled[*] - Mirel");
}

struct FitCase
{
    int screenWidth, screenHeight, frameWidth, widthToAdd;
    QRect expected;
};

void PrintTo(const FitCase& c, std::ostream* os)
{
    *os << c.screenWidth << "x" << c.screenHeight << " screen, frame " << c.frameWidth << " + "
        << c.widthToAdd;
}

class App_MainWindowFitFrame : public testing::TestWithParam<FitCase>
{
};

TEST_P(App_MainWindowFitFrame, FrameBecomesABottomStrip)
{
    const FitCase& c = GetParam();
    EXPECT_EQ(FitFrameRect(c.screenWidth, c.screenHeight, c.frameWidth, c.widthToAdd), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, App_MainWindowFitFrame,
    testing::Values(
        // 1280 x 1024: a width of 200 is raised to 300, 900 cut to half the screen.
        FitCase{1280, 1024, 500, -300, QRect(490, 664, 300, 350)},
        FitCase{1280, 1024, 500, 400, QRect(320, 664, 640, 350)},
        FitCase{1280, 1024, 500, 0, QRect(390, 664, 500, 350)},
        // On a screen 500 wide the half-screen bound wins over the minimum.
        FitCase{500, 400, 500, -400, QRect(125, 40, 250, 350)},
        FitCase{500, 400, 500, 800, QRect(125, 40, 250, 350)}),
    [](const testing::TestParamInfo<FitCase>& test)
    {
        const FitCase& c = test.param;
        return std::to_string(c.screenWidth) + "wide_request" +
               std::to_string(c.frameWidth + c.widthToAdd);
    });

TEST_F(App_MainWindow, TheSidePanesAreDocksThatCloseAndComeBackFromTheViewMenu)
{
    struct Dock
    {
        Pane pane;
        const char* title;
        const char* name;
        unsigned toggle;
    };
    for (const Dock& d :
         {Dock{Pane::Original, "Original Image", "originalDock", ID_VIEW_ORIGINAL_PANE},
          Dock{Pane::Result, "Colorized Image", "resultDock", ID_VIEW_RESULT_PANE}})
    {
        QDockWidget* dock = Frame().Dock(d.pane);
        ASSERT_NE(dock, nullptr);
        EXPECT_EQ(dock->windowTitle(), d.title);
        EXPECT_EQ(dock->objectName(), d.name);
        EXPECT_TRUE(dock->features().testFlag(QDockWidget::DockWidgetClosable));
        EXPECT_TRUE(dock->features().testFlag(QDockWidget::DockWidgetMovable));
        EXPECT_TRUE(dock->features().testFlag(QDockWidget::DockWidgetFloatable));
        EXPECT_EQ(dock->widget(), Frame().PicturePane(d.pane));
        QApplication::processEvents();
        ASSERT_TRUE(Action(d.toggle)->isChecked()) << d.title;

        dock->close();
        QApplication::processEvents();
        EXPECT_FALSE(Action(d.toggle)->isChecked()) << d.title;
        Trigger(d.toggle);
        EXPECT_TRUE(dock->isVisible()) << d.title;
        EXPECT_TRUE(Action(d.toggle)->isChecked()) << d.title;
    }
    EXPECT_EQ(Frame().centralWidget(), Frame().PicturePane(Pane::Canvas));
    EXPECT_FALSE(Action(ID_VIEW_CANVAS_PANE)->isEnabled()) << "docked, the canvas is always there";
    EXPECT_EQ(Frame().PicturePane(Pane::Canvas)->accessibleName(), "Grey Scale Image");
}

// A closed pane keeps taking pictures; a solve brings the result back, an open every pane.
TEST_F(App_MainWindow, AClosedPaneComesBackForASolveAndAnOpen)
{
    OpenPhoto(MakePhoto(96, 64));
    DragOnCanvas({{10, 10}, {40, 20}});
    Frame().Dock(Pane::Result)->close();
    Frame().Dock(Pane::Original)->close();
    Trigger(ID_UNDO_OPERATION);
    Trigger(ID_REDO_OPERATION);
    EXPECT_FALSE(Frame().Dock(Pane::Result)->isVisible());
    Trigger(ID_SOLVE_FAST);
    WaitForSolves();
    EXPECT_TRUE(Frame().Dock(Pane::Result)->isVisible());
    EXPECT_FALSE(Picture(Pane::Result)->Picture().isNull());
    EXPECT_FALSE(Frame().Dock(Pane::Original)->isVisible());

    m_dialogs.PushSaveChoice(SaveChoice::Discard);
    Trigger(ID_CLOSE_IMAGE);
    EXPECT_TRUE(Picture(Pane::Canvas)->Picture().isNull()) << "a closed image leaves no picture";
    OpenPhoto(MakePhoto(96, 64), "again.png");
    EXPECT_TRUE(Frame().Dock(Pane::Original)->isVisible());
}

// The canvas shows a photo that fits it one to one, and scrolls when the pane becomes smaller;
// a photo larger than the pane opens fitted to it. The Original Image shows the whole photo,
// reduced to its pane when that is smaller.
TEST_F(App_MainWindow, PanesShowThePicturesOneToOneFitOnOpenAndTheOriginalWhole)
{
    Frame().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
    OpenPhoto(MakePhoto(160, 100));
    ASSERT_EQ(View().Viewport().Ratio(), 1);
    EXPECT_EQ(Picture(Pane::Canvas)->size(), QSize(160, 100));
    const QImage shown = Picture(Pane::Canvas)->grab().toImage();
    const cv::Vec3b pixel = View().CanvasPicture().at<cv::Vec3b>(50, 120);
    EXPECT_EQ(shown.pixelColor(120, 50), QColor(pixel[2], pixel[1], pixel[0]));

    const QSize before = Frame().size();
    Frame().resize(Frame().minimumSizeHint());
    QApplication::processEvents();
    const CPicturePane* canvas = Frame().PicturePane(Pane::Canvas);
    const QSize view = canvas->viewport()->size();
    if (view.width() < 160 || view.height() < 100)
    {
        EXPECT_GT(canvas->horizontalScrollBar()->maximum() + canvas->verticalScrollBar()->maximum(),
                  0)
            << "the pane is smaller than its picture and scrolls";
    }

    Frame().resize(before);
    QApplication::processEvents();
    OpenPhoto(MakePhoto(1200, 900), "large.png");
    QApplication::processEvents();
    EXPECT_LT(View().Viewport().Ratio(), 1);
    EXPECT_LE(Picture(Pane::Canvas)->width(), canvas->viewport()->width()) << "fitted";
    EXPECT_LE(Picture(Pane::Canvas)->height(), canvas->viewport()->height()) << "fitted";
    const CPicturePane* original = Frame().PicturePane(Pane::Original);
    EXPECT_LE(Picture(Pane::Original)->width(), original->viewport()->width() + 1);
    EXPECT_LE(Picture(Pane::Original)->height(), original->viewport()->height() + 1);
    // A pick on the reduced photo takes the photo's own pixel under it.
    const QSize picture = Picture(Pane::Original)->size();
    QTest::mouseClick(Picture(Pane::Original), Qt::LeftButton, {},
                      QPoint(picture.width() / 2, picture.height() / 2));
    cv::Point image;
    ASSERT_TRUE(PictureToImage(picture.width() / 2, picture.height() / 2, cv::Size(1200, 900),
                               cv::Size(picture.width(), picture.height()), &image));
    const cv::Vec3b photo = View().Session().Original().at<cv::Vec3b>(image);
    EXPECT_EQ(View().Swatches().Current(), ScribbleColour(Colour{photo[2], photo[1], photo[0]}));
}

TEST_F(App_MainWindow, SeparateWindowsStandWhereTheWorkbenchAlwaysPutThem)
{
    Trigger(ID_VIEW_SEPARATE_WINDOWS);
    ASSERT_TRUE(Frame().SeparateWindows());
    EXPECT_TRUE(Action(ID_VIEW_SEPARATE_WINDOWS)->isChecked());
    EXPECT_EQ(Frame().centralWidget(), Frame().StatusPanel());
    EXPECT_EQ(Frame().StatusPanel()->Orientation(), Qt::Vertical);
    EXPECT_FALSE(Frame().Dock(Pane::Result)->isVisible());

    OpenPhoto(MakePhoto(100, 80));
    const QRect area = Frame().screen()->availableGeometry();
    const WindowPlaces places = PlaceImageWindows(area.width(), 100, 80);
    const std::map<Pane, cv::Point> expected = {{Pane::Original, places.original},
                                                {Pane::Canvas, places.canvas},
                                                {Pane::Result, places.result}};
    for (const auto& [pane, at] : expected)
    {
        const CPaneWindow* window = Frame().PaneWindow(pane);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->pos(), area.topLeft() + QPoint(at.x, at.y))
            << window->windowTitle().toStdString();
        EXPECT_EQ(window->Pane(), Frame().PicturePane(pane));
    }
    EXPECT_EQ(Frame().PaneWindow(Pane::Canvas)->windowTitle(), "Grey Scale Image");
    // The main window: the old frame's strip at the bottom.
    EXPECT_EQ(Frame().frameGeometry().height(), 350);
    EXPECT_EQ(Frame().frameGeometry().top(), area.top() + area.height() - 360);

    // A closed window comes back from the View menu, here the canvas's too.
    Frame().PaneWindow(Pane::Canvas)->close();
    QApplication::processEvents();
    EXPECT_FALSE(Action(ID_VIEW_CANVAS_PANE)->isChecked());
    Trigger(ID_VIEW_CANVAS_PANE);
    EXPECT_TRUE(Frame().PaneWindow(Pane::Canvas)->isVisible());

    // Painting on the canvas window works as on the docked canvas.
    DragOnCanvas({{10, 10}, {30, 20}});
    EXPECT_EQ(View().Session().History().GetUndoList().size(), 1u);

    Trigger(ID_VIEW_SEPARATE_WINDOWS);
    EXPECT_FALSE(Frame().SeparateWindows());
    EXPECT_EQ(Frame().centralWidget(), Frame().PicturePane(Pane::Canvas));
    EXPECT_FALSE(Frame().PaneWindow(Pane::Canvas)->isVisible());
    EXPECT_EQ(Frame().StatusPanel()->Orientation(), Qt::Horizontal);
    EXPECT_FALSE(Picture(Pane::Canvas)->Picture().isNull()) << "the picture came along";
}

// Leaving the separate windows gives back the main window as it was, not the strip, also after
// a restart in between; on a small screen no separate window runs past its edge.
TEST_F(App_MainWindow, LeavingTheSeparateWindowsGivesBackTheDockedLayout)
{
    Frame().setGeometry(60, 40, 700, 520);
    Frame().show();
    QApplication::processEvents();
    const QRect docked = Frame().geometry();
    Trigger(ID_VIEW_SEPARATE_WINDOWS);
    OpenPhoto(MakePhoto(700, 500)); // three do not fit side by side on the test screen
    QApplication::processEvents();
    const QRect screen = Frame().screen()->availableGeometry();
    for (const Pane pane : {Pane::Original, Pane::Canvas, Pane::Result})
        EXPECT_TRUE(screen.contains(Frame().PaneWindow(pane)->frameGeometry()))
            << Frame().PaneWindow(pane)->windowTitle().toStdString();
    ASSERT_NE(Frame().geometry(), docked) << "the strip";
    Trigger(ID_VIEW_SEPARATE_WINDOWS);
    EXPECT_EQ(Frame().geometry(), docked);

    Trigger(ID_VIEW_SEPARATE_WINDOWS);
    Trigger(ID_APP_EXIT);
    Start();
    ASSERT_TRUE(Frame().SeparateWindows());
    Trigger(ID_VIEW_SEPARATE_WINDOWS);
    EXPECT_EQ(Frame().geometry(), docked);
}

// A second place replaces the first, and nothing of the window's own goes with it.
TEST(App_FramePlacement, PlacesTheFrameAndKeepsTheWindowsChildren)
{
    QWidget window;
    auto* child = new QLabel("child", &window);
    window.show();
    PlaceWindowFrame(&window, QRect(30, 40, 300, 200));
    EXPECT_EQ(window.frameGeometry(), QRect(30, 40, 300, 200));
    PlaceWindowFrame(&window, QPoint(50, 60), QSize(320, 240));
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(50, 60));
    EXPECT_EQ(window.size(), QSize(320, 240));
    EXPECT_EQ(window.findChild<QLabel*>(), child);
}

struct BesideCase
{
    const char* name;
    QRect main;
    int leastWidth; // of the main window's frame
    QSize pane;
    QRect pane_expected;
    QRect main_expected;
};

void PrintTo(const BesideCase& c, std::ostream* os)
{
    *os << c.name;
}

class App_FramePlacementBeside : public testing::TestWithParam<BesideCase>
{
};

// On a 1920 x 1080 screen, the canvas at (100, 100) 600 x 700.
TEST_P(App_FramePlacementBeside, PutsAFloatedPaneBesideTheMainWindow)
{
    const BesideCase& c = GetParam();
    const BesidePlaces places = PlaceBeside(QRect(0, 0, 1920, 1080), c.main, c.leastWidth, c.pane,
                                            QRect(100, 100, 600, 700));
    EXPECT_EQ(places.pane, c.pane_expected);
    EXPECT_EQ(places.main, c.main_expected);
}

INSTANTIATE_TEST_SUITE_P(Screens, App_FramePlacementBeside,
                         testing::Values(BesideCase{"AtTheRight",
                                                    {0, 0, 1200, 900},
                                                    550,
                                                    {600, 400},
                                                    {1200, 0, 600, 400},
                                                    {0, 0, 1200, 900}},
                                         BesideCase{"AtTheLeft",
                                                    {700, 100, 1200, 900},
                                                    550,
                                                    {600, 400},
                                                    {100, 100, 600, 400},
                                                    {700, 100, 1200, 900}},
                                         BesideCase{"LevelWithTheTopAndOnTheScreen",
                                                    {0, 900, 1200, 900},
                                                    550,
                                                    {600, 400},
                                                    {1200, 680, 600, 400},
                                                    {0, 900, 1200, 900}},
                                         BesideCase{"TheMainWindowGivesRoom",
                                                    {144, 81, 1632, 918},
                                                    550,
                                                    {600, 400},
                                                    {1320, 81, 600, 400},
                                                    {144, 81, 1176, 918}},
                                         BesideCase{"AtMostHalfTheScreenWide",
                                                    {144, 81, 1632, 918},
                                                    550,
                                                    {1500, 400},
                                                    {960, 81, 960, 400},
                                                    {144, 81, 816, 918}},
                                         BesideCase{"OverTheCanvasWhenTheMainWindowCannotGiveRoom",
                                                    {600, 0, 1320, 1080},
                                                    550,
                                                    {900, 500},
                                                    {100, 300, 600, 500},
                                                    {600, 0, 1320, 1080}},
                                         BesideCase{"NotNarrowerThanTheMainWindowCanBe",
                                                    {100, 0, 1320, 1080},
                                                    1000,
                                                    {900, 500},
                                                    {100, 300, 600, 500},
                                                    {100, 0, 1320, 1080}}),
                         [](const testing::TestParamInfo<BesideCase>& test)
                         { return std::string(test.param.name); });

// The photo to pick from and the result stand beside the canvas together, one above the other;
// the reference photo, behind the photo, does not come back empty at the next start.
TEST_F(App_MainWindow, TheDefaultLayoutShowsThePhotoToPickFromAndTheResultTogether)
{
    Frame().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
    const std::string photo = OpenPhoto(MakePhoto(160, 120));
    DragOnCanvas({{10, 10}, {60, 40}});
    Trigger(ID_SOLVE_FAST);
    WaitForSolves();
    QDockWidget* original = Frame().Dock(Pane::Original);
    QDockWidget* result = Frame().Dock(Pane::Result);
    ASSERT_TRUE(original->isVisible());
    ASSERT_TRUE(result->isVisible());
    EXPECT_FALSE(original->visibleRegion().isEmpty()) << "the photo is behind another pane";
    EXPECT_FALSE(result->visibleRegion().isEmpty());
    EXPECT_FALSE(original->geometry().intersects(result->geometry()));
    EXPECT_LT(original->geometry().top(), result->geometry().top());
    EXPECT_EQ(Frame().dockWidgetArea(original), Qt::RightDockWidgetArea);
    EXPECT_EQ(Frame().dockWidgetArea(result), Qt::RightDockWidgetArea);

    m_dialogs.PushOpenFile(photo);
    Trigger(ID_OPEN_REFERENCE);
    ASSERT_TRUE(Frame().ReferenceDock()->isVisible());
    EXPECT_TRUE(Frame().tabifiedDockWidgets(original).contains(Frame().ReferenceDock()));
    m_dialogs.PushSaveChoice(SaveChoice::Discard);
    Trigger(ID_APP_EXIT);
    Start();
    EXPECT_FALSE(Frame().ReferenceDock()->isVisible()) << "no reference photo is open";
    EXPECT_TRUE(Frame().Dock(Pane::Original)->isVisible());
}

// A layout kept on a larger screen, or at a smaller scale factor, fits this one.
TEST_F(App_MainWindow, AKeptLayoutLargerThanTheScreenFitsIt)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    Frame().setGeometry(0, 0, screen.width() * 2, screen.height() * 2);
    Frame().show();
    QApplication::processEvents();
    Trigger(ID_APP_EXIT);
    Start();
    Frame().show();
    QTest::qWait(400); // the window manager's decorations, then the fit
    EXPECT_TRUE(screen.contains(Frame().frameGeometry()))
        << Frame().frameGeometry().width() << "x" << Frame().frameGeometry().height();
    EXPECT_GE(Frame().PicturePane(Pane::Canvas)->width(), Frame().width() / 3)
        << "the canvas is squeezed by the docks' widths of the larger screen";
}

TEST_F(App_MainWindow, TheLayoutIsKeptAcrossARestart)
{
    Frame().setGeometry(40, 50, 700, 500);
    Frame().show();
    QDockWidget* original = Frame().Dock(Pane::Original);
    original->setFloating(true);
    // Floated on a screen without room beside the main window, the pane stands over the
    // canvas, not over the result.
    QTest::qWait(200);
    const QRect result(Frame().Dock(Pane::Result)->mapToGlobal(QPoint(0, 0)),
                       Frame().Dock(Pane::Result)->size());
    EXPECT_FALSE(original->frameGeometry().intersects(result)) << "the pane is on the result";
    EXPECT_TRUE(Frame().screen()->availableGeometry().contains(original->frameGeometry()));
    Frame().Dock(Pane::Result)->close();
    QApplication::processEvents();
    const QRect placed = Frame().geometry();
    Trigger(ID_APP_EXIT); // nothing changed: no prompt

    Start();
    EXPECT_EQ(Frame().geometry(), placed);
    EXPECT_TRUE(Frame().Dock(Pane::Original)->isFloating());
    EXPECT_FALSE(Frame().Dock(Pane::Result)->isVisible());
    EXPECT_FALSE(Frame().SeparateWindows());

    Trigger(ID_VIEW_SEPARATE_WINDOWS);
    Trigger(ID_APP_EXIT);
    Start();
    EXPECT_TRUE(Frame().SeparateWindows());
    EXPECT_TRUE(Frame().PaneWindow(Pane::Canvas)->isVisible());
    // Back to the docks: as they were before the separate windows.
    Trigger(ID_VIEW_SEPARATE_WINDOWS);
    EXPECT_TRUE(Frame().Dock(Pane::Original)->isFloating());
}

TEST_F(App_MainWindow, AWindowLeftOffEveryScreenComesBack)
{
    // As after the screen it stood on was taken away.
    Frame().resize(600, 400);
    Frame().move(5000, 4000);
    Trigger(ID_APP_EXIT);
    Start();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.intersects(Frame().frameGeometry())) << "the window stays off the screen";
    EXPECT_TRUE(screen.contains(Frame().frameGeometry().center()));
}

TEST_F(App_MainWindow, AWindowThatGrowsByItselfStaysWithinTheScreen)
{
    // As when its contents come to need more room (a status line at a scale factor of 2):
    // the window grows to the right and down, and is moved back so that all of it shows.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    Frame().resize(screen.width() / 2, screen.height() / 2);
    Frame().move(screen.right() - Frame().frameGeometry().width() - 10,
                 screen.bottom() - Frame().frameGeometry().height() - 10);
    QApplication::processEvents();
    ASSERT_TRUE(screen.contains(Frame().frameGeometry()));
    Frame().setMinimumSize(Frame().width() + 100, Frame().height() + 60);
    QApplication::processEvents();
    EXPECT_TRUE(screen.contains(Frame().frameGeometry())) << "the window sticks out";
    Frame().setMinimumSize(0, 0);
}

TEST_F(App_MainWindow, ADroppedPhotoOpensAndADroppedMaskLoadsAsItsScribbles)
{
    const std::string photo = (m_dir / "dropped.png").string();
    WriteImage(photo, MakePhoto(64, 48));
    Drop(&Frame(), {photo});
    ASSERT_TRUE(View().Session().IsOpen());
    EXPECT_EQ(View().Session().Width(), 64);

    // A mask of the photo's size, mostly black: the scribbles, and the document's file.
    cv::Mat mask(48, 64, CV_8UC3, cv::Scalar::all(0));
    cv::line(mask, {2, 2}, {40, 20}, cv::Scalar(0, 0, 255), 3);
    const std::string maskPath = (m_dir / "dropped-mask.png").string();
    WriteImage(maskPath, mask);
    Drop(Frame().PicturePane(Pane::Canvas), {maskPath});
    EXPECT_EQ(CountDifferences(View().Session().Scribble(), mask), 0);
    EXPECT_EQ(Frame().windowTitle(), "dropped.png (dropped-mask.png)[*] - Mirel");

    // Another photo of the same size is a photo; the changed scribbles are asked about first.
    DragOnCanvas({{30, 30}, {50, 40}});
    const std::string other = (m_dir / "other.png").string();
    WriteImage(other, MakePhoto(64, 48) + cv::Scalar::all(5));
    m_dialogs.PushSaveChoice(SaveChoice::Cancel);
    Drop(Frame().Dock(Pane::Original), {other});
    EXPECT_EQ(m_dialogs.SaveChangesPrompts().size(), 1u);
    EXPECT_EQ(View().Session().History().GetUndoList().size(), 2u) << "kept the scribbles";
    m_dialogs.PushSaveChoice(SaveChoice::Discard);
    Drop(&Frame(), {other});
    EXPECT_TRUE(View().Session().History().GetUndoList().empty()) << "the other photo is open";
    EXPECT_EQ(Frame().windowTitle(), "other.png[*] - Mirel") << "the mask was the first photo's";

    // A file that is no image is named with the reason.
    const std::string notes = (m_dir / "notes.txt").string();
    std::ofstream(notes) << "not a picture";
    Drop(&Frame(), {notes});
    ASSERT_EQ(m_dialogs.Errors().size(), 1u);
    EXPECT_NE(m_dialogs.Errors()[0].find(notes), std::string::npos);
}

TEST_F(App_MainWindow, ADoubleClickOnTheCanvasErasesOnce)
{
    OpenPhoto(MakePhoto(96, 64));
    Trigger(ID_ERASER_3);
    CPictureWidget* canvas = Picture(Pane::Canvas);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(40, 30));
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, QPoint(40, 30));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_EQ(View().Session().History().GetUndoList().size(), 1u);
}

TEST_F(App_MainWindow, ViewMenuTogglesBothToolbarsAndTheStatusBar)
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

TEST_F(App_MainWindow, TheToolChecksFollowTheViewAlsoWhenTheCheckedToolIsChosenAgain)
{
    ASSERT_TRUE(Action(ID_LINE_3)->isChecked());
    Trigger(ID_LINE_3);
    EXPECT_TRUE(Action(ID_LINE_3)->isChecked());
    Trigger(ID_ERASER_5);
    EXPECT_FALSE(Action(ID_LINE_3)->isChecked());
    EXPECT_TRUE(Action(ID_ERASER_5)->isChecked());
    EXPECT_EQ(Frame().StatusPanel()->ToolSizeLabel()->text(), "5 pixels");
}

// A newcomer's first help: the empty canvas says how to begin, and Help > Quick Start (F1) gives
// the five steps with the keys the commands have.
TEST_F(App_MainWindow, TheEmptyWindowSaysHowToBeginAndHelpHasAQuickStart)
{
    Frame().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
    QLabel* hint = Frame().PicturePane(Pane::Canvas)->Hint();
    EXPECT_TRUE(hint->isVisible());
    EXPECT_TRUE(hint->text().contains("Open Image (Ctrl+O)")) << hint->text().toStdString();
    EXPECT_TRUE(hint->text().contains("drop one here"));
    OpenPhoto(MakePhoto(64, 48));
    EXPECT_FALSE(hint->isVisible()) << "gone with a photo";
    Trigger(ID_CLOSE_IMAGE);
    EXPECT_TRUE(hint->isVisible()) << "back with none";

    EXPECT_EQ(Action(ID_QUICK_START)->shortcut(), QKeySequence("F1"));
    Trigger(ID_QUICK_START);
    ASSERT_NE(m_app->QuickStart(), nullptr);
    EXPECT_TRUE(m_app->QuickStart()->isVisible());
    EXPECT_FALSE(m_app->QuickStart()->isModal()) << "it may stay open beside the work";
    const QString steps = m_app->QuickStart()->Steps()->text();
    EXPECT_EQ(steps.count("<li>"), 5);
    for (const char* key :
         {"Ctrl+O", "<b>I</b>", "<b>B</b>", "<b>]</b>", "<b>[</b>", "<b>E</b>", "Ctrl+Z",
          "Ctrl+Return", "Ctrl+Shift+Return", "<b>R</b>", "Ctrl+E", "Ctrl+S"})
        EXPECT_TRUE(steps.contains(key)) << key;
    Trigger(ID_QUICK_START);
    EXPECT_EQ(Frame().findChildren<CQuickStart*>().size(), 1) << "one window";
}

TEST_F(App_MainWindow, AboutBoxShowsVersionAuthorAndCopyright)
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

TEST_F(App_MainWindow, AboutCommandShowsTheBoxModallyUntilOk)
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
