/*
 * Turns passwords, recovery codes and tokens into digests for the store and checks them when a
 * client presents them. A successful sign-in opens a session row, and access and refresh tokens
 * hang off it, so revoking that row ends them together. A refresh token is traded once for a new
 * pair. Two failure limiters stand before sign-in and recovery and are asked before the credential
 * is looked at. New passwords are hashed before the store is entered, and times come from the
 * service clock.
 */
#include "Auth.h"

#include "Clock.h"
#include "Config.h"
#include "Http.h"
#include "Store.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QUuid>

#include <httplib.h>

namespace {

// Stored beside the hash it produced, so a changed value applies to passwords set from then on
// while older rows still verify with their own count.
constexpr int kPbkdf2Iterations = 10000;
constexpr int kRecoveryCodeCount = 8;

// Draws from the operating system's generator, which suits secrets. bounded(256) gives 0 to 255,
// one full byte per draw.
QByteArray randomBytes(int count)
{
    QByteArray out(count, '\0');
    for (auto& byte : out)
        byte = char(QRandomGenerator::system()->bounded(256));
    return out;
}

QString newToken()
{
    // 32 bytes are 256 bits, which base64 writes as 43 characters once the padding is dropped.
    return QString::fromLatin1(randomBytes(32).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Unsalted on purpose of lookup: the same text gives the same 64 hex digits, so a token can be
// found by its digest in a WHERE clause.
QString digest(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Returns 32 bytes. A change to the hash, the length or the UTF-8 step would make existing rows
// fail to verify, because a row stores just its salt and iteration count.
QByteArray derive(const QString& password, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations, 32);
}

bool constantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    // Differences are gathered over the whole length instead of stopping at the first one, so the
    // time taken does not tell how many leading bytes matched.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// Counts characters as a reader sees them: an 'e' followed by a combining accent is two QChars but
// one here. The finder starts at 0 and returns -1 past the end, so empty text counts as 0.
int graphemeCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

// The form kept in username_key and used for lookups and limiter keys, so two spellings that
// differ in case are one account. It does not trim; login and forgotPassword do that first.
QString usernameKey(const QString& username)
{
    return username.toLower();
}

// Codes are shown to people: no 0/O or 1/I to misread.
QString newRecoveryCode()
{
    // 24 letters and 8 digits make 32 symbols, so ten picks give 50 random bits.
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString code;
    for (int i = 0; i < 10; ++i) {
        if (i == 5)
            code += QLatin1Char('-');
        // sizeof counts the terminating zero, hence the minus one; without it a code could contain
        // a NUL.
        code += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))]);
    }
    return code;
}

// Typed codes may differ in case, spaces and the dash.
QString normalizeRecoveryCode(const QString& code)
{
    QString out;
    // "abcde fghjk" and "ABCDE-FGHJK" both become "ABCDEFGHJK". Creation and recovery share this
    // step, so the dash never reaches the digest.
    for (QChar c : code)
        if (c.isLetterOrNumber())
            out += c.toUpper();
    return out;
}

// The user id is part of the hashed text, so the same code held by two users gives two different
// digests.
QString recoveryDigest(const QString& userId, const QString& code)
{
    return digest(userId + QLatin1Char(':') + normalizeRecoveryCode(code));
}

void checkNewPassword(const QString& password)
{
    // The minimum counts graphemes but the maximum counts UTF-16 units: an emoji outside the
    // 16-bit range is one toward the 8 and at least two toward the 1024.
    if (graphemeCount(password) < 8)
        throw HttpError::badRequest(QStringLiteral("Password must be at least 8 characters"));
    if (password.size() > 1024)
        throw HttpError::badRequest(QStringLiteral("Password is too long"));
}

// The three values belong together: a hash can be checked only with the salt and iteration count
// that made it, so they are written in one statement.
struct StoredPassword
{
    QByteArray salt;
    QByteArray hash;
    int iterations = 0;
};

StoredPassword hashPassword(const QString& password)
{
    StoredPassword stored;
    stored.salt = randomBytes(16);
    stored.iterations = kPbkdf2Iterations;
    stored.hash = derive(password, stored.salt, stored.iterations);
    return stored;
}

// The row must already stand on a record, with salt, hash and iterations in that order from
// saltColumn on. login passes 1 because the id comes first, changePassword passes 0.
bool verifyPassword(const QSqlQuery& row, int saltColumn, const QString& password)
{
    if (row.value(saltColumn).isNull())
        return false; // catalogue uploaders cannot sign in
    const QByteArray salt = row.value(saltColumn).toByteArray();
    const QByteArray hash = row.value(saltColumn + 1).toByteArray();
    const int iterations = row.value(saltColumn + 2).toInt();
    return constantTimeEquals(derive(password, salt, iterations), hash);
}

} // namespace

FailureLimiter::FailureLimiter(int limit, int windowSec)
    : m_limit(limit)
    , m_windowSec(windowSec)
{
}

// The caller holds m_mutex. With a window of 60 s and now at 100000 ms the cut is 40000: a failure
// at 40000 is dropped, one at 40001 still counts.
void FailureLimiter::prune(QList<qint64>& times, qint64 nowMs) const
{
    const qint64 oldest = nowMs - qint64(m_windowSec) * 1000;
    times.removeIf([oldest](qint64 t) { return t <= oldest; });
}

bool FailureLimiter::isBlocked(const QString& key, qint64 nowMs)
{
    std::lock_guard lock(m_mutex);
    // find() instead of operator[] keeps a mere check from adding an entry for a name that has not
    // failed.
    auto it = m_failures.find(key);
    if (it == m_failures.end())
        return false;
    prune(*it, nowMs);
    // With a limit of 5, the fifth failure inside the window blocks the next attempt, until the
    // oldest of the five ages out.
    return it->size() >= m_limit;
}

void FailureLimiter::recordFailure(const QString& key, qint64 nowMs)
{
    std::lock_guard lock(m_mutex);
    auto& times = m_failures[key];
    prune(times, nowMs);
    times.append(nowMs);
}

void FailureLimiter::clear(const QString& key)
{
    std::lock_guard lock(m_mutex);
    m_failures.remove(key);
}

void FailureLimiter::reset()
{
    std::lock_guard lock(m_mutex);
    m_failures.clear();
}

// Both limiters use the same limit and window but count apart, so failed recoveries do not block
// sign-in. Store and clock are kept by reference and must outlive this object.
Accounts::Accounts(Store& store, const ServiceClock& clock, const ServiceConfig& config)
    : m_store(store)
    , m_clock(clock)
    , m_accessTtlSec(config.accessTtlSec)
    , m_refreshTtlSec(config.refreshTtlSec)
    , m_loginFailures(config.loginFailureLimit, config.loginFailureWindowSec)
    , m_recoveryFailures(config.loginFailureLimit, config.loginFailureWindowSec)
{
}

Registration Accounts::registerUser(const QString& rawUsername, const QString& password, const QString& rawDisplayName)
{
    const QString username = rawUsername.trimmed();
    const QString displayName = rawDisplayName.trimmed();
    // One letter plus 2 to 29 further characters gives the 3 to 30 named in the message. The name
    // was trimmed above; the password is taken exactly as typed.
    static const QRegularExpression usernamePattern(QStringLiteral("^[a-zA-Z][a-zA-Z0-9_.\\-]{2,29}$"));
    if (!usernamePattern.match(username).hasMatch())
        throw HttpError::badRequest(QStringLiteral(
            "Username must be 3 to 30 characters, start with a letter and contain only letters, digits, '_', '-' or '.'"));
    const int nameLength = graphemeCount(displayName);
    if (nameLength < 2 || nameLength > 20)
        throw HttpError::badRequest(QStringLiteral("Display name must be 2 to 20 characters"));
    checkNewPassword(password);
    return createUser(username, password, displayName);
}

Registration Accounts::ensureUser(const QString& username, const QString& password, const QString& displayName)
{
    const QVariant existing = m_store.run([&](QSqlDatabase& db) {
        return sql::scalar(db, QStringLiteral("SELECT id FROM users WHERE username_key = ?"), {usernameKey(username)});
    });
    // For an existing account the given password and display name are ignored, and the code list
    // is empty because the store holds digests, not the codes.
    if (existing.isValid())
        return {existing.toString(), {}};
    return createUser(username, password, displayName);
}

Registration Accounts::createUser(const QString& username, const QString& password, const QString& displayName)
{
    // Hashing is slow on purpose; keep it outside the store lock.
    const StoredPassword stored = hashPassword(password);
    Registration result;
    // The id is made before the insert because the avatar path and the recovery digests are built
    // from it.
    result.userId = QStringLiteral("u-") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    for (int i = 0; i < kRecoveryCodeCount; ++i)
        result.recoveryCodes.append(newRecoveryCode());
    const qint64 now = m_clock.nowMs();
    m_store.transaction([&](QSqlDatabase& db) {
        // Checked in the same transaction as the insert. A check made earlier, as in ensureUser,
        // can be overtaken by another sign-up while the password is being hashed.
        if (sql::scalar(db, QStringLiteral("SELECT 1 FROM users WHERE username_key = ?"), {usernameKey(username)}).isValid())
            throw HttpError::conflict(QStringLiteral("Username is already taken"));
        sql::exec(db,
                  QStringLiteral("INSERT INTO users (id, username, username_key, display_name, bio, avatar_path,"
                                 " password_salt, password_hash, password_iterations, created_at_ms)"
                                 " VALUES (?, ?, ?, ?, '', ?, ?, ?, ?, ?)"),
                  {result.userId, username, usernameKey(username), displayName,
                   QStringLiteral("avatars/%1.jpg").arg(result.userId), stored.salt, stored.hash, stored.iterations, now});
        for (const QString& code : result.recoveryCodes)
            sql::exec(db, QStringLiteral("INSERT INTO recovery_codes (user_id, code_hash) VALUES (?, ?)"),
                      {result.userId, recoveryDigest(result.userId, code)});
    });
    return result;
}

TokenPair Accounts::login(const QString& username, const QString& password)
{
    const QString key = usernameKey(username.trimmed());
    const qint64 now = m_clock.nowMs();
    // Asked before the password, so even the right one is refused while blocked. A refused attempt
    // is not recorded, so retrying does not prolong the block.
    if (m_loginFailures.isBlocked(key, now))
        throw HttpError::tooManyRequests(QStringLiteral("Too many failed sign-in attempts. Try again later."));

    const std::optional<QString> userId = m_store.run([&](QSqlDatabase& db) -> std::optional<QString> {
        QSqlQuery row = sql::exec(db,
                                  QStringLiteral("SELECT id, password_salt, password_hash, password_iterations"
                                                 " FROM users WHERE username_key = ?"),
                                  {key});
        // An unknown name, an account without a password and a wrong password all end in nullopt,
        // so they get the same message and count alike toward the limit.
        if (!row.next() || !verifyPassword(row, 1, password))
            return std::nullopt;
        return row.value(0).toString();
    });
    if (!userId) {
        m_loginFailures.recordFailure(key, now);
        throw HttpError::unauthorized(QStringLiteral("Invalid username or password"));
    }
    m_loginFailures.clear(key);
    return openSession(*userId);
}

TokenPair Accounts::openSession(const QString& userId)
{
    const QString sessionId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // One transaction covers the session row and both token rows. The run() inside issuePair nests
    // in it on the same thread.
    return m_store.transaction([&](QSqlDatabase& db) {
        sql::exec(db, QStringLiteral("INSERT INTO sessions (id, user_id, created_at_ms) VALUES (?, ?, ?)"),
                  {sessionId, userId, m_clock.nowMs()});
        return issuePair(sessionId, userId);
    });
}

// Caller holds the store lock.
TokenPair Accounts::issuePair(const QString& sessionId, const QString& userId)
{
    // The lifetime is read once, so the stored expiry and the expiresInSec told to the client
    // agree even if setAccessTtlSec runs meanwhile. 900 s becomes now + 900000 ms.
    TokenPair pair{newToken(), newToken(), m_accessTtlSec.load()};
    const qint64 now = m_clock.nowMs();
    m_store.run([&](QSqlDatabase& db) {
        sql::exec(db,
                  QStringLiteral("INSERT INTO access_tokens (token_hash, session_id, user_id, expires_at_ms) VALUES (?, ?, ?, ?)"),
                  {digest(pair.accessToken), sessionId, userId, now + pair.expiresInSec * 1000});
        sql::exec(db,
                  QStringLiteral("INSERT INTO refresh_tokens (token_hash, session_id, user_id, expires_at_ms) VALUES (?, ?, ?, ?)"),
                  {digest(pair.refreshToken), sessionId, userId, now + m_refreshTtlSec * 1000});
    });
    return pair;
}

TokenPair Accounts::refresh(const QString& refreshToken)
{
    const qint64 now = m_clock.nowMs();
    // A refused refresh must leave its state behind (a reused token revokes
    // the session), so the refusal is decided inside and thrown after commit.
    std::optional<HttpError> refusal;
    TokenPair pair = m_store.transaction([&](QSqlDatabase& db) -> TokenPair {
        QSqlQuery row = sql::exec(db,
                                  QStringLiteral("SELECT r.session_id, r.user_id, r.expires_at_ms, r.used_at_ms, s.revoked_at_ms"
                                                 " FROM refresh_tokens r JOIN sessions s ON s.id = r.session_id"
                                                 " WHERE r.token_hash = ?"),
                                  {digest(refreshToken)});
        if (!row.next()) {
            refusal = HttpError::unauthorized(QStringLiteral("Invalid refresh token"));
            return {};
        }
        const QString sessionId = row.value(0).toString();
        const QString userId = row.value(1).toString();
        // Tested before reuse, so a token replayed after the session has ended is just refused and
        // the first revocation time stays.
        if (!row.value(4).isNull()) {
            refusal = HttpError::unauthorized(QStringLiteral("Session has ended"));
            return {};
        }
        if (!row.value(3).isNull()) {
            // Reuse of a rotated token means it leaked or the client lost track
            // of its tokens: end the whole session.
            sql::exec(db, QStringLiteral("UPDATE sessions SET revoked_at_ms = ? WHERE id = ?"), {now, sessionId});
            refusal = HttpError::unauthorized(QStringLiteral("Refresh token already used"));
            return {};
        }
        // Expiry comes after the reuse test, so a spent token that is also past its time still
        // ends the session.
        if (row.value(2).toLongLong() <= now) {
            refusal = HttpError::unauthorized(QStringLiteral("Refresh token expired"));
            return {};
        }
        // Spending the old token and issuing its successor share one transaction; apart, a failure
        // between them could leave the client with no usable refresh token.
        sql::exec(db, QStringLiteral("UPDATE refresh_tokens SET used_at_ms = ? WHERE token_hash = ?"),
                  {now, digest(refreshToken)});
        return issuePair(sessionId, userId);
    });
    if (refusal)
        throw *refusal;
    return pair;
}

// Neither expiry nor earlier use of the token matters here, since it only has to name the session.
// COALESCE keeps the first revocation time, so a second logout succeeds and changes nothing.
void Accounts::logout(const QString& refreshToken)
{
    const bool found = m_store.transaction([&](QSqlDatabase& db) {
        const QVariant sessionId = sql::scalar(db, QStringLiteral("SELECT session_id FROM refresh_tokens WHERE token_hash = ?"),
                                               {digest(refreshToken)});
        if (!sessionId.isValid())
            return false;
        sql::exec(db, QStringLiteral("UPDATE sessions SET revoked_at_ms = COALESCE(revoked_at_ms, ?) WHERE id = ?"),
                  {m_clock.nowMs(), sessionId});
        return true;
    });
    if (!found)
        throw HttpError::unauthorized(QStringLiteral("Invalid refresh token"));
}

void Accounts::forgotPassword(const QString& username, const QString& recoveryCode, const QString& newPassword)
{
    const QString key = usernameKey(username.trimmed());
    const qint64 now = m_clock.nowMs();
    if (m_recoveryFailures.isBlocked(key, now))
        throw HttpError::tooManyRequests(QStringLiteral("Too many failed recovery attempts. Try again later."));
    // Comes before the code is touched, so a password that breaks the length rules neither spends
    // a code nor counts as a failed attempt.
    checkNewPassword(newPassword);
    const StoredPassword stored = hashPassword(newPassword);

    std::optional<HttpError> refusal;
    m_store.transaction([&](QSqlDatabase& db) {
        const QVariant userId = sql::scalar(db, QStringLiteral("SELECT id FROM users WHERE username_key = ?"), {key});
        if (!userId.isValid()) {
            refusal = HttpError::notFound(QStringLiteral("User not found"));
            return;
        }
        const QString codeHash = recoveryDigest(userId.toString(), recoveryCode);
        // Test and use are one statement: a code matches only while used_at_ms is NULL, so a
        // second try with it changes 0 rows and is refused below.
        QSqlQuery used = sql::exec(db,
                                   QStringLiteral("UPDATE recovery_codes SET used_at_ms = ?"
                                                  " WHERE user_id = ? AND code_hash = ? AND used_at_ms IS NULL"),
                                   {now, userId, codeHash});
        if (used.numRowsAffected() != 1) {
            refusal = HttpError::badRequest(QStringLiteral("Invalid recovery code"));
            return;
        }
        sql::exec(db, QStringLiteral("UPDATE users SET password_salt = ?, password_hash = ?, password_iterations = ? WHERE id = ?"),
                  {stored.salt, stored.hash, stored.iterations, userId});
        // A reset password ends every session that the old one opened.
        sql::exec(db, QStringLiteral("UPDATE sessions SET revoked_at_ms = ? WHERE user_id = ? AND revoked_at_ms IS NULL"),
                  {now, userId});
    });
    if (refusal) {
        // 400 here means a wrong code. An unknown name gives 404 and adds nothing to the limiter.
        if (refusal->status() == 400)
            m_recoveryFailures.recordFailure(key, now);
        throw *refusal;
    }
    // Lifts a sign-in block too, so the new password works at once.
    m_loginFailures.clear(key);
}

void Accounts::changePassword(const QString& userId, const QString& currentPassword, const QString& newPassword)
{
    const bool matches = m_store.run([&](QSqlDatabase& db) {
        QSqlQuery row = sql::exec(db,
                                  QStringLiteral("SELECT password_salt, password_hash, password_iterations FROM users WHERE id = ?"),
                                  {userId});
        return row.next() && verifyPassword(row, 0, currentPassword);
    });
    // 400, not 401: a 401 would send the client into a token refresh.
    if (!matches)
        throw HttpError::badRequest(QStringLiteral("Current password is incorrect"));
    checkNewPassword(newPassword);
    const StoredPassword stored = hashPassword(newPassword);
    m_store.run([&](QSqlDatabase& db) {
        sql::exec(db, QStringLiteral("UPDATE users SET password_salt = ?, password_hash = ?, password_iterations = ? WHERE id = ?"),
                  {stored.salt, stored.hash, stored.iterations, userId});
    });
}

QString Accounts::authenticate(const httplib::Request& req)
{
    // Two headers are refused like none, so there is no question which of them counts.
    if (req.get_header_value_count("Authorization") != 1)
        throw HttpError::unauthorized(QStringLiteral("Missing bearer token"));
    const QByteArray header = QByteArray::fromStdString(req.get_header_value("Authorization"));
    // "Bearer " is seven characters, matched with its case; a header of just that length would
    // carry an empty token.
    if (!header.startsWith("Bearer ") || header.size() <= 7)
        throw HttpError::unauthorized(QStringLiteral("Malformed Authorization header"));
    const QString token = QString::fromLatin1(header.mid(7));
    const qint64 now = m_clock.nowMs();
    // Nothing is written here, so refusals can be thrown from inside, unlike in refresh. The join
    // to sessions makes a logout or password reset take effect on the next request, before the
    // access token runs out.
    return m_store.run([&](QSqlDatabase& db) {
        QSqlQuery row = sql::exec(db,
                                  QStringLiteral("SELECT a.user_id, a.expires_at_ms, s.revoked_at_ms FROM access_tokens a"
                                                 " JOIN sessions s ON s.id = a.session_id WHERE a.token_hash = ?"),
                                  {digest(token)});
        if (!row.next())
            throw HttpError::unauthorized(QStringLiteral("Invalid access token"));
        if (!row.value(2).isNull())
            throw HttpError::unauthorized(QStringLiteral("Session has ended"));
        if (row.value(1).toLongLong() <= now)
            throw HttpError::unauthorized(QStringLiteral("Access token expired"));
        return row.value(0).toString();
    });
}

// Goes straight to openSession, past password and limiter. The name is lowercased but not trimmed,
// and nullopt means there is no such user.
std::optional<TokenPair> Accounts::issueTokens(const QString& username)
{
    const QVariant userId = m_store.run([&](QSqlDatabase& db) {
        return sql::scalar(db, QStringLiteral("SELECT id FROM users WHERE username_key = ?"), {usernameKey(username)});
    });
    if (!userId.isValid())
        return std::nullopt;
    return openSession(userId.toString());
}

void Accounts::resetRateLimits()
{
    m_loginFailures.reset();
    m_recoveryFailures.reset();
}
