#pragma once

// What the screen benchmarks share: a private stand-in service with latency added to its replies,
// a fixed access token, and medians with their spread. The screen itself is each bench's own.
//
//   StandInTiming service;                  // morvi-service from the build's bin directory
//   service.delayEveryReply(100);          // from now on every reply waits 100 ms
//   ... open the screen, wait for it to be drawn ...
//   service.clearDelays();

#include "MorviKit/Networking/APIClient.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>

#include <algorithm>
#include <memory>
#include <vector>

namespace morvi::bench {

class FixedToken final : public TokenProvider {
public:
    QString token;
    QCoro::Task<std::optional<QString>> accessToken() override { co_return std::optional<QString>(QString(token)); }
    QCoro::Task<bool> refreshTokens() override { co_return false; }
};

class StandInTiming {
public:
    ~StandInTiming()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }

    /// Starts the stand-in with 20 comics and the user "bench", and signs the token in. Plain HTTP:
    /// the screens' timings are what is measured, not the transport.
    bool start()
    {
        m_process.start(QStringLiteral(MORVI_BIN_DIR "/morvi-service"),
            { QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--print-config"), QStringLiteral("--admin"),
                QStringLiteral("--plain-http"), QStringLiteral("--comics"), QStringLiteral("20"), QStringLiteral("--demo-user"), QStringLiteral("bench:password123") });
        if (!m_process.waitForStarted(10000))
            return false;
        QByteArray line;
        while (!line.contains('\n')) {
            if (!m_process.waitForReadyRead(20000))
                return false;
            line += m_process.readAllStandardOutput();
        }
        const QJsonObject config = QJsonDocument::fromJson(line.left(line.indexOf('\n'))).object();
        baseUrl = QUrl(config.value(QStringLiteral("baseUrl")).toString());
        m_adminUrl = QUrl(config.value(QStringLiteral("adminUrl")).toString());
        adHost = QUrl(config.value(QStringLiteral("adHost")).toString());
        apiKey = config.value(QStringLiteral("apiKey")).toString();
        signingKey = QByteArray::fromHex(config.value(QStringLiteral("signingKeyHex")).toString().toLatin1());
        if (!baseUrl.isValid() || signingKey.size() != 64)
            return false;
        tokens.token = admin("POST", QStringLiteral("/tokens"), { { QStringLiteral("username"), QStringLiteral("bench") } })
                           .value(QStringLiteral("accessToken"))
                           .toString();
        client = std::make_shared<APIClient>(baseUrl, apiKey, signingKey, &network, &tokens);
        return !tokens.token.isEmpty();
    }

    /// Every reply (the API's, the ad service's and the images') waits `ms` first, until
    /// clearDelays(); `times` replies in all.
    void delayEveryReply(int ms, int times = 1'000'000)
    {
        admin("POST", QStringLiteral("/faults"),
            { { QStringLiteral("route"), QStringLiteral("*") }, { QStringLiteral("status"), 0 }, { QStringLiteral("delayMs"), ms },
                { QStringLiteral("times"), times } });
    }
    void clearDelays() { admin("DELETE", QStringLiteral("/faults")); }

    /// Requests served so far, every route together.
    qint64 requestsServed()
    {
        const QJsonObject routes = admin("GET", QStringLiteral("/counts")).value(QStringLiteral("routes")).toObject();
        qint64 total = 0;
        for (auto it = routes.begin(); it != routes.end(); ++it)
            total += it.value().toInteger();
        return total;
    }

    QJsonObject admin(const QByteArray& method, const QString& path, const QJsonObject& body = {})
    {
        return QCoro::waitFor(adminCall(&network, m_adminUrl.toString() + path, method, method == "GET" ? QByteArray() : QJsonDocument(body).toJson()));
    }

    QUrl baseUrl, adHost;
    QString apiKey;
    QByteArray signingKey;
    QNetworkAccessManager network;
    FixedToken tokens;
    std::shared_ptr<APIClient> client;

private:
    static QCoro::Task<QJsonObject> adminCall(QNetworkAccessManager* network, QString url, QByteArray method, QByteArray body)
    {
        QNetworkRequest request { QUrl(url) };
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply* reply = network->sendCustomRequest(request, method, body);
        co_await reply;
        const QJsonObject result = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        co_return result;
    }

    QProcess m_process;
    QUrl m_adminUrl;
};

/// The median (the mean of the middle two of an even count) and the extremes.
struct Spread {
    double median = 0, low = 0, high = 0;
};

inline Spread spreadOf(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return { n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2, values.front(), values.back() };
}

/// "median (lowest - highest)", each value printed with the printf `format`.
inline QByteArray spreadText(std::vector<double> values, const char* format)
{
    if (values.empty())
        return "-";
    const Spread s = spreadOf(std::move(values));
    const QByteArray pattern = QByteArray(format) + " (" + format + " - " + format + ")";
    return QString::asprintf(pattern.constData(), s.median, s.low, s.high).toUtf8();
}

inline QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "?";
    return file.readAll().split(' ').mid(0, 3).join(' ');
}

} // namespace morvi::bench
