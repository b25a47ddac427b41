#pragma once

// A page of recommended comics with what the recommendation model says about itself.

#include "MorviKit/Core/Json.h"
#include "MorviKit/Records/APIResponse.h"
#include "MorviKit/Records/Comics.h"

#include <QList>
#include <QString>

#include <optional>

namespace morvi {

struct RecommendationMeta {
    QString modelVersion;
    bool fallbackUsed = false;

    static RecommendationMeta decode(const json::ObjectReader& r);
    bool operator==(const RecommendationMeta&) const = default;
};

struct HomeRecommendationsData {
    QList<Comic> comics;
    std::optional<QString> nextPageToken;
    qint64 totalCount = 0;
    RecommendationMeta meta; // required

    static HomeRecommendationsData decode(const json::ObjectReader& r);
    bool operator==(const HomeRecommendationsData&) const = default;
};

MORVI_EXTERN_PAYLOAD(HomeRecommendationsData)

} // namespace morvi
