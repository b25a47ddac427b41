/*
 * Fetches episodes, their reader context and their pages through the shared client. Each method
 * moves its arguments into an endpoint and names the type the reply is decoded to. The compiler
 * doesn't check that pairing, so endpoint and type must be changed together.
 */
#include "MorviKit/Services/EpisodeService.h"

#include "MorviKit/Services/ServiceRequest.h"

namespace morvi {

EpisodeService::EpisodeService(std::shared_ptr<APIClientProtocol> apiClient)
    : m_apiClient(std::move(apiClient))
{
    Q_ASSERT(m_apiClient);
}

QCoro::Task<EpisodesListData> EpisodeService::listEpisodes(QString comicId, qint64 pageSize,
    std::optional<QString> pageToken, std::optional<QString> sortOrder)
{
    return services::send<EpisodesListData>(m_apiClient,
        APIEndpoint::Episodes { std::move(comicId), pageSize, std::move(pageToken), std::move(sortOrder) });
}

QCoro::Task<Episode> EpisodeService::getEpisode(QString id)
{
    return services::send<Episode>(m_apiClient, APIEndpoint::EpisodeDetail { std::move(id) });
}

QCoro::Task<ReaderContext> EpisodeService::getReaderContext(QString episodeId, qint64 beforeCount, qint64 afterCount)
{
    // The two counts have the same type and go in by position: a call with 2 and 3 sends 2 as
    // beforeCount and 3 as afterCount.
    return services::send<ReaderContext>(m_apiClient,
        APIEndpoint::EpisodeReaderContext { std::move(episodeId), beforeCount, afterCount });
}

QCoro::Task<ComicPagesListData> EpisodeService::getComicPages(QString episodeId, qint64 pageSize,
    std::optional<QString> pageToken)
{
    return services::send<ComicPagesListData>(m_apiClient,
        APIEndpoint::ComicPages { std::move(episodeId), pageSize, std::move(pageToken) });
}

} // namespace morvi
