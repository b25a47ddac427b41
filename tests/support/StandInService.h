#pragma once

// Runs a private morvi-service process (the local stand-in of the web service) for one test and
// talks to its admin interface.
//
//   morvi::test::StandInService service({ "--access-ttl", "5" });
//   ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
//   client.setBaseUrl(service.baseUrl()); client.setApiKey(service.apiKey());
//   client.setSigningKey(service.signingKey());
//   service.injectFault("comicDetail", 503, 2);   // the next two requests get 503
//   ... exercise the client ...
//   EXPECT_EQ(service.requestCount("comicDetail"), 3);
//
// The process listens on a free loopback port with a fresh temporary data directory (unless
// --data-dir is passed) and is stopped with SIGTERM when the fixture is destroyed. Every call
// below blocks on a local event loop for at most a few seconds; none needs a running event loop.
//
// Routes are named after the operations of the endpoint table ("login", "comicDetail",
// "likeComic", "search", "leaderboards", "engagementEvents", "upsertReadingHistory",
// "listBookmarks", "createComment", "checkAppUpdate", ... all 51), plus "uploadAvatar" for the
// avatar upload, "images" for the image files, "adZones", "adMedia" and "adLanding" for the ad
// service (which listens on its own port, adHost()), and "unmatched" for unknown paths. "*" in
// injectFault() stands for every route, the ad service's included.
//
// What the service demands of a request to an API route: "x-api-key" (403 otherwise),
// "x-client-platform: ios" and "x-app-level: 1" (400 otherwise), the signature headers on
// the six signed operations (401) and "Authorization: Bearer <token>" where the endpoint
// table says bearer (401). Images need none of these.

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace morvi::test {

class StandInService {
public:
    /// Starts the process with `--port 0 --print-config --admin` and `extraArgs` (for example
    /// "--access-ttl", "1", "--comics", "20", "--demo-user", "demo:password123") and waits
    /// until it listens.
    explicit StandInService(const QStringList& extraArgs = {});
    /// Over HTTPS, as in production (the others speak plain HTTP, for tests about something
    /// else): the service's authority is caFile(); "--faulty-tls" adds faultyUrl()s.
    enum class Transport { PlainHttp, Tls };
    StandInService(Transport transport, const QStringList& extraArgs,
        const QHash<QString, QString>& environment = {});
    /// The same, with environment variables set for the process (for example XDG_CACHE_HOME,
    /// where the service keeps the video ad it makes; by default one directory shared by all
    /// the tests' services, never the user's own).
    StandInService(const QStringList& extraArgs, const QHash<QString, QString>& environment);
    ~StandInService();

    StandInService(const StandInService&) = delete;
    StandInService& operator=(const StandInService&) = delete;

    /// False when the process could not be started or did not report its settings.
    bool isRunning() const;
    /// Why it is not running, with the end of the process's stderr.
    QString errorString() const;

    // Client settings, as the process reported them.
    QUrl baseUrl() const { return m_baseUrl; }          ///< "http://127.0.0.1:PORT", no trailing "/"
    QString apiKey() const { return m_apiKey; }
    QByteArray signingKey() const { return m_signingKey; } ///< the 64 key bytes (valid UTF-8)
    QUrl adHost() const { return m_adHost; }
    QUrl adminUrl() const { return m_adminUrl; }
    QString dataDir() const { return m_dataDir; }
    /// The authority (PEM) that signs the service's certificates; empty over plain HTTP.
    QString caFile() const { return m_caFile; }
    /// With "--faulty-tls": the API behind a certificate wrong in one way, by the fault's name
    /// ("untrusted", "selfSigned", "expired", "notYetValid", "wrongHost", "handshake").
    QUrl faultyUrl(const QString& fault) const { return m_faultyUrls.value(fault); }
    qint64 processId() const { return m_process.processId(); }

    /// A reply to serve in place of the real one. `status` 0 only delays, then serves normally.
    /// `body`: "envelope" (the error envelope with `message`; data null for 2xx),
    /// "malformedJson", "html", "empty", "nullData" (an envelope with data null) or "raw"
    /// (`rawBody` with `contentType`).
    struct Fault {
        int status = 0;
        int delayMs = 0;
        QString body = QStringLiteral("envelope");
        QByteArray rawBody;
        QString contentType;
        QString message;
        int times = 1; ///< how many requests it applies to
        int after = 0; ///< how many requests of the route it lets through first
        /// The request is carried out (a write stored), then the connection closes unanswered.
        bool dropReply = false;
    };
    bool injectFault(const QString& route, const Fault& fault);
    /// The error envelope with `status` for the next `times` requests of `route`.
    bool injectFault(const QString& route, int status, int times = 1);
    bool clearFaults();
    /// Ends the delays under way now: the requests they hold get their replies. A test holds a
    /// reply with a long delay for as long as it looks at the app, then lets it go.
    bool releaseDelayed();

    /// Requests received per route since the start or the last resetCounters(), faults included.
    qint64 requestCount(const QString& route);
    /// Requests refused by a guard: "apiKey", "clientHeaders", "signature" or "token".
    qint64 rejectionCount(const QString& kind);
    /// Completed TLS handshakes on a listener ("api", "ads" or a fault's name): full ones, or
    /// those that resumed an earlier session.
    qint64 handshakeCount(const QString& listener, bool resumed = false);

    struct ReceivedRequest {
        QString route;
        QByteArray method;
        QByteArray target; ///< the raw request target, as sent
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;   ///< the first 64 KiB of the body, as sent
        qint64 bodySize = 0; ///< the whole body's size
        int status = 0; ///< what the service answered
        QByteArray header(const QByteArray& name) const; ///< case-insensitive, first match
    };
    /// The last `limit` requests (at most 200 are kept), oldest first; only those of `route`
    /// when given.
    QList<ReceivedRequest> lastRequests(int limit = 50, const QString& route = {});

    /// Clears counters, recorded requests, faults, login rate limits and remembered nonces.
    bool resetCounters();

    /// The service's clock, which token expiry, signature windows and rate limits read.
    bool advanceClock(qint64 ms);
    bool setClock(qint64 nowMsSinceEpoch);
    qint64 serverTimeMs();
    /// Lifetime of access tokens issued from now on.
    bool setAccessTokenLifetime(qint64 seconds);
    /// How long a newly uploaded avatar answers 404 before it is served (the command line's
    /// --avatar-delay-ms, 1500 by default); applies to uploads from now on.
    bool setAvatarDelay(qint64 ms);
    /// The rows of the strip pages drawn taller than a renderer's largest texture (the third of
    /// every strip comic's first episode, and every tenth after it; --tall-page-height); 0: none.
    /// Listings and pictures follow from now on.
    bool setTallPageHeight(int rows);
    /// What the update check answers: "none", "optional" or "force" (--app-update).
    bool setAppUpdate(const QString& kind);
    /// When the bookmark and folder lists send totalCount as a JSON text: "alternate" (every
    /// other page, the default), "always" or "never".
    bool setBookmarkTotalCountAsText(const QString& mode);

    /// Registers an account directly (no signature needed); the registration rules apply.
    struct Account {
        QString userId;
        QStringList recoveryCodes;
    };
    std::optional<Account> createUser(const QString& username, const QString& password, const QString& displayName = {});
    /// Opens a session for an existing account without its password.
    struct Tokens {
        QString accessToken;
        QString refreshToken;
    };
    std::optional<Tokens> issueTokens(const QString& username);

    /// Stops the process (SIGTERM, then SIGKILL after 60 s). Returns its exit code, or -1 when
    /// it did not exit normally. Called by the destructor. A service that had started and does
    /// not end with exit code 0, or whose output holds a sanitizer's report, fails the test.
    int stop();

    /// One admin call: method, path below "/__admin" and an optional JSON body. Nothing on a
    /// transport failure or a non-2xx status.
    std::optional<QJsonObject> admin(const QByteArray& method, const QString& path, const QJsonObject& body = {});

private:
    QProcess m_process;
    QTemporaryDir m_scratch;
    std::unique_ptr<QNetworkAccessManager> m_network;
    QString m_error;
    QUrl m_baseUrl;
    QString m_apiKey;
    QByteArray m_signingKey;
    QUrl m_adHost;
    QUrl m_adminUrl;
    QString m_dataDir;
    QString m_caFile;
    QHash<QString, QUrl> m_faultyUrls;
    std::optional<QSslConfiguration> m_adminTls;
    bool m_running = false;
};

} // namespace morvi::test
