// What the stand-in holds a client to: request body size however the body is framed, how much
// of each body the admin recorder keeps, how little a crowd of stalled or idle clients can hold
// up a normal one, and how long an idle connection stays usable. Raw sockets on loopback, so the
// framing is exactly what the test writes.

#include "ServiceHttp.h"

#include <QDateTime>
#include <QFile>
#include <QUuid>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace morvi::test;

namespace {

QStringList args()
{
    return { QStringLiteral("--comics"), QStringLiteral("5"), QStringLiteral("--demo-user"), QStringLiteral("demo:password123") };
}

// One TCP connection to the service, closed when it goes.
class RawConnection {
public:
    explicit RawConnection(quint16 port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~RawConnection()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool isOpen() const { return m_fd >= 0; }

    bool send(const QByteArray& bytes)
    {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(m_fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += n;
        }
        return true;
    }

    // Sends what the socket takes now of `bytes` from `from` on: the count, 0 when it takes
    // nothing yet, -1 once the service has closed the connection.
    qint64 sendSome(const QByteArray& bytes, qsizetype from)
    {
        const ssize_t n = ::send(m_fd, bytes.constData() + from, size_t(bytes.size() - from), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
        return n;
    }

    // Whether a reply (or the service's close) has come; waits until it has or the socket takes
    // more bytes.
    bool awaitReplyOrRoom() const
    {
        pollfd p { m_fd, POLLIN | POLLOUT, 0 };
        return ::poll(&p, 1, 10000) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR));
    }

    // The status of the reply, or 0 when none came within `timeoutMs`.
    int readStatus(int timeoutMs)
    {
        return readUntil(timeoutMs, [](const QByteArray& reply) { return reply.contains("\r\n"); });
    }

    // The status of a whole reply with a Content-Length, read to its last byte so that the
    // connection can carry another; 0 when it did not all come within `timeoutMs`.
    int readReply(int timeoutMs)
    {
        return readUntil(timeoutMs, [](const QByteArray& reply) {
            const qsizetype headerEnd = reply.indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return false;
            qsizetype length = 0;
            for (const QByteArray& line : reply.left(headerEnd).split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            return reply.size() >= headerEnd + 4 + length;
        });
    }

private:
    int readUntil(int timeoutMs, const std::function<bool(const QByteArray&)>& complete)
    {
        QByteArray reply;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!complete(reply)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p { m_fd, POLLIN, 0 };
            if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0)
                return 0;
            char buffer[4096];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return 0;
            reply.append(buffer, n);
        }
        return reply.split(' ').value(1).toInt(); // "HTTP/1.1 413 ..."
    }

    int m_fd = -1;
};

QByteArray chunk(const QByteArray& data)
{
    return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
}

// The highest resident memory the process has had, in KiB.
qint64 peakResidentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

TEST(ServiceLimits, ChunkedBodiesAreHeldToTheSizeLimit)
{
    StandInService service(args());
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    const quint16 port = quint16(service.baseUrl().port());

    // A chunked body within the limit is read like any other: a signed login, in two chunks.
    {
        const QByteArray body = R"({"username":"demo","password":"password123"})";
        const QByteArray timestamp = QByteArray::number(QDateTime::currentSecsSinceEpoch());
        const QByteArray nonce = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1();
        const QByteArray head = "POST /auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                                "Transfer-Encoding: chunked\r\nx-api-key: " + service.apiKey().toLatin1()
            + "\r\nx-client-platform: ios\r\nx-app-level: 1\r\nx-timestamp: " + timestamp + "\r\nx-nonce: " + nonce
            + "\r\nx-signature: " + signRequest(service.signingKey(), "POST", "/auth/login", body, timestamp, nonce) + "\r\n\r\n";
        RawConnection connection(port);
        ASSERT_TRUE(connection.isOpen());
        ASSERT_TRUE(connection.send(head + chunk(body.left(10)) + chunk(body.mid(10)) + "0\r\n\r\n"));
        EXPECT_EQ(connection.readStatus(10000), 200);
    }

    // A chunked flood far past the limit is refused as soon as the limit is passed: the rest is
    // never read (nor held in memory), and the connection closes.
    const qint64 peakBefore = peakResidentKiB(service.processId());
    ASSERT_GT(peakBefore, 0);
    {
        RawConnection connection(port);
        ASSERT_TRUE(connection.isOpen());
        ASSERT_TRUE(connection.send("POST /auth/register HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                                    "Transfer-Encoding: chunked\r\n\r\n"));
        const QByteArray piece = chunk(QByteArray(1024 * 1024, 'x'));
        const qint64 flood = 256 * qint64(piece.size());
        qint64 sent = 0;
        while (sent < flood && !connection.awaitReplyOrRoom()) {
            const qint64 n = connection.sendSome(piece, qsizetype(sent % piece.size()));
            if (n < 0)
                break;
            sent += n;
        }
        EXPECT_EQ(connection.readStatus(10000), 413);
        // 16 MiB read, and what the two sockets' buffers on loopback hold besides.
        EXPECT_LT(sent, qint64(48) * 1024 * 1024) << "the service read on past the limit: " << sent / (1024 * 1024) << " MiB";
    }
    const qint64 grownMiB = (peakResidentKiB(service.processId()) - peakBefore) / 1024;
    EXPECT_LT(grownMiB, 64) << "a 256 MiB body was held in memory";

    // The service goes on serving.
    ServiceHttp http(service);
    EXPECT_EQ(http.login(QStringLiteral("demo"), QStringLiteral("password123")).first.isEmpty(), false);
}

TEST(ServiceLimits, TheRecorderKeepsOnlyAPrefixOfEachBody)
{
    StandInService service(args());
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    ServiceHttp http(service);
    QByteArray body(3 * 1024 * 1024, 'a');
    body[0] = '{';
    http.send("POST", "/comments", body);
    http.send("POST", "/comments", "{}");

    const auto recorded = service.lastRequests(2);
    ASSERT_EQ(recorded.size(), 2);
    EXPECT_EQ(recorded[0].bodySize, body.size());
    EXPECT_EQ(recorded[0].body, body.left(64 * 1024));
    EXPECT_EQ(recorded[1].bodySize, 2);
    EXPECT_EQ(recorded[1].body, "{}");
}

TEST(ServiceLimits, StalledConnectionsDoNotHoldUpANormalRequest)
{
    StandInService service(args());
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    const quint16 port = quint16(service.baseUrl().port());

    // Three hundred clients send half a request and wait; they go when the test ends.
    std::vector<std::unique_ptr<RawConnection>> stalled;
    for (int i = 0; i < 300; ++i) {
        auto connection = std::make_unique<RawConnection>(port);
        ASSERT_TRUE(connection->isOpen()) << i;
        ASSERT_TRUE(connection->send(i % 2 ? "GET /comics HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                           : "POST /comments HTTP/1.1\r\nContent-Length: 100\r\n\r\n{\"content\":"));
        stalled.push_back(std::move(connection));
    }

    // A normal request is answered while they all still wait, not after them: with a fixed
    // pool it would queue behind them for tens of seconds. The deadline leaves room for a busy
    // machine, nothing more.
    RawConnection normal(port);
    ASSERT_TRUE(normal.isOpen());
    ASSERT_TRUE(normal.send("GET /__admin/health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    EXPECT_EQ(normal.readStatus(5000), 200);
}

constexpr const char* kHealth = "GET /__admin/health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

TEST(ServiceLimits, AConnectionLeftIdleStillCarriesTheNextRequest)
{
    StandInService service(args());
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());

    // Closing an idle connection is the client's call: a request it writes just as the server
    // closes is lost, and the client cannot tell whether it was done. A client that comes back
    // after a few seconds finds the connection still there.
    RawConnection connection(quint16(service.baseUrl().port()));
    ASSERT_TRUE(connection.isOpen());
    ASSERT_TRUE(connection.send(kHealth));
    ASSERT_EQ(connection.readReply(5000), 200);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    ASSERT_TRUE(connection.send(kHealth));
    EXPECT_EQ(connection.readReply(5000), 200);
}

TEST(ServiceLimits, IdleConnectionsMakeWayWhenTheWorkersRunOut)
{
    StandInService service(args());
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    const quint16 port = quint16(service.baseUrl().port());

    // Each idle connection holds one of the service's 512 workers. Past that, the ones idle a
    // while go, rather than the newcomers waiting minutes for them.
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 530; ++i) {
        auto connection = std::make_unique<RawConnection>(port);
        ASSERT_TRUE(connection->isOpen()) << i;
        ASSERT_TRUE(connection->send(kHealth));
        ASSERT_EQ(connection->readReply(20000), 200) << i;
        idle.push_back(std::move(connection));
    }
}
