// The admin interface of the stand-in service: faults, counters, recorded requests, shutdown.

#include "ServiceHttp.h"

#include <QJsonDocument>
#include <QProcess>
#include <QUrl>
#include <gtest/gtest.h>

#include <httplib.h>

using namespace morvi::test;

namespace {

// Other tests here depend on both values: issueTokens("demo") and the login with password123 need
// the account, and the /comics/comic-0001 requests need a catalogue that holds that comic.
QStringList args()
{
    return { QStringLiteral("--comics"), QStringLiteral("12"), QStringLiteral("--demo-user"), QStringLiteral("demo:password123") };
}

} // namespace

// Works through the fault kinds on the comics route first, then the reach of a fault (a count of
// requests, one route, all routes), and last a fault that is refused. Faults left over from one
// step would show up in the next, so each step uses up or clears what it injected.
TEST(ServiceAdmin, InjectedFaultsReplaceTheReplyForTheNextRequests)
{
    StandInService service(args());
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    ServiceHttp http(service);
    const QString access = service.issueTokens(QStringLiteral("demo"))->accessToken;

    // One fault and the reply it must lead to. The dataNull field is compared only where jsonBody
    // is true.
    struct Case {
        const char* what;
        StandInService::Fault fault;
        int status;
        bool jsonBody;            // the body parses as JSON
        bool dataNull;            // ... with "data": null
    };
    // A status of 0 leaves the real reply in place: the last row only waits 50 ms and still
    // expects 200 with data. The "raw body" row has no "data" key at all, which the check below
    // counts the same as null.
    const Case cases[] = {
        { "error envelope", { .status = 503, .message = QStringLiteral("maintenance") }, 503, true, true },
        { "malformed JSON", { .status = 200, .body = QStringLiteral("malformedJson") }, 200, false, false },
        { "HTML error page", { .status = 502, .body = QStringLiteral("html") }, 502, false, false },
        { "empty body", { .status = 500, .body = QStringLiteral("empty") }, 500, false, false },
        { "success without data", { .status = 200, .body = QStringLiteral("nullData") }, 200, true, true },
        { "raw body", { .status = 409, .body = QStringLiteral("raw"), .rawBody = R"({"statusCode":409,"message":"taken"})" }, 409, true, true },
        { "delay only", { .status = 0, .delayMs = 50 }, 200, true, false },
    };
    for (const Case& c : cases) {
        // An ASSERT, because after a refused fault the request would get the real reply and the
        // comparisons below would say nothing about the fault.
        ASSERT_TRUE(service.injectFault(QStringLiteral("comics"), c.fault)) << c.what;
        const HttpReply reply = http.get("/comics?pageSize=2", access);
        EXPECT_EQ(reply.status, c.status) << c.what;
        // A failed parse yields a null document, for which isObject() is false, so the malformed,
        // HTML and empty rows all come out as false in the comparison.
        QJsonParseError error {};
        const QJsonDocument doc = QJsonDocument::fromJson(reply.body, &error);
        EXPECT_EQ(error.error == QJsonParseError::NoError && doc.isObject(), c.jsonBody) << c.what;
        if (c.jsonBody) {
            // A missing key reads as undefined and an explicit null as null; both mean that the
            // reply carries no data.
            const QJsonValue data = doc.object().value(QStringLiteral("data"));
            EXPECT_EQ(data.isNull() || data.isUndefined(), c.dataNull) << c.what;
        }
    }
    // The lambda is called on the spot, so the injection comes right before the one request it
    // applies to. The text given with the fault must come back as the message of the reply.
    const HttpReply message = [&] {
        service.injectFault(QStringLiteral("comics"), { .status = 400, .message = QStringLiteral("bad filter") });
        return http.get("/comics?pageSize=2", access);
    }();
    EXPECT_EQ(message.message(), QStringLiteral("bad filter"));

    // A fault lasts for `times` requests of its route only; then the real reply returns.
    ASSERT_TRUE(service.injectFault(QStringLiteral("comicDetail"), { .status = 503, .times = 2 }));
    // This request goes to another route, so it does not use up one of the two faults. The detail
    // route then answers 503, 503 and 200.
    EXPECT_EQ(http.get("/comics?pageSize=2", access).status, 200);
    EXPECT_EQ(http.get("/comics/comic-0001", access, true).status, 503);
    EXPECT_EQ(http.get("/comics/comic-0001", access, true).status, 503);
    EXPECT_EQ(http.get("/comics/comic-0001", access, true).status, 200);

    // "*" covers every route, images included; clearing removes it.
    ASSERT_TRUE(service.injectFault(QStringLiteral("*"), { .status = 500, .times = 100 }));
    // Fetched by its full URL, since images are not called through the API helpers. With this
    // request and the next, 2 of the 100 faults are spent, so the 200 further down is due to
    // clearFaults() and not to the count running out.
    EXPECT_EQ(http.fetch(service.baseUrl().toString() + QStringLiteral("/images/covers/comic-0001.jpg")).status, 500);
    EXPECT_EQ(http.get("/users/me", access).status, 500);
    ASSERT_TRUE(service.clearFaults());
    EXPECT_EQ(http.get("/users/me", access).status, 200);

    // An unknown body kind makes injectFault() return false.
    EXPECT_FALSE(service.injectFault(QStringLiteral("comics"), { .status = 503, .body = QStringLiteral("teapot") }));
}

// Imitates a connection lost after the service has done its work: the client can't tell whether
// the write happened, yet it did.
TEST(ServiceAdmin, ADroppedReplyLeavesTheWriteStoredAndTheClientWithoutAnAnswer)
{
    StandInService service(args());
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    ServiceHttp http(service);
    const QString access = service.issueTokens(QStringLiteral("demo"))->accessToken;
    // Reads the state back through the detail route, so calling it does not change the likeComic
    // count checked below. Absent keys fall through to false, which makes the later true the
    // telling result.
    const auto liked = [&] {
        const QJsonObject data = http.get("/comics/comic-0001", access, true).data();
        return data.value(QStringLiteral("userState")).toObject().value(QStringLiteral("isLiked")).toBool();
    };
    ASSERT_FALSE(liked());

    // Only the drop is set; adding a status to it is refused, as the end of the test shows.
    ASSERT_TRUE(service.injectFault(QStringLiteral("likeComic"), { .dropReply = true }));
    EXPECT_EQ(http.call("POST", "/comics/comic-0001/like", access).status, 0) << "no reply at all";
    EXPECT_TRUE(liked()) << "the write was carried out";
    // A request counts even when its reply was dropped.
    EXPECT_EQ(service.requestCount(QStringLiteral("likeComic")), 1);
    // Once: the next request of the route is answered.
    EXPECT_EQ(http.call("POST", "/comics/comic-0001/like", access).status, 200);
    // Liking a comic that is already liked is answered with 200 and counted again, so the count
    // follows requests and not changes of state.
    EXPECT_EQ(service.requestCount(QStringLiteral("likeComic")), 2);

    // A reply both dropped and replaced says two things at once.
    EXPECT_FALSE(service.injectFault(QStringLiteral("likeComic"), { .status = 503, .dropReply = true }));
}

// The four requests are sent in a fixed order, and the indices into the recorded list below depend
// on it: 0 is the login, 1 and 2 are the comics queries, 3 is the request without a token. Adding
// a request means adjusting both counts and indices.
TEST(ServiceAdmin, CountsAndRecordedRequestsShowWhatArrived)
{
    StandInService service(args());
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    ServiceHttp http(service);

    const QJsonObject credentials { { QStringLiteral("username"), QStringLiteral("demo") }, { QStringLiteral("password"), QStringLiteral("password123") } };
    // Built separately to compare with the recorded bytes. QJsonObject writes its keys in sorted
    // order, so the same object gives the same compact text each time.
    const QByteArray loginBody = QJsonDocument(credentials).toJson(QJsonDocument::Compact);
    const HttpReply login = http.post("/auth/login", credentials, true);
    ASSERT_EQ(login.status, 200);
    // The token comes from a real login and not from issueTokens(), because the login itself has
    // to appear in the counts and the record.
    const QString access = login.data().value(QStringLiteral("accessToken")).toString();
    http.get("/comics?pageSize=3&tags=a%20b&tags=c", access);
    http.get("/comics?pageSize=3", access);
    http.get("/users/me", {}); // refused: no token

    EXPECT_EQ(service.requestCount(QStringLiteral("login")), 1);
    EXPECT_EQ(service.requestCount(QStringLiteral("comics")), 2);
    EXPECT_EQ(service.requestCount(QStringLiteral("currentUser")), 1);
    EXPECT_EQ(service.requestCount(QStringLiteral("comicDetail")), 0);
    // The refused /users/me request is counted twice over: as a request of its route above and as
    // a token rejection here.
    EXPECT_EQ(service.rejectionCount(QStringLiteral("token")), 1);

    // Asks for up to 10 and gets the 4 there are, oldest first.
    const auto recorded = service.lastRequests(10);
    ASSERT_EQ(recorded.size(), 4);
    EXPECT_EQ(recorded[0].route, QStringLiteral("login"));
    EXPECT_EQ(recorded[0].method, "POST");
    EXPECT_EQ(recorded[0].body, loginBody);
    EXPECT_EQ(recorded[0].header("X-Signature").left(3), "v1:");
    EXPECT_EQ(recorded[1].target, "/comics?pageSize=3&tags=a%20b&tags=c"); // raw, as sent
    EXPECT_EQ(recorded[1].header("x-api-key"), service.apiKey().toLatin1());
    // The refused request is on record too, together with the status it was answered with.
    EXPECT_EQ(recorded[3].status, 401);
    // With a route name the list is narrowed to that route, here the two comics queries.
    EXPECT_EQ(service.lastRequests(10, QStringLiteral("comics")).size(), 2);

    // One call clears both the counts and the recorded requests; the comics count drops from 2 to
    // 0.
    ASSERT_TRUE(service.resetCounters());
    EXPECT_EQ(service.requestCount(QStringLiteral("comics")), 0);
    EXPECT_TRUE(service.lastRequests().isEmpty());
}

// Moves the service clock instead of sleeping, so that expiry can be tested without waiting.
TEST(ServiceAdmin, ClockAndTokenLifetimeCanBeSet)
{
    StandInService service(args());
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    ServiceHttp http(service);
    const qint64 before = service.serverTimeMs();
    ASSERT_TRUE(service.advanceClock(3600 * 1000));
    // At least, not exactly, an hour: real time may also pass between the two readings.
    EXPECT_GE(service.serverTimeMs() - before, 3600 * 1000);

    // The lifetime is in seconds while advanceClock() takes milliseconds. It is set before the
    // token is issued; 11 * 1000 ms then carries the clock past the 10 s and the same token turns
    // from 200 to 401.
    ASSERT_TRUE(service.setAccessTokenLifetime(10));
    const QString access = service.issueTokens(QStringLiteral("demo"))->accessToken;
    EXPECT_EQ(http.get("/users/me", access).status, 200);
    ASSERT_TRUE(service.advanceClock(11 * 1000));
    EXPECT_EQ(http.get("/users/me", access).status, 401);
}

TEST(ServiceAdmin, StopsCleanlyOnSigtermAndKeepsAdminOffByDefault)
{
    StandInService service(args());
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    // stop() returns the exit code of the process, so 0 stands for an orderly shutdown.
    EXPECT_EQ(service.stop(), 0);
    EXPECT_FALSE(service.isRunning());

    // Without --admin the interface does not exist. The fixture always passes it, so the
    // process is started by hand here.
    QProcess plain;
    // Port 0 lets the system pick a free port, which is why the address has to be read from the
    // printed configuration.
    plain.start(QStringLiteral(MORVI_BIN_DIR) + QStringLiteral("/morvi-service"),
        { QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--print-config"), QStringLiteral("--plain-http"),
            QStringLiteral("--comics"), QStringLiteral("3") });
    ASSERT_TRUE(plain.waitForReadyRead(20000));
    const QJsonObject config = QJsonDocument::fromJson(plain.readLine()).object();
    // A missing key would be undefined and fail isNull(), so the key must be printed with the
    // value null.
    EXPECT_TRUE(config.value(QStringLiteral("adminUrl")).isNull());
    // 128 hex digits make a key of 64 bytes.
    EXPECT_EQ(config.value(QStringLiteral("signingKeyHex")).toString().size(), 128);
    httplib::Client client("127.0.0.1", QUrl(config.value(QStringLiteral("baseUrl")).toString()).port());
    const auto reply = client.Get("/__admin/counts");
    // Checks that an answer arrived at all before it is dereferenced below.
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 404);
    // On Unix terminate() sends SIGTERM. A process that did not handle it would be ended by the
    // signal and reported as CrashExit, so NormalExit with code 0 shows that it shut itself down.
    plain.terminate();
    EXPECT_TRUE(plain.waitForFinished(5000));
    EXPECT_EQ(plain.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(plain.exitCode(), 0);
}

TEST(ServiceAdmin, BadCommandLinesFailWithAMessage)
{
    // Each row is appended to an otherwise valid command line. The 64 bytes of 0xff have the
    // length of a proper key, so that row can fail only on the encoding.
    const QStringList badArgs[] = {
        { QStringLiteral("--signing-key-hex"), QStringLiteral("abcd") },
        { QStringLiteral("--signing-key-hex"), QStringLiteral("ff").repeated(64) }, // 64 bytes, not UTF-8
        { QStringLiteral("--comics"), QStringLiteral("0") },
        { QStringLiteral("--demo-user"), QStringLiteral("nopassword") },
        { QStringLiteral("--no-such-option") },
        { QStringLiteral("--plain-http"), QStringLiteral("--faulty-tls") },
        { QStringLiteral("--tall-page-height"), QStringLiteral("40000") },
    };
    for (const QStringList& extra : badArgs) {
        QProcess process;
        process.start(QStringLiteral(MORVI_BIN_DIR) + QStringLiteral("/morvi-service"), QStringList { QStringLiteral("--port"), QStringLiteral("0") } + extra);
        // Had the service accepted the arguments it would keep running, and the wait would fail
        // after 10 s.
        ASSERT_TRUE(process.waitForFinished(10000)) << qPrintable(extra.join(' '));
        EXPECT_NE(process.exitCode(), 0) << qPrintable(extra.join(' '));
        EXPECT_TRUE(process.readAllStandardError().contains("morvi-service:")) << qPrintable(extra.join(' '));
        // The complaint belongs on standard error alone; standard output stays empty.
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    }
}
