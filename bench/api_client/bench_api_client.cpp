// Measures the API client against the stand-in service on loopback, over HTTPS as in production
// (the stand-in's own authority trusted beside the system's):
//  (a) 1,000 sequential comicDetail calls through the client vs the same signed requests sent
//      with a bare QNetworkAccessManager (bytes read, nothing decoded; the same TLS
//      configuration, its own connection): overhead ratio;
//  (b) five different requests started together, each delayed 100 ms by the service: total
//      time against one such request alone;
//  (c) the first request on a new network manager (connection and TLS handshake) against the
//      same request on the connection it opened: what the handshake costs.
// Each figure is the median of several runs (5 unless given as the first argument) with the
// lowest and highest; the ratios are taken per run. The two sides of (a) take turns in blocks of
// 50 requests, so a change of load on the machine lands on both alike, and within each pair of
// blocks the runs take turns at which side goes first.
//
//   bench_api_client [runs]

#include "MorviKit/Networking/APIClient.h"
#include "MorviKit/Networking/RequestSigner.h"
#include "MorviKit/Networking/SecureNetwork.h"
#include "MorviKit/Records/Comics.h"
#include "MorviKit/Records/Episodes.h"
#include "bench/support/StandInTiming.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace morvi;

namespace {

struct DeleteLater {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, DeleteLater>;

struct Service {
    QProcess process;
    QUrl baseUrl;
    QString apiKey;
    QByteArray signingKey;
    QUrl adminUrl;
    TlsTrust trust;

    bool start()
    {
        process.start(QStringLiteral(MORVI_BIN_DIR "/morvi-service"),
            { QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--print-config"), QStringLiteral("--admin"),
                QStringLiteral("--comics"), QStringLiteral("20"), QStringLiteral("--demo-user"), QStringLiteral("bench:password123") });
        if (!process.waitForStarted(10000))
            return false;
        QByteArray line;
        while (!line.contains('\n')) {
            if (!process.waitForReadyRead(20000))
                return false;
            line += process.readAllStandardOutput();
        }
        const QJsonObject config = QJsonDocument::fromJson(line.left(line.indexOf('\n'))).object();
        baseUrl = QUrl(config.value(QStringLiteral("baseUrl")).toString());
        apiKey = config.value(QStringLiteral("apiKey")).toString();
        signingKey = QByteArray::fromHex(config.value(QStringLiteral("signingKeyHex")).toString().toLatin1());
        adminUrl = QUrl(config.value(QStringLiteral("adminUrl")).toString());
        QString problem;
        const std::optional<TlsTrust> withAuthority
            = TlsTrust::withAuthorityFile(config.value(QStringLiteral("caFile")).toString(), &problem);
        if (!withAuthority) {
            std::fprintf(stderr, "the stand-in's authority: %s\n", qPrintable(problem));
            return false;
        }
        trust = *withAuthority;
        return baseUrl.isValid() && baseUrl.scheme() == QLatin1String("https") && signingKey.size() == 64;
    }
    ~Service()
    {
        process.terminate();
        process.waitForFinished(5000);
    }
};

// A page of the catalogue, or of a comic's episodes; every other field as the endpoint leaves it.
APIEndpoint::Comics comicsPage(qint64 pageSize)
{
    APIEndpoint::Comics comics;
    comics.pageSize = pageSize;
    return comics;
}

APIEndpoint::Episodes episodesPage(QString comicId, qint64 pageSize)
{
    APIEndpoint::Episodes episodes;
    episodes.comicId = std::move(comicId);
    episodes.pageSize = pageSize;
    return episodes;
}

QCoro::Task<QJsonObject> admin(QNetworkAccessManager& nam, QUrl url, QByteArray method, QJsonObject body)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    ReplyPtr reply(nam.sendCustomRequest(request, method, QJsonDocument(body).toJson()));
    co_await reply.get();
    co_return QJsonDocument::fromJson(reply->readAll()).object();
}

struct Figures {
    double clientMs = 0, bareMs = 0, oneDelayedMs = 0, fiveDelayedMs = 0, firstMs = 0, warmMs = 0;
};

// One run (the bare side first in each pair of blocks, or second), in a client and network manager of its own (new connections each time).
QCoro::Task<Figures> run(Service& service, bool bareFirst)
{
    Figures figures;
    // Admin calls on a manager of their own, so the client's first request opens its connection.
    SecureNetworkAccessManager adminNam(service.trust);
    SecureNetworkAccessManager nam(service.trust);
    QNetworkAccessManager bareNam;
    bench::FixedToken tokens;
    APIClient client(service.baseUrl, service.apiKey, service.signingKey, &nam, &tokens);

    QUrl tokenUrl = service.adminUrl;
    tokenUrl.setPath(tokenUrl.path() + QStringLiteral("/tokens"));
    // Temporaries built from string literals inside a co_await expression trip GCC 12, so the
    // request bodies are made beforehand.
    QJsonObject who;
    who.insert(QStringLiteral("username"), QStringLiteral("bench"));
    const QJsonObject issued = co_await admin(adminNam, tokenUrl, QByteArray("POST"), who);
    tokens.token = issued.value(QStringLiteral("accessToken")).toString();

    // Endpoints go into named locals first: GCC 12 destroys a braced temporary that is converted
    // to a coroutine's parameter inside a co_await expression twice.
    const APIEndpoint listAll = comicsPage(20);
    QElapsedTimer first;
    first.start();
    const ComicsListData list = co_await client.request<ComicsListData>(listAll);
    figures.firstMs = double(first.nsecsElapsed()) / 1e6;
    first.restart();
    (void)co_await client.request<ComicsListData>(listAll);
    figures.warmMs = double(first.nsecsElapsed()) / 1e6;
    const QString comicId = list.comics.first().id;
    const APIEndpoint detail = APIEndpoint::ComicDetail { comicId };
    constexpr int kRounds = 1000;
    constexpr int kBlock = 50;

    const auto bareLoop = [&](int rounds) -> QCoro::Task<qint64> {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < rounds; ++i) {
            QNetworkRequest request(QUrl(service.baseUrl.toString() + QStringLiteral("/comics/") + comicId));
            request.setRawHeader("Content-Type", "application/json");
            request.setRawHeader("x-api-key", service.apiKey.toUtf8());
            request.setRawHeader("x-app-level", "1");
            request.setRawHeader("x-client-platform", "ios");
            request.setRawHeader("Authorization", "Bearer " + tokens.token.toUtf8());
            request.setSslConfiguration(service.trust.configuration());
            RequestSigner::sign(request, "GET", {}, service.signingKey, QStringLiteral("v1"));
            ReplyPtr reply(bareNam.get(request));
            co_await reply.get();
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
                std::fprintf(stderr, "bare request failed\n");
            (void)reply->readAll();
        }
        co_return timer.nsecsElapsed();
    };
    const auto clientLoop = [&](int rounds) -> QCoro::Task<qint64> {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < rounds; ++i)
            (void)co_await client.request<ComicDetailData>(detail);
        co_return timer.nsecsElapsed();
    };
    // Warm both paths (each its own connection and handshake, first-use costs).
    (void)co_await clientLoop(20);
    (void)co_await bareLoop(20);
    // One side's 1,000 after the other's would leave any change of load to one of them: the
    // blocks alternate, and whichever goes first in a pair changes from run to run.
    qint64 bareTotal = 0;
    qint64 clientTotal = 0;
    for (int done = 0; done < kRounds; done += kBlock) {
        qint64 bare = 0;
        qint64 viaClient = 0;
        if (bareFirst) {
            bare = co_await bareLoop(kBlock);
            viaClient = co_await clientLoop(kBlock);
        } else {
            viaClient = co_await clientLoop(kBlock);
            bare = co_await bareLoop(kBlock);
        }
        bareTotal += bare;
        clientTotal += viaClient;
    }
    // Nanoseconds per block: milliseconds would round each short block.
    figures.bareMs = double(bareTotal) / 1e6;
    figures.clientMs = double(clientTotal) / 1e6;

    QUrl faultUrl = service.adminUrl;
    faultUrl.setPath(faultUrl.path() + QStringLiteral("/faults"));
    auto delay = [&](int times) {
        QJsonObject fault;
        fault.insert(QStringLiteral("route"), QStringLiteral("*"));
        fault.insert(QStringLiteral("status"), 0);
        fault.insert(QStringLiteral("delayMs"), 100);
        fault.insert(QStringLiteral("times"), times);
        return admin(adminNam, faultUrl, QByteArray("POST"), fault);
    };

    co_await delay(1);
    QElapsedTimer timer;
    timer.start();
    (void)co_await client.request<ComicDetailData>(detail);
    figures.oneDelayedMs = timer.elapsed();

    co_await delay(5);
    timer.restart();
    // Started first, awaited after: QCoro tasks run eagerly, so all five are on the wire at once.
    const APIEndpoint fewComics = comicsPage(5);
    const APIEndpoint episodes = episodesPage(comicId, 5);
    const APIEndpoint otherDetail = APIEndpoint::ComicDetail { list.comics.at(1).id };
    const APIEndpoint moreComics = comicsPage(10);
    auto a = client.request<ComicDetailData>(detail);
    auto b = client.request<ComicsListData>(fewComics);
    auto c = client.request<EpisodesListData>(episodes);
    auto d = client.request<ComicDetailData>(otherDetail);
    auto e = client.request<ComicsListData>(moreComics);
    (void)co_await std::move(a);
    (void)co_await std::move(b);
    (void)co_await std::move(c);
    (void)co_await std::move(d);
    (void)co_await std::move(e);
    figures.fiveDelayedMs = timer.elapsed();
    co_return figures;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    Service service;
    if (!service.start()) {
        std::fprintf(stderr, "could not start morvi-service\n");
        return 1;
    }
    std::printf("bench_api_client: %d runs; load average before %s\n", runs, bench::loadAverage().constData());
    std::vector<double> client, bare, overhead, one, five, together, firstRequest, warmRequest, handshake;
    try {
        for (int i = 0; i < runs; ++i) {
            const Figures f = QCoro::waitFor(run(service, i % 2 == 0));
            client.push_back(f.clientMs);
            bare.push_back(f.bareMs);
            overhead.push_back(f.clientMs / f.bareMs);
            one.push_back(f.oneDelayedMs);
            five.push_back(f.fiveDelayedMs);
            together.push_back(f.fiveDelayedMs / f.oneDelayedMs);
            firstRequest.push_back(f.firstMs);
            warmRequest.push_back(f.warmMs);
            handshake.push_back(f.firstMs - f.warmMs);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "benchmark failed: %s\n", error.what());
        return 1;
    }
    std::printf("median (lowest - highest) of %d runs:\n", runs);
    std::printf("over HTTPS; sequential comicDetail x1000: client %s ms, bare QNAM %s ms, ratio %s (goal <= 1.10)\n",
        bench::spreadText(client, "%.0f").constData(), bench::spreadText(bare, "%.0f").constData(), bench::spreadText(overhead, "%.3f").constData());
    std::printf("five requests with 100 ms delay: together %s ms, one alone %s ms, ratio %s (goal <= 1.3)\n",
        bench::spreadText(five, "%.0f").constData(), bench::spreadText(one, "%.0f").constData(), bench::spreadText(together, "%.2f").constData());
    std::printf("first request on a new manager %s ms, the same on its connection %s ms: handshake %s ms\n",
        bench::spreadText(firstRequest, "%.2f").constData(), bench::spreadText(warmRequest, "%.2f").constData(),
        bench::spreadText(handshake, "%.2f").constData());
    std::printf("bench_api_client: load average after %s\n", bench::loadAverage().constData());
    return 0;
}
