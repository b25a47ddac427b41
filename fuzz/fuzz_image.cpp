// Arbitrary bytes through the image path as the loader runs it: a body over the loader's
// download cap is dropped unread, anything else goes through the header checks and the decoding
// under the loader's pixel limits. The first four bytes are the display box (two little-endian
// 16-bit sides, each modulo 4096; 0 leaves that side free); the rest is the downloaded body. A
// refusal is the expected answer to bad input; a crash, a sanitizer report or a broken invariant
// is a finding.

#include "MorviUI/ImageDecoder.h"
#include "MorviUI/ImageLoader.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

using namespace morvi;

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

bool withinLimits(QSize size, const ImageLimits& limits)
{
    return size.width() <= limits.maxSide && size.height() <= limits.maxSide
        && qint64(size.width()) * size.height() <= limits.maxPixels;
}

void checkDecodeSize(QSize original, QSize box)
{
    const QSize target = decodeSizeFor(original, box);
    if (original.isEmpty()) {
        check(target == original);
        return;
    }
    // Never larger than the original, never empty, and covering the box where it can.
    check(target.width() >= 1 && target.height() >= 1);
    check(target.width() <= original.width() && target.height() <= original.height());
    if (target != original)
        check((box.width() > 0 && target.width() >= box.width()) || (box.height() > 0 && target.height() >= box.height()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Image format plugins are found through the application's library paths.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const QSize box((data[0] | data[1] << 8) % 4096, (data[2] | data[3] << 8) % 4096);
    const QByteArray body(reinterpret_cast<const char*>(data + 4), qsizetype(size - 4));
    const ImageLoader::Options options;
    if (body.size() > options.maxDownloadBytes)
        return 0;

    const ImageDecodeResult result = decodeImage(body, box, options.limits);
    switch (result.error) {
    case ImageDecodeError::None: {
        check(!result.image.isNull());
        check(result.headerSize.isValid() && withinLimits(result.headerSize, options.limits));
        // Scaling only ever shrinks, so the picture costs no more than its header allowed.
        const QSize decoded = result.image.size();
        check(qint64(decoded.width()) * decoded.height()
            <= qint64(result.headerSize.width()) * result.headerSize.height());
        check(std::max(decoded.width(), decoded.height())
            <= std::max(result.headerSize.width(), result.headerSize.height()));
        check(result.image.format() != QImage::Format_Indexed8 && result.image.format() != QImage::Format_Mono
            && result.image.format() != QImage::Format_MonoLSB);
        checkDecodeSize(result.headerSize, box);
        break;
    }
    case ImageDecodeError::TooLarge:
        // Refused from the header alone.
        check(result.image.isNull() && !withinLimits(result.headerSize, options.limits));
        break;
    case ImageDecodeError::Unreadable:
    case ImageDecodeError::UnsupportedFormat:
    case ImageDecodeError::Corrupt:
        check(result.image.isNull());
        break;
    }
    return 0;
}
