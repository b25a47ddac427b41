/*
 * Declares the bookmark service that works over an API client. Its operations are the overrides of
 * BookmarkServiceProtocol, and the client is the one thing they share.
 */
#pragma once

#include "MorviKit/Networking/APIClientProtocol.h"
#include "MorviKit/Services/BookmarkServiceProtocol.h"

#include <memory>

namespace morvi {

class BookmarkService final : public BookmarkServiceProtocol {
public:
    // Takes a non-null client; explicit keeps a bare client pointer from turning into a service
    // unnoticed.
    explicit BookmarkService(std::shared_ptr<APIClientProtocol> apiClient);

    QCoro::Task<Bookmark> createBookmark(QString comicId, std::optional<QString> folderId) override;
    QCoro::Task<BookmarkActionData> deleteBookmark(QString comicId) override;
    QCoro::Task<BookmarkActionData> moveBookmark(QString comicId, QString toFolderId) override;
    QCoro::Task<BookmarksListData> listBookmarks(std::optional<QString> folderId, qint64 pageSize,
        std::optional<QString> pageToken) override;
    QCoro::Task<FoldersListData> listFolders(qint64 pageSize, std::optional<QString> pageToken) override;
    QCoro::Task<BookmarkFolder> createFolder(QString name) override;
    QCoro::Task<BookmarkActionData> renameFolder(QString id, QString name) override;
    QCoro::Task<DeleteFolderData> deleteFolder(QString id) override;

private:
    // Set once in the constructor and used by each operation; sharing it keeps the client alive
    // while the service exists.
    std::shared_ptr<APIClientProtocol> m_apiClient;
};

} // namespace morvi
