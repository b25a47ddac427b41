#pragma once

// Who is signed in, as the screens follow it.

#include "MorviKit/Records/Users.h"

#include <QObject>

#include <optional>

namespace morvi {

class AuthState {
    Q_GADGET
public:
    enum class Kind {
        Unknown,         // no session restored yet
        Unauthenticated, // nobody signed in
        Authenticated,   // `user()` is the signed-in user
    };
    Q_ENUM(Kind)

    AuthState() = default;

    static AuthState unknown() { return {}; }
    static AuthState unauthenticated() { return AuthState(Kind::Unauthenticated, std::nullopt); }
    static AuthState authenticated(User user) { return AuthState(Kind::Authenticated, std::move(user)); }

    Kind kind() const { return m_kind; }
    bool isAuthenticated() const { return m_kind == Kind::Authenticated; }
    /// The signed-in user; absent unless authenticated.
    const std::optional<User>& user() const { return m_user; }

    /// Two signed-in states are the same state when their users have the same id: a user whose
    /// profile fields changed is still the same session, so observers of the state are not told.
    friend bool operator==(const AuthState& a, const AuthState& b)
    {
        if (a.m_kind != b.m_kind)
            return false;
        return a.m_kind != Kind::Authenticated || a.m_user->id == b.m_user->id;
    }

private:
    AuthState(Kind kind, std::optional<User> user) : m_kind(kind), m_user(std::move(user)) { }

    Kind m_kind = Kind::Unknown;
    std::optional<User> m_user;
};

} // namespace morvi
