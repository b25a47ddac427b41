/*
 * Checks how bookmark and folder pages decode. The totalCount of both pages may come as a number
 * or as text, and text that is no valid integer gives 0 instead of an error; the other fields
 * tested are strict, and one bad item fails its whole page. Small helpers build valid items and
 * nest edits, so a row can break one key deep inside a page and expect its full path in the error.
 * The rest covers folder equality and the results of actions.
 */
#include "MorviKit/Records/Bookmarks.h"
#include "RecordCase.h"

#include <gtest/gtest.h>

#include <limits>

using namespace morvi;
using namespace morvi::testing;

namespace {

// ---- the text-tolerant totalCount of the two bookmark pages ----

struct CountCase {
    const char* name;
    QJsonValue totalCount; // Undefined: key left out
    std::optional<qint64> expected; // nullopt: the page fails
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class BookmarkTotalCount : public ::testing::TestWithParam<CountCase> { };

// Runs one case against a page type. The item array is empty and thus valid, which leaves
// totalCount as the one thing that can fail; itemsKey must be the array key of Page.
template <typename Page>
void checkCount(const char* itemsKey, const CountCase& c)
{
    SCOPED_TRACE(itemsKey);
    QJsonObject page { { QLatin1String(itemsKey), QJsonArray {} } };
    if (!c.totalCount.isUndefined())
        page.insert(QLatin1String("totalCount"), c.totalCount);
    const QString error = decodeError<Page>(bytes(page));
    if (!c.expected) {
        EXPECT_TRUE(error.contains(QLatin1String("'totalCount'"))) << "decoded or failed elsewhere: " << error.toStdString();
        return;
    }
    // ASSERT leaves this helper but not the calling test, so a failure for bookmarks does not keep
    // folders from being checked.
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(json::decodeDocument<Page>(bytes(page)).totalCount, *c.expected);
}

TEST_P(BookmarkTotalCount, ReadsANumberOrAStrictBase10Text)
{
    checkCount<BookmarksListData>("bookmarks", GetParam());
    checkCount<FoldersListData>("folders", GetParam());
}

// The rows fall into three groups. Text in plain base 10 with at most one sign is read: 007 gives
// 7. Other text gives 0, including 7a, text with spaces around it, digits outside ASCII such as
// U+FF17, and 9223372036854775808, one more than the largest qint64. A number with a fraction or
// out of range, a missing key, null and other JSON types fail the page.
INSTANTIATE_TEST_SUITE_P(Bookmarks, BookmarkTotalCount,
    ::testing::Values(
        CountCase { "Number", 7, 7 },
        CountCase { "WholeDouble", 7.0, 7 },
        CountCase { "Digits", QStringLiteral("7"), 7 },
        CountCase { "Plus", QStringLiteral("+7"), 7 },
        CountCase { "Minus", QStringLiteral("-3"), -3 },
        CountCase { "LeadingZeros", QStringLiteral("007"), 7 },
        CountCase { "Int64Max", QStringLiteral("9223372036854775807"), std::numeric_limits<qint64>::max() },
        CountCase { "Int64Min", QStringLiteral("-9223372036854775808"), std::numeric_limits<qint64>::min() },
        CountCase { "Empty", QString(), 0 },
        CountCase { "Letters", QStringLiteral("abc"), 0 },
        CountCase { "DigitsThenLetter", QStringLiteral("7a"), 0 },
        CountCase { "LeadingSpace", QStringLiteral(" 7"), 0 },
        CountCase { "TrailingSpace", QStringLiteral("7 "), 0 },
        CountCase { "TrailingNewline", QStringLiteral("7\n"), 0 },
        CountCase { "DecimalPoint", QStringLiteral("7.0"), 0 },
        CountCase { "Exponent", QStringLiteral("7e1"), 0 },
        CountCase { "SignAlone", QStringLiteral("-"), 0 },
        CountCase { "TwoSigns", QStringLiteral("+-7"), 0 },
        CountCase { "TwentyNines", QStringLiteral("99999999999999999999"), 0 },
        CountCase { "JustBeyondInt64", QStringLiteral("9223372036854775808"), 0 },
        CountCase { "FullWidthDigit", QString(QChar(0xFF17)), 0 },
        CountCase { "ArabicIndicDigit", QString(QChar(0x0667)), 0 },
        CountCase { "Fraction", 7.5, std::nullopt },
        CountCase { "NumberBeyondInt64", 1e30, std::nullopt },
        CountCase { "Missing", QJsonValue::Undefined, std::nullopt },
        CountCase { "Null", QJsonValue::Null, std::nullopt },
        CountCase { "True", true, std::nullopt },
        CountCase { "Array", QJsonArray { 7 }, std::nullopt },
        CountCase { "Object", QJsonObject {}, std::nullopt }),
    [](const auto& info) { return std::string(info.param.name); });

// ---- bookmarks and folders are otherwise strict ----

QJsonObject bookmark(const char* id)
{
    QJsonObject o = object(R"({"comicId":"c1","folderId":"f1","createdAt":"a","updatedAt":"b",
      "comic":{"title":"T","authors":["A"],"tags":["x","y"],"thumbnailUrl":"u"}})");
    o.insert(QLatin1String("id"), QLatin1String(id));
    return o;
}

QJsonObject folder(const char* id)
{
    // The spaces around the name are deliberate: later tests check that decoding keeps them and
    // that equality sees them.
    QJsonObject o = object(R"({"name":"  Read later ","isDefault":false,"createdAt":"a","updatedAt":"b"})");
    o.insert(QLatin1String("id"), QLatin1String(id));
    return o;
}

// Wraps an edit so that it works on one item of a page. The item is copied out, changed and put
// back, since changing the copy alone would leave the page as it was. The index must exist in the
// array. The returned edit runs after this call has ended, hence the capture by value.
Edit inPageItem(const char* itemsKey, qsizetype index, Edit edit)
{
    return [=](QJsonObject& page) {
        QJsonArray items = page.value(QLatin1String(itemsKey)).toArray();
        QJsonObject item = items.at(index).toObject();
        edit(item);
        items.replace(index, item);
        page.insert(QLatin1String(itemsKey), items);
    };
}

// Goes one level deeper and can be nested: inPageItem("bookmarks", 1, inComic(drop("tags"))) opens
// the second bookmark, then its comic, and removes tags, so the error names
// bookmarks[1].comic.tags.
Edit inComic(Edit edit)
{
    return [edit](QJsonObject& o) {
        QJsonObject comic = o.value(QLatin1String("comic")).toObject();
        edit(comic);
        o.insert(QLatin1String("comic"), comic);
    };
}

class BookmarksPageDecoding : public ::testing::TestWithParam<EditCase> { };

TEST_P(BookmarksPageDecoding, FailsAsAWhole)
{
    const QJsonObject page { { QStringLiteral("bookmarks"), QJsonArray { bookmark("b1"), bookmark("b2") } },
        { QStringLiteral("nextPageToken"), QStringLiteral("n") }, { QStringLiteral("totalCount"), QStringLiteral("2") } };
    checkEdit<BookmarksListData>(page, GetParam());
}

// A bookmark may lack its comic or have null there, but a comic that is present must be complete.
// The page token follows a similar rule: null is accepted, a number is not.
INSTANTIATE_TEST_SUITE_P(Bookmarks, BookmarksPageDecoding,
    ::testing::Values(
        EditCase { "Complete", [](QJsonObject&) { } },
        EditCase { "LastPage", set("nextPageToken", QJsonValue::Null) },
        EditCase { "BookmarkWithoutComic", inPageItem("bookmarks", 1, drop("comic")) },
        EditCase { "BookmarkWithNullComic", inPageItem("bookmarks", 0, set("comic", QJsonValue::Null)) },
        EditCase { "SummaryWithoutTagsFails", inPageItem("bookmarks", 1, inComic(drop("tags"))), "bookmarks[1].comic.tags" },
        EditCase { "SummaryNullTitleFails", inPageItem("bookmarks", 0, inComic(set("title", QJsonValue::Null))), "bookmarks[0].comic.title" },
        EditCase { "BookmarkWithoutFolderFails", inPageItem("bookmarks", 0, drop("folderId")), "bookmarks[0].folderId" },
        EditCase { "NumericTokenFails", set("nextPageToken", 2), "nextPageToken" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Bookmarks, PageContentAndSummary)
{
    QJsonObject withoutComic = bookmark("b2");
    withoutComic.remove(QLatin1String("comic"));
    const QJsonObject page { { QStringLiteral("bookmarks"), QJsonArray { bookmark("b1"), withoutComic } }, { QStringLiteral("totalCount"), 2 } };
    const BookmarksListData list = decodeOk<BookmarksListData>(bytes(page));
    ASSERT_EQ(list.bookmarks.size(), 2);
    ASSERT_TRUE(list.bookmarks[0].comic.has_value());
    EXPECT_EQ(list.bookmarks[0].comic->tags, (QList<QString> { QStringLiteral("x"), QStringLiteral("y") }));
    EXPECT_FALSE(list.bookmarks[1].comic.has_value());
    EXPECT_FALSE(list.nextPageToken.has_value());
}

TEST(BookmarkFolders, PageFailsOnOneBadFolderAndKeepsNamesVerbatim)
{
    const QJsonObject page { { QStringLiteral("folders"), QJsonArray { folder("f1"), folder("f2") } }, { QStringLiteral("totalCount"), 2 } };
    const FoldersListData list = decodeOk<FoldersListData>(bytes(page));
    ASSERT_EQ(list.folders.size(), 2);
    EXPECT_EQ(list.folders[0].name, QStringLiteral("  Read later "));

    QJsonObject broken = page;
    inPageItem("folders", 1, drop("isDefault"))(broken);
    EXPECT_TRUE(decodeError<FoldersListData>(bytes(broken)).contains(QLatin1String("'folders[1].isDefault'")));
    // Works on the page that the edit above already changed: the key returns, now as the text
    // "false", so this time the type is at fault and not the absence.
    inPageItem("folders", 1, set("isDefault", QStringLiteral("false")))(broken);
    EXPECT_TRUE(decodeError<FoldersListData>(bytes(broken)).contains(QLatin1String("'folders[1].isDefault'")));
}

TEST(BookmarkFolders, EqualityCoversAllFiveFields)
{
    const BookmarkFolder a = decodeOk<BookmarkFolder>(bytes(folder("f1")));
    EXPECT_EQ((BookmarkFolder { a.id, a.name, a.isDefault, a.createdAt, a.updatedAt }), a);
    // Each change must give a value that differs from the fixture. For the name, trimming is
    // enough: "  Read later " and "Read later" are different folders to the comparison.
    const std::pair<const char*, std::function<void(BookmarkFolder&)>> changes[] = {
        { "id", [](BookmarkFolder& f) { f.id = QStringLiteral("f2"); } },
        { "name", [](BookmarkFolder& f) { f.name = f.name.trimmed(); } },
        { "isDefault", [](BookmarkFolder& f) { f.isDefault = true; } },
        { "createdAt", [](BookmarkFolder& f) { f.createdAt = QStringLiteral("z"); } },
        { "updatedAt", [](BookmarkFolder& f) { f.updatedAt = QStringLiteral("z"); } },
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        // A new copy each time keeps the changes from adding up; otherwise a field that the
        // comparison left out would be hidden by an earlier change.
        BookmarkFolder b = a;
        change(b);
        EXPECT_NE(a, b);
    }
}

TEST(BookmarkRecords, ActionResultsAreStrict)
{
    EXPECT_TRUE(decodeOk<BookmarkActionData>(R"({"success":true})").success);
    EXPECT_TRUE(decodeError<BookmarkActionData>(R"({"success":1})").contains(QLatin1String("'success'")));
    const DeleteFolderData deleted = decodeOk<DeleteFolderData>(R"({"success":true,"movedBookmarks":4})");
    EXPECT_EQ(deleted.movedBookmarks, 4);
    // Unlike totalCount on the pages, this count is not read from text: "4" is an error, and so is
    // a missing key.
    EXPECT_TRUE(decodeError<DeleteFolderData>(R"({"success":true,"movedBookmarks":"4"})").contains(QLatin1String("'movedBookmarks'")));
    EXPECT_TRUE(decodeError<DeleteFolderData>(R"({"success":true})").contains(QLatin1String("'movedBookmarks'")));
}

} // namespace
