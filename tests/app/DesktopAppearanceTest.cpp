// "System" and the desktop's light/dark preference: the settings portal's answer and its changes,
// from a stand-in portal on a private bus of the test's own (the suite's session bus is shared by
// tests running at once, and the app's own tests must not see a dark desktop of this one's).
#include "MorviKit/Core/UserDefaults.h"
#include "MorviUI/DesktopColorScheme.h"
#include "MorviUI/MorviColors.h"
#include "Morvi_Comic/App/AppAppearance.h"
#include "Morvi_Comic/App/LocaleManager.h"
#include "Morvi_Comic/App/ThemeManager.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace morvi;

namespace {

// The portal's Settings interface as xdg-desktop-portal serves it: ReadOne from version 2 on, Read
// (its answer wrapped in one more variant) before that.
class StandInPortal final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    uint colorScheme = 0;
    bool hasReadOne = true;

public Q_SLOTS:
    QDBusVariant ReadOne(const QString& group, const QString& key)
    {
        if (!hasReadOne) {
            sendErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method ReadOne"));
            return {};
        }
        return answer(group, key);
    }
    QDBusVariant Read(const QString& group, const QString& key)
    {
        return QDBusVariant(QVariant::fromValue(answer(group, key)));
    }

private:
    QDBusVariant answer(const QString& group, const QString& key)
    {
        if (group != DesktopColorScheme::appearanceNamespace || key != DesktopColorScheme::colorSchemeKey)
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("Requested setting not found"));
        return QDBusVariant(colorScheme);
    }
};

// A bus of the test's own (dbus-daemon with a minimal configuration: no service is activated on
// it), the app's connection to it, and the stand-in portal's connection, which owns the portal's name.
class DesktopAppearanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("<busconfig><type>session</type><listen>unix:dir=%1</listen>"
            "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
            "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>").arg(m_dir.path()).toUtf8());
        file.close();
        m_daemon.start(QStringLiteral("dbus-daemon"),
            { QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--print-address=1") });
        ASSERT_TRUE(m_daemon.waitForStarted()) << "dbus-daemon (package dbus) is needed";
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_daemon.canReadLine(); }, 10000));
        m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
        m_app = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_address, QStringLiteral("morvi-app")));
        ASSERT_TRUE(m_app->isConnected()) << qPrintable(m_app->lastError().message());
    }

    void TearDown() override
    {
        m_app.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("morvi-app"));
        QDBusConnection::disconnectFromBus(QStringLiteral("morvi-portal"));
        m_daemon.terminate();
        m_daemon.waitForFinished();
        MorviColors::instance()->setSystemDarkProbe(nullptr);
        MorviColors::instance()->setThemeMode(MorviColors::ThemeMode::Light);
    }

    void startPortal()
    {
        QDBusConnection portal = QDBusConnection::connectToBus(m_address, QStringLiteral("morvi-portal"));
        ASSERT_TRUE(portal.isConnected());
        ASSERT_TRUE(portal.registerObject(DesktopColorScheme::portalPath, &m_portal, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(portal.registerService(DesktopColorScheme::portalService));
    }

    void announce(uint colorScheme)
    {
        m_portal.colorScheme = colorScheme;
        QDBusMessage signal = QDBusMessage::createSignal(DesktopColorScheme::portalPath,
            DesktopColorScheme::settingsInterface, QStringLiteral("SettingChanged"));
        signal << DesktopColorScheme::appearanceNamespace << DesktopColorScheme::colorSchemeKey
               << QVariant::fromValue(QDBusVariant(colorScheme));
        ASSERT_TRUE(QDBusConnection(QStringLiteral("morvi-portal")).send(signal));
    }

    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    std::unique_ptr<QDBusConnection> m_app;
    StandInPortal m_portal;
};

bool g_paletteDark = false;
bool fakePaletteDark() { return g_paletteDark; }

} // namespace

TEST(DesktopColorSchemeValue, OnlyTheTwoStatedPreferencesCount)
{
    const struct {
        const char* name;
        QVariant value;
        std::optional<bool> dark;
    } cases[] = {
        { "prefer dark", QVariant::fromValue(1u), true },
        { "prefer light", QVariant::fromValue(2u), false },
        { "no preference", QVariant::fromValue(0u), std::nullopt },
        { "a value of a later version", QVariant::fromValue(3u), std::nullopt },
        { "the right number as the wrong type", QVariant::fromValue(1), std::nullopt },
        { "wrapped as Read answers", QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(1u)))), true },
        { "text", QVariant(QStringLiteral("dark")), std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DesktopColorScheme::fromPortalValue(c.value), c.dark);
    }
}

// Both generations of the portal: ReadOne, and Read where ReadOne is unknown.
TEST_F(DesktopAppearanceTest, TheFirstAnswerComesFromEitherKindOfPortal)
{
    for (const bool hasReadOne : { true, false }) {
        SCOPED_TRACE(hasReadOne ? "ReadOne" : "Read");
        m_portal.hasReadOne = hasReadOne;
        m_portal.colorScheme = 1;
        startPortal();
        DesktopColorScheme scheme(*m_app);
        EXPECT_FALSE(scheme.prefersDark().has_value()) << "the answer comes later, start-up never waits for it";
        EXPECT_TRUE(QTest::qWaitFor([&] { return scheme.prefersDark().has_value(); }, 10000));
        EXPECT_EQ(scheme.prefersDark(), true);
        QDBusConnection(QStringLiteral("morvi-portal")).unregisterService(DesktopColorScheme::portalService);
        QDBusConnection::disconnectFromBus(QStringLiteral("morvi-portal"));
    }
}

// The app as it runs: "System" follows the desktop live, a chosen mode outranks it, and where the
// desktop states nothing (or no portal answers) the palette decides.
TEST_F(DesktopAppearanceTest, SystemFollowsTheDesktopLiveAndThePaletteWhereItSaysNothing)
{
    // The palette says dark until the desktop's light has been heard.
    g_paletteDark = true;
    auto* colors = MorviColors::instance();
    colors->setSystemDarkProbe(&fakePaletteDark);
    InMemoryUserDefaults defaults;
    ThemeManager theme(defaults);
    LocaleManager locale(defaults, [] { return QLocale(QLocale::English); });
    {
        // No portal on the bus: the palette, dark here, decides, and a portal that starts later is heard.
        AppAppearance appearance(theme, locale);
        appearance.followDesktop(*m_app);
        EXPECT_TRUE(colors->isDark());
        startPortal();
        announce(2);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !colors->isDark(); }, 10000)) << "the desktop's light outranks the palette";
        g_paletteDark = false;
    }
    EXPECT_FALSE(colors->isDark()) << "with the appearance gone, the palette is back in charge";

    m_portal.colorScheme = 1;
    AppAppearance appearance(theme, locale);
    appearance.followDesktop(*m_app);
    EXPECT_TRUE(QTest::qWaitFor([&] { return colors->isDark(); }, 10000)) << "the portal answers dark";

    announce(2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !colors->isDark(); }, 10000)) << "the desktop turned light";

    theme.setMode(ThemeManager::Mode::Dark);
    EXPECT_TRUE(colors->isDark());
    announce(2);
    announce(1);
    theme.setMode(ThemeManager::Mode::Light);
    EXPECT_FALSE(colors->isDark()) << "a chosen mode outranks the desktop";

    theme.setMode(ThemeManager::Mode::System);
    EXPECT_TRUE(QTest::qWaitFor([&] { return colors->isDark(); }, 10000)) << "back on System, the desktop's dark holds";

    announce(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !colors->isDark(); }, 10000)) << "no preference: the palette's light";
}

#include "DesktopAppearanceTest.moc"
