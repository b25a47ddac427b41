#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <optional>

class ServiceClock;
class Store;
struct ServiceConfig;

namespace httplib {
struct Request;
}

// Counts failed attempts per key inside a sliding window.
class FailureLimiter
{
public:
    FailureLimiter(int limit, int windowSec);
    bool isBlocked(const QString& key, qint64 nowMs);
    void recordFailure(const QString& key, qint64 nowMs);
    void clear(const QString& key);
    void reset();
    int windowSec() const { return m_windowSec; }

private:
    void prune(QList<qint64>& times, qint64 nowMs) const;

    int m_limit;
    int m_windowSec;
    std::mutex m_mutex;
    QHash<QString, QList<qint64>> m_failures;
};

struct TokenPair
{
    QString accessToken;
    QString refreshToken;
    qint64 expiresInSec = 0;
};

struct Registration
{
    QString userId;
    QStringList recoveryCodes;
};

// Accounts, passwords, recovery codes and the token lifecycle. Passwords,
// recovery codes and tokens are stored only as salted or plain SHA-256
// digests; nothing here is ever logged. Every refusal is an HttpError.
class Accounts
{
public:
    Accounts(Store& store, const ServiceClock& clock, const ServiceConfig& config);

    Registration registerUser(const QString& username, const QString& password, const QString& displayName);
    TokenPair login(const QString& username, const QString& password);
    TokenPair refresh(const QString& refreshToken);
    void logout(const QString& refreshToken);
    void forgotPassword(const QString& username, const QString& recoveryCode, const QString& newPassword);
    void changePassword(const QString& userId, const QString& currentPassword, const QString& newPassword);

    // The user id behind the request's bearer token; 401 otherwise.
    QString authenticate(const httplib::Request& req);

    // Creates the account unless the username exists. Used for --demo-user
    // and by the admin interface; skips the registration rules' rate limits.
    Registration ensureUser(const QString& username, const QString& password, const QString& displayName);
    // Opens a session for an existing user without a password (admin only).
    std::optional<TokenPair> issueTokens(const QString& username);

    void setAccessTtlSec(qint64 seconds) { m_accessTtlSec.store(seconds); }
    qint64 accessTtlSec() const { return m_accessTtlSec.load(); }
    void resetRateLimits();

private:
    TokenPair openSession(const QString& userId);
    TokenPair issuePair(const QString& sessionId, const QString& userId);
    Registration createUser(const QString& username, const QString& password, const QString& displayName);

    Store& m_store;
    const ServiceClock& m_clock;
    std::atomic<qint64> m_accessTtlSec;
    qint64 m_refreshTtlSec;
    FailureLimiter m_loginFailures;
    FailureLimiter m_recoveryFailures;
};
