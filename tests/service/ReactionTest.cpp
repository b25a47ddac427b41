// Like and tolimo on comics: exclusive, counted, versioned; and a body-less POST is answered
// at once.

#include "ServiceHttp.h"

#include <QTcpSocket>
#include <gtest/gtest.h>

using namespace morvi::test;

namespace {

// One service instance serves the whole suite, so reactions made by one test are still there in
// the next. The tests stay independent because each signs in under user names of its own and the
// only absolute counts compared are offsets from a reading taken first.
class ServiceReactions : public ::testing::Test {
protected:
    // The pointer is static because gtest builds a new fixture object for each test, while the
    // service has to outlive them all.
    static void SetUpTestSuite() { service = new StandInService({ QStringLiteral("--comics"), QStringLiteral("12") }); }
    static void TearDownTestSuite()
    {
        delete service;
        service = nullptr;
    }
    // A fatal failure here makes gtest skip the test body, and the service's own error text ends
    // up in the report.
    void SetUp() override { ASSERT_TRUE(service->isRunning()) << qPrintable(service->errorString()); }

    // The two totals cover all readers of the comic; the two flags belong only to the reader whose
    // token was used.
    struct Counts {
        qint64 likes = 0;
        qint64 tolimo = 0;
        bool liked = false;
        bool tolimoed = false;
    };
    // Reads the state back with a signed GET of the comic. A field missing from the reply reads as
    // 0 or false.
    Counts counts(const QString& comicId, const QString& token)
    {
        const QJsonObject data = http.get("/comics/" + comicId.toLatin1(), token, true).data();
        const QJsonObject comic = data.value(QStringLiteral("comic")).toObject();
        const QJsonObject state = data.value(QStringLiteral("userState")).toObject();
        return { comic.value(QStringLiteral("totalLikes")).toInteger(), comic.value(QStringLiteral("totalTolimo")).toInteger(),
            state.value(QStringLiteral("isLiked")).toBool(), state.value(QStringLiteral("isTolimo")).toBool() };
    }

    static inline StandInService* service = nullptr;
    // Built for each test before SetUp runs, which works because SetUpTestSuite has already set
    // the pointer.
    ServiceHttp http { *service };
};

} // namespace

TEST_F(ServiceReactions, LikeAndTolimoExcludeEachOtherAndCountsFollow)
{
    const QString token = signedInReader(*service, QStringLiteral("reactor"));
    ASSERT_FALSE(token.isEmpty());
    // The comic may start with reactions of its own, so everything below is measured against this
    // reading.
    const Counts before = counts(QStringLiteral("comic-0003"), token);

    struct Step {
        const char* what;
        QByteArray method;
        const char* reaction;
        bool liked, tolimo, changed;
        qint64 likes, tolimos; // relative to the start
    };
    // The order matters, since each step starts from the state the one before left. In the third
    // step a single tolimo moves both counters: likes go from +1 to 0 and tolimo from 0 to +1.
    const Step steps[] = {
        { "like", "POST", "like", true, false, true, 1, 0 },
        { "like again", "POST", "like", true, false, false, 1, 0 },
        { "tolimo takes the like back", "POST", "tolimo", false, true, true, 0, 1 },
        { "like takes the tolimo back", "POST", "like", true, false, true, 1, 0 },
        { "unlike", "DELETE", "like", false, false, true, 0, 0 },
        { "unlike when not liked", "DELETE", "like", false, false, false, 0, 0 },
        { "untolimo when not set", "DELETE", "tolimo", false, false, false, 0, 0 },
        { "tolimo", "POST", "tolimo", false, true, true, 0, 1 },
        { "untolimo", "DELETE", "tolimo", false, false, true, 0, 0 },
    };
    // A value of -1 means no version has been seen yet, so the first reply is only recorded.
    qint64 version = -1;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const HttpReply reply = http.call(step.method, QByteArray("/comics/comic-0003/") + step.reaction, token);
        ASSERT_EQ(reply.status, 200) << reply.body.constData();
        const QJsonObject data = reply.data();
        EXPECT_EQ(data.value(QStringLiteral("comicId")).toString(), QStringLiteral("comic-0003"));
        EXPECT_EQ(data.value(QStringLiteral("changed")).toBool(), step.changed);
        if (QByteArray(step.reaction) == "like") {
            // Comparing JSON values instead of calling toBool makes a missing field fail even
            // where false is expected.
            EXPECT_EQ(data.value(QStringLiteral("isLiked")), QJsonValue(step.liked));
        } else {
            EXPECT_EQ(data.value(QStringLiteral("reactionType")).toString(), QStringLiteral("tolimo"));
            EXPECT_EQ(data.value(QStringLiteral("isActive")), QJsonValue(step.tolimo));
        }
        const qint64 next = data.value(QStringLiteral("stateVersion")).toInteger();
        if (version >= 0) {
            // The version must rise exactly when something changed. Together with the next check,
            // an unchanged step must repeat it: after 5, only 5 passes.
            EXPECT_EQ(next > version, step.changed);
            EXPECT_GE(next, version);
        }
        version = next;
        // A separate request shows what was stored, not just what the reaction's own reply
        // claimed.
        const Counts now = counts(QStringLiteral("comic-0003"), token);
        EXPECT_EQ(now.likes, before.likes + step.likes);
        EXPECT_EQ(now.tolimo, before.tolimo + step.tolimos);
        EXPECT_EQ(now.liked, step.liked);
        EXPECT_EQ(now.tolimoed, step.tolimo);
    }

    // Another reader's reactions add to the same counters and leave this reader's state alone.
    const QString other = signedInReader(*service, QStringLiteral("reactor2"));
    // The steps ended with no reaction set. Two likes give +2, then the other reader's tolimo
    // takes back only that reader's like, leaving +1 and +1.
    ASSERT_EQ(http.call("POST", "/comics/comic-0003/like", other).status, 200);
    ASSERT_EQ(http.call("POST", "/comics/comic-0003/like", token).status, 200);
    ASSERT_EQ(http.call("POST", "/comics/comic-0003/tolimo", other).status, 200);
    const Counts after = counts(QStringLiteral("comic-0003"), token);
    EXPECT_EQ(after.likes, before.likes + 1);
    EXPECT_EQ(after.tolimo, before.tolimo + 1);
    EXPECT_TRUE(after.liked);
    EXPECT_FALSE(after.tolimoed);
}

TEST_F(ServiceReactions, UnknownComicIs404AndNoTokenIs401)
{
    const QString token = signedInReader(*service, QStringLiteral("reactor3"));
    for (const char* method : { "POST", "DELETE" }) {
        for (const char* reaction : { "like", "tolimo" }) {
            SCOPED_TRACE(std::string(method) + " " + reaction);
            EXPECT_EQ(http.call(method, QByteArray("/comics/no-such-comic/") + reaction, token).status, 404);
            // The comic exists here and the empty token makes the client leave out the
            // Authorization header, so only the missing sign-in can cause the refusal.
            EXPECT_EQ(http.call(method, QByteArray("/comics/comic-0001/") + reaction, {}).status, 401);
        }
    }
}

// A POST without Content-Length and without Transfer-Encoding has no body; the reply must
// not wait for one (the listener's read timeout is 10 s, the wait here 3 s).
TEST_F(ServiceReactions, BodylessPostIsAnsweredWithoutWaitingForABody)
{
    const QString token = signedInReader(*service, QStringLiteral("reactor4"));
    // A raw socket is used because an HTTP client could add a Content-Length of its own.
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(service->baseUrl().port()));
    ASSERT_TRUE(socket.waitForConnected(3000));
    const QByteArray request = "POST /comics/comic-0002/like HTTP/1.1\r\nHost: 127.0.0.1\r\nx-api-key: " + service->apiKey().toLatin1()
        + "\r\nx-client-platform: ios\r\nx-app-level: 1\r\nAuthorization: Bearer " + token.toLatin1() + "\r\n\r\n";
    socket.write(request);
    QByteArray answer;
    // Stops at the blank line that ends the reply's headers. The 3 s limit applies to each wait;
    // on a timeout or a closed connection the loop ends and the status check fails on what has
    // arrived.
    while (!answer.contains("\r\n\r\n") && socket.waitForReadyRead(3000))
        answer += socket.readAll();
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200")) << answer.constData();

    // The recorded request shows what was on the wire: no Content-Length.
    const auto recorded = service->lastRequests(1, QStringLiteral("likeComic"));
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_TRUE(recorded.first().header("Content-Length").isEmpty());
}
