/*
 * Checks that a leaderboard page is decoded strictly while its comics may leave out some fields.
 * ranking() supplies a valid page with two comics, and each row edits it either at the top level
 * or, through inSecondComic, inside the second comic. The last test shows that the window is kept
 * as sent and that the comics stay in order.
 */
#include "MorviKit/Records/Leaderboards.h"
#include "RecordCase.h"

#include <gtest/gtest.h>

using namespace morvi;
using namespace morvi::testing;

namespace {

// Comic b leaves out "totalReads", and neither comic has "authors", so the untouched page already
// covers missing comic fields.
QJsonObject ranking()
{
    return object(R"({"window":"7d","windowEndMs":1714557600000,"totalCount":2,"pageSize":20,"nextPageToken":"n",
      "comics":[{"id":"a","title":"A","totalReads":10},{"id":"b","title":"B"}]})");
}

// Wraps an edit so that it applies to comics[1]; drop("title") then fails as "comics[1].title".
// The object must hold at least two comics.
Edit inSecondComic(Edit edit)
{
    return [edit](QJsonObject& o) {
        QJsonArray comics = o.value(QLatin1String("comics")).toArray();
        QJsonObject comic = comics.at(1).toObject();
        edit(comic);
        // toArray() and toObject() return copies, so the edited comic has to be put back into the
        // array and the array back into the page.
        comics.replace(1, comic);
        o.insert(QLatin1String("comics"), comics);
    };
}

class LeaderboardDecoding : public ::testing::TestWithParam<EditCase> { };

TEST_P(LeaderboardDecoding, StrictAroundLenientComics)
{
    checkEdit<LeaderboardData>(ranking(), GetParam());
}

// An unknown window text is accepted, but null is not. A missing token and a null token both mark
// the last page.
INSTANTIATE_TEST_SUITE_P(Leaderboard, LeaderboardDecoding,
    ::testing::Values(
        EditCase { "Complete", [](QJsonObject&) { } },
        EditCase { "UnknownWindow", set("window", QStringLiteral("90d")) },
        EditCase { "LastPageMissingToken", drop("nextPageToken") },
        EditCase { "LastPageNullToken", set("nextPageToken", QJsonValue::Null) },
        EditCase { "Empty", [](QJsonObject& o) { o.insert(QLatin1String("comics"), QJsonArray {}); o.insert(QLatin1String("totalCount"), 0); } },
        EditCase { "ComicWithoutAuthors", inSecondComic(set("authors", QJsonValue::Null)) },
        EditCase { "ComicWithoutTitleFails", inSecondComic(drop("title")), "comics[1].title" },
        EditCase { "ComicWithTextCounterFails", inSecondComic(set("totalLikes", QStringLiteral("1"))), "comics[1].totalLikes" },
        EditCase { "WithoutPageSizeFails", drop("pageSize"), "pageSize" },
        EditCase { "NullWindowFails", set("window", QJsonValue::Null), "window" },
        EditCase { "TextWindowEndFails", set("windowEndMs", QStringLiteral("1714557600000")), "windowEndMs" },
        EditCase { "TextTotalCountFails", set("totalCount", QStringLiteral("2")), "totalCount" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Leaderboard, KeepsTheServicesWindowAndOrder)
{
    QJsonObject json = ranking();
    json.insert(QLatin1String("window"), QStringLiteral("90d"));
    const LeaderboardData data = decodeOk<LeaderboardData>(bytes(json));
    EXPECT_EQ(data.window, QStringLiteral("90d"));
    // The text survives decoding although it matches no TimeWindow, so code that converts it has
    // to handle an empty result.
    EXPECT_FALSE(fromString<TimeWindow>(data.window).has_value());
    EXPECT_EQ(data.windowEndMs, 1714557600000);
    EXPECT_EQ(data.pageSize, 20);
    ASSERT_EQ(data.comics.size(), 2);
    EXPECT_EQ(data.comics[0].totalReads, 10);
    EXPECT_EQ(data.comics[1].id, QStringLiteral("b"));
    EXPECT_TRUE(data.comics[1].authors.isEmpty());
}

} // namespace
