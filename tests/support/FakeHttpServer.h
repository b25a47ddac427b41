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

#include <memory>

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
        ChunkedDropped,  // the body as one chunk, then the connection closes without the last chunk
        EndlessChunked,  // chunk after chunk of filler, `floodBytes` in all, and never a last chunk
    };

    struct Reply {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        int delayMs = 0;
        bool dropConnection = false; // close without answering, once the whole request is read
        Transfer transfer = Transfer::Whole;
        qint64 floodBytes = 0;

        static Reply json(int status, const QByteArray& body) { return { status, body, { { "Content-Type", "application/json" } } }; }
        /// An envelope with the given data JSON.
        static Reply envelope(const QByteArray& dataJson, int status = 200);
        static Reply broken(Transfer transfer, int status, const QByteArray& body)
        {
            Reply reply = json(status, body);
            reply.transfer = transfer;
            return reply;
        }
        /// A 200 whose chunked body never ends; the peer stops offering filler after `bytes`
        /// (the client's socket stops taking it earlier if the client stops reading) and then
        /// holds the connection open.
        static Reply endless(qint64 bytes)
        {
            Reply reply = json(200, {});
            reply.transfer = Transfer::EndlessChunked;
            reply.floodBytes = bytes;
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

    /// Filler bytes of endless replies handed to the sockets so far.
    qint64 bytesFlooded() const { return m_flooded; }
    /// Connections that have ended, closed by either side.
    int connectionsClosed() const { return m_closed; }

Q_SIGNALS:
    void requestReceived();

private:
    void onConnection();
    void answer(QTcpSocket* socket, const Reply& reply);
    void flood(QTcpSocket* socket, std::shared_ptr<qint64> remaining);

    QTcpServer m_server;
    QList<Reply> m_replies;
    Reply m_fallback = Reply::json(404, R"({"statusCode":404,"message":"no scripted reply"})");
    QList<Request> m_requests;
    qint64 m_flooded = 0;
    int m_closed = 0;
};

} // namespace morvi::test
