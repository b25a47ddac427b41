#include "Morvi_Comic/App/RootViewModel.h"

#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Engagement/EngagementTracker.h"
#include "MorviKit/Session/AuthManager.h"
#include "MorviUI/UrlOpener.h"
#include "Morvi_Comic/Account/AccountServices.h"
#include "Morvi_Comic/App/AppContext.h"
#include "Morvi_Comic/App/AppRouter.h"
#include "Morvi_Comic/App/AppUpdateViewModel.h"
#include "Morvi_Comic/App/DependencyContainer.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace morvi {

RootViewModel::RootViewModel(DependencyContainer& container, ThemeManager& themeManager, LocaleManager& localeManager,
    AppUpdateViewModel& appUpdateViewModel, AppContext& appContext, QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_themeManager(themeManager)
    , m_localeManager(localeManager)
    , m_update(appUpdateViewModel)
    , m_appContext(appContext)
    , m_accountServices(new AccountServices(container.authManager(), container.apiClient(), &appContext, this))
{
    connect(&m_container.authManager(), &AuthManager::stateChanged, this, &RootViewModel::updateContent);
    connect(&m_container.authManager(), &AuthManager::sessionKeptChanged, this, &RootViewModel::updateContent);
    connect(&m_appContext, &AppContext::accountFlowHeldChanged, this, &RootViewModel::updateContent);
    connect(&m_update, &AppUpdateViewModel::stateChanged, this, &RootViewModel::onUpdateStateChanged);
    connect(&m_update, &AppUpdateViewModel::optionalDismissedChanged, this, &RootViewModel::refreshSheet);
    updateContent();
}

RootViewModel::~RootViewModel()
{
    m_generation.invalidate();
    m_retries.invalidate();
    m_appContext.clearEnvironment();
    if (m_router)
        m_router->disconnect(this);
    delete m_router.data();
}

void RootViewModel::updateContent()
{
    Content next = Content::Loading;
    switch (m_container.authManager().stateKind()) {
    case AuthState::Kind::Unknown:
        next = Content::Loading;
        break;
    case AuthState::Kind::Unauthenticated:
        next = m_container.authManager().sessionKept() && !m_anotherAccount ? Content::Unreachable
                                                                             : Content::AccountFlow;
        break;
    case AuthState::Kind::Authenticated:
        m_anotherAccount = false;
        if (m_appContext.accountFlowHeld())
            next = Content::AccountFlow;
        else if (m_update.stateKind() == AppUpdateState::Kind::ForceUpdate)
            next = Content::UpdateRequired; // for the rest of the process
        else
            next = Content::Main;
        break;
    }
    if (next == m_content)
        return;

    const bool enteringMain = next == Content::Main;
    const bool wasAhead = m_mainAhead;
    m_mainAhead = false;
    if (enteringMain) {
        // A fresh router each time the main interface shows anew: home selected, profile closed.
        // One made ahead is as fresh: nothing reaches it while its interface is hidden. The
        // previous one stays until now, so a view still being torn down never sees it vanish.
        if (!wasAhead) {
            AppRouter* previous = m_router;
            m_router = new AppRouter(m_container, m_themeManager, m_localeManager, this);
            if (previous)
                previous->deleteLater();
            Q_EMIT routerChanged();
        }
        m_appContext.setEnvironment(&m_container.engagementTracker(), m_container.readingHistoryService());
    } else {
        m_appContext.clearEnvironment();
    }
    m_content = next;
    if (next == Content::Unreachable)
        detached(keepTrying(m_retries.next(), false));
    else
        m_retries.invalidate();
    Q_EMIT contentChanged();
    if (wasAhead) {
        Q_EMIT mainAheadChanged();
        if (!enteringMain && m_router) {
            // The session did not hold: the interface built ahead was dropped as the content
            // changed, and its router goes after it, so none of its bindings sees it vanish.
            m_router->deleteLater();
        }
    }
    refreshSheet();
    if (enteringMain)
        m_update.startCheck(); // runs once per process; later starts do nothing
}

void RootViewModel::prepareMainAhead()
{
    if (m_content != Content::Loading || m_mainAhead || m_router)
        return;
    m_router = new AppRouter(m_container, m_themeManager, m_localeManager, this);
    // The router of an interface dropped unshown is gone once it is deleted.
    connect(m_router, &QObject::destroyed, this, [this] {
        if (!m_router)
            Q_EMIT routerChanged();
    });
    m_mainAhead = true;
    Q_EMIT routerChanged();
    Q_EMIT mainAheadChanged();
}

void RootViewModel::start()
{
    if (m_restoreStarted)
        return;
    m_restoreStarted = true;
    // A session kept by the last run is most likely there still: the main interface is then built
    // while the secret store (which answers only once the event loop runs) and the service
    // confirm it, rather than after.
    if (m_container.userDefaults().boolean(AuthManager::persistKey).value_or(false))
        prepareMainAhead();
    detached(restore());
}

void RootViewModel::retrySecureStore()
{
    if (!m_restoreStarted || m_restoring)
        return;
    detached(restore());
}

QCoro::Task<> RootViewModel::restore()
{
    const Ticket ticket = m_generation.current();
    AuthManager& auth = m_container.authManager();
    m_restoring = true;
    if (auth.stateKind() != AuthState::Kind::Authenticated) {
        auto restoring = auth.bootstrap();
        const auto restored = co_await guarded(ticket, std::move(restoring));
        if (!restored)
            co_return;
    }
    // Signed out after the restore: tell a missing token from a store that cannot be read.
    if (auth.stateKind() == AuthState::Kind::Unauthenticated) {
        auto checking = checkSecureStore();
        const auto checked = co_await guarded(ticket, std::move(checking));
        if (!checked)
            co_return;
    }
    m_restoring = false;
}

void RootViewModel::retryService()
{
    if (m_content != Content::Unreachable || m_checkingService)
        return;
    detached(keepTrying(m_retries.next(), true));
}

void RootViewModel::networkChanged()
{
    retryService();
}

void RootViewModel::signInWithAnotherAccount()
{
    if (m_content != Content::Unreachable)
        return;
    m_anotherAccount = true;
    // A check of the kept session still on its way must not decide the sign-in that follows.
    m_container.authManager().stopSessionCheck();
    updateContent();
}

namespace {

/// The pause before the next check of a kept session: doubling from two seconds, then steady.
std::chrono::milliseconds serviceRetryDelay(int failedChecks)
{
    const std::chrono::milliseconds delay(qint64(2000) << std::min(failedChecks, 8));
    return std::min(delay, RootViewModel::maxServiceRetryDelay);
}

} // namespace

QCoro::Task<> RootViewModel::keepTrying(Ticket ticket, bool now)
{
    for (int failed = 0;; ++failed) {
        if (!now || failed > 0) {
            auto pause = m_retrySleep(serviceRetryDelay(failed));
            const auto paused = co_await guarded(ticket, std::move(pause));
            if (!paused)
                co_return;
        }
        if (m_content != Content::Unreachable)
            co_return;
        if (m_checkingService)
            continue; // a check started by Retry or the network is on its way; wait for the next turn
        setCheckingService(true);
        // Held by the gate's lifetime rather than this loop, so the flag always comes down.
        auto confirming = m_container.authManager().bootstrap();
        const auto confirmed = co_await guarded(m_generation.current(), std::move(confirming));
        if (!confirmed)
            co_return;
        setCheckingService(false);
        if (!ticket.isCurrent() || m_content != Content::Unreachable)
            co_return;
    }
}

void RootViewModel::setCheckingService(bool checking)
{
    if (checking == m_checkingService)
        return;
    m_checkingService = checking;
    Q_EMIT checkingServiceChanged();
}

QCoro::Task<> RootViewModel::checkSecureStore()
{
    const Ticket ticket = m_generation.current();
    bool unavailable = false;
    try {
        const QString key = AuthManager::accessTokenKey;
        auto reading = m_container.secureStore().read(key);
        const auto read = co_await guarded(ticket, std::move(reading));
        if (!read)
            co_return;
    } catch (...) {
        unavailable = true;
    }
    setSecureStoreUnavailable(unavailable);
}

void RootViewModel::setSecureStoreUnavailable(bool unavailable)
{
    if (unavailable == m_secureStoreUnavailable)
        return;
    m_secureStoreUnavailable = unavailable;
    Q_EMIT secureStoreUnavailableChanged();
}

void RootViewModel::onUpdateStateChanged()
{
    if (m_update.stateKind() == AppUpdateState::Kind::OptionalUpdate && !m_update.optionalDismissed())
        m_showOptionalUpdateRequested = true;
    Q_EMIT updateChanged();
    updateContent();
    refreshSheet();
}

bool RootViewModel::showOptionalUpdate() const
{
    return m_content == Content::Main && m_showOptionalUpdateRequested && !m_update.optionalDismissed()
        && m_update.stateKind() == AppUpdateState::Kind::OptionalUpdate;
}

void RootViewModel::refreshSheet()
{
    const bool shown = showOptionalUpdate();
    if (shown == m_sheetShown)
        return;
    m_sheetShown = shown;
    Q_EMIT showOptionalUpdateChanged();
}

void RootViewModel::setOptionalUpdatePresented(bool presented)
{
    m_showOptionalUpdateRequested = presented;
    if (!presented)
        m_update.setOptionalDismissed(true);
    refreshSheet();
}

void RootViewModel::later()
{
    m_update.setOptionalDismissed(true);
    m_showOptionalUpdateRequested = false;
    refreshSheet();
}

void RootViewModel::openUpdate()
{
    const std::optional<AppUpdateInfo>& info = m_update.state().info();
    if (!info || !info->downloadUrl)
        return;
    const QString address = info->downloadUrl->trimmed();
    if (address.isEmpty())
        return;
    // Only a web address is handed to the desktop; anything else is ignored.
    UrlOpener::instance()->open(address);
}

namespace {

/// The update of the current state as the screens show it; nothing without one.
AppUpdatePresentation presentationOf(const AppUpdateViewModel& update)
{
    const std::optional<AppUpdateInfo>& info = update.state().info();
    return info ? AppUpdatePresentation::of(*info) : AppUpdatePresentation {};
}

} // namespace

QString RootViewModel::updateVersionText() const { return presentationOf(m_update).versionText; }
bool RootViewModel::updateHasReleaseNotes() const { return presentationOf(m_update).hasReleaseNotes; }
QString RootViewModel::updateReleaseNotesTitle() const { return presentationOf(m_update).releaseNotesTitle; }
QString RootViewModel::updateReleaseNotesContent() const { return presentationOf(m_update).releaseNotesContent; }
bool RootViewModel::updateCanUpdate() const { return presentationOf(m_update).canUpdate; }

void RootViewModel::handleScenePhase(ScenePhaseSource::Phase phase)
{
    switch (phase) {
    case ScenePhaseSource::Phase::Active:
        // Does nothing unless signed in.
        detached(m_container.authManager().refreshIfNeeded());
        break;
    case ScenePhaseSource::Phase::Background:
        detached(flushTracker());
        break;
    case ScenePhaseSource::Phase::Inactive:
        break;
    }
}

QCoro::Task<> RootViewModel::flushTracker()
{
    const Ticket ticket = m_generation.current();
    ++m_backgroundWork;
    auto flushing = m_container.engagementTracker().endSession();
    const auto flushed = co_await guarded(ticket, std::move(flushing));
    if (!flushed)
        co_return;
    --m_backgroundWork;
    Q_EMIT backgroundWorkFinished();
}

void RootViewModel::finishBackgroundWork(std::chrono::milliseconds limit)
{
    detached(flushTracker());
    const QDeadlineTimer deadline(limit);
    while (m_backgroundWork > 0 && !deadline.hasExpired()) {
        QEventLoop loop;
        connect(this, &RootViewModel::backgroundWorkFinished, &loop, &QEventLoop::quit);
        QTimer::singleShot(std::max<qint64>(1, deadline.remainingTime()), &loop, &QEventLoop::quit);
        loop.exec();
    }
}

} // namespace morvi
