/*
 * Holds the state that tests steer and inspect, and serves it over the /__admin routes. AdminState
 * keeps counters, pending faults and the latest requests behind one mutex; takeFault() uses up a
 * fault and writeFault() turns one into a reply. registerAdminRoutes() binds JSON handlers that
 * check their input, throw HttpError when it is wrong, and then act on AdminState or the other
 * parts of the ServiceContext. Most handlers hold that context by reference, so it must outlive
 * the router.
 */
#include "Admin.h"

#include "Auth.h"
#include "Config.h"
#include "Clock.h"
#include "Http.h"
#include "Images.h"
#include "Server.h"
#include "ServiceContext.h"
#include "Settings.h"
#include "Signature.h"

#include <QJsonDocument>

#include <algorithm>

#include <httplib.h>

namespace {

// Together these two bound the recorded bodies to 200 × 64 KiB, or 12.5 MiB.
constexpr size_t kRecordedRequests = 200;
constexpr size_t kRecordedBodyBytes = 64 * 1024;

void writeObject(httplib::Response& res, const QJsonObject& object, int status = 200)
{
    writeJson(res, status, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A missing or null field gives the fallback, which is not itself checked against the range.
// Anything else must be a whole JSON number within min and max, both included.
qint64 intField(const QJsonObject& body, const QString& key, qint64 fallback, qint64 min, qint64 max)
{
    const QJsonValue value = body.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    // toInteger() gives 0 for a number with a fraction, so the comparison exposes it: 1.5 becomes
    // 0, differs from 1.5 and is refused, while 2.0 passes as 2. Text such as "5" is refused by
    // isDouble().
    if (!value.isDouble() || value.toDouble() != double(value.toInteger()) || value.toInteger() < min || value.toInteger() > max)
        throw HttpError::badRequest(QStringLiteral("%1 must be an integer from %2 to %3").arg(key).arg(min).arg(max));
    return value.toInteger();
}

// Missing and null give the fallback, but an empty string is returned as it is, so callers that
// need a value test for empty themselves. Numbers are refused, not converted.
QString stringField(const QJsonObject& body, const QString& key, const QString& fallback = {})
{
    const QJsonValue value = body.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isString())
        throw HttpError::badRequest(QStringLiteral("%1 must be a string").arg(key));
    return value.toString();
}

QJsonObject tokensJson(const TokenPair& pair)
{
    return {{QStringLiteral("accessToken"), pair.accessToken}, {QStringLiteral("refreshToken"), pair.refreshToken}};
}

} // namespace

AdminState::AdminState(bool recordRequests)
    : m_recordRequests(recordRequests)
{
}

void AdminState::countRequest(const QString& route)
{
    std::lock_guard lock(m_mutex);
    ++m_counts[route];
}

void AdminState::countHandshake(const QString& listener, bool resumed)
{
    std::lock_guard lock(m_mutex);
    // The condition picks which of the two tables to index, so a resumed handshake is not counted
    // among the full ones.
    ++(resumed ? m_resumedHandshakes : m_handshakes)[listener];
}

void AdminState::countRejection(const QString& kind)
{
    std::lock_guard lock(m_mutex);
    ++m_rejections[kind];
}

// Looks for a fault set on this very route, then for one on "*", and uses up one step of the first
// it finds. The counters of a "*" fault are shared by all routes that have no fault of their own.
// With passing 2 and remaining 3, calls one and two get nothing, calls three to five get the
// fault, and the fifth removes it.
std::optional<Fault> AdminState::takeFault(const QString& route)
{
    std::lock_guard lock(m_mutex);
    for (const QString& key : {route, QStringLiteral("*")}) {
        auto it = m_faults.find(key);
        if (it == m_faults.end())
            continue;
        // Returning here, instead of going on to "*", means a route whose own fault is still
        // waiting is not hit by the general one.
        if (it->passing > 0) {
            --it->passing;
            return std::nullopt;
        }
        // Copied before the erase below, which destroys the stored entry.
        Fault fault = *it;
        if (--it->remaining <= 0)
            m_faults.erase(it);
        return fault;
    }
    return std::nullopt;
}

// There is one fault per route: a new one replaces the old together with whatever was left of its
// counters.
void AdminState::setFault(const QString& route, const Fault& fault)
{
    std::lock_guard lock(m_mutex);
    m_faults.insert(route, fault);
}

void AdminState::clearFaults()
{
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}

void AdminState::record(const QString& route, const httplib::Request& req, int status, qint64 atMs)
{
    if (!m_recordRequests)
        return;
    // Only a prefix of each body: enough to check what a client sent, without holding up to
    // 200 upload-sized bodies in memory.
    const size_t kept = std::min(req.body.size(), kRecordedBodyBytes);
    // The entry is built before the lock is taken, so copying a body does not hold up other
    // threads. The full size is kept beside the prefix: a body of 100000 bytes is stored as its
    // first 65536 with bodySize 100000.
    Recorded entry{route, QByteArray::fromStdString(req.method), QByteArray::fromStdString(req.target), {},
                   QByteArray(req.body.data(), qsizetype(kept)), qint64(req.body.size()), status, atMs};
    entry.headers = wire::headers(req);
    std::lock_guard lock(m_mutex);
    m_requests.push_back(std::move(entry));
    while (m_requests.size() > kRecordedRequests)
        m_requests.pop_front();
}

// One lock covers all four tables, so the numbers in a reply belong to the same moment.
QJsonObject AdminState::countsJson()
{
    std::lock_guard lock(m_mutex);
    const auto object = [](const QHash<QString, qint64>& counts) {
        QJsonObject out;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            out.insert(it.key(), it.value());
        return out;
    };
    return {{QStringLiteral("routes"), object(m_counts)}, {QStringLiteral("rejections"), object(m_rejections)},
            {QStringLiteral("handshakes"), object(m_handshakes)},
            {QStringLiteral("resumedHandshakes"), object(m_resumedHandshakes)}};
}

// Walks from the newest request back until limit matches are found, and prepends each, so the
// reply holds the latest matches with the oldest first. With A1, B1, A2, A3 recorded, a limit of 2
// on route A gives A2, A3. An empty route matches everything.
QJsonArray AdminState::requestsJson(int limit, const QString& route)
{
    std::lock_guard lock(m_mutex);
    QJsonArray out;
    for (auto it = m_requests.rbegin(); it != m_requests.rend() && out.size() < limit; ++it) {
        if (!route.isEmpty() && it->route != route)
            continue;
        // Name and value pairs in an array keep the order of the headers and any repeated name,
        // which a JSON object would lose.
        QJsonArray headers;
        for (const auto& [name, value] : it->headers)
            headers.append(QJsonArray{QString::fromLatin1(name), QString::fromLatin1(value)});
        out.prepend(QJsonObject{
            {QStringLiteral("route"), it->route},
            {QStringLiteral("method"), QString::fromLatin1(it->method)},
            {QStringLiteral("target"), QString::fromLatin1(it->target)},
            {QStringLiteral("headers"), headers},
            {QStringLiteral("bodyBase64"), QString::fromLatin1(it->body.toBase64())},
            {QStringLiteral("bodySize"), it->bodySize},
            {QStringLiteral("status"), it->status},
            {QStringLiteral("receivedAtMs"), it->atMs},
        });
    }
    return out;
}

// Clears what was gathered and any pending faults in one step; whether requests are recorded at
// all stays as constructed.
void AdminState::reset()
{
    std::lock_guard lock(m_mutex);
    m_counts.clear();
    m_rejections.clear();
    m_handshakes.clear();
    m_resumedHandshakes.clear();
    m_faults.clear();
    m_requests.clear();
}

// Works from the fault alone and takes no lock. The delay and dropReply are not acted on here.
void AdminState::writeFault(const Fault& fault, httplib::Response& res)
{
    const int status = fault.status;
    const QString message = fault.message.isEmpty() ? QStringLiteral("Injected fault") : fault.message;
    res.status = status;
    // Keeps a client from caching an injected reply and seeing it again after the fault is used
    // up.
    res.set_header("Cache-Control", "no-store");
    // A fault without a kind gets the envelope, and so does an unknown kind, through the last
    // branch.
    const QString kind = fault.body.isEmpty() ? QStringLiteral("envelope") : fault.body;
    QByteArray body;
    QString contentType = QStringLiteral("application/json; charset=utf-8");
    if (kind == QLatin1String("malformedJson")) {
        // The text stops right after a key, so any JSON parser fails on it although the content
        // type still says JSON.
        body = R"({"statusCode":)" + QByteArray::number(status) + R"(,"message":"OK","data":{"id":)";
    } else if (kind == QLatin1String("html")) {
        body = "<!DOCTYPE html><html><head><title>" + QByteArray::number(status) + "</title></head><body><h1>"
            + message.toHtmlEscaped().toUtf8() + "</h1></body></html>";
        contentType = QStringLiteral("text/html; charset=utf-8");
    } else if (kind == QLatin1String("empty")) {
        // Returns before set_content(), so no content type is set here either.
        res.body.clear();
        return;
    } else if (kind == QLatin1String("nullData")) {
        // A success envelope whatever the status is, even 500; the envelope kind switches to an
        // error envelope from 400 up.
        body = successEnvelope(status, message, QJsonValue::Null);
    } else if (kind == QLatin1String("raw")) {
        body = fault.rawBody;
        if (!fault.contentType.isEmpty())
            contentType = fault.contentType;
    } else {
        body = status >= 400 ? errorEnvelope(status, message, QStringLiteral("INJECTED_FAULT"))
                             : successEnvelope(status, message, QJsonValue::Null);
    }
    // The length is passed explicitly, so raw bytes containing a zero are sent whole.
    res.set_content(body.constData(), size_t(body.size()), contentType.toStdString());
}

void registerAdminRoutes(Router& router, ServiceContext& ctx)
{
    // An empty body counts as an empty object, so it fails only where a handler requires a field.
    // Arrays and bare values are refused. Handlers capture this by copy because it is local to
    // this function.
    const auto parse = [](RequestContext& rc) {
        if (rc.request().body.empty())
            return QJsonObject();
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(rc.request().body), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject())
            throw HttpError::badRequest(QStringLiteral("The body must be a JSON object"));
        return doc.object();
    };

    router.admin("GET", "/__admin/health", [](RequestContext&, httplib::Response& res) {
        writeObject(res, {{QStringLiteral("ok"), true}});
    });

    router.admin("GET", "/__admin/counts", [&ctx](RequestContext&, httplib::Response& res) {
        writeObject(res, ctx.admin.countsJson());
    });

    // Sends the client on to `to`, so a test sees what it makes of a redirect (one to plain HTTP
    // from HTTPS, say).
    router.admin("GET", "/__admin/redirect", [](RequestContext& rc, httplib::Response& res) {
        const QString to = rc.queryValue(QStringLiteral("to")).value_or(QString());
        if (to.isEmpty())
            throw HttpError::badRequest(QStringLiteral("to is required"));
        res.set_redirect(to.toStdString(), 302);
    });

    router.admin("GET", "/__admin/requests", [&ctx](RequestContext& rc, httplib::Response& res) {
        // The upper bound equals kRecordedRequests, since no more than that is ever held.
        const int limit = int(rc.queryInt(QStringLiteral("limit"), 1, 200).value_or(50));
        const QString route = rc.queryValue(QStringLiteral("route")).value_or(QString());
        writeObject(res, {{QStringLiteral("requests"), ctx.admin.requestsJson(limit, route)}});
    });

    // The fault is stored in the last step, after every field has been checked, so a refused
    // request leaves an earlier fault on the route untouched.
    router.admin("POST", "/__admin/faults", [&ctx, parse](RequestContext& rc, httplib::Response& res) {
        const QJsonObject body = parse(rc);
        const QString route = stringField(body, QStringLiteral("route"));
        if (route.isEmpty())
            throw HttpError::badRequest(QStringLiteral("route is required"));
        Fault fault;
        // The range lets 0 to 599 through and the next test refuses 1 to 99. 0 has to stay
        // possible because dropReply requires it.
        fault.status = int(intField(body, QStringLiteral("status"), 0, 0, 599));
        if (fault.status != 0 && fault.status < 100)
            throw HttpError::badRequest(QStringLiteral("status must be 0 or an HTTP status"));
        fault.delayMs = int(intField(body, QStringLiteral("delayMs"), 0, 0, 120000));
        // By default a fault strikes once, on the next matching request; "after" lets that many
        // requests through first.
        fault.remaining = int(intField(body, QStringLiteral("times"), 1, 1, 1000000));
        fault.passing = int(intField(body, QStringLiteral("after"), 0, 0, 1000000));
        fault.body = stringField(body, QStringLiteral("body"), QStringLiteral("envelope"));
        static const QStringList kinds{QStringLiteral("envelope"), QStringLiteral("malformedJson"), QStringLiteral("html"),
                                       QStringLiteral("empty"), QStringLiteral("nullData"), QStringLiteral("raw")};
        // Checked here because writeFault() would quietly answer a misspelled kind with an
        // envelope.
        if (!kinds.contains(fault.body))
            throw HttpError::badRequest(QStringLiteral("body must be one of %1").arg(kinds.join(QStringLiteral(", "))));
        fault.message = stringField(body, QStringLiteral("message"));
        const QJsonValue dropReply = body.value(QStringLiteral("dropReply"));
        // Stricter than the other fields: null is refused here, not taken as missing. A missing
        // value becomes false through toBool().
        if (!dropReply.isUndefined() && !dropReply.isBool())
            throw HttpError::badRequest(QStringLiteral("dropReply must be true or false"));
        fault.dropReply = dropReply.toBool();
        if (fault.dropReply && fault.status != 0)
            throw HttpError::badRequest(QStringLiteral("dropReply carries the request out: status must be 0"));
        fault.contentType = stringField(body, QStringLiteral("contentType"));
        // With this option a stray character makes decoding fail, where the default would skip it
        // and yield other bytes. A missing field decodes to an empty body.
        const auto raw = QByteArray::fromBase64Encoding(stringField(body, QStringLiteral("rawBodyBase64")).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
        if (!raw)
            throw HttpError::badRequest(QStringLiteral("rawBodyBase64 is not base64"));
        fault.rawBody = raw.decoded;
        ctx.admin.setFault(route, fault);
        writeObject(res, {{QStringLiteral("ok"), true}});
    });

    router.admin("DELETE", "/__admin/faults", [&ctx](RequestContext&, httplib::Response& res) {
        ctx.admin.clearFaults();
        writeObject(res, {{QStringLiteral("ok"), true}});
    });

    router.admin("POST", "/__admin/release", [](RequestContext&, httplib::Response& res) {
        releaseDelayedReplies();
        writeObject(res, {{QStringLiteral("ok"), true}});
    });

    router.admin("POST", "/__admin/reset", [&ctx](RequestContext&, httplib::Response& res) {
        // Besides the recorded state, rate limits and remembered nonces go too, so that one test's
        // requests do not count against the next. The clock and the settings are not touched here
        // and need their own calls.
        ctx.admin.reset();
        ctx.accounts.resetRateLimits();
        ctx.signatures.forgetNonces();
        writeObject(res, {{QStringLiteral("ok"), true}});
    });

    // Shared by both clock routes, so a change is answered with the clock as it stands afterwards.
    const auto clockJson = [&ctx] {
        return QJsonObject{{QStringLiteral("nowMs"), ctx.clock.nowMs()}, {QStringLiteral("offsetMs"), ctx.clock.offsetMs()}};
    };
    router.admin("GET", "/__admin/clock", [clockJson](RequestContext&, httplib::Response& res) { writeObject(res, clockJson()); });
    // {"advanceMs": N} moves the clock on; {"nowMs": T} sets it; {"offsetMs": 0} restores real time.
    router.admin("POST", "/__admin/clock", [&ctx, parse, clockJson](RequestContext& rc, httplib::Response& res) {
        // Only one field is applied, in the order advanceMs, nowMs, offsetMs; the others are
        // ignored if several are sent. A negative advanceMs moves the clock back.
        const QJsonObject body = parse(rc);
        // 100 years of 365 days, 3153600000000 ms. The LL suffix makes the whole product 64-bit;
        // in plain int it would overflow.
        constexpr qint64 kLimit = 100LL * 365 * 24 * 3600 * 1000;
        if (body.contains(QStringLiteral("advanceMs")))
            ctx.clock.advanceMs(intField(body, QStringLiteral("advanceMs"), 0, -kLimit, kLimit));
        else if (body.contains(QStringLiteral("nowMs")))
            ctx.clock.setNowMs(intField(body, QStringLiteral("nowMs"), 0, 0, 4 * kLimit));
        else if (body.contains(QStringLiteral("offsetMs")))
            ctx.clock.setOffsetMs(intField(body, QStringLiteral("offsetMs"), 0, -kLimit, kLimit));
        else
            throw HttpError::badRequest(QStringLiteral("Give advanceMs, nowMs or offsetMs"));
        writeObject(res, clockJson());
    });

    // Every setting is optional; the reply shows them all. Checked first, applied after, so
    // that one bad value changes nothing.
    router.admin("POST", "/__admin/settings", [&ctx, parse](RequestContext& rc, httplib::Response& res) {
        // An optional left empty means the setting was not sent and stays as it is. Sending null
        // is different: contains() is true and intField() returns its fallback, so a null
        // accessTtlSeconds sets 900 and a null avatarDelayMs sets 1500.
        const QJsonObject body = parse(rc);
        std::optional<qint64> accessTtl, avatarDelay;
        std::optional<AppUpdateMode> appUpdate;
        std::optional<CountAsText> countAsText;
        std::optional<qint64> tallPageHeight;
        if (body.contains(QStringLiteral("tallPageHeight")))
            tallPageHeight = intField(body, QStringLiteral("tallPageHeight"), 0, 0, kTallestPage);
        if (body.contains(QStringLiteral("accessTtlSeconds")))
            accessTtl = intField(body, QStringLiteral("accessTtlSeconds"), 900, 1, 10LL * 365 * 24 * 3600);
        if (body.contains(QStringLiteral("avatarDelayMs")))
            avatarDelay = intField(body, QStringLiteral("avatarDelayMs"), 1500, 0, 3600LL * 1000);
        if (body.contains(QStringLiteral("appUpdate"))) {
            appUpdate = appUpdateModeFromString(stringField(body, QStringLiteral("appUpdate")));
            if (!appUpdate)
                throw HttpError::badRequest(QStringLiteral("appUpdate must be none, optional or force"));
        }
        if (body.contains(QStringLiteral("bookmarkTotalCountAsText"))) {
            countAsText = countAsTextFromString(stringField(body, QStringLiteral("bookmarkTotalCountAsText")));
            if (!countAsText)
                throw HttpError::badRequest(QStringLiteral("bookmarkTotalCountAsText must be alternate, always or never"));
        }
        // All input has been checked by this point. A new setting needs its check above this line
        // and its assignment below it.
        if (accessTtl)
            ctx.accounts.setAccessTtlSec(*accessTtl);
        if (avatarDelay)
            ctx.settings.setAvatarDelayMs(*avatarDelay);
        if (appUpdate)
            ctx.settings.setAppUpdate(*appUpdate);
        if (countAsText)
            ctx.settings.setCountAsText(*countAsText);
        // Image sizes are forgotten only when the height really changes, so resending the current
        // value costs nothing. The new height is set first, so that sizes worked out after the
        // reset are based on it.
        if (tallPageHeight && *tallPageHeight != ctx.settings.tallPageHeight()) {
            ctx.settings.setTallPageHeight(int(*tallPageHeight));
            ctx.images.forgetSizes();
        }
        // Read back from the services, not echoed from the request, so settings that were not sent
        // show their current values.
        writeObject(res, {
                             {QStringLiteral("accessTtlSeconds"), ctx.accounts.accessTtlSec()},
                             {QStringLiteral("avatarDelayMs"), ctx.settings.avatarDelayMs()},
                             {QStringLiteral("appUpdate"), appUpdateModeName(ctx.settings.appUpdate())},
                             {QStringLiteral("bookmarkTotalCountAsText"), countAsTextName(ctx.settings.countAsText())},
                             {QStringLiteral("tallPageHeight"), ctx.settings.tallPageHeight()},
                         });
    });

    // Test shortcuts that skip signing: make an account, open a session.
    router.admin("POST", "/__admin/users", [&ctx, parse](RequestContext& rc, httplib::Response& res) {
        const QJsonObject body = parse(rc);
        const QString username = RequestContext::requiredString(body, QStringLiteral("username"));
        const QString password = RequestContext::requiredString(body, QStringLiteral("password"));
        // Without a display name the account shows its username; an empty one that was sent is
        // passed on as it is.
        const QString displayName = stringField(body, QStringLiteral("displayName"), username);
        const Registration created = ctx.accounts.registerUser(username, password, displayName);
        writeObject(res, {{QStringLiteral("userId"), created.userId},
                          {QStringLiteral("recoveryCodes"), QJsonArray::fromStringList(created.recoveryCodes)}});
    });

    router.admin("POST", "/__admin/tokens", [&ctx, parse](RequestContext& rc, httplib::Response& res) {
        const QJsonObject body = parse(rc);
        // Needs only the username, not the password; an empty result means there is no such user
        // and becomes a not-found error.
        const auto pair = ctx.accounts.issueTokens(RequestContext::requiredString(body, QStringLiteral("username")));
        if (!pair)
            throw HttpError::notFound(QStringLiteral("No such user"));
        writeObject(res, tokensJson(*pair));
    });
}
