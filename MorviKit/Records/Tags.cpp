/*
 * Decodes tags and pages of them, and hashes a tag so that it can serve as a key in Qt's hash
 * containers.
 */
#include "MorviKit/Records/Tags.h"

#include "MorviKit/Records/RecordHash.h"

namespace morvi {

Tag Tag::decode(const json::ObjectReader& r)
{
    Tag out;
    out.id = r.required<QString>("id");
    out.title = r.required<QString>("title");
    out.createdAt = r.optional<QString>("createdAt");
    out.updatedAt = r.optional<QString>("updatedAt");
    return out;
}

size_t qHash(const Tag& t, size_t seed)
{
    // Covers the same four fields as operator==, so equal tags hash alike. A field taken out of
    // the equality must leave this hash too.
    return qHashMulti(seed, t.id, t.title, hashing::optional(t.createdAt), hashing::optional(t.updatedAt));
}

TagsListData TagsListData::decode(const json::ObjectReader& r)
{
    TagsListData out;
    out.tags = r.required<QList<Tag>>("tags");
    out.nextPageToken = r.optional<QString>("nextPageToken");
    out.totalCount = r.required<qint64>("totalCount");
    return out;
}

MORVI_INSTANTIATE_PAYLOAD(TagsListData)

} // namespace morvi
