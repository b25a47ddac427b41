// The keys the stand-in makes up (API key, signing key, the ad service's port) last across restarts
// on the same data directory, so a client set up for the last run, and its session, keep working.

#include "ServiceHttp.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace morvi::test;

namespace {

QStringList onDataDir(const QString& dir, const QStringList& more = {})
{
    return QStringList { QStringLiteral("--comics"), QStringLiteral("10"), QStringLiteral("--data-dir"), dir,
               QStringLiteral("--demo-user"), QStringLiteral("demo:password123") }
        + more;
}

struct ClientSettings {
    QString apiKey;
    QByteArray signingKey;
    QUrl adHost;
    bool operator==(const ClientSettings&) const = default;
};

ClientSettings settingsOf(const StandInService& service)
{
    return { service.apiKey(), service.signingKey(), service.adHost() };
}

} // namespace

TEST(ServiceKeptKeys, ARestartOnTheSameDataDirectoryAnswersTheClientsOfTheLastRun)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ClientSettings first;
    QString accessToken;
    {
        StandInService service(onDataDir(dir.path()));
        ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
        first = settingsOf(service);
        ServiceHttp http(service);
        accessToken = http.login(QStringLiteral("demo"), QStringLiteral("password123")).first;
        ASSERT_FALSE(accessToken.isEmpty());
    }
    // Readable by this user only: it holds the keys.
    EXPECT_EQ(QFile::permissions(dir.filePath(QStringLiteral("service-keys.json"))),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);

    StandInService again(onDataDir(dir.path()));
    ASSERT_TRUE(again.isRunning()) << qPrintable(again.errorString());
    EXPECT_EQ(settingsOf(again), first);
    ServiceHttp http(again);
    // A signed request made with the old keys, and the old session, are accepted.
    EXPECT_FALSE(http.login(QStringLiteral("demo"), QStringLiteral("password123")).first.isEmpty());
    EXPECT_EQ(http.get("/users/me", accessToken).status, 200);
    const HttpReply zones = http.fetch(first.adHost.toString() + QStringLiteral("/get-ad-zones"));
    EXPECT_NE(zones.status, 0) << "the ad service answers where it did";

    // Another directory gets keys of its own.
    QTemporaryDir other;
    StandInService elsewhere(onDataDir(other.path()));
    ASSERT_TRUE(elsewhere.isRunning()) << qPrintable(elsewhere.errorString());
    EXPECT_NE(elsewhere.apiKey(), first.apiKey);
    EXPECT_NE(elsewhere.signingKey(), first.signingKey);
}

TEST(ServiceKeptKeys, TheCommandLineWinsAndATakenPortOrABadFileMakesNewOnes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString given = QStringLiteral("given-api-key");
    QUrl adHost;
    {
        StandInService service(onDataDir(dir.path(), { QStringLiteral("--api-key"), given }));
        ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
        EXPECT_EQ(service.apiKey(), given);
        adHost = service.adHost();
    }
    {
        // What was in use last time is what is kept; a kept ad port someone else took moves.
        QTcpServer squatter;
        ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, quint16(adHost.port())));
        StandInService service(onDataDir(dir.path()));
        ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
        EXPECT_EQ(service.apiKey(), given);
        EXPECT_NE(service.adHost(), adHost);
    }

    // A file that holds nothing usable is replaced by new keys; the service still starts.
    for (const QByteArray& bad : { QByteArray("not json"), QByteArray(R"({"apiKey":"k","signingKeyHex":"00","adPort":1})") }) {
        QFile file(dir.filePath(QStringLiteral("service-keys.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bad);
        file.close();
        StandInService service(onDataDir(dir.path()));
        ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString()) << bad.constData();
        EXPECT_NE(service.apiKey(), QStringLiteral("k"));
        EXPECT_NE(service.apiKey(), given);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QJsonObject kept = QJsonDocument::fromJson(file.readAll()).object();
        EXPECT_EQ(kept.value(QStringLiteral("apiKey")).toString(), service.apiKey());
    }
}

TEST(ServiceKeptKeys, TheAuthorityLastsAcrossRestartsAndIsMadeAnewWhenItsFilesNoLongerFit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto contents = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QByteArray authority;
    {
        StandInService service(StandInService::Transport::Tls, onDataDir(dir.path()));
        ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
        EXPECT_EQ(service.baseUrl().scheme(), QStringLiteral("https"));
        EXPECT_EQ(service.caFile(), dir.filePath(QStringLiteral("tls/ca.pem")));
        authority = contents(service.caFile());
        ASSERT_TRUE(authority.startsWith("-----BEGIN CERTIFICATE-----"));
    }
    // The keys are this user's alone.
    for (const char* key : { "tls/ca-key.pem", "tls/server-key.pem" })
        EXPECT_EQ(QFile::permissions(dir.filePath(QLatin1String(key))),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser) << key;
    {
        StandInService again(StandInService::Transport::Tls, onDataDir(dir.path()));
        ASSERT_TRUE(again.isRunning()) << qPrintable(again.errorString());
        EXPECT_EQ(contents(again.caFile()), authority); // a client that trusts it goes on doing so
    }
    // A server key that no longer goes with its certificate: everything is made anew, and the
    // service still answers its admin calls over the new certificate.
    QFile serverKey(dir.filePath(QStringLiteral("tls/server-key.pem")));
    ASSERT_TRUE(serverKey.open(QIODevice::WriteOnly | QIODevice::Truncate));
    serverKey.write("not a key");
    serverKey.close();
    StandInService renewed(StandInService::Transport::Tls, onDataDir(dir.path()));
    ASSERT_TRUE(renewed.isRunning()) << qPrintable(renewed.errorString());
    EXPECT_NE(contents(renewed.caFile()), authority);
    EXPECT_EQ(renewed.requestCount(QStringLiteral("login")), 0);
}
