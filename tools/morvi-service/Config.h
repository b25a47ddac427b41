#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct DemoAccount
{
    QString username;
    QString password;
};

// The tallest page the stand-in draws: the most rows a JPEG may have that the app decodes.
inline constexpr int kTallestPage = 32767;

// Everything the command line decides. Secrets are generated when not given.
struct ServiceConfig
{
    quint16 port = 0;
    quint16 adPort = 0;               // the ad service's own listener
    QString dataDir;                  // empty: a fresh temporary directory
    int comicCount = 120;
    int longStripPages = 0;           // > 0: the first strip comic's first episode has this many pages
    int tallPageHeight = 0;           // > 0: some strip pages are this tall (catalogue::pageGeometry)
    quint32 seed = 7;
    qint64 accessTtlSec = 900;
    qint64 refreshTtlSec = 30LL * 24 * 3600;
    QString apiKey;
    QByteArray signingKey;            // 64 bytes, valid UTF-8
    // Which of the client's settings the command line named; the others a lasting data directory
    // may have kept from the last run (KeptKeys.h).
    bool apiKeyGiven = false;
    bool signingKeyGiven = false;
    bool adPortGiven = false;
    bool admin = false;
    bool printConfig = false;
    bool plainHttp = false;           // both listeners speak plain HTTP rather than HTTPS
    bool faultyTls = false;           // one more listener per certificate fault (Tls.h)
    QString faultyImages;             // pictures addressed on this fault's listener; empty: on the API's
    QList<DemoAccount> demoAccounts;
    qint64 avatarDelayMs = 1500;      // an uploaded avatar is served only this long after the upload
    QString appUpdate = QStringLiteral("none"); // none | optional | force
    int signatureWindowSec = 300;
    int loginFailureLimit = 5;
    int loginFailureWindowSec = 60;
    int httpThreads = 32;
};

// The request-signing key written as 128 hex digits, if they encode 64 bytes of valid UTF-8.
std::optional<QByteArray> signingKeyFromHex(const QString& hex);

// Parses the process arguments. On a usage error returns nothing and fills
// `error` with a message for stderr.
std::optional<ServiceConfig> parseCommandLine(const QStringList& arguments, QString* error);
