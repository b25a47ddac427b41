#pragma once

// Plain HTTP to the stand-in service, with request targets sent exactly as given and the
// request signature computed here, independently of the service's own code.

#include "support/StandInService.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace httplib {
class Client;
}

namespace morvi::test {

struct HttpReply {
    int status = 0; ///< 0: no reply at all
    QByteArray body;
    QByteArray contentType;

    /// The parsed envelope; empty when the body is not a JSON object.
    QJsonObject envelope() const;
    QJsonObject data() const { return envelope().value(QStringLiteral("data")).toObject(); }
    QString message() const { return envelope().value(QStringLiteral("message")).toString(); }
};

/// How one request is dressed.
struct Dress {
    bool apiKey = true;
    bool clientHeaders = true; ///< x-client-platform and x-app-level
    bool sign = false;
    QString bearer;
    QByteArray timestamp; ///< signature timestamp; empty: now
    QByteArray nonce;     ///< empty: a fresh upper-case UUID
    std::optional<QByteArray> signatureOverride; ///< sent instead of the computed value
    std::optional<QByteArray> signedTarget;      ///< sign this target but send the real one
    std::optional<QByteArray> signedBody;        ///< sign this body but send the real one
    QByteArray signingKey;                       ///< empty: the service's key
    QList<QPair<QByteArray, QByteArray>> extraHeaders;
    bool adHost = false;                         ///< send to the ad service's listener
};

/// HMAC-SHA256 signature value ("v1:" + hex) of a request target as sent on the wire.
QByteArray signRequest(const QByteArray& key, const QByteArray& method, const QByteArray& target, const QByteArray& body,
                       const QByteArray& timestamp, const QByteArray& nonce);

class ServiceHttp {
public:
    explicit ServiceHttp(StandInService& service);
    ~ServiceHttp();

    HttpReply send(const QByteArray& method, const QByteArray& target, const QByteArray& body = {}, const Dress& dress = {});
    HttpReply get(const QByteArray& target, const QString& bearer, bool sign = false);
    /// A JSON POST; the six signed operations need `sign`.
    HttpReply post(const QByteArray& target, const QJsonObject& body, bool sign, const QString& bearer = {});
    /// An unsigned request with the bearer token and, unless `body` is empty, a JSON body.
    HttpReply call(const QByteArray& method, const QByteArray& target, const QString& bearer, const QJsonObject& body = {});
    /// An absolute URL from a record (images, ads), fetched without any credentials; only the
    /// service's own two hosts are reached.
    HttpReply fetch(const QString& url);

    /// Signs in and returns {accessToken, refreshToken}; empty texts on failure.
    QPair<QString, QString> login(const QString& username, const QString& password);

private:
    StandInService& m_service;
    std::unique_ptr<httplib::Client> m_client;
    std::unique_ptr<httplib::Client> m_adClient;
};

/// Every page of a list, following nextPageToken from `target` (which carries its own query)
/// to the last page.
struct ListWalk {
    QJsonArray items;
    QList<QJsonObject> pages; ///< each page's data, in order
    QString failure;          ///< empty when the walk reached a last page without a token
};
ListWalk walkList(ServiceHttp& http, const QByteArray& target, const QString& itemKey, const QString& bearer);

/// Registers `username` (password "password123") and returns an access token for it; empty
/// when that failed.
QString signedInReader(StandInService& service, const QString& username);

/// Ids ("id") of the records in a JSON array.
QStringList idsOf(const QJsonValue& records);

} // namespace morvi::test
