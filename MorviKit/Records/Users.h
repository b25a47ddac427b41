#pragma once

// A user account: the signed-in user or one whose profile is viewed.

#include "MorviKit/Core/Json.h"
#include "MorviKit/Records/APIResponse.h"

#include <QString>

namespace morvi {

/// Deliberately without operator==: two users are the same user exactly when their ids match,
/// whatever else differs, so callers compare `id`.
struct User {
    QString id;
    QString displayName;
    QString username;
    QString bio;       // may be empty
    QString avatarUrl; // may be empty
    QString createdAt; // passed through as the service sends it

    static User decode(const json::ObjectReader& r);
};

MORVI_EXTERN_PAYLOAD(User)

} // namespace morvi
