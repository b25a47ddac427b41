#include "MorviKit/Networking/APIClient.h"
#include "MorviKit/Networking/RequestSigner.h"
#include "MorviKit/Records/Comics.h"
#include "MorviKit/Records/Engagement.h"
#include "support/Await.h"
#include "support/FakeHttpServer.h"

#include <QJsonDocument>
#include <functional>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>

#include <functional>

using namespace morvi;
using morvi::test::FakeHttpServer;
using Reply = FakeHttpServer::Reply;
using Transfer = FakeHttpServer::Transfer;

namespace {

const QByteArray kSigningKey = QByteArray("0123456789abcdef").repeated(4);

class FakeTokens final : public TokenProvider {
public:
    std::optional<QString> token;
    std::optional<QString> tokenAfterRefresh;
    bool refreshSucceeds = true;
    int refreshCalls = 0;
    int asked = 0;

    // A copy: GCC 12 moves from a member named directly in co_return.
    QCoro::Task<std::optional<QString>> accessToken() override
    {
        ++asked;
        co_return std::optional<QString>(token);
    }
    QCoro::Task<bool> refreshTokens() override
    {
        ++refreshCalls;
        if (refreshSucceeds)
            token = tokenAfterRefresh;
        co_return refreshSucceeds;
    }
};

// Counts the requests the client hands to the network stack. Qt itself may send a GET again on a
// new connection when the one it was on closes under it, so the peer can see more than these.
class CountingManager final : public QNetworkAccessManager {
public:
    int created = 0;

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice* data) override
    {
        ++created;
        return QNetworkAccessManager::createRequest(operation, request, data);
    }
};

struct Fixture {
    CountingManager nam;
    FakeHttpServer server;
    FakeTokens tokens;
    APIClient client { server.baseUrl(), QStringLiteral("key-123"), kSigningKey, &nam, &tokens };
};

std::optional<APIError> errorOf(QCoro::Task<QByteArray>&& task)
{
    return test::errorOf<APIError>(std::move(task));
}

// ---- status mapping ----

struct StatusCase {
    const char* name;
    Reply reply;
    std::optional<APIError> expected; // nullopt: the body comes back
};

void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

class StatusMapping : public ::testing::TestWithParam<StatusCase> { };

TEST_P(StatusMapping, MapsTheReplyAsSpecified)
{
    Fixture f;
    const StatusCase& c = GetParam();
    f.server.enqueue(c.reply);
    const auto error = errorOf(f.client.requestData(APIEndpoint::CurrentUser {}));
    EXPECT_EQ(error, c.expected) << (error ? error->what() : "no error");
    EXPECT_EQ(f.server.requests().size(), 1);
    EXPECT_EQ(f.tokens.refreshCalls, 0);
}

const QByteArray kHtml = "<html><body>Bad gateway</body></html>";

INSTANTIATE_TEST_SUITE_P(Client, StatusMapping,
    ::testing::Values(
        StatusCase { "Ok", Reply::envelope("{}"), std::nullopt },
        StatusCase { "NoContent", Reply::json(204, ""), std::nullopt },
        StatusCase { "NotModified", Reply::json(304, ""), APIError::notModified() },
        StatusCase { "BadRequestWithMessage", Reply::json(400, R"({"statusCode":400,"message":"Name too short"})"), APIError::badRequest(QStringLiteral("Name too short")) },
        StatusCase { "BadRequestEmptyMessage", Reply::json(400, R"({"statusCode":400,"message":""})"), APIError::badRequest(QString()) },
        StatusCase { "BadRequestHtml", Reply::json(400, kHtml), APIError::badRequest(QStringLiteral("Bad request")) },
        StatusCase { "ConflictWithMessage", Reply::json(409, R"({"statusCode":409,"message":"Username taken"})"), APIError::conflict(QStringLiteral("Username taken")) },
        StatusCase { "ConflictHtml", Reply::json(409, kHtml), APIError::conflict(QStringLiteral("Conflict")) },
        StatusCase { "Forbidden", Reply::json(403, "{}"), APIError::serverError() },
        StatusCase { "NotFound", Reply::json(404, "{}"), APIError::notFound() },
        StatusCase { "TooMany", Reply::json(429, "{}"), APIError::tooManyRequests() },
        StatusCase { "Teapot", Reply::json(418, "{}"), APIError::serverError() },
        StatusCase { "Internal", Reply::json(500, "{}"), APIError::serverError() },
        StatusCase { "BadGateway", Reply::json(502, kHtml), APIError::serverError() },
        StatusCase { "MovedWithoutLocation", Reply::json(301, ""), APIError::serverError() },
        StatusCase { "MovedWithLocation", Reply { 302, "", { { "Location", "http://127.0.0.1:9/elsewhere" } } }, APIError::serverError() }));

TEST(Client, DecodesThePayloadOrSaysWhyNot)
{
    Fixture f;
    f.server.enqueue(Reply::envelope("null"));
    EXPECT_EQ(test::errorOf<APIError>(f.client.request<EmptyData>(APIEndpoint::CurrentUser {})),
        APIError::decodingError(QStringLiteral("Response data is nil")));

    f.server.enqueue(Reply::json(200, R"({"statusCode":200,"message":"ok","data":{"a":1},"error":{"code":"x"}})"));
    EXPECT_EQ(test::errorOf<APIError>(f.client.request<EmptyData>(APIEndpoint::CurrentUser {})), std::nullopt)
        << "an error detail beside a payload does not turn success into failure";

    f.server.enqueue(Reply::json(200, kHtml));
    const auto error = test::errorOf<APIError>(f.client.request<EmptyData>(APIEndpoint::CurrentUser {}));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), APIError::Kind::DecodingError);
}

TEST(Client, TransportFailuresAreNetworkErrors)
{
    QNetworkAccessManager nam;
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close(); // nothing listens there any more
    APIClient dead(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)), QStringLiteral("k"), kSigningKey, &nam);
    auto error = errorOf(dead.requestData(APIEndpoint::CurrentUser {}));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), APIError::Kind::NetworkError);

    Fixture f;
    f.client.setTransferTimeout(std::chrono::milliseconds(200));
    f.server.enqueue(Reply { 200, "{}", {}, 3000 });
    error = errorOf(f.client.requestData(APIEndpoint::CurrentUser {}));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), APIError::Kind::NetworkError);

    // Qt reopens a dropped connection once by itself, so every answer is a drop.
    f.server.setFallback(Reply { 200, "", {}, 0, true });
    error = errorOf(f.client.requestData(APIEndpoint::CurrentUser {}));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), APIError::Kind::NetworkError);
}

// ---- transfers that break after the status line ----

struct BrokenCase {
    const char* name;
    Reply reply;
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class BrokenTransfer : public ::testing::TestWithParam<BrokenCase> { };

// Whatever status arrived first, an exchange that did not complete is a network failure: a cut
// body must never be read as a short answer, a server error, or worse, as a whole one.
TEST_P(BrokenTransfer, IsANetworkErrorWhateverTheStatus)
{
    Fixture f;
    f.client.setTransferTimeout(std::chrono::milliseconds(300));
    f.server.enqueue(GetParam().reply);
    const auto error = errorOf(f.client.requestData(APIEndpoint::CurrentUser {}));
    ASSERT_TRUE(error) << "a broken transfer reported as success";
    EXPECT_EQ(error->kind(), APIError::Kind::NetworkError) << error->what();
    // Sent once by the client. The peer may see it twice: when Qt takes the cut for the body's end
    // it can also send the GET again on a new connection by itself.
    EXPECT_EQ(f.nam.created, 1);
}

const QByteArray kWholeEnvelope = R"({"statusCode":200,"message":"ok","data":{}})";

INSTANTIATE_TEST_SUITE_P(Client, BrokenTransfer,
    ::testing::Values(
        BrokenCase { "OkCutShort", Reply::broken(Transfer::CutShort, 200, R"({"statusCode":200,"mess)") },
        BrokenCase { "NotFoundCutShort", Reply::broken(Transfer::CutShort, 404, R"({"statusCode":404)") },
        BrokenCase { "ServerErrorCutShort", Reply::broken(Transfer::CutShort, 500, R"({"statusCode":500)") },
        BrokenCase { "ConflictCutShort", Reply::broken(Transfer::CutShort, 409, R"({"statusCode":409,"message":"x"})") },
        BrokenCase { "WholeEnvelopeButShortOfItsLength", Reply::broken(Transfer::CutShort, 200, kWholeEnvelope) },
        BrokenCase { "StalledUntilTheTimeout", Reply::broken(Transfer::Stalled, 200, kWholeEnvelope) }));

// ---- reading limits ----

TEST(Client, AReplyThatNeverEndsIsCutOffAtTheLimit)
{
    test::EndlessHttpPeer peer(APIClient::kMaxReplyBytes + 64 * 1024 * 1024);
    QNetworkAccessManager nam;
    APIClient client(peer.baseUrl(), QStringLiteral("k"), kSigningKey, &nam);
    // Only a client that reads without limit would wait for this.
    client.setTransferTimeout(std::chrono::seconds(3));
    const auto error = errorOf(client.requestData(APIEndpoint::CurrentUser {}));
    EXPECT_EQ(error, APIError::networkError(QStringLiteral("The reply is larger than %1 bytes").arg(APIClient::kMaxReplyBytes)));
    // The exchange is abandoned at once, and reading stopped near the limit: what the peer got
    // rid of is the limit plus what the sockets buffer, not the whole flood.
    EXPECT_TRUE(QTest::qWaitFor([&] { return peer.connectionsClosed() == 1; }));
    EXPECT_LT(peer.bytesSent(), APIClient::kMaxReplyBytes + 32 * 1024 * 1024);
    EXPECT_EQ(peer.requests(), 1);
}

// ---- writes are sent once ----

struct WriteCase {
    const char* name;
    std::function<QCoro::Task<QByteArray>(APIClient&)> send;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class LostWriteReply : public ::testing::TestWithParam<WriteCase> { };

// The peer reads the whole write and drops the connection before a byte of the reply: the work
// may be done, so neither the client nor the network stack may send it again.
TEST_P(LostWriteReply, IsANetworkErrorAndTheWriteArrivesOnce)
{
    for (const bool warm : { false, true }) {
        SCOPED_TRACE(warm ? "on a kept-alive connection" : "on a new connection");
        Fixture f;
        if (warm) {
            f.server.enqueue(Reply::envelope("{}"));
            ASSERT_FALSE(errorOf(f.client.requestData(APIEndpoint::CurrentUser {})));
            f.server.clear();
        }
        f.server.setFallback(Reply { 200, "", {}, 0, true });
        EXPECT_EQ(errorOf(GetParam().send(f.client)),
            APIError::networkError(QStringLiteral("The connection closed before the reply arrived")));
        // A resend would come before the next request the client makes, which is answered.
        f.server.setFallback(Reply::envelope("{}"));
        ASSERT_FALSE(errorOf(f.client.requestData(APIEndpoint::CurrentUser {})));
        ASSERT_EQ(f.server.requests().size(), 2);
        EXPECT_NE(f.server.requests().constFirst().method, "GET");
        EXPECT_EQ(f.server.requests().constLast().method, "GET");
    }
}

INSTANTIATE_TEST_SUITE_P(Client, LostWriteReply,
    ::testing::Values(
        WriteCase { "SignedPost", [](APIClient& c) { return c.requestData(APIEndpoint::Login { QStringLiteral("a"), QStringLiteral("b") }); } },
        WriteCase { "PostWithBody", [](APIClient& c) {
            return c.requestData(APIEndpoint::CreateComment { QStringLiteral("comic"), QStringLiteral("c1"), QStringLiteral("hi"), std::nullopt }); } },
        WriteCase { "BodylessPost", [](APIClient& c) { return c.requestData(APIEndpoint::LikeComic { QStringLiteral("c1") }); } },
        WriteCase { "Patch", [](APIClient& c) { return c.requestData(APIEndpoint::UpdateBio { QStringLiteral("bio") }); } },
        WriteCase { "Multipart", [](APIClient& c) {
            return c.uploadMultipartData(QStringLiteral("/users/me/avatar"), "jpeg", QStringLiteral("file"),
                QStringLiteral("a.jpg"), QStringLiteral("image/jpeg")); } }));

// ---- the network manager going away ----

// A caller that tries once more as soon as it is told its request failed.
QCoro::Task<QByteArray> askAgainOnFailure(APIClient& client, APIEndpoint endpoint)
{
    try {
        QByteArray body = co_await client.requestData(endpoint);
        co_return body;
    } catch (const APIError&) {
    }
    QByteArray body = co_await client.requestData(endpoint);
    co_return body;
}

struct ManagerGoneCase {
    const char* name;
    QList<Reply> replies;  // the last one is still on its way when the manager goes
    qsizetype requests;    // sent before it goes
    APIEndpoint endpoint;
};

// A reply destroyed with its network manager never finishes; the request must end with it, as a
// failure, and nothing more may go out on a manager that is on its way out.
TEST(Client, ARequestWhoseNetworkManagerGoesFailsAtOnceAndNothingMoreIsSent)
{
    Reply late = Reply::envelope("{}");
    late.delayMs = 5000;
    const ManagerGoneCase cases[] = {
        { "read", { late }, 1, APIEndpoint::ComicDetail { QStringLiteral("c1") } },
        { "write", { late }, 1, APIEndpoint::LikeComic { QStringLiteral("c1") } },
        { "resent after a 401", { Reply::json(401, "{}"), late }, 2, APIEndpoint::CurrentUser {} },
    };
    for (const ManagerGoneCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHttpServer server;
        FakeTokens tokens;
        tokens.token = QStringLiteral("old");
        tokens.tokenAfterRefresh = QStringLiteral("new");
        auto nam = std::make_unique<QNetworkAccessManager>();
        APIClient client(server.baseUrl(), QStringLiteral("k"), kSigningKey, nam.get(), &tokens);
        for (const Reply& reply : c.replies)
            server.enqueue(reply);

        QCoro::Task<QByteArray> pending = askAgainOnFailure(client, c.endpoint);
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == c.requests; }));
        nam.reset();
        // Within the manager's end, with no turn of the event loop: the manager goes when the
        // app does, and a request waiting for a later turn would never end.
        ASSERT_TRUE(pending.isReady());
        EXPECT_EQ(errorOf(std::move(pending)), APIError::networkError(QStringLiteral("The network session is gone")));
        EXPECT_EQ(errorOf(client.requestData(APIEndpoint::ComicDetail { QStringLiteral("c2") })),
            APIError::networkError(QStringLiteral("The network session is gone")));
        // Anything the gone manager's client still sent would reach the server before a request
        // another manager sends now and sees answered.
        server.setFallback(Reply::envelope("{}"));
        QNetworkAccessManager otherNam;
        APIClient other(server.baseUrl(), QStringLiteral("k"), kSigningKey, &otherNam, &tokens);
        ASSERT_FALSE(errorOf(other.requestData(APIEndpoint::ComicDetail { QStringLiteral("c3") })));
        ASSERT_EQ(server.requests().size(), c.requests + 1);
        EXPECT_TRUE(server.requests().constLast().target.contains("c3"));
        EXPECT_EQ(tokens.refreshCalls, c.requests - 1);
    }
}

// The app shuts down while a write still waits its turn behind another: when its turn comes,
// the closed client neither asks the session (gone with the app) for a token nor sends; the write
// fails as a connection that gave way, which keeps it for the next start.
TEST(Client, AClosedClientAsksTheSessionNothingAndSendsNothing)
{
    FakeHttpServer server;
    server.setFallback(Reply::envelope("{}"));
    QNetworkAccessManager nam;
    FakeTokens tokens;
    tokens.token = QStringLiteral("t");
    APIClient client(server.baseUrl(), QStringLiteral("k"), kSigningKey, &nam, &tokens);
    client.close();
    const APIError gone = APIError::networkError(QStringLiteral("The network session is gone"));
    EXPECT_EQ(errorOf(client.requestData(APIEndpoint::ComicDetail { QStringLiteral("c1") })), gone);
    EXPECT_EQ(errorOf(client.requestData(APIEndpoint::LikeComic { QStringLiteral("c1") })), gone);
    EXPECT_EQ(errorOf(client.uploadMultipartData(QStringLiteral("/v1/users/me/avatar"), QByteArray("x"),
                  QStringLiteral("file"), QStringLiteral("a.png"), QStringLiteral("image/png"))),
        gone);
    EXPECT_EQ(tokens.asked, 0);
    EXPECT_TRUE(server.requests().isEmpty());
}

// ---- request building ----

TEST(Client, SendsFixedHeadersTokenAndQueryExactly)
{
    Fixture f;
    f.tokens.token = QStringLiteral("tok-1");
    f.server.setFallback(Reply::envelope("{}"));

    APIEndpoint::Comics comics;
    comics.pageSize = 20;
    comics.tags = QStringList { QStringLiteral("a+b"), QStringLiteral("c&d=e#f%g 漫") };
    ASSERT_FALSE(errorOf(f.client.requestData(comics)));
    ASSERT_EQ(f.server.requests().size(), 1);
    const auto& sent = f.server.requests().at(0);
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.target, "/comics?pageSize=20&tags=a%2Bb&tags=c%26d%3De%23f%25g%20%E6%BC%AB");
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_EQ(sent.header("x-api-key"), "key-123");
    EXPECT_EQ(sent.header("x-app-level"), "1");
    EXPECT_EQ(sent.header("x-client-platform"), "ios");
    EXPECT_EQ(sent.header("Authorization"), "Bearer tok-1");
    EXPECT_FALSE(sent.hasHeader("x-signature"));
    EXPECT_TRUE(sent.body.isEmpty());

    // login: signed, never a bearer token, JSON body.
    ASSERT_FALSE(errorOf(f.client.requestData(APIEndpoint::Login { QStringLiteral("ann"), QStringLiteral("pw") })));
    const auto& login = f.server.requests().at(1);
    EXPECT_EQ(login.method, "POST");
    EXPECT_EQ(login.target, "/auth/login");
    EXPECT_FALSE(login.hasHeader("Authorization"));
    EXPECT_EQ(QJsonDocument::fromJson(login.body).object(),
        (QJsonObject { { QStringLiteral("username"), QStringLiteral("ann") }, { QStringLiteral("password"), QStringLiteral("pw") } }));
    ASSERT_TRUE(login.hasHeader("x-signature"));

    // The signature verifies over what actually arrived.
    const QByteArray canonical = RequestSigner::canonicalString("POST",
        QUrl(QStringLiteral("http://h") + QString::fromLatin1(login.target)), login.body,
        QString::fromLatin1(login.header("x-timestamp")), QString::fromLatin1(login.header("x-nonce")));
    EXPECT_EQ(login.header("x-signature"), "v1:" + RequestSigner::hmacSHA256Hex(kSigningKey, canonical));
    EXPECT_EQ(login.header("x-nonce"), login.header("x-nonce").toUpper());

    // comicDetail: bearer and signature; without a token, no Authorization at all.
    ASSERT_FALSE(errorOf(f.client.requestData(APIEndpoint::ComicDetail { QStringLiteral("c1") })));
    EXPECT_EQ(f.server.requests().at(2).header("Authorization"), "Bearer tok-1");
    EXPECT_TRUE(f.server.requests().at(2).hasHeader("x-signature"));
    f.tokens.token.reset();
    ASSERT_FALSE(errorOf(f.client.requestData(APIEndpoint::ComicDetail { QStringLiteral("c1") })));
    EXPECT_FALSE(f.server.requests().at(3).hasHeader("Authorization"));
    EXPECT_TRUE(f.server.requests().at(3).hasHeader("x-signature"));
}

TEST(Client, BodylessPostsSayTheyAreEmptyAndBaseSlashIsNotDoubled)
{
    QNetworkAccessManager nam;
    FakeHttpServer server;
    server.setFallback(Reply::envelope("{}"));
    APIClient client(QUrl(server.baseUrl().toString() + QStringLiteral("/")), QStringLiteral("k"), kSigningKey, &nam);
    ASSERT_FALSE(errorOf(client.requestData(APIEndpoint::LikeComic { QStringLiteral("c1") })));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().at(0).target, "/comics/c1/like");
    EXPECT_EQ(server.requests().at(0).header("Content-Length"), "0");
    EXPECT_TRUE(server.requests().at(0).body.isEmpty());
}

TEST(Client, UnsafeIdsSendNothing)
{
    Fixture f;
    f.server.setFallback(Reply::envelope("{}"));
    for (const char* id : { "a b", "a/b", "a?b", "a#b", "a%2F", "..", ".", "" }) {
        SCOPED_TRACE(id);
        const auto error = errorOf(f.client.requestData(APIEndpoint::ComicDetail { QString::fromUtf8(id) }));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), APIError::Kind::NetworkError);
        EXPECT_TRUE(error->text().startsWith(QStringLiteral("Invalid URL: ") + f.server.baseUrl().toString()));
    }
    EXPECT_TRUE(f.server.requests().isEmpty());
}

TEST(Client, UnencodablePayloadSendsNothing)
{
    Fixture f;
    f.server.setFallback(Reply::envelope("{}"));
    EngagementEvent event;
    event.eventId = QStringLiteral("E1");
    event.comicId = QStringLiteral("c");
    event.progress = std::numeric_limits<double>::infinity();
    // Appended rather than listed in braces: GCC 12 at -O2 takes the braced temporary's optional
    // metadata for uninitialised and says so on every full build.
    EngagementEventsPayload payload;
    payload.events.append(event);
    const auto error = errorOf(f.client.requestData(APIEndpoint::EngagementEvents { payload }));
    ASSERT_TRUE(error);
    EXPECT_TRUE(f.server.requests().isEmpty());
}

// ---- refresh and retry ----

TEST(Client, A401IsRefreshedOnceAndRetriedFreshlySigned)
{
    Fixture f;
    f.tokens.token = QStringLiteral("old");
    f.tokens.tokenAfterRefresh = QStringLiteral("new");
    f.server.enqueue(Reply::json(401, "{}"));
    f.server.enqueue(Reply::envelope("{}"));
    ASSERT_FALSE(errorOf(f.client.requestData(APIEndpoint::ComicDetail { QStringLiteral("c1") })));
    ASSERT_EQ(f.server.requests().size(), 2);
    EXPECT_EQ(f.tokens.refreshCalls, 1);
    const auto& first = f.server.requests().at(0);
    const auto& second = f.server.requests().at(1);
    EXPECT_EQ(first.header("Authorization"), "Bearer old");
    EXPECT_EQ(second.header("Authorization"), "Bearer new");
    EXPECT_NE(first.header("x-nonce"), second.header("x-nonce"));
    EXPECT_NE(first.header("x-signature"), second.header("x-signature"));

    // A second 401 is final.
    f.server.clear();
    f.server.enqueue(Reply::json(401, "{}"));
    f.server.enqueue(Reply::json(401, "{}"));
    EXPECT_EQ(errorOf(f.client.requestData(APIEndpoint::CurrentUser {})), APIError::unauthorized());
    EXPECT_EQ(f.server.requests().size(), 2);
    EXPECT_EQ(f.tokens.refreshCalls, 2);
}

TEST(Client, NoRefreshWhereItCannotHelp)
{
    Fixture f;
    f.tokens.token = QStringLiteral("old");
    f.server.setFallback(Reply::json(401, "{}"));

    // login carries no token: its 401 is just a wrong password.
    EXPECT_EQ(errorOf(f.client.requestData(APIEndpoint::Login { QStringLiteral("a"), QStringLiteral("b") })), APIError::unauthorized());
    EXPECT_EQ(f.tokens.refreshCalls, 0);
    EXPECT_EQ(f.server.requests().size(), 1);

    // A refresh that fails ends the call without a retry.
    f.tokens.refreshSucceeds = false;
    EXPECT_EQ(errorOf(f.client.requestData(APIEndpoint::CurrentUser {})), APIError::unauthorized());
    EXPECT_EQ(f.tokens.refreshCalls, 1);
    EXPECT_EQ(f.server.requests().size(), 2);

    // No provider at all: unauthorized, one request.
    QNetworkAccessManager nam;
    APIClient bare(f.server.baseUrl(), QStringLiteral("k"), kSigningKey, &nam);
    EXPECT_EQ(errorOf(bare.requestData(APIEndpoint::CurrentUser {})), APIError::unauthorized());
    EXPECT_EQ(f.server.requests().size(), 3);
    EXPECT_FALSE(f.server.requests().at(2).hasHeader("Authorization"));
}

/// A session that numbers its tokens and answers a 401 as told, recording what it was asked.
class SessionTokens final : public TokenProvider {
public:
    std::optional<SessionToken> current;
    std::optional<QString> answer; // the token to resend with; nothing: do not resend
    QList<std::optional<SessionToken>> asked;

    QCoro::Task<std::optional<QString>> accessToken() override
    {
        co_return current ? std::optional<QString>(current->token) : std::nullopt;
    }
    QCoro::Task<bool> refreshTokens() override { co_return false; }
    QCoro::Task<std::optional<SessionToken>> sessionToken() override { co_return std::optional<SessionToken>(current); }
    QCoro::Task<std::optional<QString>> tokenAfterUnauthorized(std::optional<SessionToken> sent) override
    {
        asked.append(sent);
        co_return std::optional<QString>(answer);
    }
};

TEST(Client, AfterA401TheSessionDecidesWhetherAndWithWhatToResendForRequestsAndUploadsAlike)
{
    const std::function<QCoro::Task<QByteArray>(APIClient&)> calls[] = {
        [](APIClient& client) { return client.requestData(APIEndpoint::ComicDetail { QStringLiteral("c1") }); },
        [](APIClient& client) {
            return client.uploadMultipartData(QStringLiteral("/users/me/avatar"), "jpeg", QStringLiteral("file"),
                QStringLiteral("a.jpg"), QStringLiteral("image/jpeg"));
        },
    };
    for (const auto& call : calls) {
        QNetworkAccessManager nam;
        FakeHttpServer server;
        SessionTokens tokens;
        APIClient client(server.baseUrl(), QStringLiteral("k"), kSigningKey, &nam, &tokens);
        tokens.current = SessionToken { 7, QStringLiteral("a1") };

        // The session's answer is resent once.
        tokens.answer = QStringLiteral("a2");
        server.enqueue(Reply::json(401, "{}"));
        server.enqueue(Reply::envelope("{}"));
        EXPECT_FALSE(errorOf(call(client)));
        ASSERT_EQ(server.requests().size(), 2);
        EXPECT_EQ(server.requests().at(1).header("Authorization"), "Bearer a2");
        EXPECT_EQ(server.requests().at(1).body, server.requests().at(0).body);
        ASSERT_EQ(tokens.asked.size(), 1);
        EXPECT_EQ(tokens.asked.at(0), (SessionToken { 7, QStringLiteral("a1") })) << "the token the request carried";

        // No answer (the session the request was sent in is over): unauthorized, nothing resent.
        server.clear();
        tokens.answer.reset();
        server.enqueue(Reply::json(401, "{}"));
        EXPECT_EQ(errorOf(call(client)), APIError::unauthorized());
        EXPECT_EQ(server.requests().size(), 1);

        // Sent without a token: the session is still asked, and says so.
        server.clear();
        tokens.current.reset();
        server.enqueue(Reply::json(401, "{}"));
        EXPECT_EQ(errorOf(call(client)), APIError::unauthorized());
        EXPECT_EQ(tokens.asked.last(), std::nullopt);
        EXPECT_FALSE(server.requests().at(0).hasHeader("Authorization"));
    }
}

TEST(Client, ARequestWithItsOwnTokenSendsThatOneAndIsNeverRefreshed)
{
    QNetworkAccessManager nam;
    FakeHttpServer server;
    SessionTokens tokens;
    tokens.current = SessionToken { 7, QStringLiteral("session-token") };
    tokens.answer = QStringLiteral("other");
    APIClient client(server.baseUrl(), QStringLiteral("k"), kSigningKey, &nam, &tokens);
    server.enqueue(Reply::json(401, "{}"));
    EXPECT_EQ(errorOf(client.requestData(APIEndpoint::CurrentUser { QStringLiteral("fresh") })), APIError::unauthorized());
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().at(0).header("Authorization"), "Bearer fresh");
    EXPECT_TRUE(tokens.asked.isEmpty());
}

// ---- multipart ----

TEST(Client, MultipartBytesAndRetryReuseTheSameBody)
{
    Fixture f;
    f.tokens.token = QStringLiteral("old");
    f.tokens.tokenAfterRefresh = QStringLiteral("new");
    f.server.enqueue(Reply::json(401, "{}"));
    f.server.enqueue(Reply::envelope(R"({"avatarUrl":"x"})"));
    const QByteArray jpeg("\xFF\xD8\xFF\xE0 fake jpeg \r\n-- bytes", 24);
    ASSERT_FALSE(errorOf(f.client.uploadMultipartData(QStringLiteral("/users/me/avatar"), jpeg,
        QStringLiteral("file"), QStringLiteral("avatar.jpg"), QStringLiteral("image/jpeg"))));
    ASSERT_EQ(f.server.requests().size(), 2);
    const auto& first = f.server.requests().at(0);
    const auto& second = f.server.requests().at(1);

    const QByteArray contentType = first.header("Content-Type");
    ASSERT_TRUE(contentType.startsWith("multipart/form-data; boundary=Boundary-"));
    const QByteArray boundary = contentType.mid(contentType.indexOf("=") + 1);
    EXPECT_EQ(boundary.size(), 9 + 36);
    EXPECT_EQ(boundary, boundary.toUpper().replace("BOUNDARY-", "Boundary-"));
    const QByteArray expected = "--" + boundary + "\r\n"
        "Content-Disposition: form-data; name=\"file\"; filename=\"avatar.jpg\"\r\n"
        "Content-Type: image/jpeg\r\n\r\n" + jpeg + "\r\n--" + boundary + "--\r\n";
    EXPECT_EQ(first.body, expected);
    EXPECT_EQ(first.method, "POST");
    EXPECT_EQ(first.target, "/users/me/avatar");
    EXPECT_FALSE(first.hasHeader("x-signature"));
    EXPECT_EQ(first.header("x-api-key"), "key-123");
    EXPECT_EQ(second.body, first.body);
    EXPECT_EQ(second.header("Content-Type"), contentType);
    EXPECT_EQ(second.header("Authorization"), "Bearer new");
}

TEST(Client, MultipartRefusesHeaderInjection)
{
    Fixture f;
    f.server.setFallback(Reply::envelope("{}"));
    const QString bad[] = { QStringLiteral("a\"b"), QStringLiteral("a\r\nX-Evil: 1"), QStringLiteral("a\nb") };
    for (const QString& value : bad) {
        EXPECT_TRUE(errorOf(f.client.uploadMultipartData(QStringLiteral("/users/me/avatar"), "x", value, QStringLiteral("f.jpg"), QStringLiteral("image/jpeg"))));
        EXPECT_TRUE(errorOf(f.client.uploadMultipartData(QStringLiteral("/users/me/avatar"), "x", QStringLiteral("file"), value, QStringLiteral("image/jpeg"))));
        EXPECT_TRUE(errorOf(f.client.uploadMultipartData(QStringLiteral("/users/me/avatar"), "x", QStringLiteral("file"), QStringLiteral("f.jpg"), value)));
    }
    EXPECT_TRUE(f.server.requests().isEmpty());
}

} // namespace
