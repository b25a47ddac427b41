#include "MorviKit/Session/AuthManager.h"

#include "MorviKit/Core/AppConfiguration.h"
#include "MorviKit/Core/UserDefaults.h"

#include <exception>

// Every request argument is built in a named local before its co_await: GCC 12 destroys a braced
// temporary that is converted to a coroutine's parameter inside a co_await expression twice.

namespace morvi {

namespace {

bool sameUser(const std::optional<User>& a, const std::optional<User>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    return a->id == b->id && a->displayName == b->displayName && a->username == b->username && a->bio == b->bio
        && a->avatarUrl == b->avatarUrl && a->createdAt == b->createdAt;
}

// The service saying no to this refresh token. 403 would belong here too, but the client reports
// it as serverError, indistinguishable from an outage, so it keeps the tokens like one.
bool isRefusal(const APIError& error)
{
    return error.kind() == APIError::Kind::BadRequest || error.kind() == APIError::Kind::Unauthorized;
}

} // namespace

AuthManager::AuthManager(KeychainServiceProtocol& keychain, APIClientProtocol& apiClient, UserDefaults& userDefaults,
    QObject* parent)
    : QObject(parent)
    , m_keychain(keychain)
    , m_api(apiClient)
    , m_defaults(userDefaults)
{
}

AuthManager::~AuthManager()
{
    // Parked callers must not wait forever. Every coroutine of ours checks the lifetime before
    // touching members again, so they all stop here; outside callers only get the answer.
    m_lifetime.reset();
    m_refreshing = false;
    m_refreshWaiters.resumeAll(RefreshOutcome::Superseded);
    m_storeWaiters.resumeAll(false);
}

// ---- state --------------------------------------------------------------------------------------

void AuthManager::setState(AuthState state)
{
    const bool stateChanges = !(state == m_state);
    const bool userChanges = !sameUser(state.user(), m_state.user());
    m_state = std::move(state);
    if (stateChanges)
        Q_EMIT stateChanged();
    if (userChanges)
        Q_EMIT currentUserChanged();
}

void AuthManager::updateUser(const User& user)
{
    setState(AuthState::authenticated(user));
}

void AuthManager::setAvatarPreviewData(std::optional<QByteArray> data)
{
    if (data == m_avatarPreviewData)
        return;
    m_avatarPreviewData = std::move(data);
    Q_EMIT avatarPreviewDataChanged();
}

// ---- token store --------------------------------------------------------------------------------

QCoro::Task<void> AuthManager::acquireStore()
{
    if (!m_storeBusy) {
        m_storeBusy = true;
        co_return;
    }
    // The holder hands the store over in releaseStore(), so the flag stays set meanwhile.
    co_await m_storeWaiters.park();
}

void AuthManager::releaseStore()
{
    if (!m_storeWaiters.resumeFirst(true))
        m_storeBusy = false;
}

QCoro::Task<std::optional<QString>> AuthManager::readToken(QString key)
{
    const std::optional<QByteArray> bytes = co_await m_keychain.read(std::move(key));
    // Strictly checked: a lenient decoder would turn broken bytes into replacement characters
    // and send a token the service never issued.
    if (!bytes || bytes->isEmpty() || !isValidUtf8(*bytes))
        co_return std::nullopt;
    co_return QString::fromUtf8(*bytes);
}

QCoro::Task<bool> AuthManager::saveTokens(QString accessToken, QString refreshToken, quint64 generation)
{
    const std::weak_ptr<int> alive = m_lifetime;
    co_await acquireStore();
    if (alive.expired())
        co_return false;
    if (m_generation != generation) {
        releaseStore();
        co_return false;
    }
    std::exception_ptr failure;
    try {
        const QByteArray accessBytes = accessToken.toUtf8();
        const QByteArray refreshBytes = refreshToken.toUtf8();
        co_await m_keychain.save(accessTokenKey, accessBytes);
        co_await m_keychain.save(refreshTokenKey, refreshBytes);
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive.expired())
        co_return false;
    releaseStore();
    if (failure)
        std::rethrow_exception(failure);
    // A sign-out that began during the save deletes these right after; they must not be used.
    co_return m_generation == generation;
}

QCoro::Task<void> AuthManager::clearSession()
{
    const std::weak_ptr<int> alive = m_lifetime;
    co_await acquireStore();
    if (alive.expired())
        co_return;
    const QString keys[] = { accessTokenKey, refreshTokenKey };
    for (const QString& key : keys) {
        try {
            co_await m_keychain.remove(key);
        } catch (...) {
            // Signing out goes on regardless; a token left behind is found again by the next
            // start and rejected by the service.
        }
        if (alive.expired())
            co_return;
    }
    m_defaults.remove(persistKey);
    releaseStore();
}

// ---- refresh ------------------------------------------------------------------------------------

QCoro::Task<std::optional<QString>> AuthManager::accessToken()
{
    // A copy: QCoro 0.8 moves from a named lvalue given to co_return, which would empty the member.
    std::optional<QString> token = m_accessToken;
    co_return token;
}

QCoro::Task<bool> AuthManager::refreshTokens()
{
    co_return co_await refreshSession() == RefreshOutcome::Refreshed;
}

QCoro::Task<AuthManager::RefreshOutcome> AuthManager::refreshSession()
{
    if (m_refreshing) {
        // The test above and parking here happen with no suspension in between, so a caller
        // either starts the one refresh or waits for it, never both or neither.
        co_return co_await m_refreshWaiters.park();
    }
    m_refreshing = true;

    const std::weak_ptr<int> alive = m_lifetime;
    RefreshOutcome outcome = RefreshOutcome::Unavailable;
    try {
        outcome = co_await performRefresh(m_generation);
    } catch (...) {
        // Whatever broke, the flag must come down and the parked callers must get an answer,
        // or every later refresh would wait forever.
        outcome = RefreshOutcome::Unavailable;
    }
    if (alive.expired())
        co_return RefreshOutcome::Superseded;
    finishRefresh(outcome);
    co_return outcome;
}

void AuthManager::finishRefresh(RefreshOutcome outcome)
{
    m_refreshing = false;
    m_refreshWaiters.resumeAll(outcome);
}

QCoro::Task<AuthManager::RefreshOutcome> AuthManager::performRefresh(quint64 generation)
{
    const std::weak_ptr<int> alive = m_lifetime;

    std::optional<QString> refreshToken;
    try {
        refreshToken = co_await readToken(refreshTokenKey);
    } catch (const KeychainError&) {
        // A store that cannot be read now is not an empty one: keep everything.
        co_return RefreshOutcome::Unavailable;
    }
    if (alive.expired() || m_generation != generation)
        co_return RefreshOutcome::Superseded;
    if (!refreshToken) {
        co_await endSession(generation);
        co_return RefreshOutcome::Rejected;
    }

    std::optional<RefreshTokenData> pair;
    bool refused = false;
    try {
        APIEndpoint endpoint = APIEndpoint::RefreshToken { *refreshToken };
        pair = co_await m_api.request<RefreshTokenData>(std::move(endpoint));
    } catch (const APIError& error) {
        refused = isRefusal(error);
    }
    if (alive.expired() || m_generation != generation)
        co_return RefreshOutcome::Superseded;
    if (!pair) {
        if (!refused)
            co_return RefreshOutcome::Unavailable;
        co_await endSession(generation);
        co_return RefreshOutcome::Rejected;
    }

    bool saved = false;
    try {
        saved = co_await saveTokens(pair->accessToken, pair->refreshToken, generation);
    } catch (const KeychainError&) {
        co_return RefreshOutcome::Unavailable;
    }
    if (alive.expired() || !saved)
        co_return RefreshOutcome::Superseded;
    m_accessToken = pair->accessToken;
    co_return RefreshOutcome::Refreshed;
}

// ---- sign-in and sign-out -----------------------------------------------------------------------

QCoro::Task<AuthManager::Fetched> AuthManager::fetchCurrentUser()
{
    try {
        APIEndpoint endpoint = APIEndpoint::CurrentUser {};
        User user = co_await m_api.request<User>(std::move(endpoint));
        co_return Fetched { std::move(user), false };
    } catch (const APIError& error) {
        co_return Fetched { std::nullopt, error.kind() == APIError::Kind::Unauthorized };
    } catch (...) {
        co_return Fetched {};
    }
}

void AuthManager::signOutForNow()
{
    m_accessToken.reset();
    clearAvatarPreviewData();
    setState(AuthState::unauthenticated());
}

QCoro::Task<void> AuthManager::endSession(quint64 generation)
{
    if (m_generation != generation)
        co_return;
    const quint64 mine = ++m_generation;
    const std::weak_ptr<int> alive = m_lifetime;
    co_await clearSession();
    if (alive.expired() || m_generation != mine)
        co_return;
    signOutForNow();
}

QCoro::Task<void> AuthManager::bootstrap()
{
    const std::weak_ptr<int> alive = m_lifetime;
    const quint64 generation = m_generation;

    std::optional<QString> token;
    try {
        token = co_await readToken(accessTokenKey);
    } catch (...) {
        // Unreadable is not signed out: stay out for now and delete nothing.
        token = std::nullopt;
    }
    if (alive.expired() || m_generation != generation)
        co_return;
    if (!token) {
        setState(AuthState::unauthenticated());
        co_return;
    }
    m_accessToken = token;

    const Fetched first = co_await fetchCurrentUser();
    if (alive.expired() || m_generation != generation)
        co_return;
    if (first.user) {
        setState(AuthState::authenticated(*first.user));
        co_return;
    }

    const RefreshOutcome outcome = co_await refreshSession();
    if (alive.expired() || m_generation != generation)
        co_return; // a refused refresh has signed out already
    if (outcome == RefreshOutcome::Refreshed) {
        const Fetched second = co_await fetchCurrentUser();
        if (alive.expired() || m_generation != generation)
            co_return;
        if (second.user) {
            setState(AuthState::authenticated(*second.user));
            co_return;
        }
        if (second.refused) {
            // Even a token issued a moment ago is refused: the session is over.
            co_await logout();
            co_return;
        }
    }
    // No network or a failing service: the session may well be fine, so the tokens stay for the
    // next start.
    signOutForNow();
}

QCoro::Task<User> AuthManager::login(QString username, QString password, bool persist)
{
    const std::weak_ptr<int> alive = m_lifetime;
    const quint64 started = m_generation;

    APIEndpoint loginEndpoint = APIEndpoint::Login { std::move(username), std::move(password) };
    const LoginData tokens = co_await m_api.request<LoginData>(std::move(loginEndpoint));
    if (alive.expired() || m_generation != started)
        throw APIError::unauthorized();

    // A new session begins: a refresh still running for the old one must not store its pair.
    const quint64 mine = ++m_generation;
    if (!co_await saveTokens(tokens.accessToken, tokens.refreshToken, mine))
        throw APIError::unauthorized();
    m_accessToken = tokens.accessToken;
    if (persist)
        m_defaults.setValue(persistKey, true);

    APIEndpoint userEndpoint = APIEndpoint::CurrentUser {};
    const User user = co_await m_api.request<User>(std::move(userEndpoint));
    if (alive.expired() || m_generation != mine)
        throw APIError::unauthorized();
    setState(AuthState::authenticated(user));
    co_return user;
}

QCoro::Task<RegisterData> AuthManager::registerAccount(QString username, QString password, QString displayName)
{
    APIEndpoint endpoint = APIEndpoint::Register { std::move(username), std::move(password), std::move(displayName) };
    co_return co_await m_api.request<RegisterData>(std::move(endpoint));
}

QCoro::Task<void> AuthManager::refreshIfNeeded()
{
    if (!m_state.isAuthenticated())
        co_return;
    const std::weak_ptr<int> alive = m_lifetime;
    const quint64 generation = m_generation;

    const Fetched first = co_await fetchCurrentUser();
    if (alive.expired() || m_generation != generation)
        co_return;
    if (first.user) {
        setState(AuthState::authenticated(*first.user));
        co_return;
    }

    const RefreshOutcome outcome = co_await refreshSession();
    if (alive.expired() || m_generation != generation)
        co_return;
    if (outcome == RefreshOutcome::Refreshed) {
        const Fetched second = co_await fetchCurrentUser();
        if (alive.expired() || m_generation != generation)
            co_return;
        if (second.user)
            setState(AuthState::authenticated(*second.user));
        co_return;
    }
    signOutForNow();
}

QCoro::Task<void> AuthManager::logout()
{
    const std::weak_ptr<int> alive = m_lifetime;
    // Moved on before anything else, so a refresh or sign-in still running drops its result.
    const quint64 mine = ++m_generation;

    std::optional<QString> refreshToken;
    try {
        refreshToken = co_await readToken(refreshTokenKey);
    } catch (...) {
        refreshToken = std::nullopt;
    }
    if (alive.expired())
        co_return;
    if (refreshToken) {
        try {
            APIEndpoint endpoint = APIEndpoint::Logout { *refreshToken };
            co_await m_api.request<EmptyData>(std::move(endpoint));
        } catch (...) {
            // The local sign-out does not depend on the service hearing of it.
        }
        if (alive.expired())
            co_return;
    }
    // A sign-in (or another sign-out) that started meanwhile owns the store and the state now.
    if (m_generation != mine)
        co_return;

    co_await clearSession();
    if (alive.expired() || m_generation != mine)
        co_return;
    signOutForNow();
}

} // namespace morvi
