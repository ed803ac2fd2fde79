// A seeded storm of user events over every pane of the workbench: presses, moves with and
// without the button, releases, double clicks, keys, commands, real modal dialogs opened in the
// middle of a drag and cancelled, panes closed and brought back, the layout switched. Whatever
// comes, nothing crashes, no scribble changes while the button is up, and undoing every step gives
// back the mask from before the storm.

#include <deque>
#include <random>
#include <sstream>

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QTimer>

#include "tests/app/AppFixture.h"

namespace
{
// Dialogs as a user who cancels every one: each is a real modal dialog, so that opening it takes
// the mouse from the window under a drag as a file dialog would.
class CCancellingDialogs : public CDialogs
{
public:
    bool GetOpenFileName(const FileRequest&, std::string*) override { return ShowAndCancel(); }
    bool GetSaveFileName(const FileRequest&, std::string*) override { return ShowAndCancel(); }
    bool ChooseColor(Colour*, Colour*) override { return ShowAndCancel(); }
    void ShowError(const QString& text) override
    {
        m_errors.push_back(text.toStdString());
        ShowAndCancel();
    }
    SaveChoice AskSaveChanges(const QString&) override
    {
        ShowAndCancel();
        return SaveChoice::Cancel;
    }
    bool Confirm(const QString&, const QString&) override { return ShowAndCancel(); }

    std::vector<std::string> m_errors;
    int m_nShown = 0;

private:
    bool ShowAndCancel()
    {
        ++m_nShown;
        QDialog dialog(QApplication::activeWindow());
        QTimer::singleShot(0, &dialog, &QDialog::reject);
        dialog.exec();
        return false;
    }
};

// The commands a storm may give: everything but those that end the history (Clear, Close, a
// mask load) or the program (Exit), and the undo and redo that the keys give.
const unsigned kStormCommands[] = {
    ID_LINE_1,       ID_LINE_3,        ID_LINE_7,      ID_LINE_2,         ID_LINE_3,
    ID_ERASER_1,     ID_ERASER_9,      ID_ZOOM_IN,     ID_ZOOM_OUT,       ID_SHOW_MASK,
    ID_SOLVE_FAST,   ID_SELECT_REGION, ID_SAVE_RESULT, ID_SAVE_SCRIBBLED, ID_PALETTE,
    ID_FILE_SAVE_AS, ID_FILE_OPEN,
};

class App_Storm : public AppTest, public testing::WithParamInterface<unsigned>
{
protected:
    void SendMouse(QWidget* window, QEvent::Type type, QPoint point, bool leftHeld)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(point), window->mapToGlobal(QPointF(point)), button,
                          leftHeld ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(window, &event);
    }

    void Log(const std::string& line)
    {
        m_log.push_back(line);
        if (m_log.size() > 12)
            m_log.pop_front();
    }

    std::string LastEvents() const
    {
        std::ostringstream out;
        for (const std::string& line : m_log)
            out << "\n  " << line;
        return out.str();
    }

    std::deque<std::string> m_log;
};
} // namespace

TEST_P(App_Storm, NoCrashNoPhantomPaintAndUndoGivesBackTheMask)
{
    std::mt19937 random(GetParam());
    const auto pick = [&random](int n)
    { return std::uniform_int_distribution<int>(0, n - 1)(random); };

    Start();
    OpenPhoto(MakePhoto(64, 48));
    CCancellingDialogs dialogs;
    m_app->Services().SetDialogs(&dialogs);
    const cv::Mat before = View().Session().Scribble().clone();
    using Pane = CMirelView::Pane;
    const Pane panes[] = {Pane::Canvas, Pane::Canvas, Pane::Canvas, Pane::Original, Pane::Result};
    const auto nameOf = [this](QWidget* picture)
    {
        for (const Pane pane : {Pane::Canvas, Pane::Original, Pane::Result})
            if (Picture(pane) == picture)
                return Frame().PicturePane(pane)->accessibleName().toStdString();
        return std::string("?");
    };

    bool held = false; // the user's finger on the left button
    QWidget* pressedIn = nullptr;
    // Every event records at most one edit: below the history's cap, every step can be undone.
    constexpr int kEvents = 900;
    for (int i = 0; i < kEvents; ++i)
    {
        const Pane pane = panes[pick(5)];
        QWidget* window = Picture(pane);
        const QPoint point(pick(80) - 8, pick(64) - 8); // past the picture's edges too
        const cv::Mat mask = View().Session().Scribble().clone();
        const int dialogsBefore = dialogs.m_nShown;
        bool mustNotPaint = false;
        std::ostringstream what;
        switch (pick(12))
        {
        case 0:
        case 1:
            if (held)
                break;
            what << "press in " << nameOf(window);
            held = true;
            pressedIn = window;
            SendMouse(window, QEvent::MouseButtonPress, point, true);
            break;
        case 2:
        case 3:
        case 4:
            // During a drag the moves go to the window that took the press.
            window = held && pressedIn ? pressedIn : window;
            what << "move " << (held ? "held" : "free") << " in " << nameOf(window);
            mustNotPaint = !held;
            SendMouse(window, QEvent::MouseMove, point, held);
            break;
        case 5:
            if (!held)
                break;
            what << "release";
            held = false;
            mustNotPaint = true;
            SendMouse(pressedIn ? pressedIn : window, QEvent::MouseButtonRelease, point, false);
            break;
        case 6:
            if (held)
                break;
            what << "double click in " << nameOf(window);
            SendMouse(window, QEvent::MouseButtonPress, point, true);
            SendMouse(window, QEvent::MouseButtonRelease, point, false);
            SendMouse(window, QEvent::MouseButtonDblClick, point, true);
            SendMouse(window, QEvent::MouseButtonRelease, point, false);
            break;
        case 7:
        {
            const int key = pick(3);
            what << (key == 0   ? "Ctrl+Z"
                     : key == 1 ? "Ctrl+O"
                                : "Ctrl+S")
                 << (held ? " during a drag" : "");
            QTest::keyClick(window,
                            key == 0   ? Qt::Key_Z
                            : key == 1 ? Qt::Key_O
                                       : Qt::Key_S,
                            Qt::ControlModifier);
            break;
        }
        case 8:
        {
            const unsigned id = kStormCommands[pick(std::size(kStormCommands))];
            QApplication::processEvents();
            if (!Action(id)->isEnabled())
                break;
            what << "command " << id << (held ? " during a drag" : "");
            Action(id)->trigger();
            break;
        }
        case 9:
            what << "redo";
            QApplication::processEvents();
            if (Action(ID_REDO_OPERATION)->isEnabled())
                Action(ID_REDO_OPERATION)->trigger();
            break;
        case 10:
            // A pane closed (docked, the canvas cannot be; separate, every window can), or once
            // in a while the layout switched.
            what << (pick(8) ? "close " + nameOf(window) : std::string("switch the layout"))
                 << (held ? " during a drag" : "");
            mustNotPaint = true;
            if (what.str().rfind("switch", 0) == 0)
                Frame().SetSeparateWindows(!Frame().SeparateWindows());
            else
                Frame().SetPaneShown(pane, false);
            break;
        case 11:
            what << "bring back " << nameOf(window);
            mustNotPaint = true;
            Frame().ShowPane(pane);
            break;
        }
        if (what.str().empty())
            continue;
        // A dialog that opened in the middle of a drag, or the window closed under it: the user
        // may let go of the button there, and the window never hears of it.
        if (held && (dialogs.m_nShown != dialogsBefore || !pressedIn->isVisible()) && pick(2))
        {
            held = false;
            what << ", let go elsewhere";
        }
        Log(what.str());
        ASSERT_TRUE(View().Session().IsOpen()) << "the image was closed by" << LastEvents();
        if (mustNotPaint)
        {
            ASSERT_EQ(cv::norm(mask, View().Session().Scribble(), cv::NORM_INF), 0)
                << "the mask changed with the button up, after" << LastEvents();
        }
    }
    if (held)
        SendMouse(pressedIn, QEvent::MouseButtonRelease, QPoint(0, 0), false);
    QApplication::processEvents();

    // One step per drag that painted.
    EXPECT_GT(View().Session().History().GetUndoList().size(), 5u) << "the storm hardly painted";
    while (View().Session().History().CanUndo())
        View().OnUndo();
    EXPECT_EQ(cv::norm(before, View().Session().Scribble(), cv::NORM_INF), 0)
        << "undoing every step did not give back the mask from before the storm";
    EXPECT_GT(dialogs.m_nShown, 0) << "the storm opened no dialog";
    m_app->Services().SetDialogs(&m_dialogs);
}

INSTANTIATE_TEST_SUITE_P(Seeds, App_Storm, testing::Values(1u, 2u, 3u, 4u),
                         [](const testing::TestParamInfo<unsigned>& info)
                         { return "Seed" + std::to_string(info.param); });
