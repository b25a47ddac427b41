#pragma once

// Turning downloaded or picked bytes into a picture at the size it is shown. Safe to call from any
// thread: it touches nothing but its arguments.

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>

namespace morvi {

/// What a picture may cost before a single pixel is decoded. The header's size is checked
/// against these first, so a tiny file that claims a gigapixel never allocates.
struct ImageLimits {
    qint64 maxPixels = 40'000'000; // a long reader strip fits, a decompression bomb does not
    int maxSide = 32'767;          // larger than any texture; QImage refuses more anyway
};

/// What Qt's image readers may allocate for one picture, in megabytes: the largest picture the
/// limits let through, at up to 16 bits a channel. It is one setting for the whole process
/// (QImageReader::setAllocationLimit), so the app sets it once at start-up and nothing else
/// touches it; each decode is bounded by its own header check and scaled read instead.
inline constexpr int imageAllocationLimitMegabytes = int((ImageLimits {}.maxPixels * 8) >> 20) + 1;

enum class ImageDecodeError {
    None,
    Unreadable,        // no header we can read, or not a picture at all
    UnsupportedFormat, // a format we do not decode from untrusted input (vector, icon, ...)
    TooLarge,          // the header's size exceeds the limits; nothing was decoded
    Corrupt,           // the header was fine but the pixel data was not
};

struct ImageDecodeResult {
    QImage image;
    ImageDecodeError error = ImageDecodeError::None;
    QSize headerSize; // as the header states it, before any scaling
    // The whole picture at the size asked for. With `tiled`, it is larger than the side a picture
    // may have in one piece and nothing was decoded: its parts are asked for one by one.
    QSize size;
    bool tiled = false;

    bool ok() const { return error == ImageDecodeError::None; }
};

/// The size to decode an `original` picture at so that it covers `box` while keeping its aspect
/// ratio. A box side of 0 or less leaves that side free; an empty box means full size. Never
/// larger than the original: enlarging costs memory and gains nothing. The side the scale comes
/// from is exactly the box's; the other is rounded up to whole pixels.
QSize decodeSizeFor(QSize original, QSize box);

/// What part of a picture a decode is for.
struct ImagePart {
    /// In the pixels of the picture decoded to cover the box; empty: the whole picture.
    QRect region;
    /// A whole picture larger than this on either side (at the size asked for) is not decoded:
    /// the result says `tiled`, with its size, for its parts to be asked for. 0: no such limit.
    int tiledAbove = 0;

    bool operator==(const ImagePart&) const = default;
};

/// Decodes `bytes` scaled to cover `box` (see decodeSizeFor), honouring the file's orientation;
/// only `part.region` of it when one is given. A JPEG decodes a region without ever holding the
/// rest of the picture (its reader stops below the region and keeps no row above it); a format
/// whose reader cannot clip (PNG, GIF, WebP) is decoded whole for a moment and the region copied
/// out of it.
ImageDecodeResult decodeImage(const QByteArray& bytes, QSize box, const ImageLimits& limits = {}, ImagePart part = {});

/// The memory the decoder keeps between decodes for a JPEG's reduced first step (a few
/// megabytes at most), and giving it back to the system: the app does so when it pauses.
qint64 keptDecodeBytes();
void releaseKeptDecodeMemory();

} // namespace morvi
