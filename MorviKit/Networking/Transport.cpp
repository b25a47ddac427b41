#include "MorviKit/Networking/Transport.h"

#include <QIODevice>
#include <QNetworkAccessManager>

#include <algorithm>
#include <cstring>
#include <utility>

namespace morvi {

namespace {

// How far Qt may read ahead of us. Without a bound its network thread reads as fast as the
// socket delivers and queues everything for the reader, so a body that never ends grows memory
// no matter how early the reader gives up.
constexpr qint64 kReadAhead = 256 * 1024;

// A request body that can be read once and never rewound. Qt asks to rewind before it resends a
// request on a new connection; refusing makes that resend fail with ContentReSendError.
class OneShotBody final : public QIODevice {
public:
    explicit OneShotBody(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_bytes.size() - m_position + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return m_position >= m_bytes.size(); }
    // Refused quietly: QIODevice's own reset() would warn that a sequential device cannot seek.
    bool reset() override { return false; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 count = std::min(maxSize, m_bytes.size() - m_position);
        if (count <= 0)
            return m_position >= m_bytes.size() ? -1 : 0;
        std::memcpy(data, m_bytes.constData() + m_position, size_t(count));
        m_position += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_position = 0;
};

} // namespace

std::shared_ptr<ReplyBody> ReplyBody::attach(QNetworkReply* reply, qint64 limit)
{
    std::shared_ptr<ReplyBody> body(new ReplyBody(limit));
    reply->setReadBufferSize(kReadAhead);
    // Connected before anyone awaits the reply, so the last bytes are in before they look.
    QObject::connect(reply, &QIODevice::readyRead, reply, [body, reply] { body->drain(reply); });
    QObject::connect(reply, &QNetworkReply::finished, reply, [body, reply] { body->drain(reply); });
    return body;
}

QString ReplyBody::exceededText() const
{
    return QStringLiteral("The reply is larger than %1 bytes").arg(m_limit);
}

bool ReplyBody::cutShort(const QNetworkReply& reply) const
{
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 204 || status == 304 || (status >= 100 && status < 200))
        return false; // no body whatever the headers say
    const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity")
        return false;
    bool ok = false;
    const qint64 declared = reply.rawHeader("Content-Length").trimmed().toLongLong(&ok);
    return ok && declared >= 0 && m_bytes.size() < declared;
}

void ReplyBody::drain(QNetworkReply* reply)
{
    // An aborted or timed-out reply is closed; reading it would only warn.
    if (m_exceeded || !reply->isOpen())
        return;
    for (;;) {
        const qint64 available = reply->bytesAvailable();
        if (available <= 0)
            return;
        if (m_bytes.size() + available > m_limit) {
            m_exceeded = true;
            m_bytes = QByteArray();
            reply->abort(); // finishes the reply: whoever waits for it sees the flag
            return;
        }
        m_bytes += reply->read(available);
    }
}

bool isTransportFailure(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::NoError:
    // What Qt makes of the HTTP status of a reply that arrived whole.
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
        return false;
    default:
        return true;
    }
}

QString transportFailureText(const QNetworkReply& reply)
{
    if (reply.error() == QNetworkReply::ContentReSendError)
        return QStringLiteral("The connection closed before the reply arrived");
    return reply.errorString();
}

bool isIdempotentMethod(const QByteArray& method)
{
    return method == "GET" || method == "HEAD" || method == "PUT" || method == "DELETE" || method == "OPTIONS"
        || method == "TRACE";
}

QNetworkReply* sendOnce(QNetworkAccessManager& manager, QNetworkRequest request, const QByteArray& method,
    const QByteArray& body)
{
    auto* device = new OneShotBody(body);
    // Without both, Qt copies the device into a buffer of its own first, which it can rewind.
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    request.setHeader(QNetworkRequest::ContentLengthHeader, qint64(body.size()));
    QNetworkReply* reply = manager.sendCustomRequest(request, method, device);
    device->setParent(reply);
    return reply;
}

} // namespace morvi
