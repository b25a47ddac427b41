// The session manager with the real client against the stand-in service over HTTPS: real token
// expiry, rotation that refuses a reused refresh token, and a service that can be stopped and
// restarted.

#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Networking/APIClient.h"
#include "MorviKit/Records/Comics.h"
#include "MorviKit/Session/AuthManager.h"
#include "MorviKit/Session/InMemoryKeychainService.h"
#include "support/Await.h"
#include "support/StandInService.h"
#include "support/StandInTls.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace morvi;
using morvi::test::await;
using morvi::test::StandInService;

namespace {

const QString kUser = QStringLiteral("reader");
const QString kPassword = QStringLiteral("password123");

QStringList serviceArgs(const QStringList& more = {})
{
    return QStringList { QStringLiteral("--comics"), QStringLiteral("4") } + more;
}

/// One start of the app: its own network manager, client and session manager over a secure store
/// and settings that outlive it.
struct AppStart {
    AppStart(const StandInService& service, KeychainServiceProtocol& keychain, UserDefaults& defaults)
        : nam(test::standInTrust(service))
        , client(service.baseUrl(), service.apiKey(), service.signingKey(), &nam)
        , manager(keychain, client, defaults)
    {
        client.setTokenProvider(&manager);
    }

    SecureNetworkAccessManager nam;
    APIClient client;
    AuthManager manager;
};

/// Stands between the client and the manager and notes when each 401 arrives and when it gets
/// its answer.
class RecordingProvider final : public TokenProvider {
public:
    explicit RecordingProvider(AuthManager& manager) : m_manager(manager) { }

    QCoro::Task<std::optional<QString>> accessToken() override { return m_manager.accessToken(); }
    QCoro::Task<bool> refreshTokens() override { return m_manager.refreshTokens(); }
    QCoro::Task<std::optional<SessionToken>> sessionToken() override { return m_manager.sessionToken(); }

    QCoro::Task<std::optional<QString>> tokenAfterUnauthorized(std::optional<SessionToken> sent) override
    {
        const int arrival = m_arrivals++;
        const std::optional<QString> token = co_await m_manager.tokenAfterUnauthorized(std::move(sent));
        resumed.append(arrival);
        co_return token;
    }

    QList<int> resumed;

private:
    AuthManager& m_manager;
    int m_arrivals = 0;
};

StandInService::Fault delayOnly(int ms)
{
    StandInService::Fault fault;
    fault.delayMs = ms;
    return fault;
}

QString sentRefreshToken(const StandInService::ReceivedRequest& request)
{
    return QJsonDocument::fromJson(request.body).object().value(QStringLiteral("refreshToken")).toString();
}

class SessionStandInTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString()); }

    std::optional<QByteArray> stored(const QString& key) const { return keychain.item(key); }

    StandInService service { StandInService::Transport::Tls, serviceArgs({ QStringLiteral("--demo-user"), kUser + QLatin1Char(':') + kPassword }) };
    InMemoryKeychainService keychain;
    InMemoryUserDefaults defaults;
};

TEST_F(SessionStandInTest, TwentyRequestsRefusedTogetherShareOneRefresh)
{
    AppStart app(service, keychain, defaults);
    ASSERT_TRUE(service.setAccessTokenLifetime(1));
    await(app.manager.login(kUser, kPassword, true));
    ASSERT_TRUE(service.setAccessTokenLifetime(900));
    ASSERT_TRUE(service.advanceClock(5000)); // the access token has expired
    ASSERT_TRUE(service.resetCounters());
    // Holds the refresh at the service so every 401 is in before its answer.
    ASSERT_TRUE(service.injectFault(QStringLiteral("refreshToken"), delayOnly(300)));

    RecordingProvider recorder(app.manager);
    app.client.setTokenProvider(&recorder);
    constexpr int kRequests = 20;
    std::vector<QCoro::Task<User>> requests;
    for (int i = 0; i < kRequests; ++i)
        requests.push_back(app.client.request<User>(APIEndpoint::CurrentUser {}));
    for (auto& request : requests)
        EXPECT_EQ(await(std::move(request)).username, kUser);

    EXPECT_EQ(service.requestCount(QStringLiteral("refreshToken")), 1);
    EXPECT_EQ(service.rejectionCount(QStringLiteral("token")), kRequests);
    EXPECT_EQ(service.requestCount(QStringLiteral("currentUser")), 2 * kRequests); // each replayed once
    // The first caller ran the refresh; everyone who arrived meanwhile got its answer in order.
    QList<int> parkedInOrder;
    for (int i = 1; i < kRequests; ++i)
        parkedInOrder.append(i);
    ASSERT_EQ(recorder.resumed.size(), kRequests);
    EXPECT_EQ(recorder.resumed.mid(0, kRequests - 1), parkedInOrder);
    EXPECT_FALSE(app.manager.isRefreshing());
    EXPECT_TRUE(app.manager.isAuthenticated());
}

TEST_F(SessionStandInTest, A401ThatArrivesAfterTheRefreshIsResentWithTheNewTokenWithoutAnother)
{
    AppStart app(service, keychain, defaults);
    ASSERT_TRUE(service.setAccessTokenLifetime(1));
    await(app.manager.login(kUser, kPassword, true));
    ASSERT_TRUE(service.setAccessTokenLifetime(900));
    ASSERT_TRUE(service.advanceClock(5000)); // the access token has expired
    ASSERT_TRUE(service.resetCounters());
    // The list's 401 comes back long after the user's 401 was refreshed and replayed.
    ASSERT_TRUE(service.injectFault(QStringLiteral("comics"), delayOnly(400)));

    const APIEndpoint list = APIEndpoint::Comics { 2, {}, {}, {}, {}, {}, {}, {} };
    auto late = app.client.request<ComicsListData>(list);
    EXPECT_EQ(await(app.client.request<User>(APIEndpoint::CurrentUser {})).username, kUser);
    EXPECT_EQ(service.requestCount(QStringLiteral("refreshToken")), 1);
    EXPECT_FALSE(await(std::move(late)).comics.isEmpty());

    EXPECT_EQ(service.requestCount(QStringLiteral("refreshToken")), 1) << "the newer token was already there";
    EXPECT_EQ(service.requestCount(QStringLiteral("comics")), 2);
    EXPECT_TRUE(app.manager.isAuthenticated());
}

// A refresh the service cannot answer now is not the end of the session: the request fails as the
// service or the network did, the reader stays signed in, and trying again works.
TEST_F(SessionStandInTest, ARefreshTheServiceCannotAnswerFailsTheRequestAsTheServiceDidAndKeepsTheSession)
{
    const struct {
        const char* name;
        int status;
        APIError::Kind expected;
    } cases[] = {
        { "a server error", 500, APIError::Kind::ServerError },
        { "too many requests", 429, APIError::Kind::TooManyRequests },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppStart app(service, keychain, defaults);
        ASSERT_TRUE(service.setAccessTokenLifetime(1));
        await(app.manager.login(kUser, kPassword, true));
        ASSERT_TRUE(service.setAccessTokenLifetime(900));
        ASSERT_TRUE(service.advanceClock(5000)); // the access token has expired
        ASSERT_TRUE(service.injectFault(QStringLiteral("refreshToken"), c.status));

        const std::optional<APIError> failure = test::errorOf<APIError>(app.client.request<User>(APIEndpoint::CurrentUser {}));
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind(), c.expected) << "reported as a session that ended";
        EXPECT_TRUE(app.manager.isAuthenticated());
        EXPECT_EQ(await(app.client.request<User>(APIEndpoint::CurrentUser {})).username, kUser) << "Retry works";
        await(app.manager.logout());
    }

    // The service gone altogether: a network failure, still signed in.
    AppStart app(service, keychain, defaults);
    ASSERT_TRUE(service.setAccessTokenLifetime(1));
    await(app.manager.login(kUser, kPassword, true));
    ASSERT_TRUE(service.advanceClock(5000));
    StandInService::Fault slow = delayOnly(3000);
    ASSERT_TRUE(service.injectFault(QStringLiteral("refreshToken"), slow));
    app.client.setTransferTimeout(std::chrono::milliseconds(500));
    const std::optional<APIError> failure = test::errorOf<APIError>(app.client.request<User>(APIEndpoint::CurrentUser {}));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), APIError::Kind::NetworkError);
    EXPECT_TRUE(app.manager.isAuthenticated());
}

// Without a session nothing that needs one leaves the app: it fails at once as unauthorized.
TEST_F(SessionStandInTest, NothingThatNeedsASessionIsSentWithoutOne)
{
    AppStart app(service, keychain, defaults);
    ASSERT_TRUE(service.resetCounters());
    const std::optional<APIError> failure = test::errorOf<APIError>(app.client.request<User>(APIEndpoint::CurrentUser {}));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), APIError::Kind::Unauthorized);
    EXPECT_EQ(service.requestCount(QStringLiteral("currentUser")), 0) << "sent with no token";
}

TEST_F(SessionStandInTest, RotatedRefreshTokensAreNeverSentTwice)
{
    AppStart app(service, keychain, defaults);
    await(app.manager.login(kUser, kPassword, true));
    const QString first = QString::fromUtf8(*stored(AuthManager::refreshTokenKey));

    QStringList held { first };
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(await(app.manager.refreshTokens()));
        held.append(QString::fromUtf8(*stored(AuthManager::refreshTokenKey)));
    }
    QStringList sent;
    for (const auto& request : service.lastRequests(50, QStringLiteral("refreshToken")))
        sent.append(sentRefreshToken(request));
    EXPECT_EQ(sent, held.mid(0, 3)); // each token once, always the newest one
    EXPECT_EQ(QSet<QString>(held.begin(), held.end()).size(), held.size());

    // Someone replays an old token: the service ends the whole session...
    const APIEndpoint replay = APIEndpoint::RefreshToken { first };
    EXPECT_EQ(test::errorOf<APIError>(app.client.request<RefreshTokenData>(replay)), APIError::unauthorized());
    // ...so the current token is refused too, and that signs out for good.
    EXPECT_FALSE(await(app.manager.refreshTokens()));
    EXPECT_EQ(app.manager.stateKind(), AuthState::Kind::Unauthenticated);
    EXPECT_TRUE(keychain.items().isEmpty());
    EXPECT_EQ(sentRefreshToken(service.lastRequests(1, QStringLiteral("refreshToken")).value(0)), held.last());
}

TEST_F(SessionStandInTest, LogoutDuringARefreshLeavesNothingBehind)
{
    AppStart app(service, keychain, defaults);
    await(app.manager.login(kUser, kPassword, true));
    ASSERT_TRUE(service.injectFault(QStringLiteral("refreshToken"), delayOnly(300)));

    auto refresh = app.manager.refreshTokens();
    await(app.manager.logout());
    EXPECT_FALSE(await(std::move(refresh)));

    EXPECT_EQ(service.requestCount(QStringLiteral("logout")), 1);
    EXPECT_EQ(app.manager.stateKind(), AuthState::Kind::Unauthenticated);
    EXPECT_EQ(await(app.manager.accessToken()), std::nullopt);
    EXPECT_TRUE(keychain.items().isEmpty());
    EXPECT_FALSE(defaults.value(AuthManager::persistKey).has_value());
}

TEST(SessionRestartTest, OfflineStartKeepsTheTokensForTheNextStart)
{
    QTemporaryDir dataDir;
    ASSERT_TRUE(dataDir.isValid());
    InMemoryKeychainService keychain;
    InMemoryUserDefaults defaults;
    QHash<QString, QByteArray> signedIn;
    {
        StandInService service(StandInService::Transport::Tls, serviceArgs({ QStringLiteral("--data-dir"), dataDir.path(), QStringLiteral("--demo-user"),
            kUser + QLatin1Char(':') + kPassword }));
        ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
        {
            AppStart app(service, keychain, defaults);
            await(app.manager.login(kUser, kPassword, true));
        }
        signedIn = keychain.items();
        service.stop();

        AppStart offline(service, keychain, defaults);
        await(offline.manager.bootstrap());
        EXPECT_EQ(offline.manager.stateKind(), AuthState::Kind::Unauthenticated);
        EXPECT_EQ(keychain.items(), signedIn);
    }

    StandInService again(StandInService::Transport::Tls, serviceArgs({ QStringLiteral("--data-dir"), dataDir.path() }));
    ASSERT_TRUE(again.isRunning()) << qPrintable(again.errorString());
    AppStart app(again, keychain, defaults);
    await(app.manager.bootstrap());
    EXPECT_EQ(app.manager.stateKind(), AuthState::Kind::Authenticated);
    EXPECT_EQ(app.manager.currentUserUsername(), kUser);
    EXPECT_EQ(again.requestCount(QStringLiteral("login")), 0);
}

} // namespace
