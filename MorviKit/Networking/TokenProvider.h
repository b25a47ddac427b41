#pragma once

#include <QString>
#include <QCoroTask>

#include <optional>

namespace morvi {

/// What the API client needs of the session: the current access token, and a way to get a new
/// pair after a 401. `refreshTokens()` never throws; it answers whether a new token is in place.
class TokenProvider {
public:
    virtual ~TokenProvider() = default;
    virtual QCoro::Task<std::optional<QString>> accessToken() = 0;
    virtual QCoro::Task<bool> refreshTokens() = 0;
};

} // namespace morvi
