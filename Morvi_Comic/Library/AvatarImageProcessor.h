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
    /// Avatars come from the reader's own files, but a crafted one must not exhaust memory. A
    /// picture decoded whole (PNG, GIF, BMP, WebP, progressive JPEG) may have at most this many
    /// pixels.
    static constexpr qint64 maxPixels = 40'000'000;
    /// A baseline JPEG (what phone cameras write) is decoded straight at the size the crop needs,
    /// so a photo of any camera is taken; only a declared size beyond this is refused as absurd.
    static constexpr qint64 maxScaledJpegPixels = 250'000'000;
    static constexpr int maxSide = 32'767;
    /// However small the chosen square, the decoded picture has at most this many pixels (the
    /// square is then enlarged a little instead).
    static constexpr qint64 maxDecodedPixels = 12'000'000;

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

    /// What the JPEG's marker segments say: whether the data runs to its end-of-image marker (a
    /// file cut short decodes "successfully" with the rest grey) and whether it is progressive.
    struct JpegShape {
        bool whole = false;
        bool progressive = false;
    };
    static JpegShape jpegShape(const QByteArray& bytes);

    /// Whether `bytes` start like a picture we prepare, of a size we accept: what the crop
    /// dialog may be opened on. Reads the header only.
    static bool looksPreparable(const QByteArray& head);
};

} // namespace morvi
