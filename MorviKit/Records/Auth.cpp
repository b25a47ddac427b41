/*
 * Decodes the replies of login, token refresh and registration. The fields are all required, so a
 * caller gets a complete record or a decoding error, never one token without the other.
 */
#include "MorviKit/Records/Auth.h"

namespace morvi {

LoginData LoginData::decode(const json::ObjectReader& r)
{
    LoginData out;
    out.accessToken = r.required<QString>("accessToken");
    out.refreshToken = r.required<QString>("refreshToken");
    return out;
}

RefreshTokenData RefreshTokenData::decode(const json::ObjectReader& r)
{
    RefreshTokenData out;
    out.accessToken = r.required<QString>("accessToken");
    out.refreshToken = r.required<QString>("refreshToken");
    return out;
}

RegisterData RegisterData::decode(const json::ObjectReader& r)
{
    RegisterData out;
    out.userId = r.required<QString>("userId");
    out.message = r.required<QString>("message");
    // No length check here: an empty list decodes like a filled one.
    out.recoveryCodes = r.required<QList<QString>>("recoveryCodes");
    return out;
}

// Each line pairs with an extern declaration in the header; without it, callers of that envelope
// have nothing to link against.
MORVI_INSTANTIATE_PAYLOAD(RegisterData)
MORVI_INSTANTIATE_PAYLOAD(RefreshTokenData)
MORVI_INSTANTIATE_PAYLOAD(LoginData)

} // namespace morvi
