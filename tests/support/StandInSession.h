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

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QThread>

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

    /// The service stops answering `route` for `delayMs`, then carries the request out all the
    /// same: with the client's time set shorter (`client->setTransferTimeout`), a write whose
    /// answer never came, stored later, as a hung service does.
    bool hang(const QString& route, int delayMs)
    {
        StandInService::Fault fault;
        fault.status = 0; // after the wait, served as usual
        fault.delayMs = delayMs;
        return service.injectFault(route, fault);
    }

    /// Waits until the service has carried out `count` requests of `route` (a request is
    /// recorded once answered, after any wait of its own).
    bool waitUntilCarriedOut(const QString& route, int count = 1)
    {
        QElapsedTimer waited;
        waited.start();
        while (service.lastRequests(200, route).size() < count) {
            if (waited.elapsed() > 20000)
                return false;
            QThread::msleep(50);
        }
        return true;
    }
};

} // namespace morvi::test
