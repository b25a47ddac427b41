/*
 * Fetches ads from a local HTTP server and checks that whatever goes wrong ends as an empty
 * optional. A table of replies is run first through the static parser and then, where HTTP can
 * carry it, through a real request. Further tests look at what the request reveals, how the zone
 * address is built, and how a call ends when the connection, the time limit, the size limit or the
 * network manager fails. The fixture owns the manager through a pointer so that a test can destroy
 * it early.
 */
#include "MorviKit/Services/AdService.h"
#include "support/Await.h"
#include "support/FakeHttpServer.h"

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QTcpServer>
#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>

#include <memory>

using namespace morvi;
using morvi::test::FakeHttpServer;
using Reply = FakeHttpServer::Reply;

namespace {

// Takes the list as raw JSON, so a case can also pass something that is not a list, such as {}.
QByteArray zones(const QByteArray& list) { return R"({"data":{"zones":)" + list + "}}"; }

const QByteArray kAdA = R"({"title":"A","link":"https://ads.example/a","image":"https://ads.example/a.png"})";
const QByteArray kAdB = R"({"title":"B","link":"https://ads.example/b","image":"https://ads.example/b.mp4"})";
// Must stay below kAdA: namespace-scope objects in one file are initialized in the order they are
// defined, and this one reads kAdA at start-up. The reply table further down reads this one in
// turn.
const QByteArray kOneZone = zones(R"([{"id":"zone_42","ad":)" + kAdA + "}]");

struct Fixture {
    // The order of the members matters: the service is built from the server's address and the
    // manager's pointer, and is destroyed before both.
    FakeHttpServer server;
    std::unique_ptr<QNetworkAccessManager> nam = std::make_unique<QNetworkAccessManager>();
    AdService service { server.baseUrl(), nam.get() };

    std::optional<Ad> fetch(const QString& zone = QStringLiteral("zone_42"))
    {
        return test::await(service.fetchAd(zone));
    }
};

// ---- what a reply yields ----

struct ReplyCase {
    const char* name;
    int status;
    QByteArray body;
    const char* expectedTitle; // nullptr: no ad
    bool overHttp = true;      // false where HTTP itself cannot carry the case
};

void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

// Statuses 200 to 299 are accepted, with 199 and 300 just outside. The first zone decides whatever
// its id: with zone_99 holding B ahead of zone_42 holding A, the result is B. In
// "BrokenFirstZoneSpoilsAll" the first ad has no image, and the intact ad in zone_43 is not used
// instead.
const ReplyCase kReplies[] = {
    { "Ok", 200, kOneZone, "A" },
    { "HighestAccepted", 299, kOneZone, "A" },
    { "NoContentIsRead", 204, kOneZone, "A", false }, // a 204 body cannot travel over HTTP
    { "NoContentEmptyBody", 204, "", nullptr },
    { "BelowRange", 199, kOneZone, nullptr },
    { "AboveRange", 300, kOneZone, nullptr },
    { "NotFound", 404, kOneZone, nullptr },
    { "ServerError", 500, kOneZone, nullptr },
    { "NoZones", 200, zones("[]"), nullptr },
    { "FirstZoneWhateverItsId", 200, zones(R"([{"id":"zone_99","ad":)" + kAdB + R"(},{"id":"zone_42","ad":)" + kAdA + "}]"), "B" },
    { "BrokenFirstZoneSpoilsAll", 200,
        zones(R"([{"id":"zone_42","ad":{"title":"A","link":"https://ads.example/a"}},{"id":"zone_43","ad":)" + kAdB + "}]"),
        nullptr },
    { "ZonesNotAList", 200, zones("{}"), nullptr },
    { "Html", 200, "<html>busy</html>", nullptr },
    { "ApiEnvelopeIsNotAdZones", 200, R"({"statusCode":200,"message":"ok","data":null})", nullptr },
};

class AdReply : public ::testing::TestWithParam<ReplyCase> { };

TEST_P(AdReply, GivesTheFirstZonesAdOfAnAcceptedReplyOnly)
{
    const ReplyCase& c = GetParam();
    // Parsing needs no network, so cases that HTTP cannot carry are still checked here.
    const std::optional<Ad> ad = AdService::adFromReply(c.status, c.body);
    // A missing ad and a null expectation both become the text "no ad", so one comparison covers
    // both outcomes and a failure prints readable titles.
    EXPECT_EQ(ad ? ad->title.toStdString() : "no ad", c.expectedTitle ? c.expectedTitle : "no ad");

    if (!c.overHttp)
        return;
    Fixture f;
    f.server.enqueue(Reply::json(c.status, c.body));
    const std::optional<Ad> fetched = f.fetch();
    EXPECT_EQ(fetched ? fetched->title.toStdString() : "no ad", c.expectedTitle ? c.expectedTitle : "no ad");
    // A refused or unreadable reply must not lead to a second attempt.
    EXPECT_EQ(f.server.requests().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(AdService, AdReply, ::testing::ValuesIn(kReplies),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

// ---- the request ----

TEST(AdService, AsksForTheZoneAloneAndSendsNothingOfTheUser)
{
    Fixture f;
    const QUrl host = f.server.baseUrl();
    // The cookie belongs to the very host being asked, so a request that loaded cookies would send
    // it. Without it, the missing Cookie header below would prove nothing.
    f.nam->cookieJar()->setCookiesFromUrl({ QNetworkCookie("session", "secret") }, host);
    f.server.enqueue(Reply { 200, kOneZone, { { "Content-Type", "application/json" }, { "Set-Cookie", "tracker=1" } } });

    const std::optional<Ad> ad = f.fetch(QStringLiteral("zone_42"));
    ASSERT_TRUE(ad);
    EXPECT_EQ(ad->link, "https://ads.example/a");
    EXPECT_EQ(ad->image, "https://ads.example/a.png");

    ASSERT_EQ(f.server.requests().size(), 1);
    const FakeHttpServer::Request& sent = f.server.requests().at(0);
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.target, "/get-ad-zones?z=zone_42");
    EXPECT_TRUE(sent.body.isEmpty());
    for (const char* header : { "Cookie", "Authorization", "x-api-key", "x-signature", "x-timestamp", "x-nonce",
             "x-app-level", "x-client-platform" }) {
        EXPECT_FALSE(sent.hasHeader(header)) << header;
    }
    // The reply tried to set "tracker"; the jar must still hold just the cookie put there by the
    // test.
    const QList<QNetworkCookie> kept = f.nam->cookieJar()->cookiesForUrl(host);
    ASSERT_EQ(kept.size(), 1) << "a cookie set by the ad host is not kept";
    EXPECT_EQ(kept.at(0).name(), "session");

    // The zone id stays one query value whatever it holds.
    f.server.enqueue(Reply::json(200, kOneZone));
    // Left unescaped, the & would start a second z parameter and the + could be read as a space.
    // Escaped, + becomes %2B, & becomes %26, = becomes %3D and the space becomes %20.
    f.fetch(QStringLiteral("a+b&z=c d"));
    EXPECT_EQ(f.server.requests().at(1).target, "/get-ad-zones?z=a%2Bb%26z%3Dc%20d");
}

TEST(AdService, ZoneAddressFollowsTheHostsBaseAddress)
{
    QNetworkAccessManager nam;
    const auto zoneUrl = [&nam](const char* host) {
        return AdService(QUrl(QString::fromLatin1(host)), &nam).zoneUrl(QStringLiteral("zone_41")).toString();
    };
    // With or without a closing slash the host gives the same address, and a base path such as
    // /serve/ is kept. Plain http is accepted for the loopback address [::1] but refused for a
    // named host below.
    EXPECT_EQ(zoneUrl("https://ads.example"), "https://ads.example/get-ad-zones?z=zone_41");
    EXPECT_EQ(zoneUrl("https://ads.example/"), "https://ads.example/get-ad-zones?z=zone_41");
    EXPECT_EQ(zoneUrl("https://ads.example/serve/"), "https://ads.example/serve/get-ad-zones?z=zone_41");
    EXPECT_EQ(zoneUrl("http://[::1]:8080"), "http://[::1]:8080/get-ad-zones?z=zone_41");
    for (const char* refused : { "http://ads.example", "ftp://ads.example", "https://user:pw@ads.example", "ads", "" }) {
        SCOPED_TRACE(refused);
        // A refused host shows as an empty address: plain http, another scheme, credentials in the
        // address, a relative address and an empty one.
        EXPECT_EQ(zoneUrl(refused), QString());
    }
}

// ---- failures mean no ad, never an error ----

TEST(AdService, EveryFailureIsJustNoAd)
{
    {
        SCOPED_TRACE("nothing listens");
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        // Read before close(), because a server that is not listening reports port 0. Listening on
        // port 0 lets the system pick a free port, which nothing answers on once the server is
        // closed.
        const quint16 port = closed.serverPort();
        closed.close();
        QNetworkAccessManager nam;
        AdService service(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)), &nam);
        EXPECT_EQ(test::await(service.fetchAd(QStringLiteral("zone_41"))), std::nullopt);
    }
    {
        SCOPED_TRACE("connection dropped");
        Fixture f;
        f.server.enqueue(Reply { 200, "", {}, 0, true });
        EXPECT_EQ(f.fetch(), std::nullopt);
    }
    {
        SCOPED_TRACE("a whole zone list, then the connection dropped before the declared length");
        Fixture f;
        // The bytes that arrive are a complete zone list and would parse to ad A, so the call must
        // notice that the transfer itself ended early.
        f.server.enqueue(Reply::broken(FakeHttpServer::Transfer::CutShort, 200, kOneZone));
        EXPECT_EQ(f.fetch(), std::nullopt);
    }
    {
        SCOPED_TRACE("too slow");
        Fixture f;
        // Well below the 3000 ms the server waits, so the time limit ends the call and not the
        // reply.
        f.service.setTransferTimeout(std::chrono::milliseconds(200));
        f.server.enqueue(Reply { 200, kOneZone, {}, 3000 });
        EXPECT_EQ(f.fetch(), std::nullopt);
    }
    {
        SCOPED_TRACE("host not usable");
        QNetworkAccessManager nam;
        AdService service(QUrl(QStringLiteral("http://ads.example")), &nam);
        EXPECT_EQ(test::await(service.fetchAd(QStringLiteral("zone_41"))), std::nullopt);
    }
    {
        SCOPED_TRACE("network manager gone before the call");
        Fixture f;
        // The service was given a plain pointer, so it has to notice by other means that the
        // manager is gone; no request may reach the server.
        f.nam.reset();
        EXPECT_EQ(f.fetch(), std::nullopt);
        EXPECT_TRUE(f.server.requests().isEmpty());
    }
}

TEST(AdService, AReplyThatNeverEndsIsCutOffAtTheLimit)
{
    // The peer is ready to send 64 MiB beyond the limit, so stopping near the limit can be told
    // from reading to the end.
    test::EndlessHttpPeer peer(AdService::kMaxReplyBytes + 64 * 1024 * 1024);
    QNetworkAccessManager nam;
    AdService service(peer.baseUrl(), &nam);
    // Only a service that reads without limit would wait for this.
    service.setTransferTimeout(std::chrono::seconds(3));
    EXPECT_EQ(test::await(service.fetchAd(QStringLiteral("zone_41"))), std::nullopt);
    // The peer learns of the closed connection through the event loop, possibly after the call has
    // returned.
    EXPECT_TRUE(QTest::qWaitFor([&] { return peer.connectionsClosed() == 1; }));
    // The 32 MiB of slack leaves room for data sent but still in buffers when the service stops
    // reading, and is half of what the peer could send.
    EXPECT_LT(peer.bytesSent(), AdService::kMaxReplyBytes + 32 * 1024 * 1024);
}

TEST(AdService, NetworkManagerDestroyedMidRequestEndsTheCallWithNoAd)
{
    Fixture f;
    f.server.enqueue(Reply { 200, kOneZone, { { "Content-Type", "application/json" } }, 5000 });
    QCoro::Task<std::optional<Ad>> pending = f.service.fetchAd(QStringLiteral("zone_47"));
    // Waits until the request has arrived; otherwise the manager could go before anything was
    // sent, which is a different case. The 5000 ms delay keeps the reply outstanding.
    ASSERT_TRUE(QTest::qWaitFor([&f] { return f.server.requests().size() == 1; }));
    f.nam.reset();
    // Within the manager's end, with no turn of the event loop: the manager goes when the app
    // does, and a call waiting for a later turn would never end.
    EXPECT_TRUE(pending.isReady());
    EXPECT_EQ(test::await(std::move(pending), 3000), std::nullopt);
    EXPECT_EQ(f.server.requests().size(), 1);
}

TEST(AdService, CallInFlightOutlivesTheService)
{
    // A call in flight needs neither the service nor the caller to stay around.
    Fixture f;
    // A service of its own, so it can be destroyed while the fixture's manager lives on. The delay
    // of 100 ms makes sure the reply is still to come at that point.
    auto service = std::make_unique<AdService>(f.server.baseUrl(), f.nam.get());
    f.server.enqueue(Reply { 200, kOneZone, { { "Content-Type", "application/json" } }, 100 });
    QCoro::Task<std::optional<Ad>> pending = service->fetchAd(QStringLiteral("zone_48"));
    service.reset();
    const std::optional<Ad> ad = test::await(std::move(pending));
    ASSERT_TRUE(ad);
    EXPECT_EQ(ad->title, "A");
}

} // namespace
