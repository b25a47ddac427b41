/*
 * Declares two awaitable recommendation queries with a common result type, of which only the home
 * one can be continued with a page token.
 */
#pragma once

#include "MorviKit/Records/Recommendations.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace morvi {

class RecommendationServiceProtocol {
public:
    virtual ~RecommendationServiceProtocol() = default;

    virtual QCoro::Task<HomeRecommendationsData> getHomeRecommendations(qint64 pageSize,
        std::optional<QString> pageToken)
        = 0;
    virtual QCoro::Task<HomeRecommendationsData> getSimilarComics(QString comicId, qint64 pageSize) = 0;
};

} // namespace morvi
