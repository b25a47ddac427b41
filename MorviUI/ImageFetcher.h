#pragma once

// The image loader's network side, on a thread of its own: the picture loader's network manager
// and disk cache live here, so reading a stored picture from disk and gathering a reply's body as
// it arrives never take the window's thread. The loader decides what to fetch and when; the
// fetcher only runs the downloads it is given and answers each with the whole body or a failure.
// Only ImageLoader uses it.

#include "MorviKit/Networking/SecureNetwork.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThread>
#include <QUrl>

#include <memory>
#include <optional>
#include <unordered_map>

class QNetworkAccessManager;
class QNetworkDiskCache;
class QNetworkReply;

namespace morvi {

class ReplyBody;

class ImageFetcher : public QObject {
    Q_OBJECT

public:
    struct Settings {
        QString diskCacheDirectory;
        qint64 diskCacheBytes = 0;
        qint64 diskFreshSeconds = 0;
        qint64 maxDownloadBytes = 0;
        int transferTimeoutMs = 0;
        std::optional<TlsTrust> tlsTrust; // none: the system's, made on this thread at first use
    };

    explicit ImageFetcher(Settings settings);
    ~ImageFetcher() override;

    // Called on the fetcher's thread only (queued from the loader).

    /// Downloads `url`, from the disk cache when `cached` and stored there; answers with
    /// finished(id, ...) unless abort(id) comes first. With `saveTo`, the body is written to that
    /// file (replacing it whole or not at all) and the answer carries no bytes.
    void start(quint64 id, const QUrl& url, bool cached, const QString& saveTo = {});
    /// Stops a download without an answer; nothing happens when it has already answered.
    void abort(quint64 id);
    /// Drops what the disk cache holds for `url`.
    void forget(const QUrl& url);
    /// Stops every download without an answer and refuses later ones.
    void close();

Q_SIGNALS:
    /// The whole body when `ok`; a failed download has already been forgotten on disk.
    /// `worthAskingAgain`: it failed on the way (the network, a timeout, the host's own trouble),
    /// so a later ask may bring it; not for an answer the host gave on purpose (gone, refused),
    /// a refused certificate or a body past the limit.
    /// `refusal` is the TlsFault that refused the host's certificate or handshake, or -1.
    void finished(quint64 id, bool ok, const QByteArray& bytes, bool worthAskingAgain, int refusal);

private:
    struct Fetch {
        QUrl url;
        QString saveTo;
        QNetworkReply* reply = nullptr;
        std::shared_ptr<ReplyBody> body;
        bool tooLarge = false;
    };

    void open();
    void onReplyFinished(quint64 id, QNetworkReply* reply);
    void abortIfTooLarge(quint64 id, QNetworkReply* reply, qint64 bytes);

    const Settings m_settings;
    QNetworkAccessManager* m_network = nullptr;
    QNetworkDiskCache* m_diskCache = nullptr;
    std::unordered_map<quint64, Fetch> m_fetches;
    bool m_closed = false;
};

/// The thread an ImageFetcher lives on. The fetcher is made with the thread and destroyed on it
/// as the thread ends, after running what was queued for it (a stored answer to forget still is)
/// and refusing new downloads: destroying the thread stops every download and waits for that.
/// The ending needs no event delivery, so it also works when the application object is already
/// gone (a loader owned by it is destroyed then).
class ImageFetchThread : public QThread {
public:
    explicit ImageFetchThread(ImageFetcher::Settings settings);
    ~ImageFetchThread() override;

    ImageFetcher* fetcher() const { return m_fetcher; }

protected:
    void run() override;

private:
    ImageFetcher* m_fetcher;
};

} // namespace morvi
