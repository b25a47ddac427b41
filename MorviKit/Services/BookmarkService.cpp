/*
 * Carries out bookmark and folder operations by wrapping the arguments of each in its own
 * APIEndpoint type and sending that through the shared API client. The template argument of
 * services::send names the record that the reply becomes. No bookmark or folder state is kept
 * here, so callers hold their own lists and page tokens.
 */
#include "MorviKit/Services/BookmarkService.h"

#include "MorviKit/Services/ServiceRequest.h"

namespace morvi {

BookmarkService::BookmarkService(std::shared_ptr<APIClientProtocol> apiClient)
    : m_apiClient(std::move(apiClient))
{
    // A null client is a caller's error, caught here in debug builds rather than at the first
    // request.
    Q_ASSERT(m_apiClient);
}

QCoro::Task<Bookmark> BookmarkService::createBookmark(QString comicId, std::optional<QString> folderId)
{
    return services::send<Bookmark>(m_apiClient,
        APIEndpoint::CreateBookmark { std::move(comicId), std::move(folderId) });
}

QCoro::Task<BookmarkActionData> BookmarkService::deleteBookmark(QString comicId)
{
    return services::send<BookmarkActionData>(m_apiClient, APIEndpoint::DeleteBookmark { std::move(comicId) });
}

QCoro::Task<BookmarkActionData> BookmarkService::moveBookmark(QString comicId, QString toFolderId)
{
    // Both ids are QStrings matched by position: swapping them would still compile but name the
    // wrong comic and folder.
    return services::send<BookmarkActionData>(m_apiClient,
        APIEndpoint::MoveBookmark { std::move(comicId), std::move(toFolderId) });
}

QCoro::Task<BookmarksListData> BookmarkService::listBookmarks(std::optional<QString> folderId, qint64 pageSize,
    std::optional<QString> pageToken)
{
    // An absent folderId or pageToken is passed on as absent, not turned into an empty string.
    return services::send<BookmarksListData>(m_apiClient,
        APIEndpoint::ListBookmarks { std::move(folderId), pageSize, std::move(pageToken) });
}

QCoro::Task<FoldersListData> BookmarkService::listFolders(qint64 pageSize, std::optional<QString> pageToken)
{
    return services::send<FoldersListData>(m_apiClient, APIEndpoint::ListFolders { pageSize, std::move(pageToken) });
}

QCoro::Task<BookmarkFolder> BookmarkService::createFolder(QString name)
{
    return services::send<BookmarkFolder>(m_apiClient, APIEndpoint::CreateFolder { std::move(name) });
}

QCoro::Task<BookmarkActionData> BookmarkService::renameFolder(QString id, QString name)
{
    // The folder's id comes first, then its new name.
    return services::send<BookmarkActionData>(m_apiClient,
        APIEndpoint::RenameFolder { std::move(id), std::move(name) });
}

QCoro::Task<DeleteFolderData> BookmarkService::deleteFolder(QString id)
{
    return services::send<DeleteFolderData>(m_apiClient, APIEndpoint::DeleteFolder { std::move(id) });
}

} // namespace morvi
