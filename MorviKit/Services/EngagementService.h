/*
 * Declares the leaderboard service that works through an API client and caches no results, so each
 * call sends a new request.
 */
#pragma once

#include "MorviKit/Networking/APIClientProtocol.h"
#include "MorviKit/Services/EngagementServiceProtocol.h"

#include <memory>

namespace morvi {

class EngagementService final : public EngagementServiceProtocol {
public:
    explicit EngagementService(std::shared_ptr<APIClientProtocol> apiClient);

    QCoro::Task<LeaderboardData> getLeaderboard(TimeWindow window) override;
    QCoro::Task<LeaderboardData> getBookmarkLeaderboard(TimeWindow window) override;

private:
    // Copied into each request's coroutine, keeping the client alive until that request ends.
    std::shared_ptr<APIClientProtocol> m_apiClient;
};

} // namespace morvi
