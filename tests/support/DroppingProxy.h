#pragma once

// A loopback peer in front of the stand-in service, for writes whose reply is lost. It hands
// every request on to the service and the service's answer back to the client. A request chosen
// with dropAfterForwarding() still reaches the service, which carries it out and answers; the
// peer then resets the client's connection instead of passing the answer on. The client sees a
// dropped connection for a write that took effect:
//
//     DroppingProxy proxy(service.baseUrl());
//     configuration.apiBaseUrl = proxy.baseUrl();
//     proxy.dropAfterForwarding("POST", "/comments");
//
// Each connection is served on a thread of its own with blocking sockets, so nothing depends on
// the test's event loop. Every answer passed on closes its connection (the client opens a fresh
// one for the next request), so no request is ever sent on a connection the peer is closing.

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace morvi::test {

class DroppingProxy {
public:
    /// `upstream`: the service, "http://127.0.0.1:PORT".
    explicit DroppingProxy(const QUrl& upstream);
    ~DroppingProxy();
    DroppingProxy(const DroppingProxy&) = delete;
    DroppingProxy& operator=(const DroppingProxy&) = delete;

    bool isListening() const { return m_port != 0; }
    QUrl baseUrl() const;

    /// The next `times` requests with this method whose path starts with `pathPrefix` (no query)
    /// are carried out by the service and then answered by a reset connection.
    void dropAfterForwarding(const QByteArray& method, const QByteArray& pathPrefix, int times = 1);
    /// Forgets the drops not yet used: every answer is passed on again.
    void clearDrops();
    /// While down, every connection is reset at once and nothing reaches the service: a service
    /// that is away, as the client sees it.
    void setDown(bool down) { m_down = down; }
    /// Requests answered with a reset so far.
    int dropped() const { return m_dropped; }
    /// Requests handed on to the service so far, dropped ones included.
    int forwarded() const { return m_forwarded; }

private:
    struct Rule {
        QByteArray method;
        QByteArray pathPrefix;
        int times = 0;
    };
    void acceptLoop();
    void serve(int fd);
    bool takeDrop(const QByteArray& method, const QByteArray& target);

    QByteArray m_upstreamHost;
    quint16 m_upstreamPort = 0;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_down { false };
    std::atomic<int> m_dropped { 0 };
    std::atomic<int> m_forwarded { 0 };
    std::mutex m_mutex;
    QList<Rule> m_rules;
    std::vector<std::thread> m_connections;
    std::thread m_acceptor;
};

} // namespace morvi::test
