#pragma once

#include "Http.h"
#include "Tls.h"

#include <QString>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

struct ServiceContext;

namespace httplib {
class Server;
class ContentReader;
}

// Ends now every fault's delay under way; the requests held by them go on to their replies.
void releaseDelayedReplies();

// Which checks a route runs before its handler, in this order: API key and
// the fixed client headers, request signature, bearer token.
struct RouteGuards
{
    bool apiKey = true;
    bool signature = false;
    bool bearer = false;
};

using JsonHandler = std::function<Reply(RequestContext&)>;
using RawHandler = std::function<void(RequestContext&, httplib::Response&)>;

// The route table. Every API route is named after its operation ("login",
// "comicDetail", ...); the name is what the admin interface counts and what
// faults are injected by. Patterns are regular expressions over the decoded
// path; their groups become RequestContext::pathParams().
class Router
{
public:
    explicit Router(ServiceContext& ctx);
    ~Router();

    void json(const char* method, const std::string& pattern, const QString& name, RouteGuards guards, JsonHandler handler);
    // A non-JSON route (images): counted and open to faults, no API key.
    void raw(const char* method, const std::string& pattern, const QString& name, RawHandler handler);
    // Installed only with --admin; not counted and not recorded.
    void admin(const char* method, const std::string& pattern, RawHandler handler);

    void install(httplib::Server& server);

private:
    struct Route;
    void dispatch(const Route& route, const httplib::Request& req, httplib::Response& res);
    // Reads the body within the service's limit, then dispatches; 413 past the limit.
    void dispatchWithBody(const Route& route, const httplib::Request& req, httplib::Response& res,
                          const httplib::ContentReader& reader);
    void checkGuards(const Route& route, RequestContext& rc);

    ServiceContext& m_ctx;
    std::vector<std::shared_ptr<Route>> m_routes;
};

// The HTTP or HTTPS listener on 127.0.0.1, served from its own thread.
class HttpService
{
public:
    HttpService(ServiceContext& ctx, Router& router);
    ~HttpService();

    // Serves TLS with `context` rather than plain HTTP (before start()); `onHandshake` hears of
    // every completed handshake, from the worker that did it.
    void encrypt(tls::Context context, std::function<void(bool resumed)> onHandshake);
    // Binds the port (0: any free one); returns the bound port or 0.
    quint16 bind(quint16 port);
    void start();
    // Stops accepting, ends the connections still served (and any fault's delay) and waits up to
    // `grace` for the workers. Returns false when some are still busy: a handler that is still
    // working holds its worker until it is done.
    bool stop(std::chrono::milliseconds grace = std::chrono::seconds(10));
    // Stops accepting and ends the connections still served without waiting, so that several
    // listeners wind down together.
    void beginStop();

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    std::future<void> m_finished;
};
