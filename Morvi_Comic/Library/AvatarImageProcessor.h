#pragma once

// Turns a picked picture into the avatar the service receives: upright, the centred square (or
// the square the reader chose), 512 x 512, PNG when it has transparency and fits, otherwise
// flattened on white and JPEG at the best quality that fits 5 MiB.
//
// Every function here touches only its arguments, so the work runs off the GUI thread.

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <variant>

namespace morvi {

struct AvatarUploadPayload {
    QByteArray data;
    QString filename; // "avatar.png" or "avatar.jpg"
    QString mimeType; // "image/png" or "image/jpeg"
};

enum class AvatarImageProcessorError {
    EncodingFailed, // the last JPEG encoding produced nothing
    FileTooLarge,   // the last JPEG encoding was still over the limit
    Unreadable,     // not a picture we decode, or its pixel data is broken
    TooLarge,       // the header claims more pixels than we are willing to decode
};

using AvatarResult = std::variant<AvatarUploadPayload, AvatarImageProcessorError>;

struct AvatarImageProcessor {
    static constexpr int side = 512;
    static constexpr qint64 maxBytes = 5'242'880; // 5 MiB; a size equal to it is accepted
    /// Qt's JPEG quality is a whole number from 0 to 100.
    static constexpr int jpegQualities[] = { 90, 82, 74, 66, 58, 50 };
    /// Avatars come from the reader's own files, but a crafted one must not exhaust memory.
    static constexpr qint64 maxPixels = 40'000'000;

    /// Encodes `image` as "png" or "jpeg" at `quality` (ignored for PNG); empty on failure.
    using Encoder = std::function<QByteArray(const QImage& image, const char* format, int quality)>;
    static QByteArray encodeWithQt(const QImage& image, const char* format, int quality);

    /// From the file's bytes. `crop` is the reader's square in the upright picture, in fractions of
    /// its width and height; without one (or with an unusable one) the centred square is taken.
    static AvatarResult process(const QByteArray& fileBytes, std::optional<QRectF> crop = std::nullopt,
        const Encoder& encoder = encodeWithQt);

    /// From a decoded, upright picture.
    static AvatarResult process(const QImage& upright, std::optional<QRectF> crop = std::nullopt,
        const Encoder& encoder = encodeWithQt);

    /// The same as `process`, on a worker thread; resumes on the caller's thread.
    static QCoro::Task<AvatarResult> processInBackground(QByteArray fileBytes, std::optional<QRectF> crop);

    /// Reads the file (at most `maxFileBytes`) and prepares it, all on a worker thread.
    static QCoro::Task<AvatarResult> processFileInBackground(QString path, std::optional<QRectF> crop);
    static constexpr qint64 maxFileBytes = 64 * 1024 * 1024;

    /// The square cut out of an upright picture of `size`.
    static QRect squareFor(QSize size, std::optional<QRectF> crop);
};

} // namespace morvi
