#include "MorviUI/ImageDecoder.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageIOHandler>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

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

// A block of memory for pixels, mapped with every page of it in place. Memory fresh from the
// system comes one page at a time, each on first touch, as a decoder writes into it: a page of a
// comic is two thousand pages of memory and as many round trips into the kernel, which on a
// virtual machine cost more than the decode itself (20 ms for a 720 × 2600 page where the decode
// takes 3). Asked for all at once, they come in one go.
struct PixelBlock {
    uchar* data = nullptr;
    size_t capacity = 0;

    explicit operator bool() const { return data != nullptr; }
};

// The system's large pages, where it has them: a page of a comic at its own size is a handful of
// them instead of thousands of small ones. Only whole large pages inside the block are asked for,
// so the block holds no more memory than its pixels.
constexpr size_t kLargePage = 2 * 1024 * 1024;

PixelBlock mapPixelBlock(size_t bytes)
{
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t capacity = (bytes + page - 1) / page * page;
    if (capacity < 2 * kLargePage) {
        void* data = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (data == MAP_FAILED)
            return {};
        return { static_cast<uchar*>(data), capacity };
    }
    // Mapped a large page longer, then trimmed to start on a large page's boundary.
    void* mapped = mmap(nullptr, capacity + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return {};
    auto* raw = static_cast<uchar*>(mapped);
    auto* data = reinterpret_cast<uchar*>((reinterpret_cast<uintptr_t>(raw) + kLargePage - 1) & ~uintptr_t(kLargePage - 1));
    if (data > raw)
        munmap(raw, size_t(data - raw));
    if (uchar* end = raw + capacity + kLargePage; end > data + capacity)
        munmap(data + capacity, size_t(end - (data + capacity)));
    madvise(data, capacity, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    // Kernels before 5.14 refuse it: the pages then come as they are first written to.
    madvise(data, capacity, MADV_POPULATE_WRITE);
#endif
    return { data, capacity };
}

void unmapPixelBlock(PixelBlock block)
{
    if (block)
        munmap(block.data, block.capacity);
}

void releaseBlockElsewhere(void* block)
{
    PixelReleaser::instance().release(
        [](void* held) {
            auto* mapped = static_cast<PixelBlock*>(held);
            unmapPixelBlock(*mapped);
            delete mapped;
        },
        block);
}

// From this size up a picture's pixels are freed by the releaser (see PixelReleaser).
constexpr qsizetype kReleasedElsewhereBytes = 256 * 1024;

qsizetype bytesPerLineFor(QSize size, QImage::Format format)
{
    return ((qsizetype(size.width()) * QImage::toPixelFormat(format).bitsPerPixel() + 31) / 32) * 4;
}

// An empty picture of `size` and `format` whose pixels the releaser frees, to decode into.
QImage imageReleasedElsewhere(QSize size, QImage::Format format)
{
    const qsizetype bytesPerLine = bytesPerLineFor(size, format);
    const qsizetype bytes = bytesPerLine * size.height();
    if (size.isEmpty() || bytes < kReleasedElsewhereBytes)
        return {};
    const PixelBlock block = mapPixelBlock(size_t(bytes));
    if (!block)
        return {};
    return QImage(block.data, size.width(), size.height(), bytesPerLine, format, &releaseBlockElsewhere, new PixelBlock(block));
}

// A JPEG shown smaller than it is comes out of the decoder in two steps: decoded at the nearest
// eighth of its size at or above the one asked for (libjpeg's own cheap reduction), then scaled
// down smoothly to that size. The first picture is thrown away at once, so its memory is kept
// for the next one rather than mapped afresh for every page. One block is kept, no larger than
// a page's reduced decode at a phone's width usually is; a second decode running meanwhile maps
// its own.
constexpr size_t kSpareBlockBytes = 8 * 1024 * 1024;

class SpareBlock {
public:
    static PixelBlock take(size_t bytes)
    {
        {
            std::lock_guard lock(mutex());
            PixelBlock& kept = spare();
            if (kept && kept.capacity >= bytes)
                return std::exchange(kept, {});
        }
        return mapPixelBlock(bytes);
    }

    static size_t keptBytes()
    {
        std::lock_guard lock(mutex());
        return spare().capacity;
    }

    static void release()
    {
        PixelBlock kept;
        {
            std::lock_guard lock(mutex());
            kept = std::exchange(spare(), {});
        }
        unmapPixelBlock(kept);
    }

    static void giveBack(PixelBlock block)
    {
        if (!block)
            return;
        if (block.capacity <= kSpareBlockBytes) {
            std::lock_guard lock(mutex());
            PixelBlock& kept = spare();
            // The larger of the two fits more pages.
            if (!kept || kept.capacity < block.capacity)
                std::swap(kept, block);
        }
        unmapPixelBlock(block);
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static PixelBlock& spare()
    {
        static PixelBlock block;
        return block;
    }
};

// The size libjpeg decodes a `header`-sized JPEG at when Qt's reader is asked for `target`: the
// smallest eighth (1/8 to 8/8) that is not smaller than the target on both sides.
QSize jpegReducedSize(QSize header, QSize target)
{
    const double factor = std::min(double(header.width()) / target.width(), double(header.height()) / target.height());
    const int eighths = std::clamp(int(std::ceil(8 / factor)), 1, 8);
    return QSize(int((qint64(header.width()) * eighths + 7) / 8), int((qint64(header.height()) * eighths + 7) / 8));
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

QImage withoutPalette(QImage image)
{
    // Palette pictures draw slowly and upload as a converted copy anyway.
    if (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono
        || image.format() == QImage::Format_MonoLSB)
        return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return image;
}

// `region` of the picture `reader` reads, decoded to `target` (before its orientation is
// applied; the region is in the picture as shown). A reader that clips (JPEG) reads the rows
// under the region alone, scaled from the source's pixels under it when the picture is shown
// smaller than it is; any other decodes the whole picture, and the region is copied out of it.
// Either holds at most the region's source pixels beside the region (or, for the others, the
// whole picture for a moment).
ImageDecodeResult decodeRegion(QImageReader& reader, QSize target, QRect region, ImageDecodeResult result)
{
    if (region.isEmpty()) {
        result.error = ImageDecodeError::Corrupt;
        return result;
    }
    const QSize header = result.headerSize;
    QImage image;
    bool read = false;
    if (reader.transformation() == QImageIOHandler::TransformationNone && reader.supportsOption(QImageIOHandler::ClipRect)) {
        if (target == header) {
            reader.setClipRect(region);
            read = reader.read(&image);
        } else {
            const double sx = double(header.width()) / target.width();
            const double sy = double(header.height()) / target.height();
            const QRect source = QRectF(region.x() * sx, region.y() * sy, region.width() * sx, region.height() * sy)
                                     .toAlignedRect()
                                     .intersected(QRect(QPoint(0, 0), header));
            reader.setClipRect(source);
            // The band of source rows at the picture's shown scale, and the region's own pixels
            // out of it: scaled here as a whole picture is, not by the reader's own clipped scale.
            QImage band;
            read = reader.read(&band);
            if (read) {
                const QImage scaled = band.scaled(int(std::ceil(source.width() / sx)), int(std::ceil(source.height() / sy)),
                    Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                const QPoint offset(int(std::lround(region.x() - source.x() / sx)), int(std::lround(region.y() - source.y() / sy)));
                image = scaled.copy(QRect(offset, region.size()));
            }
        }
    } else {
        if (target != header)
            reader.setScaledSize(target);
        QImage whole;
        read = reader.read(&whole);
        if (read)
            image = whole.copy(region);
    }
    if (!read || image.isNull()) {
        result.error = ImageDecodeError::Corrupt;
        return result;
    }
    // A scaled region is made from whole source pixels around it: a pixel more or less.
    if (image.size() != region.size())
        image = image.scaled(region.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    result.image = releasedElsewhere(withoutPalette(std::move(image)), nullptr);
    return result;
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

qint64 keptDecodeBytes()
{
    return qint64(SpareBlock::keptBytes());
}

void releaseKeptDecodeMemory()
{
    SpareBlock::release();
}

ImageDecodeResult decodeImage(const QByteArray& bytes, QSize box, const ImageLimits& limits, ImagePart part)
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
    const QSize shown = quarterTurn ? target.transposed() : target;
    result.size = shown;
    if (part.region.isEmpty() && part.tiledAbove > 0
        && (shown.width() > part.tiledAbove || shown.height() > part.tiledAbove)) {
        result.tiled = true;
        return result;
    }
    if (!part.region.isEmpty())
        return decodeRegion(reader, target, part.region.intersected(QRect(QPoint(0, 0), shown)), std::move(result));
    if (target != header)
        reader.setScaledSize(target);

    // The header is not the whole truth for every format (a GIF's screen can be larger than the
    // frame its header reports): a picture that comes out larger than its header said is refused.
    // What the reader may allocate meanwhile is the process's one limit, set at start-up
    // (imageAllocationLimitMegabytes): a limit set here would hold for every decode on every
    // thread, not for this one.
    // A JPEG decoded at its own size (or at an exact eighth of it) is written straight into a
    // buffer the releaser frees: colour JPEGs come out as 32-bit RGB. A JPEG shown smaller than
    // that is decoded into the spare block first (see SpareBlock). Any other picture is handed to
    // the releaser afterwards, when it is large (see releasedElsewhere).
    const bool isJpeg = format == "jpeg" || format == "jpg";
    const QSize reduced = isJpeg && target != header ? jpegReducedSize(header, target) : QSize();
    const bool decodedAsIs = isJpeg && (target == header || reduced == target);
    PixelBlock scratch;
    QImage image;
    if (decodedAsIs) {
        image = imageReleasedElsewhere(target, QImage::Format_RGB32);
    } else if (reduced.isValid()) {
        const qsizetype bytesPerLine = bytesPerLineFor(reduced, QImage::Format_RGB32);
        if (bytesPerLine * reduced.height() >= kReleasedElsewhereBytes)
            scratch = SpareBlock::take(size_t(bytesPerLine * reduced.height()));
        if (scratch)
            image = QImage(scratch.data, reduced.width(), reduced.height(), bytesPerLine, QImage::Format_RGB32);
    }
    // Only its address is kept: a second reference would make the decoder copy it.
    const uchar* decodedInto = decodedAsIs && !image.isNull() ? image.constBits() : nullptr;
    const bool read = reader.read(&image);
    // The reader scaled the reduced decode into a picture of its own; the block is free again.
    // Should it have left the picture in the block, the picture is copied out of it.
    if (scratch) {
        if (image.constBits() == scratch.data)
            image = read ? image.copy() : QImage();
        SpareBlock::giveBack(scratch);
    }
    if (!read || image.isNull()) {
        result.error = ImageDecodeError::Corrupt;
        return result;
    }
    if (qint64(image.width()) * image.height() > qint64(header.width()) * header.height()) {
        result.error = ImageDecodeError::Corrupt;
        return result;
    }
    result.image = releasedElsewhere(withoutPalette(std::move(image)), decodedInto);
    return result;
}

} // namespace morvi
