#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <QDirIterator>
#include <QLoggingCategory>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "shell/services/CommandIds.h"
#include "shell/services/QtServices.h"
#include "tests/support/ScriptedDialogs.h"

namespace
{
class Shell_Services : public ::testing::Test
{
protected:
    CQtServices m_services;
};

// Each test gets its own empty settings folder.
class Shell_ServicesSettings : public Shell_Services
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    }
    QTemporaryDir m_dir;
};

TEST_F(Shell_ServicesSettings, IntegersPersistUnderTheApplicationsKey)
{
    EXPECT_EQ(m_services.GetProfileInt("Custom Color", "Color3", -7), -7) << "missing: default";
    m_services.WriteProfileInt("Custom Color", "Color3", 0x123456);
    m_services.WriteProfileInt("Custom Color", "Color4", -1);

    CQtServices later; // as after a restart
    EXPECT_EQ(later.GetProfileInt("Custom Color", "Color3", 0), 0x123456);
    EXPECT_EQ(later.GetProfileInt("Custom Color", "Color4", 0), -1);
    EXPECT_EQ(later.GetProfileInt("Custom Color", "Color5", 42), 42);
    EXPECT_EQ(later.GetProfileInt("Other Section", "Color3", 9), 9);

    QSettings settings("Local AppWizard-Generated Applications", "Mirel");
    EXPECT_EQ(settings.value("Custom Color/Color3").toInt(), 0x123456);
    settings.setValue("Custom Color/Color6", "not a number");
    settings.sync();
    EXPECT_EQ(later.GetProfileInt("Custom Color", "Color6", 5), 5) << "no integer: default";

    bool inTempDir = false;
    for (QDirIterator it(m_dir.path(), QDirIterator::Subdirectories); it.hasNext();)
        if (it.next().contains("Local AppWizard-Generated Applications"))
            inTempDir = true;
    EXPECT_TRUE(inTempDir) << "the settings file lies under the redirected settings folder";
}

struct FilterCase
{
    const char* resource;
    const char* qt;
};

std::ostream& operator<<(std::ostream& out, const FilterCase& c)
{
    return out << '"' << c.resource << '"';
}

class Shell_ServicesFilter : public ::testing::TestWithParam<FilterCase>
{
};

TEST_P(Shell_ServicesFilter, ResourceFilterBecomesQtFilter)
{
    EXPECT_EQ(ConvertFileFilter(GetParam().resource), GetParam().qt);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Shell_ServicesFilter,
    ::testing::Values(FilterCase{"ColorMask (*.bmp)|*.bmp||", "ColorMask (*.bmp)"},
                      FilterCase{"Bitmap (*.bmp)|*.bmp|JPEG (*.jpg)|*.jpg|",
                                 "Bitmap (*.bmp);;JPEG (*.jpg)"},
                      FilterCase{"Image Files (*.bmp;*.jpg)|*.bmp;*.jpg|All Files (*.*)|*.*||",
                                 "Image Files (*.bmp *.jpg);;All Files (*)"},
                      FilterCase{"Text|*.txt|", "Text (*.txt)"}, FilterCase{"|*.png|", "*.png"},
                      FilterCase{"", ""}));

struct SuffixCase
{
    const char* chosenFilter;
    const char* defaultExt;
    const char* expected;
};

std::ostream& operator<<(std::ostream& out, const SuffixCase& c)
{
    return out << '"' << c.chosenFilter << "\" + \"" << c.defaultExt << '"';
}

class Shell_ServicesSuffix : public ::testing::TestWithParam<SuffixCase>
{
};

TEST_P(Shell_ServicesSuffix, ChosenFilterFirstThenTheDefault)
{
    const SuffixCase& c = GetParam();
    EXPECT_EQ(DefaultSuffixFor(c.chosenFilter, c.defaultExt), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Shell_ServicesSuffix,
                         ::testing::Values(SuffixCase{"Bitmap (*.bmp)", ".bmp", "bmp"},
                                           SuffixCase{"JPEG (*.jpg *.jpeg)", "bmp", "jpg"},
                                           SuffixCase{"All Files (*)", ".bmp", "bmp"},
                                           SuffixCase{"Images (*.b?p)", ".png", "png"},
                                           SuffixCase{"", ".bmp", "bmp"},
                                           SuffixCase{"", "", ""}));

class CTarget : public CMessageTarget
{
public:
    explicit CTarget(std::intptr_t answer) : m_answer(answer) {}
    std::intptr_t SendMessage(unsigned message, std::uintptr_t wParam,
                              std::intptr_t lParam) override
    {
        m_received.push_back({message, wParam, lParam});
        return m_answer;
    }
    struct Received
    {
        unsigned message;
        std::uintptr_t wParam;
        std::intptr_t lParam;
    };
    std::vector<Received> m_received;
    std::intptr_t m_answer;
};

TEST_F(Shell_Services, MessagesReachTheirTargetSynchronously)
{
    EXPECT_EQ(m_services.SendToActiveView(WM_CANVAS_ERASE, 1, 2), 0) << "no view: dropped";
    EXPECT_EQ(m_services.SendToMainFrame(WM_FIT_FRAME, 1, 2), 0) << "no frame: dropped";

    CTarget view(11), frame(22);
    m_services.SetActiveView(&view);
    m_services.SetMainFrame(&frame);
    EXPECT_EQ(m_services.SendToActiveView(WM_CANVAS_ERASE, 10, 20), 11);
    EXPECT_EQ(m_services.SendToMainFrame(WM_FIT_FRAME, static_cast<std::uintptr_t>(-40), -7), 22);
    ASSERT_EQ(view.m_received.size(), 1u);
    EXPECT_EQ(view.m_received[0].message, WM_CANVAS_ERASE);
    EXPECT_EQ(view.m_received[0].wParam, 10u);
    EXPECT_EQ(view.m_received[0].lParam, 20);
    ASSERT_EQ(frame.m_received.size(), 1u);
    EXPECT_EQ(static_cast<std::intptr_t>(frame.m_received[0].wParam), -40);
    EXPECT_EQ(frame.m_received[0].lParam, -7);
}

TEST_F(Shell_Services, WithoutAViewWidgetDrawingGoesNowhere)
{
    m_services.InvalidateView(true);
    std::unique_ptr<CDC> dc = m_services.GetViewDC();
    ASSERT_NE(dc, nullptr);
    dc->TextOut(0, 40, "Please wait, processing......");
    const CRect rc = m_services.GetViewClientRect();
    EXPECT_EQ(rc.Width(), 0);
    EXPECT_EQ(rc.Height(), 0);

    {
        CViewWidget widget;
        widget.resize(320, 90);
        m_services.SetViewWidget(&widget);
        EXPECT_EQ(m_services.GetViewClientRect().Width(), 320);
        EXPECT_EQ(m_services.GetViewClientRect().Height(), 90);
    }
    EXPECT_EQ(m_services.GetViewClientRect().Width(), 0) << "a destroyed widget is forgotten";
}

TEST_F(Shell_Services, DialogsCanBeReplaced)
{
    CScriptedDialogs scripted;
    CQtServices services(&scripted);
    EXPECT_EQ(&services.Dialogs(), &scripted);
    services.SetDialogs(nullptr);
    EXPECT_EQ(&services.Dialogs(), &services.QtDialogs());
    services.SetDialogs(&scripted);
    EXPECT_EQ(&services.Dialogs(), &scripted);
}

TEST_F(Shell_Services, ClockIsSteadyMilliseconds)
{
    const std::uint32_t start = m_services.TimeGetTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const std::uint32_t end = m_services.TimeGetTime();
    EXPECT_GE(static_cast<std::uint32_t>(end - start), 29u);
    CQtServices other;
    EXPECT_GE(static_cast<std::uint32_t>(other.TimeGetTime() - start), 29u)
        << "every instance reads the same clock";
}

struct CapturedMessage
{
    std::string category, text;
    QtMsgType type;
};
std::vector<CapturedMessage> g_captured;

void Capture(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    g_captured.push_back({context.category ? context.category : "", text.toStdString(), type});
}

TEST_F(Shell_Services, DebugOutputIsSilentUnlessEnabled)
{
    g_captured.clear();
    const QtMessageHandler previous = qInstallMessageHandler(Capture);
    m_services.OutputDebugString("Create 1 Command\n");
    const size_t silent = g_captured.size();
    QLoggingCategory::setFilterRules("mirel.history.debug=true");
    m_services.OutputDebugString("Create 2 Command\n");
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);

    EXPECT_EQ(silent, 0u);
    ASSERT_EQ(g_captured.size(), 1u);
    EXPECT_EQ(g_captured[0].category, "mirel.history");
    EXPECT_EQ(g_captured[0].text, "Create 2 Command");
    EXPECT_EQ(g_captured[0].type, QtDebugMsg);
}
} // namespace
