/*
 * Decodes categories and pages of them, and hashes a Category by its full content.
 */
#include "MorviKit/Records/Categories.h"

#include "MorviKit/Records/RecordHash.h"

namespace morvi {

Category Category::decode(const json::ObjectReader& r)
{
    Category out;
    out.id = r.required<QString>("id");
    out.title = r.required<QString>("title");
    out.description = r.required<QString>("description");
    out.thumbnailUrl = r.required<QString>("thumbnailUrl");
    out.createdAt = r.optional<QString>("createdAt");
    out.updatedAt = r.optional<QString>("updatedAt");
    return out;
}

// Covers the same six fields as the defaulted equality, so equal categories hash alike. A field
// added to the record belongs here too, if it is to influence the hash.
size_t qHash(const Category& c, size_t seed)
{
    return qHashMulti(seed, c.id, c.title, c.description, c.thumbnailUrl,
        hashing::optional(c.createdAt), hashing::optional(c.updatedAt));
}

CategoriesListData CategoriesListData::decode(const json::ObjectReader& r)
{
    CategoriesListData out;
    out.categories = r.required<QList<Category>>("categories");
    out.nextPageToken = r.optional<QString>("nextPageToken");
    // Read as a plain qint64, without the LenientCount step that bookmark pages use.
    out.totalCount = r.required<qint64>("totalCount");
    return out;
}

MORVI_INSTANTIATE_PAYLOAD(CategoriesListData)

} // namespace morvi
