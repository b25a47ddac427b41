/*
 * Decodes a page of recommended comics, building its entries as Comic and its model details as
 * RecommendationMeta. The page token is the one optional field.
 */
#include "MorviKit/Records/Recommendations.h"

namespace morvi {

RecommendationMeta RecommendationMeta::decode(const json::ObjectReader& r)
{
    RecommendationMeta out;
    out.modelVersion = r.required<QString>("modelVersion");
    out.fallbackUsed = r.required<bool>("fallbackUsed");
    return out;
}

HomeRecommendationsData HomeRecommendationsData::decode(const json::ObjectReader& r)
{
    HomeRecommendationsData out;
    out.comics = r.required<QList<Comic>>("comics");
    out.nextPageToken = r.optional<QString>("nextPageToken");
    out.totalCount = r.required<qint64>("totalCount");
    out.meta = r.required<RecommendationMeta>("meta");
    return out;
}

// RecommendationMeta needs no line here: it is read as part of the page.
MORVI_INSTANTIATE_PAYLOAD(HomeRecommendationsData)

} // namespace morvi
