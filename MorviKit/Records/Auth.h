#pragma once

// What login, token refresh and registration return.

#include "MorviKit/Core/Json.h"

#include <QList>
#include <QString>

namespace morvi {

struct LoginData {
    QString accessToken;
    QString refreshToken;

    static LoginData decode(const json::ObjectReader& r);
};

struct RefreshTokenData {
    QString accessToken;
    QString refreshToken;

    static RefreshTokenData decode(const json::ObjectReader& r);
};

struct RegisterData {
    QString userId;
    QString message;
    QList<QString> recoveryCodes; // shown once; each can later reset the password

    static RegisterData decode(const json::ObjectReader& r);
};

} // namespace morvi
