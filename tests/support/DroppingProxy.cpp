/*
 * Relays HTTP requests from loopback clients to an upstream service and, for chosen requests,
 * resets the client's connection once the service has answered. An acceptor thread starts one
 * thread per connection, which reads one request, forwards it on a fresh connection, reads the
 * answer and then either passes it on or drops it. The test thread steers this through the drop
 * rules, guarded by the mutex, and through atomic flags. Waits for incoming data are cut into
 * short polls so that the stop flag is noticed.
 */
#include "DroppingProxy.h"

#include <QList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace morvi::test {

namespace {

constexpr int kPollMs = 20;
constexpr int kIdleLimitMs = 15000;

/// Reads from `fd` into `buffer` until it holds a whole HTTP message head and the body its
/// Content-Length announces. False when the peer closed first, nothing came for a long while, or
/// the proxy stops.
bool readMessage(int fd, QByteArray& buffer, const std::atomic<bool>& stop, QByteArray& message)
{
    // Counts only the silence since the last bytes, so a slow message that keeps arriving is not
    // cut off.
    int idleMs = 0;
    for (;;) {
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd >= 0) {
            qsizetype length = 0;
            for (const QByteArray& line : buffer.left(headEnd).split('\n')) {
                const qsizetype colon = line.indexOf(':');
                if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
                    length = line.mid(colon + 1).trimmed().toLongLong();
            }
            // With the blank line at offset 100 and a Content-Length of 20, the message is 100 + 4
            // + 20 = 124 bytes; if 130 are buffered, the other 6 stay in the buffer. Without a
            // Content-Length the message ends with its head.
            const qsizetype total = headEnd + 4 + length;
            if (buffer.size() >= total) {
                message = buffer.left(total);
                buffer.remove(0, total);
                return true;
            }
        }
        // Tested after the buffer, so a message that is already complete is still handed over
        // while the proxy stops.
        if (stop || idleMs > kIdleLimitMs)
            return false;
        pollfd p { fd, POLLIN, 0 };
        if (::poll(&p, 1, kPollMs) <= 0) {
            idleMs += kPollMs;
            continue;
        }
        idleMs = 0;
        char chunk[16384];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        buffer.append(chunk, n);
    }
}

bool sendAll(int fd, const QByteArray& bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed peer into an error return instead of a SIGPIPE that would end the process.
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

/// The message with its Connection header replaced by "Connection: close".
QByteArray closingConnection(const QByteArray& message)
{
    // Expects a message with a complete head, as readMessage() delivers it; the body is copied
    // unchanged.
    const qsizetype headEnd = message.indexOf("\r\n\r\n");
    QList<QByteArray> lines = message.left(headEnd).split('\n');
    QByteArray head;
    for (const QByteArray& raw : lines) {
        // The last header line has no '\r', because the cut at headEnd removed it, so the ending
        // is stripped only where present.
        const QByteArray line = raw.endsWith('\r') ? raw.chopped(1) : raw;
        if (line.toLower().startsWith("connection:"))
            continue;
        head += line + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    return head + message.mid(headEnd + 4);
}

} // namespace

DroppingProxy::DroppingProxy(const QUrl& upstream)
    : m_upstreamHost(upstream.host().toLatin1())
    , m_upstreamPort(quint16(upstream.port(80)))
{
    // Port 0 lets the system pick a free port, which getsockname() then reads back. If any step
    // fails, m_port stays 0, no thread starts and isListening() is false.
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0
        || ::listen(m_listener, 32) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
}

DroppingProxy::~DroppingProxy()
{
    // The flag comes first because the accept loop tests it between polls. The acceptor is joined
    // before the connections are walked, so none is added meanwhile.
    m_stop = true;
    if (m_acceptor.joinable())
        m_acceptor.join();
    std::lock_guard lock(m_mutex);
    for (std::thread& connection : m_connections)
        connection.join();
    if (m_listener >= 0)
        ::close(m_listener);
}

QUrl DroppingProxy::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

void DroppingProxy::dropAfterForwarding(const QByteArray& method, const QByteArray& pathPrefix, int times)
{
    std::lock_guard lock(m_mutex);
    m_rules.append({ method, pathPrefix, times });
}

void DroppingProxy::clearDrops()
{
    std::lock_guard lock(m_mutex);
    m_rules.clear();
}

bool DroppingProxy::takeDrop(const QByteArray& method, const QByteArray& target)
{
    const QByteArray path = target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
    std::lock_guard lock(m_mutex);
    for (Rule& rule : m_rules) {
        // The first matching rule with uses left pays. A rule for POST "/comments" with one use
        // drops POST "/comments/7?x=1", then stands at 0 and lets the next one through.
        if (rule.times > 0 && rule.method == method && path.startsWith(rule.pathPrefix)) {
            --rule.times;
            return true;
        }
    }
    return false;
}

void DroppingProxy::acceptLoop()
{
    while (!m_stop) {
        pollfd p { m_listener, POLLIN, 0 };
        if (::poll(&p, 1, kPollMs) <= 0)
            continue;
        const int fd = ::accept(m_listener, nullptr, nullptr);
        if (fd < 0)
            continue;
        std::lock_guard lock(m_mutex);
        // Finished threads stay in the list until the destructor joins them.
        m_connections.emplace_back([this, fd] { serve(fd); });
    }
}

void DroppingProxy::serve(int fd)
{
    QByteArray pending;
    QByteArray request;
    if (!readMessage(fd, pending, m_stop, request)) {
        ::close(fd);
        return;
    }
    // Looked at only after a whole request has been read. Lingering for zero seconds makes close()
    // send a reset.
    if (m_down) {
        const linger reset { 1, 0 };
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        ::close(fd);
        return;
    }
    const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
    const QByteArray method = requestLine.value(0);
    const QByteArray target = requestLine.value(1);

    // On to the service, on a connection of its own that ends with the answer.
    QByteArray answer;
    // The upstream host must be a numeric IPv4 address: inet_pton() does not look up names.
    const int upstream = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_upstreamPort);
    ::inet_pton(AF_INET, m_upstreamHost.constData(), &address.sin_addr);
    QByteArray upstreamPending;
    const bool answered = upstream >= 0 && ::connect(upstream, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && sendAll(upstream, closingConnection(request)) && readMessage(upstream, upstreamPending, m_stop, answer);
    if (upstream >= 0)
        ::close(upstream);
    // Counted before the client gets its answer or reset, so a test that has seen the outcome
    // finds its request included.
    ++m_forwarded;

    // A request the service did not answer also ends in a reset, but it uses up no rule and does
    // not raise m_dropped.
    if (!answered || takeDrop(method, target)) {
        if (answered)
            ++m_dropped;
        // A reset, not an orderly close: the answer is gone as it is when a connection breaks.
        const linger reset { 1, 0 };
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        ::close(fd);
        return;
    }
    sendAll(fd, closingConnection(answer));
    ::shutdown(fd, SHUT_WR);
    // Let the client read the answer and close its end first.
    QByteArray rest;
    QByteArray ignored;
    // Closing a socket with unread bytes can send a reset and cost the client the answer, so this
    // reads until the client closes, falls silent too long or the proxy stops. A further request
    // arriving here is discarded.
    readMessage(fd, rest, m_stop, ignored);
    ::close(fd);
}

} // namespace morvi::test
