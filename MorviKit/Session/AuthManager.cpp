#include "MorviKit/Session/AuthManager.h"

#include "MorviKit/Core/AppConfiguration.h"
#include "MorviKit/Core/UserDefaults.h"

#include <exception>

// Every request argument and every awaited task is built in a named local before its co_await:
// GCC 12 destroys a braced temporary that is converted to a coroutine's parameter inside a
// co_await expression twice.
//
// The helpers below take the store and the client by reference instead of reaching them through
// the manager, so that they can finish after the manager is gone without touching it.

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

// The service saying no to this refresh token: the token is dead and must not be sent again.
bool isRefusal(const APIError& error)
{
    switch (error.kind()) {
    case APIError::Kind::BadRequest:
    case APIError::Kind::Unauthorized:
        return true;
    case APIError::Kind::ServerError:
        return error.status() == 403;
    default:
        return false;
    }
}

QCoro::Task<std::optional<QString>> readToken(KeychainServiceProtocol& keychain, QString key)
{
    const std::optional<QByteArray> bytes = co_await keychain.read(std::move(key));
    // Strictly checked: a lenient decoder would turn broken bytes into replacement characters
    // and send a token the service never issued.
    if (!bytes || bytes->isEmpty() || !isValidUtf8(*bytes))
        co_return std::nullopt;
    co_return QString::fromUtf8(*bytes);
}

QCoro::Task<void> writePair(KeychainServiceProtocol& keychain, QByteArray access, QByteArray refresh)
{
    co_await keychain.save(AuthManager::accessTokenKey, access);
    co_await keychain.save(AuthManager::refreshTokenKey, refresh);
}

QCoro::Task<void> removeItem(KeychainServiceProtocol& keychain, QString key)
{
    try {
        co_await keychain.remove(std::move(key));
    } catch (...) {
        // Signing out goes on regardless; a token left behind is found again by the next start
        // and rejected by the service.
    }
}

QCoro::Task<void> removePair(KeychainServiceProtocol& keychain)
{
    QString access = AuthManager::accessTokenKey;
    co_await removeItem(keychain, std::move(access));
    QString refresh = AuthManager::refreshTokenKey;
    co_await removeItem(keychain, std::move(refresh));
}

struct FetchedUser {
    std::optional<User> user;
    std::exception_ptr failure;
};

QCoro::Task<FetchedUser> fetchUser(APIClientProtocol& api, std::optional<QString> bearerToken = std::nullopt)
{
    FetchedUser fetched;
    try {
        APIEndpoint endpoint = APIEndpoint::CurrentUser { std::move(bearerToken) };
        fetched.user = co_await api.request<User>(std::move(endpoint));
    } catch (...) {
        fetched.failure = std::current_exception();
    }
    co_return fetched;
}

bool isUnauthorized(const std::exception_ptr& failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const APIError& error) {
        return error.kind() == APIError::Kind::Unauthorized;
    } catch (...) {
    }
    return false;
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
    // Tickets first, so that every coroutine woken below sees the manager gone and stops; outside
    // callers only get their answer.
    m_generation.invalidate();
    m_lifetime.invalidate();
    if (const std::shared_ptr<RefreshFlight> flight = std::exchange(m_flight, nullptr))
        flight->waiters.resumeAll(RefreshOutcome::Superseded);
    m_storeWaiters.resumeAll(false);
}

// ---- state --------------------------------------------------------------------------------------

void AuthManager::setState(AuthState state)
{
    const bool stateChanges = !(state == m_state);
    const bool userChanges = !sameUser(state.user(), m_state.user());
    m_state = std::move(state);
    if (m_state.kind() != AuthState::Kind::Unauthenticated)
        setSessionKept(false);
    if (stateChanges)
        Q_EMIT stateChanged();
    if (userChanges)
        Q_EMIT currentUserChanged();
}

void AuthManager::setSessionKept(bool kept)
{
    if (kept == m_sessionKept)
        return;
    m_sessionKept = kept;
    Q_EMIT sessionKeptChanged();
}

void AuthManager::becomeAuthenticated(const User& user)
{
    const bool someoneElse = !m_lastUserId.isEmpty() && m_lastUserId != user.id;
    m_lastUserId = user.id;
    if (someoneElse)
        Q_EMIT sessionOwnerChanged();
    setState(AuthState::authenticated(user));
}

void AuthManager::updateUser(const User& user)
{
    becomeAuthenticated(user);
}

void AuthManager::setAvatarPreviewData(std::optional<QByteArray> data)
{
    if (data == m_avatarPreviewData)
        return;
    m_avatarPreviewData = std::move(data);
    Q_EMIT avatarPreviewDataChanged();
}

Ticket AuthManager::newEpoch()
{
    m_session.reset();
    const Ticket ticket = m_generation.next();
    // Callers waiting for a refresh of the session that just ended get their answer now rather
    // than a token of whatever comes next.
    if (const std::shared_ptr<RefreshFlight> flight = std::exchange(m_flight, nullptr))
        flight->waiters.resumeAll(RefreshOutcome::Superseded);
    return ticket;
}

void AuthManager::installSession(const QString& accessToken)
{
    m_session = Session { ++m_lastSessionId, accessToken };
}

void AuthManager::signOutForNow()
{
    if (m_session)
        newEpoch();
    clearAvatarPreviewData();
    // Before the state: whoever follows it sees at once that the session is only waiting.
    setSessionKept(true);
    setState(AuthState::unauthenticated());
}

void AuthManager::stopSessionCheck()
{
    if (m_state.isAuthenticated())
        return;
    // A restore's every step awaits through the generation: moving it on drops whatever the
    // check learns, and the session it installed goes with it.
    newEpoch();
}

// ---- token store --------------------------------------------------------------------------------

QCoro::Task<bool> AuthManager::acquireStore()
{
    if (!m_storeBusy) {
        m_storeBusy = true;
        co_return true;
    }
    // The holder hands the store over in releaseStore(), so the flag stays set meanwhile; the
    // destructor hands out false.
    co_return co_await m_storeWaiters.park();
}

void AuthManager::releaseStore()
{
    if (!m_storeWaiters.resumeFirst(true))
        m_storeBusy = false;
}

QCoro::Task<bool> AuthManager::saveTokens(QString accessToken, QString refreshToken, Ticket ticket)
{
    const Ticket alive = m_lifetime.current();
    auto lock = acquireStore();
    const auto held = co_await guarded(alive, std::move(lock));
    if (!held || !*held)
        co_return false;
    if (!ticket.isCurrent()) {
        releaseStore();
        co_return false;
    }
    std::exception_ptr failure;
    try {
        QByteArray accessBytes = accessToken.toUtf8();
        QByteArray refreshBytes = refreshToken.toUtf8();
        auto write = writePair(m_keychain, std::move(accessBytes), std::move(refreshBytes));
        const auto written = co_await guarded(alive, std::move(write));
        if (!written)
            co_return false;
    } catch (...) {
        failure = std::current_exception();
    }
    releaseStore();
    if (failure)
        std::rethrow_exception(failure);
    // A sign-out that began during the save deletes these right after; they must not be used.
    co_return ticket.isCurrent();
}

QCoro::Task<void> AuthManager::clearSession()
{
    const Ticket alive = m_lifetime.current();
    auto lock = acquireStore();
    const auto held = co_await guarded(alive, std::move(lock));
    if (!held || !*held)
        co_return;
    auto remove = removePair(m_keychain);
    if (!co_await guarded(alive, std::move(remove)))
        co_return;
    m_defaults.remove(persistKey);
    releaseStore();
}

// ---- refresh ------------------------------------------------------------------------------------

QCoro::Task<std::optional<QString>> AuthManager::accessToken()
{
    std::optional<QString> token;
    if (m_session)
        token = m_session->accessToken;
    co_return token;
}

QCoro::Task<std::optional<SessionToken>> AuthManager::sessionToken()
{
    std::optional<SessionToken> token;
    if (m_session)
        token = SessionToken { m_session->id, m_session->accessToken };
    co_return token;
}

QCoro::Task<bool> AuthManager::refreshTokens()
{
    if (!m_session)
        co_return false;
    const Ticket ticket = m_generation.current();
    auto refresh = refreshSession(m_session->id);
    const auto outcome = co_await guarded(ticket, std::move(refresh));
    co_return outcome && *outcome == RefreshOutcome::Refreshed;
}

QCoro::Task<std::optional<QString>> AuthManager::tokenAfterUnauthorized(std::optional<SessionToken> sent)
{
    // Sent in a session that is over, or with no session at all: never resent with whatever
    // session is current now.
    if (!sent || !m_session || m_session->id != sent->session)
        co_return std::nullopt;
    // Refreshed since the request went out: the newer token is the answer, without a second
    // refresh.
    if (m_session->accessToken != sent->token) {
        std::optional<QString> newer = m_session->accessToken;
        co_return newer;
    }
    const Ticket ticket = m_generation.current();
    auto refresh = refreshSession(m_session->id);
    const auto outcome = co_await guarded(ticket, std::move(refresh));
    if (outcome && *outcome == RefreshOutcome::Unavailable && m_session && m_session->id == sent->session) {
        // Still signed in: what failed was the network or the service, and Retry may well work.
        const APIError failure = m_refreshFailure.value_or(
            APIError::networkError(QStringLiteral("The session could not be renewed")));
        throw failure;
    }
    if (!outcome || *outcome != RefreshOutcome::Refreshed || !m_session || m_session->id != sent->session)
        co_return std::nullopt;
    std::optional<QString> token = m_session->accessToken;
    co_return token;
}

QCoro::Task<AuthManager::RefreshOutcome> AuthManager::refreshSession(quint64 session)
{
    if (m_flight && m_flight->session == session) {
        // The test above and parking here happen with no suspension in between, so a caller
        // either starts the one refresh or waits for it, never both or neither.
        const std::shared_ptr<RefreshFlight> flight = m_flight;
        co_return co_await flight->waiters.park();
    }
    // A flight of another session cannot be running: ending a session answers its waiters and
    // drops it.
    const auto flight = std::make_shared<RefreshFlight>();
    flight->session = session;
    m_flight = flight;

    const Ticket ticket = m_generation.current();
    RefreshOutcome outcome = RefreshOutcome::Unavailable;
    try {
        auto perform = performRefresh();
        const auto performed = co_await guarded(ticket, std::move(perform));
        // The session ended meanwhile (and its waiters were answered), or the manager is gone.
        if (!performed)
            co_return RefreshOutcome::Superseded;
        outcome = *performed;
    } catch (...) {
        // Whatever broke, the parked callers must get an answer, or every later refresh of this
        // session would wait forever.
        outcome = RefreshOutcome::Unavailable;
    }
    finishFlight(flight, outcome);
    co_return outcome;
}

void AuthManager::finishFlight(const std::shared_ptr<RefreshFlight>& flight, RefreshOutcome outcome)
{
    if (m_flight != flight)
        return;
    m_flight.reset();
    flight->waiters.resumeAll(outcome);
}

QCoro::Task<AuthManager::RefreshOutcome> AuthManager::performRefresh()
{
    const Ticket ticket = m_generation.current();
    m_refreshFailure.reset();

    std::optional<QString> refreshToken;
    try {
        auto read = readToken(m_keychain, refreshTokenKey);
        const auto token = co_await guarded(ticket, std::move(read));
        if (!token)
            co_return RefreshOutcome::Superseded;
        refreshToken = *token;
    } catch (...) {
        // A store that cannot be read now is not an empty one: keep everything.
        co_return RefreshOutcome::Unavailable;
    }
    if (!refreshToken) {
        co_await endForGood();
        co_return RefreshOutcome::Rejected;
    }

    std::optional<RefreshTokenData> pair;
    bool refused = false;
    try {
        APIEndpoint endpoint = APIEndpoint::RefreshToken { *refreshToken };
        auto request = m_api.request<RefreshTokenData>(std::move(endpoint));
        auto answer = co_await guarded(ticket, std::move(request));
        if (!answer)
            co_return RefreshOutcome::Superseded;
        pair = std::move(*answer);
    } catch (const APIError& error) {
        refused = isRefusal(error);
        if (!refused)
            m_refreshFailure = error;
    } catch (...) {
        refused = false;
    }
    if (!pair) {
        if (!refused)
            co_return RefreshOutcome::Unavailable;
        co_await endForGood();
        co_return RefreshOutcome::Rejected;
    }

    bool saved = false;
    try {
        auto save = saveTokens(pair->accessToken, pair->refreshToken, ticket);
        const auto result = co_await guarded(ticket, std::move(save));
        saved = result && *result;
    } catch (const KeychainError&) {
        co_return RefreshOutcome::Unavailable;
    }
    if (!saved || !ticket.isCurrent() || !m_session)
        co_return RefreshOutcome::Superseded;
    m_session->accessToken = pair->accessToken;
    co_return RefreshOutcome::Refreshed;
}

// ---- sign-in and sign-out -----------------------------------------------------------------------

QCoro::Task<void> AuthManager::endForGood()
{
    const Ticket ticket = newEpoch();
    m_lastUserId.clear();
    setSessionKept(false);
    Q_EMIT sessionOwnerChanged();
    auto clear = clearSession();
    if (!co_await guarded(ticket, std::move(clear)))
        co_return; // a sign-in that started meanwhile owns the state now
    clearAvatarPreviewData();
    setState(AuthState::unauthenticated());
}

QCoro::Task<void> AuthManager::bootstrap()
{
    const Ticket ticket = m_generation.current();

    std::optional<QString> token;
    try {
        auto read = readToken(m_keychain, accessTokenKey);
        const auto stored = co_await guarded(ticket, std::move(read));
        if (!stored)
            co_return;
        token = *stored;
    } catch (...) {
        // Unreadable is not signed out: stay out for now and delete nothing. A session already
        // waiting for the service goes on waiting.
        setState(AuthState::unauthenticated());
        co_return;
    }
    if (!token) {
        setSessionKept(false);
        setState(AuthState::unauthenticated());
        co_return;
    }
    installSession(*token);
    const quint64 session = m_session->id;

    auto fetch = fetchUser(m_api);
    const auto first = co_await guarded(ticket, std::move(fetch));
    if (!first)
        co_return;
    if (first->user) {
        m_restoredSession = true;
        becomeAuthenticated(*first->user);
        co_return;
    }

    auto refresh = refreshSession(session);
    const auto outcome = co_await guarded(ticket, std::move(refresh));
    if (!outcome)
        co_return; // a refused refresh has signed out already
    if (*outcome == RefreshOutcome::Refreshed) {
        auto again = fetchUser(m_api);
        const auto second = co_await guarded(ticket, std::move(again));
        if (!second)
            co_return;
        if (second->user) {
            m_restoredSession = true;
            becomeAuthenticated(*second->user);
            co_return;
        }
        if (isUnauthorized(second->failure)) {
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
    const Ticket started = m_generation.current();

    APIEndpoint loginEndpoint = APIEndpoint::Login { std::move(username), std::move(password) };
    auto request = m_api.request<LoginData>(std::move(loginEndpoint));
    const auto tokens = co_await guarded(started, std::move(request));
    if (!tokens)
        throw APIError::unauthorized();

    // The user comes first, fetched with the new token alone: until it is known nothing is stored
    // and no other request carries that token, so a sign-in that fails half-way leaves nothing
    // behind the error the screen shows, and nothing read under an earlier user goes out with it.
    auto fetch = fetchUser(m_api, tokens->accessToken);
    const auto fetched = co_await guarded(started, std::move(fetch));
    if (!fetched)
        throw APIError::unauthorized();
    if (!fetched->user) {
        // The credentials were accepted: a refused fetch is the service's fault, not a wrong
        // password.
        if (isUnauthorized(fetched->failure))
            throw APIError::serverError();
        std::rethrow_exception(fetched->failure);
    }

    // A new session begins: whatever still runs for the old one drops its result.
    const Ticket mine = newEpoch();
    auto save = saveTokens(tokens->accessToken, tokens->refreshToken, mine);
    const auto saved = co_await guarded(mine, std::move(save));
    if (!saved || !*saved)
        throw APIError::unauthorized();
    installSession(tokens->accessToken);
    if (persist)
        m_defaults.setValue(persistKey, true);
    m_restoredSession = false;
    becomeAuthenticated(*fetched->user);
    co_return *fetched->user;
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
    const Ticket ticket = m_generation.current();

    auto fetch = fetchUser(m_api);
    const auto first = co_await guarded(ticket, std::move(fetch));
    if (!first)
        co_return;
    if (first->user) {
        becomeAuthenticated(*first->user);
        co_return;
    }

    if (m_session) {
        auto refresh = refreshSession(m_session->id);
        const auto outcome = co_await guarded(ticket, std::move(refresh));
        if (!outcome)
            co_return;
        if (*outcome == RefreshOutcome::Refreshed) {
            auto again = fetchUser(m_api);
            const auto second = co_await guarded(ticket, std::move(again));
            if (second && second->user)
                becomeAuthenticated(*second->user);
            co_return;
        }
    }
    signOutForNow();
}

QCoro::Task<void> AuthManager::logout()
{
    // Before anything else: no refresh starts or saves from here on, and a sign-in or refresh
    // still running drops its result.
    const Ticket mine = newEpoch();
    m_lastUserId.clear();
    setSessionKept(false);
    Q_EMIT sessionOwnerChanged();

    std::optional<QString> refreshToken;
    try {
        auto read = readToken(m_keychain, refreshTokenKey);
        const auto stored = co_await guarded(mine, std::move(read));
        if (!stored)
            co_return; // a sign-in that started meanwhile owns the store and the state now
        refreshToken = *stored;
    } catch (...) {
        refreshToken = std::nullopt;
    }
    if (refreshToken) {
        try {
            APIEndpoint endpoint = APIEndpoint::Logout { *refreshToken };
            auto request = m_api.request<EmptyData>(std::move(endpoint));
            if (!co_await guarded(mine, std::move(request)))
                co_return;
        } catch (...) {
            // The local sign-out does not depend on the service hearing of it.
        }
        if (!mine.isCurrent())
            co_return;
    }

    auto clear = clearSession();
    if (!co_await guarded(mine, std::move(clear)))
        co_return;
    clearAvatarPreviewData();
    setState(AuthState::unauthenticated());
}

} // namespace morvi
