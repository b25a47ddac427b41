#pragma once

// The bookmark area: bookmarks with a summary of their comic, folders, their pages, and the
// results of the bookmark and folder actions.

#include "MorviKit/Core/Json.h"
#include "MorviKit/Records/APIResponse.h"

#include <QList>
#include <QString>

#include <optional>

namespace morvi {

struct BookmarkComic {
    QString title;
    QList<QString> authors;
    QList<QString> tags;
    QString thumbnailUrl;

    static BookmarkComic decode(const json::ObjectReader& r);
    bool operator==(const BookmarkComic&) const = default;
};

struct Bookmark {
    QString id;
    QString comicId;
    QString folderId;
    QString createdAt;
    QString updatedAt;
    std::optional<BookmarkComic> comic;

    static Bookmark decode(const json::ObjectReader& r);
    bool operator==(const Bookmark&) const = default;
};

struct BookmarkFolder {
    QString id;
    QString name; // as the user wrote it
    bool isDefault = false;
    QString createdAt;
    QString updatedAt;

    static BookmarkFolder decode(const json::ObjectReader& r);
    // Over all five fields: the bookmark sheet sees a renamed or touched folder as a change.
    bool operator==(const BookmarkFolder&) const = default;
};

/// A bookmark page's `totalCount` may also arrive as text. Read like this:
/// - a whole JSON number within 64 bits is the count;
/// - a JSON string of an optional sign and ASCII digits only, within 64 bits, is its value;
///   any other string (empty, spaces, a decimal point, too many digits) counts as 0;
/// - anything else (missing, null, a boolean, a fraction) fails the page.
struct LenientCount {
    qint64 value = 0;
};

struct BookmarksListData {
    QList<Bookmark> bookmarks;
    std::optional<QString> nextPageToken;
    qint64 totalCount = 0;

    static BookmarksListData decode(const json::ObjectReader& r);
    bool operator==(const BookmarksListData&) const = default;
};

struct FoldersListData {
    QList<BookmarkFolder> folders;
    std::optional<QString> nextPageToken;
    qint64 totalCount = 0;

    static FoldersListData decode(const json::ObjectReader& r);
    bool operator==(const FoldersListData&) const = default;
};

/// The result of deleting or moving a bookmark and of renaming a folder.
struct BookmarkActionData {
    bool success = false;

    static BookmarkActionData decode(const json::ObjectReader& r);
    bool operator==(const BookmarkActionData&) const = default;
};

struct DeleteFolderData {
    bool success = false;
    qint64 movedBookmarks = 0; // moved into the default folder

    static DeleteFolderData decode(const json::ObjectReader& r);
    bool operator==(const DeleteFolderData&) const = default;
};

namespace json {
template <>
struct Decoder<LenientCount> {
    static LenientCount decode(Value value, const Path& path);
};
} // namespace json

MORVI_EXTERN_PAYLOAD(BookmarkActionData)
MORVI_EXTERN_PAYLOAD(FoldersListData)
MORVI_EXTERN_PAYLOAD(DeleteFolderData)
MORVI_EXTERN_PAYLOAD(BookmarksListData)
MORVI_EXTERN_PAYLOAD(BookmarkFolder)
MORVI_EXTERN_PAYLOAD(Bookmark)

} // namespace morvi
