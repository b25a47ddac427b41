#include "Morvi_Comic/App/DependencyContainer.h"

#include "MorviKit/Engagement/EngagementTracker.h"
#include "MorviKit/Networking/APIClient.h"
#include "MorviKit/Services/AdService.h"
#include "MorviKit/Services/AppUpdateService.h"
#include "MorviKit/Services/BookmarkService.h"
#include "MorviKit/Services/CategoryService.h"
#include "MorviKit/Services/ComicService.h"
#include "MorviKit/Services/CommentService.h"
#include "MorviKit/Services/EngagementService.h"
#include "MorviKit/Services/EpisodeService.h"
#include "MorviKit/Services/ReadingHistoryService.h"
#include "MorviKit/Services/RecommendationService.h"
#include "MorviKit/Services/SearchService.h"
#include "MorviKit/Services/TagService.h"
#include "MorviKit/Services/UserService.h"
#include "MorviKit/Session/AuthManager.h"
#include "MorviKit/Session/KeychainService.h"
#include "MorviKit/Stores/ReadingProgressStore.h"
#include "Morvi_Comic/App/TrackedNetworkAccessManager.h"
#include "Morvi_Comic/Library/AvatarProbe.h"

#include <QNetworkAccessManager>

namespace morvi {

DependencyContainer::DependencyContainer(AppConfiguration configuration, UserDefaults& defaults, Overrides overrides,
    QObject* parent)
    : QObject(parent)
    , m_configuration(std::move(configuration))
    , m_defaults(defaults)
{
    // 1. The secure store for the two session tokens.
    m_keychain = overrides.keychain ? std::move(overrides.keychain)
                                    : std::make_unique<KeychainService>(m_configuration.keychainService);

    // 2. The one network manager of the process. Each request sets its own transfer timeout.
    m_network = std::make_unique<TrackedNetworkAccessManager>();
    m_network->setTransferTimeout(60000);

    // 3. The client, without a token provider yet.
    if (overrides.apiClient) {
        m_apiClient = std::move(overrides.apiClient);
    } else {
        m_realApiClient = std::make_shared<APIClient>(m_configuration.apiBaseUrl, m_configuration.apiKey,
            m_configuration.signingKey, m_network.get());
        m_apiClient = m_realApiClient;
    }

    // 4. The session over the store and the client; it starts unknown.
    m_authManager = std::make_unique<AuthManager>(*m_keychain, *m_apiClient, m_defaults);

    // 5. From here on every request can carry the bearer token and be retried after a refresh.
    if (m_realApiClient)
        m_realApiClient->setTokenProvider(m_authManager.get());

    // 6. The services over the one client.
    m_comicService = std::make_shared<ComicService>(m_apiClient);
    m_episodeService = std::make_shared<EpisodeService>(m_apiClient);
    m_searchService = std::make_shared<SearchService>(m_apiClient);
    m_categoryService = std::make_shared<CategoryService>(m_apiClient);
    m_tagService = std::make_shared<TagService>(m_apiClient);
    m_engagementService = std::make_shared<EngagementService>(m_apiClient);
    m_recommendationService = std::make_shared<RecommendationService>(m_apiClient);
    m_readingHistoryService = std::make_shared<ReadingHistoryService>(m_apiClient);
    m_bookmarkService = std::make_shared<BookmarkService>(m_apiClient);
    m_commentService = std::make_shared<CommentService>(m_apiClient);
    m_userService = std::make_shared<UserService>(m_apiClient);

    // 7. Ads over the shared network manager (no credentials), update checks over the client.
    m_adService = std::make_shared<AdService>(m_configuration.adHost, m_network.get());
    m_appUpdateService = std::make_shared<AppUpdateService>(m_apiClient);

    // 8. Reading telemetry, sent after a quiet period of three seconds.
    m_engagementTracker = std::make_unique<EngagementTracker>(*m_apiClient,
        std::chrono::duration_cast<std::chrono::milliseconds>(engagementFlushDelay));

    // 9. Reading positions in the app's settings.
    m_readingProgressStore = std::make_unique<ReadingProgressStore>(m_defaults);
    m_avatarProbe = std::make_unique<AvatarProbe>(*m_authManager, m_network.get());

    // What one reader read is never sent with the next reader's token. A session that is only
    // signed out for now (an outage) keeps its events: the same reader may well come back.
    connect(m_authManager.get(), &AuthManager::sessionOwnerChanged, this,
        [this] { m_engagementTracker->clearPending(); });
}

QNetworkAccessManager& DependencyContainer::network() const
{
    return *m_network;
}

int DependencyContainer::requestsInFlight() const
{
    return m_network->requestsInFlight();
}

DependencyContainer::~DependencyContainer()
{
    // Stop listening before the members go, so no signal reaches a half-destroyed container.
    if (m_authManager)
        disconnect(m_authManager.get(), nullptr, this, nullptr);
}

} // namespace morvi
