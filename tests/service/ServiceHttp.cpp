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

// A body that is not a JSON object gives an empty object, so callers see missing fields and not an
// error.
QJsonObject HttpReply::envelope() const
{
    return QJsonDocument::fromJson(body).object();
}

// Joins method, path, query, body hash, timestamp and nonce with line feeds and returns the keyed
// SHA-256 of that text in hex. Changing the order or a separator changes every signature.
QByteArray signRequest(const QByteArray& key, const QByteArray& method, const QByteArray& target, const QByteArray& body,
                       const QByteArray& timestamp, const QByteArray& nonce)
{
    const qsizetype mark = target.indexOf('?');
    // The path is signed in decoded form, while the query pieces keep their percent-encoding.
    const QByteArray path = QByteArray::fromPercentEncoding(mark < 0 ? target : target.left(mark));
    QByteArray query;
    // A target ending in a bare question mark is signed like one without a query.
    if (mark >= 0 && mark + 1 < target.size()) {
        QList<QByteArray> pieces = target.mid(mark + 1).split('&');
        // Sorting makes the signature independent of the order of the items: "b=2&a=1" is signed
        // as "a=1&b=2".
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
    // The target must leave exactly as given; encoding it again would alter escapes such as %20
    // after the signature was made.
    m_client->set_url_encode(false);
    m_client->set_read_timeout(20);
    m_client->set_connection_timeout(5);
    // The ad host is optional. Without it this client stays null and send uses the main one.
    if (service.adHost().isValid()) {
        m_adClient = std::make_unique<httplib::Client>("127.0.0.1", service.adHost().port());
        m_adClient->set_url_encode(false);
        m_adClient->set_read_timeout(20);
    }
}

// Defined here, where httplib.h is included, because unique_ptr needs the complete client type to
// destroy it.
ServiceHttp::~ServiceHttp() = default;

// Builds the request from the Dress, then sends it and waits for the answer. Extra headers are
// applied last so that they can override any set before, including the signature.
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
        // Empty timestamp, nonce or key means a fresh or regular one is used; a test fills them in
        // to repeat or distort a signed request.
        const QByteArray timestamp = dress.timestamp.isEmpty() ? QByteArray::number(QDateTime::currentSecsSinceEpoch()) : dress.timestamp;
        const QByteArray nonce = dress.nonce.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1() : dress.nonce;
        const QByteArray key = dress.signingKey.isEmpty() ? m_service.signingKey() : dress.signingKey;
        // The signed target and body may differ from those sent, which lets a test produce a
        // signature that does not fit its request. An override replaces the signature altogether,
        // even with an empty one.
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
    httplib::Client& client = dress.adHost && m_adClient ? *m_adClient : *m_client;
    const httplib::Result result = client.send(request);
    // With no answer at all, the reply is returned with its initial values.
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

HttpReply ServiceHttp::call(const QByteArray& method, const QByteArray& target, const QString& bearer, const QJsonObject& body)
{
    Dress dress;
    dress.bearer = bearer;
    // An empty object means no body here, whereas post would send "{}".
    return send(method, target, body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact), dress);
}

HttpReply ServiceHttp::fetch(const QString& url)
{
    const QUrl parsed(url);
    HttpReply reply;
    Dress bare;
    bare.apiKey = false;
    bare.clientHeaders = false;
    // The port alone decides which client is used; the host name in the link is not looked at.
    bare.adHost = parsed.port() == m_service.adHost().port();
    // A link to any other port is not requested, and the caller gets an untouched reply.
    if (!bare.adHost && parsed.port() != m_service.baseUrl().port())
        return reply;
    const QByteArray target = parsed.path(QUrl::FullyEncoded).toLatin1()
        + (parsed.hasQuery() ? "?" + parsed.query(QUrl::FullyEncoded).toLatin1() : QByteArray());
    return send("GET", target, {}, bare);
}

// Returns the access and refresh tokens in that order. A refused login shows up as two empty
// strings when the reply holds no tokens.
QPair<QString, QString> ServiceHttp::login(const QString& username, const QString& password)
{
    const HttpReply reply = post("/auth/login", { { QStringLiteral("username"), username }, { QStringLiteral("password"), password } }, true);
    const QJsonObject data = reply.data();
    return { data.value(QStringLiteral("accessToken")).toString(), data.value(QStringLiteral("refreshToken")).toString() };
}

} // namespace morvi::test

namespace morvi::test {

// Creates the user and has tokens issued directly, without a login request. An empty string means
// that either step failed, so a name can't be reused where the service refuses duplicates.
QString signedInReader(StandInService& service, const QString& username)
{
    if (!service.createUser(username, QStringLiteral("password123")))
        return {};
    const auto tokens = service.issueTokens(username);
    return tokens ? tokens->accessToken : QString();
}

// Collects all pages and their items in order. On failure the text is set and what was gathered so
// far is kept, so callers check the failure first.
ListWalk walkList(ServiceHttp& http, const QByteArray& target, const QString& itemKey, const QString& bearer)
{
    ListWalk walk;
    QString token;
    // The limit ends the walk if the service keeps handing out page tokens.
    for (int page = 0; page < 500; ++page) {
        // The token is appended with an ampersand, so the target must already contain a query.
        const QByteArray pageTarget = token.isEmpty() ? target : target + "&pageToken=" + QUrl::toPercentEncoding(token);
        const HttpReply reply = http.get(pageTarget, bearer);
        if (reply.status != 200) {
            walk.failure = QStringLiteral("%1 gave %2: %3").arg(QString::fromLatin1(pageTarget)).arg(reply.status).arg(QString::fromUtf8(reply.body));
            return walk;
        }
        const QJsonObject data = reply.data();
        walk.pages.append(data);
        for (const QJsonValue& item : data.value(itemKey).toArray())
            walk.items.append(item);
        const QJsonValue next = data.value(QStringLiteral("nextPageToken"));
        // A missing or null token marks the last page.
        if (next.isUndefined() || next.isNull())
            return walk;
        token = next.toString();
        // A token that is empty or not a string would make the next round request the first page
        // again, so it ends the walk as a failure.
        if (token.isEmpty()) {
            walk.failure = QStringLiteral("nextPageToken is not a usable text");
            return walk;
        }
    }
    walk.failure = QStringLiteral("no last page");
    return walk;
}

// Keeps order and repeats, which the tests rely on to judge ranking and find duplicates. Anything
// but an array gives an empty list, and a record without an id adds an empty string.
QStringList idsOf(const QJsonValue& records)
{
    QStringList ids;
    for (const QJsonValue& record : records.toArray())
        ids << record.toObject().value(QStringLiteral("id")).toString();
    return ids;
}

} // namespace morvi::test
