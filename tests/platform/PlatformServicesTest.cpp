// The view's platform services on Qt: settings under "Mirel", the clock, the screen in device
// pixels, replaceable dialogs.

#include <chrono>
#include <thread>

#include <QDirIterator>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/QtPlatformServices.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedDialogs.h"

namespace
{
class Platform_Services : public ::testing::Test
{
protected:
    CQtPlatformServices m_services;
};

// Each test gets its own empty settings folder.
class Platform_ServicesSettings : public Platform_Services
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    }
    QTemporaryDir m_dir;
};

TEST_F(Platform_ServicesSettings, IntegersPersistInMirelsOwnFile)
{
    EXPECT_EQ(m_services.GetProfileInt("Custom Color", "Color3", -7), -7) << "missing: default";
    m_services.WriteProfileInt("Custom Color", "Color3", 0x123456);
    m_services.WriteProfileInt("Custom Color", "Color4", -1);

    CQtPlatformServices later; // as after a restart
    EXPECT_EQ(later.GetProfileInt("Custom Color", "Color3", 0), 0x123456);
    EXPECT_EQ(later.GetProfileInt("Custom Color", "Color4", 0), -1);
    EXPECT_EQ(later.GetProfileInt("Custom Color", "Color5", 42), 42);
    EXPECT_EQ(later.GetProfileInt("Other Section", "Color3", 9), 9);

    QSettings settings("Mirel", "Mirel");
    EXPECT_EQ(settings.value("Custom Color/Color3").toInt(), 0x123456);
    settings.setValue("Custom Color/Color6", "not a number");
    settings.sync();
    EXPECT_EQ(later.GetProfileInt("Custom Color", "Color6", 5), 5) << "no integer: default";

    bool inTempDir = false;
    for (QDirIterator it(m_dir.path(), QDirIterator::Subdirectories); it.hasNext();)
        if (it.next().endsWith("Mirel/Mirel.conf"))
            inTempDir = true;
    EXPECT_TRUE(inTempDir) << "the settings are Mirel/Mirel.conf in the settings folder";
}

TEST_F(Platform_Services, DialogsCanBeReplaced)
{
    CScriptedDialogs scripted;
    CQtPlatformServices services(&scripted);
    EXPECT_EQ(&services.Dialogs(), &scripted);
    services.SetDialogs(nullptr);
    EXPECT_EQ(&services.Dialogs(), &services.QtDialogs());
    services.SetDialogs(&scripted);
    EXPECT_EQ(&services.Dialogs(), &scripted);
}

TEST_F(Platform_Services, ClockIsSteadyMilliseconds)
{
    const std::uint32_t start = m_services.TimeGetTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const std::uint32_t end = m_services.TimeGetTime();
    EXPECT_GE(static_cast<std::uint32_t>(end - start), 29u);
    CQtPlatformServices other;
    EXPECT_GE(static_cast<std::uint32_t>(other.TimeGetTime() - start), 29u)
        << "every instance reads the same clock";
}

// The pictures are fitted in device pixels: at a scale factor of 2 the screen has twice the
// pixels of its logical size.
TEST_F(Platform_Services, TheScreenIsMeasuredInDevicePixels)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QSize expected =
        (QSizeF(screen->availableGeometry().size()) * screen->devicePixelRatio()).toSize();
    EXPECT_EQ(m_services.AvailableScreenPixels(), expected);
    QWidget window;
    m_services.SetMainWindow(&window);
    EXPECT_EQ(m_services.AvailableScreenPixels(), expected);
    if (qEnvironmentVariable("QT_SCALE_FACTOR") == "2")
    {
        EXPECT_EQ(expected, screen->availableGeometry().size() * 2);
    }
}
} // namespace
