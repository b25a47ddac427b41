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
                auto answer = [guard, reply] {
                    if (!guard)
                        return;
                    if (reply.dropConnection) {
                        guard->abort();
                        return;
                    }
                    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n";
                    for (const auto& [name, value] : reply.headers)
                        out += name + ": " + value + "\r\n";
                    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
                    out += reply.body;
                    guard->write(out);
                };
                if (reply.delayMs > 0)
                    QTimer::singleShot(reply.delayMs, socket, answer);
                else
                    answer();
                Q_EMIT requestReceived();
            }
        });
    }
}

} // namespace morvi::test
