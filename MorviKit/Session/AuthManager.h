#pragma once

// The signed-in state of the app: restores a session from the secure store at start, signs in and
// out, refreshes the token pair for every caller that needs it (one refresh at a time), and keeps
// the signed-in user and the avatar the user has just picked.
//
// Confined to the main thread; the event loop is the only serialisation, so every `co_await` is a
// point where another operation may have run. Each operation remembers the session generation it
// started in and drops its results when a sign-in or sign-out moved it on meanwhile, and checks
// that the manager still exists after every suspension.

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

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace morvi {

class UserDefaults;

namespace detail {

/// Coroutines suspended until someone hands them a value; they are resumed in the order in which
/// they parked. `park()` must be awaited at once, with no suspension point in between.
template <typename T>
class ParkingQueue {
    struct Slot {
        std::optional<T> value;
        std::coroutine_handle<> handle;
    };

public:
    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<Slot> slot) : m_slot(std::move(slot)) { }
        bool await_ready() const noexcept { return m_slot->value.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) noexcept { m_slot->handle = handle; }
        T await_resume() { return std::move(*m_slot->value); }

    private:
        std::shared_ptr<Slot> m_slot;
    };

    [[nodiscard]] Awaiter park()
    {
        auto slot = std::make_shared<Slot>();
        m_slots.append(slot);
        return Awaiter(std::move(slot));
    }

    qsizetype size() const { return m_slots.size(); }

    /// Empties the queue first, so a resumed coroutine that parks again waits for the next round.
    void resumeAll(const T& value)
    {
        const QList<std::shared_ptr<Slot>> waiting = std::exchange(m_slots, {});
        for (const auto& slot : waiting)
            hand(slot, value);
    }

    /// False when nobody is waiting.
    bool resumeFirst(const T& value)
    {
        if (m_slots.isEmpty())
            return false;
        hand(m_slots.takeFirst(), value);
        return true;
    }

private:
    static void hand(const std::shared_ptr<Slot>& slot, const T& value)
    {
        slot->value = value;
        if (const std::coroutine_handle<> handle = std::exchange(slot->handle, {}))
            handle.resume();
    }

    QList<std::shared_ptr<Slot>> m_slots;
};

} // namespace detail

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

    /// True only when a new token pair was obtained and stored. Callers arriving while a refresh
    /// runs wait for it and get its answer. Never throws.
    ///
    /// A refresh the service refuses (400, 401) or a missing refresh token ends the session: both
    /// tokens are deleted and the state becomes unauthenticated, so a dead refresh token is never
    /// sent again. A refresh that fails for any other reason (network, 5xx, 429, an unreadable
    /// store) changes nothing.
    QCoro::Task<bool> refreshTokens() override;

    /// Restores the session from the stored access token. Never throws. A session that cannot be
    /// confirmed for now (no network, service errors, an unreadable store) ends unauthenticated
    /// with the stored tokens kept, so the next start can restore it.
    QCoro::Task<void> bootstrap();

    /// Throws APIError of either request or KeychainError of the token store; a sign-in overtaken
    /// by a sign-out or another sign-in fails with unauthorized and does not take effect.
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

    /// Tells the service, then deletes both tokens and the persist flag. Never throws.
    QCoro::Task<void> logout();

    bool isRefreshing() const { return m_refreshing; }
    qsizetype parkedRefreshCount() const { return m_refreshWaiters.size(); }

Q_SIGNALS:
    /// Only when the state changes under AuthState equality.
    void stateChanged();
    /// Whenever the stored user differs in any field, or appears or goes.
    void currentUserChanged();
    void avatarPreviewDataChanged();

private:
    enum class RefreshOutcome {
        Refreshed,   // a new pair is stored and in memory
        Rejected,    // the session is over and has been cleared
        Unavailable, // could not refresh now; nothing changed
        Superseded,  // a sign-in or sign-out moved the session on meanwhile; result dropped
    };

    struct Fetched {
        std::optional<User> user;
        bool refused = false; // the service answered 401
    };

    QCoro::Task<RefreshOutcome> refreshSession();
    QCoro::Task<RefreshOutcome> performRefresh(quint64 generation);
    void finishRefresh(RefreshOutcome outcome);

    QCoro::Task<Fetched> fetchCurrentUser();
    QCoro::Task<std::optional<QString>> readToken(QString key);
    QCoro::Task<bool> saveTokens(QString accessToken, QString refreshToken, quint64 generation);
    QCoro::Task<void> clearSession();
    QCoro::Task<void> endSession(quint64 generation);
    void signOutForNow();

    QCoro::Task<void> acquireStore();
    void releaseStore();

    void setState(AuthState state);

    KeychainServiceProtocol& m_keychain;
    APIClientProtocol& m_api;
    UserDefaults& m_defaults;

    AuthState m_state;
    std::optional<QByteArray> m_avatarPreviewData;
    std::optional<QString> m_accessToken;

    bool m_refreshing = false;
    detail::ParkingQueue<RefreshOutcome> m_refreshWaiters;

    // Writes and deletes of the token items run one operation at a time, in the order asked, so
    // a sign-out's deletes can never land before a save that started earlier.
    bool m_storeBusy = false;
    detail::ParkingQueue<bool> m_storeWaiters;

    // Moves on with every sign-in and sign-out.
    quint64 m_generation = 0;

    // Expires first thing in the destructor; coroutines hold a weak reference to it.
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};

} // namespace morvi
