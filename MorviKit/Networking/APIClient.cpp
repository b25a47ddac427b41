#include "MorviKit/Networking/APIClient.h"

#include "MorviKit/Networking/ReplyDone.h"
#include "MorviKit/Networking/ServiceAnswers.h"
#include "MorviKit/Networking/RequestSigner.h"
#include "MorviKit/Networking/SecureNetwork.h"
#include "MorviKit/Networking/Transport.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUuid>

#include <memory>

namespace morvi {

namespace {

QByteArray encodeQuery(const QueryItems& items)
{
    // Everything but the unreserved characters is escaped, so "+" goes out as %2B and the
    // service never reads it as a space.
    QByteArray query;
    for (const auto& [name, value] : items) {
        if (!query.isEmpty())
            query += '&';
        query += QUrl::toPercentEncoding(name);
        query += '=';
        query += QUrl::toPercentEncoding(value);
    }
    return query;
}

QString sessionGoneText()
{
    return QStringLiteral("The network session is gone");
}

bool unsafeMultipartValue(const QString& value)
{
    return value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('"'));
}

} // namespace

APIClient::APIClient(QUrl baseURL, QString apiKey, QByteArray signingKey, QNetworkAccessManager* session,
    TokenProvider* tokenProvider)
    : m_baseURL(baseURL.toString(QUrl::FullyEncoded))
    , m_apiKey(std::move(apiKey))
    , m_signingKey(std::move(signingKey))
    , m_session(std::make_shared<QPointer<QNetworkAccessManager>>(session))
    , m_tokenProvider(tokenProvider)
{
    // Paths begin with "/": a base address given with a trailing slash must not double it.
    while (m_baseURL.endsWith(QLatin1Char('/')))
        m_baseURL.chop(1);
}

void APIClient::setFixedHeaders(QNetworkRequest& request, const QByteArray& contentType) const
{
    request.setRawHeader("Content-Type", contentType);
    request.setRawHeader("x-api-key", m_apiKey.toUtf8());
    request.setRawHeader("x-app-level", "1");
    request.setRawHeader("x-client-platform", "ios");
}

QUrl APIClient::endpointUrl(const APIEndpoint& endpoint) const
{
    const QString urlText = m_baseURL + endpoint.path();
    // An id that would change the request target is refused rather than escaped: escaping would
    // quietly send the request somewhere the caller did not mean.
    for (const QString& argument : endpoint.pathArguments()) {
        if (!APIEndpoint::isValidPathArgument(argument))
            throw APIError::networkError(QStringLiteral("Invalid URL: ") + urlText);
    }
    QUrl url(urlText, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        throw APIError::networkError(QStringLiteral("Invalid URL: ") + urlText);
    const auto items = endpoint.queryItems();
    if (!items.isEmpty()) {
        url.setQuery(QString::fromLatin1(encodeQuery(items)), QUrl::StrictMode);
        if (!url.isValid())
            throw APIError::networkError(QStringLiteral("Could not construct URL"));
    }
    return url;
}

APIClient::Description APIClient::describe(const APIEndpoint& endpoint) const
{
    Description description;
    BuiltRequest& built = description.built;
    built.request = QNetworkRequest(endpointUrl(endpoint));
    built.request.setTransferTimeout(int(m_transferTimeout.count()));
    built.request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    built.request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // A 3xx is the caller's to see (it maps to serverError), never followed silently with our
    // credentials attached.
    built.request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    built.method = httpMethodBytes(endpoint.method());
    setFixedHeaders(built.request, "application/json");

    const PayloadBytes payload = endpoint.bodyData();
    if (payload.failed()) {
        // Sending the request without its record would report success for data never sent.
        throw APIError::networkError(QStringLiteral("Could not encode the request body: ") + *payload.error);
    }
    if (payload.bytes) {
        built.body = *payload.bytes;
        built.hasBody = true;
    } else if (const auto object = endpoint.body()) {
        built.body = QJsonDocument(*object).toJson(QJsonDocument::Compact);
        built.hasBody = true;
    }
    description.carriesToken = endpoint.requiresAuth();
    description.signs = endpoint.requiresSignature();
    if (const std::optional<QString> own = endpoint.ownBearerToken(); own && description.carriesToken) {
        // Its own token belongs to no session yet: a 401 is the answer, not a reason to refresh.
        built.request.setRawHeader("Authorization", "Bearer " + own->toUtf8());
        description.carriesToken = false;
    }
    return description;
}

APIClient::BuiltRequest APIClient::finish(const Description& description, const std::optional<QString>& token) const
{
    BuiltRequest built = description.built;
    if (token && !token->isEmpty())
        built.request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    // Last, so the signature covers the final request; every sending gets its own time and nonce.
    if (description.signs)
        RequestSigner::sign(built.request, built.method, built.body, m_signingKey, QStringLiteral("v1"));
    return built;
}

void APIClient::close()
{
    *m_session = nullptr;
    m_tokenProvider = nullptr;
}

QCoro::Task<APIClient::BuiltRequest> APIClient::buildRequest(APIEndpoint endpoint)
{
    if (!m_session->data())
        throw APIError::networkError(sessionGoneText());
    const Description description = describe(endpoint);
    std::optional<QString> token;
    if (description.carriesToken && m_tokenProvider) {
        if (const std::optional<SessionToken> current = co_await m_tokenProvider->sessionToken())
            token = current->token;
    }
    co_return finish(description, token);
}

QCoro::Task<QByteArray> APIClient::exchange(Description description)
{
    // Before the session is asked for a token: once closed, the session may be gone too.
    if (!m_session->data())
        throw APIError::networkError(sessionGoneText());
    std::optional<SessionToken> sent;
    if (description.carriesToken && m_tokenProvider) {
        sent = co_await m_tokenProvider->sessionToken();
        if (!sent && !m_tokenProvider->sendsWithoutSession())
            throw APIError::unauthorized();
    }
    BuiltRequest first = finish(description, sent ? std::optional<QString>(sent->token) : std::nullopt);
    Reply reply = co_await send(std::move(first));
    if (reply.status == 401 && description.carriesToken) {
        if (!m_tokenProvider)
            throw APIError::unauthorized();
        // The session decides: a newer token of the same session, one refresh shared by every
        // caller, or nothing at all when the session the request was sent in is over.
        const std::optional<QString> token = co_await m_tokenProvider->tokenAfterUnauthorized(sent);
        if (!token || token->isEmpty())
            throw APIError::unauthorized();
        BuiltRequest retry = finish(description, token);
        reply = co_await send(std::move(retry));
    }
    co_return handleResponse(reply);
}

QCoro::Task<APIClient::Reply> APIClient::send(BuiltRequest built)
{
    // Read through a copy: after the wait below nothing touches `this`.
    const std::shared_ptr<QPointer<QNetworkAccessManager>> session = m_session;
    QNetworkAccessManager* manager = session->data();
    if (!manager)
        throw APIError::networkError(sessionGoneText());
    // A POST, PUT or PATCH without a body still says so with "Content-Length: 0": without it
    // an HTTP/1.1 server may wait for a body that never comes.
    const bool sendsLength = built.hasBody || (built.method != "GET" && built.method != "DELETE");
    QNetworkReply* raw = nullptr;
    if (!isIdempotentMethod(built.method))
        raw = sendOnce(*manager, built.request, built.method, built.body); // the service may have done it
    else if (sendsLength)
        raw = manager->sendCustomRequest(built.request, built.method, built.body);
    else
        raw = manager->sendCustomRequest(built.request, built.method, static_cast<QIODevice*>(nullptr));
    const QPointer<QNetworkReply> reply = raw;
    const std::shared_ptr<ReplyBody> body = ReplyBody::attach(raw, kMaxReplyBytes);
    co_await ReplyDone { raw };
    if (!reply) {
        // Destroyed with the network manager, which is on its way out but not yet gone: the
        // request failed, and nothing more goes out on that manager, neither a retry nor a
        // request its caller sends on being told.
        *session = nullptr;
        throw APIError::networkError(sessionGoneText());
    }
    // Read to the end below without another wait.
    reply->deleteLater();

    // A refused certificate says which way it was wrong; the request never left.
    if (const std::optional<TlsFault> fault = tlsFaultOf(*reply))
        throw APIError::insecureConnection(*fault);
    if (body->exceeded())
        throw APIError::networkError(body->exceededText());
    // An exchange that did not complete is a network failure whatever status came first: a body
    // cut short is neither a short answer nor a server error. The errors Qt derives from a
    // complete reply's status (a 404 is one there) are answers, and the status decides them.
    if (isTransportFailure(reply->error()))
        throw APIError::networkError(transportFailureText(*reply));
    if (body->cutShort(*reply))
        throw APIError::networkError(ReplyBody::cutShortText());
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        if (reply->error() == QNetworkReply::NoError)
            throw APIError::networkError(QStringLiteral("Invalid response type"));
        throw APIError::networkError(reply->errorString());
    }
    if (status.toInt() >= 200 && status.toInt() <= 299)
        ServiceAnswers::tell();
    co_return Reply { status.toInt(), body->take() };
}

QByteArray APIClient::handleResponse(const Reply& reply)
{
    const int status = reply.status;
    if (status >= 200 && status <= 299)
        return reply.body;
    switch (status) {
    case 304:
        throw APIError::notModified();
    case 400:
    case 409: {
        QString message;
        bool envelope = true;
        try {
            message = decodeEnvelope<EmptyData>(reply.body).message;
        } catch (const DecodingError&) {
            envelope = false;
        }
        if (status == 400)
            throw APIError::badRequest(envelope ? message : QStringLiteral("Bad request"));
        throw APIError::conflict(envelope ? message : QStringLiteral("Conflict"));
    }
    case 401:
        throw APIError::unauthorized();
    case 404:
        throw APIError::notFound();
    case 429:
        throw APIError::tooManyRequests();
    default:
        throw APIError::serverError(status);
    }
}

QCoro::Task<QByteArray> APIClient::requestData(APIEndpoint endpoint)
{
    Description description = describe(endpoint);
    co_return co_await exchange(std::move(description));
}

QByteArray APIClient::multipartBody(const QByteArray& boundary, const QString& fieldName, const QString& filename,
    const QString& mimeType, const QByteArray& fileData)
{
    QByteArray body;
    body.reserve(fileData.size() + 256);
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + fieldName.toUtf8() + "\"; filename=\"" + filename.toUtf8() + "\"\r\n";
    body += "Content-Type: " + mimeType.toUtf8() + "\r\n\r\n";
    body += fileData;
    body += "\r\n--" + boundary + "--\r\n";
    return body;
}

QCoro::Task<QByteArray> APIClient::uploadMultipartData(QString path, QByteArray fileData, QString fieldName,
    QString filename, QString mimeType)
{
    // The values go into the part's header lines unescaped; a line break or quote would let them
    // write headers of their own.
    if (unsafeMultipartValue(fieldName) || unsafeMultipartValue(filename) || unsafeMultipartValue(mimeType))
        throw APIError::networkError(QStringLiteral("Invalid multipart field"));

    const QUrl url(m_baseURL + path, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        throw APIError::networkError(QStringLiteral("Invalid URL"));

    const QByteArray boundary = "Boundary-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1();
    Description description;
    BuiltRequest& built = description.built;
    built.request = QNetworkRequest(url);
    built.request.setTransferTimeout(int(m_transferTimeout.count()));
    built.request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    built.method = "POST";
    setFixedHeaders(built.request, "multipart/form-data; boundary=" + boundary);
    built.body = multipartBody(boundary, fieldName, filename, mimeType, fileData);
    built.hasBody = true;
    // Carries the token whenever there is one (there is no endpoint to say otherwise); a retry
    // sends the same boundary and body.
    description.carriesToken = true;
    description.signs = false;
    co_return co_await exchange(std::move(description));
}

} // namespace morvi
