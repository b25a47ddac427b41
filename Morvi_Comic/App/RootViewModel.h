#pragma once

// The root gate: what the one window shows. While the session is unknown it shows "Loading..." and
// restores the session once; signed out, the account flow; signed in, the main interface, unless
// a forced update blocks it. The account flow can hold the gate while it still has something to
// show (recovery codes) even after the session became signed in.
//
// A stored session the service could not confirm (it failed or could not be reached) is neither
// signed in nor signed out: the gate says it cannot reach the service, keeps the session, asks
// again by itself after growing pauses (at most maxServiceRetryDelay apart), at once on Retry and
// when the network comes back, and opens the main interface as soon as the session holds. The
// reader may sign in with another account from there instead.
//
// Once the main interface shows, the gate runs the once-per-process update check and offers an
// optional update in a sheet until the reader puts it off. It also follows the scene phase:
// becoming active refreshes the signed-in user, going to the background sends queued reading
// events at once.

#include "MorviKit/Core/Guard.h"
#include "MorviKit/Core/Sleeps.h"
#include "Morvi_Comic/App/AppRouter.h"
#include "Morvi_Comic/Common/ScenePhase.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <chrono>

Q_MOC_INCLUDE("Morvi_Comic/Account/AccountServices.h")
Q_MOC_INCLUDE("Morvi_Comic/App/AppRouter.h")

namespace morvi {

class AccountServices;
class AppContext;
class AppUpdateViewModel;
class AuthManager;
class DependencyContainer;
class LocaleManager;
class ThemeManager;

class RootViewModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the app")
    Q_PROPERTY(Content content READ content NOTIFY contentChanged FINAL)
    Q_PROPERTY(morvi::AppRouter* router READ router NOTIFY routerChanged FINAL)
    /// The main interface may be built ahead, not shown: a kept session is being confirmed.
    Q_PROPERTY(bool mainAhead READ mainAhead NOTIFY mainAheadChanged FINAL)
    Q_PROPERTY(bool showOptionalUpdate READ showOptionalUpdate NOTIFY showOptionalUpdateChanged FINAL)
    Q_PROPERTY(bool secureStoreUnavailable READ secureStoreUnavailable NOTIFY secureStoreUnavailableChanged FINAL)
    /// The kept session is being confirmed with the service right now (the Unreachable screen).
    Q_PROPERTY(bool checkingService READ checkingService NOTIFY checkingServiceChanged FINAL)
    // The update on offer or forced, as the update screens show it.
    Q_PROPERTY(QString updateVersionText READ updateVersionText NOTIFY updateChanged FINAL)
    Q_PROPERTY(bool updateHasReleaseNotes READ updateHasReleaseNotes NOTIFY updateChanged FINAL)
    Q_PROPERTY(QString updateReleaseNotesTitle READ updateReleaseNotesTitle NOTIFY updateChanged FINAL)
    Q_PROPERTY(QString updateReleaseNotesContent READ updateReleaseNotesContent NOTIFY updateChanged FINAL)
    Q_PROPERTY(bool updateCanUpdate READ updateCanUpdate NOTIFY updateChanged FINAL)
    /// What the account flow works with: the session, the client and this gate's hold.
    Q_PROPERTY(morvi::AccountServices* accountServices READ accountServices CONSTANT FINAL)

public:
    enum class Content { Loading, AccountFlow, Main, UpdateRequired, Unreachable };
    Q_ENUM(Content)

    RootViewModel(DependencyContainer& container, ThemeManager& themeManager, LocaleManager& localeManager,
        AppUpdateViewModel& appUpdateViewModel, AppContext& appContext, QObject* parent = nullptr);
    ~RootViewModel() override;

    Content content() const { return m_content; }
    /// The main interface's router; a new one each time the main interface is shown anew, none
    /// before it is first shown or built ahead.
    AppRouter* router() const { return m_router; }
    /// While a session the last run kept is being confirmed, the main interface can be built
    /// hidden, with a router of its own that nothing has touched, so it shows at once if the
    /// session holds and is dropped if it does not.
    /// Its screens start their loads only when they appear, so nothing is asked of the service
    /// before the session is confirmed. False again once anything is shown.
    bool mainAhead() const { return m_mainAhead; }

    /// Restores the stored session once (the loading screen calls it when it shows).
    Q_INVOKABLE void start();
    /// Asks the secure store again after it was unavailable.
    Q_INVOKABLE void retrySecureStore();
    /// The desktop's secret store could not be read: nothing can keep a session, and nothing
    /// falls back to storing tokens in the clear.
    bool secureStoreUnavailable() const { return m_secureStoreUnavailable; }

    /// The longest pause between two checks of a kept session while the service cannot be reached.
    static constexpr std::chrono::milliseconds maxServiceRetryDelay { 30000 };
    bool checkingService() const { return m_checkingService; }
    /// "Retry" on the Unreachable screen: asks the service now (nothing while a check runs).
    Q_INVOKABLE void retryService();
    /// The network came back or changed: a session waiting for the service is checked at once.
    void networkChanged();
    /// "Sign in with another account": the account flow instead of waiting; the kept session
    /// stays stored until someone signs in.
    Q_INVOKABLE void signInWithAnotherAccount();
    /// How the pauses between checks pass (tests hand in their own).
    void setRetrySleep(SleepFunction sleep) { m_retrySleep = std::move(sleep); }

    // The optional-update sheet.
    bool showOptionalUpdate() const;
    /// The sheet's presentation as the window reports it: closing it by a swipe puts the update off.
    Q_INVOKABLE void setOptionalUpdatePresented(bool presented);
    /// "Later": puts the update off until the next launch and closes the sheet.
    Q_INVOKABLE void later();
    /// "Update", in both update screens: opens the download address when it is a web address.
    Q_INVOKABLE void openUpdate();

    QString updateVersionText() const;
    bool updateHasReleaseNotes() const;
    QString updateReleaseNotesTitle() const;
    QString updateReleaseNotesContent() const;
    bool updateCanUpdate() const;

    /// The scene phase moved on.
    void handleScenePhase(ScenePhaseSource::Phase phase);
    /// For quitting: sends what is queued and waits for all background work, at most `limit`.
    void finishBackgroundWork(std::chrono::milliseconds limit);
    int backgroundWorkInFlight() const { return m_backgroundWork; }

    AccountServices* accountServices() const { return m_accountServices; }

Q_SIGNALS:
    void contentChanged();
    void routerChanged();
    void mainAheadChanged();
    void showOptionalUpdateChanged();
    void updateChanged();
    void secureStoreUnavailableChanged();
    void backgroundWorkFinished();
    void checkingServiceChanged();

private:
    void updateContent();
    void prepareMainAhead();
    void onUpdateStateChanged();
    void setShowOptionalUpdate(bool show);
    void setSecureStoreUnavailable(bool unavailable);
    void refreshSheet();
    QCoro::Task<> restore();
    QCoro::Task<> checkSecureStore();
    QCoro::Task<> flushTracker();
    /// Checks the kept session until the gate shows something else: at once when `now`, otherwise
    /// after a pause that grows with each failed check.
    QCoro::Task<> keepTrying(Ticket ticket, bool now);
    void setCheckingService(bool checking);

    DependencyContainer& m_container;
    ThemeManager& m_themeManager;
    LocaleManager& m_localeManager;
    AppUpdateViewModel& m_update;
    AppContext& m_appContext;
    Content m_content = Content::Loading;
    QPointer<AppRouter> m_router;
    bool m_restoreStarted = false;
    bool m_mainAhead = false;
    bool m_showOptionalUpdateRequested = false; // asked for; dismissal decides whether it shows
    bool m_sheetShown = false;
    bool m_restoring = false;
    bool m_secureStoreUnavailable = false;
    bool m_checkingService = false;
    bool m_anotherAccount = false; // the reader left the Unreachable screen for the account flow
    int m_backgroundWork = 0;
    AccountServices* m_accountServices = nullptr; // a child
    SleepFunction m_retrySleep = ownedSleeps();
    Generation m_retries; // the running retry loop; moved on by Retry and by leaving the screen
    Generation m_generation;
};

} // namespace morvi
