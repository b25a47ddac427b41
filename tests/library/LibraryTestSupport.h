#pragma once

// A signed-in session for view-model tests: a real AuthManager over an in-memory secure store and
// a client that sends nothing.

#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Session/AuthManager.h"
#include "MorviKit/Session/InMemoryKeychainService.h"
#include "fakes/RecordingAPIClient.h"

namespace morvi::test {

inline User makeUser(const QString& id, const QString& bio = QStringLiteral("old bio"))
{
    User user;
    user.id = id;
    user.displayName = QStringLiteral("Reader ") + id;
    user.username = QStringLiteral("reader_") + id;
    user.bio = bio;
    user.avatarUrl = QStringLiteral("https://img.example/old.png");
    user.createdAt = QStringLiteral("2026-01-01T00:00:00Z");
    return user;
}

struct Session {
    InMemoryKeychainService keychain;
    RecordingAPIClient client;
    InMemoryUserDefaults defaults;
    AuthManager auth { keychain, client, defaults };

    explicit Session(bool signedIn = true)
    {
        if (signedIn)
            auth.updateUser(makeUser(QStringLiteral("u1")));
    }
};

} // namespace morvi::test
