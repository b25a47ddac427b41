/*
 * Runs a morvi-service child process and drives it over HTTP through its admin interface. The
 * constructor starts the process, reads one line of JSON settings from its stdout and keeps the
 * addresses and keys found there; failures are left in an error string rather than thrown. After
 * that, fault injection, counters, clock, settings and accounts all go through admin(), which
 * blocks on a local event loop and gives nothing on failure. stop() ends the process and, once
 * startup had succeeded, fails the current test over an unclean exit.
 */
#include "StandInService.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
#include <utility>

namespace morvi::test {

namespace {

// Startup spends this budget twice, first for the process to start and then for its settings line,
// so a constructor can block for about 60 s before it gives up.
constexpr int kStartTimeoutMs = 30000;
constexpr int kAdminTimeoutMs = 10000;

// The cut is made in bytes before decoding, so a multi-byte character split at the front shows up
// as a replacement character. A file that cannot be opened gives an empty string, the same as a
// silent service.
QString stderrTail(const QString& path, qsizetype bytes = 2000)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.readAll();
    return QString::fromUtf8(all.right(bytes)).trimmed();
}

// Matches the reports by their fixed wording. "runtime error:" is how UndefinedBehaviorSanitizer
// words its findings; it carries on after them by default, so the exit code alone may not reveal
// them.
bool hasSanitizerReport(const QString& log)
{
    return log.contains(QLatin1String("ERROR: AddressSanitizer")) || log.contains(QLatin1String("ERROR: LeakSanitizer"))
        || log.contains(QLatin1String("runtime error:"));
}

/// A directory under the temporary path that only this user owns, shared by the services of
/// every test; `fallback` when it cannot be had.
QString sharedCacheDir(const QString& fallback)
{
    // The user id in the name keeps different users of one machine from sharing a directory.
    const QString dir = QDir::tempPath() + QStringLiteral("/morvi-stand-in-cache-") + QString::number(::getuid());
    QDir().mkpath(dir);
    const QFileInfo info(dir);
    // mkpath() also succeeds on a directory that was already there, so what stands at the path is
    // examined afterwards. QFileInfo follows links for isDir() and ownerId(), which is why a link
    // needs its own test.
    if (!info.isDir() || info.ownerId() != ::getuid() || info.isSymLink())
        return fallback;
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return dir;
}

} // namespace

StandInService::StandInService(const QStringList& extraArgs)
    : StandInService(extraArgs, {})
{
}

StandInService::StandInService(const QStringList& extraArgs, const QHash<QString, QString>& extraEnvironment)
    : StandInService(Transport::PlainHttp, extraArgs, extraEnvironment)
{
}

// The other constructors delegate here. Each failure sets m_error and returns with m_running still
// false, so callers must check isRunning() before using the settings. m_running turns true only on
// the last line, and that is what makes stop() insist on a clean exit.
StandInService::StandInService(Transport transport, const QStringList& extraArgs,
    const QHash<QString, QString>& extraEnvironment)
    : m_network(std::make_unique<QNetworkAccessManager>())
{
    // This ends a transfer that makes no progress; the timer in admin() separately bounds the
    // whole wait.
    m_network->setTransferTimeout(kAdminTimeoutMs);
    const QString program = QStringLiteral(MORVI_BIN_DIR) + QStringLiteral("/morvi-service");
    // Port 0 lets the system pick a free port, so services can run side by side. The real port is
    // learned only from the line that --print-config asks for.
    QStringList args { QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--print-config"), QStringLiteral("--admin") };
    if (transport == Transport::PlainHttp)
        args += QStringLiteral("--plain-http");
    args += extraArgs;

    // The service keeps the video ad it makes with ffmpeg in the user's cache directory. Tests
    // leave the real one alone and share one of their own, so that ffmpeg runs once, not once
    // per service.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), sharedCacheDir(m_scratch.path()));
    // Applied after the default cache directory, so a caller that passes XDG_CACHE_HOME itself
    // wins.
    for (auto it = extraEnvironment.cbegin(); it != extraEnvironment.cend(); ++it)
        environment.insert(it.key(), it.value());
    m_process.setProcessEnvironment(environment);

    // stderr goes to a file: nobody reads a pipe while a test runs, and a full pipe would
    // block the service.
    m_process.setStandardErrorFile(m_scratch.filePath(QStringLiteral("stderr.log")));
    // Keeps log output off stdout, where the first line must be the JSON settings.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // The service goes away with the test process, even when that one is killed.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // The environment, the stderr file and the child modifier take effect at start, so they have
    // to be set before it. Linux ties the death signal to the thread that started the child: the
    // service also gets SIGTERM if that thread ends while the process lives on.
    m_process.start(program, args);
    if (!m_process.waitForStarted(kStartTimeoutMs)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(program, m_process.errorString());
        return;
    }

    QElapsedTimer timer;
    timer.start();
    while (!m_process.canReadLine()) {
        // Waiting in slices of 100 ms lets a service that died early be noticed at once instead of
        // after the full timeout.
        if (m_process.state() != QProcess::Running || timer.elapsed() > kStartTimeoutMs) {
            m_error = QStringLiteral("morvi-service did not report its settings: %1")
                          .arg(stderrTail(m_scratch.filePath(QStringLiteral("stderr.log"))));
            // The message is composed first, from what the service wrote by itself. As m_running
            // is still false, stop() adds no test failure here, and the caller reports
            // errorString().
            stop();
            return;
        }
        m_process.waitForReadyRead(100);
    }

    // Only the first line is read. Text that is not JSON yields an empty object, so every field
    // below comes out empty and the check at the end rejects it.
    const QJsonDocument doc = QJsonDocument::fromJson(m_process.readLine().trimmed());
    const QJsonObject config = doc.object();
    m_baseUrl = QUrl(config.value(QStringLiteral("baseUrl")).toString());
    m_apiKey = config.value(QStringLiteral("apiKey")).toString();
    // 128 hex digits become the 64 key bytes demanded below. fromHex() skips characters that are
    // not hex digits, so damaged text shows as a wrong size.
    m_signingKey = QByteArray::fromHex(config.value(QStringLiteral("signingKeyHex")).toString().toLatin1());
    m_adHost = QUrl(config.value(QStringLiteral("adHost")).toString());
    m_adminUrl = QUrl(config.value(QStringLiteral("adminUrl")).toString());
    m_dataDir = config.value(QStringLiteral("dataDir")).toString();
    m_caFile = config.value(QStringLiteral("caFile")).toString();
    const QJsonObject faulty = config.value(QStringLiteral("faultyUrls")).toObject();
    for (auto it = faulty.begin(); it != faulty.end(); ++it)
        m_faultyUrls.insert(it.key(), QUrl(it.value().toString()));
    if (!m_caFile.isEmpty()) {
        // The admin calls trust the service's own authority, and only it.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(QSslCertificate::fromPath(m_caFile));
        m_adminTls = tls;
    }
    // An address missing from the settings becomes an empty QUrl, which is not valid. The ad host,
    // data directory and authority file are not checked.
    if (!m_baseUrl.isValid() || m_apiKey.isEmpty() || m_signingKey.size() != 64 || !m_adminUrl.isValid()) {
        m_error = QStringLiteral("morvi-service printed unusable settings");
        stop();
        return;
    }
    m_running = true;
}

StandInService::~StandInService()
{
    stop();
}

// The flag says startup succeeded, the state that the process has not ended since. QProcess
// notices an exit while an event loop or one of its waitFor calls runs, so the state can lag a
// little behind a crash.
bool StandInService::isRunning() const
{
    return m_running && m_process.state() == QProcess::Running;
}

// A startup error takes precedence. Otherwise a process that is not running is described by its
// stderr, also after a deliberate stop(), and a running one gives an empty string.
QString StandInService::errorString() const
{
    if (!m_error.isEmpty())
        return m_error;
    if (m_process.state() != QProcess::Running)
        return QStringLiteral("morvi-service exited: %1").arg(stderrTail(m_scratch.filePath(QStringLiteral("stderr.log"))));
    return {};
}

int StandInService::stop()
{
    // Clearing the flag here means a service is judged once: when a test calls stop() itself, the
    // destructor's second call reports nothing more.
    const bool started = std::exchange(m_running, false);
    int code = -1;
    // The service ended by itself earlier. A crash counts as -1 and is reported below like a bad
    // stop.
    if (m_process.state() == QProcess::NotRunning) {
        code = m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    } else {
        // Our idle connections go before the service stops, so that it has none of ours to end.
        m_network = std::make_unique<QNetworkAccessManager>();
        // The replacement manager starts without the timeout, so it is set again.
        m_network->setTransferTimeout(kAdminTimeoutMs);
        m_process.terminate();
        // The service ends its connections and waits for its workers at most 10 s; under the
        // sanitizers its teardown and leak check take a while longer.
        if (m_process.waitForFinished(60000)) {
            code = m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
        } else {
            // The code stays -1 after a kill, so a started service that ignores SIGTERM for 60 s
            // fails the test.
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // A service that started must end normally when stopped, its teardown and exit checks run:
    // anything else, or a sanitizer's report on its way, fails the test that ran it, with what
    // the service said.
    if (started) {
        // Read only after the process has ended, so that reports written during exit are included.
        // The limit is ten times the default because sanitizer reports are long.
        const QString log = stderrTail(m_scratch.filePath(QStringLiteral("stderr.log")), 20000);
        if (code != 0 || hasSanitizerReport(log))
            ADD_FAILURE() << "morvi-service did not end cleanly (exit code " << code << "):\n" << qPrintable(log);
    }
    return code;
}

// Nothing is returned when the service is not running, on a timeout, on a status outside 200 to
// 299, and also when a successful reply is not a JSON object. The has_value() calls below rest on
// this.
std::optional<QJsonObject> StandInService::admin(const QByteArray& method, const QString& path, const QJsonObject& body)
{
    if (!isRunning())
        return std::nullopt;
    QUrl url = m_adminUrl;
    // setPath() would encode a "?" as part of the path, so the query is split off first:
    // "/requests?limit=50" adds "/requests" to the admin path and sets "limit=50" as the query.
    const qsizetype mark = path.indexOf(QLatin1Char('?'));
    url.setPath(url.path() + (mark < 0 ? path : path.left(mark)));
    if (mark >= 0)
        url.setQuery(path.mid(mark + 1));
    QNetworkRequest request(url);
    if (m_adminTls)
        request.setSslConfiguration(*m_adminTls);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // An empty object is sent as no body at all, not as "{}".
    const QByteArray payload = body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
    QNetworkReply* reply = m_network->sendCustomRequest(request, method, payload);

    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // With the loop as context, the timer's call is dropped once the loop is destroyed, so it
    // cannot fire into a later call.
    QTimer::singleShot(kAdminTimeoutMs, &loop, &QEventLoop::quit);
    // A reply that had already finished would not emit finished() again, and the loop would sit
    // until the timer. While the loop runs, other events of this thread are delivered too, so the
    // client under test may progress during an admin call.
    if (!reply->isFinished())
        loop.exec();

    std::optional<QJsonObject> result;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // isFinished() matters after a timeout: the status may already read 200 while the body is
    // incomplete. With no response at all the status is 0 and fails the range.
    if (reply->isFinished() && status >= 200 && status < 300) {
        const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll());
        if (doc.isObject())
            result = doc.object();
    }
    // Ends a request that timed out; on a finished reply it does nothing.
    reply->abort();
    reply->deleteLater();
    return result;
}

bool StandInService::injectFault(const QString& route, const Fault& fault)
{
    QJsonObject body {
        { QStringLiteral("route"), route },
        { QStringLiteral("status"), fault.status },
        { QStringLiteral("delayMs"), fault.delayMs },
        { QStringLiteral("body"), fault.body },
        { QStringLiteral("times"), fault.times },
        { QStringLiteral("after"), fault.after },
        { QStringLiteral("dropReply"), fault.dropReply },
    };
    // JSON strings cannot carry arbitrary bytes, hence base64. This field and the two after it are
    // sent only when set.
    if (!fault.rawBody.isEmpty())
        body.insert(QStringLiteral("rawBodyBase64"), QString::fromLatin1(fault.rawBody.toBase64()));
    if (!fault.contentType.isEmpty())
        body.insert(QStringLiteral("contentType"), fault.contentType);
    if (!fault.message.isEmpty())
        body.insert(QStringLiteral("message"), fault.message);
    return admin("POST", QStringLiteral("/faults"), body).has_value();
}

bool StandInService::injectFault(const QString& route, int status, int times)
{
    // The fields not set here keep the defaults of Fault: the envelope body, no delay, nothing let
    // through first.
    Fault fault;
    fault.status = status;
    fault.times = times;
    return injectFault(route, fault);
}

bool StandInService::clearFaults()
{
    return admin("DELETE", QStringLiteral("/faults")).has_value();
}

bool StandInService::releaseDelayed()
{
    return admin("POST", QStringLiteral("/release")).has_value();
}

// -1 means the call failed, while a route missing from the answer reads 0. A misspelled route may
// therefore look like one nobody requested.
qint64 StandInService::requestCount(const QString& route)
{
    const auto counts = admin("GET", QStringLiteral("/counts"));
    return counts ? counts->value(QStringLiteral("routes")).toObject().value(route).toInteger() : -1;
}

qint64 StandInService::handshakeCount(const QString& listener, bool resumed)
{
    const auto counts = admin("GET", QStringLiteral("/counts"));
    const QString kind = resumed ? QStringLiteral("resumedHandshakes") : QStringLiteral("handshakes");
    return counts ? counts->value(kind).toObject().value(listener).toInteger() : -1;
}

qint64 StandInService::rejectionCount(const QString& kind)
{
    const auto counts = admin("GET", QStringLiteral("/counts"));
    return counts ? counts->value(QStringLiteral("rejections")).toObject().value(kind).toInteger() : -1;
}

QByteArray StandInService::ReceivedRequest::header(const QByteArray& name) const
{
    // An absent header and one with an empty value both give an empty result.
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

// An empty list can mean that nothing matched or that the call failed; check isRunning() where the
// difference matters.
QList<StandInService::ReceivedRequest> StandInService::lastRequests(int limit, const QString& route)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("limit"), QString::number(limit));
    if (!route.isEmpty())
        query.addQueryItem(QStringLiteral("route"), route);
    QList<ReceivedRequest> out;
    // Encoded here because admin() passes on whatever follows the "?" as the query.
    const auto answer = admin("GET", QStringLiteral("/requests?") + query.toString(QUrl::FullyEncoded));
    if (!answer)
        return out;
    for (const QJsonValue& entry : answer->value(QStringLiteral("requests")).toArray()) {
        const QJsonObject o = entry.toObject();
        ReceivedRequest request;
        request.route = o.value(QStringLiteral("route")).toString();
        request.method = o.value(QStringLiteral("method")).toString().toLatin1();
        request.target = o.value(QStringLiteral("target")).toString().toLatin1();
        // Headers arrive as an array of name and value pairs, so repeated names and their order
        // survive, which an object keyed by name would lose.
        for (const QJsonValue& header : o.value(QStringLiteral("headers")).toArray()) {
            const QJsonArray pair = header.toArray();
            request.headers.append({ pair.at(0).toString().toLatin1(), pair.at(1).toString().toLatin1() });
        }
        request.body = QByteArray::fromBase64(o.value(QStringLiteral("bodyBase64")).toString().toLatin1());
        request.bodySize = o.value(QStringLiteral("bodySize")).toInteger();
        request.status = o.value(QStringLiteral("status")).toInt();
        out.append(request);
    }
    return out;
}

bool StandInService::resetCounters()
{
    return admin("POST", QStringLiteral("/reset")).has_value();
}

// Relative, where setClock() is absolute: both post to the same path and differ in the key they
// send. 5000 asks for a step of five seconds.
bool StandInService::advanceClock(qint64 ms)
{
    return admin("POST", QStringLiteral("/clock"), { { QStringLiteral("advanceMs"), ms } }).has_value();
}

bool StandInService::setClock(qint64 nowMsSinceEpoch)
{
    return admin("POST", QStringLiteral("/clock"), { { QStringLiteral("nowMs"), nowMsSinceEpoch } }).has_value();
}

qint64 StandInService::serverTimeMs()
{
    const auto clock = admin("GET", QStringLiteral("/clock"));
    return clock ? clock->value(QStringLiteral("nowMs")).toInteger() : -1;
}

// Like the setters after it, this sends one key to the settings path without checking the value
// here; true means the service answered with success.
bool StandInService::setAccessTokenLifetime(qint64 seconds)
{
    return admin("POST", QStringLiteral("/settings"), { { QStringLiteral("accessTtlSeconds"), seconds } }).has_value();
}

bool StandInService::setAvatarDelay(qint64 ms)
{
    return admin("POST", QStringLiteral("/settings"), { { QStringLiteral("avatarDelayMs"), ms } }).has_value();
}

bool StandInService::setTallPageHeight(int rows)
{
    return admin("POST", QStringLiteral("/settings"), { { QStringLiteral("tallPageHeight"), rows } }).has_value();
}

bool StandInService::setAppUpdate(const QString& kind)
{
    return admin("POST", QStringLiteral("/settings"), { { QStringLiteral("appUpdate"), kind } }).has_value();
}

bool StandInService::setBookmarkTotalCountAsText(const QString& mode)
{
    return admin("POST", QStringLiteral("/settings"), { { QStringLiteral("bookmarkTotalCountAsText"), mode } }).has_value();
}

std::optional<StandInService::Account> StandInService::createUser(const QString& username, const QString& password,
                                                                  const QString& displayName)
{
    QJsonObject body { { QStringLiteral("username"), username }, { QStringLiteral("password"), password } };
    // Left out rather than sent empty when the caller gives no display name.
    if (!displayName.isEmpty())
        body.insert(QStringLiteral("displayName"), displayName);
    const auto answer = admin("POST", QStringLiteral("/users"), body);
    if (!answer)
        return std::nullopt;
    Account account;
    account.userId = answer->value(QStringLiteral("userId")).toString();
    for (const QJsonValue& code : answer->value(QStringLiteral("recoveryCodes")).toArray())
        account.recoveryCodes.append(code.toString());
    return account;
}

std::optional<StandInService::Tokens> StandInService::issueTokens(const QString& username)
{
    const auto answer = admin("POST", QStringLiteral("/tokens"), { { QStringLiteral("username"), username } });
    if (!answer)
        return std::nullopt;
    // Only a failed call gives nothing; a token missing from a successful answer comes back as an
    // empty string.
    return Tokens { answer->value(QStringLiteral("accessToken")).toString(), answer->value(QStringLiteral("refreshToken")).toString() };
}

} // namespace morvi::test
