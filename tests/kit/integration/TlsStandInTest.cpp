// HTTPS as in production, against the stand-in's own authority: a certificate wrong in any way
// is refused before a byte of the request leaves, each with its own fault; a redirect never steps
// down to plain HTTP. (The client's and the session's own tests run over HTTPS too.)

#include "MorviKit/Core/AppConfiguration.h"
#include "MorviKit/Networking/APIClient.h"
#include "MorviKit/Records/Auth.h"
#include "MorviKit/Records/Comics.h"
#include "support/Await.h"
#include "support/StandInService.h"
#include "support/StandInTls.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace morvi;
using morvi::test::StandInService;

namespace {

class TlsStandInTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString()); }

    // Only the address varies: both keys are the service's own, so a refusal comes from the
    // connection and not from the credentials.
    APIClient clientFor(const QUrl& baseUrl) { return APIClient(baseUrl, service.apiKey(), service.signingKey(), &network); }

    StandInService service { StandInService::Transport::Tls,
        { QStringLiteral("--comics"), QStringLiteral("3"), QStringLiteral("--faulty-tls"), QStringLiteral("--demo-user"),
            QStringLiteral("reader:password123") } };
    // Must stay declared after the service: members are initialised in order, and this one reads
    // its trust from it.
    SecureNetworkAccessManager network { test::standInTrust(service) };
};

TEST_F(TlsStandInTest, EachCertificateFaultIsRefusedWithItsOwnFaultBeforeAnythingIsSent)
{
    for (const test::CertificateFaultCase& c : test::certificateFaultCases()) {
        SCOPED_TRACE(c.listener);
        const QUrl url = service.faultyUrl(QLatin1String(c.listener));
        ASSERT_TRUE(url.isValid());
        APIClient client = clientFor(url);
        // Signing in (a password the service must never see) and reading alike.
        APIEndpoint::Login credentials { QStringLiteral("reader"), QStringLiteral("password123") };
        const auto signIn = test::errorOf<APIError>(client.request<LoginData>(credentials));
        APIEndpoint::Comics list { 5, std::nullopt, std::nullopt, std::nullopt, {}, std::nullopt, std::nullopt, std::nullopt };
        const auto read = test::errorOf<APIError>(client.request<ComicsListData>(list));
        for (const auto& error : { signIn, read }) {
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->kind(), APIError::Kind::InsecureConnection) << error->what();
            EXPECT_EQ(error->tlsFault(), c.fault) << error->what();
        }
    }
    // Every faulty listener serves the service's own routes: a request that got through would
    // be counted and recorded there.
    EXPECT_EQ(service.requestCount(QStringLiteral("login")), 0);
    EXPECT_EQ(service.requestCount(QStringLiteral("comics")), 0);
    // Asked without a route name, so a request that landed on some other route would show up as
    // well.
    EXPECT_TRUE(service.lastRequests(200).isEmpty());
}

TEST_F(TlsStandInTest, ARedirectFromHttpsToPlainHttpIsRefused)
{
    // Port 0 lets the system pick a free port, which the target address then carries.
    QTcpServer plain;
    ASSERT_TRUE(plain.listen(QHostAddress::LocalHost, 0));
    const QString target = QStringLiteral("http://127.0.0.1:%1/images/x.png").arg(plain.serverPort());
    QUrl url = service.adminUrl();
    url.setPath(url.path() + QStringLiteral("/redirect"));
    url.setQuery(QStringLiteral("to=") + QString::fromLatin1(QUrl::toPercentEncoding(target)));
    // Whatever a request asks for, it never follows a step down.
    for (const auto policy : { QNetworkRequest::NoLessSafeRedirectPolicy, QNetworkRequest::UserVerifiedRedirectPolicy }) {
        SCOPED_TRACE(int(policy));
        QNetworkRequest request(url);
        // The second policy leaves each redirect to the caller, and nothing here approves one; the
        // same error under both shows that the outcome does not hang on the policy chosen.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, policy);
        // Shorter than the 15 seconds waited below, so a stalled transfer finishes with its own
        // error, which the comparison then prints.
        request.setTransferTimeout(10000);
        QNetworkReply* reply = network.get(request);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        ASSERT_TRUE(finished.wait(15000));
        EXPECT_EQ(reply->error(), QNetworkReply::InsecureRedirectError) << qPrintable(reply->errorString());
        reply->deleteLater();
    }
    // Nothing takes connections off this listener, so one that was accepted would still be queued
    // here.
    EXPECT_FALSE(plain.hasPendingConnections());
}

TEST_F(TlsStandInTest, TheAuthoritySettingTakesAnAuthorityOnly)
{
    // Starts empty rather than from the system environment, so the settings below are the ones put
    // in here.
    QProcessEnvironment env;
    env.insert(QStringLiteral("MORVI_API_BASE_URL"), service.baseUrl().toString());
    env.insert(QStringLiteral("MORVI_API_KEY"), service.apiKey());
    env.insert(QStringLiteral("MORVI_SIGNING_KEY_HEX"), QString::fromLatin1(service.signingKey().toHex()));
    env.insert(QStringLiteral("MORVI_KEYCHAIN_SERVICE"), QStringLiteral("morvi.test"));
    env.insert(QStringLiteral("MORVI_AD_HOST"), service.adHost().toString());
    env.insert(QStringLiteral("MORVI_SHARE_HOST"), QStringLiteral("https://share.example.com"));

    env.insert(QStringLiteral("MORVI_CA_FILE"), service.caFile());
    const AppConfiguration config = AppConfiguration::load(QString(), env);
    // Built from the loaded trust and not the fixture's manager, so the sign-in succeeds only if
    // the CA file setting reached the connection.
    SecureNetworkAccessManager configured(config.tlsTrust);
    APIClient client(config.apiBaseUrl, config.apiKey, config.signingKey, &configured);
    APIEndpoint::Login credentials { QStringLiteral("reader"), QStringLiteral("password123") };
    EXPECT_FALSE(test::await(client.request<LoginData>(credentials)).accessToken.isEmpty());

    // The server's own certificate, given by mistake, would vouch for nothing.
    env.insert(QStringLiteral("MORVI_CA_FILE"), QFileInfo(service.caFile()).dir().filePath(QStringLiteral("server.pem")));
    try {
        AppConfiguration::load(QString(), env);
        ADD_FAILURE() << "a server certificate was taken for an authority";
    } catch (const ConfigurationError& error) {
        // The error names the setting, "ca_file", not the environment variable it came from.
        EXPECT_EQ(error.setting(), QStringLiteral("ca_file"));
    }
}

TEST_F(TlsStandInTest, WithoutTheAuthorityTheServiceIsNotTrusted)
{
    SecureNetworkAccessManager systemOnly;
    APIClient client(service.baseUrl(), service.apiKey(), service.signingKey(), &systemOnly);
    APIEndpoint::Login credentials { QStringLiteral("reader"), QStringLiteral("password123") };
    const auto error = test::errorOf<APIError>(client.request<LoginData>(credentials));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), APIError::Kind::InsecureConnection);
    EXPECT_EQ(error->tlsFault(), TlsFault::Untrusted);
    EXPECT_EQ(service.requestCount(QStringLiteral("login")), 0);
}

} // namespace
