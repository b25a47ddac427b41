#include "MorviUI/ImageFetcher.h"

#include "MorviKit/Networking/Transport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

namespace morvi {

namespace {

// Pictures come from image hosts that must never learn anything about the user: this jar
// neither sends nor keeps a cookie.
class RefusingCookieJar : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
    bool insertCookie(const QNetworkCookie&) override { return false; }
};

// The network layer uses a stored answer only while it is fresh, and most image hosts send no
// lifetime at all, which would make every stored picture stale at once. Pictures are addressed by
// content, so each stored answer is kept fresh for at least a fixed time.
class ImageDiskCache : public QNetworkDiskCache {
public:
    ImageDiskCache(qint64 minimumFreshSeconds, QObject* parent)
        : QNetworkDiskCache(parent)
        , m_minimumFreshSeconds(minimumFreshSeconds)
    {
    }

    QIODevice* prepare(const QNetworkCacheMetaData& metaData) override
    {
        QNetworkCacheMetaData kept = metaData;
        const QDateTime floor = QDateTime::currentDateTimeUtc().addSecs(m_minimumFreshSeconds);
        if (!kept.expirationDate().isValid() || kept.expirationDate() < floor)
            kept.setExpirationDate(floor);
        return QNetworkDiskCache::prepare(kept);
    }

private:
    qint64 m_minimumFreshSeconds;
};

// Kept clips beyond these, the oldest first, are dropped as a new one is kept: ads rotate, and
// the folder must not grow with every clip ever shown.
constexpr int kKeptFiles = 8;

bool saveWhole(const QString& path, const QByteArray& bytes)
{
    const QDir folder = QFileInfo(path).absoluteDir();
    if (!folder.mkpath(QStringLiteral(".")))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return false;
    const QFileInfoList kept = folder.entryInfoList(QDir::Files, QDir::Time);
    for (qsizetype i = kKeptFiles; i < kept.size(); ++i)
        QFile::remove(kept[i].absoluteFilePath());
    return true;
}

} // namespace

ImageFetcher::ImageFetcher(Settings settings)
    : m_settings(std::move(settings))
{
}

ImageFetcher::~ImageFetcher()
{
    close();
}

void ImageFetcher::open()
{
    // Made on the fetcher's own thread, on first use: the network manager and the disk cache
    // belong to the thread they are made on.
    if (m_network)
        return;
    // Secured as the app's own manager is: pictures are refused on a certificate fault too, and
    // a redirect never steps down to plain HTTP.
    m_network = new SecureNetworkAccessManager(m_settings.tlsTrust ? *m_settings.tlsTrust : TlsTrust(), this);
    m_network->setCookieJar(new RefusingCookieJar(m_network));
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    m_network->setTransferTimeout(m_settings.transferTimeoutMs);
    m_diskCache = new ImageDiskCache(m_settings.diskFreshSeconds, m_network);
    m_diskCache->setCacheDirectory(m_settings.diskCacheDirectory);
    m_diskCache->setMaximumCacheSize(m_settings.diskCacheBytes);
    m_network->setCache(m_diskCache);
}

void ImageFetcher::start(quint64 id, const QUrl& url, bool cached, const QString& saveTo)
{
    if (m_closed)
        return;
    open();
    QNetworkRequest request(url);
    // Covers are addressed by content, so a stored copy is used without asking again.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         cached ? QNetworkRequest::PreferCache : QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, cached);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setMaximumRedirectsAllowed(5);
    request.setTransferTimeout(m_settings.transferTimeoutMs);
    QNetworkReply* reply = m_network->get(request);
    Fetch& fetch = m_fetches[id];
    fetch.url = url;
    fetch.saveTo = saveTo;
    fetch.reply = reply;
    // The cap holds on the bytes as they arrive: a body without a length that never ends is
    // dropped at the cap, not read on until memory runs out.
    fetch.body = ReplyBody::attach(reply, m_settings.maxDownloadBytes);
    connect(reply, &QNetworkReply::finished, this, [this, id, reply] { onReplyFinished(id, reply); });
    // A declared length over the cap is refused before a byte of the body.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, id, reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            abortIfTooLarge(id, reply, length.toLongLong());
    });
}

void ImageFetcher::abort(quint64 id)
{
    auto it = m_fetches.find(id);
    if (it == m_fetches.end())
        return; // answered already; the loader ignores that answer
    QNetworkReply* reply = it->second.reply;
    m_fetches.erase(it);
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void ImageFetcher::forget(const QUrl& url)
{
    if (m_diskCache && url.isValid())
        m_diskCache->remove(url);
}

void ImageFetcher::close()
{
    m_closed = true;
    for (auto& [id, fetch] : std::exchange(m_fetches, {})) {
        fetch.reply->disconnect(this);
        fetch.reply->abort();
        fetch.reply->deleteLater();
    }
}

void ImageFetcher::abortIfTooLarge(quint64 id, QNetworkReply* reply, qint64 bytes)
{
    if (bytes <= m_settings.maxDownloadBytes)
        return;
    auto it = m_fetches.find(id);
    if (it == m_fetches.end() || it->second.reply != reply || it->second.tooLarge)
        return;
    it->second.tooLarge = true;
    reply->abort(); // finishes the reply, which answers it as failed
}

void ImageFetcher::onReplyFinished(quint64 id, QNetworkReply* reply)
{
    reply->deleteLater();
    auto it = m_fetches.find(id);
    if (it == m_fetches.end() || it->second.reply != reply)
        return;
    const Fetch fetch = std::move(it->second);
    m_fetches.erase(it);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int code = status.isValid() ? status.toInt() : 0;
    const bool ok = !fetch.tooLarge && !fetch.body->exceeded() && reply->error() == QNetworkReply::NoError
        && code >= 200 && code < 300 && !fetch.body->cutShort(*reply);
    if (!ok) {
        forget(fetch.url);
        const bool refused = code >= 400 && code < 500 && code != 408 && code != 429;
        const std::optional<TlsFault> refusal = tlsFaultOf(*reply);
        // A refused certificate is refused again the same way: not worth asking again.
        Q_EMIT finished(id, false, {}, !fetch.tooLarge && !fetch.body->exceeded() && !refused && !refusal,
                        refusal ? int(*refusal) : -1);
        return;
    }
    if (!fetch.saveTo.isEmpty()) {
        // Written here, off the window's thread; a file that cannot be written is a failure that
        // asking again will not mend.
        Q_EMIT finished(id, saveWhole(fetch.saveTo, fetch.body->take()), {}, false, -1);
        return;
    }
    Q_EMIT finished(id, true, fetch.body->take(), false, -1);
}

// ---------------------------------------------------------------------------------------------

ImageFetchThread::ImageFetchThread(ImageFetcher::Settings settings)
    : m_fetcher(new ImageFetcher(std::move(settings)))
{
    setObjectName(QStringLiteral("ImageFetch"));
    m_fetcher->moveToThread(this);
}

ImageFetchThread::~ImageFetchThread()
{
    quit();
    wait();
    delete m_fetcher; // only when the thread never ran
}

void ImageFetchThread::run()
{
    exec();
    // Whatever was queued before the end still runs (a stored answer found unusable is still
    // forgotten), but nothing new goes out. Without an application object no event is delivered
    // any more; the queued calls are then only dropped.
    m_fetcher->close();
    QCoreApplication::sendPostedEvents(m_fetcher, QEvent::MetaCall);
    delete std::exchange(m_fetcher, nullptr);
}

} // namespace morvi
