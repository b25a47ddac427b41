/*
 * Builds a user from its JSON object. All six fields are read as required, so bio and avatarUrl
 * may be empty strings but not left out.
 */
#include "MorviKit/Records/Users.h"

namespace morvi {

User User::decode(const json::ObjectReader& r)
{
    User out;
    out.id = r.required<QString>("id");
    out.displayName = r.required<QString>("displayName");
    out.username = r.required<QString>("username");
    out.bio = r.required<QString>("bio");
    out.avatarUrl = r.required<QString>("avatarUrl");
    out.createdAt = r.required<QString>("createdAt");
    return out;
}

MORVI_INSTANTIATE_PAYLOAD(User)

} // namespace morvi
