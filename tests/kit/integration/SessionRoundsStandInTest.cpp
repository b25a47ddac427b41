// The session and the client under a random mix of sign-outs, sign-ins as one of two readers,
// refreshes and writes, against the stand-in with injected delays and 401s. After every round the
// secure store, the session state, the signed-in user and the owner of every write at the service
// must tell the same story. Run with MORVI_SEED=<n> to replay a failing seed.

#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Networking/APIClient.h"
#include "MorviKit/Records/Comments.h"
#include "MorviKit/Records/Comics.h"
#include "MorviKit/Session/AuthManager.h"
#include "MorviKit/Session/InMemoryKeychainService.h"
#include "support/Await.h"
#include "support/StandInService.h"

#include <QCoroTimer>
#include <QNetworkAccessManager>
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace morvi;
using morvi::test::await;
using morvi::test::StandInService;

namespace {

struct Reader {
    QString username;
    QString password;
    QString userId;
};

/// The token the store holds, for asking the service who it belongs to.
class FixedToken final : public TokenProvider {
public:
    std::optional<QString> token;
    QCoro::Task<std::optional<QString>> accessToken() override { co_return std::optional<QString>(token); }
    QCoro::Task<bool> refreshTokens() override { co_return false; }
};

enum class Op { Logout, SignInFirst, SignInSecond, Refresh, Write };


const char* opName(Op op)
{
    switch (op) {
    case Op::Logout: return "logout";
    case Op::SignInFirst: return "sign in first";
    case Op::SignInSecond: return "sign in second";
    case Op::Refresh: return "refresh";
    case Op::Write: return "write";
    }
    return "?";
}

/// One comment written during a round: who was signed in when it went out, and whom the service
/// says it belongs to.
struct Write {
    QString signedInAs; // empty: nobody
    std::optional<QString> storedFor;
    std::optional<APIError> error;
};

StandInService::Fault faultOf(int status, int delayMs)
{
    StandInService::Fault fault;
    fault.status = status;
    fault.delayMs = delayMs;
    return fault;
}

class SessionRoundsStandInTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
        const auto second = service.createUser(readers[1].username, readers[1].password);
        ASSERT_TRUE(second);
        readers[1].userId = second->userId;
        client.setTokenProvider(&manager);

        await(manager.login(readers[0].username, readers[0].password, true));
        readers[0].userId = manager.currentUserId();
        const ComicsListData comics = await(client.request<ComicsListData>(APIEndpoint::Comics { 1, {}, {}, {}, {}, {}, {}, {} }));
        ASSERT_FALSE(comics.comics.isEmpty());
        comicId = comics.comics.first().id;
    }

    QCoro::Task<void> run(Op op, int startAfterMs, std::shared_ptr<Write> write)
    {
        if (startAfterMs > 0) {
            const std::chrono::milliseconds delay(startAfterMs);
            co_await QCoro::sleepFor(delay);
        }
        try {
            switch (op) {
            case Op::Logout:
                co_await manager.logout();
                break;
            case Op::SignInFirst:
            case Op::SignInSecond: {
                const Reader& reader = readers[op == Op::SignInFirst ? 0 : 1];
                QString username = reader.username;
                QString password = reader.password;
                co_await manager.login(std::move(username), std::move(password), true);
                break;
            }
            case Op::Refresh:
                co_await manager.refreshTokens();
                break;
            case Op::Write: {
                // The token is taken as the request is built, before its first suspension.
                write->signedInAs = manager.currentUserId();
                APIEndpoint endpoint = APIEndpoint::CreateComment { QStringLiteral("comic"), comicId,
                    QStringLiteral("a comment"), std::nullopt };
                const CreatedCommentData created = co_await client.request<CreatedCommentData>(std::move(endpoint));
                write->storedFor = created.userId;
                break;
            }
            }
        } catch (const APIError& error) {
            if (write)
                write->error = error;
        } catch (...) {
        }
    }

    /// Whom the service takes the stored access token for; nothing when it refuses it.
    std::optional<QString> ownerOfStoredToken()
    {
        FixedToken fixed;
        fixed.token = QString::fromUtf8(keychain.item(AuthManager::accessTokenKey).value_or(QByteArray()));
        APIClient probe(service.baseUrl(), service.apiKey(), service.signingKey(), &nam, &fixed);
        try {
            return await(probe.request<User>(APIEndpoint::CurrentUser {})).id;
        } catch (const APIError&) {
            return std::nullopt;
        }
    }

    void checkAgreement(const std::vector<std::shared_ptr<Write>>& writes)
    {
        const auto access = keychain.item(AuthManager::accessTokenKey);
        const auto refresh = keychain.item(AuthManager::refreshTokenKey);
        const std::optional<QString> inMemory = await(manager.accessToken());
        EXPECT_FALSE(manager.isRefreshing());
        if (manager.isAuthenticated()) {
            ASSERT_TRUE(access && refresh) << "signed in, yet the store lacks the session";
            EXPECT_EQ(inMemory, QString::fromUtf8(*access));
            EXPECT_EQ(ownerOfStoredToken(), manager.currentUserId()) << "the stored session is someone else's";
        } else {
            EXPECT_EQ(manager.stateKind(), AuthState::Kind::Unauthenticated);
            EXPECT_FALSE(access) << "signed out, yet the next start would sign in";
            EXPECT_FALSE(refresh);
            EXPECT_EQ(inMemory, std::nullopt);
        }
        for (const auto& write : writes) {
            if (write->storedFor) {
                EXPECT_FALSE(write->signedInAs.isEmpty()) << "written for nobody, stored for " << write->storedFor->toStdString();
                EXPECT_EQ(*write->storedFor, write->signedInAs) << "a write crossed accounts";
            } else {
                ASSERT_TRUE(write->error);
                // Writes fail only for the session's reasons, never as a client or service fault.
                EXPECT_EQ(write->error->kind(), APIError::Kind::Unauthorized) << write->error->what();
            }
        }
    }

    StandInService service { { QStringLiteral("--comics"), QStringLiteral("2"), QStringLiteral("--demo-user"),
        QStringLiteral("reader:password123") } };
    Reader readers[2] = { { QStringLiteral("reader"), QStringLiteral("password123"), {} },
        { QStringLiteral("second"), QStringLiteral("password456"), {} } };
    QNetworkAccessManager nam;
    InMemoryKeychainService keychain;
    InMemoryUserDefaults defaults;
    APIClient client { service.baseUrl(), service.apiKey(), service.signingKey(), &nam };
    AuthManager manager { keychain, client, defaults };
    QString comicId;
};

TEST_F(SessionRoundsStandInTest, StoreStateUserAndWritesAgreeAfterEveryRound)
{
    const quint64 seed = qEnvironmentVariableIsSet("MORVI_SEED") ? qEnvironmentVariable("MORVI_SEED").toULongLong()
                                                                 : std::random_device {}();
    SCOPED_TRACE("MORVI_SEED=" + std::to_string(seed));
    std::mt19937_64 random(seed);
    const auto below = [&random](int n) { return int(random() % quint64(n)); };

    constexpr int kRounds = 200;
    for (int round = 0; round < kRounds; ++round) {
        // Faults for this round: writes refused early or late (after a sign-in or sign-out may
        // have happened), slow refreshes, sign-ins and sign-outs, a refused user fetch, and now
        // and then a refresh the service refuses.
        if (below(2) == 0) {
            ASSERT_TRUE(service.injectFault(QStringLiteral("createComment"), faultOf(401, below(60))));
        }
        for (int i = below(3); i > 0; --i) {
            switch (below(6)) {
            case 0: ASSERT_TRUE(service.injectFault(QStringLiteral("refreshToken"), faultOf(0, below(40)))); break;
            case 1: ASSERT_TRUE(service.injectFault(QStringLiteral("logout"), faultOf(0, below(40)))); break;
            case 2: ASSERT_TRUE(service.injectFault(QStringLiteral("login"), faultOf(0, below(40)))); break;
            case 3: ASSERT_TRUE(service.injectFault(QStringLiteral("createComment"), faultOf(401, below(60)))); break;
            case 4: ASSERT_TRUE(service.injectFault(QStringLiteral("currentUser"), faultOf(401, below(20)))); break;
            default:
                if (below(3) == 0) {
                    ASSERT_TRUE(service.injectFault(QStringLiteral("refreshToken"), faultOf(401, below(20))));
                }
                break;
            }
        }
        // Sign-ins favour the reader who is not signed in, so that accounts change often.
        const bool firstSignedIn = manager.currentUserId() == readers[0].userId;
        const Op other = firstSignedIn ? Op::SignInSecond : Op::SignInFirst;
        const Op same = firstSignedIn ? Op::SignInFirst : Op::SignInSecond;
        const Op ops[] = { Op::Logout, other, other, same, Op::Refresh, Op::Write, Op::Write, Op::Write };

        std::string plan;
        std::vector<std::shared_ptr<Write>> writes;
        std::vector<QCoro::Task<void>> running;
        for (int i = 1 + below(4); i > 0; --i) {
            const Op op = ops[below(int(std::size(ops)))];
            const int startAfter = below(3) == 0 ? 0 : below(30);
            plan += std::string(opName(op)) + "@" + std::to_string(startAfter) + "ms ";
            std::shared_ptr<Write> write;
            if (op == Op::Write)
                writes.push_back(write = std::make_shared<Write>());
            running.push_back(run(op, startAfter, write));
        }
        SCOPED_TRACE("round " + std::to_string(round) + ": " + plan);
        for (auto& task : running)
            await(std::move(task), 10000);
        ASSERT_TRUE(service.clearFaults());

        checkAgreement(writes);
        if (HasFatalFailure() || HasNonfatalFailure())
            return;
    }
}

} // namespace
