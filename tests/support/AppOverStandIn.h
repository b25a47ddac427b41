#pragma once

// The app's objects over a private stand-in service, as the end-to-end tests of the screens start
// from them: settings pointing at the stand-in, and a container built as the app builds it but
// with the tokens kept in memory, signed in as the stand-in's demo user. Header only: the test
// binaries that include it link the app; the support library does not.

#include "support/Await.h"
#include "support/StandInService.h"

#include "Morvi_Comic/App/DependencyContainer.h"

#include "MorviKit/Core/AppConfiguration.h"
#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Session/AuthManager.h"
#include "MorviKit/Session/InMemoryKeychainService.h"

#include <memory>

namespace morvi::test {

/// Settings pointing at a running stand-in, its tokens filed under `keychainService`; the API
/// goes to `apiBaseUrl` instead where a proxy stands in front of the service.
inline AppConfiguration standInConfiguration(const StandInService& service, const QString& keychainService,
    const QUrl& apiBaseUrl = {})
{
    AppConfiguration configuration;
    configuration.apiBaseUrl = apiBaseUrl.isEmpty() ? service.baseUrl() : apiBaseUrl;
    configuration.apiKey = service.apiKey();
    configuration.signingKey = service.signingKey();
    configuration.keychainService = keychainService;
    configuration.adHost = service.adHost();
    configuration.shareHost = QUrl(QStringLiteral("https://share.morvi.invalid"));
    return configuration;
}

/// The app's objects over those settings, the tokens kept in memory, signed in as the demo user.
inline std::unique_ptr<DependencyContainer> signedInContainer(const AppConfiguration& configuration,
    UserDefaults& defaults)
{
    DependencyContainer::Overrides overrides;
    overrides.keychain = std::make_unique<InMemoryKeychainService>();
    auto container = std::make_unique<DependencyContainer>(configuration, defaults, std::move(overrides));
    await(container->authManager().login(QStringLiteral("demo"), QStringLiteral("demo-password"), false));
    return container;
}

} // namespace morvi::test
