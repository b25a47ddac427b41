/*
 * Provides two loopback HTTP peers for tests. FakeHttpServer runs on the Qt event loop: it
 * collects bytes per connection, records each complete request, and answers with the next queued
 * reply or, when none is queued, the fallback. EndlessHttpPeer uses blocking sockets on threads of
 * its own and keeps sending a chunked reply that it never finishes, counting requests, bytes sent
 * and connections the client closed.
 */
#include "support/FakeHttpServer.h"

#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace morvi::test {

// The first header of that name wins, whatever its case. An absent header and an empty one both
// give an empty value; hasHeader() tells them apart.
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

// dataJson goes in as it is, so it must be valid JSON itself: "[1]" with status 200 gives
// {"statusCode":200,"message":"ok","data":[1]}. The message stays "ok" for error statuses too.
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
    // Several connections may be waiting when the signal arrives, so the queue is emptied.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // Shared with the handler below, so a request that arrives in pieces survives from one
        // readyRead to the next.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            // One read can bring several requests; each pass takes one off the front of the
            // buffer.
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
                // Until the body is complete nothing is recorded or removed; the head is simply
                // parsed again when more bytes arrive.
                if (buffer->size() < headerEnd + 4 + contentLength)
                    return;
                request.body = buffer->mid(headerEnd + 4, contentLength);
                buffer->remove(0, headerEnd + 4 + contentLength);
                m_requests.append(request);

                // Replies are handed out in order of arrival, whatever the method, target or
                // connection. The choice is made now, not when a delay runs out.
                const Reply reply = m_replies.isEmpty() ? m_fallback : m_replies.takeFirst();
                // The client may leave during a delay and the socket be deleted; the guard then
                // turns the answer into nothing.
                QPointer<QTcpSocket> guard(socket);
                auto respond = [this, guard, reply] {
                    if (guard)
                        answer(guard, reply);
                };
                if (reply.delayMs > 0)
                    QTimer::singleShot(reply.delayMs, socket, respond);
                else
                    respond();
                // Emitted after an immediate reply has been written but before a delayed one; the
                // request is already in m_requests either way.
                Q_EMIT requestReceived();
            }
        });
    }
}

void FakeHttpServer::answer(QTcpSocket* socket, const Reply& reply)
{
    // Nothing is sent in this case: the reply's status, headers and body are ignored.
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
        // Announces 100 bytes more than it sends: a 250-byte body claims 350. CutShort then closes
        // once the written bytes are out, so the client sees an early end; Stalled stays open and
        // leaves it waiting.
        out += "Content-Length: " + QByteArray::number(reply.body.size() + 100) + "\r\n\r\n" + reply.body;
        socket->write(out);
        if (reply.transfer == Transfer::CutShort)
            socket->disconnectFromHost();
        return;
    }
}

EndlessHttpPeer::EndlessHttpPeer(qint64 bytesPerConnection)
    : m_bytesPerConnection(bytesPerConnection)
{
    // If any step of the setup fails, m_port stays 0 and no thread is started.
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0
        || ::listen(m_listener, 16) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
}

EndlessHttpPeer::~EndlessHttpPeer()
{
    // The connection threads test this flag between short polls, so the joins below do not depend
    // on the client closing.
    m_stop = true;
    if (m_acceptor.joinable())
        m_acceptor.join();
    std::lock_guard lock(m_mutex);
    for (std::thread& connection : m_connections)
        connection.join();
    if (m_listener >= 0)
        ::close(m_listener);
}

QUrl EndlessHttpPeer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

void EndlessHttpPeer::acceptLoop()
{
    while (!m_stop) {
        pollfd p { m_listener, POLLIN, 0 };
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const int fd = ::accept(m_listener, nullptr, nullptr);
        if (fd < 0)
            continue;
        std::lock_guard lock(m_mutex);
        m_connections.emplace_back([this, fd] { serve(fd); });
    }
}

void EndlessHttpPeer::serve(int fd)
{
    // The request's head, then the reply's, then filler until the client goes or the test ends.
    QByteArray request;
    // Only the head is awaited; a request body is not waited for.
    while (!m_stop && !request.contains("\r\n\r\n")) {
        pollfd p { fd, POLLIN, 0 };
        if (::poll(&p, 1, 20) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            ::close(fd);
            return;
        }
        request.append(buffer, n);
    }
    ++m_requests;

    // Built once and shared by all connections. 65536 is 10000 in hex, so a chunk is 5 + 2 + 65536
    // + 2 = 65545 bytes on the wire.
    static const QByteArray chunk = [] {
        const QByteArray filler(64 * 1024, 'x');
        return QByteArray::number(filler.size(), 16) + "\r\n" + filler + "\r\n";
    }();
    QByteArray pending = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nTransfer-Encoding: chunked\r\n\r\n";
    qint64 offered = 0;
    while (!m_stop) {
        // Whole chunks are offered, framing included, so the total can pass the limit: 100000
        // allows a second chunk and ends at 131090. The closing zero-length chunk is never sent,
        // so the client cannot take the reply for complete.
        if (pending.isEmpty() && offered < m_bytesPerConnection) {
            pending = chunk;
            offered += chunk.size();
        }
        // With bytes pending it waits for room to send; with none, for the client's side to become
        // readable, which is also how a close shows.
        pollfd p { fd, short(pending.isEmpty() ? POLLIN : POLLOUT), 0 };
        if (::poll(&p, 1, 20) <= 0)
            continue;
        if (pending.isEmpty()) {
            // Nothing more to offer: wait for the client to close.
            char buffer[4096];
            if (::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) <= 0) {
                ++m_closed;
                break;
            }
            continue;
        }
        // Without MSG_DONTWAIT a client that stops reading would block this thread in send(),
        // where it could not see m_stop. A full socket buffer is therefore no close, just a reason
        // to poll again.
        const ssize_t n = ::send(fd, pending.constData(), size_t(pending.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (n <= 0) {
            ++m_closed;
            break;
        }
        // Counts the bytes the socket accepted, the reply's head and chunk framing included, which
        // may be more than the client has read.
        m_sent += n;
        pending.remove(0, n);
    }
    ::close(fd);
}

} // namespace morvi::test
