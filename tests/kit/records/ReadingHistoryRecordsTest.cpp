/*
 * Decodes reading-history JSON into records and encodes the upsert payload back to JSON. The
 * fixtures grow from one complete item to a page, and the table-driven cases change a page by a
 * single edit before checkEdit serializes and decodes it. Edits nest: one aimed at the comic
 * summary is wrapped into an edit of the first item, which is wrapped into an edit of the page.
 * The other tests decode variants directly to compare ids and equality, or parse the payload's
 * bytes again to see which keys are sent.
 */
#include "MorviKit/Records/ReadingHistory.h"
#include "RecordCase.h"

#include <gtest/gtest.h>

#include <limits>

using namespace morvi;
using namespace morvi::testing;

namespace {

// The ids are inserted after parsing instead of being spliced into the text, so an id may hold a
// colon or be empty without breaking the JSON.
QJsonObject item(const char* comicId, const char* episodeId)
{
    QJsonObject o = object(R"({"episodeOrder":3,"episodeTitle":"Three","pageIndex":0,"totalPages":24,
      "lastReadAt":"2024-05-01T10:00:00Z","createdAt":"2024-04-01","updatedAt":"2024-05-01",
      "comic":{"title":"T","authors":["A"],"tags":[],"thumbnailUrl":"u"}})");
    o.insert(QLatin1String("comicId"), QLatin1String(comicId));
    o.insert(QLatin1String("episodeId"), QLatin1String(episodeId));
    return o;
}

// totalCount follows the number of items, so a one-item page differs from a two-item page in its
// count as well. The default token is written as an explicit null, not left out.
QJsonObject page(QJsonArray items, QJsonValue token = QJsonValue::Null)
{
    return { { QStringLiteral("readingHistories"), items }, { QStringLiteral("nextPageToken"), token },
        { QStringLiteral("totalCount"), items.size() } };
}

Edit inFirstItem(Edit edit)
{
    // The edit is captured by value because it runs later, inside checkEdit, when the parameter is
    // long gone.
    return [edit](QJsonObject& p) {
        // toArray and toObject give copies, so the changed item has to be put back into the array
        // and the array back into the page; otherwise the edit would be lost. The page needs at
        // least one item for replace(0) to be valid.
        QJsonArray items = p.value(QLatin1String("readingHistories")).toArray();
        QJsonObject first = items.at(0).toObject();
        edit(first);
        items.replace(0, first);
        p.insert(QLatin1String("readingHistories"), items);
    };
}

Edit inComic(Edit edit)
{
    return [edit](QJsonObject& o) {
        // Meant for an item that has a summary: with the key missing, toObject gives an empty
        // object and the insert below would add a comic that was not there.
        QJsonObject comic = o.value(QLatin1String("comic")).toObject();
        edit(comic);
        o.insert(QLatin1String("comic"), comic);
    };
}

class ReadingHistoryPageDecoding : public ::testing::TestWithParam<EditCase> { };

// The second item stays valid in these cases, so a failure in the first shows that a bad item
// fails the page instead of being skipped.
TEST_P(ReadingHistoryPageDecoding, FailsAsAWhole)
{
    checkEdit<ReadingHistoriesListData>(page({ item("c1", "e1"), item("c2", "e5") }), GetParam());
}

// A case without a path must decode; one with a path must fail with that path in the message. The
// summary may be missing or null, but one that is present must be complete: dropping comic
// decodes, while dropping its authors fails at readingHistories[0].comic.authors.
INSTANTIATE_TEST_SUITE_P(ReadingHistory, ReadingHistoryPageDecoding,
    ::testing::Values(
        EditCase { "Complete", [](QJsonObject&) { } },
        EditCase { "ItemWithoutComic", inFirstItem(drop("comic")) },
        EditCase { "ItemWithNullComic", inFirstItem(set("comic", QJsonValue::Null)) },
        EditCase { "SummaryWithoutAuthorsFails", inFirstItem(inComic(drop("authors"))), "readingHistories[0].comic.authors" },
        EditCase { "SummaryWithoutThumbnailFails", inFirstItem(inComic(drop("thumbnailUrl"))), "readingHistories[0].comic.thumbnailUrl" },
        EditCase { "ItemWithoutLastReadAtFails", inFirstItem(drop("lastReadAt")), "readingHistories[0].lastReadAt" },
        EditCase { "TextPageIndexFails", inFirstItem(set("pageIndex", QStringLiteral("0"))), "readingHistories[0].pageIndex" },
        EditCase { "TextTotalCountFails", set("totalCount", QStringLiteral("2")), "totalCount" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadingHistory, IdJoinsComicAndEpisodeWithOneColon)
{
    const ReadingHistoryItem first = decodeOk<ReadingHistoryItem>(bytes(item("c1", "e1")));
    // Same pair of ids with a different position and time: neither may enter the id, and the
    // summary record must build the same id as the item from the same JSON.
    QJsonObject laterSameEpisode = item("c1", "e1");
    laterSameEpisode.insert(QLatin1String("pageIndex"), 9);
    laterSameEpisode.insert(QLatin1String("lastReadAt"), QStringLiteral("2025"));
    const ReadingHistorySummary summary = decodeOk<ReadingHistorySummary>(bytes(laterSameEpisode));

    EXPECT_EQ(first.id(), QStringLiteral("c1:e1"));
    EXPECT_EQ(summary.id(), first.id());
    EXPECT_EQ(decodeOk<ReadingHistoryItem>(bytes(laterSameEpisode)).id(), first.id());
    EXPECT_NE(decodeOk<ReadingHistoryItem>(bytes(item("c1", "e2"))).id(), first.id());
    // No escaping: a colon inside an id can make two pairs collide.
    EXPECT_EQ(decodeOk<ReadingHistoryItem>(bytes(item("a:b", "c"))).id(), decodeOk<ReadingHistoryItem>(bytes(item("a", "b:c"))).id());
    // The separator is written even when both ids are empty.
    EXPECT_EQ(decodeOk<ReadingHistoryItem>(bytes(item("", ""))).id(), QStringLiteral(":"));
}

TEST(ReadingHistory, PagesCompareByEveryField)
{
    const auto decode = [](const QJsonObject& o) { return decodeOk<ReadingHistoriesListData>(bytes(o)); };
    const ReadingHistoriesListData base = decode(page({ item("c1", "e1"), item("c2", "e5") }));
    EXPECT_EQ(decode(page({ item("c1", "e1"), item("c2", "e5") })), base);

    // The changed entries sit in second place, so a comparison that stopped after the first item
    // would wrongly find these pages equal.
    QJsonObject movedOn = item("c2", "e5");
    movedOn.insert(QLatin1String("pageIndex"), 1);
    QJsonObject otherTitle = item("c2", "e5");
    otherTitle.insert(QLatin1String("comic"), QJsonObject { { QStringLiteral("title"), QStringLiteral("T2") },
        { QStringLiteral("authors"), QJsonArray {} }, { QStringLiteral("tags"), QJsonArray {} }, { QStringLiteral("thumbnailUrl"), QStringLiteral("u") } });
    QJsonObject noSummary = item("c2", "e5");
    noSummary.remove(QLatin1String("comic"));
    // page() would count 2 items here; overwriting the count leaves the items equal and makes
    // totalCount the sole difference.
    QJsonObject otherCount = page({ item("c1", "e1"), item("c2", "e5") });
    otherCount.insert(QLatin1String("totalCount"), 40);

    const std::pair<const char*, QJsonObject> different[] = {
        { "WithToken", page({ item("c1", "e1"), item("c2", "e5") }, QStringLiteral("next")) },
        { "OtherOrder", page({ item("c2", "e5"), item("c1", "e1") }) },
        { "Shorter", page({ item("c1", "e1") }) },
        { "PageIndex", page({ item("c1", "e1"), movedOn }) },
        { "ComicSummary", page({ item("c1", "e1"), otherTitle }) },
        { "SummaryAbsent", page({ item("c1", "e1"), noSummary }) },
        { "TotalCount", otherCount },
    };
    for (const auto& [name, json] : different) {
        SCOPED_TRACE(name);
        EXPECT_NE(decode(json), base);
    }
}

TEST(ReadingHistory, DeleteActionIsStrict)
{
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(decodeOk<ReadingHistoryDeleteAction>(R"({"success":true,"deletedCount":3})"), (ReadingHistoryDeleteAction { true, 3 }));
    EXPECT_TRUE(decodeError<ReadingHistoryDeleteAction>(R"({"success":true})").contains(QLatin1String("'deletedCount'")));
}

TEST(UpsertReadingHistoryPayload, WritesClientTimeOnlyWhenPresent)
{
    struct Case {
        const char* name;
        std::optional<qint64> clientTsMs;
    };
    // Zero separates a time that is present from one that is merely non-zero: it must still be
    // sent. Int64Max, 9223372036854775807, does not fit a double exactly, so it gets through only
    // if it is written as an integer.
    const Case cases[] = {
        { "Absent", std::nullopt },
        { "Zero", 0 },
        { "Now", 1714557600123 },
        { "Int64Max", std::numeric_limits<qint64>::max() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UpsertReadingHistoryPayload payload { QStringLiteral("e3"), 3, QStringLiteral("Three"), 0, 24, c.clientTsMs };
        const QByteArray wire = json::toCompactBytes(payload.toJson());
        const QJsonObject sent = QJsonDocument::fromJson(wire).object();

        QJsonObject expected { { QStringLiteral("episodeId"), QStringLiteral("e3") }, { QStringLiteral("episodeOrder"), 3 },
            { QStringLiteral("episodeTitle"), QStringLiteral("Three") }, { QStringLiteral("pageIndex"), 0 }, { QStringLiteral("totalPages"), 24 } };
        if (c.clientTsMs)
            expected.insert(QLatin1String("clientTsMs"), *c.clientTsMs);
        EXPECT_EQ(sent, expected);
        EXPECT_EQ(sent.size(), c.clientTsMs ? 6 : 5);
        // An absent time must leave its key out; a null in its place would show up in the bytes.
        EXPECT_FALSE(wire.contains("null"));
        if (c.clientTsMs) {
            // toInteger falls back to -1 when the value is not a whole number in range, and none
            // of the cases uses -1.
            EXPECT_EQ(sent.value(QLatin1String("clientTsMs")).toInteger(-1), *c.clientTsMs) << "sent exactly, not rounded";
        }
    }
}

} // namespace
