/*
 * Decodes bookmarks, folders, their pages and the results of actions on them. Both page records
 * read totalCount through LenientCount, whose decoder takes a JSON number directly and sends text
 * through countFromText. Only the plain qint64 is kept in the page, so later code does not see
 * which form arrived.
 */
#include "MorviKit/Records/Bookmarks.h"

#include <charconv>

namespace morvi {

namespace {

// Base 10 with an optional single sign and nothing else; QString::toLongLong would also accept
// surrounding whitespace, which the service's count text must not have.
qint64 countFromText(const QString& text)
{
    const QByteArray latin = text.toLatin1(); // non-Latin-1 characters become '?' and fail below
    const char* begin = latin.constData();
    const char* end = begin + latin.size();
    const char* digits = begin;
    // At most one sign is skipped; in "+-3" the second one meets the digit check below and the
    // result is 0.
    if (digits != end && (*digits == '+' || *digits == '-'))
        ++digits;
    // Catches "", "+" and "-". Past this point the text has at least one character, which reading
    // *begin further down relies on.
    if (digits == end)
        return 0;
    // Checks the whole text before converting, because from_chars alone would stop at the first
    // foreign character: "12.5" would give 12 with the rest left over.
    for (const char* p = digits; p != end; ++p) {
        if (*p < '0' || *p > '9')
            return 0;
    }
    // from_chars takes a minus sign but not a plus.
    const char* start = (*begin == '+') ? digits : begin;
    // With "+42" parsing starts at the 4, with "-7" at the minus sign, giving 42 and -7.
    qint64 value = 0;
    const auto [ptr, ec] = std::from_chars(start, end, value, 10);
    // The text is all digits by now, so what fails here is size: "9223372036854775808" is one
    // above the largest qint64 and counts as 0.
    if (ec != std::errc() || ptr != end)
        return 0; // beyond the 64-bit range
    return value;
}

} // namespace

namespace json {
// Tries the number first, then text. Malformed text gives 0, while a value of another JSON type is
// reported as an error at its path.
LenientCount Decoder<LenientCount>::decode(Value value, const Path& path)
{
    qint64 whole = 0;
    if (wholeNumber(value, &whole))
        return { whole };
    if (value.type() != Value::Type::String)
        failType(path, "a whole number or a string", value);
    return { countFromText(readString(value, path)) };
}
} // namespace json

BookmarkComic BookmarkComic::decode(const json::ObjectReader& r)
{
    BookmarkComic out;
    out.title = r.required<QString>("title");
    out.authors = r.required<QList<QString>>("authors");
    out.tags = r.required<QList<QString>>("tags");
    out.thumbnailUrl = r.required<QString>("thumbnailUrl");
    return out;
}

Bookmark Bookmark::decode(const json::ObjectReader& r)
{
    Bookmark out;
    out.id = r.required<QString>("id");
    out.comicId = r.required<QString>("comicId");
    out.folderId = r.required<QString>("folderId");
    out.createdAt = r.required<QString>("createdAt");
    out.updatedAt = r.required<QString>("updatedAt");
    // A bookmark without its comic summary still decodes; comicId is required and keeps naming the
    // comic.
    out.comic = r.optional<BookmarkComic>("comic");
    return out;
}

BookmarkFolder BookmarkFolder::decode(const json::ObjectReader& r)
{
    BookmarkFolder out;
    out.id = r.required<QString>("id");
    out.name = r.required<QString>("name");
    out.isDefault = r.required<bool>("isDefault");
    out.createdAt = r.required<QString>("createdAt");
    out.updatedAt = r.required<QString>("updatedAt");
    return out;
}

BookmarksListData BookmarksListData::decode(const json::ObjectReader& r)
{
    BookmarksListData out;
    out.bookmarks = r.required<QList<Bookmark>>("bookmarks");
    out.nextPageToken = r.optional<QString>("nextPageToken");
    // Unwraps the count: 12 and "12" both store 12, and "abc" stores 0 without failing the page.
    out.totalCount = r.required<LenientCount>("totalCount").value;
    return out;
}

FoldersListData FoldersListData::decode(const json::ObjectReader& r)
{
    FoldersListData out;
    out.folders = r.required<QList<BookmarkFolder>>("folders");
    out.nextPageToken = r.optional<QString>("nextPageToken");
    out.totalCount = r.required<LenientCount>("totalCount").value;
    return out;
}

BookmarkActionData BookmarkActionData::decode(const json::ObjectReader& r)
{
    BookmarkActionData out;
    out.success = r.required<bool>("success");
    return out;
}

DeleteFolderData DeleteFolderData::decode(const json::ObjectReader& r)
{
    DeleteFolderData out;
    out.success = r.required<bool>("success");
    // Required even when success is false, so a reply that leaves the number out fails to decode.
    out.movedBookmarks = r.required<qint64>("movedBookmarks");
    return out;
}

MORVI_INSTANTIATE_PAYLOAD(BookmarkActionData)
MORVI_INSTANTIATE_PAYLOAD(FoldersListData)
MORVI_INSTANTIATE_PAYLOAD(DeleteFolderData)
MORVI_INSTANTIATE_PAYLOAD(BookmarksListData)
MORVI_INSTANTIATE_PAYLOAD(BookmarkFolder)
MORVI_INSTANTIATE_PAYLOAD(Bookmark)

} // namespace morvi
