/*
 * Checks strict decoding of comic pages, episodes, their lists and the reader context, then
 * equality and hashing of single records. The table tests edit one complete JSON object per row
 * and leave the verdict to checkEdit, while the list tests look for the full key path in the error
 * text. Required keys and wrong types fail the whole decode, and optional fields may be null or
 * missing. The last tests change one field at a time, to show that both comparison and hash see
 * it.
 */
#include "MorviKit/Records/ComicPages.h"
#include "MorviKit/Records/Episodes.h"
#include "RecordCase.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace morvi;
using namespace morvi::testing;

namespace {

// A complete page, so each row below can spoil a single key. The dates are kept as plain text,
// which is why a bare year is enough.
const char* const kPage = R"({"id":"p1","episodeId":"e1","comicId":"c1","mediaUrl":"https://img/p1.jpg",
  "width":800,"height":1200,"fileSize":123456,"createdAt":"2024","updatedAt":"2025"})";

const char* const kEpisode = R"({"id":"e1","comicId":"c1","title":"One","pagesCount":20,"order":1,
  "thumbnailUrl":"https://img/e1.jpg","createdAt":"2024","updatedAt":"2025"})";

// ---- page images: sizes stay unknown when not sent ----

class ComicPageDecoding : public ::testing::TestWithParam<EditCase> { };

TEST_P(ComicPageDecoding, FollowsTheStrictRules)
{
    checkEdit<ComicPage>(object(kPage), GetParam());
}

// Numbers are not converted: the text "800", the fraction 1200.5 and the boolean true are all
// refused. "comicId" may be absent, but when it is sent it must be text.
INSTANTIATE_TEST_SUITE_P(ComicPage, ComicPageDecoding,
    ::testing::Values(
        EditCase { "Complete", [](QJsonObject&) { } },
        EditCase { "WithoutMediaUrlFails", drop("mediaUrl"), "mediaUrl" },
        EditCase { "WithoutEpisodeIdFails", drop("episodeId"), "episodeId" },
        EditCase { "TextWidthFails", set("width", QStringLiteral("800")), "width" },
        EditCase { "FractionHeightFails", set("height", 1200.5), "height" },
        EditCase { "BooleanFileSizeFails", set("fileSize", true), "fileSize" },
        EditCase { "NumericComicIdFails", set("comicId", 1), "comicId" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ComicPage, MissingSizesAreAbsentNotZero)
{
    const ComicPage bare = decodeOk<ComicPage>(R"({"id":"p1","episodeId":"e1","mediaUrl":"u"})");
    // The expected page is filled by position, so reordering the members of ComicPage changes what
    // this line compares.
    EXPECT_EQ(bare, (ComicPage { QStringLiteral("p1"), QStringLiteral("e1"), std::nullopt, QStringLiteral("u"), {}, {}, {}, {}, {} }));
    EXPECT_FALSE(bare.width.has_value());
    EXPECT_FALSE(bare.height.has_value());
    EXPECT_FALSE(bare.fileSize.has_value());

    // Explicit nulls must give the same record as keys that were not sent.
    const ComicPage nulls = decodeOk<ComicPage>(R"({"id":"p1","episodeId":"e1","mediaUrl":"u","width":null,"height":null,"fileSize":null,"comicId":null})");
    EXPECT_EQ(nulls, bare);

    const ComicPage zeros = decodeOk<ComicPage>(R"({"id":"p1","episodeId":"e1","mediaUrl":"u","width":0,"height":0,"fileSize":0})");
    // A size of 0 was sent and is kept as a value, so this page must differ from the bare one.
    EXPECT_EQ(zeros.width, std::optional<qint64>(0));
    EXPECT_NE(zeros, bare);
    // Unequal values may share a hash in general. For this pair a difference is demanded, to show
    // that the hash tells an absent size from zero.
    EXPECT_NE(qHash(zeros), qHash(bare));
}

TEST(ComicPagesList, HasNoTotalCountAndFailsAsAWhole)
{
    // The text in "totalCount" would be a type error if the key were read, as it is for episodes
    // further down. Success therefore shows that a page list ignores it.
    const ComicPagesListData last = decodeOk<ComicPagesListData>(
        R"({"pages":[{"id":"p1","episodeId":"e1","mediaUrl":"u1"},{"id":"p2","episodeId":"e1","mediaUrl":"u2"}],"totalCount":"ignored"})");
    ASSERT_EQ(last.pages.size(), 2);
    EXPECT_EQ(last.pages[1].id, QStringLiteral("p2"));
    // No token means there is no further page.
    EXPECT_FALSE(last.nextPageToken.has_value());

    EXPECT_EQ(decodeOk<ComicPagesListData>(R"({"pages":[],"nextPageToken":"t2"})").nextPageToken, QStringLiteral("t2"));
    // The first page is valid, yet nothing is returned. The error names the second page by its
    // zero-based index.
    EXPECT_TRUE(decodeError<ComicPagesListData>(R"({"pages":[{"id":"p1","episodeId":"e1","mediaUrl":"u1"},{"id":"p2","episodeId":"e1"}]})")
                    .contains(QLatin1String("'pages[1].mediaUrl'")));
    // A token alone is not enough, since "pages" itself is required.
    EXPECT_TRUE(decodeError<ComicPagesListData>(R"({"nextPageToken":"t"})").contains(QLatin1String("'pages'")));
}

// ---- episodes and the reader context ----

class EpisodeDecoding : public ::testing::TestWithParam<EditCase> { };

TEST_P(EpisodeDecoding, HasNoDefaults)
{
    checkEdit<Episode>(object(kEpisode), GetParam());
}

// Only the two dates may be null or missing; every other key tested here fails the episode. drop()
// returns an edit, so NoDates calls two of them in turn on the same object.
INSTANTIATE_TEST_SUITE_P(Episode, EpisodeDecoding,
    ::testing::Values(
        EditCase { "Complete", [](QJsonObject&) { } },
        EditCase { "NullCreatedAt", set("createdAt", QJsonValue::Null) },
        EditCase { "NoDates", [](QJsonObject& o) { drop("createdAt")(o); drop("updatedAt")(o); } },
        EditCase { "WithoutThumbnailFails", drop("thumbnailUrl"), "thumbnailUrl" },
        EditCase { "WithoutPagesCountFails", drop("pagesCount"), "pagesCount" },
        EditCase { "TextOrderFails", set("order", QStringLiteral("1")), "order" },
        EditCase { "NullTitleFails", set("title", QJsonValue::Null), "title" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EpisodesList, DecodesInOrderAndFailsAsAWhole)
{
    // A copy of the first episode with another id, which is enough to tell the order of the
    // decoded list.
    QJsonObject second = object(kEpisode);
    second.insert(QLatin1String("id"), QStringLiteral("e2"));
    // Kept const as the valid starting point. The failing checks below copy it, so each of them
    // has a single fault.
    const QJsonObject page { { QStringLiteral("episodes"), QJsonArray { object(kEpisode), second } },
        { QStringLiteral("nextPageToken"), QStringLiteral("n") }, { QStringLiteral("totalCount"), 40 } };
    const EpisodesListData list = decodeOk<EpisodesListData>(bytes(page));
    ASSERT_EQ(list.episodes.size(), 2);
    EXPECT_EQ(list.episodes[1].id, QStringLiteral("e2"));
    EXPECT_EQ(list.nextPageToken, QStringLiteral("n"));
    EXPECT_EQ(list.totalCount, 40);

    QJsonObject broken = page;
    // The page holds its own copy of this object, so removing the key here leaves the valid page
    // untouched.
    second.remove(QLatin1String("thumbnailUrl"));
    broken.insert(QStringLiteral("episodes"), QJsonArray { object(kEpisode), second });
    EXPECT_TRUE(decodeError<EpisodesListData>(bytes(broken)).contains(QLatin1String("'episodes[1].thumbnailUrl'")));

    // Starts from the valid page again, so the error can only come from the count.
    QJsonObject textCount = page;
    textCount.insert(QStringLiteral("totalCount"), QStringLiteral("40"));
    EXPECT_TRUE(decodeError<EpisodesListData>(bytes(textCount)).contains(QLatin1String("'totalCount'")));
}

// Describes the first of two episodes: e1 with order 1 is current and e2 with order 2 follows.
// "prevEpisodeId" is left out on purpose, and the rows below add it.
QJsonObject readerContext()
{
    QJsonObject next = object(kEpisode);
    next.insert(QLatin1String("id"), QStringLiteral("e2"));
    next.insert(QLatin1String("order"), 2);
    return QJsonObject { { QStringLiteral("currentEpisode"), object(kEpisode) },
        { QStringLiteral("episodes"), QJsonArray { object(kEpisode), next } }, { QStringLiteral("totalCount"), 2 },
        { QStringLiteral("currentOrder"), 1 }, { QStringLiteral("nextEpisodeId"), QStringLiteral("e2") } };
}

class ReaderContextDecoding : public ::testing::TestWithParam<EditCase> { };

TEST_P(ReaderContextDecoding, FirstEpisodeHasNoPrevious)
{
    const std::optional<ReaderContext> context = checkEdit<ReaderContext>(readerContext(), GetParam());
    // Holds a value only for the accepted rows, where a missing and a null previous id must both
    // read as absent.
    if (context) {
        EXPECT_FALSE(context->prevEpisodeId.has_value());
        EXPECT_EQ(context->nextEpisodeId, QStringLiteral("e2"));
        EXPECT_EQ(context->currentEpisode.id, QStringLiteral("e1"));
        EXPECT_EQ(context->episodes.size(), 2);
    }
}

// A previous id of 0 is a wrong type and not another way of saying "none". Errors inside nested
// records carry the outer key, and for arrays the index, as in "episodes[0].id".
INSTANTIATE_TEST_SUITE_P(ReaderContext, ReaderContextDecoding,
    ::testing::Values(
        EditCase { "PreviousMissing", [](QJsonObject&) { } },
        EditCase { "PreviousNull", set("prevEpisodeId", QJsonValue::Null) },
        EditCase { "NumericPreviousFails", set("prevEpisodeId", 0), "prevEpisodeId" },
        EditCase { "WithoutCurrentOrderFails", drop("currentOrder"), "currentOrder" },
        EditCase { "BadCurrentEpisodeFails", set("currentEpisode", QJsonObject { { QStringLiteral("id"), QStringLiteral("e1") } }), "currentEpisode.comicId" },
        EditCase { "BadNeighbourFails", set("episodes", QJsonArray { QJsonObject {} }), "episodes[0].id" }),
    [](const auto& info) { return std::string(info.param.name); });

// ---- equality and hashing over every field ----

TEST(Episode, EveryFieldTakesPartInEqualityAndHash)
{
    // Decoding the same text twice must give equal records with equal hashes. Without that, the
    // differences checked below would prove nothing.
    const Episode a = decodeOk<Episode>(QByteArray(kEpisode));
    ASSERT_EQ(a, decodeOk<Episode>(QByteArray(kEpisode)));
    ASSERT_EQ(qHash(a), qHash(decodeOk<Episode>(QByteArray(kEpisode))));
    // One row per field, each changing that field alone, such as pagesCount from 20 to 21. A field
    // added to Episode needs a row here, because this test cannot notice one that is left out of
    // the comparison or the hash.
    const std::pair<const char*, std::function<void(Episode&)>> changes[] = {
        { "id", [](Episode& e) { e.id = QStringLiteral("e9"); } },
        { "comicId", [](Episode& e) { e.comicId = QStringLiteral("c9"); } },
        { "title", [](Episode& e) { e.title = QStringLiteral("Uno"); } },
        { "pagesCount", [](Episode& e) { ++e.pagesCount; } },
        { "order", [](Episode& e) { ++e.order; } },
        { "thumbnailUrl", [](Episode& e) { e.thumbnailUrl.clear(); } },
        { "createdAt", [](Episode& e) { e.createdAt.reset(); } },
        { "updatedAt", [](Episode& e) { e.updatedAt = QString(); } },
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        // A fresh copy in each round keeps earlier changes from adding up.
        Episode b = a;
        change(b);
        EXPECT_NE(a, b);
        EXPECT_NE(qHash(a), qHash(b));
        // The set uses hash and equality together, so it would hold one element if the two records
        // counted as the same.
        EXPECT_EQ((QSet<Episode> { a, b }).size(), 2);
    }
}

TEST(ComicPage, EveryFieldTakesPartInEqualityAndHash)
{
    const ComicPage a = decodeOk<ComicPage>(QByteArray(kPage));
    ASSERT_EQ(a, decodeOk<ComicPage>(QByteArray(kPage)));
    ASSERT_EQ(qHash(a), qHash(decodeOk<ComicPage>(QByteArray(kPage))));
    // Optional fields are changed in both ways: comicId, height and createdAt are cleared, while
    // width, fileSize and updatedAt get another value. As for episodes, a new field needs its own
    // row.
    const std::pair<const char*, std::function<void(ComicPage&)>> changes[] = {
        { "id", [](ComicPage& p) { p.id = QStringLiteral("p9"); } },
        { "episodeId", [](ComicPage& p) { p.episodeId = QStringLiteral("e9"); } },
        { "comicId", [](ComicPage& p) { p.comicId.reset(); } },
        { "mediaUrl", [](ComicPage& p) { p.mediaUrl += QLatin1Char('?'); } },
        { "width", [](ComicPage& p) { p.width = 801; } },
        { "height", [](ComicPage& p) { p.height.reset(); } },
        { "fileSize", [](ComicPage& p) { p.fileSize = 1; } },
        { "createdAt", [](ComicPage& p) { p.createdAt.reset(); } },
        { "updatedAt", [](ComicPage& p) { p.updatedAt = QStringLiteral("2026"); } },
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        ComicPage b = a;
        change(b);
        EXPECT_NE(a, b);
        EXPECT_NE(qHash(a), qHash(b));
    }
}

} // namespace
