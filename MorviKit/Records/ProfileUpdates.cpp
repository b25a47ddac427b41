/*
 * Builds the avatar and bio results from their JSON objects, reading each field as required, and
 * holds the instantiations that pair with the header's MORVI_EXTERN_PAYLOAD lines.
 */
#include "MorviKit/Records/ProfileUpdates.h"

namespace morvi {

AvatarUpdateData AvatarUpdateData::decode(const json::ObjectReader& r)
{
    AvatarUpdateData out;
    out.avatarUrl = r.required<QString>("avatarUrl");
    out.avatarObjectKey = r.required<QString>("avatarObjectKey");
    return out;
}

BioUpdateData BioUpdateData::decode(const json::ObjectReader& r)
{
    BioUpdateData out;
    out.bio = r.required<QString>("bio");
    return out;
}

MORVI_INSTANTIATE_PAYLOAD(AvatarUpdateData)
MORVI_INSTANTIATE_PAYLOAD(BioUpdateData)

} // namespace morvi
