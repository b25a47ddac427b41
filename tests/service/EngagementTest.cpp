// Engagement batches (limits, duplicates, invalid events, reads) and the two rankings with
// their time windows.

#include "ServiceHttp.h"

#include <QUuid>
#include <gtest/gtest.h>

using namespace morvi::test;

namespace {

constexpr qint64 kHourMs = 3600LL * 1000;

// Session and client time are the same for each event built here. As clientTsMs does not change,
// reads that later drop out of a ranking window do so through the service's clock.
QJsonObject event(const QString& id, const QString& type, const QString& comic, const QString& episode)
{
    return {
        { QStringLiteral("eventId"), id },
        { QStringLiteral("eventType"), type },
        { QStringLiteral("sessionId"), QStringLiteral("S-1") },
        { QStringLiteral("comicId"), comic },
        { QStringLiteral("episodeId"), episode },
        { QStringLiteral("clientTsMs"), 1750000000000LL },
    };
}

QString freshId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QJsonObject batch(const QJsonArray& events)
{
    return { { QStringLiteral("events"), events } };
}

class ServiceEngagement : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
        access = signedInReader(service, QStringLiteral("reader"));
        ASSERT_FALSE(access.isEmpty());
    }

    HttpReply send(const QJsonArray& events, const QString& token)
    {
        return http.call("POST", "/engagement/events", token, batch(events));
    }

    QJsonObject counts(const HttpReply& reply)
    {
        EXPECT_EQ(reply.status, 200) << reply.body.constData();
        return reply.data();
    }

    // Compared as a whole object, so a reply with a missing or additional key fails as well as one
    // with a wrong number.
    static QJsonObject expected(qint64 accepted, qint64 deduped, qint64 invalid)
    {
        return { { QStringLiteral("acceptedCount"), accepted }, { QStringLiteral("dedupedCount"), deduped }, { QStringLiteral("invalidCount"), invalid } };
    }

    // A field that is missing from the reply yields 0 and no failure here, so callers compare the
    // result with a total taken before.
    qint64 totalReads(const QString& comicId)
    {
        return http.get("/comics/" + comicId.toLatin1(), access, true).data().value(QStringLiteral("comic")).toObject().value(QStringLiteral("totalReads")).toInteger();
    }

    /// Every ranked comic of one board, in rank order.
    QStringList board(const char* kind, const char* window)
    {
        const ListWalk walk = walkList(http, QByteArray("/engagement/") + kind + "?window=" + window + "&pageSize=100", QStringLiteral("comics"), access);
        EXPECT_TRUE(walk.failure.isEmpty()) << qPrintable(walk.failure);
        return idsOf(walk.items);
    }

    /// Reads `count` times: one "episode_started" each, in batches of 50.
    void read(const QString& comicId, const QString& episodeId, int count)
    {
        QJsonArray events;
        for (int i = 0; i < count; ++i) {
            events.append(event(freshId(), QStringLiteral("episode_started"), comicId, episodeId));
            // Sends when the batch is full or the last event is in: 120 reads go out as 50, 50 and
            // 20, and 40 as a single batch. A count of 0 sends nothing.
            if (events.size() == 50 || i == count - 1) {
                ASSERT_EQ(counts(send(events, access)).value(QStringLiteral("acceptedCount")).toInteger(), events.size());
                events = {};
            }
        }
    }

    // Tokens outlive the clock moves below.
    StandInService service { { QStringLiteral("--comics"), QStringLiteral("40"), QStringLiteral("--access-ttl"), QStringLiteral("99999999") } };
    ServiceHttp http { service };
    QString access;
};

} // namespace

TEST_F(ServiceEngagement, EachEventCountsOnceAndStartsCountAsReads)
{
    const QString comic = QStringLiteral("comic-0002");
    const QString episode = QStringLiteral("ep-0002-001");
    const qint64 readsBefore = totalReads(comic);

    QJsonObject viewed = event(QStringLiteral("E2"), QStringLiteral("page_viewed"), comic, episode);
    viewed.insert(QStringLiteral("pageIndex"), 0);
    viewed.insert(QStringLiteral("totalPages"), 10);
    viewed.insert(QStringLiteral("progress"), 0.1);
    viewed.insert(QStringLiteral("timeSpentMs"), 1200);
    viewed.insert(QStringLiteral("metadata"), QJsonObject { { QStringLiteral("source"), QStringLiteral("test") } });
    QJsonObject noTime = event(QStringLiteral("E6"), QStringLiteral("page_viewed"), comic, episode);
    noTime.remove(QStringLiteral("clientTsMs"));
    QJsonObject overfull = event(QStringLiteral("E7"), QStringLiteral("page_viewed"), comic, episode);
    overfull.insert(QStringLiteral("progress"), 1.5);
    const QJsonArray events {
        event(QStringLiteral("E1"), QStringLiteral("episode_started"), comic, episode),
        viewed,
        event(QStringLiteral("E3"), QStringLiteral("episode_completed"), comic, episode),
        event(QStringLiteral("E1"), QStringLiteral("episode_started"), comic, episode),          // again in the same batch
        event(QStringLiteral("E4"), QStringLiteral("page_view"), comic, episode),                // unknown type
        event(QStringLiteral("E5"), QStringLiteral("page_viewed"), comic, QStringLiteral("ep-0003-001")), // another comic's episode
        noTime,
        overfull,
        QJsonValue(QStringLiteral("not an event")),
    };
    // Nine entries: E1, E2 and E3 are accepted, the second E1 is a duplicate, and E4 to E7 plus
    // the bare string are invalid, so 3 + 1 + 5 = 9. Invalid entries do not make the batch fail.
    EXPECT_EQ(counts(send(events, access)), expected(3, 1, 5));
    // Of the three accepted events, only the episode_started one adds a read.
    EXPECT_EQ(totalReads(comic), readsBefore + 1);

    // The same batch again, as a client does after a lost reply: nothing is counted twice.
    EXPECT_EQ(counts(send(events, access)), expected(0, 4, 5));
    // Both E1 entries are duplicates this time, which makes 4 with E2 and E3. The five invalid
    // entries stay invalid instead of turning into duplicates.
    EXPECT_EQ(totalReads(comic), readsBefore + 1);

    // Ids are the sender's own: another reader's E1 is a new event.
    const QString other = signedInReader(service, QStringLiteral("other"));
    EXPECT_EQ(counts(send({ events.first() }, other)), expected(1, 0, 0));
    EXPECT_EQ(totalReads(comic), readsBefore + 2);
}

TEST_F(ServiceEngagement, BatchesAreLimitedToFifty)
{
    QJsonArray fifty;
    for (int i = 0; i < 50; ++i)
        fifty.append(event(freshId(), QStringLiteral("page_viewed"), QStringLiteral("comic-0004"), QStringLiteral("ep-0004-001")));
    QJsonArray fiftyOne = fifty;
    const QJsonObject extra = event(freshId(), QStringLiteral("page_viewed"), QStringLiteral("comic-0004"), QStringLiteral("ep-0004-001"));
    fiftyOne.append(extra);

    const HttpReply refused = send(fiftyOne, access);
    EXPECT_EQ(refused.status, 400);
    EXPECT_FALSE(refused.message().isEmpty());
    // A refused batch stored nothing: its events are new afterwards.
    EXPECT_EQ(counts(send(fifty, access)), expected(50, 0, 0));
    EXPECT_EQ(counts(send({ extra }, access)), expected(1, 0, 0));
    // An empty batch is valid and gives three zeros.
    EXPECT_EQ(counts(send({}, access)), expected(0, 0, 0));

    struct Case {
        const char* what;
        QByteArray body;
    };
    // Raw bodies, because batch() can only produce a well-formed object with an events array.
    const Case bad[] = {
        { "no events key", "{}" },
        { "events not an array", R"({"events":{}})" },
        { "not JSON", "events" },
        { "no body", "" },
    };
    for (const Case& c : bad)
        EXPECT_EQ(http.send("POST", "/engagement/events", c.body, Dress { .bearer = access }).status, 400) << c.what;
    EXPECT_EQ(send(fifty, {}).status, 401);
}

TEST_F(ServiceEngagement, ReadsMoveTheReadRankingWithinEachWindow)
{
    // Taken before the reads: the boards must come back to exactly these lists, order included,
    // once the reads are out of the window.
    const QStringList day = board("leaderboards", "24h");
    const QStringList week = board("leaderboards", "7d");
    ASSERT_FALSE(day.isEmpty());
    // A comic with no reads in the last day.
    QString comic;
    // Goes from the highest number down and stops at the first comic that is not on the day board.
    // Numbers are padded to four digits, so 7 gives comic-0007.
    for (int seq = 40; seq >= 1 && comic.isEmpty(); --seq) {
        const QString id = QStringLiteral("comic-%1").arg(seq, 4, 10, QLatin1Char('0'));
        if (!day.contains(id))
            comic = id;
    }
    ASSERT_FALSE(comic.isEmpty());
    // mid(6) drops the six characters of "comic-", so comic-0037 gives ep-0037-001.
    const QString episode = QStringLiteral("ep-") + comic.mid(6) + QStringLiteral("-001");
    const qint64 readsBefore = totalReads(comic);

    read(comic, episode, 40);
    EXPECT_EQ(totalReads(comic), readsBefore + 40);
    for (const char* window : { "24h", "7d", "30d" })
        EXPECT_EQ(board("leaderboards", window).value(0), comic) << window;

    // The reads leave the 24-hour window after a day, the 7-day one after a week.
    ASSERT_TRUE(service.advanceClock(25 * kHourMs));
    EXPECT_EQ(board("leaderboards", "24h"), day);
    EXPECT_EQ(board("leaderboards", "7d").value(0), comic);
    // Clock moves add up: 25 hours plus 168 is 193 hours since the reads, past 7 days but well
    // within 30.
    ASSERT_TRUE(service.advanceClock(7 * 24 * kHourMs));
    EXPECT_EQ(board("leaderboards", "7d"), week);
    EXPECT_EQ(board("leaderboards", "30d").value(0), comic);
}

// Four readers save the same comic once each. The bookmarks are not removed, yet the board must
// return to its old order after 25 hours, as it ranks by bookmarks made within the window.
TEST_F(ServiceEngagement, BookmarksMoveTheBookmarkRanking)
{
    const QStringList day = board("bookmark-leaderboards", "24h");
    const QString comic = QStringLiteral("comic-0031");
    for (int i = 0; i < 4; ++i) {
        const QString token = signedInReader(service, QStringLiteral("saver%1").arg(i));
        ASSERT_EQ(http.call("POST", "/bookmarks", token, { { QStringLiteral("comicId"), comic } }).status, 201);
    }
    EXPECT_EQ(board("bookmark-leaderboards", "24h").value(0), comic);
    ASSERT_TRUE(service.advanceClock(25 * kHourMs));
    EXPECT_EQ(board("bookmark-leaderboards", "24h"), day);
}

TEST_F(ServiceEngagement, RankingRecordAndWindowNames)
{
    // Read before the request, so windowEndMs may be slightly later; the check below allows a
    // minute either way.
    const qint64 now = service.serverTimeMs();
    const HttpReply reply = http.get("/engagement/leaderboards?window=7d", access);
    ASSERT_EQ(reply.status, 200);
    const QJsonObject data = reply.data();
    EXPECT_EQ(data.value(QStringLiteral("window")).toString(), QStringLiteral("7d"));
    EXPECT_NEAR(double(data.value(QStringLiteral("windowEndMs")).toInteger()), double(now), 60000.0);
    EXPECT_EQ(data.value(QStringLiteral("pageSize")).toInteger(), 20);
    EXPECT_LE(data.value(QStringLiteral("comics")).toArray().size(), 20);
    // totalCount covers the whole board, not the page of at most 20, so it is compared with a full
    // walk.
    EXPECT_EQ(data.value(QStringLiteral("totalCount")).toInteger(), board("leaderboards", "7d").size());

    // The window must be given once and spelled exactly: missing, unknown, upper-case and repeated
    // values are each refused with 400.
    for (const QByteArray& target : { QByteArray("/engagement/leaderboards"), QByteArray("/engagement/leaderboards?window=90d"),
             QByteArray("/engagement/leaderboards?window=24H"), QByteArray("/engagement/bookmark-leaderboards?window=7d&window=30d") })
        EXPECT_EQ(http.get(target, access).status, 400) << target.constData();
    EXPECT_EQ(http.get("/engagement/bookmark-leaderboards?window=24h", {}).status, 401);
}
