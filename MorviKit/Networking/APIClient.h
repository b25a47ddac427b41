#pragma once

// The one HTTP client of the app. It turns an endpoint into a request (fixed headers, bearer
// token, JSON body, signature last), sends it on the shared network manager, maps the status, and
// after a 401 on an authorised endpoint asks the session once for a token to retry with.

#include "MorviKit/Networking/APIClientProtocol.h"
#include "MorviKit/Networking/TokenProvider.h"

#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace morvi {

class APIClient final : public APIClientProtocol {
public:
    /// No reply of the service comes near this; one that does is abandoned, not read on.
    static constexpr qint64 kMaxReplyBytes = 8 * 1024 * 1024;

    /// `session` is the process-wide network manager; it must outlive the client.
    APIClient(QUrl baseURL, QString apiKey, QByteArray signingKey, QNetworkAccessManager* session,
        TokenProvider* tokenProvider = nullptr);

    void setTokenProvider(TokenProvider* tokenProvider) { m_tokenProvider = tokenProvider; }
    /// The app shuts down: nothing more is sent and the token provider, which goes with the app,
    /// is never asked again. A request made later (a write queued behind one that never ended)
    /// fails as a connection that gave way, so what keeps it keeps it for the next start.
    void close();
    TokenProvider* tokenProvider() const { return m_tokenProvider; }

    /// 60 s unless a test wants it shorter.
    void setTransferTimeout(std::chrono::milliseconds timeout) { m_transferTimeout = timeout; }

    QCoro::Task<QByteArray> requestData(APIEndpoint endpoint) override;
    QCoro::Task<QByteArray> uploadMultipartData(QString path, QByteArray fileData, QString fieldName,
        QString filename, QString mimeType) override;

    /// A request ready to go: the signature, when there is one, covers exactly these bytes.
    struct BuiltRequest {
        QNetworkRequest request;
        QByteArray method;
        QByteArray body;
        bool hasBody = false;
    };

    QCoro::Task<BuiltRequest> buildRequest(APIEndpoint endpoint);

    /// The URL an endpoint goes to; throws networkError for a target that cannot be built safely.
    QUrl endpointUrl(const APIEndpoint& endpoint) const;

    static QByteArray multipartBody(const QByteArray& boundary, const QString& fieldName, const QString& filename,
        const QString& mimeType, const QByteArray& fileData);

    struct Reply {
        int status = 0;
        QByteArray body;
    };
    /// Maps a reply to the body of a 2xx or throws the matching APIError.
    static QByteArray handleResponse(const Reply& reply);

private:
    /// Everything about a request that does not change between its first sending and its retry,
    /// worked out once.
    struct Description {
        BuiltRequest built; // without token and signature
        bool carriesToken = false;
        bool signs = false;
    };

    Description describe(const APIEndpoint& endpoint) const;
    BuiltRequest finish(const Description& description, const std::optional<QString>& token) const;
    /// Sends, and after a 401 asks the token provider whether and with which token to send once more.
    QCoro::Task<QByteArray> exchange(Description description);
    QCoro::Task<Reply> send(BuiltRequest built);
    void setFixedHeaders(QNetworkRequest& request, const QByteArray& contentType) const;

    QString m_baseURL;
    QString m_apiKey;
    QByteArray m_signingKey;
    /// Shared with the requests in flight, which clear it when a reply goes with the manager.
    std::shared_ptr<QPointer<QNetworkAccessManager>> m_session;
    TokenProvider* m_tokenProvider = nullptr;
    std::chrono::milliseconds m_transferTimeout { 60000 };
};

} // namespace morvi
