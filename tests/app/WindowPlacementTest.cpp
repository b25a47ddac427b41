#include "Morvi_Comic/App/MorviComicApp.h"
#include "Morvi_Comic/App/WindowPlacement.h"
#include "MorviKit/Session/InMemoryKeychainService.h"
#include "ShellTestSupport.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace morvi {
namespace {

TEST(WindowPlacement, PlatformsWithoutAWindowManagerGetTheWholeScreen)
{
    for (const char* bare : { "vnc", "linuxfb", "eglfs", "offscreen" })
        EXPECT_FALSE(WindowPlacement::hasWindowManager(QString::fromLatin1(bare))) << bare;
    for (const char* desktop : { "xcb", "wayland", "windows", "cocoa" })
        EXPECT_TRUE(WindowPlacement::hasWindowManager(QString::fromLatin1(desktop))) << desktop;
}

TEST(WindowPlacement, InitialGeometry)
{
    const QRect hd(0, 0, 1920, 1080);
    const QRect hdFree(0, 32, 1920, 1048); // a top panel
    const QRect small(0, 0, 1024, 600);
    struct Case {
        const char* name;
        bool windowManager;
        QRect screen, available;
        std::optional<QSize> saved;
        QRect expected;
    } cases[] = {
        { "no window manager: the screen, whatever was saved", false, QRect(0, 0, 1280, 800), QRect(0, 0, 1280, 800),
            QSize(900, 700), QRect(0, 0, 1280, 800) },
        { "a second screen to the right", false, QRect(1920, 0, 1280, 800), QRect(1920, 0, 1280, 800), std::nullopt,
            QRect(1920, 0, 1280, 800) },
        { "desktop, nothing saved: the wide layout, centred in the free area", true, hd, hdFree, std::nullopt,
            QRect(370, 146, 1180, 820) },
        { "desktop, a small screen: nine tenths of it", true, small, small, std::nullopt, QRect(51, 30, 922, 540) },
        { "desktop, the saved size", true, hd, hdFree, QSize(900, 700), QRect(510, 206, 900, 700) },
        { "desktop, a saved size larger than the screen now is", true, small, small, QSize(1600, 1000), small },
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowPlacement::initialGeometry(c.windowManager, c.screen, c.available, c.saved), c.expected) << c.name;
}

std::unique_ptr<MorviComicApp> openApp(const QString& settingsFile, const QString& platform)
{
    MorviComicApp::Options options;
    options.keychain = std::make_unique<InMemoryKeychainService>();
    options.userDefaults = std::make_unique<SettingsUserDefaults>(settingsFile);
    options.platformName = platform;
    auto app = std::make_unique<MorviComicApp>(test::testConfiguration(), std::move(options));
    if (!app->load())
        return nullptr;
    return app;
}

TEST(WindowPlacement, ADesktopWindowReopensAtTheSizeTheReaderLeftIt)
{
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("settings.ini"));
    {
        auto app = openApp(settings, QStringLiteral("xcb"));
        ASSERT_TRUE(app);
        QQuickWindow* window = app->window();
        const QRect available = window->screen()->availableGeometry();
        EXPECT_LE(window->width(), available.width());
        EXPECT_LE(window->height(), available.height());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // As a window manager does when the reader drags the border: the new size reaches the
        // window as an event from the platform, not at the call. size() reads the platform window
        // at once, so it is the height's change signal that says the event has arrived.
        QSignalSpy resized(window, &QWindow::heightChanged);
        window->resize(700, 520);
        ASSERT_TRUE(resized.wait());
        ASSERT_EQ(window->size(), QSize(700, 520));
    }
    auto app = openApp(settings, QStringLiteral("xcb"));
    ASSERT_TRUE(app);
    EXPECT_EQ(app->window()->size(), QSize(700, 520));
}

// "The screen" is what the viewer sees: the window with whatever frame it has covers the screen
// exactly, and its content is that same rectangle because nothing draws a frame here.
TEST(WindowPlacement, WithoutAWindowManagerTheWindowIsTheScreenAndNothingIsKept)
{
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("settings.ini"));
    auto app = openApp(settings, QStringLiteral("vnc"));
    ASSERT_TRUE(app);
    QQuickWindow* window = app->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QRect screen = window->screen()->geometry();
    EXPECT_EQ(window->frameGeometry(), screen);
    EXPECT_EQ(window->geometry(), screen);
    QSignalSpy resized(window, &QWindow::heightChanged);
    window->resize(500, 500);
    ASSERT_TRUE(resized.wait());
    EXPECT_FALSE(SettingsUserDefaults(settings).value(WindowPlacement::sizeKey).has_value());
}

} // namespace
} // namespace morvi
