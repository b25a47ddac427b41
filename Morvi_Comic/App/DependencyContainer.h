#pragma once

// The composition root: builds every service of the app exactly once, in a fixed order, and holds
// them for the life of the process. It performs no input or output; the first requests come from
// the root gate. Screens receive the services as their protocol types.
//
// One network manager serves the API client and the ad service. The auth manager is the client's
// token provider before anything can send a request, so a 401 on any service is refreshed through
// the one session and retried, and the new token is used by every other service.
//
// Tearing down goes in one stated order (shutDown()): first nothing more is sent and the sender
// of positions stops, then every request still on the network is cancelled and the continuations
// waiting on them run, until none waits on a request any more, while everything they may use is
// still alive; only then do the members go, in reverse order of construction.

#include "MorviKit/Core/AppConfiguration.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>

class QNetworkAccessManager;

namespace morvi {

class APIClient;
class APIClientProtocol;
class AdService;
class AdServiceProtocol;
class AppUpdateServiceProtocol;
class AuthManager;
class AvatarProbe;
class BookmarkServiceProtocol;
class CategoryServiceProtocol;
class ComicServiceProtocol;
class CommentServiceProtocol;
class EngagementServiceProtocol;
class EngagementTracker;
class EpisodeServiceProtocol;
class KeychainServiceProtocol;
class ReadingHistoryServiceProtocol;
class Outbox;
class ProgressUploader;
class ReadingProgressStore;
class RecommendationServiceProtocol;
class SearchServiceProtocol;
class TrackedNetworkAccessManager;
class TagServiceProtocol;
class UserDefaults;
class UserServiceProtocol;

class DependencyContainer final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by the app")
public:
    static constexpr std::chrono::seconds engagementFlushDelay { 3 };

    /// What tests and tools replace. By default the tokens live in the desktop's secret store
    /// (under the configured service name) and every service talks to the configured API.
    struct Overrides {
        std::unique_ptr<KeychainServiceProtocol> keychain;
        /// A client that stands in for the real one; it gets no token provider.
        std::shared_ptr<APIClientProtocol> apiClient;
    };

    /// `defaults` must outlive the container.
    DependencyContainer(AppConfiguration configuration, UserDefaults& defaults, Overrides overrides = {},
        QObject* parent = nullptr);
    ~DependencyContainer() override;

    /// Cancels every request on its way and lets each continuation run while the services, the
    /// tracker and the stores are still there, until no coroutine waits on a request any more
    /// (at most `kShutDownRoundsAtMost` rounds of the event queue; what is left then is warned
    /// of and counted); from then on nothing is sent. The destructor does it too; the app calls
    /// it once its screens are gone, before anything else goes.
    void shutDown();
    bool isShutDown() const { return m_shutDown; }
    static constexpr int kShutDownRoundsAtMost = 1000;
    /// After shutDown(): how many coroutines still waited on a request when it gave up (0 when
    /// every continuation ran).
    int continuationsLeftAtShutDown() const { return m_continuationsLeftAtShutDown; }

    const AppConfiguration& configuration() const { return m_configuration; }
    UserDefaults& userDefaults() const { return m_defaults; }
    QNetworkAccessManager& network() const;
    /// Requests of the process's network manager still on their way.
    int requestsInFlight() const;
    /// Held for the secure-store check of the root gate; the auth manager owns the tokens.
    KeychainServiceProtocol& secureStore() const { return *m_keychain; }

    const std::shared_ptr<APIClientProtocol>& apiClient() const { return m_apiClient; }
    /// The real client; null when a test replaced it.
    APIClient* realApiClient() const { return m_realApiClient.get(); }
    AuthManager& authManager() const { return *m_authManager; }

    const std::shared_ptr<ComicServiceProtocol>& comicService() const { return m_comicService; }
    const std::shared_ptr<EpisodeServiceProtocol>& episodeService() const { return m_episodeService; }
    const std::shared_ptr<SearchServiceProtocol>& searchService() const { return m_searchService; }
    const std::shared_ptr<CategoryServiceProtocol>& categoryService() const { return m_categoryService; }
    const std::shared_ptr<TagServiceProtocol>& tagService() const { return m_tagService; }
    const std::shared_ptr<EngagementServiceProtocol>& engagementService() const { return m_engagementService; }
    const std::shared_ptr<RecommendationServiceProtocol>& recommendationService() const { return m_recommendationService; }
    const std::shared_ptr<ReadingHistoryServiceProtocol>& readingHistoryService() const { return m_readingHistoryService; }
    const std::shared_ptr<BookmarkServiceProtocol>& bookmarkService() const { return m_bookmarkService; }
    const std::shared_ptr<CommentServiceProtocol>& commentService() const { return m_commentService; }
    const std::shared_ptr<UserServiceProtocol>& userService() const { return m_userService; }
    const std::shared_ptr<AdServiceProtocol>& adService() const { return m_adService; }
    const std::shared_ptr<AppUpdateServiceProtocol>& appUpdateService() const { return m_appUpdateService; }
    EngagementTracker& engagementTracker() const { return *m_engagementTracker; }
    /// The signed-in account's positions and read marks; nobody's while signed out.
    ReadingProgressStore& readingProgressStore() const { return *m_readingProgressStore; }
    const std::shared_ptr<ProgressUploader>& progressUploader() const { return m_progressUploader; }
    /// The signed-in account's writes the service has not confirmed yet.
    const std::shared_ptr<Outbox>& outbox() const { return m_outbox; }
    /// Confirms uploaded avatars; outlives every profile sheet.
    AvatarProbe& avatarProbe() const { return *m_avatarProbe; }

private:
    // Declaration order is construction order; members go in reverse, so everything that holds
    // the client or the network manager is gone before they are.
    const AppConfiguration m_configuration;
    UserDefaults& m_defaults;
    std::unique_ptr<KeychainServiceProtocol> m_keychain;
    std::unique_ptr<TrackedNetworkAccessManager> m_network;
    std::shared_ptr<APIClient> m_realApiClient;
    std::shared_ptr<APIClientProtocol> m_apiClient;
    std::unique_ptr<AuthManager> m_authManager;
    std::shared_ptr<ComicServiceProtocol> m_comicService;
    std::shared_ptr<EpisodeServiceProtocol> m_episodeService;
    std::shared_ptr<SearchServiceProtocol> m_searchService;
    std::shared_ptr<CategoryServiceProtocol> m_categoryService;
    std::shared_ptr<TagServiceProtocol> m_tagService;
    std::shared_ptr<EngagementServiceProtocol> m_engagementService;
    std::shared_ptr<RecommendationServiceProtocol> m_recommendationService;
    std::shared_ptr<ReadingHistoryServiceProtocol> m_readingHistoryService;
    std::shared_ptr<BookmarkServiceProtocol> m_bookmarkService;
    std::shared_ptr<CommentServiceProtocol> m_commentService;
    std::shared_ptr<UserServiceProtocol> m_userService;
    std::shared_ptr<AdServiceProtocol> m_adService;
    std::shared_ptr<AppUpdateServiceProtocol> m_appUpdateService;
    std::unique_ptr<EngagementTracker> m_engagementTracker;
    std::unique_ptr<ReadingProgressStore> m_readingProgressStore;
    std::unique_ptr<AvatarProbe> m_avatarProbe;
    std::shared_ptr<ProgressUploader> m_progressUploader;
    std::shared_ptr<Outbox> m_outbox;
    // Positions kept before they were kept per account wait for the first sign-in to be placed.
    bool m_unownedProgressUnplaced = false;
    bool m_shutDown = false;
    int m_continuationsLeftAtShutDown = 0;

    void followSignedInAccount();
};

} // namespace morvi
