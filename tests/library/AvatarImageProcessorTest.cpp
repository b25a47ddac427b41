#include "Morvi_Comic/Library/AvatarImageProcessor.h"
#include "Morvi_Comic/Library/BioLimit.h"
#include "MorviUI/ImageDecoder.h"
#include "support/Await.h"
#include "support/QtWarnings.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

using namespace morvi;

namespace {

QByteArray encode(const QImage& image, const char* format, int quality = -1)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return out;
}

QImage decode(const QByteArray& bytes)
{
    QImage image;
    image.loadFromData(bytes);
    return image;
}

const AvatarUploadPayload& payloadOf(const AvatarResult& result)
{
    static const AvatarUploadPayload none;
    const auto* payload = std::get_if<AvatarUploadPayload>(&result);
    EXPECT_NE(payload, nullptr) << "preparation failed";
    return payload ? *payload : none;
}

// Opaque picture in three horizontal bands (red, green, blue), each a third of the height, so
// which part of it survived the crop shows in the result's colours.
QImage bands(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width, height / 3, Qt::red);
    painter.fillRect(0, height / 3, width, height - 2 * (height / 3), Qt::green);
    painter.fillRect(0, height - height / 3, width, height / 3, Qt::blue);
    return image;
}

bool near(QRgb a, QColor b)
{
    return std::abs(qRed(a) - b.red()) < 40 && std::abs(qGreen(a) - b.green()) < 40 && std::abs(qBlue(a) - b.blue()) < 40;
}

} // namespace

TEST(AvatarPreparation, OpaquePhotoBecomesA512JpegAtTheFirstQuality)
{
    QList<int> qualities;
    const AvatarImageProcessor::Encoder recording = [&](const QImage& image, const char* format, int quality) {
        if (qstrcmp(format, "jpeg") == 0)
            qualities.append(quality);
        return AvatarImageProcessor::encodeWithQt(image, format, quality);
    };
    const AvatarResult result = AvatarImageProcessor::process(encode(bands(4000, 3000), "jpeg", 95), std::nullopt, recording);
    const AvatarUploadPayload& payload = payloadOf(result);
    EXPECT_EQ(payload.filename, QStringLiteral("avatar.jpg"));
    EXPECT_EQ(payload.mimeType, QStringLiteral("image/jpeg"));
    EXPECT_EQ(decode(payload.data).size(), QSize(512, 512));
    EXPECT_EQ(qualities, QList<int> { 90 });
}

TEST(AvatarPreparation, PortraitLosesTopAndBottomAndSmallPicturesAreScaledUp)
{
    // 1000 x 2000: the middle 1000 x 1000 stays, i.e. 500 gone at the top and at the bottom.
    const QImage tall = bands(1000, 2000);
    EXPECT_EQ(AvatarImageProcessor::squareFor(tall.size(), std::nullopt), QRect(0, 500, 1000, 1000));
    const QImage out = decode(payloadOf(AvatarImageProcessor::process(encode(tall, "png"))).data);
    ASSERT_EQ(out.size(), QSize(512, 512));
    // Rows 500..666 were red, 667..1332 green, 1333..1500 blue: all three bands remain, at the
    // proportions of the cut.
    EXPECT_TRUE(near(out.pixel(256, 10), Qt::red));
    EXPECT_TRUE(near(out.pixel(256, 256), Qt::green));
    EXPECT_TRUE(near(out.pixel(256, 500), Qt::blue));

    const QImage small = decode(payloadOf(AvatarImageProcessor::process(encode(bands(100, 100), "png"))).data);
    EXPECT_EQ(small.size(), QSize(512, 512));
}

TEST(AvatarPreparation, ReadersSquareIsUsedWhenGiven)
{
    const QImage tall = bands(1000, 3000);
    // The reader kept the top square.
    const QImage out = decode(payloadOf(AvatarImageProcessor::process(encode(tall, "png"), QRectF(0, 0, 1, 1.0 / 3))).data);
    EXPECT_TRUE(near(out.pixel(256, 256), Qt::red));
    EXPECT_TRUE(near(out.pixel(10, 500), Qt::red));
}

TEST(AvatarPreparation, ExifOrientationIsApplied)
{
    // A 300 x 100 JPEG stored on its side: orientation 6 turns it to 100 x 300, and the centred
    // square then comes from the middle of the long side.
    QImage stored(300, 100, QImage::Format_RGB32);
    QPainter painter(&stored);
    painter.fillRect(0, 0, 150, 100, Qt::red);
    painter.fillRect(150, 0, 150, 100, Qt::blue);
    painter.end();
    QByteArray jpeg = encode(stored, "jpeg", 95);
    // Insert an APP1 segment with one orientation entry (value 6) right after SOI.
    const QByteArray exif = QByteArray::fromHex(
        "FFE10022" "457869660000" "4D4D002A00000008" "0001" "011200030000000100060000" "00000000");
    jpeg.insert(2, exif);
    QImageReader reader;
    const AvatarResult result = AvatarImageProcessor::process(jpeg);
    const QImage out = decode(payloadOf(result).data);
    ASSERT_EQ(out.size(), QSize(512, 512));
    // Turned a quarter clockwise, the red left half is now on top.
    EXPECT_TRUE(near(out.pixel(256, 100), Qt::red));
    EXPECT_TRUE(near(out.pixel(256, 400), Qt::blue));
}

TEST(AvatarPreparation, TransparentPictureStaysPngAndKeepsItsTransparency)
{
    QImage image(600, 600, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter(&image).fillRect(200, 200, 200, 200, Qt::red);
    const AvatarResult result = AvatarImageProcessor::process(encode(image, "png"));
    const AvatarUploadPayload& payload = payloadOf(result);
    EXPECT_EQ(payload.filename, QStringLiteral("avatar.png"));
    EXPECT_EQ(payload.mimeType, QStringLiteral("image/png"));
    const QImage out = decode(payload.data);
    EXPECT_EQ(out.size(), QSize(512, 512));
    EXPECT_EQ(qAlpha(out.pixel(5, 5)), 0);
    EXPECT_EQ(qAlpha(out.pixel(256, 256)), 255);
}

// The size rules, with an encoder that answers sizes the test chooses.
TEST(AvatarPreparation, SizeLimitDecidesFormatAndQuality)
{
    QImage transparent(64, 64, QImage::Format_ARGB32);
    transparent.fill(Qt::transparent);
    const qint64 limit = AvatarImageProcessor::maxBytes;
    struct Case {
        const char* name;
        qint64 pngBytes;              // what the PNG encoder yields (-1: nothing)
        QList<qint64> jpegBytes;      // per quality 90, 82, ... (-1: nothing)
        QString mimeType;             // empty: fails
        std::optional<AvatarImageProcessorError> error;
        int jpegQualityUsed;
    };
    const Case cases[] = {
        { "PNG exactly at the limit", limit, {}, QStringLiteral("image/png"), std::nullopt, 0 },
        { "PNG over the limit goes JPEG", limit + 1, { 100 }, QStringLiteral("image/jpeg"), std::nullopt, 90 },
        { "PNG fails goes JPEG", -1, { 100 }, QStringLiteral("image/jpeg"), std::nullopt, 90 },
        { "first fitting quality wins", limit + 1, { limit + 1, limit + 1, limit }, QStringLiteral("image/jpeg"), std::nullopt, 74 },
        { "qualities without data are skipped", limit + 1, { -1, -1, -1, -1, -1, 5 }, QStringLiteral("image/jpeg"), std::nullopt, 50 },
        { "too big at 50", limit + 1, { limit + 1, limit + 1, limit + 1, limit + 1, limit + 1, limit + 1 }, {}, AvatarImageProcessorError::FileTooLarge, 0 },
        { "nothing at 50", limit + 1, { -1, -1, -1, -1, -1, -1 }, {}, AvatarImageProcessorError::EncodingFailed, 0 },
    };
    for (const Case& c : cases) {
        QList<int> qualities;
        bool flattened = true;
        const AvatarImageProcessor::Encoder fake = [&](const QImage& image, const char* format, int quality) -> QByteArray {
            if (qstrcmp(format, "png") == 0)
                return c.pngBytes < 0 ? QByteArray() : QByteArray(c.pngBytes, 'p');
            flattened = flattened && !image.hasAlphaChannel() && image.pixel(0, 0) == qRgb(255, 255, 255);
            qualities.append(quality);
            const qint64 size = c.jpegBytes.value(qualities.size() - 1, -1);
            return size < 0 ? QByteArray() : QByteArray(size, 'j');
        };
        const AvatarResult result = AvatarImageProcessor::process(transparent, std::nullopt, fake);
        if (c.error) {
            ASSERT_TRUE(std::holds_alternative<AvatarImageProcessorError>(result)) << c.name;
            EXPECT_EQ(std::get<AvatarImageProcessorError>(result), *c.error) << c.name;
            EXPECT_EQ(qualities, (QList<int> { 90, 82, 74, 66, 58, 50 })) << c.name;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<AvatarUploadPayload>(result)) << c.name;
        EXPECT_EQ(std::get<AvatarUploadPayload>(result).mimeType, c.mimeType) << c.name;
        if (c.jpegQualityUsed) {
            EXPECT_EQ(qualities.last(), c.jpegQualityUsed) << c.name;
            EXPECT_TRUE(flattened) << c.name << ": JPEG of a transparent picture is flattened on white";
        }
    }
}

TEST(AvatarPreparation, UnreadableOrOversizedInputIsRejectedBeforeDecoding)
{
    EXPECT_EQ(std::get<AvatarImageProcessorError>(AvatarImageProcessor::process(QByteArray("not a picture"))),
        AvatarImageProcessorError::Unreadable);
    QByteArray truncated = encode(bands(300, 300), "png");
    truncated.truncate(truncated.size() / 2);
    EXPECT_EQ(std::get<AvatarImageProcessorError>(AvatarImageProcessor::process(truncated)),
        AvatarImageProcessorError::Unreadable);

    // A PNG header that claims 30000 x 30000 pixels (with a valid checksum), no pixels behind it.
    QByteArray header = encode(bands(8, 8), "png");
    header.replace(16, 8, QByteArray::fromHex("0000753000007530"));
    const QByteArray ihdr = header.mid(12, 17); // type and data
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : ihdr) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    const char crcBytes[] = { char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc) };
    header.replace(29, 4, QByteArray(crcBytes, 4));
    EXPECT_EQ(std::get<AvatarImageProcessorError>(AvatarImageProcessor::process(header)),
        AvatarImageProcessorError::TooLarge);
}

// A photo cut short in transfer: the decoder would call it a success and fill the rest with grey.
// A whole JPEG followed by a camera's own trailer is still a whole JPEG.
TEST(AvatarPreparation, AJpegCutShortIsRefusedAndOneWithATrailerIsTaken)
{
    const QByteArray whole = encode(bands(600, 400), "jpeg", 90);
    ASSERT_TRUE(AvatarImageProcessor::jpegShape(whole).whole);
    struct Case {
        const char* name;
        QByteArray bytes;
        bool prepared;
    };
    const Case cases[] = {
        { "cut at 60%", whole.left(whole.size() * 6 / 10), false },
        { "cut two bytes short", whole.left(whole.size() - 2), false },
        { "header only", whole.left(200), false },
        { "whole", whole, true },
        { "whole with a trailer", whole + QByteArray("SEFHtrailer\xFF\xD8\x00\x01", 15), true },
    };
    for (const Case& c : cases) {
        const AvatarResult result = AvatarImageProcessor::process(c.bytes);
        EXPECT_EQ(std::holds_alternative<AvatarUploadPayload>(result), c.prepared) << c.name;
        if (!c.prepared) {
            EXPECT_EQ(std::get<AvatarImageProcessorError>(result), AvatarImageProcessorError::Unreadable) << c.name;
        }
    }
}

namespace {

// The process's peak resident memory (VmHWM) and current one (VmRSS), in bytes.
qint64 statusBytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

// Starts a new peak at the current resident size (Linux's clear_refs, value 5).
bool resetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

} // namespace

// A 50-megapixel phone photo (8160 x 6120) is prepared, decoded at the size its square needs:
// the preparation's peak memory stays far below the 200 MB the whole picture would take. A JPEG
// whose header claims an absurd size is still refused before anything is decoded.
TEST(AvatarPreparation, ALargePhonePhotoIsPreparedInBoundedMemoryAndAbsurdSizesAreRefused)
{
    QByteArray photo;
    {
        QImage large = bands(8160, 6120);
        photo = encode(large, "jpeg", 85);
    }
    ASSERT_FALSE(photo.isEmpty());
    ASSERT_FALSE(AvatarImageProcessor::jpegShape(photo).progressive);

    struct Case {
        const char* name;
        std::optional<QRectF> crop;
    };
    // The centred square, and the smallest square the crop dialog offers (a fifth of the side).
    const Case cases[] = {
        { "centred square", std::nullopt },
        { "smallest square", QRectF(0.4, 0.4, 0.2 * 6120 / 8160, 0.2) },
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(resetPeakMemory()) << "the peak of resident memory cannot be reset here";
        const qint64 before = statusBytes("VmRSS:");
        const AvatarResult result = AvatarImageProcessor::process(photo, c.crop);
        const qint64 peak = statusBytes("VmHWM:");
        ASSERT_GT(before, 0);
        ASSERT_TRUE(std::holds_alternative<AvatarUploadPayload>(result)) << c.name;
        const QImage avatar = decode(payloadOf(result).data);
        EXPECT_EQ(avatar.size(), QSize(512, 512)) << c.name;
        EXPECT_TRUE(near(avatar.pixel(256, 256), Qt::green)) << c.name;
        const qint64 growth = peak - before;
        std::printf("[ measured ] %s: peak memory %.1f MB above the %.1f MB before\n", c.name, growth / 1048576.0,
            before / 1048576.0);
        EXPECT_LT(growth, 96LL * 1024 * 1024) << c.name;
    }

    // The same photo's header claiming 30000 x 30000 pixels.
    QByteArray absurd = encode(bands(64, 48), "jpeg", 85);
    const qsizetype sof = absurd.indexOf(QByteArray::fromHex("FFC0"));
    ASSERT_GT(sof, 0);
    absurd.replace(sof + 5, 4, QByteArray::fromHex("75307530"));
    EXPECT_EQ(std::get<AvatarImageProcessorError>(AvatarImageProcessor::process(absurd)),
        AvatarImageProcessorError::TooLarge);
}

// Qt's allocation limit is one setting for the whole process: an avatar (or any picture the app
// decodes) must leave it as it found it, or one small avatar would shut out every ordinary photo
// decoded after it, on any thread (the crop dialog's preview among them).
TEST(AvatarPreparation, DecodingLeavesTheProcesssAllocationLimitAlone)
{
    const QByteArray ordinaryPhoto = encode(bands(4000, 3000), "jpeg", 80);
    const QByteArray smallAvatar = encode(bands(300, 200), "jpeg", 90);
    struct Case {
        const char* name;
        std::function<bool()> decode;
    };
    const Case cases[] = {
        { "avatar preparation", [&] { return std::holds_alternative<AvatarUploadPayload>(AvatarImageProcessor::process(smallAvatar)); } },
        { "picture decoding", [&] { return decodeImage(smallAvatar, QSize(64, 64)).ok(); } },
    };
    const int limit = QImageReader::allocationLimit();
    for (const Case& c : cases) {
        ASSERT_TRUE(c.decode()) << c.name;
        EXPECT_EQ(QImageReader::allocationLimit(), limit) << c.name;
        EXPECT_EQ(decode(ordinaryPhoto).size(), QSize(4000, 3000)) << c.name << ": an ordinary photo after it";
    }
}

// Up to 250 megapixels a baseline JPEG is taken, decoded by the decoder at an eighth of its size,
// whatever that eighth costs; beyond it the header alone refuses it. The headers here claim the
// size over a small picture's data: the decoder fills what is missing.
TEST(AvatarPreparation, BaselinePhotosUpTo250MegapixelsArePrepared)
{
    const QByteArray small = encode(bands(64, 48), "jpeg", 85);
    const qsizetype sof = small.indexOf(QByteArray::fromHex("FFC0"));
    ASSERT_GT(sof, 0);
    struct Case {
        const char* name;
        quint16 width;
        quint16 height;
        bool prepared;
    };
    const Case cases[] = {
        { "48 MP", 8000, 6000, true },
        { "120 MP", 12648, 9486, true },
        { "249 MP", 19300, 12900, true },
        { "251 MP", 19400, 12950, false },
    };
    for (const Case& c : cases) {
        QByteArray claimed = small;
        const char size[] = { char(c.height >> 8), char(c.height & 0xFF), char(c.width >> 8), char(c.width & 0xFF) };
        claimed.replace(sof + 5, 4, QByteArray(size, 4));
        // The decoder says the data ran short before it fills the rest.
        if (c.prepared)
            test::expectQtWarning(QStringLiteral("Corrupt JPEG data: premature end of data segment"));
        const AvatarResult result = AvatarImageProcessor::process(claimed);
        EXPECT_EQ(std::holds_alternative<AvatarUploadPayload>(result), c.prepared) << c.name;
        if (!c.prepared) {
            EXPECT_EQ(std::get<AvatarImageProcessorError>(result), AvatarImageProcessorError::TooLarge) << c.name;
        }
    }
}

TEST(AvatarPreparation, RunsOffTheGuiThread)
{
    const AvatarResult result = morvi::test::await(AvatarImageProcessor::processInBackground(encode(bands(50, 80), "png"), std::nullopt));
    EXPECT_EQ(decode(payloadOf(result).data).size(), QSize(512, 512));
}

// ---- the bio limit ----

TEST(BioLimit, CountsAndCutsUserPerceivedCharacters)
{
    const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"); // ZWJ emoji
    EXPECT_EQ(bio::characterCount(family), 1);
    EXPECT_EQ(bio::characterCount(QString()), 0);

    const QString thousand(1000, QLatin1Char('a'));
    EXPECT_EQ(bio::limited(thousand), thousand);
    EXPECT_EQ(bio::limited(thousand + QLatin1Char('b')), thousand);
    EXPECT_EQ(bio::limited(QString(1500, QLatin1Char('c'))).size(), 1000);

    // 999 letters and emoji: the 1000th character is the whole family, never half of it.
    const QString mixed = QString(999, QLatin1Char('a')) + family + family;
    EXPECT_EQ(bio::limited(mixed), QString(999, QLatin1Char('a')) + family);
    // 1000 emoji are more than 1000 UTF-16 units but within the limit.
    QString emoji;
    for (int i = 0; i < 1000; ++i)
        emoji += family;
    EXPECT_EQ(bio::limited(emoji), emoji);
}
