#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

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
    app.start(QStringLiteral(MORVI_BIN_DIR "/morvi-comic"), { QStringLiteral("--smoke-test") });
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

TEST(AppSmoke, AMissingSettingStopsStartUpNamingIt)
{
    QProcessEnvironment env = appEnvironment();
    env.remove(QStringLiteral("MORVI_API_KEY"));
    QByteArray out, err;
    EXPECT_EQ(runApp(env, &out, &err), 2);
    EXPECT_TRUE(err.contains("api_key")) << err.constData();
    EXPECT_FALSE(out.contains("window-shown"));
}

} // namespace
