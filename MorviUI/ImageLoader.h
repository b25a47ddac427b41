#pragma once

// The app's one image loader: downloads pictures over its own network manager (never the API's,
// so no token, API key or cookie can ride along), shares one download between everyone who waits
// for the same address, decodes off the GUI thread at the size the picture is shown, and keeps
// decoded pictures in a byte-capped memory cache and the downloaded bytes in a disk cache.
// Lives on the GUI thread; the downloads themselves, and the disk cache, run on a thread of its
// own (ImageFetcher), which hands back each finished body whole.

#include "MorviKit/Networking/SecureNetwork.h"
#include "MorviUI/ImageDecoder.h"

#include <QCache>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QThreadPool>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

class QQuickWindow;

namespace morvi {

class ImageFetcher;
class ImageFetchThread;
class ImageLoader;

/// Which byte budget of the memory cache a decoded picture counts against.
enum class ImageMemoryPool {
    Shared, // covers, avatars, everything shown again and again across screens
    Pages,  // a reader's pages: tall, many, read once in order
};

/// One caller's wait for one picture. Deleting it (or calling cancel()) stops the wait; the
/// download it shared is stopped only when nobody else waits for it. Emits exactly one of
/// ready() or failed(), always from the event loop, never from inside the call that made it.
class ImageRequest : public QObject {
    Q_OBJECT

public:
    ~ImageRequest() override;

    QUrl url() const { return m_url; }
    QSize box() const { return m_box; }
    ImagePart part() const { return m_part; }
    bool isCached() const { return m_cached; }
    ImageMemoryPool pool() const { return m_pool; }
    int priority() const { return m_priority; }

    /// Higher goes first among downloads that have not started; also moves this wait to the
    /// front of its priority, so what was asked for last (what is on screen now) loads first.
    void setPriority(int priority);

    /// Stops waiting now; no signal follows.
    void cancel();

    /// After failed(): what was wrong with the host's certificate or handshake when the picture
    /// was refused for it (asking again meets the same refusal), nothing for any other failure.
    std::optional<TlsFault> refusal() const { return m_refusal; }

Q_SIGNALS:
    void ready(const QImage& image);
    /// In place of ready() for a cached whole picture larger on a side than
    /// ImageLoader::largestWholeSide() at the size asked for: `size` is that size, nothing was
    /// decoded, and its parts are asked for by region.
    void tiled(QSize size);
    /// `worthAskingAgain`: the network or the host failed on the way, and a later ask may bring
    /// the picture; false for a picture that is damaged, refused or too large, which will not.
    void failed(bool worthAskingAgain);

private:
    friend class ImageLoader;
    enum class Stage { Download, Decode, Delivery, Done };

    ImageRequest(ImageLoader* loader, QUrl url, QSize box, bool cached, int priority, ImageMemoryPool pool, ImagePart part);

    QPointer<ImageLoader> m_loader;
    QUrl m_url;
    QSize m_box;
    ImagePart m_part;
    bool m_cached = true;
    ImageMemoryPool m_pool = ImageMemoryPool::Shared;
    int m_priority = 0;
    Stage m_stage = Stage::Download;
    QString m_stageKey; // which download or decode this waits in
    std::optional<TlsFault> m_refusal;
};

class ImageLoader : public QObject {
    Q_OBJECT

public:
    struct Options {
        QString diskCacheDirectory;                  // empty: the app's cache location + "/images"
        qint64 diskCacheBytes = 256ll * 1024 * 1024;
        qint64 diskFreshSeconds = 7 * 24 * 3600; // stored pictures are used without asking again
        qint64 memoryCacheBytes = 96ll * 1024 * 1024; // decoded bytes, not file sizes
        // A budget of its own for reader pages: a long episode would otherwise fill the shared
        // one with pages never shown again (pushing every cover out) and hold all of it. The
        // strip's rows near the view hold their own pictures; this keeps a few pages beyond them
        // (a tall page at phone width is about 2 MB decoded); older pages come back from disk.
        qint64 pageMemoryCacheBytes = 8ll * 1024 * 1024;
        int maxConcurrentDownloads = 6;
        qint64 maxDownloadBytes = 48ll * 1024 * 1024; // a larger body is dropped as it arrives
        int transferTimeoutMs = 30'000;
        int decodeThreads = 0; // 0: one fewer than the cores this process may use, 1 to 4
        ImageLimits limits;
        // The authorities image hosts are checked against; none given: the system's, gathered on
        // the downloads' own thread when the first picture is fetched (loading the TLS library and
        // the system's authorities takes tens of milliseconds, which the window's thread must not).
        std::optional<TlsTrust> tlsTrust;
        QString clipDirectory; // empty: "clips" inside the disk cache's directory
    };

    explicit ImageLoader(QObject* parent = nullptr);
    explicit ImageLoader(const Options& options, QObject* parent = nullptr);
    ~ImageLoader() override;

    /// The loader every image item uses. Created on first use (owned by the application object)
    /// unless the app or a test installed one with setShared.
    static ImageLoader* shared();
    /// Does not take ownership; pass nullptr to go back to the lazily created one.
    static void setShared(ImageLoader* loader);
    /// The authorities the lazily created loader trusts: the app's, given at start before any
    /// picture is asked for.
    static void setSharedTrust(TlsTrust trust);

    /// Only what the app's rule for fetching allows (isFetchableUrl: https, or http to this
    /// machine) is ever requested, pictures and clips alike.
    static bool isLoadable(const QUrl& url);
    /// An address as the service sends it, as a URL when it parses strictly as a web address
    /// (UrlOpener::webUrl) that may be fetched (isLoadable); otherwise an empty URL.
    static QUrl parseSource(const QString& text);

    /// A decoded picture already in memory (in either pool) for this address and box (and
    /// region of it), else a null image.
    QImage cachedImage(const QUrl& url, QSize box, QRect region = {});

    /// Starts (or joins) loading `url` decoded to cover `box`. The caller owns the result.
    /// `cached` false skips the memory and disk caches entirely (avatars, ads); `pool` is the
    /// memory budget a cached picture is kept in. `part`: a region of the picture alone; without
    /// one, a cached picture larger on a side than largestWholeSide() is answered with tiled()
    /// rather than decoded (its parts are read from the disk cache), an uncached one decoded whole.
    /// Returns nullptr when the address is not loadable: nothing is requested.
    ImageRequest* load(const QUrl& url, QSize box, bool cached = true, int priority = 0,
                       ImageMemoryPool pool = ImageMemoryPool::Shared, ImagePart part = {});

    /// Decodes bytes the caller already holds (a picked avatar), off the GUI thread, uncached.
    ImageRequest* decode(const QByteArray& bytes, QSize box);

    /// Fetches a video clip over the pictures' connection (certificates checked against the
    /// app's authorities, no cookies, the download cap) and keeps it as a plain file the media
    /// player opens: the player's own network client does not check who it talks to. `done` is
    /// called once, from the event loop, with the file's address, or an empty one when the clip
    /// could not be had; never once `context` is gone. A clip kept less than the pictures'
    /// freshness time is used as it is.
    void fetchClip(const QUrl& url, QObject* context, std::function<void(const QUrl& file)> done);

    /// Warms the memory cache for a picture that is about to be shown. Runs behind every
    /// visible request and is dropped by cancelPrefetches().
    void prefetch(const QUrl& url, QSize box, ImageMemoryPool pool = ImageMemoryPool::Shared);
    void cancelPrefetches();

    /// Starts downloading a picture before anything asks for it at a size: the page a jump lands
    /// on, whose row is made only once the pages before it are in. It goes ahead of every other
    /// download; a request made meanwhile shares it, and with none the bytes only reach the disk
    /// cache. The next call drops this one's download when still nobody waits for it.
    void fetchAhead(const QUrl& url);

    /// The largest texture side the windows' renderer takes: 0 until a window has said (image
    /// items learn it as they draw), INT_MAX for the software renderer, which has no limit.
    static int rendererTextureLimit();
    static void setRendererTextureLimit(int side);
    /// Pictures larger than this on a side are held and drawn in tiles even where the renderer
    /// would take them in one texture: their whole decoded size is too much to hold for the
    /// screen of them shown (a page of 720 × 8,192 is 24 MB).
    static constexpr int largestSideInOnePiece = 8192;
    /// The side above which a cached whole picture is answered with tiled(): the renderer's
    /// texture limit (4,096, the least a desktop's renderer takes, until it is known), and at most
    /// largestSideInOnePiece.
    static int largestWholeSide();

    qint64 memoryCacheCost() const { return m_memory.totalCost(); }
    qint64 memoryCacheCapacity() const { return m_memory.maxCost(); }
    void setMemoryCacheCapacity(qint64 bytes);

    /// Screens of pictures the shared pool keeps for a window, beyond what is on screen (which
    /// its items hold anyway): enough for the screens a user goes back to, and the covers of a
    /// list scrolled back over.
    static constexpr int screensKept = 8;
    static constexpr qint64 minimumMemoryCacheBytes = 16ll * 1024 * 1024;
    /// The shared pool's cap for a window of `size` (device-independent pixels) at
    /// `devicePixelRatio`: screensKept screens of 32-bit pixels, at least the minimum and at most
    /// `ceiling`.
    static qint64 memoryCacheBytesForWindow(QSizeF size, qreal devicePixelRatio, qint64 ceiling);
    /// Sizes the shared pool by `window` from now on, as it is resized or moves to a screen of
    /// another density, never above the cap the loader was made with. Pictures are decoded at
    /// the size they are shown, so what a fixed cap holds is a hundred screens on a small window
    /// and a handful on a large one.
    void followWindow(QQuickWindow* window);
    qint64 pageMemoryCacheCost() const { return m_pageMemory.totalCost(); }
    void clearMemoryCache()
    {
        m_memory.clear();
        m_pageMemory.clear();
    }
    QString diskCacheDirectory() const;
    /// Downloads handed to the network and not yet answered or stopped.
    int downloadsInFlight() const { return int(m_fetching.size()); }
    /// Pictures on their way: downloads asked for or running, decodes queued or running.
    bool isLoading() const { return !m_downloads.empty() || !m_decodes.empty(); }
    /// Pictures decoded from downloaded or stored bytes since the loader was made (not those
    /// handed over as bytes by decode()): a picture decoded twice counts twice.
    quint64 decodesStarted() const { return m_decodesStarted; }
    int downloadsWaiting() const;

private:
    friend class ImageRequest;
    struct Download;
    struct DecodeJob;

    void detach(ImageRequest* request);
    void bump(ImageRequest* request);
    // The download of `key`, made when there is none.
    Download& downloadOf(const QString& key, const QUrl& url, bool cached);
    void schedulePump();
    void pump();
    void start(const QString& key, Download& download);
    void stopFetch(quint64 id);
    void onFetched(quint64 id, bool ok, const QByteArray& bytes, bool worthAskingAgain, int refusal);
    void startDecode(const QString& key, const QUrl& url, QSize box, ImagePart part, bool cached,
                     const QByteArray& bytes, QList<ImageRequest*> waiters);
    QCache<QString, QImage>& memoryFor(ImageMemoryPool pool) { return pool == ImageMemoryPool::Pages ? m_pageMemory : m_memory; }
    void pumpDecodes();
    void onDecoded(const QString& key, ImageDecodeResult result);
    /// A null image is a failure, worth asking again for or not, refused for its host's
    /// certificate or not.
    void deliver(const QList<ImageRequest*>& waiters, const QImage& image, bool worthAskingAgain = false,
                 std::optional<TlsFault> refusal = std::nullopt, QSize tiledSize = {});
    void forgetOnDisk(const QUrl& url);

    Options m_options;
    QString m_diskCacheDirectory;
    std::unique_ptr<ImageFetchThread> m_fetchThread;
    ImageFetcher* m_fetcher = nullptr; // lives on m_fetchThread, only ever called queued
    QThreadPool m_decodePool;
    QCache<QString, QImage> m_memory;
    QCache<QString, QImage> m_pageMemory;
    std::unordered_map<QString, std::unique_ptr<Download>> m_downloads;
    std::unordered_map<QString, std::unique_ptr<DecodeJob>> m_decodes;
    // Running downloads by the number each was started under. A download stopped (its last
    // waiter gone) leaves at once, so its answer, already on its way, finds nothing and is
    // dropped even when another download of the same address started meanwhile.
    std::unordered_map<quint64, QString> m_fetching;
    quint64 m_lastFetch = 0;
    struct ClipFetch {
        QPointer<QObject> context;
        std::function<void(const QUrl&)> done;
        QString file;
    };
    std::unordered_map<quint64, ClipFetch> m_clips; // by fetch number, as m_fetching
    QList<ImageRequest*> m_prefetches;
    QString m_aheadKey; // the download fetchAhead() started last, while it runs
    int m_decodesRunning = 0;
    quint64 m_stamp = 0;
    quint64 m_localDecodes = 0;
    quint64 m_decodesStarted = 0;
    bool m_pumpScheduled = false;
};

} // namespace morvi
