#include "Server.h"

#include "Admin.h"
#include "Auth.h"
#include "Clock.h"
#include "Config.h"
#include "ServiceContext.h"
#include "Signature.h"

#include "Store.h"

#include <QJsonDocument>

#include <sys/socket.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <list>

#include <httplib.h>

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
// ends.
class WorkerPool : public httplib::TaskQueue
{
public:
    WorkerPool(size_t keep, size_t max, std::chrono::seconds idleLimit, std::function<void()> onThreadExit)
        : m_keep(keep)
        , m_max(std::max(keep, max))
        , m_idleLimit(idleLimit)
        , m_onThreadExit(std::move(onThreadExit))
    {
        std::lock_guard lock(m_mutex);
        for (size_t i = 0; i < m_keep; ++i)
            spawn();
    }

    void enqueue(std::function<void()> fn) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(fn));
            reapFinished();
            if (m_jobs.size() > m_idle && m_live < m_max)
                spawn();
        }
        m_cond.notify_one();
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
        m_threads.emplace_back([this] { work(); });
    }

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
    std::function<void()> m_onThreadExit;
    std::list<std::thread> m_threads;
    std::vector<std::thread::id> m_finished;
    std::deque<std::function<void()>> m_jobs;
    size_t m_live = 0;
    size_t m_idle = 0;
    bool m_shutdown = false;
    std::mutex m_mutex;
    std::condition_variable m_cond;
};

// httplib listens with a backlog of five. While its one accepting thread starts a worker, a
// burst of connections overflows that, and each connection turned away waits a second or more
// for the client to try again. Linux takes a second listen() on the socket as a new backlog.
class ListeningServer : public httplib::Server
{
public:
    void widenBacklog(int backlog) { ::listen(svr_sock_, backlog); }
};

constexpr size_t kMaxBodyBytes = 16 * 1024 * 1024;
// Enough for hundreds of slow or idle connections at once, well within the process's files.
constexpr size_t kMaxWorkers = 512;

// Reads a request body through httplib's content reader, which is the only way to hold a
// chunked body to the limit too: httplib checks its own limit against Content-Length alone.
// Past the limit the rest is read and dropped, as httplib does for a declared length that is too
// large, so the connection stays in step. httplib passes the request as const, but it is the
// listener's own mutable object.
enum class BodyRead { Ok, TooLarge, Broken };
BodyRead readBody(const httplib::Request& req, const httplib::ContentReader& reader)
{
    std::string& body = const_cast<httplib::Request&>(req).body;
    bool tooLarge = false;
    const bool complete = reader([&](const char* data, size_t length) {
        if (!tooLarge && body.size() + length > kMaxBodyBytes) {
            tooLarge = true;
            std::string().swap(body);
        }
        if (!tooLarge)
            body.append(data, length);
        return true;
    });
    if (tooLarge)
        return BodyRead::TooLarge;
    return complete ? BodyRead::Ok : BodyRead::Broken;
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
    const std::optional<Fault> fault = m_ctx.admin.takeFault(route.name);
    if (fault && fault->delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));

    if (fault && fault->status != 0) {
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
    m_server->new_task_queue = [store, threads] {
        return new WorkerPool(threads, std::max<size_t>(threads, kMaxWorkers), std::chrono::seconds(10),
                              [store] { store->releaseThreadConnection(); });
    };
    // Small replies must not sit out the peer's delayed ACK (about 40 ms a request otherwise).
    m_server->set_tcp_nodelay(true);
    // Idle keep-alive connections each hold a worker; a short timeout keeps
    // clients with many connections from starving the pool.
    m_server->set_keep_alive_timeout(2);
    m_server->set_keep_alive_max_count(1000);
    // A client that sends half a request and waits holds its worker no longer than this.
    m_server->set_read_timeout(5);
    m_server->set_write_timeout(10);
    m_server->set_payload_max_length(kMaxBodyBytes);
    // Runs after the headers and before the body is read. httplib passes the request as const,
    // but it is the listener's own mutable object, and this is the only point at which a
    // body-less POST can be kept from waiting for bytes that never come.
    m_server->set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
        wire::prepareForBody(const_cast<httplib::Request&>(req));
        return httplib::Server::HandlerResponse::Unhandled;
    });
    router.install(*m_server);
}

HttpService::~HttpService()
{
    stop();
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
    m_server->stop();
}

bool HttpService::stop(std::chrono::milliseconds grace)
{
    m_server->stop();
    if (!m_thread.joinable())
        return true;
    if (m_finished.wait_for(grace) != std::future_status::ready) {
        m_thread.detach();
        return false;
    }
    m_thread.join();
    return true;
}
