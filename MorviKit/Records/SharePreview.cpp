/*
 * Builds a comic's share preview from its JSON object; morCode may be absent, while the other four
 * fields are read as required.
 */
#include "MorviKit/Records/SharePreview.h"

namespace morvi {

ComicSharePreview ComicSharePreview::decode(const json::ObjectReader& r)
{
    ComicSharePreview out;
    out.comicId = r.required<QString>("comicId");
    out.morCode = r.optional<QString>("morCode");
    out.title = r.required<QString>("title");
    out.authors = r.required<QList<QString>>("authors");
    out.thumbnailUrl = r.required<QString>("thumbnailUrl");
    return out;
}

MORVI_INSTANTIATE_PAYLOAD(ComicSharePreview)

} // namespace morvi
