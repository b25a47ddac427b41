#include "MorviUI/ImageLoader.h"

#include "MorviKit/Networking/FetchRule.h"
#include "MorviKit/Networking/ServiceAnswers.h"
#include "MorviUI/ImageFetcher.h"
#include "MorviUI/UrlOpener.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QDir>
#include <QFutureWatcher>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>

namespace morvi {

namespace {

constexpr int prefetchPriority = -1'000'000;
// Above any row's (see the reader's load priorities).
constexpr int aheadPriority = 1'000'000'000;

QString sizeTag(QSize box)
{
    return box.isValid() ? QString::number(box.width()) + u'x' + QString::number(box.height())
                         : QStringLiteral("full");
}

QString downloadKey(const QUrl& url, bool cached)
{
    return (cached ? QStringLiteral("c|") : QStringLiteral("u|")) + url.toString(QUrl::FullyEncoded);
}

QString regionTag(QRect region)
{
    return region.isEmpty() ? QString()
                            : QStringLiteral("|%1,%2,%3x%4").arg(region.x()).arg(region.y()).arg(region.width()).arg(region.height());
}

// A whole picture decodes the same whatever its tiling limit, unless it is tiled (and then it is
// not kept).
QString memoryKey(const QUrl& url, QSize box, QRect region = {})
{
    return url.toString(QUrl::FullyEncoded) + u'|' + sizeTag(box) + regionTag(region);
}

QString partTag(QSize box, ImagePart part)
{
    return sizeTag(box) + regionTag(part.region)
        + (part.region.isEmpty() && part.tiledAbove > 0 ? QStringLiteral("|t") + QString::number(part.tiledAbove) : QString());
}

std::optional<TlsTrust>& sharedTrust()
{
    static std::optional<TlsTrust> trust;
    return trust;
}

std::atomic<int>& textureLimit()
{
    static std::atomic<int> limit { 0 };
    return limit;
}

QPointer<ImageLoader>& sharedSlot()
{
    static QPointer<ImageLoader> slot;
    return slot;
}

} // namespace

// ---------------------------------------------------------------------------------------------

ImageRequest::ImageRequest(ImageLoader* loader, QUrl url, QSize box, bool cached, int priority, ImageMemoryPool pool,
                           ImagePart part)
    : m_loader(loader)
    , m_url(std::move(url))
    , m_box(box)
    , m_part(part)
    , m_cached(cached)
    , m_pool(pool)
    , m_priority(priority)
{
}

ImageRequest::~ImageRequest()
{
    cancel();
}

void ImageRequest::cancel()
{
    if (m_loader && m_stage != Stage::Done)
        m_loader->detach(this);
    m_stage = Stage::Done;
}

void ImageRequest::setPriority(int priority)
{
    m_priority = priority;
    if (m_loader)
        m_loader->bump(this);
}

// ---------------------------------------------------------------------------------------------

struct ImageLoader::Download {
    QUrl url;
    bool cached = true;
    QList<ImageRequest*> waiters;
    quint64 fetch = 0; // the number it runs under on the fetcher; 0 while it waits its turn
    quint64 stamp = 0;
    bool ahead = false; // started by fetchAhead()

    int priority() const
    {
        int best = ahead ? aheadPriority : prefetchPriority;
        for (const ImageRequest* waiter : waiters)
            best = std::max(best, waiter->m_priority);
        return best;
    }
};

struct ImageLoader::DecodeJob {
    QUrl url;
    QSize box;
    ImagePart part;
    bool cached = true;
    // Shared as soon as anyone outside the pages wants the picture too.
    ImageMemoryPool pool = ImageMemoryPool::Shared;
    QList<ImageRequest*> waiters;
    QByteArray bytes; // until it starts
    bool started = false;
    quint64 stamp = 0;

    int priority() const
    {
        int best = prefetchPriority;
        for (const ImageRequest* waiter : waiters)
            best = std::max(best, waiter->m_priority);
        return best;
    }
};

ImageLoader::ImageLoader(QObject* parent)
    : ImageLoader(Options {}, parent)
{
}

ImageLoader::ImageLoader(const Options& options, QObject* parent)
    : QObject(parent)
    , m_options(options)
{
    m_memory.setMaxCost(std::max<qint64>(0, options.memoryCacheBytes));
    m_pageMemory.setMaxCost(std::max<qint64>(0, options.pageMemoryCacheBytes));
    // A core is left to the window's thread: on a small machine decoders on every core take the
    // frames' time while pages scroll by; on two cores one decoder keeps the frames steadier and
    // still shows as much of a fling as a plain list does (a page at phone width costs it under
    // ten milliseconds).
    m_decodePool.setMaxThreadCount(options.decodeThreads > 0
            ? options.decodeThreads
            : std::clamp(QThread::idealThreadCount() - 1, 1, 4));

    QString directory = options.diskCacheDirectory;
    if (directory.isEmpty())
        directory = QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
            + QStringLiteral("/images");
    // Spelled as the disk cache spells its own directory.
    m_diskCacheDirectory = QDir(directory).absolutePath();
    if (!m_diskCacheDirectory.endsWith(u'/'))
        m_diskCacheDirectory += u'/';

    ImageFetcher::Settings settings;
    settings.diskCacheDirectory = m_diskCacheDirectory;
    settings.diskCacheBytes = options.diskCacheBytes;
    settings.diskFreshSeconds = options.diskFreshSeconds;
    settings.maxDownloadBytes = options.maxDownloadBytes;
    settings.transferTimeoutMs = options.transferTimeoutMs;
    settings.tlsTrust = options.tlsTrust;
    m_fetchThread = std::make_unique<ImageFetchThread>(std::move(settings));
    m_fetcher = m_fetchThread->fetcher();
    // Answers come back through the event loop; one that arrives after we are gone is dropped
    // with us.
    connect(m_fetcher, &ImageFetcher::finished, this, &ImageLoader::onFetched, Qt::QueuedConnection);
    m_fetchThread->start();
}

ImageLoader::~ImageLoader()
{
    // Waiters outlive us only as inert objects: they must not call back into a half-destroyed
    // loader.
    qDeleteAll(std::exchange(m_prefetches, {}));
    for (auto& [key, download] : m_downloads) {
        for (ImageRequest* waiter : download->waiters) {
            waiter->m_loader = nullptr;
            waiter->m_stage = ImageRequest::Stage::Done;
        }
    }
    m_downloads.clear();
    m_fetching.clear();
    m_clips.clear();
    // Stops every running download on the fetcher's thread and waits for that thread to end;
    // nothing it sent is delivered to us after this (what is queued goes with us).
    m_fetcher = nullptr;
    m_fetchThread.reset();
    for (auto& [key, job] : m_decodes) {
        for (ImageRequest* waiter : job->waiters) {
            waiter->m_loader = nullptr;
            waiter->m_stage = ImageRequest::Stage::Done;
        }
    }
    m_decodes.clear();
    m_decodePool.clear();
    m_decodePool.waitForDone();
}

ImageLoader* ImageLoader::shared()
{
    QPointer<ImageLoader>& slot = sharedSlot();
    if (!slot) {
        Options options;
        options.tlsTrust = sharedTrust();
        slot = new ImageLoader(options, QCoreApplication::instance());
        // Gone while the application object is still whole, not with its children: the
        // downloads' thread must not go on working (loading the TLS backend, starting the
        // network's own thread) while the application is torn down around it.
        static bool routineAdded = false;
        if (!std::exchange(routineAdded, true)) {
            qAddPostRoutine([] {
                if (QCoreApplication* app = QCoreApplication::instance())
                    qDeleteAll(app->findChildren<ImageLoader*>(Qt::FindDirectChildrenOnly));
            });
        }
    }
    return slot;
}

void ImageLoader::setShared(ImageLoader* loader)
{
    sharedSlot() = loader;
}

void ImageLoader::setSharedTrust(TlsTrust trust)
{
    sharedTrust() = std::move(trust);
}

int ImageLoader::rendererTextureLimit()
{
    return textureLimit().load();
}

void ImageLoader::setRendererTextureLimit(int side)
{
    textureLimit().store(side);
}

int ImageLoader::largestWholeSide()
{
    const int known = rendererTextureLimit();
    return std::min(known > 0 ? known : 4096, largestSideInOnePiece);
}

bool ImageLoader::isLoadable(const QUrl& url)
{
    return isFetchableUrl(url);
}

QUrl ImageLoader::parseSource(const QString& text)
{
    const QUrl url = UrlOpener::webUrl(text);
    return isLoadable(url) ? url : QUrl();
}

QString ImageLoader::diskCacheDirectory() const
{
    return m_diskCacheDirectory;
}

void ImageLoader::setMemoryCacheCapacity(qint64 bytes)
{
    m_memory.setMaxCost(std::max<qint64>(0, bytes));
}

qint64 ImageLoader::memoryCacheBytesForWindow(QSizeF size, qreal devicePixelRatio, qint64 ceiling)
{
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const qreal pixels = std::max<qreal>(0, size.width() * ratio) * std::max<qreal>(0, size.height() * ratio);
    const qint64 screens = qint64(pixels) * 4 * screensKept;
    return std::min(std::max(screens, minimumMemoryCacheBytes), std::max<qint64>(0, ceiling));
}

void ImageLoader::followWindow(QQuickWindow* window)
{
    if (!window)
        return;
    const qint64 ceiling = m_options.memoryCacheBytes;
    const QPointer<QQuickWindow> watched(window);
    const auto fit = [this, watched, ceiling] {
        if (watched)
            setMemoryCacheCapacity(memoryCacheBytesForWindow(watched->size(), watched->devicePixelRatio(), ceiling));
    };
    connect(window, &QWindow::widthChanged, this, fit);
    connect(window, &QWindow::heightChanged, this, fit);
    connect(window, &QWindow::screenChanged, this, fit);
    fit();
}

int ImageLoader::downloadsWaiting() const
{
    return int(std::count_if(m_downloads.begin(), m_downloads.end(),
                             [](const auto& entry) { return entry.second->fetch == 0; }));
}

QImage ImageLoader::cachedImage(const QUrl& url, QSize box, QRect region)
{
    const QString key = memoryKey(url, box, region);
    if (const QImage* hit = m_memory.object(key))
        return *hit;
    if (const QImage* hit = m_pageMemory.object(key))
        return *hit;
    return {};
}

ImageRequest* ImageLoader::load(const QUrl& address, QSize box, bool cached, int priority, ImageMemoryPool pool,
                                ImagePart part)
{
    if (!isLoadable(address))
        return nullptr;
    // A user name and password written into a picture's address would be answered to any
    // challenge; pictures are fetched anonymously or not at all.
    QUrl url = address;
    url.setUserInfo(QString());
    // Every cached whole picture is measured against one limit, so that a prefetch and the item
    // that shows the picture share one decode.
    if (part.region.isEmpty())
        part.tiledAbove = cached ? largestWholeSide() : 0;
    auto* request = new ImageRequest(this, url, box, cached, priority, pool, part);

    if (cached) {
        const QImage hit = cachedImage(url, box, part.region);
        if (!hit.isNull()) {
            deliver({ request }, hit);
            return request;
        }
        // Someone is already decoding this very picture at this size: wait for that.
        const QString decodeKey = downloadKey(url, cached) + u'|' + partTag(box, part);
        if (auto it = m_decodes.find(decodeKey); it != m_decodes.end()) {
            request->m_stage = ImageRequest::Stage::Decode;
            request->m_stageKey = decodeKey;
            it->second->waiters.append(request);
            if (pool == ImageMemoryPool::Shared)
                it->second->pool = ImageMemoryPool::Shared;
            return request;
        }
    }

    const QString key = downloadKey(url, cached);
    Download& download = downloadOf(key, url, cached);
    download.waiters.append(request);
    download.stamp = ++m_stamp;
    request->m_stage = ImageRequest::Stage::Download;
    request->m_stageKey = key;
    schedulePump();
    return request;
}

ImageRequest* ImageLoader::decode(const QByteArray& bytes, QSize box)
{
    auto* request = new ImageRequest(this, QUrl(), box, false, 0, ImageMemoryPool::Shared, {});
    const QString key = QStringLiteral("local|") + QString::number(++m_localDecodes);
    startDecode(key, QUrl(), box, {}, false, bytes, { request });
    return request;
}

void ImageLoader::prefetch(const QUrl& url, QSize box, ImageMemoryPool pool)
{
    if (!isLoadable(url) || !cachedImage(url, box).isNull())
        return;
    ImageRequest* request = load(url, box, true, prefetchPriority, pool);
    if (!request)
        return;
    m_prefetches.append(request);
    auto done = [this, request] {
        m_prefetches.removeOne(request);
        request->deleteLater();
    };
    connect(request, &ImageRequest::ready, this, done);
    connect(request, &ImageRequest::tiled, this, done);
    connect(request, &ImageRequest::failed, this, done);
}

void ImageLoader::cancelPrefetches()
{
    for (ImageRequest* request : std::exchange(m_prefetches, {})) {
        request->cancel();
        request->deleteLater();
    }
}

ImageLoader::Download& ImageLoader::downloadOf(const QString& key, const QUrl& url, bool cached)
{
    auto it = m_downloads.find(key);
    if (it == m_downloads.end()) {
        auto download = std::make_unique<Download>();
        download->url = url;
        download->cached = cached;
        it = m_downloads.emplace(key, std::move(download)).first;
    }
    return *it->second;
}

void ImageLoader::fetchAhead(const QUrl& address)
{
    if (!isLoadable(address))
        return;
    QUrl url = address;
    url.setUserInfo(QString());
    const QString key = downloadKey(url, true);
    // A jump made since: the last page jumped to is no longer awaited.
    if (!m_aheadKey.isEmpty() && m_aheadKey != key) {
        if (auto it = m_downloads.find(m_aheadKey); it != m_downloads.end()) {
            if (it->second->waiters.isEmpty()) {
                const quint64 fetch = it->second->fetch;
                m_downloads.erase(it);
                if (fetch != 0)
                    stopFetch(fetch);
            } else {
                it->second->ahead = false;
            }
        }
    }
    Download& download = downloadOf(key, url, true);
    download.ahead = true;
    download.stamp = ++m_stamp;
    m_aheadKey = key;
    schedulePump();
}

void ImageLoader::detach(ImageRequest* request)
{
    const QString key = request->m_stageKey;
    switch (request->m_stage) {
    case ImageRequest::Stage::Download: {
        auto it = m_downloads.find(key);
        if (it == m_downloads.end())
            break;
        Download& download = *it->second;
        download.waiters.removeOne(request);
        if (!download.waiters.isEmpty())
            break;
        // Nobody waits any more: a queued download is forgotten, a running one is stopped.
        const quint64 fetch = download.fetch;
        m_downloads.erase(it);
        if (key == m_aheadKey)
            m_aheadKey.clear();
        if (fetch != 0) {
            stopFetch(fetch);
            schedulePump();
        }
        break;
    }
    case ImageRequest::Stage::Decode: {
        // A decode not yet started is dropped with its last waiter. One already handed to a
        // worker cannot be stopped; its result still warms the memory cache for a cached load,
        // unless it is a page's (see onDecoded).
        auto it = m_decodes.find(key);
        if (it == m_decodes.end())
            break;
        it->second->waiters.removeOne(request);
        if (it->second->waiters.isEmpty() && !it->second->started)
            m_decodes.erase(it);
        break;
    }
    case ImageRequest::Stage::Delivery:
    case ImageRequest::Stage::Done:
        break;
    }
    request->m_stage = ImageRequest::Stage::Done;
    request->m_stageKey.clear();
}

void ImageLoader::bump(ImageRequest* request)
{
    // The next download or decode is chosen by priority, then newest first, both read afresh.
    if (request->m_stage == ImageRequest::Stage::Download) {
        if (auto it = m_downloads.find(request->m_stageKey); it != m_downloads.end())
            it->second->stamp = ++m_stamp;
        schedulePump();
    } else if (request->m_stage == ImageRequest::Stage::Decode) {
        if (auto it = m_decodes.find(request->m_stageKey); it != m_decodes.end())
            it->second->stamp = ++m_stamp;
    }
}

void ImageLoader::schedulePump()
{
    // Deferred to the event loop so that a request made and dropped in the same turn (an item
    // whose properties are set one by one) never reaches the network.
    if (m_pumpScheduled)
        return;
    m_pumpScheduled = true;
    QMetaObject::invokeMethod(this, &ImageLoader::pump, Qt::QueuedConnection);
}

void ImageLoader::pump()
{
    m_pumpScheduled = false;
    while (downloadsInFlight() < std::max(1, m_options.maxConcurrentDownloads)) {
        Download* next = nullptr;
        const QString* nextKey = nullptr;
        int nextPriority = 0;
        for (auto& [key, download] : m_downloads) {
            if (download->fetch != 0)
                continue;
            const int priority = download->priority();
            if (!next || priority > nextPriority
                || (priority == nextPriority && download->stamp > next->stamp)) {
                next = download.get();
                nextKey = &key;
                nextPriority = priority;
            }
        }
        if (!next)
            return;
        start(*nextKey, *next);
    }
}

void ImageLoader::start(const QString& key, Download& download)
{
    download.fetch = ++m_lastFetch;
    m_fetching.emplace(download.fetch, key);
    // The request, its reply and its body live on the fetcher's thread from here.
    QMetaObject::invokeMethod(
        m_fetcher,
        [fetcher = m_fetcher, id = download.fetch, url = download.url, cached = download.cached] {
            fetcher->start(id, url, cached);
        },
        Qt::QueuedConnection);
}

void ImageLoader::stopFetch(quint64 id)
{
    m_fetching.erase(id);
    QMetaObject::invokeMethod(
        m_fetcher, [fetcher = m_fetcher, id] { fetcher->abort(id); }, Qt::QueuedConnection);
}

void ImageLoader::fetchClip(const QUrl& url, QObject* context, std::function<void(const QUrl&)> done)
{
    // Inside the pictures' folder, which the disk cache shares only with files it names itself
    // (it counts and expires only those), so a loader given a folder of its own keeps every file
    // it makes in there.
    QString directory = m_options.clipDirectory;
    if (directory.isEmpty())
        directory = m_diskCacheDirectory + QStringLiteral("clips");
    // Named by a digest of the address, never by a name the host chose; a plain file kind
    // ("mp4") is kept, as players go by it.
    QString name = QString::fromLatin1(QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha256).toHex());
    static const QRegularExpression plainKind(QStringLiteral("^[a-z0-9]{1,5}$"));
    if (const QString kind = QFileInfo(url.path()).suffix().toLower(); plainKind.match(kind).hasMatch())
        name += u'.' + kind;
    const QString file = QDir(directory).absoluteFilePath(name);
    const QFileInfo kept(file);
    const bool fresh = kept.isFile() && kept.size() > 0
        && kept.lastModified().secsTo(QDateTime::currentDateTime()) < m_options.diskFreshSeconds;
    if (!isLoadable(url) || fresh) {
        const QUrl answer = fresh && isLoadable(url) ? QUrl::fromLocalFile(file) : QUrl();
        QMetaObject::invokeMethod(
            this, [context = QPointer<QObject>(context), done = std::move(done), answer] {
                if (context)
                    done(answer);
            },
            Qt::QueuedConnection);
        return;
    }
    const quint64 id = ++m_lastFetch;
    m_clips.emplace(id, ClipFetch{context, std::move(done), file});
    QMetaObject::invokeMethod(
        m_fetcher, [fetcher = m_fetcher, id, url, file] { fetcher->start(id, url, false, file); },
        Qt::QueuedConnection);
}

void ImageLoader::onFetched(quint64 id, bool ok, const QByteArray& bytes, bool worthAskingAgain, int refusal)
{
    if (const auto clip = m_clips.find(id); clip != m_clips.end()) {
        const ClipFetch fetch = std::move(clip->second);
        m_clips.erase(clip);
        if (fetch.context)
            fetch.done(ok ? QUrl::fromLocalFile(fetch.file) : QUrl());
        return;
    }
    // An answer for a download stopped meanwhile was on its way before the stop reached the
    // fetcher: it is not the answer of a newer download of the same address.
    const auto running = m_fetching.find(id);
    if (running == m_fetching.end())
        return;
    const QString key = running->second;
    m_fetching.erase(running);
    schedulePump();
    auto it = m_downloads.find(key);
    if (it == m_downloads.end() || it->second->fetch != id)
        return;
    std::unique_ptr<Download> download = std::move(it->second);
    m_downloads.erase(it);
    if (key == m_aheadKey)
        m_aheadKey.clear();

    if (!ok) {
        // The fetcher has already dropped whatever the disk held for it.
        deliver(download->waiters, {}, worthAskingAgain, refusal >= 0 ? std::optional(TlsFault(refusal)) : std::nullopt);
        return;
    }
    ServiceAnswers::tell();

    // One decode per distinct display size and part; waiters of the same share it.
    QList<std::pair<QSize, ImagePart>> parts;
    for (const ImageRequest* waiter : std::as_const(download->waiters))
        if (!parts.contains(std::pair(waiter->m_box, waiter->m_part)))
            parts.append(std::pair(waiter->m_box, waiter->m_part));
    for (const auto& [box, part] : parts) {
        QList<ImageRequest*> waiters;
        for (ImageRequest* waiter : std::as_const(download->waiters))
            if (waiter->m_box == box && waiter->m_part == part)
                waiters.append(waiter);
        const QString decodeKey = key + u'|' + partTag(box, part);
        if (auto existing = m_decodes.find(decodeKey); existing != m_decodes.end()) {
            for (ImageRequest* waiter : waiters) {
                waiter->m_stage = ImageRequest::Stage::Decode;
                waiter->m_stageKey = decodeKey;
            }
            existing->second->waiters.append(waiters);
            for (const ImageRequest* waiter : std::as_const(waiters))
                if (waiter->m_pool == ImageMemoryPool::Shared)
                    existing->second->pool = ImageMemoryPool::Shared;
        } else {
            startDecode(decodeKey, download->url, box, part, download->cached, bytes, waiters);
        }
    }
}

void ImageLoader::startDecode(const QString& key, const QUrl& url, QSize box, ImagePart part, bool cached,
                              const QByteArray& bytes, QList<ImageRequest*> waiters)
{
    for (ImageRequest* waiter : waiters) {
        waiter->m_stage = ImageRequest::Stage::Decode;
        waiter->m_stageKey = key;
    }
    auto job = std::make_unique<DecodeJob>();
    job->url = url;
    job->box = box;
    job->part = part;
    job->cached = cached;
    job->pool = std::all_of(waiters.cbegin(), waiters.cend(),
                            [](const ImageRequest* waiter) { return waiter->m_pool == ImageMemoryPool::Pages; })
            && !waiters.isEmpty()
        ? ImageMemoryPool::Pages
        : ImageMemoryPool::Shared;
    job->waiters = std::move(waiters);
    job->bytes = bytes;
    job->stamp = ++m_stamp;
    if (!url.isEmpty())
        ++m_decodesStarted;
    m_decodes[key] = std::move(job);
    pumpDecodes();
}

void ImageLoader::pumpDecodes()
{
    // No more decodes at once than there are workers: a finished picture is full size in memory
    // until the GUI thread takes it, so a backlog of finished ones is what would grow memory.
    while (m_decodesRunning < m_decodePool.maxThreadCount()) {
        QString nextKey;
        DecodeJob* next = nullptr;
        int nextPriority = 0;
        for (auto& [key, job] : m_decodes) {
            if (job->started)
                continue;
            const int priority = job->priority();
            if (!next || priority > nextPriority || (priority == nextPriority && job->stamp > next->stamp)) {
                next = job.get();
                nextKey = key;
                nextPriority = priority;
            }
        }
        if (!next)
            return;
        next->started = true;
        ++m_decodesRunning;
        const QByteArray bytes = std::exchange(next->bytes, {});
        const QSize box = next->box;
        const ImagePart part = next->part;
        const ImageLimits limits = m_options.limits;
        // The watcher is our child: when we go, its pending result goes with it.
        auto* watcher = new QFutureWatcher<ImageDecodeResult>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, key = nextKey, watcher] {
            watcher->deleteLater();
            --m_decodesRunning;
            onDecoded(key, watcher->result());
            pumpDecodes();
        });
        watcher->setFuture(QtConcurrent::run(&m_decodePool, [bytes, box, limits, part] { return decodeImage(bytes, box, limits, part); }));
    }
}

void ImageLoader::onDecoded(const QString& key, ImageDecodeResult result)
{
    auto it = m_decodes.find(key);
    if (it == m_decodes.end())
        return;
    std::unique_ptr<DecodeJob> job = std::move(it->second);
    m_decodes.erase(it);

    if (!result.ok()) {
        // Whatever the disk holds for this address is not a picture we can show: fetch it anew
        // next time rather than failing from the cache for ever.
        if (job->cached)
            forgetOnDisk(job->url);
        deliver(job->waiters, {});
        return;
    }
    if (result.tiled) {
        deliver(job->waiters, {}, false, std::nullopt, result.size);
        return;
    }
    // A page nobody waits for any more was passed by before its picture was ready (a fling
    // outruns the decoder): kept, it would hold the pages' budget with pictures of pages already
    // read, on top of those the rows near the view hold. Anything else still warms the cache.
    const bool passedBy = job->pool == ImageMemoryPool::Pages && job->waiters.isEmpty();
    if (job->cached && !passedBy) {
        const qint64 cost = result.image.sizeInBytes();
        QCache<QString, QImage>& memory = memoryFor(job->pool);
        if (cost <= memory.maxCost())
            memory.insert(memoryKey(job->url, job->box, job->part.region), new QImage(result.image), cost);
    }
    deliver(job->waiters, result.image);
}

void ImageLoader::deliver(const QList<ImageRequest*>& waiters, const QImage& image, bool worthAskingAgain,
                          std::optional<TlsFault> refusal, QSize tiledSize)
{
    // Always from the event loop: a caller never sees its own request answered before load()
    // returned, and a receiver may delete any request (its own or another's) while we go on.
    for (ImageRequest* waiter : waiters) {
        waiter->m_stage = ImageRequest::Stage::Delivery;
        waiter->m_stageKey.clear();
        QMetaObject::invokeMethod(
            waiter,
            [waiter, image, worthAskingAgain, refusal, tiledSize] {
                if (waiter->m_stage != ImageRequest::Stage::Delivery)
                    return; // cancelled meanwhile
                waiter->m_stage = ImageRequest::Stage::Done;
                waiter->m_refusal = refusal;
                if (tiledSize.isValid())
                    Q_EMIT waiter->tiled(tiledSize);
                else if (image.isNull())
                    Q_EMIT waiter->failed(worthAskingAgain);
                else
                    Q_EMIT waiter->ready(image);
            },
            Qt::QueuedConnection);
    }
}

void ImageLoader::forgetOnDisk(const QUrl& url)
{
    if (!m_fetcher || !url.isValid())
        return;
    QMetaObject::invokeMethod(
        m_fetcher, [fetcher = m_fetcher, url] { fetcher->forget(url); }, Qt::QueuedConnection);
}

} // namespace morvi
