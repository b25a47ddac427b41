#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <deque>
#include <mutex>
#include <optional>

class Router;
struct ServiceContext;

namespace httplib {
struct Request;
struct Response;
}

// A reply the admin interface asked for in place of the real one.
struct Fault
{
    int status = 0;          // 0: only delay, then serve normally
    int delayMs = 0;
    QString body;            // envelope | malformedJson | html | empty | nullData | raw
    QByteArray rawBody;
    QString contentType;
    QString message;
    int remaining = 1;       // how many requests it applies to
    int passing = 0;         // how many requests it lets through first
    bool dropReply = false;  // the request is carried out as usual, then the connection closes
                             // without a reply: a write stored whose answer the client never gets
};

// Counters, recorded requests and pending faults, shared by the router and
// the admin routes. Requests are recorded only with --admin: they carry
// tokens and passwords, and stay in memory only.
class AdminState
{
public:
    explicit AdminState(bool recordRequests);

    void countRequest(const QString& route);
    void countRejection(const QString& kind);
    // A completed TLS handshake on `listener` ("api", "ads" or a faulty one), full or resumed,
    // of a connection that carried a request to the service (admin calls aside).
    void countHandshake(const QString& listener, bool resumed);
    // Takes the fault for `route` (or the wildcard "*"), consuming one use.
    std::optional<Fault> takeFault(const QString& route);
    void setFault(const QString& route, const Fault& fault);
    void clearFaults();
    void record(const QString& route, const httplib::Request& req, int status, qint64 atMs);

    QJsonObject countsJson();
    QJsonArray requestsJson(int limit, const QString& route);
    void reset();

    static void writeFault(const Fault& fault, httplib::Response& res);

private:
    struct Recorded
    {
        QString route;
        QByteArray method;
        QByteArray target;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body; // at most the first 64 KiB
        qint64 bodySize = 0;
        int status = 0;
        qint64 atMs = 0;
    };

    bool m_recordRequests;
    std::mutex m_mutex;
    QHash<QString, qint64> m_counts;
    QHash<QString, qint64> m_rejections;
    QHash<QString, qint64> m_handshakes;
    QHash<QString, qint64> m_resumedHandshakes;
    QHash<QString, Fault> m_faults;
    std::deque<Recorded> m_requests;
};

void registerAdminRoutes(Router& router, ServiceContext& ctx);
