#include "MorviUI/ImageDecoder.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageIOHandler>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace morvi {

namespace {

// A large picture's pixels are a mapping of their own (the app's allocator maps every block from
// 256 KB up by itself, so that memory goes back to the system the moment it is freed), and giving
// back a page's worth of them (a few megabytes, a thousand and more pages of memory, with every
// core told to forget them) takes the freeing thread a millisecond or more. The last holder of a
// picture is often the window's thread (a row scrolled away, the scene's copy of it, the memory
// cache letting it go), where that millisecond is a frame's. Such pictures hold their pixels in a
// buffer of their own that is handed to this thread to free.
class PixelReleaser {
public:
    static PixelReleaser& instance()
    {
        // Never destroyed: a picture may be let go of while the process winds down.
        static PixelReleaser* releaser = new PixelReleaser;
        return *releaser;
    }

    // `free(pixels)` on this thread.
    void release(void (*free)(void*), void* pixels)
    {
        {
            std::lock_guard lock(m_mutex);
            m_queue.emplace_back(free, pixels);
        }
        m_wake.notify_one();
    }

private:
    PixelReleaser()
    {
        std::thread([this] { run(); }).detach();
    }

    [[noreturn]] void run()
    {
        std::unique_lock lock(m_mutex);
        while (true) {
            m_wake.wait(lock, [this] { return !m_queue.empty(); });
            std::deque<std::pair<void (*)(void*), void*>> batch;
            batch.swap(m_queue);
            lock.unlock();
            for (const auto& [free, pixels] : batch)
                free(pixels);
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::pair<void (*)(void*), void*>> m_queue;
};

void releasePixelsElsewhere(void* pixels)
{
    PixelReleaser::instance().release([](void* block) { std::free(block); }, pixels);
}

// From this size up a picture's pixels are freed by the releaser (see PixelReleaser).
constexpr qsizetype kReleasedElsewhereBytes = 256 * 1024;

// An empty picture of `size` and `format` whose pixels the releaser frees, to decode into.
QImage imageReleasedElsewhere(QSize size, QImage::Format format)
{
    const qsizetype bytesPerLine = ((qsizetype(size.width()) * QImage::toPixelFormat(format).bitsPerPixel() + 31) / 32) * 4;
    const qsizetype bytes = bytesPerLine * size.height();
    if (size.isEmpty() || bytes < kReleasedElsewhereBytes)
        return {};
    auto* pixels = static_cast<uchar*>(std::malloc(size_t(bytes)));
    if (!pixels)
        return {};
    return QImage(pixels, size.width(), size.height(), bytesPerLine, format, &releasePixelsElsewhere, pixels);
}

// `image` with its pixels freed by the releaser, unless it is small or already in such a buffer
// (`decodedInto`, the buffer it was decoded into, when the decoder kept it). The decoder's own
// picture is kept as it is, wrapped rather than copied: a copy would hold the picture twice over
// while it is made (a scaled page is already a second picture beside the larger one it was
// scaled from) and cost the decoding thread a pass over every pixel.
QImage releasedElsewhere(QImage image, const uchar* decodedInto)
{
    if ((decodedInto && image.constBits() == decodedInto) || image.sizeInBytes() < kReleasedElsewhereBytes)
        return image;
    // The only holder of its pixels, so bits() hands them over without a copy; the wrapper's
    // cleanup lets go of the holder on the releaser's thread.
    auto* holder = new QImage(std::move(image));
    QImage wrapped(holder->bits(), holder->width(), holder->height(), holder->bytesPerLine(), holder->format(),
        [](void* held) { PixelReleaser::instance().release([](void* last) { delete static_cast<QImage*>(last); }, held); },
        holder);
    wrapped.setColorSpace(holder->colorSpace());
    wrapped.setDevicePixelRatio(holder->devicePixelRatio());
    return wrapped;
}

// Raster formats the service and a picked avatar use. Vector and container formats (svg, ico,
// tiff) are left out: their cost is not bounded by the header's size.
bool isAllowedFormat(const QByteArray& format)
{
    static const QByteArray allowed[] = { "png", "jpeg", "jpg", "gif", "bmp", "webp" };
    return std::find(std::begin(allowed), std::end(allowed), format.toLower()) != std::end(allowed);
}

} // namespace

QSize decodeSizeFor(QSize original, QSize box)
{
    if (original.isEmpty())
        return original;
    const int boxWidth = std::max(box.width(), 0);
    const int boxHeight = std::max(box.height(), 0);
    if (boxWidth == 0 && boxHeight == 0)
        return original;

    const double sx = boxWidth > 0 ? double(boxWidth) / original.width() : 0.0;
    const double sy = boxHeight > 0 ? double(boxHeight) / original.height() : 0.0;
    const double scale = std::min(1.0, std::max(sx, sy));
    if (scale >= 1.0)
        return original;
    // A side the scale was taken from comes out at the box's own size: 900 × (390 / 900) is
    // 390.00000000000006 in doubles, and rounding that up would decode a picture one pixel wider
    // than the place it is shown in.
    constexpr double slack = 1e-6;
    return QSize(std::max(1, int(std::ceil(original.width() * scale - slack))),
                 std::max(1, int(std::ceil(original.height() * scale - slack))));
}

ImageDecodeResult decodeImage(const QByteArray& bytes, QSize box, const ImageLimits& limits)
{
    ImageDecodeResult result;
    if (bytes.isEmpty()) {
        result.error = ImageDecodeError::Unreadable;
        return result;
    }

    QByteArray data = bytes; // shares, no copy
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);

    const QByteArray format = reader.format();
    if (format.isEmpty()) {
        result.error = ImageDecodeError::Unreadable;
        return result;
    }
    if (!isAllowedFormat(format)) {
        result.error = ImageDecodeError::UnsupportedFormat;
        return result;
    }

    const QSize header = reader.size();
    result.headerSize = header;
    if (!header.isValid() || header.isEmpty()) {
        result.error = ImageDecodeError::Unreadable;
        return result;
    }
    if (header.width() > limits.maxSide || header.height() > limits.maxSide
        || qint64(header.width()) * header.height() > limits.maxPixels) {
        result.error = ImageDecodeError::TooLarge;
        return result;
    }

    // A GIF's codes are at most 12 bits and each stands for at most 4,096 pixels, so a byte of
    // the body holds fewer than 4,096 of them (about 2,731 at best). One claiming more is cut
    // short, and Qt's reader fills the rest of the frame and hands it back whole: forty bytes
    // would cost 144 MB and seconds of decoding.
    if (format == "gif" && qint64(header.width()) * header.height() > qint64(bytes.size()) * 4096) {
        result.error = ImageDecodeError::Corrupt;
        return result;
    }

    // The scaled size applies before the orientation is corrected, so a quarter-turned picture
    // measures the box the other way round.
    const bool quarterTurn = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const QSize orientedBox = quarterTurn ? box.transposed() : box;
    const QSize target = decodeSizeFor(header, orientedBox);
    if (target != header)
        reader.setScaledSize(target);

    // The header is not the whole truth for every format (a GIF's screen can be larger than the
    // frame its header reports): a picture that comes out larger than its header said is refused.
    // What the reader may allocate meanwhile is the process's one limit, set at start-up
    // (imageAllocationLimitMegabytes): a limit set here would hold for every decode on every
    // thread, not for this one.
    // A JPEG decoded at its own size is written straight into a buffer the releaser frees: colour
    // JPEGs come out as 32-bit RGB. Any other picture (a scaled JPEG is decoded larger first) is
    // handed to the releaser afterwards, when it is large (see releasedElsewhere).
    const bool decodedAsIs = (format == "jpeg" || format == "jpg") && target == header;
    QImage image = decodedAsIs ? imageReleasedElsewhere(target, QImage::Format_RGB32) : QImage();
    // Only its address is kept: a second reference would make the decoder copy it.
    const uchar* decodedInto = image.isNull() ? nullptr : image.constBits();
    if (!reader.read(&image) || image.isNull()) {
        result.error = ImageDecodeError::Corrupt;
        return result;
    }
    if (qint64(image.width()) * image.height() > qint64(header.width()) * header.height()) {
        result.error = ImageDecodeError::Corrupt;
        return result;
    }
    // Palette pictures draw slowly and upload as a converted copy anyway.
    if (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono
        || image.format() == QImage::Format_MonoLSB)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                              : QImage::Format_RGB32);
    result.image = releasedElsewhere(std::move(image), decodedInto);
    return result;
}

} // namespace morvi
