// Home recommendations (with and without the reader's history) and similar comics.

#include "ServiceHttp.h"

#include <QSet>
#include <gtest/gtest.h>

#include <climits>

using namespace morvi::test;

namespace {

// Each name is prefixed with its field, so a category and a tag with the same text stay apart, as
// in "categories:Drama" and "tags:Drama".
QSet<QString> themes(const QJsonObject& comic)
{
    QSet<QString> out;
    for (const char* key : { "categories", "tags" })
        for (const QJsonValue& v : comic.value(QLatin1String(key)).toArray())
            out.insert(QLatin1String(key) + QLatin1Char(':') + v.toString());
    return out;
}

// Each test gets a fresh service, so the reading history written by one cannot personalise the
// lists of the other, and both can create the same user name.
class ServiceRecommendations : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
        access = signedInReader(service, QStringLiteral("reader"));
        ASSERT_FALSE(access.isEmpty());
    }

    QJsonObject comic(const QString& id) { return http.get("/comics/" + id.toLatin1(), access, true).data().value(QStringLiteral("comic")).toObject(); }

    // Must be declared before the HTTP client, whose constructor reads the service's port; members
    // are initialised in declaration order.
    StandInService service { { QStringLiteral("--comics"), QStringLiteral("30") } };
    ServiceHttp http { service };
    QString access;
};

} // namespace

TEST_F(ServiceRecommendations, HomeFallsBackToPopularThenFollowsTheReader)
{
    // With 30 comics at 8 a page the list spans several pages, so paging is exercised together
    // with the fallback.
    const ListWalk popular = walkList(http, "/recommendations/home?pageSize=8", QStringLiteral("comics"), access);
    ASSERT_TRUE(popular.failure.isEmpty()) << qPrintable(popular.failure);
    EXPECT_EQ(popular.items.size(), 30);
    for (const QJsonObject& page : popular.pages) {
        const QJsonObject meta = page.value(QStringLiteral("meta")).toObject();
        EXPECT_TRUE(meta.value(QStringLiteral("modelVersion")).isString());
        EXPECT_EQ(meta.value(QStringLiteral("fallbackUsed")), QJsonValue(true));
        EXPECT_EQ(page.value(QStringLiteral("totalCount")).toInteger(), 30);
    }
    // The items of all pages are joined, so the falling read count is also checked across page
    // boundaries.
    for (qsizetype i = 1; i < popular.items.size(); ++i)
        EXPECT_GE(popular.items[i - 1].toObject().value(QStringLiteral("totalReads")).toInteger(),
            popular.items[i].toObject().value(QStringLiteral("totalReads")).toInteger());

    // Once the reader has read something, that comic leaves the list and its kin lead it.
    const QJsonObject read = comic(QStringLiteral("comic-0005"));
    // The first page of the first episode is enough to count as having read the comic.
    const QJsonObject position { { QStringLiteral("episodeId"), QStringLiteral("ep-0005-001") }, { QStringLiteral("episodeOrder"), 1 },
        { QStringLiteral("episodeTitle"), QStringLiteral("Chapter 1") }, { QStringLiteral("pageIndex"), 0 }, { QStringLiteral("totalPages"), 10 } };
    ASSERT_EQ(http.call("PUT", "/reading-history/comic-0005", access, position).status, 200);
    // A page size of 30 has room for the whole catalogue, so 29 results mean that exactly one
    // comic was left out and not cut off by paging.
    const HttpReply personal = http.get("/recommendations/home?pageSize=30", access);
    ASSERT_EQ(personal.status, 200);
    EXPECT_EQ(personal.data().value(QStringLiteral("meta")).toObject().value(QStringLiteral("fallbackUsed")), QJsonValue(false));
    const QJsonArray comics = personal.data().value(QStringLiteral("comics")).toArray();
    EXPECT_EQ(comics.size(), 29);
    EXPECT_FALSE(idsOf(comics).contains(QStringLiteral("comic-0005")));
    // One common category or tag is enough for the leading comic to count as kin.
    EXPECT_TRUE(themes(comics.first().toObject()).intersects(themes(read)));
}

TEST_F(ServiceRecommendations, SimilarComicsShareThemes)
{
    const QJsonObject source = comic(QStringLiteral("comic-0007"));
    const HttpReply reply = http.get("/recommendations/comics/comic-0007?pageSize=10", access);
    ASSERT_EQ(reply.status, 200);
    const QJsonObject data = reply.data();
    EXPECT_EQ(data.value(QStringLiteral("meta")).toObject().value(QStringLiteral("fallbackUsed")), QJsonValue(false));
    const QJsonArray similar = data.value(QStringLiteral("comics")).toArray();
    ASSERT_FALSE(similar.isEmpty());
    EXPECT_LE(similar.size(), 10);
    // The total may exceed the page, which holds at most 10.
    EXPECT_GE(data.value(QStringLiteral("totalCount")).toInteger(), similar.size());
    // Starts at the largest int so that the first comic passes whatever its count.
    int previous = INT_MAX;
    for (const QJsonValue& value : similar) {
        const QJsonObject other = value.toObject();
        EXPECT_NE(other.value(QStringLiteral("id")).toString(), QStringLiteral("comic-0007"));
        // Both sets are temporaries, so the in-place intersect harms nothing. Shared counts of 3,
        // 2, 2, 1 pass; 2 followed by 3 fails.
        const int shared = int(themes(other).intersect(themes(source)).size());
        EXPECT_GT(shared, 0);
        EXPECT_LE(shared, previous); // most shared first
        previous = shared;
    }
    EXPECT_EQ(http.get("/recommendations/comics/no-such-comic?pageSize=5", access).status, 404);
    // The comic exists, so this refusal is about the page size that was left out.
    EXPECT_EQ(http.get("/recommendations/comics/comic-0007", access).status, 400);
    EXPECT_EQ(http.get("/recommendations/home?pageSize=5", {}).status, 401);
}
