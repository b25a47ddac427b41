/*
 * Declares the recommendation service that works through an API client, with no results kept
 * between calls.
 */
#pragma once

#include "MorviKit/Networking/APIClientProtocol.h"
#include "MorviKit/Services/RecommendationServiceProtocol.h"

#include <memory>

namespace morvi {

class RecommendationService final : public RecommendationServiceProtocol {
public:
    explicit RecommendationService(std::shared_ptr<APIClientProtocol> apiClient);

    QCoro::Task<HomeRecommendationsData> getHomeRecommendations(qint64 pageSize,
        std::optional<QString> pageToken) override;
    QCoro::Task<HomeRecommendationsData> getSimilarComics(QString comicId, qint64 pageSize) override;

private:
    // Each request takes its own reference, so the client lasts until the reply is decoded.
    std::shared_ptr<APIClientProtocol> m_apiClient;
};

} // namespace morvi
