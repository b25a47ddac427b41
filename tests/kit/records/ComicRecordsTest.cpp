/*
 * Checks decoding, equality, hashing and short code handling of comic records, and the decoding of
 * the detail, list, reaction and share records around them. Comic itself is lenient: a missing or
 * null key takes a default unless it is id or title, while a wrong type fails. The surrounding
 * records are strict about their required keys. Most tests take a complete JSON text, change one
 * thing, and compare either the decoded value or the key path in the error. fullComic() and
 * minimalComic() are the expected values that the Comic cases build on.
 */
#include "MorviKit/Records/APIResponse.h"
#include "MorviKit/Records/Comics.h"
#include "MorviKit/Records/SharePreview.h"
#include "RecordCase.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace morvi;
using namespace morvi::testing;

namespace {

// Each value here is repeated in fullComic(), so the two must be changed together. unknownKey has
// no counterpart there, which shows that an unexpected key is ignored.
const char* const kFullComic = R"({
  "id": "c1", "morCode": "mc42", "title": "Night Market",
  "authors": ["Ana", "Bo"], "description": "A story", "translationTeams": ["TT"],
  "categories": ["drama"], "tags": ["night", "food"], "languages": ["en", "vi"],
  "finished": true, "totalEpisodes": 12, "totalPages": 340, "totalReads": 9000,
  "totalBookmarks": 77, "totalLikes": 55, "totalTolimo": 3, "thumbnailUrl": "https://img/c1.jpg",
  "createdAt": "2024-01-02T03:04:05Z", "updatedAt": "2024-02-03T04:05:06Z", "unknownKey": {"x": 1}
})";

// The members are filled by position in the order of the JSON keys. The six counters are 12
// episodes, 340 pages, 9000 reads, 77 bookmarks, 55 likes and 3 for totalTolimo; swapping two of
// them would still compile and show up only as a failed comparison.
Comic fullComic()
{
    return Comic { QStringLiteral("c1"), QStringLiteral("mc42"), QStringLiteral("Night Market"),
        { QStringLiteral("Ana"), QStringLiteral("Bo") }, QStringLiteral("A story"), { QStringLiteral("TT") },
        { QStringLiteral("drama") }, { QStringLiteral("night"), QStringLiteral("food") },
        { QStringLiteral("en"), QStringLiteral("vi") }, true, 12, 340, 9000, 77, 55, 3,
        QStringLiteral("https://img/c1.jpg"), QStringLiteral("2024-01-02T03:04:05Z"),
        QStringLiteral("2024-02-03T04:05:06Z") };
}

// Sets just the two required fields and leaves the rest at the defaults of Comic, which is exactly
// what decoding must give when the other keys are missing or null.
Comic minimalComic()
{
    Comic c;
    c.id = QStringLiteral("c1");
    c.title = QStringLiteral("Night Market");
    return c;
}

// ---- lenient decoding: missing or null takes the default, a wrong type never does ----

struct ComicCase {
    // Also becomes the GoogleTest case name, so it must be unique within the suite and made of
    // letters, digits or underscores.
    const char* name;
    Edit edit;
    std::function<Comic()> expected; // empty when decoding must fail
    // Needed whenever expected is empty. It is the full path inside the record, such as "tags[1]",
    // not just the outer key.
    const char* failingKey = nullptr;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ComicCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ComicCase& c, std::ostream* os) { *os << c.name; }

class ComicDecoding : public ::testing::TestWithParam<ComicCase> { };

TEST_P(ComicDecoding, DefaultsOnlyForMissingOrNull)
{
    const ComicCase& c = GetParam();
    QJsonObject fixture = object(kFullComic);
    c.edit(fixture);
    // The first decoding only separates success from failure: the text is empty when the record
    // decoded. The value itself comes from a second decoding of the same bytes at the end.
    const QString error = decodeError<Comic>(bytes(fixture));
    if (!c.expected) {
        // The quotes are part of the search, so the path must match in full. For "tags[1]" a
        // message that names just 'tags' does not pass.
        EXPECT_TRUE(error.contains(QStringLiteral("'%1'").arg(QLatin1String(c.failingKey)))) << error.toStdString();
        // A failing case ends here, because calling its empty expected function would throw
        // std::bad_function_call.
        return;
    }
    // Stops the test on an error, so the decoding below is not tried on input already known to
    // fail.
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(json::decodeDocument<Comic>(bytes(fixture)), c.expected());
}

// All keys of kFullComic except id, title and unknownKey. A new optional field of Comic belongs
// here as well, otherwise the two cases that remove or null everything would no longer match
// minimalComic().
const char* const kLenientKeys[] = { "morCode", "authors", "description", "translationTeams", "categories",
    "tags", "languages", "finished", "totalEpisodes", "totalPages", "totalReads", "totalBookmarks",
    "totalLikes", "totalTolimo", "thumbnailUrl", "createdAt", "updatedAt" };

// Takes a function that makes an edit for one key and returns a single edit that applies it to
// every lenient key in turn. The function pointer is captured by value, so the result can be
// stored in a case and run later.
Edit everyLenientKey(Edit (*edit)(const char*))
{
    return [edit](QJsonObject& o) {
        for (const char* key : kLenientKeys)
            edit(key)(o);
    };
}

// Gives set a one-argument form, so that it fits the function pointer everyLenientKey takes.
Edit setNull(const char* key) { return set(key, QJsonValue::Null); }

// The third value builds the expected comic, and {} there means decoding must fail at the path in
// the fourth. Defaults never hide a wrong type: totalLikes as the text "55" fails although it
// reads as a number, and finished as 1 is not taken for true. Whole and fractional numbers are
// told apart by value, so 9000.0 is accepted as 9000 while 3.5 fails. An empty morCode stays
// present, and only null or a missing key makes it absent.
INSTANTIATE_TEST_SUITE_P(Comic, ComicDecoding,
    ::testing::Values(
        ComicCase { "AllFields", [](QJsonObject&) { }, fullComic },
        ComicCase { "OnlyIdAndTitle", everyLenientKey(&drop), minimalComic },
        ComicCase { "EverythingElseNull", everyLenientKey(&setNull), minimalComic },
        ComicCase { "NullAuthorsIsEmpty", set("authors", QJsonValue::Null),
            [] { Comic c = fullComic(); c.authors = {}; return c; } },
        ComicCase { "NullMorCodeIsAbsent", set("morCode", QJsonValue::Null),
            [] { Comic c = fullComic(); c.morCode.reset(); return c; } },
        ComicCase { "EmptyMorCodeIsPresent", set("morCode", QString()),
            [] { Comic c = fullComic(); c.morCode = QString(); return c; } },
        ComicCase { "MorCodeKeptAsSent", set("morCode", QStringLiteral(" mc42 ")),
            [] { Comic c = fullComic(); c.morCode = QStringLiteral(" mc42 "); return c; } },
        ComicCase { "ZeroCounterIsNotMissing", set("totalLikes", 0),
            [] { Comic c = fullComic(); c.totalLikes = 0; return c; } },
        ComicCase { "WholeDoubleCounter", set("totalReads", 9000.0), fullComic },
        ComicCase { "MissingIdFails", drop("id"), {}, "id" },
        ComicCase { "NullIdFails", set("id", QJsonValue::Null), {}, "id" },
        ComicCase { "MissingTitleFails", drop("title"), {}, "title" },
        ComicCase { "NumericIdFails", set("id", 1), {}, "id" },
        ComicCase { "TextCounterFails", set("totalLikes", QStringLiteral("55")), {}, "totalLikes" },
        ComicCase { "FractionCounterFails", set("totalPages", 3.5), {}, "totalPages" },
        ComicCase { "NumberForBooleanFails", set("finished", 1), {}, "finished" },
        ComicCase { "TextForListFails", set("authors", QStringLiteral("Ana")), {}, "authors" },
        ComicCase { "NullInsideListFails", set("tags", QJsonArray { QStringLiteral("a"), QJsonValue::Null }), {}, "tags[1]" },
        ComicCase { "NumberInsideListFails", set("languages", QJsonArray { 1 }), {}, "languages[0]" },
        ComicCase { "NumberForTextFails", set("description", 5), {}, "description" },
        ComicCase { "ObjectForUrlFails", set("thumbnailUrl", QJsonObject {}), {}, "thumbnailUrl" },
        ComicCase { "NumberForMorCodeFails", set("morCode", 42), {}, "morCode" },
        ComicCase { "BooleanForDateFails", set("updatedAt", false), {}, "updatedAt" }),
    [](const auto& info) { return std::string(info.param.name); });

// ---- equality and hashing over every field ----

struct ComicChange {
    // Names the changed field and serves as the test name, so it follows the same rules as the
    // names in ComicCase.
    const char* name;
    std::function<void(Comic&)> change;
};

void PrintTo(const ComicChange& c, std::ostream* os) { *os << c.name; }

class ComicIdentity : public ::testing::TestWithParam<ComicChange> { };

TEST_P(ComicIdentity, OneChangedFieldMakesAnotherValue)
{
    // Both comics are decoded separately, so they share no string or list data and can be equal
    // only through their contents.
    const Comic a = json::decodeDocument<Comic>(QByteArray(kFullComic));
    Comic b = json::decodeDocument<Comic>(QByteArray(kFullComic));
    // The two must start out equal in value and hash, otherwise the differences found below would
    // prove nothing about the changed field.
    ASSERT_EQ(a, b);
    ASSERT_EQ(qHash(a), qHash(b));
    GetParam().change(b);
    EXPECT_NE(a, b);
    // Hashes of different values may collide in principle, so this is stricter than QSet needs. It
    // is here to notice a field that is left out of the hash, which equality alone would not
    // reveal.
    EXPECT_NE(qHash(a), qHash(b));
    EXPECT_EQ((QSet<Comic> { a, b }).size(), 2);
}

// Each entry must really alter the decoded fixture, for example totalBookmarks from 77 to 76.
// authorsOrder keeps the same two names and only swaps them, so the order within a list counts as
// part of the value.
INSTANTIATE_TEST_SUITE_P(Comic, ComicIdentity,
    ::testing::Values(
        ComicChange { "id", [](Comic& c) { c.id = QStringLiteral("c2"); } },
        ComicChange { "morCodeAbsent", [](Comic& c) { c.morCode.reset(); } },
        ComicChange { "morCodeEmptyVsAbsent", [](Comic& c) { c.morCode = QString(); } },
        ComicChange { "title", [](Comic& c) { c.title += QLatin1Char('!'); } },
        ComicChange { "authorsOrder", [](Comic& c) { std::swap(c.authors[0], c.authors[1]); } },
        ComicChange { "description", [](Comic& c) { c.description.clear(); } },
        ComicChange { "translationTeams", [](Comic& c) { c.translationTeams.append(QStringLiteral("T2")); } },
        ComicChange { "categories", [](Comic& c) { c.categories = {}; } },
        ComicChange { "tags", [](Comic& c) { c.tags.removeLast(); } },
        ComicChange { "languages", [](Comic& c) { c.languages[1] = QStringLiteral("fr"); } },
        ComicChange { "finished", [](Comic& c) { c.finished = false; } },
        ComicChange { "totalEpisodes", [](Comic& c) { ++c.totalEpisodes; } },
        ComicChange { "totalPages", [](Comic& c) { ++c.totalPages; } },
        ComicChange { "totalReads", [](Comic& c) { ++c.totalReads; } },
        ComicChange { "totalBookmarks", [](Comic& c) { --c.totalBookmarks; } },
        ComicChange { "totalLikes", [](Comic& c) { ++c.totalLikes; } },
        ComicChange { "totalTolimo", [](Comic& c) { ++c.totalTolimo; } },
        ComicChange { "thumbnailUrl", [](Comic& c) { c.thumbnailUrl = QStringLiteral("https://img/other.jpg"); } },
        ComicChange { "createdAt", [](Comic& c) { c.createdAt.reset(); } },
        ComicChange { "updatedAt", [](Comic& c) { c.updatedAt = QStringLiteral("2025-01-01T00:00:00Z"); } }),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the short code as shown and shared ----

TEST(Comic, ShortCodeAndPublicReference)
{
    struct Case {
        const char* name;
        std::optional<QString> morCode;
        // Empty when the code cannot be brought into the canonical form; the public reference is
        // then expected to be the id.
        std::optional<QString> normalized;
    };
    // In the first case " mc42 \t\n" loses its surrounding whitespace, gets an upper-case prefix,
    // and has 42 padded to seven digits, giving MC0000042. Eight digits are too many and are
    // rejected, not cut. Another prefix, empty text and an absent code give no result either.
    const Case cases[] = {
        { "PaddedAndTrimmed", QStringLiteral(" mc42 \t\n"), QStringLiteral("MC0000042") },
        { "AlreadyCanonical", QStringLiteral("MC1234567"), QStringLiteral("MC1234567") },
        { "EightDigits", QStringLiteral("MC12345678"), std::nullopt },
        { "WrongPrefix", QStringLiteral("AB123"), std::nullopt },
        { "Empty", QString(), std::nullopt },
        { "Absent", std::nullopt, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Comic comic = minimalComic();
        comic.morCode = c.morCode;
        EXPECT_EQ(comic.normalizedMorCode(), c.normalized);
        // minimalComic() has the id "c1", so EightDigits, for example, expects "c1" here.
        EXPECT_EQ(comic.publicComicReference(), c.normalized.value_or(comic.id));
        // Compared after both calls, so it would notice if either of them wrote the normalised
        // form back into the comic.
        EXPECT_EQ(comic.morCode, c.morCode) << "the stored code is never rewritten";
    }
}

// ---- the other comic payloads are strict ----

const char* const kDetail = R"({
  "comic": {"id": "c1", "title": "T"},
  "creator": {"id": "u1", "displayName": "Ann", "username": "ann", "bio": "", "avatarUrl": "", "createdAt": "2024"},
  "userState": {"isLiked": true, "isBookmarked": false, "isTolimo": false,
                "readingHistorySummary": {"comicId": "c1", "episodeId": "e2", "episodeOrder": 2, "episodeTitle": "Two",
                                          "pageIndex": 0, "totalPages": 20, "lastReadAt": "2024-05-01T10:00:00.123Z"}}
})";

// Applies an edit to an object one level down, so that set and drop can be reused for nested
// records.
Edit inDetail(const char* member, Edit edit)
{
    return [member, edit](QJsonObject& o) {
        // toObject() returns a copy, so the edited object has to be inserted again or the change
        // would be lost.
        QJsonObject inner = o.value(QLatin1String(member)).toObject();
        edit(inner);
        o.insert(QLatin1String(member), inner);
    };
}

class ComicDetailDecoding : public ::testing::TestWithParam<EditCase> { };

TEST_P(ComicDetailDecoding, NestedRecordsFailTheWhole)
{
    checkEdit<ComicDetailData>(object(kDetail), GetParam());
}

// The reading summary may be missing or null, but once it is present its own keys are required.
// Expected paths start at the outer member, as in "creator.bio", because a fault in a nested
// record fails the whole detail.
INSTANTIATE_TEST_SUITE_P(Comic, ComicDetailDecoding,
    ::testing::Values(
        EditCase { "Complete", [](QJsonObject&) { } },
        EditCase { "CreatorWithoutBioFails", inDetail("creator", drop("bio")), "creator.bio" },
        EditCase { "CreatorNullAvatarFails", inDetail("creator", set("avatarUrl", QJsonValue::Null)), "creator.avatarUrl" },
        EditCase { "NoReadingSummary", inDetail("userState", drop("readingHistorySummary")) },
        EditCase { "NullReadingSummary", inDetail("userState", set("readingHistorySummary", QJsonValue::Null)) },
        EditCase { "SummaryWithoutLastReadAtFails",
            inDetail("userState", [](QJsonObject& s) {
                // The summary lies two levels down, so it is copied out, changed and put back here
                // by hand; inDetail then does the same for userState around it.
                QJsonObject summary = s.value(QLatin1String("readingHistorySummary")).toObject();
                summary.remove(QLatin1String("lastReadAt"));
                s.insert(QLatin1String("readingHistorySummary"), summary);
            }),
            "userState.readingHistorySummary.lastReadAt" },
        EditCase { "UserStateWithoutFlagFails", inDetail("userState", drop("isBookmarked")), "userState.isBookmarked" },
        EditCase { "ComicWithoutTitleFails", inDetail("comic", drop("title")), "comic.title" },
        EditCase { "MissingCreatorFails", drop("creator"), "creator" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ComicDetail, KeepsTheSummaryAndDefaultsTheComic)
{
    const ComicDetailData detail = decodeOk<ComicDetailData>(QByteArray(kDetail));
    // The comic in kDetail has just id and title, so a count of 0 shows that the lenient defaults
    // also apply to a comic inside a strict record.
    EXPECT_EQ(detail.comic.totalLikes, 0);
    EXPECT_TRUE(detail.userState.isLiked);
    ASSERT_TRUE(detail.userState.readingHistorySummary.has_value());
    // id() joins the comic and episode ids with a colon: "c1" and "e2" give "c1:e2".
    EXPECT_EQ(detail.userState.readingHistorySummary->id(), QStringLiteral("c1:e2"));
    EXPECT_EQ(detail.userState.readingHistorySummary->pageIndex, 0);
}

TEST(ComicsList, OneBadComicFailsThePage)
{
    const QByteArray good = R"({"statusCode":200,"message":"ok","data":{"comics":[{"id":"a","title":"A"},{"id":"b","title":"B"}],"totalCount":2}})";
    const auto page = decodeEnvelope<ComicsListData>(good);
    // Must hold before data is dereferenced below, so it ends the test instead of letting it go
    // on.
    ASSERT_TRUE(page.data.has_value());
    EXPECT_EQ(page.data->comics.size(), 2);
    EXPECT_EQ(page.data->comics[1].id, QStringLiteral("b"));
    EXPECT_FALSE(page.data->nextPageToken.has_value());
    EXPECT_EQ(page.data->totalCount, 2);

    struct Case {
        const char* name;
        // Only the value of "data"; the loop wraps it in a successful envelope. That is why each
        // failing path begins with "data.".
        const char* data;
        const char* failingKey;
    };
    const Case bad[] = {
        { "ComicWithoutId", R"({"comics":[{"id":"a","title":"A"},{"title":"B"}],"totalCount":2})", "data.comics[1].id" },
        { "ComicWithTextCounter", R"({"comics":[{"id":"a","title":"A","totalReads":"1"}],"totalCount":1})", "data.comics[0].totalReads" },
        { "NullComic", R"({"comics":[null],"totalCount":1})", "data.comics[0]" },
        { "TextTotalCount", R"({"comics":[],"totalCount":"2"})", "data.totalCount" },
        { "MissingTotalCount", R"({"comics":[]})", "data.totalCount" },
        { "MissingComics", R"({"totalCount":0})", "data.comics" },
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.name);
        const QByteArray body = QByteArray(R"({"statusCode":200,"message":"ok","data":)") + c.data + "}";
        // decodeEnvelope reports bad input by throwing DecodingError, so getting past the call is
        // itself a failure. An exception of another type is not caught here and fails the test
        // through GoogleTest.
        try {
            (void)decodeEnvelope<ComicsListData>(body);
            ADD_FAILURE() << "decoded";
        } catch (const DecodingError& error) {
            // The path is searched without quotes, so a longer path that begins with it would
            // match as well.
            EXPECT_TRUE(error.message().contains(QLatin1String(c.failingKey))) << error.what();
        }
    }
}

TEST(ComicRecords, ReactionsAndSharePreviewAreStrict)
{
    struct Case {
        const char* name;
        // Every decodeError instance has this signature whatever record it decodes, which lets one
        // table hold cases for several record types.
        QString (*decode)(const QByteArray&);
        const char* json;
        const char* failingKey; // nullptr: decodes
    };
    // Strict does not mean that each value must be filled. A preview decodes with a null morCode,
    // no authors in the list and an empty thumbnailUrl, yet fails once the authors or thumbnailUrl
    // key is gone.
    const Case cases[] = {
        { "Like", &decodeError<ComicLikeData>, R"({"comicId":"c","isLiked":true,"changed":false,"stateVersion":4})", nullptr },
        { "LikeWithoutVersion", &decodeError<ComicLikeData>, R"({"comicId":"c","isLiked":true,"changed":false})", "stateVersion" },
        { "Tolimo", &decodeError<ComicTolimoData>, R"({"comicId":"c","reactionType":"tolimo","isActive":false,"changed":true,"stateVersion":9})", nullptr },
        { "TolimoTextFlag", &decodeError<ComicTolimoData>, R"({"comicId":"c","reactionType":"tolimo","isActive":"false","changed":true,"stateVersion":9})", "isActive" },
        { "Preview", &decodeError<ComicSharePreview>, R"({"comicId":"c","morCode":null,"title":"T","authors":[],"thumbnailUrl":""})", nullptr },
        { "PreviewWithoutAuthors", &decodeError<ComicSharePreview>, R"({"comicId":"c","title":"T","thumbnailUrl":""})", "authors" },
        { "PreviewWithoutThumbnail", &decodeError<ComicSharePreview>, R"({"comicId":"c","title":"T","authors":[]})", "thumbnailUrl" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString error = c.decode(QByteArray(c.json));
        if (c.failingKey)
            EXPECT_TRUE(error.contains(QStringLiteral("'%1'").arg(QLatin1String(c.failingKey)))) << error.toStdString();
        else
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }
    // The table shows only that decoding succeeds or fails, so a preview is decoded once more to
    // see that its values arrive in the right members.
    const ComicSharePreview preview = decodeOk<ComicSharePreview>(R"({"comicId":"c9","morCode":"MC0000009","title":"T","authors":["A"],"thumbnailUrl":"u"})");
    EXPECT_EQ(preview.comicId, QStringLiteral("c9"));
    EXPECT_EQ(preview.morCode, QStringLiteral("MC0000009"));
}

} // namespace
