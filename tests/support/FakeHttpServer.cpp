#include "support/FakeHttpServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace morvi::test {

QByteArray FakeHttpServer::Request::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool FakeHttpServer::Request::hasHeader(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

FakeHttpServer::Reply FakeHttpServer::Reply::envelope(const QByteArray& dataJson, int status)
{
    return json(status, R"({"statusCode":)" + QByteArray::number(status) + R"(,"message":"ok","data":)" + dataJson + "}");
}

FakeHttpServer::FakeHttpServer(QObject* parent)
    : QObject(parent)
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &FakeHttpServer::onConnection);
}

QUrl FakeHttpServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()));
}

void FakeHttpServer::onConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, this, [this] { ++m_closed; });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            for (;;) {
                const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
                if (headerEnd < 0)
                    return;
                const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
                Request request;
                const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
                request.method = requestLine.value(0);
                request.target = requestLine.value(1);
                qsizetype contentLength = 0;
                for (qsizetype i = 1; i < lines.size(); ++i) {
                    const QByteArray line = lines.at(i).trimmed();
                    const qsizetype colon = line.indexOf(':');
                    if (colon <= 0)
                        continue;
                    const QByteArray name = line.left(colon).trimmed();
                    const QByteArray value = line.mid(colon + 1).trimmed();
                    request.headers.append({ name, value });
                    if (name.compare("content-length", Qt::CaseInsensitive) == 0)
                        contentLength = value.toLongLong();
                }
                if (buffer->size() < headerEnd + 4 + contentLength)
                    return;
                request.body = buffer->mid(headerEnd + 4, contentLength);
                buffer->remove(0, headerEnd + 4 + contentLength);
                m_requests.append(request);

                const Reply reply = m_replies.isEmpty() ? m_fallback : m_replies.takeFirst();
                QPointer<QTcpSocket> guard(socket);
                auto respond = [this, guard, reply] {
                    if (guard)
                        answer(guard, reply);
                };
                if (reply.delayMs > 0)
                    QTimer::singleShot(reply.delayMs, socket, respond);
                else
                    respond();
                Q_EMIT requestReceived();
            }
        });
    }
}

void FakeHttpServer::answer(QTcpSocket* socket, const Reply& reply)
{
    if (reply.dropConnection) {
        socket->abort();
        return;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n";
    for (const auto& [name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    switch (reply.transfer) {
    case Transfer::Whole:
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n" + reply.body;
        socket->write(out);
        return;
    case Transfer::CutShort:
    case Transfer::Stalled:
        out += "Content-Length: " + QByteArray::number(reply.body.size() + 100) + "\r\n\r\n" + reply.body;
        socket->write(out);
        if (reply.transfer == Transfer::CutShort)
            socket->disconnectFromHost();
        return;
    case Transfer::ChunkedDropped:
        out += "Transfer-Encoding: chunked\r\n\r\n";
        out += QByteArray::number(reply.body.size(), 16) + "\r\n" + reply.body + "\r\n";
        socket->write(out);
        socket->disconnectFromHost();
        return;
    case Transfer::EndlessChunked: {
        out += "Transfer-Encoding: chunked\r\n\r\n";
        socket->write(out);
        auto remaining = std::make_shared<qint64>(reply.floodBytes);
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket, remaining] { flood(socket, remaining); });
        flood(socket, remaining);
        return;
    }
    }
}

void FakeHttpServer::flood(QTcpSocket* socket, std::shared_ptr<qint64> remaining)
{
    // Offered only as fast as the socket takes it, so a client that stops reading stops the flood.
    static const QByteArray chunk = [] {
        const QByteArray filler(64 * 1024, 'x');
        return QByteArray::number(filler.size(), 16) + "\r\n" + filler + "\r\n";
    }();
    const qint64 payload = 64 * 1024;
    while (*remaining > 0 && socket->state() == QAbstractSocket::ConnectedState
        && socket->bytesToWrite() < 4 * chunk.size()) {
        socket->write(chunk);
        *remaining -= payload;
        m_flooded += payload;
    }
}

} // namespace morvi::test
