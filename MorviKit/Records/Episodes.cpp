/*
 * Builds episodes, pages of episodes and the reader's surroundings from JSON, with Episode::decode
 * serving the other two, and hashes an episode by its contents.
 */
#include "MorviKit/Records/Episodes.h"

#include "MorviKit/Records/RecordHash.h"

namespace morvi {

Episode Episode::decode(const json::ObjectReader& r)
{
    Episode out;
    out.id = r.required<QString>("id");
    out.comicId = r.required<QString>("comicId");
    out.title = r.required<QString>("title");
    out.pagesCount = r.required<qint64>("pagesCount");
    out.order = r.required<qint64>("order");
    out.thumbnailUrl = r.required<QString>("thumbnailUrl");
    out.createdAt = r.optional<QString>("createdAt");
    out.updatedAt = r.optional<QString>("updatedAt");
    return out;
}

// Covers the same fields as the defaulted operator==, so equal episodes hash equally. A field
// added to Episode belongs here too; changing any field changes what the hash is computed from.
size_t qHash(const Episode& e, size_t seed)
{
    return qHashMulti(seed, e.id, e.comicId, e.title, e.pagesCount, e.order, e.thumbnailUrl,
        hashing::optional(e.createdAt), hashing::optional(e.updatedAt));
}

EpisodesListData EpisodesListData::decode(const json::ObjectReader& r)
{
    EpisodesListData out;
    out.episodes = r.required<QList<Episode>>("episodes");
    out.nextPageToken = r.optional<QString>("nextPageToken");
    out.totalCount = r.required<qint64>("totalCount");
    return out;
}

// `currentEpisode` and `episodes` are decoded separately and taken as sent: nothing here looks the
// current episode up in the list or compares `currentOrder` with its `order`.
ReaderContext ReaderContext::decode(const json::ObjectReader& r)
{
    ReaderContext out;
    out.currentEpisode = r.required<Episode>("currentEpisode");
    out.episodes = r.required<QList<Episode>>("episodes");
    out.totalCount = r.required<qint64>("totalCount");
    out.currentOrder = r.required<qint64>("currentOrder");
    out.prevEpisodeId = r.optional<QString>("prevEpisodeId");
    out.nextEpisodeId = r.optional<QString>("nextEpisodeId");
    return out;
}

MORVI_INSTANTIATE_PAYLOAD(ReaderContext)
MORVI_INSTANTIATE_PAYLOAD(EpisodesListData)
MORVI_INSTANTIATE_PAYLOAD(Episode)

} // namespace morvi
