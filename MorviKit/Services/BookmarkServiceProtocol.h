/*
 * Interface for a user's bookmarks and the folders that hold them. Operations are asynchronous:
 * each returns a task that yields its result when awaited.
 */
#pragma once

#include "MorviKit/Records/Bookmarks.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace morvi {

class BookmarkServiceProtocol {
public:
    // Virtual, so an implementation can be destroyed through a pointer to this interface.
    virtual ~BookmarkServiceProtocol() = default;

    virtual QCoro::Task<Bookmark> createBookmark(QString comicId, std::optional<QString> folderId) = 0;
    virtual QCoro::Task<BookmarkActionData> deleteBookmark(QString comicId) = 0;
    // Unlike in createBookmark, the folder is mandatory here.
    virtual QCoro::Task<BookmarkActionData> moveBookmark(QString comicId, QString toFolderId) = 0;
    virtual QCoro::Task<BookmarksListData> listBookmarks(std::optional<QString> folderId, qint64 pageSize,
        std::optional<QString> pageToken)
        = 0;
    virtual QCoro::Task<FoldersListData> listFolders(qint64 pageSize, std::optional<QString> pageToken) = 0;
    virtual QCoro::Task<BookmarkFolder> createFolder(QString name) = 0;
    virtual QCoro::Task<BookmarkActionData> renameFolder(QString id, QString name) = 0;
    // Has its own result type, unlike renameFolder, which shares BookmarkActionData with the
    // bookmark changes.
    virtual QCoro::Task<DeleteFolderData> deleteFolder(QString id) = 0;
};

} // namespace morvi
