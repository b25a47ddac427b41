#pragma once

// What every exchange over the network shares, whoever sends it (API client, ad service, image
// loader): reading a reply with a size limit, telling a failed transfer from an HTTP status Qt
// also calls an error, and sending writes that must never go out twice.

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

class QNetworkAccessManager;

namespace morvi {

/// A reply's body, read as it arrives and held to a limit counted on the bytes actually received
/// (after any content decoding), not on what the headers announce. Past the limit the reply is
/// aborted and what was read is released. Qt is also told to buffer only a little ahead of the
/// reader, so a body that never ends cannot pile up inside the network stack either.
class ReplyBody {
public:
    /// Starts reading `reply` at once: call it right after the request is sent, before the event
    /// loop runs. The body stays valid after the reply is gone.
    static std::shared_ptr<ReplyBody> attach(QNetworkReply* reply, qint64 limit);

    bool exceeded() const { return m_exceeded; }
    qint64 limit() const { return m_limit; }
    qint64 size() const { return m_bytes.size(); }
    QByteArray take() { return std::exchange(m_bytes, {}); }

    /// The text of the error a caller reports for an exceeded limit.
    QString exceededText() const;

    /// True when the reply finished with fewer bytes than its Content-Length declared. Qt 6.4
    /// sometimes takes a connection closed in the middle of a body for the body's end and
    /// reports the reply as complete; this is how a caller tells. A body Qt decoded (a
    /// Content-Encoding) is not compared, its length being that of the encoded bytes.
    bool cutShort(const QNetworkReply& reply) const;
    static QString cutShortText() { return QStringLiteral("The connection closed before the reply was complete"); }

private:
    explicit ReplyBody(qint64 limit)
        : m_limit(limit)
    {
    }
    void drain(QNetworkReply* reply);

    QByteArray m_bytes;
    qint64 m_limit;
    bool m_exceeded = false;
};

/// True when the exchange itself failed: no connection, the connection lost or reset, a body cut
/// short, a time-out, TLS, a proxy, an abort, a resend that was refused. False for no error and
/// for the errors Qt derives from a complete reply's HTTP status (403, 404, 500 and the like),
/// which are answers, not failures.
bool isTransportFailure(QNetworkReply::NetworkError error);

/// What to say about a transport failure: Qt's own text, except for the refused resend, which Qt
/// leaves as "Unknown error".
QString transportFailureText(const QNetworkReply& reply);

/// GET, HEAD, PUT, DELETE, OPTIONS and TRACE: a request the network stack may repeat.
bool isIdempotentMethod(const QByteArray& method);

/// Sends `method` with `body` so that nothing, neither Qt nor anything above it, can send it a
/// second time: when the connection closes before a reply, Qt resends a request by itself, and
/// for a write that the server already carried out that is a second write. The body goes out
/// through a device that cannot be rewound, so Qt's resend fails instead (the reply ends with
/// ContentReSendError, a transport failure). The connection is reused as usual.
QNetworkReply* sendOnce(QNetworkAccessManager& manager, QNetworkRequest request, const QByteArray& method,
    const QByteArray& body);

} // namespace morvi
