#pragma once

// The signed-in state of the app: restores a session from the secure store at start, signs in and
// out, refreshes the token pair for every caller that needs it (one refresh at a time), and keeps
// the signed-in user and the avatar the user has just picked.
//
// Confined to the main thread; the event loop is the only serialisation, so every `co_await` is a
// point where another operation may have run. Every sign-in, sign-out and end of a session moves
// the generation on; an operation awaits through `guarded` and drops its result once that
// happened or the manager is gone.
//
// Each sign-in is a numbered session. A request is refreshed and retried only inside the session
// it was sent in: once that session is over (signed out, refused, another sign-in), its 401 ends
// as unauthorized and nothing is sent again, so one reader's request never goes out with another
// reader's token.

#include "MorviKit/Core/Guard.h"
#include "MorviKit/Core/WaitQueue.h"
#include "MorviKit/Networking/APIClientProtocol.h"
#include "MorviKit/Networking/TokenProvider.h"
#include "MorviKit/Records/Auth.h"
#include "MorviKit/Records/Users.h"
#include "MorviKit/Session/AuthState.h"
#include "MorviKit/Session/KeychainServiceProtocol.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace morvi {

class UserDefaults;

class AuthManager final : public QObject, public TokenProvider {
    Q_OBJECT
    Q_PROPERTY(morvi::AuthState::Kind state READ stateKind NOTIFY stateChanged)
    Q_PROPERTY(bool isAuthenticated READ isAuthenticated NOTIFY stateChanged)
    Q_PROPERTY(QString currentUserId READ currentUserId NOTIFY currentUserChanged)
    Q_PROPERTY(QString currentUserDisplayName READ currentUserDisplayName NOTIFY currentUserChanged)
    Q_PROPERTY(QString currentUserUsername READ currentUserUsername NOTIFY currentUserChanged)
    Q_PROPERTY(QString currentUserBio READ currentUserBio NOTIFY currentUserChanged)
    Q_PROPERTY(QString currentUserAvatarUrl READ currentUserAvatarUrl NOTIFY currentUserChanged)
    Q_PROPERTY(bool hasAvatarPreview READ hasAvatarPreview NOTIFY avatarPreviewDataChanged)
    Q_PROPERTY(QByteArray avatarPreviewData READ avatarPreviewBytes NOTIFY avatarPreviewDataChanged)
    Q_PROPERTY(bool sessionKept READ sessionKept NOTIFY sessionKeptChanged)

public:
    static inline const QString persistKey = QStringLiteral("persist_session");
    static inline const QString accessTokenKey = QStringLiteral("access_token");
    static inline const QString refreshTokenKey = QStringLiteral("refresh_token");

    /// All three must outlive the manager.
    AuthManager(KeychainServiceProtocol& keychain, APIClientProtocol& apiClient, UserDefaults& userDefaults,
        QObject* parent = nullptr);
    ~AuthManager() override;

    const AuthState& state() const { return m_state; }
    AuthState::Kind stateKind() const { return m_state.kind(); }
    bool isAuthenticated() const { return m_state.isAuthenticated(); }
    const std::optional<User>& currentUser() const { return m_state.user(); }
    QString currentUserId() const { return currentUser() ? currentUser()->id : QString(); }
    QString currentUserDisplayName() const { return currentUser() ? currentUser()->displayName : QString(); }
    QString currentUserUsername() const { return currentUser() ? currentUser()->username : QString(); }
    QString currentUserBio() const { return currentUser() ? currentUser()->bio : QString(); }
    QString currentUserAvatarUrl() const { return currentUser() ? currentUser()->avatarUrl : QString(); }

    const std::optional<QByteArray>& avatarPreviewData() const { return m_avatarPreviewData; }
    bool hasAvatarPreview() const { return m_avatarPreviewData.has_value(); }
    QByteArray avatarPreviewBytes() const { return m_avatarPreviewData.value_or(QByteArray()); }

    /// The token held in memory; the secure store is not read.
    QCoro::Task<std::optional<QString>> accessToken() override;

    /// True only when a new token pair was obtained and stored for the session that is signed in
    /// now. Callers arriving while a refresh runs wait for it and get its answer. Never throws.
    /// Without a session it answers false and changes nothing.
    ///
    /// A refresh the service refuses (400, 401, 403) or a missing refresh token ends the session
    /// for good: both tokens are deleted and the state becomes unauthenticated, so a dead refresh
    /// token is never sent again. A refresh that fails for any other reason (network, 5xx, 429, an
    /// unreadable store) changes nothing.
    QCoro::Task<bool> refreshTokens() override;

    QCoro::Task<std::optional<SessionToken>> sessionToken() override;
    /// Nothing that needs a session is sent without one.
    bool sendsWithoutSession() const override { return false; }

    /// Nothing when the request was sent without a token or in a session that is over (or is
    /// being signed out); the session's newer token when it was refreshed since the request went
    /// out; otherwise the token of one refresh shared by every caller. A refresh that could not be
    /// had for now (network, 5xx, 429, an unreadable store) throws why: the session goes on, and
    /// the request failed as the service or the network did, not as unauthorized.
    QCoro::Task<std::optional<QString>> tokenAfterUnauthorized(std::optional<SessionToken> sent) override;

    /// Restores the session from the stored access token. Never throws. A session that cannot be
    /// confirmed for now (no network, service errors, an unreadable store) ends unauthenticated
    /// with the stored tokens kept, so the next start can restore it.
    QCoro::Task<void> bootstrap();

    /// Throws APIError of either request or KeychainError of the token store; a sign-in overtaken
    /// by a sign-out or another sign-in fails with unauthorized and does not take effect.
    ///
    /// The user is fetched with the new token before anything is stored: when that fails nothing
    /// is kept and the fetch's error is thrown, an unauthorized answer as serverError (the
    /// credentials were accepted, so telling the user they were wrong would be false).
    QCoro::Task<User> login(QString username, QString password, bool persist);

    /// Stores nothing and leaves the state alone; the caller signs in afterwards.
    QCoro::Task<RegisterData> registerAccount(QString username, QString password, QString displayName);

    /// Re-reads the signed-in user. Never throws; does nothing unless authenticated.
    QCoro::Task<void> refreshIfNeeded();

    /// The same user (by id) is replaced without telling observers of the state; anyone else
    /// becomes the signed-in user.
    void updateUser(const User& user);

    void setAvatarPreviewData(std::optional<QByteArray> data);
    Q_INVOKABLE void clearAvatarPreviewData() { setAvatarPreviewData(std::nullopt); }

    /// The reader chose to sign in afresh rather than wait for a kept session: a restore still
    /// on its way (bootstrap) ends without effect whatever the service answers it, so it neither
    /// opens the kept account nor ends the sign-in the reader starts next. The kept tokens stay
    /// stored until someone signs in. Does nothing while signed in.
    void stopSessionCheck();

    /// Tells the service, then deletes both tokens and the persist flag. Never throws. From the
    /// moment it begins no refresh starts or saves, and requests answered 401 fail as unauthorized.
    QCoro::Task<void> logout();

    bool isRefreshing() const { return m_flight != nullptr; }
    /// The session signed in now was restored from the secure store at start, not signed in
    /// afresh.
    bool isRestoredSession() const { return m_restoredSession; }
    /// Signed out for now only: a stored session could not be confirmed because the service or
    /// the network failed, and its tokens are kept; bootstrap() again may well restore it. False
    /// once anyone is signed in and once a session ends for good.
    bool sessionKept() const { return m_sessionKept; }
    qsizetype parkedRefreshCount() const { return m_flight ? m_flight->waiters.size() : 0; }

Q_SIGNALS:
    /// Only when the state changes under AuthState equality.
    void stateChanged();
    /// Whenever the stored user differs in any field, or appears or goes.
    void currentUserChanged();
    void avatarPreviewDataChanged();
    /// The session ended for good (sign-out, a refused refresh) or someone other than the last
    /// signed-in user signed in: what was kept for the earlier user must go. Not emitted when the
    /// session is only signed out for now with its tokens kept (an outage).
    void sessionOwnerChanged();
    void sessionKeptChanged();

private:
    enum class RefreshOutcome {
        Refreshed,   // a new pair is stored and in memory
        Rejected,    // the session is over and has been cleared
        Unavailable, // could not refresh now; nothing changed
        Superseded,  // the session ended or was replaced meanwhile; result dropped
    };

    struct Session {
        quint64 id = 0;
        QString accessToken;
    };

    // One refresh on the network for one session, and the callers waiting for it.
    struct RefreshFlight {
        quint64 session = 0;
        WaitQueue<RefreshOutcome> waiters;
    };

    QCoro::Task<RefreshOutcome> refreshSession(quint64 session);
    QCoro::Task<RefreshOutcome> performRefresh();
    void finishFlight(const std::shared_ptr<RefreshFlight>& flight, RefreshOutcome outcome);

    /// Ends the session in memory and moves the generation on: every running operation drops its
    /// result and every caller waiting for a refresh is answered at once.
    Ticket newEpoch();
    void installSession(const QString& accessToken);
    void becomeAuthenticated(const User& user);

    QCoro::Task<bool> saveTokens(QString accessToken, QString refreshToken, Ticket ticket);
    QCoro::Task<void> clearSession();
    QCoro::Task<void> endForGood();
    void signOutForNow();

    QCoro::Task<bool> acquireStore();
    void releaseStore();

    void setState(AuthState state);
    void setSessionKept(bool kept);

    KeychainServiceProtocol& m_keychain;
    APIClientProtocol& m_api;
    UserDefaults& m_defaults;

    AuthState m_state;
    std::optional<QByteArray> m_avatarPreviewData;

    std::optional<Session> m_session; // absent: no session in memory
    quint64 m_lastSessionId = 0;
    // The user of the last signed-in state, kept while signed out for now, so that a sign-in can
    // tell whether someone else came.
    QString m_lastUserId;
    bool m_restoredSession = false;
    bool m_sessionKept = false;

    std::shared_ptr<RefreshFlight> m_flight;
    // Why the last refresh could not be had for now (the service failing, the network down), for
    // the requests that were waiting on it: they fail with that, not as a session that ended.
    std::optional<APIError> m_refreshFailure;

    // Writes and deletes of the token items run one operation at a time, in the order asked, so
    // a sign-out's deletes can never land before a save that started earlier.
    bool m_storeBusy = false;
    WaitQueue<bool> m_storeWaiters;

    // Moves on with every sign-in and every end of a session.
    Generation m_generation;
    // Never moves: for work that must only not outlive the manager (holding the store).
    Generation m_lifetime;
};

} // namespace morvi
