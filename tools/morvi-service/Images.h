#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <mutex>
#include <optional>

class RuntimeSettings;
class Store;

struct ImageInfo
{
    int width = 0;
    int height = 0;
    qint64 fileSize = 0;
};

// What a generated picture shows; built from the database, drawn without it.
struct ImageSpec
{
    enum class Kind { Cover, EpisodeThumbnail, Page, Avatar, Category };
    Kind kind = Kind::Page;
    int width = 0;
    int height = 0;
    int hue = 0;
    QString title;     // comic title, user name or category
    QString subtitle;  // "Ep 3", authors, short code
    QString caption;   // "Page 12 / 40"
    QString footer;    // identifiers, small print
};

// Generated JPEGs under paths such as "covers/comic-0001.jpg" or
// "pages/ep-0001-001/12.jpg". A picture is drawn on first use and kept on
// disk, so the size a listing advertises is the size of the bytes served
// afterwards. Start-up draws nothing.
class ImageStore
{
public:
    ImageStore(QString cacheDir, Store& store, const RuntimeSettings& settings);

    // Sizes learnt so far are asked for again: the tall pages' height changed.
    void forgetSizes();

    // Size of the image at `path`, drawing it if needed; nothing when no such
    // image exists.
    std::optional<ImageInfo> info(const QString& path);
    std::optional<QByteArray> bytes(const QString& path);

    // Draws the listed images that are not cached yet, in parallel; used
    // before a listing advertises their sizes.
    void prepare(const QStringList& paths);

    static QByteArray render(const ImageSpec& wanted);

private:
    std::optional<ImageSpec> describe(const QString& path);
    std::optional<ImageInfo> cached(const QString& path);
    ImageInfo produce(const QString& path, const ImageSpec& wanted);
    QString filePath(const QString& path) const;

    QString m_dir;
    Store& m_store;
    const RuntimeSettings& m_settings;
    std::mutex m_infoMutex;
    QHash<QString, ImageInfo> m_info;
    std::array<std::mutex, 64> m_renderLocks;
};
