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
#include "MorviKit/Stores/Outbox.h"
#include "MorviKit/Stores/ProgressUploader.h"
#include "Morvi_Comic/ComicDetail/ComicOutbox.h"
#include "Morvi_Comic/Comments/CommentOutbox.h"
#include "Morvi_Comic/Library/FolderOutbox.h"
#include "Morvi_Comic/Library/ProfileOutbox.h"
#include "MorviKit/Stores/ReadingProgressStore.h"
#include "Morvi_Comic/App/TrackedNetworkAccessManager.h"
#include "Morvi_Comic/Library/AvatarProbe.h"

#include <QCoreApplication>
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
    m_network = std::make_unique<TrackedNetworkAccessManager>(m_configuration.tlsTrust);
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

    // 9. Reading positions in the app's settings, the signed-in account's only, and their sender.
    m_readingProgressStore = std::make_unique<ReadingProgressStore>(m_defaults, QString());
    m_avatarProbe = std::make_unique<AvatarProbe>(*m_authManager, m_network.get());
    AuthManager* auth = m_authManager.get();
    m_progressUploader = std::make_shared<ProgressUploader>(m_readingHistoryService, [auth] {
        return auth->isAuthenticated() ? auth->currentUserId() : QString();
    });
    m_unownedProgressUnplaced = ReadingProgressStore::hasUnowned(m_defaults);
    // 10. The writes the service has not confirmed yet, the signed-in account's only.
    m_outbox = std::make_shared<Outbox>(m_defaults);
    m_avatarProbe->setOutbox(m_outbox);
    connect(m_authManager.get(), &AuthManager::stateChanged, this, &DependencyContainer::followSignedInAccount);
    connect(m_authManager.get(), &AuthManager::currentUserChanged, this, &DependencyContainer::followSignedInAccount);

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

void DependencyContainer::followSignedInAccount()
{
    const QString account = m_authManager->isAuthenticated() ? m_authManager->currentUserId() : QString();
    if (!account.isEmpty() && std::exchange(m_unownedProgressUnplaced, false)) {
        // Written before positions were kept per account. A session restored from the store is
        // the one they were read in; anyone signing in afresh may be someone else, and what the
        // service already holds of the earlier reader stays there.
        if (m_authManager->isRestoredSession())
            ReadingProgressStore::adoptUnowned(m_defaults, account);
        else
            ReadingProgressStore::dropUnowned(m_defaults);
    }
    if (m_readingProgressStore->account() != account) {
        m_readingProgressStore->setAccount(account);
        // What this reader read while the service did not hear of it goes now, whatever screen
        // is open, rather than only when the same comic is opened in the reader again.
        if (!account.isEmpty() && m_progressUploader)
            m_progressUploader->sendUnsent(*m_readingProgressStore);
    }
    if (m_outbox->account() != account) {
        m_outbox->setAccount(account);
        // What this reader did that the service never confirmed (the app quit while it waited, or
        // its answer was lost) goes now, after a look at what the service holds.
        if (!account.isEmpty()) {
            comicoutbox::sendKept({ m_comicService, m_bookmarkService, ComicRequestLanes::shared(), m_outbox });
            folderoutbox::sendKept(m_bookmarkService, m_outbox);
            commentoutbox::sendKept(m_commentService, m_outbox);
            profileoutbox::sendKept(m_userService, m_outbox, *m_authManager);
        }
    }
}

void DependencyContainer::shutDown()
{
    if (std::exchange(m_shutDown, true))
        return;
    // 1. Positions handed over stop here: their sends end without touching a store.
    if (m_progressUploader)
        m_progressUploader->close();
    // 2. Nothing new goes out, and what is on its way is cancelled. A cancelled reply wakes its
    // awaiting coroutine through the event loop; those wake-ups are delivered now, while every
    // service, the tracker and the stores are alive, rather than from the manager's destructor
    // after they are gone. Each round delivers the wake-ups posted so far; it goes on until no
    // coroutine waits on a reply any more. A continuation that tries to send again is refused at
    // once (its reply is finished before anyone waits), so this ends in a round or two; the bound
    // only keeps a reply that never finishes from holding the exit.
    if (m_realApiClient)
        m_realApiClient->close();
    m_network->shutDown();
    int round = 0;
    while (QCoreApplication::instance() && m_network->repliesAwaited() > 0 && round < kShutDownRoundsAtMost) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        ++round;
    }
    m_continuationsLeftAtShutDown = m_network->repliesAwaited();
    if (m_continuationsLeftAtShutDown > 0)
        qWarning("Quitting with %d request continuations that did not run", m_continuationsLeftAtShutDown);
}

DependencyContainer::~DependencyContainer()
{
    // Stop listening before the members go, so no signal reaches a half-destroyed container.
    if (m_authManager)
        disconnect(m_authManager.get(), nullptr, this, nullptr);
    shutDown();
}

} // namespace morvi
