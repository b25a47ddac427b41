#pragma once

// A scripted HTTP/1.1 peer on loopback for client tests: it records every request exactly as it
// arrived and answers each with the next scripted reply (status, headers, body, delay, or a
// dropped connection), so status handling, retries and exact request bytes can be checked.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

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

    struct Reply {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        int delayMs = 0;
        bool dropConnection = false; // close without answering

        static Reply json(int status, const QByteArray& body) { return { status, body, { { "Content-Type", "application/json" } } }; }
        /// An envelope with the given data JSON.
        static Reply envelope(const QByteArray& dataJson, int status = 200);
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

    QTcpServer m_server;
    QList<Reply> m_replies;
    Reply m_fallback = Reply::json(404, R"({"statusCode":404,"message":"no scripted reply"})");
    QList<Request> m_requests;
};

} // namespace morvi::test
