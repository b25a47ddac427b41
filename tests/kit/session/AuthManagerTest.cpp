/*
 * Tests the AuthManager against a scripted API, an in-memory token store and in-memory defaults.
 * The tests queue answers per path, drive bootstrap, login, refresh and logout, then compare the
 * session state, the stored tokens, the token in memory and the exact list of requests sent. Held
 * answers and held saves let a test stop one operation halfway and start another, which is how the
 * overlapping cases are built. A central rule runs through the tables: an outage keeps the stored
 * tokens, while a refusal by the service deletes them.
 */
#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Session/AuthManager.h"
#include "MorviKit/Session/InMemoryKeychainService.h"

#include "support/Await.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace morvi {
// Has to be in the namespace of APIError for GoogleTest to find it by argument-dependent lookup.
static void PrintTo(const APIError& error, std::ostream* os) { *os << error.what(); }
// Prints the status as well, so that two store errors with the same text can be told apart in a
// failure message.
static void PrintTo(const KeychainError& error, std::ostream* os) { *os << error.what() << '(' << error.status() << ')'; }
} // namespace morvi

using namespace morvi;
using morvi::test::await;
using Kind = AuthState::Kind;
using Operation = InMemoryKeychainService::Operation;

namespace {

// ---- fakes --------------------------------------------------------------------------------------

/// What the fake service answers to one request.
struct Answer {
    // The complete reply bytes that requestData returns, envelope included. It stays empty for
    // failures and for answers to be held.
    QByteArray body;
    // When set, it is thrown in place of returning the body.
    std::optional<APIError> error;
    bool hold = false;        // wait until the test releases it
    bool throwsOther = false; // something that is not an APIError

    // Wraps the payload in the statusCode, message and data envelope, so the manager decodes it
    // the way it would a service reply.
    static Answer data(const QJsonValue& data)
    {
        const QJsonObject envelope { { "statusCode", 200 }, { "message", "ok" }, { "data", data } };
        Answer answer;
        answer.body = QJsonDocument(envelope).toJson(QJsonDocument::Compact);
        return answer;
    }
    // This and the two factories below fill the struct positionally, so a new field must go at the
    // end or these lines change meaning.
    static Answer fail(APIError error) { return { {}, std::move(error) }; }
    static Answer held() { return { {}, std::nullopt, true }; }
    static Answer broken() { return { {}, std::nullopt, false, true }; }
};

// The names are derived from the id and the creation time is fixed. Two users with the same id
// therefore differ only in the bio and avatar a test passes.
QJsonObject userJson(const QString& id, const QString& bio = {}, const QString& avatarUrl = {})
{
    return { { "id", id }, { "displayName", "Name " + id }, { "username", "user_" + id }, { "bio", bio },
        { "avatarUrl", avatarUrl }, { "createdAt", "2024-01-01T00:00:00Z" } };
}

// Goes through the real decoder on the same JSON that userAnswer sends, so a user built here has
// the same fields as one fetched from the fake service.
User user(const QString& id, const QString& bio = {}, const QString& avatarUrl = {})
{
    return User::decode(json::ObjectReader(userJson(id, bio, avatarUrl), {}));
}

Answer userAnswer(const QString& id, const QString& bio = {}) { return Answer::data(userJson(id, bio)); }
Answer pairAnswer(const QString& access, const QString& refresh)
{
    return Answer::data(QJsonObject { { "accessToken", access }, { "refreshToken", refresh } });
}

const QString kMe = QStringLiteral("/users/me");
const QString kRefresh = QStringLiteral("/auth/refresh");
const QString kLogin = QStringLiteral("/auth/login");
const QString kLogout = QStringLiteral("/auth/logout");
const QString kRegister = QStringLiteral("/auth/register");

/// Answers each path from its own script, in order; records every request as "path body".
class FakeApi final : public APIClientProtocol {
public:
    // Adds to the end of the path's script and does not replace it. A test can queue more answers
    // halfway, and answers left over from an earlier step would be used first.
    void script(const QString& path, QList<Answer> answers) { m_scripts[path] += answers; }

    QCoro::Task<QByteArray> requestData(APIEndpoint endpoint) override
    {
        const QString path = endpoint.path();
        const QByteArray body = endpoint.body() ? QJsonDocument(*endpoint.body()).toJson(QJsonDocument::Compact) : QByteArray();
        // Recorded before any hold or failure, so a request counts as sent even while it is still
        // waiting. Trimming removes the trailing space when there is no body, which leaves just
        // "/users/me" for the user fetch.
        sent.push_back((path + QLatin1Char(' ') + QString::fromUtf8(body)).trimmed().toStdString());
        // The full endpoint is kept too, because the text form does not show which token a user
        // request carries.
        endpoints.push_back(endpoint);
        // Each answer is used once. A path with no script, or one that has run out, gives a
        // notFound error, so an unplanned request fails where a test might otherwise wait for
        // ever.
        Answer answer = m_scripts[path].isEmpty() ? Answer::fail(APIError::notFound()) : m_scripts[path].takeFirst();
        // The answer given on release takes the place of the held one and goes through the checks
        // below, so a held request can also end in an error.
        if (answer.hold)
            answer = co_await m_held.park();
        // Checked before the ordinary error. It throws a type outside APIError, to show that the
        // manager copes with exceptions it has no mapping for.
        if (answer.throwsOther)
            throw std::runtime_error("broken transport");
        if (answer.error)
            throw *answer.error;
        co_return answer.body;
    }

    QCoro::Task<QByteArray> uploadMultipartData(QString, QByteArray, QString, QString, QString) override
    {
        // These tests upload nothing. The co_return after the throw can't be reached, but it makes
        // the function a coroutine, so the error arrives when the task is awaited and not at the
        // call.
        throw APIError::notFound();
        co_return {};
    }

    /// Answers the oldest held request.
    void release(const Answer& answer) { ASSERT_TRUE(m_held.resumeFirst(answer)) << "nothing held"; }
    qsizetype heldCount() const { return m_held.size(); }

    std::vector<std::string> sent;
    std::vector<APIEndpoint> endpoints;

private:
    std::map<QString, QList<Answer>> m_scripts;
    // Requests parked by a held answer. Releases resume them oldest first.
    WaitQueue<Answer> m_held;
};

/// The in-memory store, with saves of one key held until the test lets them go.
class GatedKeychain final : public KeychainServiceProtocol {
public:
    // The hold comes before the write, so while a save is parked the store still has its old
    // value. An empty holdSavesOf never equals a key, so by default nothing is held.
    QCoro::Task<void> save(QString key, QByteArray data) override
    {
        if (holdSavesOf == key)
            co_await m_held.park();
        co_await inner.save(key, data);
    }
    QCoro::Task<std::optional<QByteArray>> read(QString key) override { return inner.read(key); }
    QCoro::Task<void> remove(QString key) override { return inner.remove(key); }

    // The value passed has no meaning to save; resuming is all that counts. The assertion reports
    // a test that releases before any save has been parked.
    void releaseSave() { ASSERT_TRUE(m_held.resumeFirst(true)) << "no save held"; }

    // Public so that tests can plant items, make operations fail and read results directly,
    // without going through the gate.
    InMemoryKeychainService inner;
    std::optional<QString> holdSavesOf;

private:
    WaitQueue<bool> m_held;
};

// Gives the recorded form of a request without a body, for use in the expected lists.
std::string path(const QString& p) { return p.toStdString(); }
// Spells out the recorded form of a refresh: the path, a space and the compact JSON body. It shows
// which refresh token was used, which is how the tests tell r1 from r2.
std::string refreshWith(const char* token) { return "/auth/refresh {\"refreshToken\":\"" + std::string(token) + "\"}"; }
std::string logoutWith(const char* token) { return "/auth/logout {\"refreshToken\":\"" + std::string(token) + "\"}"; }

/// One manager with its fakes; table cases build one each.
struct Harness {
    // Writes straight to the inner store, so it is neither held by the gate nor dependent on the
    // manager.
    void storeTokens(const QByteArray& access, const QByteArray& refresh)
    {
        keychain.inner.setItem(AuthManager::accessTokenKey, access);
        keychain.inner.setItem(AuthManager::refreshTokenKey, refresh);
    }
    std::optional<QByteArray> stored(const QString& key) const { return keychain.inner.item(key); }
    // Asks the manager and not the store. The two can differ: after an outage the store may keep
    // a1 while the manager offers no token.
    std::optional<QString> tokenInMemory() { return await(manager.accessToken()); }

    /// Signed in as `id` with the pair a1/r1 stored and a1 in memory.
    void signIn(const QString& id = QStringLiteral("u1"))
    {
        // Signs in by restoring: tokens are stored, one user answer is queued and bootstrap picks
        // them up, so no login request is involved.
        storeTokens("a1", "r1");
        api.script(kMe, { userAnswer(id) });
        await(manager.bootstrap());
        ASSERT_TRUE(manager.isAuthenticated());
        // Forgets the requests of the sign-in, so a test's expected list begins with its own first
        // request.
        api.sent.clear();
    }

    // The fakes are declared before the manager because its constructor takes them. Destruction
    // runs the other way, so the manager is gone before the objects it works with.
    GatedKeychain keychain;
    InMemoryUserDefaults defaults;
    FakeApi api;
    AuthManager manager { keychain, api, defaults };
};

// Single-scenario tests use the inherited harness members directly. The table tests build a
// separate Harness per row, so no state passes from one row to the next.
class AuthManagerTest : public ::testing::Test, protected Harness { };

// Drops the user that login returns, which gives the task the same type as logout's. The race test
// needs that to choose between the two in one conditional expression.
QCoro::Task<void> signInIgnoringUser(AuthManager& manager)
{
    const QString username = QStringLiteral("reader");
    const QString password = QStringLiteral("pw");
    co_await manager.login(username, password, true);
}

// ---- state and notifications --------------------------------------------------------------------

TEST(AuthStateTest, EqualityComparesKindAndUserIdOnly)
{
    // State equality ignores every user field but the id. That is why a changed bio or avatar can
    // be announced as a user change without a state change.
    const struct {
        const char* name;
        AuthState a;
        AuthState b;
        bool equal;
    } cases[] = {
        { "unknown, unknown", AuthState::unknown(), AuthState::unknown(), true },
        { "signed out, signed out", AuthState::unauthenticated(), AuthState::unauthenticated(), true },
        { "unknown, signed out", AuthState::unknown(), AuthState::unauthenticated(), false },
        { "same id, other fields", AuthState::authenticated(user("u1", "bio")),
            AuthState::authenticated(user("u1", "other", "https://a/x.png")), true },
        { "other id", AuthState::authenticated(user("u1")), AuthState::authenticated(user("u2")), false },
        { "signed in, signed out", AuthState::authenticated(user("u1")), AuthState::unauthenticated(), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both directions are compared, so an equality that looks at only one side would be
        // caught.
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.b == c.a, c.equal);
    }
}

// Two separate signals are counted. For the same user with a new avatar the state still compares
// equal, so the counts are 0 and 1; for another user both fire, giving 1 and 1; for identical data
// neither does.
TEST_F(AuthManagerTest, NotifiesStateOnlyWhenItChangesAndUserWheneverTheUserDoes)
{
    const struct {
        const char* name;
        // Brings the manager to its starting state before the counters are connected, so signals
        // from this step are not counted.
        std::function<void(Harness&)> setup;
        std::function<void(Harness&)> act;
        int stateSignals;
        int userSignals;
        Kind kind;
        QString avatarUrl;
    } cases[] = {
        { "same user, new avatar", [](auto& t) { t.manager.updateUser(user("u1")); },
            [](auto& t) { t.manager.updateUser(user("u1", {}, "https://cdn/a.png")); }, 0, 1, Kind::Authenticated,
            "https://cdn/a.png" },
        { "same user, nothing new", [](auto& t) { t.manager.updateUser(user("u1")); },
            [](auto& t) { t.manager.updateUser(user("u1")); }, 0, 0, Kind::Authenticated, "" },
        { "another user", [](auto& t) { t.manager.updateUser(user("u1")); },
            [](auto& t) { t.manager.updateUser(user("u2")); }, 1, 1, Kind::Authenticated, "" },
        { "user while unknown", [](auto&) {}, [](auto& t) { t.manager.updateUser(user("u1")); }, 1, 1,
            Kind::Authenticated, "" },
        { "user while signed out", [](auto& t) { await(t.manager.bootstrap()); },
            [](auto& t) { t.manager.updateUser(user("u1")); }, 1, 1, Kind::Authenticated, "" },
        { "refetch brings a new bio", [](auto& t) { t.signIn("u1"); },
            [](auto& t) {
                // Queues a second user answer after the one signIn consumed. refreshIfNeeded then
                // fetches the same id with a new bio, so only the user signal is due.
                t.api.script(kMe, { userAnswer("u1", "new bio") });
                await(t.manager.refreshIfNeeded());
            },
            0, 1, Kind::Authenticated, "" },
        { "refetch brings another user", [](auto& t) { t.signIn("u1"); },
            [](auto& t) {
                // A different id in the refetch changes the state value too, so both signals are
                // due although the kind stays Authenticated.
                t.api.script(kMe, { userAnswer("u2") });
                await(t.manager.refreshIfNeeded());
            },
            1, 1, Kind::Authenticated, "" },
        { "logout", [](auto& t) { t.signIn("u1"); }, [](auto& t) { await(t.manager.logout()); }, 1, 1,
            Kind::Unauthenticated, "" },
        { "logout while signed out", [](auto& t) { await(t.manager.bootstrap()); },
            [](auto& t) { await(t.manager.logout()); }, 0, 0, Kind::Unauthenticated, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness t;
        c.setup(t);
        int stateSignals = 0;
        int userSignals = 0;
        // Connected only after setup has run, so the counts cover the act step alone.
        QObject::connect(&t.manager, &AuthManager::stateChanged, [&] { ++stateSignals; });
        QObject::connect(&t.manager, &AuthManager::currentUserChanged, [&] { ++userSignals; });
        c.act(t);
        EXPECT_EQ(stateSignals, c.stateSignals);
        EXPECT_EQ(userSignals, c.userSignals);
        EXPECT_EQ(t.manager.stateKind(), c.kind);
        EXPECT_EQ(t.manager.currentUserAvatarUrl(), c.avatarUrl);
    }
}

// The preview is compared by content and by presence. The five calls give three changes: the first
// bytes, the switch to empty bytes and the first clear.
TEST_F(AuthManagerTest, AvatarPreviewNotifiesOnlyOnChange)
{
    int changes = 0;
    QObject::connect(&manager, &AuthManager::avatarPreviewDataChanged, [&] { ++changes; });
    manager.setAvatarPreviewData(QByteArray("png"));
    manager.setAvatarPreviewData(QByteArray("png"));
    EXPECT_EQ(changes, 1);
    manager.setAvatarPreviewData(QByteArray()); // empty bytes are still a preview
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(manager.hasAvatarPreview());
    // The second clear finds nothing to remove and must stay silent.
    manager.clearAvatarPreviewData();
    manager.clearAvatarPreviewData();
    EXPECT_EQ(changes, 3);
    EXPECT_FALSE(manager.avatarPreviewData().has_value());
}

// ---- bootstrap ----------------------------------------------------------------------------------

TEST_F(AuthManagerTest, BootstrapRestoresOrSignsOutAndDeletesOnlyWhenTheServiceRefuses)
{
    // Bootstrap reads the stored access token, fetches the user and, if that fails, tries one
    // refresh and a second fetch. Tokens are deleted only when the refresh is refused, when there
    // is no refresh token to use, or when the service refuses the new token as well. Other
    // failures sign the reader out for now and leave the tokens for a later start.
    const std::optional<QByteArray> none;
    const struct {
        const char* name;
        std::optional<QByteArray> access;
        std::optional<QByteArray> refresh;
        // Makes only the read of the access token fail. The item itself stays in place, and the
        // row checks that it is not deleted.
        bool accessUnreadable;
        // Answers to the user fetch in order: the first is for the stored token, the second for
        // the fetch after a successful refresh.
        QList<Answer> me;
        QList<Answer> refreshAnswers;
        Kind kind;
        // What must be in the store afterwards. In "refetch offline after refresh" these are a2
        // and r2: the new pair was saved before the second fetch failed, and it has to survive,
        // since r1 has already been traded in.
        std::optional<QByteArray> accessAfter;
        std::optional<QByteArray> refreshAfter;
        // The exact requests in order. In "new token refused too" the logout carries r2 and not
        // r1, because the refresh had already replaced the pair.
        std::vector<std::string> sent;
    } cases[] = {
        { "no access token", none, "r1", false, {}, {}, Kind::Unauthenticated, none, "r1", {} },
        // An overlong "/" that a lenient decoder turns into replacement characters.
        { "access token not UTF-8", QByteArray("a\xC0\xAF"), "r1", false, {}, {}, Kind::Unauthenticated,
            QByteArray("a\xC0\xAF"), "r1", {} },
        { "store unreadable", "a1", "r1", true, {}, {}, Kind::Unauthenticated, "a1", "r1", {} },
        { "user fetched", "a1", "r1", false, { userAnswer("u1") }, {}, Kind::Authenticated, "a1", "r1", { path(kMe) } },
        { "refreshed after a failed fetch", "a1", "r1", false,
            { Answer::fail(APIError::networkError("offline")), userAnswer("u1") }, { pairAnswer("a2", "r2") },
            Kind::Authenticated, "a2", "r2", { path(kMe), refreshWith("r1"), path(kMe) } },
        { "offline", "a1", "r1", false, { Answer::fail(APIError::networkError("offline")) },
            { Answer::fail(APIError::networkError("offline")) }, Kind::Unauthenticated, "a1", "r1",
            { path(kMe), refreshWith("r1") } },
        { "service failing", "a1", "r1", false, { Answer::fail(APIError::serverError()) },
            { Answer::fail(APIError::serverError()) }, Kind::Unauthenticated, "a1", "r1", { path(kMe), refreshWith("r1") } },
        { "rate limited", "a1", "r1", false, { Answer::fail(APIError::unauthorized()) },
            { Answer::fail(APIError::tooManyRequests()) }, Kind::Unauthenticated, "a1", "r1",
            { path(kMe), refreshWith("r1") } },
        // A refused refresh token is never sent again, not even to log out.
        { "refresh refused", "a1", "r1", false, { Answer::fail(APIError::unauthorized()) },
            { Answer::fail(APIError::unauthorized()) }, Kind::Unauthenticated, none, none,
            { path(kMe), refreshWith("r1") } },
        { "refresh a bad request", "a1", "r1", false, { Answer::fail(APIError::unauthorized()) },
            { Answer::fail(APIError::badRequest("refreshToken is required")) }, Kind::Unauthenticated, none, none,
            { path(kMe), refreshWith("r1") } },
        { "no refresh token", "a1", none, false, { Answer::fail(APIError::unauthorized()) }, {}, Kind::Unauthenticated,
            none, none, { path(kMe) } },
        { "new token refused too", "a1", "r1", false,
            { Answer::fail(APIError::unauthorized()), Answer::fail(APIError::unauthorized()) }, { pairAnswer("a2", "r2") },
            Kind::Unauthenticated, none, none, { path(kMe), refreshWith("r1"), path(kMe), logoutWith("r2") } },
        { "refetch offline after refresh", "a1", "r1", false,
            { Answer::fail(APIError::serverError()), Answer::fail(APIError::networkError("offline")) },
            { pairAnswer("a2", "r2") }, Kind::Unauthenticated, "a2", "r2", { path(kMe), refreshWith("r1"), path(kMe) } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness t;
        if (c.access)
            t.keychain.inner.setItem(AuthManager::accessTokenKey, *c.access);
        if (c.refresh)
            t.keychain.inner.setItem(AuthManager::refreshTokenKey, *c.refresh);
        if (c.accessUnreadable)
            t.keychain.inner.failOn(Operation::Read, -128, AuthManager::accessTokenKey);
        t.api.script(kMe, c.me);
        t.api.script(kRefresh, c.refreshAnswers);
        // Scripted for each row, so that a logout request gets an answer if one is made. Whether
        // one should be made is decided by the expected list.
        t.api.script(kLogout, { Answer::data(QJsonObject { { "success", true } }) });

        await(t.manager.bootstrap());

        EXPECT_EQ(t.manager.stateKind(), c.kind);
        EXPECT_EQ(t.stored(AuthManager::accessTokenKey), c.accessAfter);
        EXPECT_EQ(t.stored(AuthManager::refreshTokenKey), c.refreshAfter);
        EXPECT_EQ(t.api.sent, c.sent);
        EXPECT_FALSE(t.manager.isRefreshing());
        // The token in memory follows the session and not the store. In the offline row a1 is
        // still stored, yet the manager must offer none.
        if (c.kind == Kind::Authenticated)
            EXPECT_EQ(t.tokenInMemory(), QString::fromUtf8(*c.accessAfter));
        else
            EXPECT_EQ(t.tokenInMemory(), std::nullopt);
    }
}

// ---- login and register -------------------------------------------------------------------------

TEST_F(AuthManagerTest, LoginFetchesTheUserWithTheNewTokenThenStoresTheTokens)
{
    // The order matters: login gets a pair, fetches the user with the new access token and only
    // then saves. A failure at any step leaves no token in the store or in memory and the state as
    // it was, which is Unknown here.
    const std::optional<QByteArray> none;
    const struct {
        const char* name;
        // Decides only whether the persist flag is written. The tokens are stored either way, as
        // the second row shows with a1 still in the store.
        bool persist;
        QList<Answer> login;
        QList<Answer> me;
        // A status to fail saves with; empty means that saving works.
        std::optional<qint32> saveFailure;
        // The error login must throw. A 401 from the user fetch comes out as serverError, so the
        // caller can't mistake it for refused credentials.
        std::optional<APIError> apiError;
        std::optional<KeychainError> keychainError;
        Kind kind;
        std::optional<QByteArray> accessAfter;
        std::optional<QString> tokenInMemory;
        bool persisted;
    } cases[] = {
        { "signed in and persisted", true, { pairAnswer("a1", "r1") }, { userAnswer("u1") }, {}, {}, {},
            Kind::Authenticated, "a1", "a1", true },
        { "signed in, not persisted", false, { pairAnswer("a1", "r1") }, { userAnswer("u1") }, {}, {}, {},
            Kind::Authenticated, "a1", "a1", false },
        { "credentials refused", true, { Answer::fail(APIError::badRequest("Invalid username or password")) }, {}, {},
            APIError::badRequest("Invalid username or password"), {}, Kind::Unknown, none, std::nullopt, false },
        { "store cannot save", true, { pairAnswer("a1", "r1") }, { userAnswer("u1") }, -61, {}, KeychainError::saveFailed(-61),
            Kind::Unknown, none, std::nullopt, false },
        // Nothing of a sign-in the screen reports as failed stays behind, and the error is the
        // fetch's own: not "wrong password" for credentials the service has just accepted.
        { "user fetch fails", true, { pairAnswer("a1", "r1") }, { Answer::fail(APIError::serverError()) }, {},
            APIError::serverError(), {}, Kind::Unknown, none, std::nullopt, false },
        { "user fetch offline", true, { pairAnswer("a1", "r1") }, { Answer::fail(APIError::networkError("offline")) },
            {}, APIError::networkError("offline"), {}, Kind::Unknown, none, std::nullopt, false },
        { "user fetch refused", true, { pairAnswer("a1", "r1") }, { Answer::fail(APIError::unauthorized()) }, {},
            APIError::serverError(), {}, Kind::Unknown, none, std::nullopt, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness t;
        t.api.script(kLogin, c.login);
        t.api.script(kMe, c.me);
        // Fails saves for any key, so the very first token write already breaks the sign-in.
        if (c.saveFailure)
            t.keychain.inner.failOn(Operation::Save, *c.saveFailure);

        std::optional<User> signedIn;
        std::optional<APIError> apiError;
        std::optional<KeychainError> keychainError;
        // Caught by hand because a row may end in an API error, a store error or no error, and the
        // test checks that exactly the expected one occurred.
        try {
            signedIn = await(t.manager.login("reader", "secret pass", c.persist));
        } catch (const APIError& error) {
            apiError = error;
        } catch (const KeychainError& error) {
            keychainError = error;
        }

        EXPECT_EQ(apiError, c.apiError);
        EXPECT_EQ(keychainError, c.keychainError);
        EXPECT_EQ(signedIn.has_value(), c.kind == Kind::Authenticated);
        EXPECT_EQ(t.manager.stateKind(), c.kind);
        EXPECT_EQ(t.stored(AuthManager::accessTokenKey), c.accessAfter);
        EXPECT_EQ(t.tokenInMemory(), c.tokenInMemory);
        // Asked twice on purpose: handing out the token must not consume it.
        EXPECT_EQ(t.tokenInMemory(), c.tokenInMemory) << "reading the token used it up";
        // Without persistence the flag must be absent, not stored as false.
        EXPECT_EQ(t.defaults.boolean(AuthManager::persistKey), c.persisted ? std::optional<bool>(true) : std::nullopt);
        // QJsonObject keeps its keys sorted, so password comes before username whatever order the
        // manager fills them in.
        EXPECT_EQ(t.api.sent.front(), "/auth/login {\"password\":\"secret pass\",\"username\":\"reader\"}");
        // Rows without a user answer are the ones where login itself was refused, so there is no
        // second request to look at.
        if (!c.me.isEmpty()) {
            ASSERT_EQ(t.api.endpoints.size(), 2u);
            EXPECT_EQ(t.api.endpoints.at(1), APIEndpoint(APIEndpoint::CurrentUser { QStringLiteral("a1") }))
                << "the user is asked for with the new token itself, not through the session";
        }
    }
}

// Follows a failed login into the next start, where a token left behind would sign the reader in
// after the screen had reported a failure.
TEST_F(AuthManagerTest, ALoginWhoseUserFetchFailedDoesNotSignInAtTheNextStart)
{
    api.script(kLogin, { pairAnswer("a1", "r1") });
    api.script(kMe, { Answer::fail(APIError::networkError("offline")) });
    EXPECT_TRUE(test::errorOf<APIError>(manager.login("reader", "pw", true)));
    EXPECT_TRUE(keychain.inner.items().isEmpty());

    // A second manager on the same store and defaults plays the next start. Its own API fake
    // begins with an empty request list, so any request there comes from this bootstrap.
    FakeApi laterApi;
    AuthManager nextStart(keychain, laterApi, defaults);
    await(nextStart.bootstrap());
    EXPECT_EQ(nextStart.stateKind(), Kind::Unauthenticated);
    EXPECT_TRUE(laterApi.sent.empty());
}

TEST_F(AuthManagerTest, RegisterStoresNothing)
{
    const QJsonObject data { { "userId", "u9" }, { "message", "Account created" },
        { "recoveryCodes", QJsonArray { "c1", "c2" } } };
    // Two answers on one path: the first call succeeds and the second gets the conflict.
    api.script(kRegister, { Answer::data(data), Answer::fail(APIError::conflict("Username taken")) });

    const RegisterData registered = await(manager.registerAccount("reader", "pw", "Reader"));
    EXPECT_EQ(registered.userId, "u9");
    EXPECT_EQ(registered.recoveryCodes, (QList<QString> { "c1", "c2" }));
    EXPECT_EQ(test::errorOf<APIError>(manager.registerAccount("reader", "pw", "Reader")),
        APIError::conflict("Username taken"));

    // Creating an account is not a sign-in: the state, the store and the defaults all stay as they
    // were, even after the successful call.
    EXPECT_EQ(manager.stateKind(), Kind::Unknown);
    EXPECT_TRUE(keychain.inner.items().isEmpty());
    EXPECT_TRUE(defaults.values().isEmpty());
}

// ---- refresh ------------------------------------------------------------------------------------

QCoro::Task<bool> refreshAndRecord(AuthManager& manager, int id, QList<int>& resumed)
{
    // The id is appended only once the refresh has resumed this caller, so the list shows the
    // wake-up order and not the call order.
    const bool refreshed = co_await manager.refreshTokens();
    resumed.append(id);
    co_return refreshed;
}

// A refresh token may be good for one use only, so callers that overlap must share one request
// instead of each sending r1.
TEST_F(AuthManagerTest, ConcurrentRefreshesShareOneRequestAndResumeInArrivalOrder)
{
    signIn();
    api.script(kRefresh, { Answer::held() });

    QList<int> resumed;
    std::vector<QCoro::Task<bool>> callers;
    // The tasks start when called. Caller 0 sends the request and is held in it; callers 1 to 4
    // find a refresh under way and park, which gives the count of 4 below.
    for (int id = 0; id < 5; ++id)
        callers.push_back(refreshAndRecord(manager, id, resumed));
    EXPECT_TRUE(manager.isRefreshing());
    EXPECT_EQ(manager.parkedRefreshCount(), 4);

    // One reply settles all five callers. The manager wakes the parked ones in arrival order
    // before the first caller's own call returns, so the ids arrive as 1, 2, 3, 4, 0.
    api.release(pairAnswer("a2", "r2"));
    for (auto& caller : callers)
        EXPECT_TRUE(await(std::move(caller)));

    // Five callers, one request.
    EXPECT_EQ(api.sent, std::vector<std::string> { refreshWith("r1") });
    EXPECT_EQ(resumed.mid(0, 4), (QList<int> { 1, 2, 3, 4 })); // the parked ones, then the first
    EXPECT_FALSE(manager.isRefreshing());
    EXPECT_EQ(manager.parkedRefreshCount(), 0);
    EXPECT_EQ(stored(AuthManager::refreshTokenKey), QByteArray("r2"));
    EXPECT_EQ(tokenInMemory(), "a2");
}

// Sorts refresh failures into two groups. An outage, a full rate limit, an unreadable reply or a
// failing store keeps the session; a refusal, or a refresh token that is missing or not valid
// text, ends it and clears the tokens.
TEST_F(AuthManagerTest, RefreshFailureKeepsTokensUnlessTheServiceRefuses)
{
    const struct {
        const char* name;
        // May be left empty, in which case the signed-in harness is used as it is. Calling an
        // empty std::function would throw, hence the check before the call.
        std::function<void(Harness&)> setup;
        QList<Answer> answers;
        // Drives three checks at once: the state kind, the token in memory and whether the persist
        // flag is still there.
        bool signedOut;
        std::optional<QByteArray> accessAfter;
        std::optional<QByteArray> refreshAfter;
        std::vector<std::string> sent;
    } cases[] = {
        { "offline", {}, { Answer::fail(APIError::networkError("offline")) }, false, "a1", "r1", { refreshWith("r1") } },
        { "service error", {}, { Answer::fail(APIError::serverError()) }, false, "a1", "r1", { refreshWith("r1") } },
        { "rate limited", {}, { Answer::fail(APIError::tooManyRequests()) }, false, "a1", "r1", { refreshWith("r1") } },
        { "unreadable reply", {}, { Answer::fail(APIError::decodingError("Response data is nil")) }, false, "a1", "r1",
            { refreshWith("r1") } },
        { "store unreadable",
            [](auto& t) { t.keychain.inner.failOn(Operation::Read, -128, AuthManager::refreshTokenKey); }, {}, false,
            "a1", "r1", {} },
        // Saving is delete then add: the failed add leaves no access token, the old refresh token stays.
        { "store cannot save",
            [](auto& t) { t.keychain.inner.failOn(Operation::Save, -61, AuthManager::accessTokenKey); },
            { pairAnswer("a2", "r2") }, false, std::nullopt, "r1", { refreshWith("r1") } },
        { "refused", {}, { Answer::fail(APIError::unauthorized()) }, true, std::nullopt, std::nullopt,
            { refreshWith("r1") } },
        { "bad request", {}, { Answer::fail(APIError::badRequest("")) }, true, std::nullopt, std::nullopt,
            { refreshWith("r1") } },
        // 403 reaches callers as serverError, yet it is a refusal, not an outage.
        { "forbidden", {}, { Answer::fail(APIError::serverError(403)) }, true, std::nullopt, std::nullopt,
            { refreshWith("r1") } },
        { "bad gateway", {}, { Answer::fail(APIError::serverError(502)) }, false, "a1", "r1", { refreshWith("r1") } },
        { "no refresh token", [](auto& t) { await(t.keychain.inner.remove(AuthManager::refreshTokenKey)); }, {}, true,
            std::nullopt, std::nullopt, {} },
        { "refresh token not UTF-8",
            [](auto& t) { t.keychain.inner.setItem(AuthManager::refreshTokenKey, QByteArray("\xED\xA0\x80")); }, {},
            true, std::nullopt, std::nullopt, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness t;
        t.signIn();
        // Set by hand because signIn goes through bootstrap and this flag is written by login. It
        // lets the test see that only a real sign-out removes it.
        t.defaults.setValue(AuthManager::persistKey, true);
        if (c.setup)
            c.setup(t);
        t.api.script(kRefresh, c.answers);

        EXPECT_FALSE(await(t.manager.refreshTokens()));

        EXPECT_FALSE(t.manager.isRefreshing());
        EXPECT_EQ(t.api.sent, c.sent);
        EXPECT_EQ(t.stored(AuthManager::accessTokenKey), c.accessAfter);
        EXPECT_EQ(t.stored(AuthManager::refreshTokenKey), c.refreshAfter);
        EXPECT_EQ(t.manager.stateKind(), c.signedOut ? Kind::Unauthenticated : Kind::Authenticated);
        // When the session survives, the manager goes on offering a1. That holds even in "store
        // cannot save", where the access token is gone from the store and the fetched a2 was not
        // taken over.
        EXPECT_EQ(t.tokenInMemory(), c.signedOut ? std::nullopt : std::optional<QString>("a1"));
        EXPECT_EQ(t.defaults.boolean(AuthManager::persistKey).has_value(), !c.signedOut);
    }
}

// An exception of an unknown type must not leave the refreshing flag set or the parked callers
// waiting, because every later refresh would then park for good.
TEST_F(AuthManagerTest, RefreshThatThrowsAnswersEveryoneAndLetsTheNextOneRun)
{
    signIn();
    api.script(kRefresh, { Answer::held(), pairAnswer("a2", "r2") });

    // The first call is held in its request and the second parks behind it. The failure has to
    // answer both.
    auto first = manager.refreshTokens();
    auto parked = manager.refreshTokens();
    api.release(Answer::broken());
    EXPECT_FALSE(await(std::move(first)));
    EXPECT_FALSE(await(std::move(parked)));
    EXPECT_FALSE(manager.isRefreshing());

    // Uses the second scripted answer. It can succeed only if the failed attempt left no refresh
    // marked as running.
    EXPECT_TRUE(await(manager.refreshTokens(), 2000));
    EXPECT_EQ(tokenInMemory(), "a2");
}

// A refresh that ends after the session has changed must not bring the old session back. Its reply
// is valid, but it belongs to a session that no longer counts.
TEST_F(AuthManagerTest, SignOutOrSignInDuringARefreshWins)
{
    const struct {
        const char* name;
        bool holdSave; // the refresh reply arrives, its save is held instead of the request
        // Chooses what interrupts the refresh: a new login when true, a logout when false.
        bool signInAgain;
        Kind kind;
        std::optional<QByteArray> accessAfter;
        std::optional<QByteArray> refreshAfter;
        std::optional<QString> tokenInMemory;
    } cases[] = {
        { "logout while the request is out", false, false, Kind::Unauthenticated, std::nullopt, std::nullopt,
            std::nullopt },
        { "logout while the new pair is being saved", true, false, Kind::Unauthenticated, std::nullopt, std::nullopt,
            std::nullopt },
        { "login while the request is out", false, true, Kind::Authenticated, "a3", "r3", "a3" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness t;
        t.signIn();
        t.api.script(kLogout, { Answer::data(QJsonObject {}) });
        t.api.script(kLogin, { pairAnswer("a3", "r3") });
        t.api.script(kMe, { userAnswer("u2") });
        if (c.holdSave) {
            // Stops the refresh later, with a2 and r2 already received and the first write about
            // to happen. This is the narrowest moment for a logout to come between.
            t.keychain.holdSavesOf = AuthManager::accessTokenKey;
            t.api.script(kRefresh, { pairAnswer("a2", "r2") });
        } else {
            t.api.script(kRefresh, { Answer::held() });
        }

        auto refresh = t.manager.refreshTokens();
        // Starts while the refresh is still waiting. Both branches must have the same task type,
        // which is what the small login wrapper is for.
        auto other = c.signInAgain ? signInIgnoringUser(t.manager) : t.manager.logout();
        if (c.holdSave) {
            // The gate is opened for later saves before the waiting one is let go, so nothing
            // after this point parks again without a release. The freed save still reaches the
            // store, and the store must be empty at the end all the same.
            t.keychain.holdSavesOf.reset();
            t.keychain.releaseSave();
        } else {
            // The late reply brings a2 and r2. In the login row the store must still hold a3 and
            // r3 afterwards.
            t.api.release(pairAnswer("a2", "r2"));
        }
        await(std::move(other));

        // False although the service granted the refresh, because the caller's session has no new
        // token to go on with.
        EXPECT_FALSE(await(std::move(refresh)));
        EXPECT_EQ(t.manager.stateKind(), c.kind);
        EXPECT_EQ(t.stored(AuthManager::accessTokenKey), c.accessAfter);
        EXPECT_EQ(t.stored(AuthManager::refreshTokenKey), c.refreshAfter);
        EXPECT_EQ(t.tokenInMemory(), c.tokenInMemory);
    }
}

// ---- refreshIfNeeded and logout -----------------------------------------------------------------

TEST_F(AuthManagerTest, RefreshIfNeeded)
{
    // Like bootstrap, this fetches the user, refreshes on failure and fetches again, but it starts
    // from a live session. The difference shows in the third row: when the fetch after a good
    // refresh fails, the reader stays signed in with r2 stored, while bootstrap would end signed
    // out.
    const struct {
        const char* name;
        bool signedIn;
        QList<Answer> me;
        QList<Answer> refreshAnswers;
        Kind kind;
        std::optional<QByteArray> refreshAfter;
        std::vector<std::string> sent;
    } cases[] = {
        { "while signed out", false, {}, {}, Kind::Unauthenticated, "r1", {} },
        { "offline: signed out for now, tokens kept", true, { Answer::fail(APIError::networkError("offline")) },
            { Answer::fail(APIError::networkError("offline")) }, Kind::Unauthenticated, "r1",
            { path(kMe), refreshWith("r1") } },
        { "refreshed but the refetch fails: nothing changes", true,
            { Answer::fail(APIError::serverError()), Answer::fail(APIError::serverError()) }, { pairAnswer("a2", "r2") },
            Kind::Authenticated, "r2", { path(kMe), refreshWith("r1"), path(kMe) } },
        { "refused: signed out, deleted", true, { Answer::fail(APIError::unauthorized()) },
            { Answer::fail(APIError::unauthorized()) }, Kind::Unauthenticated, std::nullopt,
            { path(kMe), refreshWith("r1") } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness t;
        if (c.signedIn) {
            t.signIn();
        } else {
            t.storeTokens("a1", "r1");
            // All reads fail during bootstrap, so the manager ends signed out while a1 and r1 stay
            // in the store.
            t.keychain.inner.failOn(Operation::Read, -128);
            await(t.manager.bootstrap());
            // The store can be read again from here on. If nothing is sent, the reason is the
            // signed-out state and not the missing tokens.
            t.keychain.inner.clearFailures();
        }
        t.api.script(kMe, c.me);
        t.api.script(kRefresh, c.refreshAnswers);

        await(t.manager.refreshIfNeeded());

        EXPECT_EQ(t.manager.stateKind(), c.kind);
        EXPECT_EQ(t.stored(AuthManager::refreshTokenKey), c.refreshAfter);
        EXPECT_EQ(t.api.sent, c.sent);
    }
}

// Before bootstrap the state is Unknown, and it must stay so; deciding between signed in and
// signed out is left to bootstrap.
TEST_F(AuthManagerTest, RefreshIfNeededBeforeAnySessionSendsNothing)
{
    await(manager.refreshIfNeeded());
    EXPECT_EQ(manager.stateKind(), Kind::Unknown);
    EXPECT_TRUE(api.sent.empty());
}

// A logout must always work on the device. The request to the service is an extra: it is sent only
// if a refresh token can be read, and its failure changes nothing.
TEST_F(AuthManagerTest, LogoutClearsEverythingWhateverFails)
{
    const struct {
        const char* name;
        std::function<void(Harness&)> setup;
        QList<Answer> logoutAnswers;
        std::vector<std::string> sent;
        // True only where the store refuses to delete. Even then the state, the token in memory,
        // the preview and the persist flag must be cleared.
        bool itemsLeft;
    } cases[] = {
        { "tells the service", {}, { Answer::data(QJsonObject {}) }, { logoutWith("r1") }, false },
        { "service fails", {}, { Answer::fail(APIError::networkError("offline")) }, { logoutWith("r1") }, false },
        { "no refresh token", [](auto& t) { await(t.keychain.inner.remove(AuthManager::refreshTokenKey)); }, {}, {}, false },
        { "refresh token unreadable", [](auto& t) { t.keychain.inner.failOn(Operation::Read, -128); }, {}, {}, false },
        { "store refuses deletes", [](auto& t) { t.keychain.inner.failOn(Operation::Delete, -25244); },
            { Answer::data(QJsonObject {}) }, { logoutWith("r1") }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness t;
        t.signIn();
        t.defaults.setValue(AuthManager::persistKey, true);
        // A picked avatar belongs to the reader who is leaving, so it must not be there for the
        // next one.
        t.manager.setAvatarPreviewData(QByteArray("picked"));
        if (c.setup)
            c.setup(t);
        t.api.script(kLogout, c.logoutAnswers);

        await(t.manager.logout());

        EXPECT_EQ(t.api.sent, c.sent);
        EXPECT_EQ(t.manager.stateKind(), Kind::Unauthenticated);
        EXPECT_EQ(t.tokenInMemory(), std::nullopt);
        EXPECT_FALSE(t.manager.hasAvatarPreview());
        EXPECT_FALSE(t.defaults.value(AuthManager::persistKey).has_value());
        EXPECT_EQ(t.keychain.inner.items().isEmpty(), !c.itemsLeft);
    }
}

// ---- sessions: what the client is told after a 401 ------------------------------------------------

std::optional<SessionToken> tokenOf(AuthManager& manager) { return await(manager.sessionToken()); }

// Covers the time between the start of a logout and the service's reply, when r1 is being given up
// and must not be used for a refresh.
TEST_F(AuthManagerTest, FromTheMomentLogoutBeginsNoRefreshStartsAndEvery401FailsAsUnauthorized)
{
    signIn();
    // Taken before the logout, as a request would have done that is still on its way.
    const auto sent = tokenOf(manager);
    ASSERT_TRUE(sent);
    api.script(kLogout, { Answer::held() });
    // A refresh would succeed if it were sent. Its absence from the request list therefore shows
    // that the manager held back, not that the service said no.
    api.script(kRefresh, { pairAnswer("a2", "r2") });

    auto logout = manager.logout();
    // While the logout waits for the service: neither a request's 401 nor anyone else refreshes.
    EXPECT_EQ(await(manager.tokenAfterUnauthorized(sent)), std::nullopt);
    EXPECT_FALSE(await(manager.refreshTokens()));
    // The token is withheld as soon as the logout starts, so new requests can't go out under the
    // ending session.
    EXPECT_EQ(tokenOf(manager), std::nullopt);
    api.release(Answer::data(QJsonObject {}));
    await(std::move(logout));

    EXPECT_EQ(api.sent, std::vector<std::string> { logoutWith("r1") });
    EXPECT_TRUE(keychain.inner.items().isEmpty()) << "a logout that holds: the next start finds nothing";
    EXPECT_EQ(manager.stateKind(), Kind::Unauthenticated);
}

// A session token carries a session mark next to the token text. The manager uses it to see that a
// 401 belongs to an earlier reader, whose request must not be repeated in the name of the next.
TEST_F(AuthManagerTest, ARequestOfOneSessionIsNeverResentInTheNext)
{
    signIn("u1");
    const auto ofFirstReader = tokenOf(manager);
    api.script(kLogout, { Answer::data(QJsonObject {}) });
    await(manager.logout());
    api.script(kLogin, { pairAnswer("b1", "rb1") });
    api.script(kMe, { userAnswer("u2") });
    await(manager.login("second", "pw", true));
    api.sent.clear();

    // The late 401 of the first reader's request: no refresh with the second reader's token, no
    // resend with it.
    EXPECT_EQ(await(manager.tokenAfterUnauthorized(ofFirstReader)), std::nullopt);
    // A request sent without a token is not resent with one either.
    EXPECT_EQ(await(manager.tokenAfterUnauthorized(std::nullopt)), std::nullopt);
    // Neither question may cost a request: both are settled by comparing sessions.
    EXPECT_TRUE(api.sent.empty());
    EXPECT_EQ(tokenOf(manager)->token, "b1");
    EXPECT_NE(tokenOf(manager)->session, ofFirstReader->session);
}

// Two requests carry a1 and fail one after the other. The first 401 refreshes to a2; the second
// sees that the current token is already another one and gets a2 without a request.
TEST_F(AuthManagerTest, ALate401IsAnsweredWithTheNewerTokenWithoutASecondRefresh)
{
    signIn();
    const auto early = tokenOf(manager);
    const auto late = tokenOf(manager);
    // The second pair is there for the last step. Had the late 401 refreshed as well, it would
    // have been given a3 and failed the comparison.
    api.script(kRefresh, { pairAnswer("a2", "r2"), pairAnswer("a3", "r3") });

    EXPECT_EQ(await(manager.tokenAfterUnauthorized(early)), "a2");
    EXPECT_EQ(await(manager.tokenAfterUnauthorized(late)), "a2") << "the request carried a1; a2 is already newer";
    EXPECT_EQ(api.sent, std::vector<std::string> { refreshWith("r1") });

    // A request that carried the current token and still got 401 does refresh.
    EXPECT_EQ(await(manager.tokenAfterUnauthorized(tokenOf(manager))), "a3");
    EXPECT_EQ(api.sent.size(), 2u);
}

// During a login there is no session yet. A stray refresh that treated the missing refresh token
// as a refusal would sign out and spoil the login under way.
TEST_F(AuthManagerTest, ARefreshWithNoSessionChangesNothingAndCannotTouchASignIn)
{
    signIn();
    const auto stale = tokenOf(manager);
    api.script(kLogout, { Answer::data(QJsonObject {}) });
    await(manager.logout());
    api.sent.clear();

    // Holds the login request, so the questions below fall between its start and its reply.
    api.script(kLogin, { Answer::held() });
    api.script(kMe, { userAnswer("u1") });
    auto signingIn = manager.login("reader", "right password", true);
    // The 401 of a request from before the logout arrives now, and someone asks for a refresh.
    EXPECT_EQ(await(manager.tokenAfterUnauthorized(stale)), std::nullopt);
    EXPECT_FALSE(await(manager.refreshTokens()));
    api.release(pairAnswer("a9", "r9"));

    EXPECT_EQ(await(std::move(signingIn)).id, "u1") << "correct credentials sign in";
    EXPECT_EQ(manager.stateKind(), Kind::Authenticated);
    EXPECT_EQ(stored(AuthManager::refreshTokenKey), QByteArray("r9"));
    // Counts only the refresh requests, since the list also holds the login and the user fetch.
    EXPECT_EQ(std::count_if(api.sent.begin(), api.sent.end(), [](const std::string& s) { return s.starts_with("/auth/refresh"); }), 0);
}

// The owner signal is for data tied to one reader. An outage that signs out for now must not fire
// it, because the same reader may return; it is due once the session is ended for good or another
// user id signs in.
TEST_F(AuthManagerTest, TheSessionOwnerChangesOnlyWhenTheSessionEndsForGoodOrSomeoneElseSignsIn)
{
    const struct {
        const char* name;
        std::function<void(Harness&)> act;
        int ownerChanges;
    } cases[] = {
        { "logout",
            [](auto& t) {
                t.api.script(kLogout, { Answer::data(QJsonObject {}) });
                await(t.manager.logout());
            },
            1 },
        { "refresh refused",
            [](auto& t) {
                t.api.script(kRefresh, { Answer::fail(APIError::unauthorized()) });
                await(t.manager.refreshTokens());
            },
            1 },
        { "outage: signed out for now, then the same reader again",
            [](auto& t) {
                t.api.script(kMe, { Answer::fail(APIError::networkError("offline")) });
                t.api.script(kRefresh, { Answer::fail(APIError::networkError("offline")) });
                await(t.manager.refreshIfNeeded());
                // Makes sure that the outage really signed the reader out. Otherwise zero changes
                // would prove nothing about signing in again.
                ASSERT_EQ(t.manager.stateKind(), Kind::Unauthenticated);
                t.api.script(kLogin, { pairAnswer("a2", "r2") });
                t.api.script(kMe, { userAnswer("u1") });
                // The same id, u1, comes back with a new token pair. The owner is judged by the
                // user and not by the tokens, so the count stays 0.
                await(t.manager.login("reader", "pw", true));
            },
            0 },
        { "outage, then another reader",
            [](auto& t) {
                t.api.script(kMe, { Answer::fail(APIError::networkError("offline")) });
                t.api.script(kRefresh, { Answer::fail(APIError::networkError("offline")) });
                await(t.manager.refreshIfNeeded());
                t.api.script(kLogin, { pairAnswer("b1", "rb1") });
                t.api.script(kMe, { userAnswer("u2") });
                // The outage itself adds nothing here; the one change comes from u2 signing in
                // where u1 was before.
                await(t.manager.login("other", "pw", true));
            },
            1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness t;
        t.signIn("u1");
        int changes = 0;
        // Connected after the first sign-in, so that u1 becoming the owner is not counted.
        QObject::connect(&t.manager, &AuthManager::sessionOwnerChanged, [&] { ++changes; });
        c.act(t);
        EXPECT_EQ(changes, c.ownerChanges);
    }
}

} // namespace
