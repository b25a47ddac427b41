#include "AvatarImageProcessor.h"

#include "MorviUI/ImageDecoder.h"

#include <QBuffer>
#include <QFile>
#include <QCoroFuture>
#include <QImageWriter>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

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

AvatarResult AvatarImageProcessor::process(const QByteArray& fileBytes, std::optional<QRectF> crop,
    const Encoder& encoder)
{
    ImageLimits limits;
    limits.maxPixels = maxPixels;
    // Full size, turned upright by the file's orientation; the header's size is checked first.
    const ImageDecodeResult decoded = decodeImage(fileBytes, QSize(), limits);
    if (decoded.error == ImageDecodeError::TooLarge)
        return AvatarImageProcessorError::TooLarge;
    if (!decoded.ok())
        return AvatarImageProcessorError::Unreadable;
    return process(decoded.image, crop, encoder);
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
