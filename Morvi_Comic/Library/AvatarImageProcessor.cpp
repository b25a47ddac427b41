#include "AvatarImageProcessor.h"

#include <QBuffer>
#include <QFile>
#include <QImageIOHandler>
#include <QImageReader>
#include <QCoroFuture>
#include <QImageWriter>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace morvi {

QByteArray AvatarImageProcessor::encodeWithQt(const QImage& image, const char* format, int quality)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (qstrcmp(format, "jpeg") == 0)
        writer.setQuality(quality);
    if (!writer.write(image))
        return {};
    return out;
}

QRect AvatarImageProcessor::squareFor(QSize size, std::optional<QRectF> crop)
{
    const int smaller = std::min(size.width(), size.height());
    if (crop && crop->isValid()) {
        const QRectF unit(0, 0, 1, 1);
        const QRectF inside = crop->intersected(unit);
        if (!inside.isEmpty()) {
            // The chosen square in pixels, kept square and inside the picture.
            const QRectF px(inside.x() * size.width(), inside.y() * size.height(), inside.width() * size.width(),
                inside.height() * size.height());
            const int s = std::max(1, std::min({ int(std::lround(std::min(px.width(), px.height()))), smaller }));
            const int x = std::clamp(int(std::lround(px.center().x() - s / 2.0)), 0, size.width() - s);
            const int y = std::clamp(int(std::lround(px.center().y() - s / 2.0)), 0, size.height() - s);
            return QRect(x, y, s, s);
        }
    }
    return QRect((size.width() - smaller) / 2, (size.height() - smaller) / 2, smaller, smaller);
}

AvatarResult AvatarImageProcessor::process(const QImage& upright, std::optional<QRectF> crop, const Encoder& encoder)
{
    if (upright.isNull())
        return AvatarImageProcessorError::Unreadable;

    // Decided on the picture as received, before any redrawing.
    const bool transparent = upright.hasAlphaChannel();
    const QImage::Format format = transparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;

    const QRect square = squareFor(upright.size(), crop);
    QImage small(side, side, format);
    small.fill(Qt::transparent);
    {
        QPainter painter(&small);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QRect(0, 0, side, side), upright, square);
    }

    QImage candidate = small;
    if (transparent) {
        const QByteArray png = encoder(small, "png", -1);
        if (!png.isEmpty() && png.size() <= maxBytes)
            return AvatarUploadPayload { png, QStringLiteral("avatar.png"), QStringLiteral("image/png") };
        QImage flat(side, side, QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, small);
        painter.end();
        candidate = flat;
    }

    QByteArray jpeg;
    for (const int quality : jpegQualities) {
        jpeg = encoder(candidate, "jpeg", quality);
        if (!jpeg.isEmpty() && jpeg.size() <= maxBytes)
            return AvatarUploadPayload { jpeg, QStringLiteral("avatar.jpg"), QStringLiteral("image/jpeg") };
    }
    return jpeg.isEmpty() ? AvatarImageProcessorError::EncodingFailed : AvatarImageProcessorError::FileTooLarge;
}

namespace {

// Raster formats a picked avatar may be in. Vector and container formats (svg, ico, tiff) are left
// out: their cost is not bounded by the header's size.
bool isAllowedFormat(const QByteArray& format)
{
    static const QByteArray allowed[] = { "png", "jpeg", "jpg", "gif", "bmp", "webp" };
    return std::find(std::begin(allowed), std::end(allowed), format.toLower()) != std::end(allowed);
}

bool isJpeg(const QByteArray& format)
{
    return format.compare("jpeg", Qt::CaseInsensitive) == 0 || format.compare("jpg", Qt::CaseInsensitive) == 0;
}

// A reader over `data` that turns the picture upright; `data` must outlive it.
struct PictureReader {
    QByteArray data;
    QBuffer buffer;
    QImageReader reader;

    explicit PictureReader(const QByteArray& bytes)
        : data(bytes) // shares, no copy
        , buffer(&data)
    {
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
        reader.setDecideFormatFromContent(true);
        reader.setAutoTransform(true);
    }
};

} // namespace

AvatarImageProcessor::JpegShape AvatarImageProcessor::jpegShape(const QByteArray& bytes)
{
    JpegShape shape;
    const auto* d = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8)
        return shape;
    qsizetype i = 2;
    while (i < n) {
        if (d[i] != 0xFF)
            return shape; // not a marker where one must be
        while (i < n && d[i] == 0xFF)
            ++i; // fill bytes
        if (i >= n)
            return shape;
        const uchar code = d[i++];
        if (code == 0xD9) {
            shape.whole = true; // end of image
            return shape;
        }
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD7))
            continue; // markers without a segment
        if (i + 2 > n)
            return shape;
        const qsizetype length = (qsizetype(d[i]) << 8) | d[i + 1];
        if (length < 2)
            return shape;
        if (code == 0xC2 || code == 0xC6 || code == 0xCA || code == 0xCE)
            shape.progressive = true;
        i += length;
        if (code != 0xDA)
            continue;
        // A scan's coded data runs to the next marker; 0xFF 0x00 is a coded 0xFF, 0xFF 0xD0-0xD7
        // a restart within the scan.
        while (i < n) {
            if (d[i] != 0xFF) {
                ++i;
                continue;
            }
            if (i + 1 >= n)
                return shape;
            const uchar next = d[i + 1];
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7))
                i += 2;
            else if (next == 0xFF)
                i += 1;
            else
                break;
        }
    }
    return shape;
}

bool AvatarImageProcessor::looksPreparable(const QByteArray& head)
{
    PictureReader picture(head);
    const QByteArray format = picture.reader.format();
    if (format.isEmpty() || !isAllowedFormat(format))
        return false;
    const QSize size = picture.reader.size();
    if (!size.isValid() || size.isEmpty() || size.width() > maxSide || size.height() > maxSide)
        return false;
    return qint64(size.width()) * size.height() <= (isJpeg(format) ? maxScaledJpegPixels : maxPixels);
}

AvatarResult AvatarImageProcessor::process(const QByteArray& fileBytes, std::optional<QRectF> crop,
    const Encoder& encoder)
{
    if (fileBytes.isEmpty())
        return AvatarImageProcessorError::Unreadable;
    PictureReader picture(fileBytes);
    QImageReader& reader = picture.reader;
    const QByteArray format = reader.format();
    if (format.isEmpty() || !isAllowedFormat(format))
        return AvatarImageProcessorError::Unreadable;
    // A baseline JPEG is decoded at a fraction of its size by the decoder itself; anything else
    // is decoded whole first, so its declared size is held to the smaller limit. A JPEG cut short
    // is refused from its bytes alone, before the decoder reads a header with nothing behind it.
    bool scaledByDecoder = false;
    if (isJpeg(format)) {
        const JpegShape shape = jpegShape(fileBytes);
        if (!shape.whole)
            return AvatarImageProcessorError::Unreadable; // cut short: the rest would be grey
        scaledByDecoder = !shape.progressive;
    }
    const QSize header = reader.size();
    if (!header.isValid() || header.isEmpty())
        return AvatarImageProcessorError::Unreadable;
    const qint64 declared = qint64(header.width()) * header.height();
    if (header.width() > maxSide || header.height() > maxSide
        || declared > (scaledByDecoder ? maxScaledJpegPixels : maxPixels))
        return AvatarImageProcessorError::TooLarge;

    // Decoded only as large as the chosen square needs to give 512 pixels a side. The square is
    // chosen on the upright picture; the decoder scales before it turns the picture upright.
    const bool quarterTurn = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const QRect square = squareFor(quarterTurn ? header.transposed() : header, crop);
    double scale = std::min(1.0, double(side) / std::max(square.width(), 1));
    if (double(declared) * scale * scale > double(maxDecodedPixels))
        scale = std::sqrt(double(maxDecodedPixels) / double(declared));
    const QSize target(std::max(1, int(std::ceil(header.width() * scale))),
        std::max(1, int(std::ceil(header.height() * scale))));
    if (target != header)
        reader.setScaledSize(target);
    // The declared size checked above and the scaled read bound what this decode costs. Qt's
    // allocation limit is the process's, set once at start-up: set here it would hold for every
    // decode on every thread, and one small avatar would shut out every ordinary photo after it.
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return AvatarImageProcessorError::Unreadable;
    if (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono
        || image.format() == QImage::Format_MonoLSB)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                              : QImage::Format_RGB32);
    return process(image, crop, encoder);
}

QCoro::Task<AvatarResult> AvatarImageProcessor::processInBackground(QByteArray fileBytes, std::optional<QRectF> crop)
{
    QFuture<AvatarResult> future = QtConcurrent::run([bytes = std::move(fileBytes), crop]() {
        return process(bytes, crop);
    });
    co_return co_await future;
}

QCoro::Task<AvatarResult> AvatarImageProcessor::processFileInBackground(QString path, std::optional<QRectF> crop)
{
    QFuture<AvatarResult> future = QtConcurrent::run([path = std::move(path), crop]() -> AvatarResult {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.size() > maxFileBytes)
            return AvatarImageProcessorError::Unreadable;
        const QByteArray bytes = file.read(maxFileBytes + 1);
        if (bytes.size() > maxFileBytes)
            return AvatarImageProcessorError::Unreadable;
        return process(bytes, crop);
    });
    co_return co_await future;
}

} // namespace morvi
