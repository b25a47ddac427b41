// The update check (set from the command line or the admin interface) and the ad service on
// its own port.

#include "ServiceHttp.h"

#include <QElapsedTimer>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

using namespace morvi::test;

namespace {

// A complete, valid query without a locale, so that cases can append their own parameters. Further
// down it also serves as the base of a query with a repeated parameter.
const QByteArray kCheck = "/app-updates/check?appCode=morvi-comic&platform=ios&buildNumber=12&versionName=1.2.0&deviceIdHash=0f3a";

// Asks the ad host for zones and returns the "data" object of the reply. The query brings its own
// question mark. If the request fails, the test is marked as failed but goes on, and the caller
// gets an empty object.
QJsonObject zonesOf(ServiceHttp& http, const QByteArray& query)
{
    // Leaves out the API key and client headers, because the ad host must answer without them.
    Dress bare;
    bare.apiKey = false;
    bare.clientHeaders = false;
    bare.adHost = true;
    const HttpReply reply = http.send("GET", "/get-ad-zones" + query, {}, bare);
    // EXPECT and not ASSERT: the fatal form returns without a value and can't be used in a
    // function that returns one.
    EXPECT_EQ(reply.status, 200) << query.constData();
    return reply.envelope().value(QStringLiteral("data")).toObject();
}

} // namespace

// Runs one service through several update states in turn, then checks the refusals. The order of
// the cases matters, since each setting stays in force until the next one replaces it.
TEST(ServiceAppUpdate, AnswersWhatItWasToldWithoutAToken)
{
    StandInService service({ QStringLiteral("--comics"), QStringLiteral("3"), QStringLiteral("--app-update"), QStringLiteral("optional") });
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    ServiceHttp http(service);

    // A null notesLocale means that no update is expected, which decides hasUpdate and whether the
    // remaining fields are checked.
    struct Case {
        const char* kind; // set through the admin interface; empty: as started
        QByteArray locale;
        const char* updateType;
        const char* notesLocale;
    };
    // The first row must stay first, as it tests the state set by --app-update before anything
    // overrides it. The locales show the choice of language: vi-VN is cut down to vi, ja is served
    // as asked, and both de and a missing locale fall back to en.
    const Case cases[] = {
        { "", "&locale=vi-VN", "optional", "vi" },
        { "force", "&channel=beta&locale=ja", "force", "ja" },
        { "optional", "&locale=de", "optional", "en" },
        { "optional", "", "optional", "en" },
        { "none", "&locale=vi", "none", nullptr },
    };
    for (const Case& c : cases) {
        // Adds the kind and locale to the message of every failure inside this pass of the loop.
        SCOPED_TRACE(std::string(c.kind) + c.locale.toStdString());
        // An empty kind skips the call and leaves the service as it was started.
        if (*c.kind) {
            ASSERT_TRUE(service.setAppUpdate(QLatin1String(c.kind)));
        }
        // The empty second argument means no token, which the update check does not ask for.
        const HttpReply reply = http.get(kCheck + c.locale, {});
        ASSERT_EQ(reply.status, 200) << reply.body.constData();
        const QJsonObject info = reply.data();
        EXPECT_EQ(info.value(QStringLiteral("updateType")).toString(), QLatin1String(c.updateType));
        EXPECT_EQ(info.value(QStringLiteral("hasUpdate")).toBool(), c.notesLocale != nullptr);
        if (!c.notesLocale)
            continue;
        const QJsonObject notes = info.value(QStringLiteral("localization")).toObject();
        EXPECT_EQ(notes.value(QStringLiteral("locale")).toString(), QLatin1String(c.notesLocale));
        EXPECT_FALSE(notes.value(QStringLiteral("title")).toString().isEmpty());
        EXPECT_FALSE(notes.value(QStringLiteral("content")).toString().isEmpty());
        // The build is sent in two forms: a number here and the string iosBuild in the list below.
        EXPECT_TRUE(info.value(QStringLiteral("iosBuildNumber")).isDouble());
        for (const char* key : { "versionName", "iosBuild", "releaseId" })
            EXPECT_TRUE(info.value(QLatin1String(key)).isString()) << key;
        // Only the scheme is checked; the download address itself is not requested.
        EXPECT_EQ(QUrl(info.value(QStringLiteral("downloadUrl")).toString()).scheme(), QStringLiteral("https"));
    }
    // A kind the service does not know is refused.
    EXPECT_FALSE(service.setAppUpdate(QStringLiteral("later")));

    // Each target spoils the valid query in one place: a parameter is missing, has an unsupported
    // value, is not a whole number, or is given twice. A repeated locale is an error; neither of
    // the two values is picked.
    const QByteArray bad[] = {
        "/app-updates/check?appCode=morvi-comic&platform=ios&versionName=1.2.0&deviceIdHash=0f3a",      // no buildNumber
        "/app-updates/check?appCode=morvi-comic&platform=android&buildNumber=12&versionName=1.2.0&deviceIdHash=0f3a",
        "/app-updates/check?appCode=morvi-comic&platform=ios&buildNumber=1.5&versionName=1.2.0&deviceIdHash=0f3a",
        "/app-updates/check?platform=ios&buildNumber=12&versionName=1.2.0&deviceIdHash=0f3a",           // no appCode
        kCheck + "&locale=en&locale=vi",
    };
    for (const QByteArray& target : bad)
        EXPECT_EQ(http.get(target, {}).status, 400) << target.constData();
    // No token is needed, but the API key still is: without it the same valid query gets 403.
    Dress noKey;
    noKey.apiKey = false;
    EXPECT_EQ(http.send("GET", kCheck, {}, noKey).status, 403);
}

// Follows each zone from the zone reply to its landing page and its media, then checks bad
// queries, faults and the separation of the two hosts.
TEST(ServiceAds, EveryZoneAnswersWithoutCredentialsOnItsOwnHost)
{
    StandInService service({ QStringLiteral("--comics"), QStringLiteral("3") });
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    ServiceHttp http(service);
    ASSERT_TRUE(service.adHost().isValid());
    EXPECT_NE(service.adHost().port(), service.baseUrl().port());
    EXPECT_EQ(service.adHost().host(), QStringLiteral("127.0.0.1"));

    // The art has the shape of the slot its zone is shown in: a comic card's 120 × 170 cover (the
    // home and comic page rails, list rows) or the reader's 320 × 250 card.
    const struct {
        const char* zone;
        // Width divided by height: 120 / 170 is about 0.706 and 320 / 250 is 1.28.
        double slotAspect;
    } slotShapes[] = { { "zone_41", 120.0 / 170 }, { "zone_42", 120.0 / 170 }, { "zone_43", 120.0 / 170 },
        { "zone_47", 320.0 / 250 }, { "zone_48", 320.0 / 250 } };
    for (const auto& [zone, slotAspect] : slotShapes) {
        SCOPED_TRACE(zone);
        const QJsonArray zones = zonesOf(http, QByteArray("?z=") + zone).value(QStringLiteral("zones")).toArray();
        // Fatal, because first() must not be called on an empty array.
        ASSERT_EQ(zones.size(), 1);
        EXPECT_EQ(zones.first().toObject().value(QStringLiteral("id")).toString(), QLatin1String(zone));
        const QJsonObject ad = zones.first().toObject().value(QStringLiteral("ad")).toObject();
        EXPECT_FALSE(ad.value(QStringLiteral("title")).toString().isEmpty());
        const QUrl link(ad.value(QStringLiteral("link")).toString());
        EXPECT_TRUE(link.scheme() == QLatin1String("http") || link.scheme() == QLatin1String("https"));
        EXPECT_EQ(http.fetch(link.toString()).status, 200) << "landing page";
        const HttpReply media = http.fetch(ad.value(QStringLiteral("image")).toString());
        ASSERT_EQ(media.status, 200);
        EXPECT_TRUE(media.contentType.startsWith("image/") || media.contentType == "video/mp4") << media.contentType.constData();
        // Only JPEG art is measured. A zone may answer with a video instead, and QImage is not
        // used to read that.
        if (media.contentType == "image/jpeg") {
            const QImage art = QImage::fromData(media.body, "JPEG");
            ASSERT_FALSE(art.isNull());
            // The tolerance leaves room for sizes rounded to whole pixels.
            EXPECT_NEAR(double(art.width()) / art.height(), slotAspect, 0.02);
        }
    }
    // An unknown zone is not an error: zonesOf() expects 200 here as well, and the list is merely
    // empty.
    EXPECT_TRUE(zonesOf(http, "?z=zone_99").value(QStringLiteral("zones")).toArray().isEmpty());
    // Five known zones plus zone_99 make 6. The landing pages and media fetched in between do not
    // count towards this route.
    EXPECT_EQ(service.requestCount(QStringLiteral("adZones")), 6);

    // The same request settings as in zonesOf(), which can't be used here because it expects 200.
    Dress bare;
    bare.apiKey = false;
    bare.clientHeaders = false;
    bare.adHost = true;
    // Exactly one z is required: none and two are both answered with 400.
    EXPECT_EQ(http.send("GET", "/get-ad-zones", {}, bare).status, 400);
    EXPECT_EQ(http.send("GET", "/get-ad-zones?z=zone_41&z=zone_42", {}, bare).status, 400);
    // Faults reach the ad service like any route.
    ASSERT_TRUE(service.injectFault(QStringLiteral("adZones"), 503));
    // The fault is injected through the API side's admin interface and shows on the other port.
    EXPECT_EQ(http.send("GET", "/get-ad-zones?z=zone_41", {}, bare).status, 503);
    // The API is not served on the ad host, nor the ads on the API host.
    EXPECT_EQ(http.send("GET", "/users/me", {}, bare).status, 404);
    // This request carries the usual API dress, so the 404 comes from the route not existing on
    // that host.
    EXPECT_EQ(http.get("/get-ad-zones?z=zone_41", {}).status, 404);
}

// The reader's start ad is a short MP4 once ffmpeg has made one in the background (with an
// empty cache directory, so that it really is made here).
TEST(ServiceAds, VideoAdWhenFfmpegIsAvailable)
{
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        GTEST_SKIP() << "ffmpeg is not on PATH";
    // Declared before the services that use it, so it is destroyed after them and the directory
    // outlives both.
    QTemporaryDir cache;
    // XDG_CACHE_HOME points the service at the empty directory, so a video left by an earlier run
    // can't be found.
    StandInService service({ QStringLiteral("--comics"), QStringLiteral("3") }, { { QStringLiteral("XDG_CACHE_HOME"), cache.path() } });
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    ServiceHttp http(service);

    QString image;
    QElapsedTimer waited;
    waited.start();
    // The image is empty at first, so at least one request is made. The service answers with a
    // still picture until the video is ready; the loop asks again about every 50 ms and gives up
    // after 10 s, leaving the ASSERT below to report the last address seen.
    while (!image.endsWith(QLatin1String(".mp4")) && waited.elapsed() < 10000) {
        const QJsonArray zones = zonesOf(http, "?z=zone_47").value(QStringLiteral("zones")).toArray();
        image = zones.first().toObject().value(QStringLiteral("ad")).toObject().value(QStringLiteral("image")).toString();
        if (!image.endsWith(QLatin1String(".mp4")))
            QThread::msleep(50);
    }
    ASSERT_TRUE(image.endsWith(QLatin1String(".mp4"))) << qPrintable(image);
    const HttpReply video = http.fetch(image);
    ASSERT_EQ(video.status, 200);
    EXPECT_EQ(video.contentType, "video/mp4");
    // An MP4 file opens with a box made of a 4-byte length and a 4-byte type, so the type "ftyp"
    // sits at offset 4.
    EXPECT_EQ(video.body.mid(4, 4), "ftyp");
    // Only the reader's start zone carries the video.
    const QJsonArray home = zonesOf(http, "?z=zone_41").value(QStringLiteral("zones")).toArray();
    EXPECT_TRUE(home.first().toObject().value(QStringLiteral("ad")).toObject().value(QStringLiteral("image")).toString().endsWith(QLatin1String(".jpg")));

    // The next service takes the video from the cache at once.
    StandInService next({ QStringLiteral("--comics"), QStringLiteral("3") }, { { QStringLiteral("XDG_CACHE_HOME"), cache.path() } });
    ServiceHttp nextHttp(next);
    // Asked once and without a waiting loop: the video has to be there in the first answer.
    const QJsonArray zones = zonesOf(nextHttp, "?z=zone_47").value(QStringLiteral("zones")).toArray();
    EXPECT_TRUE(zones.first().toObject().value(QStringLiteral("ad")).toObject().value(QStringLiteral("image")).toString().endsWith(QLatin1String(".mp4")));
}
