#include "MorviUI/ImageDecoder.h"
#include "support/PictureDifference.h"
#include "support/QtWarnings.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QImageReader>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <thread>
#include <vector>

using namespace morvi;
using morvi::test::meanDifference;

namespace {

QByteArray encode(const QImage& image, const char* format,
                  QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setTransformation(transformation);
    writer.write(image);
    return bytes;
}

QByteArray picture(QSize size, const char* format = "png",
                   QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return encode(image, format, transformation);
}

quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    chunk += type + data;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crc32(type + data), crc.data());
    return chunk + crc;
}

// A well-formed PNG header claiming `size`, followed by `pixelData` as its only data chunk.
QByteArray pngClaiming(QSize size, const QByteArray& pixelData)
{
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(size.width()), header.data());
    qToBigEndian<quint32>(quint32(size.height()), header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 2; // truecolour
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", pixelData)
        + pngChunk("IEND", {});
}

struct SizeCase {
    const char* name;
    QSize original;
    QSize box;
    QSize expected;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class DecodeSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(DecodeSizeTest, CoversTheBoxKeepingTheAspectRatio)
{
    EXPECT_EQ(decodeSizeFor(GetParam().original, GetParam().box), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DecodeSizeTest,
    ::testing::Values(
        SizeCase { "no box: full size", { 200, 300 }, {}, { 200, 300 } },
        SizeCase { "square box covers the portrait", { 200, 300 }, { 100, 100 }, { 100, 150 } },
        SizeCase { "card cover box", { 600, 900 }, { 240, 340 }, { 240, 360 } },
        SizeCase { "width only", { 200, 300 }, { 50, 0 }, { 50, 75 } },
        SizeCase { "height only", { 200, 300 }, { 0, 60 }, { 40, 60 } },
        SizeCase { "never enlarged", { 200, 300 }, { 400, 400 }, { 200, 300 } },
        SizeCase { "one side needs the full size", { 200, 300 }, { 200, 10 }, { 200, 300 } },
        SizeCase { "a sliver stays at least a pixel", { 10000, 1 }, { 10, 0 }, { 10, 1 } },
        SizeCase { "the box's side exactly, where doubles round past it", { 543, 1200 }, { 390, 0 }, { 390, 862 } }),
    [](const auto& info) { return std::to_string(info.index); });

struct DecodeCase {
    const char* name;
    QByteArray bytes;
    QSize box;
    ImageLimits limits;
    ImageDecodeError error;
    QSize imageSize; // when it decodes
    const char* warns = nullptr; // what Qt's decoder says of pixels it cannot read
};

TEST(ImageDecoderTest, DecodesWithinLimitsAndRefusesTheRestFromTheHeader)
{
    const ImageLimits defaults;
    ImageLimits oneMegapixel;
    oneMegapixel.maxPixels = 1'000'000;
    ImageLimits narrow;
    narrow.maxSide = 1000;

    QImage wide(QSize(200, 100), QImage::Format_RGB32);
    wide.fill(Qt::yellow);
    QImage deep(QSize(600, 600), QImage::Format_RGBA64);
    deep.fill(Qt::blue);
    // The GIF's header reports its one frame, 50 x 512 (placed 256 rows down); its logical
    // screen, which the decoder allocates, is 12288 rows tall.
    const QByteArray gifScreenOutgrowsFrame = QByteArray::fromBase64("R0lGODlhAAAAMIAAAAAAAP///yH5BAEAAAAALAAAAAEyAAABAAACAkQBADs=");
    // 35 bytes claiming a 6000 x 6000 frame, within the pixel cap: far more than its codes can
    // fill.
    const QByteArray gifClaimsMoreThanItsBytes = QByteArray::fromBase64("R0lGODlhcBdwF4AAAAAAAP///ywAAAAAcBdwFwACAkQBADs=");

    const DecodeCase cases[] = {
        { "png at the box", picture({ 400, 200 }), { 100, 100 }, defaults, ImageDecodeError::None, { 200, 100 } },
        { "jpeg at full size", picture({ 64, 48 }, "jpeg"), {}, defaults, ImageDecodeError::None, { 64, 48 } },
        { "turned jpeg measures the box upright",
          encode(wide, "jpeg", QImageIOHandler::TransformationRotate90), { 50, 0 }, defaults,
          ImageDecodeError::None, { 50, 100 } },
        { "gigapixel claim with no pixels", pngClaiming({ 60000, 60000 }, "x"), { 100, 100 }, defaults,
          ImageDecodeError::TooLarge, {} },
        { "real picture over the pixel cap", picture({ 1001, 1000 }), { 10, 10 }, oneMegapixel,
          ImageDecodeError::TooLarge, {} },
        { "real picture over the side cap", picture({ 1001, 10 }), {}, narrow, ImageDecodeError::TooLarge, {} },
        { "sixteen bits a channel", encode(deep, "png"), {}, defaults, ImageDecodeError::None, { 600, 600 } },
        { "gif whose screen outgrows what its header says", gifScreenOutgrowsFrame, {}, defaults,
          ImageDecodeError::Corrupt, {} },
        { "gif claiming more pixels than its bytes can hold", gifClaimsMoreThanItsBytes, { 64, 64 }, defaults,
          ImageDecodeError::Corrupt, {} },
        { "good header, garbage pixels", pngClaiming({ 20, 20 }, QByteArray(64, '\x5a')), {}, defaults,
          ImageDecodeError::Corrupt, {} },
        { "empty", QByteArray(), {}, defaults, ImageDecodeError::Unreadable, {} },
        { "text", QByteArray("<html>not a picture</html>"), {}, defaults, ImageDecodeError::Unreadable, {} },
        { "vector picture",
          QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"></svg>"), {}, defaults,
          ImageDecodeError::UnsupportedFormat, {} },
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.warns)
            test::expectQtWarning(QString::fromLatin1(c.warns));
        const ImageDecodeResult result = decodeImage(c.bytes, c.box, c.limits);
        EXPECT_EQ(result.error, c.error);
        if (c.error == ImageDecodeError::None)
            EXPECT_EQ(result.image.size(), c.imageSize);
        else
            EXPECT_TRUE(result.image.isNull());
    }
    EXPECT_EQ(decodeImage(pngClaiming({ 60000, 60000 }, "x"), {}).headerSize, QSize(60000, 60000))
        << "refused from the header it read";

    // A page-sized picture scaled on the way keeps its pixels once its buffer goes to the thread
    // that frees it, and lets go of them there when dropped.
    {
        QImage page = decodeImage(picture({ 1600, 1200 }), { 800, 0 }).image;
        ASSERT_EQ(page.size(), QSize(800, 600));
        EXPECT_EQ(page.pixelColor(400, 300), QColor(Qt::darkCyan));
        QImage kept = page.copy(0, 0, 1, 1);
        page = QImage();
        EXPECT_EQ(kept.pixelColor(0, 0), QColor(Qt::darkCyan));
    }
}

// A JPEG is decoded into memory the decoder maps itself, and one shown smaller than it is goes
// through a reduced decode in a block the decoder keeps for the next one: what comes out is what
// Qt's own read gives, pixel for pixel, and a picture already handed out is never written over by
// a later decode, on this thread or another.
TEST(ImageDecoderTest, AJpegComesOutAsQtsOwnReadGivesIt)
{
    const auto page = [](QSize size, int seed, QImage::Format format = QImage::Format_RGB32) {
        QImage image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < size.width(); ++x)
                line[x] = qRgb((x * 7 + seed) % 256, (y * 3 + seed) % 256, ((x ^ y) + seed) % 256);
        }
        return image.convertToFormat(format);
    };
    const auto qtsOwn = [](const QByteArray& bytes, QSize size) {
        QByteArray data = bytes;
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setAutoTransform(true);
        reader.setScaledSize(size);
        return reader.read();
    };
    // Stored on its side, with the EXIF orientation that turns it a quarter clockwise to be shown
    // (Qt's writer turns the pixels themselves instead).
    const auto turnedByExif = [](QByteArray jpeg) {
        const QByteArray exif = QByteArray::fromHex("ffe10022" "457869660000" "49492a0008000000" "0100"
                                                    "120103000100000006000000" "00000000");
        return jpeg.insert(2, exif);
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        QSize box;
        QSize size; // as shown; read with the file's orientation undone
        QSize raw;  // as Qt's reader is asked for it, before the orientation
    };
    const Case cases[] = {
        { "a page at a phone's width", encode(page({ 720, 2600 }, 1), "jpeg"), { 390, 0 }, { 390, 1409 }, { 390, 1409 } },
        { "a page by its height", encode(page({ 720, 2600 }, 2), "jpeg"), { 0, 1000 }, { 277, 1000 }, { 277, 1000 } },
        { "an exact eighth", encode(page({ 800, 1600 }, 3), "jpeg"), { 400, 0 }, { 400, 800 }, { 400, 800 } },
        { "a page stored on its side", turnedByExif(encode(page({ 2600, 720 }, 4), "jpeg")), { 390, 0 }, { 390, 1409 },
          { 1409, 390 } },
        { "a grey page", encode(page({ 720, 2600 }, 5, QImage::Format_Grayscale8), "jpeg"), { 390, 0 }, { 390, 1409 },
          { 390, 1409 } },
        { "a small picture", encode(page({ 200, 150 }, 6), "jpeg"), { 90, 0 }, { 90, 68 }, { 90, 68 } },
        { "a page at its own size", encode(page({ 720, 2600 }, 7), "jpeg"), {}, { 720, 2600 }, { 720, 2600 } },
        { "a page just over a large memory page", encode(page({ 1025, 1025 }, 8), "jpeg"), {}, { 1025, 1025 }, { 1025, 1025 } },
    };
    std::vector<QImage> firsts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage expected = qtsOwn(c.bytes, c.raw);
        ASSERT_EQ(expected.size(), c.size);
        const QImage decoded = decodeImage(c.bytes, c.box).image;
        EXPECT_EQ(decoded.size(), c.size);
        EXPECT_EQ(decoded.format(), expected.format());
        EXPECT_TRUE(decoded == expected) << "not the pixels of Qt's own scaled read";
        firsts.push_back(decoded);
    }
    // Every picture handed out above is still itself after every later decode.
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_TRUE(firsts[i] == qtsOwn(cases[i].bytes, cases[i].raw)) << "written over by a later decode";
    }

    // Decoding threads at once, as the loader's are: each picture its own.
    const QByteArray pages[] = { cases[0].bytes, cases[1].bytes };
    const QImage expected[] = { qtsOwn(pages[0], { 390, 1409 }), qtsOwn(pages[1], { 390, 1409 }) };
    std::atomic<int> wrong = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 6; ++round) {
                const int which = (t + round) % 2;
                if (!(decodeImage(pages[which], { 390, 0 }).image == expected[which]))
                    ++wrong;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace

namespace {

// Gradients across a grid of dark lines, so a region taken from the wrong place, or scaled from
// the wrong source pixels, shows.
QImage detailed(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const bool grid = x % 37 < 2 || y % 41 < 2;
            line[x] = grid ? qRgb(20, 20, 60) : qRgb(x * 255 / size.width(), y * 255 / size.height(), 200);
        }
    }
    return image;
}

struct RegionCase {
    const char* name;
    const char* format;
    QSize box; // empty: the picture's own size
    QRect region;
};

void PrintTo(const RegionCase& c, std::ostream* out)
{
    *out << c.name;
}

class DecodeRegionTest : public ::testing::TestWithParam<RegionCase> {};

} // namespace

// A region of a picture, decoded alone, is that region of the whole picture at the same size:
// from the same place, of the same size, with the same pixels (scaled smoothly from the source's
// own, where the picture is shown smaller: the whole JPEG's cheap reduced decode differs a little).
TEST_P(DecodeRegionTest, IsThatRegionOfTheWholePicture)
{
    const RegionCase& c = GetParam();
    const QByteArray bytes = encode(detailed({ 300, 5000 }), c.format);
    const ImageDecodeResult whole = decodeImage(bytes, c.box);
    ASSERT_TRUE(whole.ok());
    const ImageDecodeResult part = decodeImage(bytes, c.box, {}, ImagePart { c.region, 0 });
    ASSERT_TRUE(part.ok());
    ASSERT_EQ(part.image.size(), c.region.size());
    EXPECT_EQ(part.size, whole.image.size()) << "the whole picture's size, as asked for";
    const QImage expected = QImage::fromData(bytes)
                                .scaled(whole.image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .copy(c.region)
                                .convertToFormat(QImage::Format_RGB32);
    EXPECT_LT(meanDifference(part.image.convertToFormat(QImage::Format_RGB32), expected), c.box == QSize() ? 0.5 : 3.0);
}

INSTANTIATE_TEST_SUITE_P(Regions, DecodeRegionTest,
    ::testing::Values(RegionCase { "jpegTopBand", "jpeg", {}, QRect(0, 0, 300, 2048) },
        RegionCase { "jpegBandFarDown", "jpeg", {}, QRect(0, 4096, 300, 904) },
        RegionCase { "jpegTileInTheMiddle", "jpeg", {}, QRect(100, 1000, 150, 777) },
        RegionCase { "jpegScaledBand", "jpeg", QSize(150, 0), QRect(0, 1200, 150, 1000) },
        RegionCase { "pngBandFarDown", "png", {}, QRect(0, 3000, 300, 2000) },
        RegionCase { "pngScaledBand", "png", QSize(150, 0), QRect(0, 1000, 150, 500) }),
    [](const ::testing::TestParamInfo<RegionCase>& info) { return std::string(info.param.name); });

// A whole picture larger than may be shown in one piece is not decoded: its size comes back for
// its parts to be asked for. One within it decodes as ever.
TEST(ImageDecoderTest, AWholePictureTooLargeForOnePieceComesBackAsItsSizeAlone)
{
    const QByteArray tall = picture({ 720, 9000 }, "jpeg");
    const ImageDecodeResult tiled = decodeImage(tall, {}, {}, ImagePart { {}, 8192 });
    ASSERT_TRUE(tiled.ok());
    EXPECT_TRUE(tiled.tiled);
    EXPECT_TRUE(tiled.image.isNull());
    EXPECT_EQ(tiled.size, QSize(720, 9000));
    // Shown smaller, it fits.
    const ImageDecodeResult fitted = decodeImage(tall, { 360, 0 }, {}, ImagePart { {}, 8192 });
    ASSERT_TRUE(fitted.ok());
    EXPECT_FALSE(fitted.tiled);
    EXPECT_EQ(fitted.image.size(), QSize(360, 4500));
    // Only JPEG's reader decodes a region without the rest of the picture; the others read it
    // whole for a moment (which is why the service's pages are JPEGs).
    for (const auto& [format, clips] : { std::pair("jpeg", true), std::pair("png", false) }) {
        QByteArray bytes = picture({ 64, 64 }, format);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_EQ(QImageReader(&buffer).supportsOption(QImageIOHandler::ClipRect), clips) << format;
    }
}
