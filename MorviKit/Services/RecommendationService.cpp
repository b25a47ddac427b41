/*
 * Fetches home recommendations and similar comics through the shared client, decoding both replies
 * to the same type.
 */
#include "MorviKit/Services/RecommendationService.h"

#include "MorviKit/Services/ServiceRequest.h"

namespace morvi {

RecommendationService::RecommendationService(std::shared_ptr<APIClientProtocol> apiClient)
    : m_apiClient(std::move(apiClient))
{
    Q_ASSERT(m_apiClient);
}

QCoro::Task<HomeRecommendationsData> RecommendationService::getHomeRecommendations(qint64 pageSize,
    std::optional<QString> pageToken)
{
    return services::send<HomeRecommendationsData>(m_apiClient,
        APIEndpoint::HomeRecommendations { pageSize, std::move(pageToken) });
}

QCoro::Task<HomeRecommendationsData> RecommendationService::getSimilarComics(QString comicId, qint64 pageSize)
{
    // Only a page size goes out here. Unlike getHomeRecommendations, this call has no page token
    // to pass on for a further page.
    return services::send<HomeRecommendationsData>(m_apiClient,
        APIEndpoint::SimilarComics { std::move(comicId), pageSize });
}

} // namespace morvi
