/*
 * Builds one page of a comic ranking from JSON, leaving its entries to Comic::decode.
 */
#include "MorviKit/Records/Leaderboards.h"

namespace morvi {

LeaderboardData LeaderboardData::decode(const json::ObjectReader& r)
{
    LeaderboardData out;
    out.window = r.required<QString>("window");
    out.windowEndMs = r.required<qint64>("windowEndMs");
    // The list itself is required, though a comic inside it may lack fields and take defaults.
    out.comics = r.required<QList<Comic>>("comics");
    out.totalCount = r.required<qint64>("totalCount");
    out.pageSize = r.required<qint64>("pageSize");
    out.nextPageToken = r.optional<QString>("nextPageToken");
    return out;
}

MORVI_INSTANTIATE_PAYLOAD(LeaderboardData)

} // namespace morvi
