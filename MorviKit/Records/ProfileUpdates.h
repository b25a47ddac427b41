#pragma once

// The results of the two profile changes: a new avatar and a new bio.

#include "MorviKit/Core/Json.h"
#include "MorviKit/Records/APIResponse.h"

#include <QString>

namespace morvi {

struct AvatarUpdateData {
    QString avatarUrl;
    QString avatarObjectKey; // the service's storage key of the uploaded image

    static AvatarUpdateData decode(const json::ObjectReader& r);
    bool operator==(const AvatarUpdateData&) const = default;
};

struct BioUpdateData {
    QString bio; // as the service stored it

    static BioUpdateData decode(const json::ObjectReader& r);
    bool operator==(const BioUpdateData&) const = default;
};

MORVI_EXTERN_PAYLOAD(AvatarUpdateData)
MORVI_EXTERN_PAYLOAD(BioUpdateData)

} // namespace morvi
