#include "ServiceHttp.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QUrl>
#include <QUuid>

#include <algorithm>

#include <httplib.h>

namespace morvi::test {

QJsonObject HttpReply::envelope() const
{
    return QJsonDocument::fromJson(body).object();
}

QByteArray signRequest(const QByteArray& key, const QByteArray& method, const QByteArray& target, const QByteArray& body,
                       const QByteArray& timestamp, const QByteArray& nonce)
{
    const qsizetype mark = target.indexOf('?');
    const QByteArray path = QByteArray::fromPercentEncoding(mark < 0 ? target : target.left(mark));
    QByteArray query;
    if (mark >= 0 && mark + 1 < target.size()) {
        QList<QByteArray> pieces = target.mid(mark + 1).split('&');
        std::sort(pieces.begin(), pieces.end());
        query = pieces.join('&');
    }
    const QByteArray canonical = method + '\n' + path + '\n' + query + '\n'
        + QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex() + '\n' + timestamp + '\n' + nonce;
    return "v1:" + QMessageAuthenticationCode::hash(canonical, key, QCryptographicHash::Sha256).toHex();
}

ServiceHttp::ServiceHttp(StandInService& service)
    : m_service(service)
    , m_client(std::make_unique<httplib::Client>("127.0.0.1", service.baseUrl().port()))
{
    m_client->set_url_encode(false);
    m_client->set_read_timeout(20);
    m_client->set_connection_timeout(5);
}

ServiceHttp::~ServiceHttp() = default;

HttpReply ServiceHttp::send(const QByteArray& method, const QByteArray& target, const QByteArray& body, const Dress& dress)
{
    httplib::Request request;
    request.method = method.toStdString();
    request.path = target.toStdString();
    request.body = body.toStdString();
    if (dress.apiKey)
        request.set_header("x-api-key", m_service.apiKey().toStdString());
    if (dress.clientHeaders) {
        request.set_header("x-client-platform", "ios");
        request.set_header("x-app-level", "1");
    }
    request.set_header("Content-Type", "application/json");
    if (!dress.bearer.isEmpty())
        request.set_header("Authorization", ("Bearer " + dress.bearer).toStdString());
    if (dress.sign) {
        const QByteArray timestamp = dress.timestamp.isEmpty() ? QByteArray::number(QDateTime::currentSecsSinceEpoch()) : dress.timestamp;
        const QByteArray nonce = dress.nonce.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1() : dress.nonce;
        const QByteArray key = dress.signingKey.isEmpty() ? m_service.signingKey() : dress.signingKey;
        const QByteArray signature = dress.signatureOverride.value_or(
            signRequest(key, method, dress.signedTarget.value_or(target), dress.signedBody.value_or(body), timestamp, nonce));
        request.set_header("x-timestamp", timestamp.toStdString());
        request.set_header("x-nonce", nonce.toStdString());
        request.set_header("x-signature", signature.toStdString());
    }
    for (const auto& [name, value] : dress.extraHeaders) {
        request.headers.erase(name.toStdString()); // replaces, never doubles, a header
        request.set_header(name.toStdString(), value.toStdString());
    }

    HttpReply reply;
    const httplib::Result result = m_client->send(request);
    if (!result)
        return reply;
    reply.status = result->status;
    reply.body = QByteArray::fromStdString(result->body);
    reply.contentType = QByteArray::fromStdString(result->get_header_value("Content-Type"));
    return reply;
}

HttpReply ServiceHttp::get(const QByteArray& target, const QString& bearer, bool sign)
{
    Dress dress;
    dress.bearer = bearer;
    dress.sign = sign;
    return send("GET", target, {}, dress);
}

HttpReply ServiceHttp::post(const QByteArray& target, const QJsonObject& body, bool sign, const QString& bearer)
{
    Dress dress;
    dress.sign = sign;
    dress.bearer = bearer;
    return send("POST", target, QJsonDocument(body).toJson(QJsonDocument::Compact), dress);
}

HttpReply ServiceHttp::fetch(const QString& url)
{
    const QUrl parsed(url);
    HttpReply reply;
    if (parsed.port() != m_service.baseUrl().port())
        return reply;
    Dress bare;
    bare.apiKey = false;
    bare.clientHeaders = false;
    return send("GET", parsed.path(QUrl::FullyEncoded).toLatin1(), {}, bare);
}

QPair<QString, QString> ServiceHttp::login(const QString& username, const QString& password)
{
    const HttpReply reply = post("/auth/login", { { QStringLiteral("username"), username }, { QStringLiteral("password"), password } }, true);
    const QJsonObject data = reply.data();
    return { data.value(QStringLiteral("accessToken")).toString(), data.value(QStringLiteral("refreshToken")).toString() };
}

} // namespace morvi::test
