/*
 * Turns uploaded picture bytes into a re-encoded file and a row in the uploads table, and later
 * reads them back by path. Saving commits the file before it inserts the row, so a stored row
 * always had its file written first. Serving goes the other way: the row gives the file's key, its
 * content type and the time from which it may be shown, and the file is opened only after that.
 */
#include "Uploads.h"

#include "Clock.h"
#include "Http.h"
#include "Settings.h"
#include "Store.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>
#include <QUuid>

namespace {

constexpr int kStoredSide = 1024;

// Media types a client may declare, by the format Qt detects in the bytes.
QByteArray formatForType(const QByteArray& type)
{
    const QByteArray t = type.trimmed().toLower();
    if (t == "image/jpeg" || t == "image/jpg" || t == "image/pjpeg")
        return "jpeg";
    if (t == "image/png")
        return "png";
    if (t == "image/gif")
        return "gif";
    // The empty result equals none of the three formats save() accepts, so an unlisted declared
    // type is refused there.
    return {};
}

} // namespace

AvatarUploads::AvatarUploads(QString dir, Store& store, const ServiceClock& clock, const RuntimeSettings& settings)
    : m_dir(std::move(dir))
    , m_store(store)
    , m_clock(clock)
    , m_settings(settings)
{
}

AvatarUploads::Stored AvatarUploads::save(const QString& userId, const QByteArray& bytes, const QByteArray& declaredType)
{
    if (bytes.isEmpty())
        throw HttpError::badRequest(QStringLiteral("The file is empty"));
    if (bytes.size() > kMaxBytes)
        throw HttpError::badRequest(QStringLiteral("The file is larger than %1 MB").arg(kMaxBytes / (1024 * 1024)));

    // QBuffer takes new data only while closed, so the order matters; the reader keeps a pointer
    // to the buffer, which must outlive it.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format().toLower();
    if (format != "jpeg" && format != "png" && format != "gif")
        throw HttpError::badRequest(QStringLiteral("The file is not a JPEG, PNG or GIF picture"));
    if (!declaredType.isEmpty() && formatForType(declaredType) != format)
        throw HttpError::badRequest(QStringLiteral("The declared media type does not match the picture"));
    // From the header alone: a small file may claim a huge canvas.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() < 1 || size.height() < 1 || size.width() > kMaxSide || size.height() > kMaxSide)
        throw HttpError::badRequest(QStringLiteral("The picture must be 1 to %1 pixels on each side").arg(kMaxSide));
    // One read yields one frame, so an animated GIF is kept as a still picture.
    QImage image = reader.read();
    if (image.isNull())
        throw HttpError::badRequest(QStringLiteral("The picture cannot be decoded"));
    // Fits the picture into the square with its proportions kept: 4096 x 2048 becomes 1024 x 512.
    // Smaller pictures are not enlarged.
    if (image.width() > kStoredSide || image.height() > kStoredSide)
        image = image.scaled(kStoredSide, kStoredSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    // JPEG cannot hold transparency, so this flag picks the encoder, and below it the file
    // extension and the stored content type, which must agree.
    const bool alpha = image.hasAlphaChannel();
    QByteArray encoded;
    {
        QBuffer out(&encoded);
        out.open(QIODevice::WriteOnly);
        if (!(alpha ? image.save(&out, "PNG") : image.convertToFormat(QImage::Format_RGB32).save(&out, "JPEG", 90)))
            throw std::runtime_error("cannot encode avatar");
    }

    // A fresh name for each upload keeps a new avatar from overwriting the file behind an earlier
    // path.
    const QString name = QUuid::createUuid().toString(QUuid::Id128) + (alpha ? QStringLiteral(".png") : QStringLiteral(".jpg"));
    const QString objectKey = QStringLiteral("avatars/%1/%2").arg(userId, name);
    const QString path = QStringLiteral("uploads/") + objectKey;
    const QString file = m_dir + QLatin1Char('/') + objectKey;
    QDir().mkpath(QFileInfo(file).path());
    // The data goes to a temporary file that takes the final name only at commit(), so a failed
    // write leaves no partial picture there.
    QSaveFile saved(file);
    if (!saved.open(QIODevice::WriteOnly) || saved.write(encoded) != encoded.size() || !saved.commit())
        throw std::runtime_error("cannot store avatar");

    // One reading serves both columns: at 10000 with a delay of 3000, the row says created 10000,
    // available 13000.
    const qint64 now = m_clock.nowMs();
    m_store.transaction([&](QSqlDatabase& db) {
        sql::exec(db,
                  QStringLiteral("INSERT INTO uploads (object_key, user_id, path, content_type, available_at_ms, created_at_ms)"
                                 " VALUES (?, ?, ?, ?, ?, ?)"),
                  {objectKey, userId, path, alpha ? QStringLiteral("image/png") : QStringLiteral("image/jpeg"),
                   now + m_settings.avatarDelayMs(), now});
        // The user points at the new path at once, though serve() gives nothing for it until the
        // delay is over.
        sql::exec(db, QStringLiteral("UPDATE users SET avatar_path = ? WHERE id = ?"), {path, userId});
    });
    return {path, objectKey};
}

std::optional<AvatarUploads::Served> AvatarUploads::serve(const QString& path)
{
    QString objectKey;
    QByteArray contentType;
    // False both for an unknown path and for one still waiting, so the caller cannot tell them
    // apart.
    const bool ready = m_store.run([&](QSqlDatabase& db) {
        QSqlQuery row = sql::exec(db, QStringLiteral("SELECT object_key, content_type, available_at_ms FROM uploads WHERE path = ?"), {path});
        if (!row.next())
            return false;
        objectKey = row.value(0).toString();
        contentType = row.value(1).toString().toLatin1();
        return row.value(2).toLongLong() <= m_clock.nowMs();
    });
    if (!ready)
        return std::nullopt;
    // The file name comes from the database, never from the request.
    QFile file(m_dir + QLatin1Char('/') + objectKey);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return Served{file.readAll(), contentType};
}
