#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>
#include <string>

namespace httplib {
struct Request;
struct Response;
}

// A refusal with an HTTP status. Route handlers throw it; the router turns it
// into an envelope, so no handler writes error replies by hand.
class HttpError : public std::exception
{
public:
    HttpError(int status, QString message, QString code = {});
    int status() const { return m_status; }
    const QString& message() const { return m_message; }
    const QString& code() const { return m_code; }
    const char* what() const noexcept override { return m_what.c_str(); }

    static HttpError badRequest(const QString& message) { return {400, message, QStringLiteral("BAD_REQUEST")}; }
    static HttpError unauthorized(const QString& message) { return {401, message, QStringLiteral("UNAUTHORIZED")}; }
    static HttpError forbidden(const QString& message) { return {403, message, QStringLiteral("FORBIDDEN")}; }
    static HttpError notFound(const QString& message) { return {404, message, QStringLiteral("NOT_FOUND")}; }
    static HttpError conflict(const QString& message) { return {409, message, QStringLiteral("CONFLICT")}; }
    static HttpError tooManyRequests(const QString& message) { return {429, message, QStringLiteral("TOO_MANY_REQUESTS")}; }

private:
    int m_status;
    QString m_message;
    QString m_code;
    std::string m_what;
};

// The reply of every API route: {"statusCode","message","data","error"}.
QByteArray successEnvelope(int status, const QString& message, const QJsonValue& data);
QByteArray errorEnvelope(int status, const QString& message, const QString& code);
void writeJson(httplib::Response& res, int status, const QByteArray& body);

// Percent-decoding of one query piece; '+' is read as a space, as HTML forms
// and most servers do, so a client that sends a literal '+' is caught.
QByteArray decodeQueryComponent(const QByteArray& raw, bool plusIsSpace);

// One decoded query item, in wire order.
struct QueryItem
{
    QString name;
    QString value;
};

// The listener adjusts a request before cpp-httplib reads its body, and these functions undo
// the adjustment for everything that looks at the request afterwards.
//
// - A POST, PUT, PATCH or DELETE with neither Content-Length nor Transfer-Encoding has no
//   body. cpp-httplib would read until the peer closes the connection (a keep-alive client
//   waits for its read timeout), so such a request is given "Content-Length: 0".
// - A multipart body is parsed by the route that takes it, strictly and from the raw bytes;
//   cpp-httplib's own lenient parser would otherwise consume it. Its Content-Type is set
//   aside for that route and the body is read as opaque bytes.
namespace wire {
void prepareForBody(httplib::Request& req);
// The request's headers as they arrived.
QList<QPair<QByteArray, QByteArray>> headers(const httplib::Request& req);
// Every Content-Type header as sent (normally one).
QList<QByteArray> contentTypes(const httplib::Request& req);
} // namespace wire

// What a route handler sees of a request.
class RequestContext
{
public:
    RequestContext(const httplib::Request& req, QString route, QStringList pathParams);

    const httplib::Request& request() const { return m_req; }
    const QString& route() const { return m_route; }
    const QStringList& pathParams() const { return m_pathParams; }
    QString pathParam(int index) const { return m_pathParams.value(index); }

    // The raw request target split at the first '?', as received.
    const QByteArray& rawPath() const { return m_rawPath; }
    const QByteArray& rawQuery() const { return m_rawQuery; }
    // Decoded on first use, so that a malformed query is refused only after
    // the guards (API key, signature) have had their say.
    const QList<QueryItem>& query() const;

    // A single-valued query item; a repeated one is refused with 400.
    std::optional<QString> queryValue(const QString& name) const;
    QString requiredQuery(const QString& name) const;
    QStringList queryValues(const QString& name) const;
    // An integer query item within [min, max]; absent gives nothing.
    std::optional<qint64> queryInt(const QString& name, qint64 min, qint64 max) const;

    // The body as a JSON object; 400 when it is missing or not an object.
    QJsonObject jsonBody() const;
    // Content-Type as sent; 400 when it was given more than once.
    QByteArray contentType() const;
    static QString requiredString(const QJsonObject& body, const QString& key);
    static std::optional<QString> optionalString(const QJsonObject& body, const QString& key);
    // A JSON number that is a whole number within [min, max]; "1.0" counts, "1.5" and "1" do not.
    static qint64 requiredInt(const QJsonObject& body, const QString& key, qint64 min, qint64 max);
    static std::optional<qint64> optionalInt(const QJsonObject& body, const QString& key, qint64 min, qint64 max);

    // Set by the router after the bearer check.
    QString userId;

private:
    const httplib::Request& m_req;
    QString m_route;
    QStringList m_pathParams;
    QByteArray m_rawPath;
    QByteArray m_rawQuery;
    mutable std::optional<QList<QueryItem>> m_query;
};

// What a JSON route returns on success.
struct Reply
{
    QJsonValue data;
    int status = 200;
    QString message = QStringLiteral("OK");
};
