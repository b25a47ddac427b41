// Reading history: upsert, one entry, the list, deleting one and all.

#include "ServiceHttp.h"

#include <gtest/gtest.h>

using namespace morvi::test;

namespace {

QJsonObject position(const QString& episodeId, qint64 order, qint64 page, std::optional<qint64> clientTs = std::nullopt)
{
    QJsonObject payload {
        { QStringLiteral("episodeId"), episodeId },
        { QStringLiteral("episodeOrder"), order },
        { QStringLiteral("episodeTitle"), QStringLiteral("Chapter %1").arg(order) },
        { QStringLiteral("pageIndex"), page },
        { QStringLiteral("totalPages"), 20 },
    };
    if (clientTs)
        payload.insert(QStringLiteral("clientTsMs"), *clientTs);
    return payload;
}

class ServiceHistory : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
        access = signedInReader(service, QStringLiteral("reader"));
        ASSERT_FALSE(access.isEmpty());
    }

    /// Saves a position one second after the previous one, so that the order by time is clear.
    HttpReply upsert(const char* comic, const QJsonObject& payload)
    {
        // EXPECT rather than ASSERT, which needs a function returning void. Without the move, two
        // saves could fall on the same time.
        EXPECT_TRUE(service.advanceClock(1000));
        return http.call("PUT", QByteArray("/reading-history/") + comic, access, payload);
    }

    StandInService service { { QStringLiteral("--comics"), QStringLiteral("12") } };
    ServiceHttp http { service };
    QString access;
};

} // namespace

TEST_F(ServiceHistory, UpsertListAndDelete)
{
    // The client time of 1000 is the baseline for the 999 and 1001 saves further down.
    ASSERT_EQ(upsert("comic-0001", position(QStringLiteral("ep-0001-001"), 1, 4, 1000)).status, 200);
    ASSERT_EQ(upsert("comic-0002", position(QStringLiteral("ep-0002-001"), 1, 0)).status, 200);
    const HttpReply saved = upsert("comic-0003", position(QStringLiteral("ep-0003-002"), 2, 7));
    ASSERT_EQ(saved.status, 200);
    const QJsonObject item = saved.data();
    EXPECT_EQ(item.value(QStringLiteral("comicId")).toString(), QStringLiteral("comic-0003"));
    EXPECT_EQ(item.value(QStringLiteral("episodeId")).toString(), QStringLiteral("ep-0003-002"));
    EXPECT_EQ(item.value(QStringLiteral("episodeOrder")).toInteger(), 2);
    EXPECT_EQ(item.value(QStringLiteral("episodeTitle")).toString(), QStringLiteral("Chapter 2"));
    EXPECT_EQ(item.value(QStringLiteral("pageIndex")).toInteger(), 7);
    EXPECT_EQ(item.value(QStringLiteral("totalPages")).toInteger(), 20);
    for (const char* key : { "lastReadAt", "createdAt", "updatedAt" })
        EXPECT_TRUE(item.value(QLatin1String(key)).isString()) << key;
    const QJsonObject comic = item.value(QStringLiteral("comic")).toObject();
    for (const char* key : { "title", "thumbnailUrl" })
        EXPECT_TRUE(comic.value(QLatin1String(key)).isString()) << key;
    for (const char* key : { "authors", "tags" })
        EXPECT_TRUE(comic.value(QLatin1String(key)).isArray()) << key;

    // The one entry is the summary the comic detail carries too.
    const HttpReply summary = http.get("/reading-history/comic-0003", access);
    ASSERT_EQ(summary.status, 200);
    // Derived from the PUT reply, so lastReadAt has to match exactly too. After the three
    // removals, a missing or additional key in the summary fails the comparison as well.
    QJsonObject expected = item;
    for (const char* key : { "createdAt", "updatedAt", "comic" })
        expected.remove(QLatin1String(key));
    EXPECT_EQ(summary.data(), expected);
    EXPECT_EQ(http.get("/comics/comic-0003", access, true).data().value(QStringLiteral("userState")).toObject().value(QStringLiteral("readingHistorySummary")).toObject(),
        expected);

    // A position taken before the stored one (a late upload) does not overwrite it; a later
    // one does.
    EXPECT_EQ(upsert("comic-0001", position(QStringLiteral("ep-0001-001"), 1, 1, 999)).data().value(QStringLiteral("pageIndex")).toInteger(), 4);
    // 1001 is later than the stored 1000, so page 9 replaces page 4. This also makes comic-0001
    // the most recent save, which the order below depends on.
    EXPECT_EQ(upsert("comic-0001", position(QStringLiteral("ep-0001-002"), 2, 9, 1001)).data().value(QStringLiteral("pageIndex")).toInteger(), 9);

    // Most recently read first, across pages.
    const ListWalk list = walkList(http, "/reading-history?pageSize=2", QStringLiteral("readingHistories"), access);
    // With two entries a page, three comics need a second page, so the order is checked across the
    // page break.
    ASSERT_TRUE(list.failure.isEmpty()) << qPrintable(list.failure);
    QStringList comics;
    for (const QJsonValue& entry : list.items)
        comics << entry.toObject().value(QStringLiteral("comicId")).toString();
    EXPECT_EQ(comics, (QStringList { QStringLiteral("comic-0001"), QStringLiteral("comic-0003"), QStringLiteral("comic-0002") }));
    // Five saves make three entries, because saving a comic again updates its entry. The total is
    // already complete on the first page, which holds at most two.
    EXPECT_EQ(list.pages.first().value(QStringLiteral("totalCount")).toInteger(), 3);

    // Deleting answers 200 whether or not an entry was there; the count tells the difference. The
    // lambda uses EXPECT because it returns a value.
    const auto deleteCount = [&](const QByteArray& target) {
        const HttpReply reply = http.call("DELETE", target, access);
        EXPECT_EQ(reply.status, 200) << target.constData();
        EXPECT_TRUE(reply.data().value(QStringLiteral("success")).toBool());
        return reply.data().value(QStringLiteral("deletedCount")).toInteger();
    };
    EXPECT_EQ(deleteCount("/reading-history/comic-0002"), 1);
    EXPECT_EQ(deleteCount("/reading-history/comic-0002"), 0);
    EXPECT_EQ(http.get("/reading-history/comic-0002", access).status, 404);

    // Another reader's history is not touched by this reader's delete-all.
    const QString other = signedInReader(service, QStringLiteral("other"));
    // Sent directly, because upsert() always uses the first reader's token.
    ASSERT_EQ(http.call("PUT", "/reading-history/comic-0004", other, position(QStringLiteral("ep-0004-001"), 1, 0)).status, 200);
    // comic-0002 went earlier, so comic-0001 and comic-0003 are left.
    EXPECT_EQ(deleteCount("/reading-history"), 2);
    EXPECT_EQ(deleteCount("/reading-history"), 0);
    EXPECT_EQ(http.get("/reading-history?pageSize=5", access).data().value(QStringLiteral("readingHistories")).toArray().size(), 0);
    EXPECT_EQ(http.get("/reading-history?pageSize=5", other).data().value(QStringLiteral("totalCount")).toInteger(), 1);
}

// Bodies are sent as raw text, since one is not JSON at all and another depends on how a number is
// written.
TEST_F(ServiceHistory, BadPositionsAndUnknownIds)
{
    struct Case {
        const char* what;
        const char* comic;
        QByteArray body;
        int status;
    };
    // Left without its closing brace, so that a case can add one more field before closing it.
    const QByteArray good = R"({"episodeId":"ep-0001-001","episodeOrder":1,"episodeTitle":"Chapter 1","pageIndex":0,"totalPages":20)";
    // An episode that exists but belongs to another comic gives 400, while an unknown episode or
    // comic gives 404. 1.0 passes as a whole number and 1.5 does not. The last case is the one
    // that stores a position, for comic-0001.
    const Case cases[] = {
        { "no episodeId", "comic-0001", R"({"episodeOrder":1,"episodeTitle":"x","pageIndex":0,"totalPages":20})", 400 },
        { "negative page", "comic-0001", R"({"episodeId":"ep-0001-001","episodeOrder":1,"episodeTitle":"x","pageIndex":-1,"totalPages":20})", 400 },
        { "fractional page", "comic-0001", R"({"episodeId":"ep-0001-001","episodeOrder":1,"episodeTitle":"x","pageIndex":1.5,"totalPages":20})", 400 },
        { "page as text", "comic-0001", R"({"episodeId":"ep-0001-001","episodeOrder":1,"episodeTitle":"x","pageIndex":"1","totalPages":20})", 400 },
        { "clientTsMs as text", "comic-0001", good + R"(,"clientTsMs":"5"})", 400 },
        { "not JSON", "comic-0001", "pageIndex=1", 400 },
        { "another comic's episode", "comic-0002", good + "}", 400 },
        { "unknown episode", "comic-0001", R"({"episodeId":"ep-9999-001","episodeOrder":1,"episodeTitle":"x","pageIndex":0,"totalPages":20})", 404 },
        { "unknown comic", "no-such-comic", good + "}", 404 },
        { "a whole number written as 1.0", "comic-0001", R"({"episodeId":"ep-0001-001","episodeOrder":1.0,"episodeTitle":"x","pageIndex":0,"totalPages":20})", 200 },
    };
    for (const Case& c : cases) {
        const HttpReply reply = http.send("PUT", QByteArray("/reading-history/") + c.comic, c.body, Dress { .bearer = access });
        EXPECT_EQ(reply.status, c.status) << c.what;
    }
    EXPECT_EQ(http.get("/reading-history/no-such-comic", access).status, 404);
    // An unknown comic is 404 even for a delete, unlike a known comic without an entry, which
    // gives 200 and a count of 0.
    EXPECT_EQ(http.call("DELETE", "/reading-history/no-such-comic", access).status, 404);
    EXPECT_EQ(http.get("/reading-history/comic-0005", access).status, 404); // never read
    EXPECT_EQ(http.get("/reading-history", access).status, 400);            // no pageSize
    EXPECT_EQ(http.call("DELETE", "/reading-history", {}).status, 401);
}
