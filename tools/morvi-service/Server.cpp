#include "Server.h"

#include "Admin.h"
#include "Auth.h"
#include "Clock.h"
#include "Config.h"
#include "ServiceContext.h"
#include "Signature.h"

#include "Store.h"

#include <QJsonDocument>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <list>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include <httplib.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

struct Router::Route
{
    enum class Kind { Json, Raw, Admin };
    Kind kind;
    std::string method;
    std::string pattern;
    QString name;
    RouteGuards guards;
    JsonHandler jsonHandler;
    RawHandler rawHandler;
};

namespace {

// Set (on the worker serving the connection) when a request's body was refused part-way and left
// unread: the connection is out of step with the client and closes after the reply.
thread_local bool t_bodyLeftUnread = false;

// The reply to a request is the connection's last: its body, or the rest of it, stays unread.
void leaveBodyUnread(const httplib::Request& req)
{
    t_bodyLeftUnread = true;
    // httplib says "Connection: close" in the reply when the request asked for it; the request is
    // the listener's own mutable object, passed as const.
    const_cast<httplib::Request&>(req).set_header("Connection", "close");
}

// Set (on the worker serving the connection) once a request was carried out whose reply a fault
// drops: nothing more is written to the connection, which closes, so the client learns nothing
// of what the service did.
thread_local bool t_replyDropped = false;

// A fault's delay ends early once the service stops, so that a delayed request never holds up
// the exit, or when a test lets the replies held so far go (it holds one for as long as it takes
// to look at the app in between, however slow the machine). Both listeners stop together, so one
// flag serves them.
std::mutex g_stopMutex;
std::condition_variable g_stopCond;
bool g_stopping = false;
quint64 g_releases = 0;

// The handshake of the connection this worker serves, counted with its first request to the
// service: a connection that only carried admin calls (a test looking at the counters) is not the
// client's.
thread_local std::function<void()> t_uncountedHandshake;

void sleepUnlessStopping(std::chrono::milliseconds delay)
{
    std::unique_lock lock(g_stopMutex);
    const quint64 releasesBefore = g_releases;
    g_stopCond.wait_for(lock, delay, [releasesBefore] { return g_stopping || g_releases != releasesBefore; });
}

} // namespace

void releaseDelayedReplies()
{
    {
        const std::lock_guard lock(g_stopMutex);
        ++g_releases;
    }
    g_stopCond.notify_all();
}

namespace {

void announceStopping()
{
    {
        const std::lock_guard lock(g_stopMutex);
        g_stopping = true;
    }
    g_stopCond.notify_all();
}

bool constantTimeEquals(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QStringList captures(const httplib::Request& req)
{
    QStringList params;
    for (size_t i = 1; i < req.matches.size(); ++i)
        params.append(QString::fromStdString(req.matches[i].str()));
    return params;
}

// The workers. Each connection holds one for as long as it is open, reading included, so a
// fixed pool is held hostage by clients that send half a request and wait: `keep` workers always
// stand by, and more start (up to `max`) whenever a connection arrives and none is idle. A worker
// beyond `keep` ends after a while without work. Each one closes its database connection as it
// ends. `shortOfWorkers` says whether a connection is waiting for a worker that none can give.
class WorkerPool : public httplib::TaskQueue
{
public:
    WorkerPool(size_t keep, size_t max, std::chrono::seconds idleLimit, std::atomic<bool>& shortOfWorkers,
               std::function<void()> onThreadExit)
        : m_keep(keep)
        , m_max(std::max(keep, max))
        , m_idleLimit(idleLimit)
        , m_shortOfWorkers(shortOfWorkers)
        , m_onThreadExit(std::move(onThreadExit))
    {
        std::lock_guard lock(m_mutex);
        for (size_t i = 0; i < m_keep; ++i)
            spawn();
    }

    // httplib's newer releases (Debian 13's 0.18) have enqueue say whether the job was taken, and
    // close the connection when not; Debian 12's 0.11 returns nothing. This pool takes every job.
    using EnqueueResult = decltype(std::declval<httplib::TaskQueue&>().enqueue(std::function<void()>()));

    EnqueueResult enqueue(std::function<void()> fn) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(fn));
            reapFinished();
            if (m_jobs.size() > m_idle && m_live < m_max)
                spawn();
            noteShortage();
        }
        m_cond.notify_one();
        return EnqueueResult(true); // "taken" where there is a result, nothing (void) where there is none
    }

    void shutdown() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_shutdown = true;
        }
        m_cond.notify_all();
        for (auto& t : m_threads)
            t.join();
        m_threads.clear();
    }

private:
    // Called with the lock held.
    void spawn()
    {
        ++m_live;
        ++m_starting;
        m_threads.emplace_back([this] { work(); });
    }

    // Called with the lock held. A worker just started takes a job too.
    void noteShortage() { m_shortOfWorkers = m_jobs.size() > m_idle + m_starting && m_live >= m_max; }

    // Called with the lock held: joins workers that have ended by themselves. Each marks itself
    // finished as the very last thing it does, so the join returns at once.
    void reapFinished()
    {
        for (const std::thread::id id : std::exchange(m_finished, {})) {
            const auto it = std::find_if(m_threads.begin(), m_threads.end(), [id](const std::thread& t) { return t.get_id() == id; });
            if (it != m_threads.end()) {
                it->join();
                m_threads.erase(it);
            }
        }
    }

    void work()
    {
        std::unique_lock lock(m_mutex);
        --m_starting;
        for (;;) {
            ++m_idle;
            const auto ready = [this] { return !m_jobs.empty() || m_shutdown; };
            bool woken = true;
            if (m_live > m_keep)
                woken = m_cond.wait_for(lock, m_idleLimit, ready);
            else
                m_cond.wait(lock, ready);
            --m_idle;
            if (m_jobs.empty() && (m_shutdown || (!woken && m_live > m_keep)))
                break;
            if (m_jobs.empty())
                continue;
            std::function<void()> fn = std::move(m_jobs.front());
            m_jobs.pop_front();
            noteShortage();
            lock.unlock();
            fn();
            lock.lock();
        }
        --m_live;
        lock.unlock();
        m_onThreadExit();
        lock.lock();
        if (!m_shutdown)
            m_finished.push_back(std::this_thread::get_id());
    }

    const size_t m_keep;
    const size_t m_max;
    const std::chrono::seconds m_idleLimit;
    std::atomic<bool>& m_shortOfWorkers;
    std::function<void()> m_onThreadExit;
    std::list<std::thread> m_threads;
    std::vector<std::thread::id> m_finished;
    std::deque<std::function<void()>> m_jobs;
    size_t m_live = 0;
    size_t m_idle = 0;
    size_t m_starting = 0;
    bool m_shutdown = false;
    std::mutex m_mutex;
    std::condition_variable m_cond;
};

// One connection's socket as httplib reads and writes it. httplib reads a request a byte at a
// time, so reads go through a buffer; the buffer lives as long as the connection, so bytes of a
// next request that came early are not lost between requests.
class ConnectionStream final : public httplib::Stream
{
public:
    ConnectionStream(int fd, std::chrono::milliseconds readTimeout, std::chrono::milliseconds writeTimeout)
        : m_fd(fd)
        , m_readTimeout(readTimeout)
        , m_writeTimeout(writeTimeout)
    {
    }

    using httplib::Stream::write;

    // From here on the bytes go through `ssl`, whose handshake is done.
    void encryptWith(SSL* ssl) { m_ssl = ssl; }

    bool hasBuffered() const { return m_begin < m_end || (m_ssl && SSL_pending(m_ssl) > 0); }
    // Whether bytes (or the peer's close) arrive within `timeout`.
    bool waitReadable(std::chrono::milliseconds timeout) const { return hasBuffered() || waitFor(POLLIN, timeout); }

    bool is_readable() const override { return waitReadable(m_readTimeout); }
    bool is_writable() const override { return waitFor(POLLOUT, m_writeTimeout); }

    ssize_t read(char* ptr, size_t size) override
    {
        if (m_begin >= m_end) {
            if (!hasBuffered() && !waitFor(POLLIN, m_readTimeout))
                return -1;
            if (size >= sizeof m_buffer)
                return receive(ptr, size);
            const ssize_t n = receive(m_buffer, sizeof m_buffer);
            if (n <= 0)
                return n;
            m_begin = 0;
            m_end = size_t(n);
        }
        const size_t n = std::min(size, m_end - m_begin);
        std::memcpy(ptr, m_buffer + m_begin, n);
        m_begin += n;
        return ssize_t(n);
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        if (t_replyDropped || !is_writable())
            return -1;
        if (m_ssl) {
            const int n = SSL_write(m_ssl, ptr, int(std::min<size_t>(size, INT_MAX)));
            return n > 0 ? n : -1;
        }
        for (;;) {
            const ssize_t n = ::send(m_fd, ptr, size, MSG_NOSIGNAL);
            if (n >= 0 || errno != EINTR)
                return n;
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { describe(::getpeername, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { describe(::getsockname, ip, port); }
    socket_t socket() const override { return m_fd; }

private:
    bool waitFor(short events, std::chrono::milliseconds timeout) const
    {
        pollfd p{m_fd, events, 0};
        for (;;) {
            const int n = ::poll(&p, 1, int(timeout.count()));
            if (n >= 0 || errno != EINTR)
                return n > 0;
        }
    }

    ssize_t receive(char* ptr, size_t size) const
    {
        if (m_ssl) {
            const int n = SSL_read(m_ssl, ptr, int(std::min<size_t>(size, INT_MAX)));
            if (n > 0)
                return n;
            // The client's close_notify is an orderly end, as a plain close is.
            return SSL_get_error(m_ssl, n) == SSL_ERROR_ZERO_RETURN ? 0 : -1;
        }
        for (;;) {
            const ssize_t n = ::recv(m_fd, ptr, size, 0);
            if (n >= 0 || errno != EINTR)
                return n;
        }
    }

    void describe(int (*name)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const
    {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        ip.clear();
        port = 0;
        if (name(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        char text[INET6_ADDRSTRLEN] = {};
        if (address.ss_family == AF_INET) {
            const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
            ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
            port = ntohs(v4->sin_port);
        } else if (address.ss_family == AF_INET6) {
            const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
            ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
            port = ntohs(v6->sin6_port);
        }
        ip = text;
    }

    const int m_fd;
    const std::chrono::milliseconds m_readTimeout;
    const std::chrono::milliseconds m_writeTimeout;
    SSL* m_ssl = nullptr;
    char m_buffer[4096];
    size_t m_begin = 0;
    size_t m_end = 0;
};

// An idle keep-alive connection is closed by the side that gives up on it first. When that is
// the server, a client may be writing its next request on the connection at that very moment:
// the request is lost in the reset, and the client cannot tell whether it was carried out, so it
// may not send a write again and has to report it failed. Qt keeps an unused connection for two
// minutes and reuses it at any time within them, so the listener keeps idle connections longer
// than that. Each one holds a worker meanwhile, so when the workers run out, connections that
// have been idle a little while make way for the one waiting. The listener's stop ends idle
// waits at once rather than after the limit.
constexpr auto kIdleConnectionLimit = std::chrono::minutes(5);
constexpr auto kIdleConnectionLimitWhenShort = std::chrono::seconds(2);
constexpr auto kIdleCheckInterval = std::chrono::milliseconds(50);

// The listener. httplib listens with a backlog of five: while its one accepting thread starts a
// worker, a burst of connections overflows that, and each connection turned away waits a second
// or more for the client to try again. Linux takes a second listen() on the socket as a new
// backlog. Each connection is served here rather than by httplib's own loop, whose idle wait
// knows only its one timeout.
class ListeningServer : public httplib::Server
{
public:
    void widenBacklog(int backlog) { ::listen(svr_sock_, backlog); }
    void encrypt(tls::Context context, std::function<void(bool resumed)> onHandshake)
    {
        m_tls = std::move(context);
        m_onHandshake = std::move(onHandshake);
    }
    std::atomic<bool>& shortOfWorkers() { return m_shortOfWorkers; }

    // Once the listener has stopped: every connection still served is shut down, so a worker
    // waiting to read the rest of a request or to write to a client that does not read fails at
    // once instead of after its timeout, and the service ends promptly and normally.
    void endConnections()
    {
        const std::lock_guard lock(m_openMutex);
        for (const socket_t sock : m_open)
            ::shutdown(sock, SHUT_RDWR);
    }

private:
    bool process_and_close_socket(socket_t sock) override
    {
        using std::chrono::duration_cast;
        using std::chrono::milliseconds;
        using std::chrono::seconds;
        using std::chrono::microseconds;
        const auto timeout = [](time_t sec, time_t usec) { return duration_cast<milliseconds>(seconds(sec) + microseconds(usec)); };
        ConnectionStream stream(sock, timeout(read_timeout_sec_, read_timeout_usec_), timeout(write_timeout_sec_, write_timeout_usec_));
        {
            const std::lock_guard lock(m_openMutex);
            m_open.insert(sock);
        }
        std::unique_ptr<SSL, decltype(&SSL_free)> ssl(nullptr, SSL_free);
        bool served = false;
        bool ready = true;
        if (m_tls) {
            ssl.reset(SSL_new(m_tls.get()));
            ready = ssl && handshake(sock, ssl.get());
            if (ready)
                stream.encryptWith(ssl.get());
        }
        for (size_t left = keep_alive_max_count_; ready && left > 0 && awaitRequest(stream); --left) {
            bool closed = false;
            t_bodyLeftUnread = false;
            t_replyDropped = false;
            served = processRequest(&ListeningServer::process_request, stream, left == 1, closed);
            if (!served || closed || t_bodyLeftUnread || t_replyDropped)
                break;
        }
        t_replyDropped = false;
        {
            const std::lock_guard lock(m_openMutex);
            m_open.erase(sock);
        }
        if (ssl && ready)
            SSL_shutdown(ssl.get()); // close_notify, so the client sees an orderly end
        t_uncountedHandshake = nullptr;
        // What went wrong with this client stays with it: SSL_get_error reads the worker's queue.
        ERR_clear_error();
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return served;
    }

    // httplib's request handling, called the way the httplib at hand declares it: newer releases
    // (Debian 13's 0.18) are handed the connection's addresses, Debian 12's 0.11 asks the stream.
    // Chosen by the member's own type, so each overload only names types, never a call the other
    // release lacks.
    using SetUpRequest = std::function<void(httplib::Request&)>;
    bool processRequest(bool (httplib::Server::*process)(httplib::Stream&, bool, bool&, const SetUpRequest&),
                        ConnectionStream& stream, bool last, bool& closed)
    {
        return (this->*process)(stream, last, closed, {});
    }
    bool processRequest(bool (httplib::Server::*process)(httplib::Stream&, const std::string&, int, const std::string&, int,
                                                         bool, bool&, const SetUpRequest&),
                        ConnectionStream& stream, bool last, bool& closed)
    {
        std::string remoteAddress;
        std::string localAddress;
        int remotePort = 0;
        int localPort = 0;
        stream.get_remote_ip_and_port(remoteAddress, remotePort);
        stream.get_local_ip_and_port(localAddress, localPort);
        return (this->*process)(stream, remoteAddress, remotePort, localAddress, localPort, last, closed, {});
    }

    // The server's half of the TLS handshake, held to the read and write time-outs (the socket
    // blocks), so a client that stalls in it holds its worker no longer than one that stalls
    // halfway through a request. Only a completed handshake is counted, with the connection's
    // first request to the service.
    bool handshake(socket_t sock, SSL* ssl)
    {
        const auto limit = [](time_t sec, time_t usec) { return timeval{sec, suseconds_t(usec)}; };
        const timeval readLimit = limit(read_timeout_sec_, read_timeout_usec_);
        const timeval writeLimit = limit(write_timeout_sec_, write_timeout_usec_);
        ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &readLimit, sizeof readLimit);
        ::setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &writeLimit, sizeof writeLimit);
        if (SSL_set_fd(ssl, int(sock)) != 1 || SSL_accept(ssl) != 1)
            return false;
        if (m_onHandshake)
            t_uncountedHandshake = [note = m_onHandshake, resumed = SSL_session_reused(ssl) == 1] { note(resumed); };
        return true;
    }

    // Whether a request (or the client's close) has come; false when the connection should go.
    bool awaitRequest(const ConnectionStream& stream) const
    {
        const auto since = std::chrono::steady_clock::now();
        for (;;) {
            if (svr_sock_ == INVALID_SOCKET)
                return false;
            if (stream.waitReadable(kIdleCheckInterval))
                return true;
            const auto idle = std::chrono::steady_clock::now() - since;
            if (idle >= kIdleConnectionLimit || (m_shortOfWorkers && idle >= kIdleConnectionLimitWhenShort))
                return false;
        }
    }

    std::atomic<bool> m_shortOfWorkers = false;
    tls::Context m_tls;
    std::function<void(bool)> m_onHandshake;
    std::mutex m_openMutex;
    std::set<socket_t> m_open;
};

constexpr size_t kMaxBodyBytes = 16 * 1024 * 1024;
// Enough for hundreds of slow or idle connections at once, well within the process's files.
constexpr size_t kMaxWorkers = 512;

// Reads a request body through httplib's content reader, which is the only way to hold a
// chunked body to the limit too: httplib checks its own limit against Content-Length alone.
// Reading stops as soon as the limit is passed; the rest is never read, and the connection closes
// after the refusal (a declared length past the limit is refused before any of it is read, see
// the pre-routing handler). httplib passes the request as const, but it is the listener's own
// mutable object.
enum class BodyRead { Ok, TooLarge, Broken };
BodyRead readBody(const httplib::Request& req, const httplib::ContentReader& reader)
{
    std::string& body = const_cast<httplib::Request&>(req).body;
    bool tooLarge = false;
    const bool complete = reader([&](const char* data, size_t length) {
        if (body.size() + length > kMaxBodyBytes) {
            tooLarge = true;
            std::string().swap(body);
            return false;
        }
        body.append(data, length);
        return true;
    });
    if (tooLarge) {
        leaveBodyUnread(req);
        return BodyRead::TooLarge;
    }
    return complete ? BodyRead::Ok : BodyRead::Broken;
}

// A declared body length past the limit (httplib would read such a body to its end to drop it).
bool declaresTooLargeBody(const httplib::Request& req)
{
    if (!req.has_header("Content-Length"))
        return false;
    const std::string declared = req.get_header_value("Content-Length");
    char* end = nullptr;
    errno = 0;
    const unsigned long long length = std::strtoull(declared.c_str(), &end, 10);
    return end != declared.c_str() && *end == '\0' && (errno == ERANGE || length > kMaxBodyBytes);
}

} // namespace

Router::Router(ServiceContext& ctx)
    : m_ctx(ctx)
{
}

Router::~Router() = default;

void Router::json(const char* method, const std::string& pattern, const QString& name, RouteGuards guards, JsonHandler handler)
{
    m_routes.push_back(std::make_shared<Route>(Route{Route::Kind::Json, method, pattern, name, guards, std::move(handler), {}}));
}

void Router::raw(const char* method, const std::string& pattern, const QString& name, RawHandler handler)
{
    m_routes.push_back(std::make_shared<Route>(Route{Route::Kind::Raw, method, pattern, name, RouteGuards{false, false, false}, {},
                                                     std::move(handler)}));
}

void Router::admin(const char* method, const std::string& pattern, RawHandler handler)
{
    if (!m_ctx.config.admin)
        return;
    m_routes.push_back(std::make_shared<Route>(Route{Route::Kind::Admin, method, pattern, QStringLiteral("admin"),
                                                     RouteGuards{false, false, false}, {}, std::move(handler)}));
}

void Router::checkGuards(const Route& route, RequestContext& rc)
{
    const httplib::Request& req = rc.request();
    if (route.guards.apiKey) {
        const std::string expected = m_ctx.config.apiKey.toStdString();
        if (req.get_header_value_count("x-api-key") != 1 || !constantTimeEquals(req.get_header_value("x-api-key"), expected)) {
            m_ctx.admin.countRejection(QStringLiteral("apiKey"));
            throw HttpError::forbidden(QStringLiteral("Invalid API key"));
        }
        // Fixed values every client request carries.
        if (req.get_header_value("x-client-platform") != "ios" || req.get_header_value("x-app-level") != "1") {
            m_ctx.admin.countRejection(QStringLiteral("clientHeaders"));
            throw HttpError::badRequest(QStringLiteral("Missing or invalid x-client-platform / x-app-level headers"));
        }
    }
    if (route.guards.signature) {
        const auto result = m_ctx.signatures.verify(req);
        if (result != SignatureVerifier::Result::Ok) {
            m_ctx.admin.countRejection(QStringLiteral("signature"));
            throw HttpError::unauthorized(QString::fromLatin1(SignatureVerifier::describe(result)));
        }
    }
    if (route.guards.bearer) {
        try {
            rc.userId = m_ctx.accounts.authenticate(req);
        } catch (const HttpError&) {
            m_ctx.admin.countRejection(QStringLiteral("token"));
            throw;
        }
    }
}

void Router::dispatch(const Route& route, const httplib::Request& req, httplib::Response& res)
{
    if (route.kind == Route::Kind::Admin) {
        try {
            RequestContext rc(req, route.name, captures(req));
            route.rawHandler(rc, res);
        } catch (const HttpError& e) {
            writeJson(res, e.status(), QJsonDocument(QJsonObject{{QStringLiteral("error"), e.message()}}).toJson(QJsonDocument::Compact));
        } catch (const std::exception& e) {
            writeJson(res, 500, QJsonDocument(QJsonObject{{QStringLiteral("error"), QString::fromUtf8(e.what())}}).toJson(QJsonDocument::Compact));
        }
        return;
    }

    m_ctx.admin.countRequest(route.name);
    if (t_uncountedHandshake)
        std::exchange(t_uncountedHandshake, nullptr)();
    const std::optional<Fault> fault = m_ctx.admin.takeFault(route.name);
    if (fault && fault->delayMs > 0)
        sleepUnlessStopping(std::chrono::milliseconds(fault->delayMs));

    if (fault && fault->status != 0 && !fault->dropReply) {
        AdminState::writeFault(*fault, res);
    } else {
        try {
            RequestContext rc(req, route.name, captures(req));
            checkGuards(route, rc);
            if (route.kind == Route::Kind::Json) {
                const Reply reply = route.jsonHandler(rc);
                writeJson(res, reply.status, successEnvelope(reply.status, reply.message, reply.data));
            } else {
                route.rawHandler(rc, res);
            }
        } catch (const HttpError& e) {
            writeJson(res, e.status(), errorEnvelope(e.status(), e.message(), e.code()));
        } catch (const std::exception&) {
            // Details stay inside: they may quote the request.
            writeJson(res, 500, errorEnvelope(500, QStringLiteral("Internal server error"), QStringLiteral("INTERNAL")));
        }
        if (fault && fault->dropReply)
            t_replyDropped = true;
    }
    m_ctx.admin.record(route.name, req, res.status, m_ctx.clock.nowMs());
}

void Router::dispatchWithBody(const Route& route, const httplib::Request& req, httplib::Response& res,
                              const httplib::ContentReader& reader)
{
    switch (readBody(req, reader)) {
    case BodyRead::Ok:
        dispatch(route, req, res);
        return;
    case BodyRead::TooLarge:
        writeJson(res, 413, errorEnvelope(413, QStringLiteral("Request body too large"), QStringLiteral("PAYLOAD_TOO_LARGE")));
        break;
    case BodyRead::Broken:
        writeJson(res, 400, errorEnvelope(400, QStringLiteral("Malformed request body"), QStringLiteral("BAD_REQUEST")));
        break;
    }
    if (route.kind != Route::Kind::Admin) {
        m_ctx.admin.countRequest(route.name);
        m_ctx.admin.record(route.name, req, res.status, m_ctx.clock.nowMs());
    }
}

void Router::install(httplib::Server& server)
{
    for (const auto& route : m_routes) {
        auto handler = [this, route](const httplib::Request& req, httplib::Response& res) { dispatch(*route, req, res); };
        auto reading = [this, route](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
            dispatchWithBody(*route, req, res, reader);
        };
        const std::string& m = route->method;
        if (m == "GET")
            server.Get(route->pattern, handler);
        else if (m == "POST")
            server.Post(route->pattern, reading);
        else if (m == "PUT")
            server.Put(route->pattern, reading);
        else if (m == "PATCH")
            server.Patch(route->pattern, reading);
        else if (m == "DELETE")
            server.Delete(route->pattern, reading);
    }
    // Anything else is an unknown operation, answered in the envelope too.
    auto unmatched = std::make_shared<Route>(Route{Route::Kind::Json, "*", ".*", QStringLiteral("unmatched"),
                                                   RouteGuards{false, false, false},
                                                   [](RequestContext&) -> Reply { throw HttpError::notFound(QStringLiteral("No such endpoint")); },
                                                   {}});
    auto fallback = [this, unmatched](const httplib::Request& req, httplib::Response& res) { dispatch(*unmatched, req, res); };
    auto readingFallback = [this, unmatched](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
        dispatchWithBody(*unmatched, req, res, reader);
    };
    server.Get(".*", fallback);
    server.Post(".*", readingFallback);
    server.Put(".*", readingFallback);
    server.Patch(".*", readingFallback);
    server.Delete(".*", readingFallback);
}

HttpService::HttpService(ServiceContext& ctx, Router& router)
    : m_server(std::make_unique<ListeningServer>())
{
    Store* store = &ctx.store;
    const size_t threads = size_t(ctx.config.httpThreads);
    std::atomic<bool>* shortOfWorkers = &static_cast<ListeningServer&>(*m_server).shortOfWorkers();
    m_server->new_task_queue = [store, threads, shortOfWorkers] {
        return new WorkerPool(threads, std::max<size_t>(threads, kMaxWorkers), std::chrono::seconds(10), *shortOfWorkers,
                              [store] { store->releaseThreadConnection(); });
    };
    // Small replies must not sit out the peer's delayed ACK (about 40 ms a request otherwise).
    m_server->set_tcp_nodelay(true);
    // How long idle connections are kept is the listener's own (above).
    m_server->set_keep_alive_max_count(1000);
    // A client that sends half a request and waits holds its worker no longer than this.
    m_server->set_read_timeout(5);
    m_server->set_write_timeout(10);
    m_server->set_payload_max_length(kMaxBodyBytes);
    // Runs after the headers and before the body is read. httplib passes the request as const,
    // but it is the listener's own mutable object, and this is the only point at which a
    // body-less POST can be kept from waiting for bytes that never come.
    m_server->set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        if (declaresTooLargeBody(req)) {
            leaveBodyUnread(req);
            writeJson(res, 413, errorEnvelope(413, QStringLiteral("Request body too large"), QStringLiteral("PAYLOAD_TOO_LARGE")));
            return httplib::Server::HandlerResponse::Handled;
        }
        wire::prepareForBody(const_cast<httplib::Request&>(req));
        return httplib::Server::HandlerResponse::Unhandled;
    });
    router.install(*m_server);
}

HttpService::~HttpService()
{
    stop();
}

void HttpService::encrypt(tls::Context context, std::function<void(bool resumed)> onHandshake)
{
    static_cast<ListeningServer&>(*m_server).encrypt(std::move(context), std::move(onHandshake));
}

quint16 HttpService::bind(quint16 port)
{
    quint16 bound = 0;
    if (port == 0) {
        const int any = m_server->bind_to_any_port("127.0.0.1");
        bound = any > 0 ? quint16(any) : 0;
    } else {
        bound = m_server->bind_to_port("127.0.0.1", port) ? port : 0;
    }
    if (bound != 0)
        static_cast<ListeningServer&>(*m_server).widenBacklog(int(kMaxWorkers));
    return bound;
}

void HttpService::start()
{
    std::packaged_task<void()> listen([this] { m_server->listen_after_bind(); });
    m_finished = listen.get_future();
    m_thread = std::thread(std::move(listen));
    // stop() is a no-op until the loop runs: a signal right after start-up
    // would otherwise be lost.
    while (!m_server->is_running() && m_finished.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
    }
}

void HttpService::beginStop()
{
    announceStopping();
    m_server->stop();
    static_cast<ListeningServer&>(*m_server).endConnections();
}

bool HttpService::stop(std::chrono::milliseconds grace)
{
    beginStop();
    if (!m_thread.joinable())
        return true;
    if (m_finished.wait_for(grace) != std::future_status::ready) {
        m_thread.detach();
        return false;
    }
    m_thread.join();
    return true;
}
