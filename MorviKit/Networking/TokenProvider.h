#pragma once

#include <QString>
#include <QCoroTask>

#include <optional>

namespace morvi {

/// A bearer token together with the session it was issued in. Sessions are numbered by the
/// provider; two sign-ins never share a number, a token refresh keeps it.
struct SessionToken {
    quint64 session = 0;
    QString token;
    bool operator==(const SessionToken&) const = default;
};

/// What the API client needs of the session: the current access token, and what to do after a
/// 401. `refreshTokens()` never throws; it answers whether a new token is in place.
class TokenProvider {
public:
    virtual ~TokenProvider() = default;
    virtual QCoro::Task<std::optional<QString>> accessToken() = 0;
    virtual QCoro::Task<bool> refreshTokens() = 0;

    /// Whether an operation that carries the token still goes out, without one, when there is no
    /// session. The app's session says no: such a request would only be refused, after telling
    /// the service what a screen left behind by a sign-out was about to do.
    virtual bool sendsWithoutSession() const { return true; }

    /// The token a request goes out with, and its session; nothing when signed out.
    virtual QCoro::Task<std::optional<SessionToken>> sessionToken()
    {
        const std::optional<QString> token = co_await accessToken();
        if (!token)
            co_return std::nullopt;
        co_return SessionToken { 0, *token };
    }

    /// A request that carried `sent` (nothing: no token) was answered 401. The token to send it
    /// once more with, or nothing: the request then fails as unauthorized and is not sent again.
    /// Throws only when the session goes on but could not be renewed for now: the request then
    /// fails with that error, since the reader is still signed in.
    virtual QCoro::Task<std::optional<QString>> tokenAfterUnauthorized(std::optional<SessionToken> sent)
    {
        Q_UNUSED(sent);
        // Awaited into locals: GCC 12 never frees the frame of a coroutine that awaits in an `if`
        // condition and then does `co_return co_await` (docs/developing.md, coroutine rules).
        const bool refreshed = co_await refreshTokens();
        if (!refreshed)
            co_return std::nullopt;
        std::optional<QString> token = co_await accessToken();
        co_return token;
    }
};

} // namespace morvi
