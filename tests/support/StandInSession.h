#pragma once

// The real client signed in to a private stand-in service as its demo user, with every request
// going through a DroppingProxy, so a test can lose the reply of a write the service carried out:
//
//     StandInSession s;
//     ASSERT_TRUE(s.isReady()) << qPrintable(s.service.errorString());
//     BookmarkService bookmarks(s.client);
//     s.proxy.dropAfterForwarding("POST", "/bookmarks");
//     s.service.injectFault("deleteBookmark", 500);   // the service's own fault controls

#include "support/Await.h"
#include "support/DroppingProxy.h"
#include "support/StandInService.h"

#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Networking/APIClient.h"
#include "MorviKit/Session/AuthManager.h"
#include "MorviKit/Session/InMemoryKeychainService.h"

#include <QNetworkAccessManager>

#include <memory>

namespace morvi::test {

struct StandInSession {
    StandInService service { { QStringLiteral("--comics"), QStringLiteral("12"), QStringLiteral("--demo-user"),
        QStringLiteral("demo:demo-password") } };
    DroppingProxy proxy { service.baseUrl() };
    QNetworkAccessManager network;
    InMemoryUserDefaults defaults;
    InMemoryKeychainService keychain;
    std::shared_ptr<APIClient> client;
    std::unique_ptr<AuthManager> auth;

    StandInSession()
    {
        if (!service.isRunning() || !proxy.isListening())
            return;
        client = std::make_shared<APIClient>(proxy.baseUrl(), service.apiKey(), service.signingKey(), &network);
        auth = std::make_unique<AuthManager>(keychain, *client, defaults);
        client->setTokenProvider(auth.get());
        await(auth->login(QStringLiteral("demo"), QStringLiteral("demo-password"), false));
    }

    bool isReady() const { return client && auth && auth->isAuthenticated(); }
    QString userId() const { return auth ? auth->currentUserId() : QString(); }
};

} // namespace morvi::test
