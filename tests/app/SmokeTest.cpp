#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <csignal>

namespace {

QProcessEnvironment appEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("MORVI_CONFIG"), QStringLiteral("/nonexistent/morvi.json"));
    env.insert(QStringLiteral("MORVI_API_BASE_URL"), QStringLiteral("http://127.0.0.1:9"));
    env.insert(QStringLiteral("MORVI_API_KEY"), QStringLiteral("smoke"));
    env.insert(QStringLiteral("MORVI_SIGNING_KEY_HEX"), QString::fromLatin1(QByteArray(64, 'k').toHex()));
    env.insert(QStringLiteral("MORVI_KEYCHAIN_SERVICE"), QStringLiteral("morvi.smoke"));
    env.insert(QStringLiteral("MORVI_AD_HOST"), QStringLiteral("http://127.0.0.1:9"));
    env.insert(QStringLiteral("MORVI_SHARE_HOST"), QStringLiteral("https://share.example.com"));
    return env;
}

int runApp(const QProcessEnvironment& env, QByteArray* out, QByteArray* err)
{
    QProcess app;
    app.setProcessEnvironment(env);
    // The app as morvi-comic starts it, with the probe that reports its first frame and quits.
    app.start(QStringLiteral(MORVI_BIN_DIR "/morvi-comic-probe"), { QStringLiteral("--smoke-test") });
    if (!app.waitForFinished(60000)) {
        app.kill();
        app.waitForFinished();
        return -1;
    }
    *out = app.readAllStandardOutput();
    *err = app.readAllStandardError();
    return app.exitStatus() == QProcess::NormalExit ? app.exitCode() : -2;
}

TEST(AppSmoke, StartsShowsItsWindowAndQuitsCleanly)
{
    QByteArray out, err;
    EXPECT_EQ(runApp(appEnvironment(), &out, &err), 0) << err.constData();
    EXPECT_TRUE(out.contains("window-shown")) << out.constData() << err.constData();
    // The window carries the app's mark at the sizes a window manager and a task switcher show
    // (without it _NET_WM_ICON is absent and the desktop draws a generic one).
    EXPECT_TRUE(out.contains("window-icon 16 24 32 48 64 128\n")) << out.constData();
}

// Started from the desktop's menu nobody sees the terminal: the window itself says what is missing,
// where the settings file is and which variables override it, in the reader's language.
TEST(AppSmoke, AMissingSettingStopsStartUpNamingItInAWindow)
{
    struct Case {
        const char* lang;
        const char* heading;
    };
    for (const Case& c : { Case { "C.UTF-8", "Morvi Comic needs a service to connect to" },
             Case { "zh_CN.UTF-8", "Morvi 漫画需要连接到服务" }, Case { "zh_TW.UTF-8", "Morvi 漫畫需要連線到服務" } }) {
        SCOPED_TRACE(c.lang);
        QProcessEnvironment env = appEnvironment();
        env.remove(QStringLiteral("MORVI_API_KEY"));
        env.insert(QStringLiteral("LANG"), QLatin1String(c.lang));
        env.remove(QStringLiteral("LC_ALL"));
        env.remove(QStringLiteral("LANGUAGE"));
        QByteArray out, err;
        EXPECT_EQ(runApp(env, &out, &err), 2);
        EXPECT_TRUE(err.contains("api_key")) << err.constData();
        EXPECT_FALSE(out.contains("\nwindow-shown")) << "the app's own window must not open";
        EXPECT_TRUE(out.contains("configuration-window-shown")) << out.constData() << err.constData();
        const QString shown = QString::fromUtf8(out);
        EXPECT_TRUE(shown.contains(QStringLiteral("text: %1").arg(QString::fromUtf8(c.heading)))) << out.constData();
        EXPECT_TRUE(shown.contains(QStringLiteral("Setting 'api_key' is missing"))) << out.constData();
        EXPECT_TRUE(shown.contains(QStringLiteral("text: /nonexistent/morvi.json"))) << out.constData();
        EXPECT_TRUE(shown.contains(QStringLiteral("MORVI_API_BASE_URL\nMORVI_API_KEY\nMORVI_SIGNING_KEY_HEX"))) << out.constData();
    }
}

/// Starts the app with the probe that says when its first frame is on screen and runs on; false
/// when it did not get that far.
bool startShown(QProcess& app)
{
    app.setProcessEnvironment(appEnvironment());
    app.start(QStringLiteral(MORVI_BIN_DIR "/morvi-comic-probe"), { QStringLiteral("--shown") });
    QByteArray out;
    while (!out.contains("window-shown\n") && app.state() != QProcess::NotRunning && app.waitForReadyRead(60000))
        out += app.readAllStandardOutput();
    if (!out.contains("window-shown\n")) {
        ADD_FAILURE() << "the app did not start: " << out.constData() << app.readAllStandardError().constData();
        return false;
    }
    return true;
}

/// Stops the app with `signal` as a session or a script does and expects it to end as when its
/// window closes: its own teardown runs to the end (and, in the sanitizer pass, its leak check).
void expectCleanEndOn(QProcess& app, int signal)
{
    ASSERT_EQ(::kill(pid_t(app.processId()), signal), 0);
    if (!app.waitForFinished(60000)) {
        app.kill();
        app.waitForFinished();
        FAIL() << "the app did not end on signal " << signal;
    }
    const QByteArray err = app.readAllStandardError();
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << "signal " << signal << " ended it on the spot: " << err.constData();
    EXPECT_EQ(app.exitCode(), 0) << err.constData();
}

TEST(AppSmoke, StoppedBySignalItQuitsAsWhenItsWindowCloses)
{
    for (const int signal : { SIGTERM, SIGINT }) {
        QProcess app;
        ASSERT_TRUE(startShown(app));
        expectCleanEndOn(app, signal);
    }
}

} // namespace
