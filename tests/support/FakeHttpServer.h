#pragma once

// A scripted HTTP/1.1 peer on loopback for client tests: it records every request exactly as it
// arrived and answers each with the next scripted reply (status, headers, body, delay, a dropped
// connection, or a transfer that breaks after the status line), so status handling, retries,
// exact request bytes and reading limits can be checked.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace morvi::test {

class FakeHttpServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray target; // the raw request target, as sent
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        QByteArray header(const QByteArray& name) const; // case-insensitive, first match
        bool hasHeader(const QByteArray& name) const;
    };

    /// How the body travels once the status line and headers are out.
    enum class Transfer {
        Whole,           // Content-Length and the whole body
        CutShort,        // Content-Length promises more than the body; the peer then closes
        Stalled,         // Content-Length promises more than the body; the peer then says nothing
    };

    struct Reply {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        int delayMs = 0;
        bool dropConnection = false; // close without answering, once the whole request is read
        Transfer transfer = Transfer::Whole;

        static Reply json(int status, const QByteArray& body) { return { status, body, { { "Content-Type", "application/json" } } }; }
        /// An envelope with the given data JSON.
        static Reply envelope(const QByteArray& dataJson, int status = 200);
        static Reply broken(Transfer transfer, int status, const QByteArray& body)
        {
            Reply reply = json(status, body);
            reply.transfer = transfer;
            return reply;
        }
    };

    explicit FakeHttpServer(QObject* parent = nullptr);

    QUrl baseUrl() const;
    quint16 port() const { return m_server.serverPort(); }

    /// Replies are used in order; when they run out, `fallback` answers.
    void enqueue(const Reply& reply) { m_replies.append(reply); }
    void setFallback(const Reply& reply) { m_fallback = reply; }

    const QList<Request>& requests() const { return m_requests; }
    void clear() { m_requests.clear(); }


Q_SIGNALS:
    void requestReceived();

private:
    void onConnection();
    void answer(QTcpSocket* socket, const Reply& reply);

    QTcpServer m_server;
    QList<Reply> m_replies;
    Reply m_fallback = Reply::json(404, R"({"statusCode":404,"message":"no scripted reply"})");
    QList<Request> m_requests;
};

/// A loopback peer that answers every request with a 200 whose chunked body never ends. It runs
/// on threads of its own and offers filler as fast as the client's socket takes it, as a real
/// server would, so only a client that stops reading stops it (a peer on the test's own thread
/// would be slowed down by the client's event loop and hide a client that reads without limit).
/// After `bytesPerConnection` it offers nothing more and holds the connection open.
class EndlessHttpPeer {
public:
    explicit EndlessHttpPeer(qint64 bytesPerConnection);
    ~EndlessHttpPeer();
    EndlessHttpPeer(const EndlessHttpPeer&) = delete;
    EndlessHttpPeer& operator=(const EndlessHttpPeer&) = delete;

    QUrl baseUrl() const;
    int requests() const { return m_requests; }
    /// Bytes the client's sockets have taken, over all connections.
    qint64 bytesSent() const { return m_sent; }
    /// Connections the client has closed.
    int connectionsClosed() const { return m_closed; }

private:
    void acceptLoop();
    void serve(int fd);

    const qint64 m_bytesPerConnection;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_requests { 0 };
    std::atomic<qint64> m_sent { 0 };
    std::atomic<int> m_closed { 0 };
    std::mutex m_mutex;
    std::vector<std::thread> m_connections;
    std::thread m_acceptor;
};

} // namespace morvi::test
