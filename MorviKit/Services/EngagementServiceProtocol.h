/*
 * Declares two awaitable leaderboard queries that share one result type, leaving the source of the
 * data to the implementation.
 */
#pragma once

#include "MorviKit/Records/Leaderboards.h"

#include <QCoroTask>

namespace morvi {

class EngagementServiceProtocol {
public:
    virtual ~EngagementServiceProtocol() = default;

    virtual QCoro::Task<LeaderboardData> getLeaderboard(TimeWindow window) = 0;
    virtual QCoro::Task<LeaderboardData> getBookmarkLeaderboard(TimeWindow window) = 0;
};

} // namespace morvi
