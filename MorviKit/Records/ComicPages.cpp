/*
 * Decodes the image list of an episode and hashes single pages by content. Sizes and timestamps
 * pass through as optionals, so an unknown value stays distinct from zero or empty text.
 */
#include "MorviKit/Records/ComicPages.h"

#include "MorviKit/Records/RecordHash.h"

namespace morvi {

ComicPage ComicPage::decode(const json::ObjectReader& r)
{
    ComicPage out;
    out.id = r.required<QString>("id");
    out.episodeId = r.required<QString>("episodeId");
    out.comicId = r.optional<QString>("comicId");
    out.mediaUrl = r.required<QString>("mediaUrl");
    // Width and height are read separately, so one may be known while the other is not.
    out.width = r.optional<qint64>("width");
    out.height = r.optional<qint64>("height");
    out.fileSize = r.optional<qint64>("fileSize");
    out.createdAt = r.optional<QString>("createdAt");
    out.updatedAt = r.optional<QString>("updatedAt");
    return out;
}

// Mixes in the fields that equality compares; those that may be unset go through
// hashing::optional.
size_t qHash(const ComicPage& p, size_t seed)
{
    return qHashMulti(seed, p.id, p.episodeId, hashing::optional(p.comicId), p.mediaUrl,
        hashing::optional(p.width), hashing::optional(p.height), hashing::optional(p.fileSize),
        hashing::optional(p.createdAt), hashing::optional(p.updatedAt));
}

ComicPagesListData ComicPagesListData::decode(const json::ObjectReader& r)
{
    ComicPagesListData out;
    out.pages = r.required<QList<ComicPage>>("pages");
    out.nextPageToken = r.optional<QString>("nextPageToken");
    return out;
}

MORVI_INSTANTIATE_PAYLOAD(ComicPagesListData)

} // namespace morvi
