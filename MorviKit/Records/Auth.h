/*
 * Declares the value records for login, token refresh and registration, each decoded from the data
 * part of the envelope and compared field by field.
 */
#pragma once

// What login, token refresh and registration return.

#include "MorviKit/Core/Json.h"
#include "MorviKit/Records/APIResponse.h"

#include <QList>
#include <QString>

namespace morvi {

struct LoginData {
    QString accessToken;
    QString refreshToken;

    static LoginData decode(const json::ObjectReader& r);
    bool operator==(const LoginData&) const = default;
};

// Same two fields as LoginData, yet its own type, so the compiler keeps a refresh reply and a
// login reply apart.
struct RefreshTokenData {
    QString accessToken;
    QString refreshToken;

    static RefreshTokenData decode(const json::ObjectReader& r);
    bool operator==(const RefreshTokenData&) const = default;
};

struct RegisterData {
    QString userId;
    // Part of the payload, separate from the message of the envelope around it.
    QString message;
    QList<QString> recoveryCodes; // shown once; each can later reset the password

    static RegisterData decode(const json::ObjectReader& r);
    bool operator==(const RegisterData&) const = default;
};

MORVI_EXTERN_PAYLOAD(RegisterData)
MORVI_EXTERN_PAYLOAD(RefreshTokenData)
MORVI_EXTERN_PAYLOAD(LoginData)

} // namespace morvi
