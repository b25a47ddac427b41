#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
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

TEST(AppSmoke, OnVncTheWindowIsTheWholeScreen)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();

    QProcessEnvironment env = appEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("vnc:size=1280x800:port=%1").arg(port));
    env.remove(QStringLiteral("QT_QUICK_BACKEND"));
    QByteArray out, err;
    ASSERT_EQ(runApp(env, &out, &err), 0) << err.constData();
    EXPECT_TRUE(out.contains("window 1280x800+0+0 on screen 1280x800+0+0"))
        << "no black bands around the window: " << out.constData();
}

/// The local addresses (as /proc/net/tcp writes them, e.g. "0100007F") listening on `port`.
QStringList listeningAddresses(quint16 port)
{
    QStringList addresses;
    const QString portHex = QStringLiteral("%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    for (const char* table : { "/proc/net/tcp", "/proc/net/tcp6" }) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine(); // the heading
        while (!file.atEnd()) {
            const QStringList fields = QString::fromLatin1(file.readLine()).simplified().split(QLatin1Char(' '));
            if (fields.size() < 4 || fields.at(3) != QLatin1String("0A")) // LISTEN
                continue;
            const QStringList local = fields.at(1).split(QLatin1Char(':'));
            if (local.size() == 2 && local.at(1) == portHex)
                addresses.append(local.at(0));
        }
    }
    return addresses;
}

/// Starts morvi-comic itself on Qt's VNC platform and waits until its event loop runs (it then
/// says where the window is); the port it listens on.
quint16 startOnVnc(QProcess& app)
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = probe.serverPort();
    probe.close();

    QProcessEnvironment env = appEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("vnc:size=800x600:port=%1").arg(port));
    env.remove(QStringLiteral("QT_QUICK_BACKEND"));
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(MORVI_BIN_DIR "/morvi-comic"), {});
    const QByteArray announced = QStringLiteral("VNC platform at 127.0.0.1:%1 ").arg(port).toLatin1();
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    while (!out.contains(announced) && app.state() != QProcess::NotRunning && clock.elapsed() < 60000) {
        app.waitForReadyRead(200);
        out += app.readAllStandardOutput();
    }
    if (!out.contains(announced)) {
        ADD_FAILURE() << "the app did not start: " << out.constData() << app.readAllStandardError().constData();
        return 0;
    }
    return port;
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

TEST(AppSmoke, WithoutADisplayItRunsOnVncOnLoopbackOnly)
{
    QProcess app;
    const quint16 port = startOnVnc(app);
    ASSERT_NE(port, 0);

    EXPECT_EQ(listeningAddresses(port), QStringList { QStringLiteral("0100007F") })
        << "the window must not be reachable from the network";
    QTcpSocket viewer;
    viewer.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(viewer.waitForConnected(10000));
    ASSERT_TRUE(viewer.waitForReadyRead(10000));
    EXPECT_TRUE(viewer.readAll().startsWith("RFB ")) << "a VNC viewer is greeted";
    viewer.disconnectFromHost();

    expectCleanEndOn(app, SIGTERM);
}

TEST(AppSmoke, StoppedBySignalItQuitsAsWhenItsWindowCloses)
{
    for (const int signal : { SIGTERM, SIGINT }) {
        QProcess app;
        ASSERT_NE(startOnVnc(app), 0);
        expectCleanEndOn(app, signal);
    }
}

} // namespace
