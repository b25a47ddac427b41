/*
 * Turns comic operations into API endpoints and sends them through one shared client. All methods
 * but resolveComicId just pack their arguments and return the task of services::send, which holds
 * its own copy of the client, so they need this object only until they return. resolveComicId is a
 * coroutine itself, because it can answer without any request.
 */
#include "MorviKit/Services/ComicService.h"

#include "MorviKit/Records/MorCode.h"
#include "MorviKit/Records/SharePreview.h"
#include "MorviKit/Services/ServiceRequest.h"

namespace morvi {

ComicService::ComicService(std::shared_ptr<APIClientProtocol> apiClient)
    : m_apiClient(std::move(apiClient))
{
    // Tests the member, since the parameter has been moved from by now. Release builds normally
    // compile the check out.
    Q_ASSERT(m_apiClient);
}

QCoro::Task<ComicsListData> ComicService::listComics(qint64 pageSize, std::optional<QString> pageToken,
    std::optional<ComicSort> sort, std::optional<QString> category, std::optional<QStringList> tags,
    std::optional<QString> creatorId, std::optional<QString> author, std::optional<QString> translationTeam)
{
    // The endpoint takes a plain list, so absent tags become an empty one: nullopt and an empty
    // list build the same request.
    return services::send<ComicsListData>(m_apiClient,
        APIEndpoint::Comics { pageSize, std::move(pageToken), sort, std::move(category),
            std::move(tags).value_or(QStringList {}), std::move(creatorId), std::move(author),
            std::move(translationTeam) });
}

QCoro::Task<ComicDetailData> ComicService::getComic(QString id)
{
    return services::send<ComicDetailData>(m_apiClient, APIEndpoint::ComicDetail { std::move(id) });
}

QCoro::Task<QString> ComicService::resolveComicId(QString publicReference)
{
    // QString::trimmed strips exactly the platform's whitespace-and-newline set: the Unicode
    // separators, TAB to CR and NEL.
    QString reference = publicReference.trimmed();
    const std::optional<QString> code = MorCode::normalize(reference);
    if (!code)
        co_return reference; // an id as it is: nothing to ask
    // This copy lives in the coroutine frame. The service may be destroyed while the lookup is
    // awaited, so no member may be used after this point.
    std::shared_ptr<APIClientProtocol> client = m_apiClient;
    // Built before the co_await: GCC 12 destroys a braced temporary inside a co_await
    // expression twice.
    APIEndpoint lookup = APIEndpoint::SharePreviewByMorCode { *code };
    // A failed lookup throws to the awaiting caller; the code is never handed back as if it were
    // an id.
    const ComicSharePreview preview = co_await client->request<ComicSharePreview>(std::move(lookup));
    co_return preview.comicId;
}

QCoro::Task<ComicLikeData> ComicService::likeComic(QString id)
{
    return services::send<ComicLikeData>(m_apiClient, APIEndpoint::LikeComic { std::move(id) });
}

QCoro::Task<ComicLikeData> ComicService::unlikeComic(QString id)
{
    return services::send<ComicLikeData>(m_apiClient, APIEndpoint::UnlikeComic { std::move(id) });
}

QCoro::Task<ComicTolimoData> ComicService::tolimoComic(QString id)
{
    return services::send<ComicTolimoData>(m_apiClient, APIEndpoint::TolimoComic { std::move(id) });
}

QCoro::Task<ComicTolimoData> ComicService::untolimoComic(QString id)
{
    return services::send<ComicTolimoData>(m_apiClient, APIEndpoint::UntolimoComic { std::move(id) });
}

} // namespace morvi
