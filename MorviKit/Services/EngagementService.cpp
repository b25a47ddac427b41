/*
 * Fetches the two leaderboards through the shared client, each with its own endpoint.
 */
#include "MorviKit/Services/EngagementService.h"

#include "MorviKit/Services/ServiceRequest.h"

namespace morvi {

EngagementService::EngagementService(std::shared_ptr<APIClientProtocol> apiClient)
    : m_apiClient(std::move(apiClient))
{
    Q_ASSERT(m_apiClient);
}

QCoro::Task<LeaderboardData> EngagementService::getLeaderboard(TimeWindow window)
{
    // The time window is the whole request. Both leaderboards decode to LeaderboardData, so the
    // compiler won't notice if their endpoints are mixed up.
    return services::send<LeaderboardData>(m_apiClient, APIEndpoint::Leaderboards { window });
}

QCoro::Task<LeaderboardData> EngagementService::getBookmarkLeaderboard(TimeWindow window)
{
    return services::send<LeaderboardData>(m_apiClient, APIEndpoint::BookmarkLeaderboards { window });
}

} // namespace morvi
