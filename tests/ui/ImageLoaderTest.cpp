#include "MorviUI/ImageItem.h"
#include "MorviUI/ImageLoader.h"
#include "support/FakeHttpServer.h"
#include "support/QmlTestHarness.h"
#include "support/StandInService.h"
#include "support/StandInTls.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QQuickWindow>
#include <QtMath>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtCore/qtestsupport_core.h>
#include <QtGui/qtestsupport_gui.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using namespace morvi;

namespace {

QByteArray pngBytes(QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A loopback HTTP/1.1 server that serves fixed bodies by path, records every request it gets
// (path, order, headers) and can hold a path's answers until released.
class ImageServer : public QObject {
public:
    struct Route {
        int status = 200;
        QByteArray body;
        QList<QByteArray> extraHeaders;
    };
    struct Hit {
        QByteArray path;
        QHash<QByteArray, QByteArray> headers; // names in lower case
    };

    ImageServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onRead(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString url(const QByteArray& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(QString::fromLatin1(path));
    }
    void serve(const QByteArray& path, Route route) { m_routes[path] = std::move(route); }
    void serveImage(const QByteArray& path, QSize size, QColor color = Qt::red)
    {
        serve(path, { 200, pngBytes(size, color), { "Content-Type: image/png" } });
    }
    void hold(const QByteArray& path) { m_held.insert(path); }
    void release(const QByteArray& path)
    {
        m_held.remove(path);
        for (auto& [socket, heldPath] : std::exchange(m_waiting, {}))
            if (socket && heldPath == path)
                respond(socket, heldPath);
            else if (socket)
                m_waiting.append({ socket, heldPath });
    }

    int hits(const QByteArray& path) const
    {
        return int(std::count_if(m_log.begin(), m_log.end(), [&](const Hit& hit) { return hit.path == path; }));
    }
    int totalHits() const { return int(m_log.size()); }
    const QList<Hit>& log() const { return m_log; }

private:
    void onRead(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        m_buffers.remove(socket);
        Hit hit;
        hit.path = lines.value(0).split(' ').value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                hit.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        m_log.append(hit);
        if (m_held.contains(hit.path))
            m_waiting.append({ socket, hit.path });
        else
            respond(socket, hit.path);
    }

    void respond(QTcpSocket* socket, const QByteArray& path)
    {
        const Route route = m_routes.value(path, Route { 404, "missing", {} });
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(route.status) + " X\r\n";
        reply += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\nConnection: close\r\n";
        for (const QByteArray& header : route.extraHeaders)
            reply += header + "\r\n";
        reply += "\r\n" + route.body;
        socket->write(reply);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QByteArray, Route> m_routes;
    QSet<QByteArray> m_held;
    QList<std::pair<QPointer<QTcpSocket>, QByteArray>> m_waiting;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<Hit> m_log;
};

struct Outcome {
    QImage image;
    bool failed = false;
    bool worthAskingAgain = false;
    std::optional<TlsFault> refusal;
    bool done() const { return failed || !image.isNull(); }
};

// Runs `action` once, just before `target` handles the next call queued to it.
class BeforeNextQueuedCall : public QObject {
public:
    BeforeNextQueuedCall(QObject* target, std::function<void()> action)
        : m_action(std::move(action))
    {
        target->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MetaCall && m_action)
            std::exchange(m_action, {})();
        return false;
    }

private:
    std::function<void()> m_action;
};

// Collects what one request ends with.
std::shared_ptr<Outcome> watch(ImageRequest* request)
{
    auto outcome = std::make_shared<Outcome>();
    QObject::connect(request, &ImageRequest::ready, [outcome](const QImage& image) { outcome->image = image; });
    QObject::connect(request, &ImageRequest::failed, [outcome, request](bool worthAskingAgain) {
        outcome->failed = true;
        outcome->worthAskingAgain = worthAskingAgain;
        outcome->refusal = request->refusal();
    });
    return outcome;
}

class ImageLoaderTest : public ::testing::Test {
protected:
    std::unique_ptr<ImageLoader> makeLoader(ImageLoader::Options options = {})
    {
        if (options.diskCacheDirectory.isEmpty())
            options.diskCacheDirectory = m_cacheDir.path();
        return std::make_unique<ImageLoader>(options);
    }

    // Loads and waits; the request is gone afterwards.
    Outcome loadAndWait(ImageLoader& loader, const QString& url, QSize box = {}, bool cached = true)
    {
        std::unique_ptr<ImageRequest> request(loader.load(QUrl(url), box, cached));
        if (!request)
            return { {}, true, false, std::nullopt };
        auto outcome = watch(request.get());
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome->done(); })) << qPrintable(url);
        return *outcome;
    }

    // The stand-in over TLS, beside listeners whose certificates are at fault, and a loader that
    // trusts only the stand-in's authority.
    struct CheckedHost {
        test::StandInService service { test::StandInService::Transport::Tls,
            { QStringLiteral("--comics"), QStringLiteral("1"), QStringLiteral("--faulty-tls") } };
        std::unique_ptr<ImageLoader> loader;
    };
    std::unique_ptr<CheckedHost> checkedHost()
    {
        auto host = std::make_unique<CheckedHost>();
        EXPECT_TRUE(host->service.isRunning()) << qPrintable(host->service.errorString());
        ImageLoader::Options options;
        options.tlsTrust = test::standInTrust(host->service);
        host->loader = makeLoader(options);
        return host;
    }

    QTemporaryDir m_cacheDir;
    ImageServer m_server;
};

TEST_F(ImageLoaderTest, ColdWarmAndRestartedLoadsReachTheNetworkOnlyOnce)
{
    constexpr int count = 5;
    for (int i = 0; i < count; ++i)
        m_server.serveImage("/cover" + QByteArray::number(i) + ".png", QSize(200, 300), QColor::fromHsv(i * 60, 200, 200));
    const QSize box(100, 100);
    auto urlOf = [&](int i) { return m_server.url("/cover" + QByteArray::number(i) + ".png"); };

    auto first = makeLoader();
    for (int i = 0; i < count; ++i) {
        const Outcome cold = loadAndWait(*first, urlOf(i), box);
        ASSERT_FALSE(cold.failed);
        EXPECT_EQ(cold.image.size(), QSize(100, 150)) << "decoded to cover the box, aspect kept";
    }
    EXPECT_EQ(m_server.totalHits(), count);

    for (int i = 0; i < count; ++i) {
        EXPECT_FALSE(first->cachedImage(QUrl(urlOf(i)), box).isNull());
        EXPECT_FALSE(loadAndWait(*first, urlOf(i), box).failed);
    }
    EXPECT_EQ(m_server.totalHits(), count) << "warm loads come from memory";

    first.reset();
    auto restarted = makeLoader();
    for (int i = 0; i < count; ++i) {
        EXPECT_TRUE(restarted->cachedImage(QUrl(urlOf(i)), box).isNull());
        EXPECT_FALSE(loadAndWait(*restarted, urlOf(i), box).failed);
    }
    EXPECT_EQ(m_server.totalHits(), count) << "a new loader reads the same disk cache";

    // Another display size of a stored picture is decoded from disk, not downloaded again.
    EXPECT_EQ(loadAndWait(*restarted, urlOf(0), QSize(20, 0)).image.size(), QSize(20, 30));
    EXPECT_EQ(m_server.totalHits(), count);
}

TEST_F(ImageLoaderTest, UncachedLoadsNeitherReadNorWriteAnyCache)
{
    m_server.serveImage("/avatar.png", QSize(40, 40));
    const QString url = m_server.url("/avatar.png");
    auto loader = makeLoader();
    EXPECT_FALSE(loadAndWait(*loader, url, {}, false).failed);
    EXPECT_FALSE(loadAndWait(*loader, url, {}, false).failed);
    EXPECT_EQ(m_server.hits("/avatar.png"), 2);
    EXPECT_TRUE(loader->cachedImage(QUrl(url), {}).isNull());
    EXPECT_EQ(loader->memoryCacheCost(), 0);

    EXPECT_FALSE(loadAndWait(*loader, url, {}, true).failed);
    EXPECT_EQ(m_server.hits("/avatar.png"), 3) << "nothing of the uncached loads was stored on disk";
}

TEST_F(ImageLoaderTest, WaitersForOneAddressShareOneDownload)
{
    m_server.serveImage("/shared.png", QSize(64, 64));
    m_server.hold("/shared.png");
    const QUrl url(m_server.url("/shared.png"));
    auto loader = makeLoader();

    std::unique_ptr<ImageRequest> a(loader->load(url, QSize(32, 32)));
    std::unique_ptr<ImageRequest> b(loader->load(url, QSize(32, 32)));
    auto outcomeA = watch(a.get());
    auto outcomeB = watch(b.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_server.totalHits() == 1; }));

    // Joins the download already on the wire, at another size.
    std::unique_ptr<ImageRequest> c(loader->load(url, QSize(16, 16)));
    auto outcomeC = watch(c.get());
    m_server.release("/shared.png");
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcomeA->done() && outcomeB->done() && outcomeC->done(); }));
    EXPECT_EQ(outcomeA->image.size(), QSize(32, 32));
    EXPECT_EQ(outcomeB->image.size(), QSize(32, 32));
    EXPECT_EQ(outcomeC->image.size(), QSize(16, 16));
    EXPECT_EQ(m_server.totalHits(), 1);
}

TEST_F(ImageLoaderTest, ADownloadStopsOnlyWhenItsLastWaiterLeaves)
{
    m_server.serveImage("/slow.png", QSize(10, 10));
    m_server.hold("/slow.png");
    const QUrl url(m_server.url("/slow.png"));
    auto loader = makeLoader();

    auto* a = loader->load(url, {});
    std::unique_ptr<ImageRequest> b(loader->load(url, {}));
    auto outcomeA = watch(a);
    auto outcomeB = watch(b.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_server.totalHits() == 1; }));

    delete a;
    EXPECT_EQ(loader->downloadsInFlight(), 1) << "b still waits";
    b->cancel();
    EXPECT_EQ(loader->downloadsInFlight(), 0);

    // Dropped in the same turn it was made: never reaches the network.
    delete loader->load(QUrl(m_server.url("/never.png")), {});

    // A picture asked for after both has come all the way through: the released answer, and any
    // request for the dropped one, would have come before it.
    m_server.release("/slow.png");
    m_server.serveImage("/later.png", QSize(4, 4));
    ASSERT_FALSE(loadAndWait(*loader, m_server.url("/later.png")).failed);
    EXPECT_FALSE(outcomeA->done());
    EXPECT_FALSE(outcomeB->done()) << "a cancelled request hears nothing";
    EXPECT_EQ(m_server.hits("/never.png"), 0);
}

// The picture of the page a jump lands on is fetched before its row asks for it: the row's request
// joins that download, or, once it is done, finds the bytes on disk; the page jumped to before is
// let go of if nothing waits for it, and goes first over every request already waiting.
TEST_F(ImageLoaderTest, APictureFetchedAheadIsAskedForOnceAndGoesFirst)
{
    for (const char* path : { "/landed.png", "/first.png", "/passed.png", "/jumped.png", "/other.png" })
        m_server.serveImage(QByteArray(path), QSize(40, 40));
    ImageLoader::Options options;
    options.maxConcurrentDownloads = 1;
    auto loader = makeLoader(options);

    // A row's request made while the download ahead is on the wire joins it.
    m_server.hold("/landed.png");
    loader->fetchAhead(QUrl(m_server.url("/landed.png")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_server.hits("/landed.png") == 1; }));
    std::unique_ptr<ImageRequest> row(loader->load(QUrl(m_server.url("/landed.png")), QSize(20, 20)));
    auto joined = watch(row.get());
    m_server.release("/landed.png");
    ASSERT_TRUE(QTest::qWaitFor([&] { return joined->done(); }));
    EXPECT_EQ(joined->image.size(), QSize(20, 20));
    EXPECT_EQ(m_server.hits("/landed.png"), 1);

    // With no row yet, the bytes wait on disk for it.
    loader->fetchAhead(QUrl(m_server.url("/first.png")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_server.hits("/first.png") == 1 && loader->downloadsInFlight() == 0; }));
    EXPECT_FALSE(loadAndWait(*loader, m_server.url("/first.png"), QSize(20, 20)).failed);
    EXPECT_EQ(m_server.hits("/first.png"), 1);

    // One download at a time, a row's request waiting: a page jumped past is dropped before it
    // starts, the one jumped to starts before the waiting row.
    m_server.hold("/other.png");
    std::unique_ptr<ImageRequest> busy(loader->load(QUrl(m_server.url("/other.png")), {}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_server.hits("/other.png") == 1; }));
    std::unique_ptr<ImageRequest> waiting(loader->load(QUrl(m_server.url("/first.png")), QSize(10, 10), false));
    loader->fetchAhead(QUrl(m_server.url("/passed.png")));
    loader->fetchAhead(QUrl(m_server.url("/jumped.png")));
    m_server.release("/other.png");
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_server.hits("/jumped.png") == 1; }));
    EXPECT_EQ(m_server.hits("/first.png"), 1) << "the waiting row went before the page jumped to";
    EXPECT_EQ(m_server.hits("/passed.png"), 0);
}

// A download is stopped while its answer is already on its way back, and the same address is
// asked for again at once (an avatar scrolled away and back): the new waiter gets the new
// download's answer, never the stopped one's.
TEST_F(ImageLoaderTest, TheAnswerOfAStoppedDownloadIsNotTakenForItsSuccessor)
{
    m_server.serveImage("/again.png", QSize(8, 8), Qt::red);
    m_server.hold("/again.png");
    const QUrl url(m_server.url("/again.png"));
    auto loader = makeLoader();
    std::unique_ptr<ImageRequest> first(loader->load(url, {}, false));
    auto firstOutcome = watch(first.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_server.totalHits() == 1; }));

    // Nothing else is queued to the loader now: the next call it handles is the first answer.
    std::unique_ptr<ImageRequest> second;
    std::shared_ptr<Outcome> secondOutcome;
    BeforeNextQueuedCall meanwhile(loader.get(), [&] {
        first.reset();
        m_server.serveImage("/again.png", QSize(8, 8), Qt::blue);
        second.reset(loader->load(url, {}, false));
        secondOutcome = watch(second.get());
    });
    m_server.release("/again.png");
    ASSERT_TRUE(QTest::qWaitFor([&] { return secondOutcome && secondOutcome->done(); }));
    ASSERT_FALSE(secondOutcome->failed);
    EXPECT_EQ(secondOutcome->image.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(m_server.hits("/again.png"), 2);
    EXPECT_FALSE(firstOutcome->done());
    EXPECT_EQ(loader->downloadsInFlight(), 0);
}

TEST_F(ImageLoaderTest, NewerAndHigherPriorityRequestsGoFirst)
{
    ImageLoader::Options options;
    options.maxConcurrentDownloads = 1;
    auto loader = makeLoader(options);
    for (const QByteArray path : { "/a.png", "/b.png", "/c.png", "/d.png" })
        m_server.serveImage(path, QSize(4, 4));

    std::vector<std::unique_ptr<ImageRequest>> requests;
    for (const QByteArray path : { "/a.png", "/b.png", "/c.png", "/d.png" })
        requests.emplace_back(loader->load(QUrl(m_server.url(path)), {}));
    requests[1]->setPriority(5); // "b" is on screen
    requests[0]->setPriority(0); // "a" scrolled back into view: newest of its priority
    loader->prefetch(QUrl(m_server.url("/e.png")), {});
    m_server.serveImage("/e.png", QSize(4, 4));

    ASSERT_TRUE(QTest::qWaitFor([&] { return m_server.totalHits() == 5; }));
    QList<QByteArray> order;
    for (const auto& hit : m_server.log())
        order.append(hit.path);
    EXPECT_EQ(order, (QList<QByteArray> { "/b.png", "/a.png", "/d.png", "/c.png", "/e.png" }));
}

TEST_F(ImageLoaderTest, PrefetchWarmsTheMemoryCache)
{
    m_server.serveImage("/next.png", QSize(50, 50));
    const QUrl url(m_server.url("/next.png"));
    auto loader = makeLoader();
    loader->prefetch(url, QSize(25, 25));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loader->cachedImage(url, QSize(25, 25)).isNull(); }));
    EXPECT_FALSE(loadAndWait(*loader, url.toString(), QSize(25, 25)).failed);
    EXPECT_EQ(m_server.totalHits(), 1);
}

TEST_F(ImageLoaderTest, MemoryCacheKeepsTheRecentlyUsedWithinItsByteCap)
{
    const qint64 imageBytes = QImage(QSize(100, 100), QImage::Format_RGB32).sizeInBytes();
    ImageLoader::Options options;
    options.memoryCacheBytes = 3 * imageBytes;
    auto loader = makeLoader(options);
    for (int i = 0; i < 5; ++i) {
        const QByteArray path = "/m" + QByteArray::number(i) + ".png";
        m_server.serveImage(path, QSize(100, 100));
        ASSERT_FALSE(loadAndWait(*loader, m_server.url(path)).failed);
        if (i == 2)
            loader->cachedImage(QUrl(m_server.url("/m0.png")), {}); // touched: now recent
    }
    EXPECT_LE(loader->memoryCacheCost(), options.memoryCacheBytes);
    auto inMemory = [&](const char* path) { return !loader->cachedImage(QUrl(m_server.url(path)), {}).isNull(); };
    EXPECT_TRUE(inMemory("/m0.png"));
    EXPECT_FALSE(inMemory("/m1.png"));
    EXPECT_FALSE(inMemory("/m2.png"));
    EXPECT_TRUE(inMemory("/m4.png"));
}

// The shared pool is sized by the window it serves: a few screens of the window's pixels, within
// a floor and the cap the loader was made with, and it follows the window as it is resized.
TEST_F(ImageLoaderTest, TheSharedPoolIsSizedByItsWindow)
{
    constexpr qint64 mb = 1024 * 1024;
    constexpr qint64 ceiling = 96 * mb;
    const qint64 screens = ImageLoader::screensKept;
    const qint64 floor = ImageLoader::minimumMemoryCacheBytes;
    struct Case {
        const char* name;
        QSizeF size;
        qreal ratio;
        qint64 expected;
    };
    const Case cases[] = {
        { "a wide window", { 1180, 820 }, 1.0, 1180ll * 820 * 4 * screens },
        { "a phone's window at twice the density", { 390, 844 }, 2.0, 780ll * 1688 * 4 * screens },
        { "the wide one at twice the density: the cap", { 1180, 820 }, 2.0, ceiling },
        { "a phone's window at 1x: the floor", { 390, 844 }, 1.0, floor },
        { "no size yet", { 0, 0 }, 1.0, floor },
        { "no density reported: 1x", { 1180, 820 }, 0.0, 1180ll * 820 * 4 * screens },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImageLoader::memoryCacheBytesForWindow(c.size, c.ratio, ceiling), c.expected) << c.name;

    QQuickWindow window;
    window.resize(1000, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto bytesFor = [&](int width, int height) {
        return ImageLoader::memoryCacheBytesForWindow(QSizeF(width, height), window.devicePixelRatio(), ceiling);
    };
    auto loader = makeLoader();
    loader->followWindow(&window);
    EXPECT_EQ(loader->memoryCacheCapacity(), bytesFor(1000, 700));
    window.resize(1400, 900);
    EXPECT_TRUE(QTest::qWaitFor([&] { return loader->memoryCacheCapacity() == bytesFor(1400, 900); }))
        << loader->memoryCacheCapacity();

    // A loader made with a smaller cap keeps to it, however large the window.
    ImageLoader::Options small;
    small.memoryCacheBytes = 4 * mb;
    auto modest = makeLoader(small);
    modest->followWindow(&window);
    EXPECT_EQ(modest->memoryCacheCapacity(), 4 * mb);
}

TEST_F(ImageLoaderTest, ReaderPagesKeepToABudgetOfTheirOwn)
{
    const qint64 imageBytes = QImage(QSize(100, 100), QImage::Format_RGB32).sizeInBytes();
    ImageLoader::Options options;
    options.memoryCacheBytes = 3 * imageBytes;
    options.pageMemoryCacheBytes = 2 * imageBytes;
    auto loader = makeLoader(options);
    auto loadInto = [&](const QByteArray& path, ImageMemoryPool pool) {
        m_server.serveImage(path, QSize(100, 100));
        std::unique_ptr<ImageRequest> request(loader->load(QUrl(m_server.url(path)), {}, true, 0, pool));
        auto outcome = watch(request.get());
        ASSERT_TRUE(QTest::qWaitFor([&] { return outcome->done(); }));
        ASSERT_FALSE(outcome->failed);
    };
    auto inMemory = [&](const QByteArray& path) { return !loader->cachedImage(QUrl(m_server.url(path)), {}).isNull(); };

    loadInto("/cover.png", ImageMemoryPool::Shared);
    for (int i = 0; i < 5; ++i)
        loadInto("/page" + QByteArray::number(i) + ".png", ImageMemoryPool::Pages);

    // A whole episode of pages neither grows past its budget nor pushes the cover out.
    EXPECT_EQ(loader->pageMemoryCacheCost(), 2 * imageBytes);
    EXPECT_EQ(loader->memoryCacheCost(), imageBytes);
    EXPECT_TRUE(inMemory("/cover.png"));
    EXPECT_FALSE(inMemory("/page2.png"));
    EXPECT_TRUE(inMemory("/page3.png"));
    EXPECT_TRUE(inMemory("/page4.png"));

    // A page scrolled back to comes from the disk cache, not the network.
    loadInto("/page0.png", ImageMemoryPool::Pages);
    EXPECT_EQ(m_server.hits("/page0.png"), 1);
    EXPECT_TRUE(inMemory("/page0.png"));
}

TEST_F(ImageLoaderTest, APagePassedByWhileItsPictureDecodesIsNotKept)
{
    // One decoder: of the two sizes asked for one picture, the second is decoding when the first
    // is handed over, and its only waiter leaves right then, as a row a fling has passed does.
    struct Case {
        const char* name;
        ImageMemoryPool pool;
        bool kept;
    };
    const Case cases[] = {
        { "a page's picture", ImageMemoryPool::Pages, false },
        { "a cover still warms the shared pool", ImageMemoryPool::Shared, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray path = QByteArray("/passed-") + (c.pool == ImageMemoryPool::Pages ? "page" : "cover") + ".png";
        m_server.serveImage(path, QSize(200, 200));
        const QUrl url(m_server.url(path));
        ImageLoader::Options options;
        options.decodeThreads = 1;
        auto loader = makeLoader(options);
        std::unique_ptr<ImageRequest> shown(loader->load(url, QSize(100, 100), true, 0, c.pool));
        std::unique_ptr<ImageRequest> passed(loader->load(url, QSize(50, 50), true, 0, c.pool));
        auto shownOutcome = watch(shown.get());
        auto passedOutcome = watch(passed.get());
        QObject::connect(shown.get(), &ImageRequest::ready, [&] { passed->cancel(); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownOutcome->done() && !loader->isLoading(); }));
        EXPECT_FALSE(passedOutcome->done());
        EXPECT_FALSE(loader->cachedImage(url, QSize(100, 100)).isNull());
        EXPECT_EQ(!loader->cachedImage(url, QSize(50, 50)).isNull(), c.kept);
    }
}

TEST_F(ImageLoaderTest, NoCredentialsOrCookiesEverLeave)
{
    m_server.serve("/first.png", { 200, pngBytes(QSize(4, 4), Qt::blue), { "Set-Cookie: sid=secret; Path=/" } });
    m_server.serveImage("/second.png", QSize(4, 4));
    m_server.serve("/private.png", { 401, "no", { "WWW-Authenticate: Basic realm=\"images\"" } });
    auto loader = makeLoader();

    EXPECT_FALSE(loadAndWait(*loader, m_server.url("/first.png")).failed);
    EXPECT_FALSE(loadAndWait(*loader, m_server.url("/second.png"), {}, false).failed);
    // Credentials written into the address never reach a challenge: such an address is not
    // fetched at all.
    const QString withUser = m_server.url("/private.png").replace(QStringLiteral("http://"), QStringLiteral("http://user:pw@"));
    EXPECT_TRUE(loadAndWait(*loader, withUser).failed);

    ASSERT_EQ(m_server.totalHits(), 2);
    for (const auto& hit : m_server.log()) {
        SCOPED_TRACE(hit.path.toStdString());
        EXPECT_FALSE(hit.headers.contains("authorization"));
        EXPECT_FALSE(hit.headers.contains("x-api-key"));
        EXPECT_FALSE(hit.headers.contains("cookie"));
    }
}

TEST_F(ImageLoaderTest, BadAnswersFailAndAreNotServedFromDiskLater)
{
    struct Case {
        const char* name;
        ImageServer::Route route;
        // The host's own trouble may pass; a refusal, damaged bytes or a body past the limit will not.
        bool worthAskingAgain;
    };
    ImageLoader::Options options;
    options.limits.maxPixels = 100 * 100;
    options.maxDownloadBytes = 64 * 1024;
    const Case cases[] = {
        { "not found", { 404, pngBytes(QSize(4, 4), Qt::red), {} }, false },
        { "server error", { 500, "oops", {} }, true },
        { "not a picture", { 200, "<html>hello</html>", { "Content-Type: image/png" } }, false },
        { "more pixels than allowed", { 200, pngBytes(QSize(101, 100), Qt::red), {} }, false },
        { "body too large", { 200, QByteArray(65 * 1024, 'x'), {} }, false },
    };
    int caseIndex = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray path = "/bad" + QByteArray::number(caseIndex++) + ".png";
        m_server.serve(path, c.route);
        {
            auto loader = makeLoader(options);
            const auto outcome = loadAndWait(*loader, m_server.url(path));
            EXPECT_TRUE(outcome.failed);
            EXPECT_EQ(outcome.worthAskingAgain, c.worthAskingAgain);
            EXPECT_TRUE(loader->cachedImage(QUrl(m_server.url(path)), {}).isNull());
        }
        auto restarted = makeLoader(options);
        EXPECT_TRUE(loadAndWait(*restarted, m_server.url(path)).failed);
        EXPECT_EQ(m_server.hits(path), 2);
    }
}

TEST_F(ImageLoaderTest, PicturesComeOverHttpsAndACertificateFaultRefusesThem)
{
    const auto host = checkedHost();
    ASSERT_TRUE(host->service.isRunning());
    test::StandInService& service = host->service;
    ImageLoader* loader = host->loader.get();
    const QString cover = QStringLiteral("/images/covers/comic-0001.jpg");
    EXPECT_FALSE(loadAndWait(*loader, service.baseUrl().toString() + cover).failed);
    // A picture that is missing fails without a refusal: only the certificate's faults name one.
    const Outcome missing = loadAndWait(*loader, service.baseUrl().toString() + QStringLiteral("/images/covers/none.jpg"));
    EXPECT_TRUE(missing.failed);
    EXPECT_EQ(missing.refusal, std::nullopt);
    for (const test::CertificateFaultCase& c : test::certificateFaultCases()) {
        SCOPED_TRACE(c.listener);
        const Outcome refused = loadAndWait(*loader, service.faultyUrl(QLatin1String(c.listener)).toString() + cover);
        EXPECT_TRUE(refused.failed);
        EXPECT_EQ(refused.refusal, c.fault);
    }
    // The faulty listeners serve the same pictures: none was asked for there.
    EXPECT_EQ(service.requestCount(QStringLiteral("images")), 2);
}

TEST_F(ImageLoaderTest, AClipIsKeptAsAFileOnlyWhenItsHostsCertificateHolds)
{
    // The media player's own network client takes any certificate, so a clip reaches it only as
    // a file fetched over the checked connection.
    const auto host = checkedHost();
    ASSERT_TRUE(host->service.isRunning());
    test::StandInService& service = host->service;
    ImageLoader* loader = host->loader.get();
    const auto fetch = [&](const QString& address) {
        std::optional<QUrl> answer;
        QObject context;
        loader->fetchClip(QUrl(address), &context, [&](const QUrl& file) { answer = file; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }));
        return answer.value_or(QUrl());
    };
    const QString clip = QStringLiteral("/images/covers/comic-0001.jpg");
    const QUrl kept = fetch(service.baseUrl().toString() + clip);
    ASSERT_TRUE(kept.isLocalFile()) << qPrintable(kept.toString());
    EXPECT_TRUE(kept.toLocalFile().startsWith(loader->diskCacheDirectory())) << "kept within the loader's own folder";
    QFile file(kept.toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("\xFF\xD8")) << "the body as served";
    EXPECT_EQ(fetch(service.baseUrl().toString() + clip), kept) << "a kept clip is used again";

    const struct {
        const char* why;
        QString address;
    } refused[] = {
        { "missing", service.baseUrl().toString() + QStringLiteral("/images/covers/none.jpg") },
        { "not a web address", QStringLiteral("file://") + kept.toLocalFile() },
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.why);
        EXPECT_TRUE(fetch(c.address).isEmpty());
    }
    for (const test::CertificateFaultCase& c : test::certificateFaultCases()) {
        SCOPED_TRACE(c.listener);
        EXPECT_TRUE(fetch(service.faultyUrl(QLatin1String(c.listener)).toString() + clip).isEmpty());
    }
    // The kept clip was asked for once, the missing one once; nothing at the faulty listeners.
    EXPECT_EQ(service.requestCount(QStringLiteral("images")), 2);
}

TEST_F(ImageLoaderTest, PicturesThatNeverEndAreCutOffAtTheCap)
{
    // The cap holds on the bytes received, not on what headers or progress reports say: a body
    // without a length that never ends is dropped once it passes the cap, cached or not, and the
    // network stack does not read on ahead of the loader meanwhile.
    ImageLoader::Options options;
    options.maxDownloadBytes = 1024 * 1024;
    options.transferTimeoutMs = 3000; // only a loader that reads without limit would wait for it
    test::EndlessHttpPeer peer(options.maxDownloadBytes + 48 * 1024 * 1024);
    auto loader = makeLoader(options);
    const QString base = peer.baseUrl().toString();
    std::unique_ptr<ImageRequest> cached(loader->load(QUrl(base + QStringLiteral("/endless-a.png")), {}, true));
    std::unique_ptr<ImageRequest> uncached(loader->load(QUrl(base + QStringLiteral("/endless-b.png")), {}, false));
    auto cachedOutcome = watch(cached.get());
    auto uncachedOutcome = watch(uncached.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return cachedOutcome->done() && uncachedOutcome->done(); }));
    EXPECT_TRUE(cachedOutcome->failed);
    EXPECT_TRUE(uncachedOutcome->failed);
    EXPECT_TRUE(QTest::qWaitFor([&] { return peer.connectionsClosed() == 2; }));
    // Per picture, what the peer got rid of is the cap plus what the sockets buffer.
    EXPECT_LT(peer.bytesSent(), 2 * (options.maxDownloadBytes + 16 * 1024 * 1024));
    EXPECT_EQ(peer.requests(), 2);
}

TEST_F(ImageLoaderTest, OnlyWebAddressesAreEverRequested)
{
    auto loader = makeLoader();
    const QString port = QString::number(QUrl(m_server.url("/")).port());
    const QString sources[] = {
        QString(),
        QStringLiteral("not a url"),
        QStringLiteral("/relative/path.png"),
        QStringLiteral("file:///etc/passwd"),
        QStringLiteral("ftp://127.0.0.1:%1/x.png").arg(port),
        QStringLiteral("qrc:/qt/qml/MorviUI/x.png"),
        QStringLiteral("data:image/png;base64,iVBORw0KGgo="),
        QStringLiteral("javascript:alert(1)"),
        QStringLiteral("http:///x.png"),
        QStringLiteral("http://someone:secret@127.0.0.1:%1/x.png").arg(port),
        QStringLiteral("http://127.0.0.1:%1/a b.png").arg(port),
        QStringLiteral("http://pictures.example:%1/x.png").arg(port),
    };
    for (const QString& source : sources) {
        SCOPED_TRACE(source.toStdString());
        EXPECT_FALSE(ImageLoader::isLoadable(ImageLoader::parseSource(source)));
        EXPECT_EQ(loader->load(ImageLoader::parseSource(source), {}), nullptr);
    }
    // A web address asked for after them all is the first the server hears of.
    m_server.serveImage("/x.png", QSize(4, 4));
    ASSERT_FALSE(loadAndWait(*loader, m_server.url("/x.png")).failed);
    EXPECT_EQ(m_server.totalHits(), 1);
}

// --- The QML item over the loader ------------------------------------------------------------

class ImageItemTest : public ImageLoaderTest {
protected:
    void SetUp() override
    {
        m_loader = makeLoader();
        ImageLoader::setShared(m_loader.get());
    }
    void TearDown() override { ImageLoader::setShared(nullptr); }

    // As QML builds it: properties first, then the component completes.
    std::unique_ptr<ImageItem> makeItem(const QString& source, QSize sourceSize = {})
    {
        auto item = std::make_unique<ImageItem>();
        static_cast<QQmlParserStatus*>(item.get())->classBegin();
        item->setSource(source);
        item->setSourceSize(sourceSize);
        static_cast<QQmlParserStatus*>(item.get())->componentComplete();
        return item;
    }

    std::unique_ptr<ImageLoader> m_loader;
};

TEST_F(ImageItemTest, ItemsShareDownloadsAndShowWarmPicturesAtOnce)
{
    m_server.serveImage("/cover.png", QSize(120, 170));
    const QString url = m_server.url("/cover.png");
    auto first = makeItem(url, QSize(60, 85));
    auto second = makeItem(url, QSize(60, 85));
    EXPECT_EQ(first->status(), ImageItem::Loading);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->status() == ImageItem::Ready && second->status() == ImageItem::Ready; }));
    EXPECT_EQ(first->image().size(), QSize(60, 85));
    EXPECT_EQ(m_server.totalHits(), 1);

    auto warm = makeItem(url, QSize(60, 85));
    EXPECT_EQ(warm->status(), ImageItem::Ready) << "no loading flash for a picture in memory";
}

TEST_F(ImageItemTest, AReusedOrDestroyedItemDropsItsPendingDownload)
{
    m_server.serveImage("/old.png", QSize(8, 8), Qt::red);
    m_server.serveImage("/new.png", QSize(8, 8), Qt::green);
    m_server.hold("/old.png");
    auto item = makeItem(m_server.url("/old.png"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_server.hits("/old.png") == 1; }));

    item->setSource(m_server.url("/new.png"));
    EXPECT_EQ(m_loader->downloadsInFlight() + m_loader->downloadsWaiting(), 1) << "only the new picture is wanted";
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->status() == ImageItem::Ready; }));
    m_server.release("/old.png");
    // A picture asked for after the release has come all the way through: the old answer would
    // have landed before it.
    m_server.serveImage("/later.png", QSize(4, 4));
    auto later = makeItem(m_server.url("/later.png"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return later->status() == ImageItem::Ready; }));
    EXPECT_EQ(item->image().pixelColor(0, 0), QColor(Qt::green)) << "the old answer never lands";

    m_server.hold("/gone.png");
    auto doomed = makeItem(m_server.url("/gone.png"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_server.hits("/gone.png") == 1; }));
    doomed.reset();
    EXPECT_EQ(m_loader->downloadsInFlight(), 0);
}

TEST_F(ImageItemTest, StatusFollowsTheSource)
{
    m_server.serveImage("/ok.png", QSize(4, 4));
    auto item = makeItem(QString());
    EXPECT_EQ(item->status(), ImageItem::Null);
    item->setSource(QStringLiteral("file:///etc/hosts"));
    EXPECT_EQ(item->status(), ImageItem::Error);
    item->setSource(m_server.url("/missing.png"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->status() == ImageItem::Error; }));
    EXPECT_TRUE(item->image().isNull());
    item->setSource(m_server.url("/ok.png"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->status() == ImageItem::Ready; }));
    item->setSource(QString());
    EXPECT_EQ(item->status(), ImageItem::Null);
    EXPECT_TRUE(item->image().isNull()) << "a reused item never shows the previous picture";

    item->setEncodedData(pngBytes(QSize(6, 3), Qt::blue));
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->status() == ImageItem::Ready; }));
    EXPECT_EQ(item->image().size(), QSize(6, 3));
    EXPECT_EQ(m_server.hits("/ok.png"), 1);
}

TEST(ImageItemWithoutPictureTest, StartsNoLoaderUntilThereIsAPictureToLoad)
{
    // The lazily made loader is the application's child; one an earlier test made goes first.
    const auto loaders = [] { return QCoreApplication::instance()->findChildren<ImageLoader*>(Qt::FindDirectChildrenOnly); };
    qDeleteAll(loaders());
    ImageItem empty;
    ImageItem elsewhere;
    for (ImageItem* item : { &empty, &elsewhere }) {
        static_cast<QQmlParserStatus*>(item)->classBegin();
        static_cast<QQmlParserStatus*>(item)->componentComplete();
    }
    elsewhere.setSource(QStringLiteral("file:///etc/hosts"));
    EXPECT_EQ(empty.status(), ImageItem::Null);
    EXPECT_EQ(elsewhere.status(), ImageItem::Error);
    EXPECT_TRUE(loaders().isEmpty()) << "an item with nothing to load started the picture machinery";

    empty.setEncodedData(pngBytes(QSize(2, 2), Qt::blue));
    ASSERT_TRUE(QTest::qWaitFor([&] { return empty.status() == ImageItem::Ready; }));
    EXPECT_EQ(loaders().size(), 1);
    qDeleteAll(loaders());
}

TEST_F(ImageItemTest, CoverLoadsAtItsDisplaySizeAndThenDropsItsPlaceholder)
{
    m_server.serveImage("/cover.png", QSize(480, 720));
    morvi::test::QmlTestHarness qml;
    QQuickItem* root = qml.load(QStringLiteral("import QtQuick\nimport MorviUI\nItem { ComicCoverImage { objectName: \"cover\"; width: 120; height: 170; url: \"%1\" } }")
                                    .arg(m_server.url("/cover.png")),
                                { 200, 200 });
    ASSERT_NE(root, nullptr);
    QQuickItem* cover = qml.find(QStringLiteral("cover"));
    EXPECT_NE(qml.find(QStringLiteral("coverPlaceholder")), nullptr) << "shimmer while loading";
    ASSERT_TRUE(qml.waitFor([&] { return cover->property("loaded").toBool(); }));
    ASSERT_TRUE(qml.waitFor([&] { return qml.find(QStringLiteral("coverPlaceholder")) == nullptr; }));

    auto* picture = qml.findAs<ImageItem>(QStringLiteral("imagePicture"));
    ASSERT_NE(picture, nullptr);
    const qreal dpr = qml.window()->effectiveDevicePixelRatio();
    EXPECT_EQ(picture->image().size(), QSize(qCeil(120 * dpr), qCeil(180 * dpr))) << "decoded to cover the frame, no larger";
    EXPECT_EQ(picture->radius(), 12);
    EXPECT_EQ(m_server.totalHits(), 1);
}

// A cover whose host is refused for its certificate says what was wrong with it, in the cover's
// place; one that merely failed keeps its placeholder without a word.
TEST_F(ImageItemTest, ACoverFromARefusedHostNamesTheCertificatesFault)
{
    test::StandInService service(test::StandInService::Transport::Tls,
        { QStringLiteral("--comics"), QStringLiteral("1"), QStringLiteral("--faulty-tls") });
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    ImageLoader::Options options;
    options.tlsTrust = test::standInTrust(service);
    m_loader = makeLoader(options);
    ImageLoader::setShared(m_loader.get());
    const QString cover = QStringLiteral("/images/covers/comic-0001.jpg");
    morvi::test::QmlTestHarness qml;
    QQuickItem* root = qml.load(QStringLiteral("import QtQuick\nimport MorviUI\nRow {\n"
                                               "ComicCoverImage { objectName: \"refused\"; width: 120; height: 170; url: \"%1\" }\n"
                                               "ComicCoverImage { objectName: \"missing\"; width: 120; height: 170; url: \"%2\" } }")
                                    .arg(service.faultyUrl(QStringLiteral("expired")).toString() + cover,
                                        service.baseUrl().toString() + QStringLiteral("/images/covers/none.jpg")),
        { 300, 200 });
    ASSERT_NE(root, nullptr);
    const auto status = [&](const char* name) {
        QQuickItem* picture = qml.find(QLatin1String(name))->findChild<QQuickItem*>(QStringLiteral("imagePicture"));
        return picture ? picture->property("status").toInt() : -1;
    };
    ASSERT_TRUE(qml.waitFor([&] { return status("refused") == ImageItem::Error && status("missing") == ImageItem::Error; }));
    QQuickItem* refusal = qml.find(QStringLiteral("refused"))->findChild<QQuickItem*>(QStringLiteral("coverRefusal"));
    ASSERT_NE(refusal, nullptr);
    EXPECT_TRUE(refusal->isVisible());
    EXPECT_EQ(refusal->property("text").toString(), QStringLiteral("The service's certificate has expired."));
    QQuickItem* silent = qml.find(QStringLiteral("missing"))->findChild<QQuickItem*>(QStringLiteral("coverRefusal"));
    ASSERT_NE(silent, nullptr);
    EXPECT_FALSE(silent->isVisible());
}

} // namespace
