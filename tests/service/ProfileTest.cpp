// User profiles, the bio and the multipart avatar upload with its delayed availability.

#include "ServiceHttp.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace morvi::test;

namespace {

// Shared by the body builder, the default Content-Type of `upload` and the bodies written out by
// hand; header and body must name the same boundary or the upload is refused.
const QByteArray kBoundary = "Boundary-6E0C4B5A-2F43-4F0E-9B8C-3D1F2A7E9C11";

// The buffer writes straight into `bytes`, and it has to be open before QImage can save to it.
QByteArray encode(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// RGB32 has no alpha channel at all, while the ARGB32 variant is filled at alpha 128 of 255, so a
// lost channel can be noticed after upload.
QImage picture(int width, int height, bool alpha = false)
{
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(alpha ? QColor(20, 120, 200, 128) : QColor(20, 120, 200));
    return image;
}

/// The one-part body the app's client builds.
QByteArray form(const QByteArray& bytes, const QByteArray& type = "image/png", const QByteArray& name = "file",
    const QByteArray& filename = "avatar.png")
{
    // The line break before the closing boundary belongs to the delimiter, not to the file, so the
    // picture's bytes arrive unchanged.
    return "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"; filename=\"" + filename
        + "\"\r\nContent-Type: " + type + "\r\n\r\n" + bytes + "\r\n--" + kBoundary + "--\r\n";
}

// The CRC-32 that PNG chunks carry, worked out bit by bit: it starts from all ones and is inverted
// at the end.
quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char c : data) {
        crc ^= quint8(c);
        // `0u - (crc & 1u)` is all ones when the lowest bit is set and zero otherwise, so the
        // polynomial is mixed in only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

/// A PNG whose header claims a canvas of `side` by `side` pixels, with no pixels behind it.
QByteArray claimedCanvas(quint32 side)
{
    // The type stands in front of the fields because the chunk's CRC covers both, but not the
    // length.
    QByteArray ihdr("IHDR");
    QByteArray fields(13, '\0');
    // PNG numbers are big-endian: a side of 100000 is written as 00 01 86 A0, first as the width,
    // then four bytes on as the height.
    qToBigEndian(side, fields.data());
    qToBigEndian(side, fields.data() + 4);
    fields[8] = 8;  // bit depth
    fields[9] = 2;  // truecolour
    ihdr += fields;
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray length(4, '\0');
    // The length counts the 13 field bytes only, without type or CRC.
    qToBigEndian<quint32>(13, length.data());
    QByteArray crc(4, '\0');
    qToBigEndian(crc32(ihdr), crc.data());
    // With a correct signature, length and CRC, a reader cannot turn the header down for a bad
    // checksum; what remains is the huge size and the absent pixels.
    return png + length + ihdr + crc;
}

// Gives each test its own service with a signed-in reader, so avatars, request counts and the
// avatar delay start afresh. `http` is built from `service` and must stay declared after it.
class ServiceProfile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
        access = signedInReader(service, QStringLiteral("reader"));
        ASSERT_FALSE(access.isEmpty());
    }

    // A null token means the signed-in reader, while an empty but non-null one is passed on as it
    // is. That difference is how a test uploads without a valid sign-in.
    HttpReply upload(const QByteArray& body, const QByteArray& contentType = "multipart/form-data; boundary=" + kBoundary, const QString& token = {})
    {
        Dress dress;
        dress.bearer = token.isNull() ? access : token;
        dress.extraHeaders = { { "Content-Type", contentType } };
        return http.send("POST", "/users/me/avatar", body, dress);
    }

    StandInService service { { QStringLiteral("--comics"), QStringLiteral("6") } };
    ServiceHttp http { service };
    QString access;
};

} // namespace

TEST_F(ServiceProfile, ProfilesAndBio)
{
    const HttpReply uploader = http.get("/users/user-002", access);
    ASSERT_EQ(uploader.status, 200);
    for (const char* key : { "id", "displayName", "username", "bio", "avatarUrl", "createdAt" })
        EXPECT_TRUE(uploader.data().value(QLatin1String(key)).isString()) << key;
    EXPECT_EQ(uploader.data().value(QStringLiteral("id")).toString(), QStringLiteral("user-002"));
    EXPECT_EQ(http.get("/users/no-such-user", access).status, 404);
    const QJsonObject me = http.get("/users/me", access).data();
    // The reader's profile must be identical, field for field, whether asked for as "me" or by id.
    EXPECT_EQ(http.get("/users/" + me.value(QStringLiteral("id")).toString().toLatin1(), access).data(), me);

    // Kept as written, line breaks and all.
    const QString bio = QStringLiteral("Reads at night 🌙\nMostly fantasy.  ");
    // The two trailing spaces and the line break are part of the check: unlike a folder name, a
    // bio is not trimmed.
    const HttpReply saved = http.call("PATCH", "/users/me/bio", access, { { QStringLiteral("bio"), bio } });
    ASSERT_EQ(saved.status, 200);
    EXPECT_EQ(saved.data().value(QStringLiteral("bio")).toString(), bio);
    EXPECT_EQ(http.get("/users/me", access).data().value(QStringLiteral("bio")).toString(), bio);
    EXPECT_EQ(http.call("PATCH", "/users/me/bio", access, { { QStringLiteral("bio"), QString() } }).status, 200);

    // Up to 1000 characters as a reader sees them: an emoji family of several code points is one.
    const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
    // The family is three emoji and two joiners: 5 code points, 8 UTF-16 units. A thousand of them
    // make a QString of 8000 units that still counts as 1000 characters, so a limit on
    // QString::size() would refuse it.
    for (const QString& longest : { QString(1000, QLatin1Char('x')), family.repeated(1000) }) {
        const HttpReply kept = http.call("PATCH", "/users/me/bio", access, { { QStringLiteral("bio"), longest } });
        ASSERT_EQ(kept.status, 200);
        EXPECT_EQ(http.get("/users/me", access).data().value(QStringLiteral("bio")).toString(), longest);
    }
    const HttpReply refused = http.call("PATCH", "/users/me/bio", access, { { QStringLiteral("bio"), QString(1001, QLatin1Char('x')) } });
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.message(), QStringLiteral("Bio must be at most 1000 characters"));
    EXPECT_EQ(http.call("PATCH", "/users/me/bio", access, { { QStringLiteral("bio"), 5 } }).status, 400);
    // A body without the `bio` key is an error, whereas the empty text sent earlier is a valid way
    // to clear it.
    EXPECT_EQ(http.call("PATCH", "/users/me/bio", access, { { QStringLiteral("text"), QStringLiteral("x") } }).status, 400);
    EXPECT_EQ(http.call("PATCH", "/users/me/bio", {}, { { QStringLiteral("bio"), QStringLiteral("x") } }).status, 401);
}

TEST_F(ServiceProfile, UploadedAvatarIsServedOnlyAfterTheDelay)
{
    // The sides differ so that a swapped width and height would show in the decoded size.
    const HttpReply reply = upload(form(encode(picture(64, 48), "PNG")));
    ASSERT_EQ(reply.status, 200) << reply.body.constData();
    const QString url = reply.data().value(QStringLiteral("avatarUrl")).toString();
    EXPECT_FALSE(reply.data().value(QStringLiteral("avatarObjectKey")).toString().isEmpty());
    // The profile names the new address at once, even though the picture itself is not served yet.
    EXPECT_EQ(http.get("/users/me", access).data().value(QStringLiteral("avatarUrl")).toString(), url);

    // The app probes with a cache-busting query item; both forms answer alike.
    EXPECT_EQ(http.fetch(url).status, 404);
    EXPECT_EQ(http.fetch(url + QStringLiteral("?cb=1")).status, 404);
    // Moves the service's clock past the delay instead of sleeping.
    ASSERT_TRUE(service.advanceClock(1600)); // the default delay is 1500 ms
    const HttpReply served = http.fetch(url + QStringLiteral("?cb=2"));
    ASSERT_EQ(served.status, 200);
    EXPECT_TRUE(served.contentType.startsWith("image/"));
    const QImage decoded = QImage::fromData(served.body);
    EXPECT_EQ(decoded.size(), QSize(64, 48));

    // Transparency survives; big pictures are scaled down; with no delay it is there at once.
    ASSERT_TRUE(service.setAvatarDelay(0));
    // `stored` and `alpha` describe the picture expected back, not the one sent.
    struct Case {
        const char* what;
        QImage image;
        const char* format;
        QByteArray type;
        QSize stored;
        bool alpha;
    };
    // 2000 x 1000 shrinks to 1024 x 512: the longer side is brought to 1024 and the ratio of 2 to
    // 1 is kept. The 40 x 40 one is left at its size.
    const Case cases[] = {
        { "PNG with alpha", picture(40, 40, true), "PNG", "image/png", { 40, 40 }, true },
        { "large JPEG", picture(2000, 1000), "JPEG", "image/jpeg", { 1024, 512 }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HttpReply again = upload(form(encode(c.image, c.format), c.type));
        ASSERT_EQ(again.status, 200) << again.body.constData();
        const QString next = again.data().value(QStringLiteral("avatarUrl")).toString();
        EXPECT_NE(next, url);
        // From here to the end of the loop body this local hides the `picture` function.
        const HttpReply picture = http.fetch(next);
        ASSERT_EQ(picture.status, 200);
        const QImage image = QImage::fromData(picture.body);
        EXPECT_EQ(image.size(), c.stored);
        EXPECT_EQ(image.hasAlphaChannel(), c.alpha);
    }
    EXPECT_EQ(http.fetch(url).status, 200); // earlier avatars stay served
}

// Each row spoils an upload in its own way and expects 400 with a message; the accepted forms
// follow at the end.
TEST_F(ServiceProfile, MultipartIsParsedStrictlyAndOnlyPicturesAreTaken)
{
    const QByteArray png = encode(picture(16, 16), "PNG");
    const QByteArray jpeg = encode(picture(16, 16), "JPEG");
    const QByteArray type = "multipart/form-data; boundary=" + kBoundary;
    // Headers of a file part without its boundary line, for bodies that `form` cannot build, such
    // as one left unclosed or one with two files.
    const QByteArray part = "Content-Disposition: form-data; name=\"file\"; filename=\"a.png\"\r\nContent-Type: image/png\r\n\r\n";
    struct Case {
        const char* what;
        QByteArray body;
        QByteArray contentType;
    };
    // In the row with two files, `form` opens with a boundary line of its own, so it supplies both
    // the second part and the closing. The corrupt picture is the first half of a good PNG.
    const Case cases[] = {
        { "not multipart", form(png), "application/json" },
        { "no boundary", form(png), "multipart/form-data" },
        { "another boundary", form(png), "multipart/form-data; boundary=Other" },
        { "a preamble", "preamble\r\n" + form(png), type },
        { "bare line feeds", QByteArray(form(png)).replace("\r\n", "\n"), type },
        { "no closing boundary", "--" + kBoundary + "\r\n" + part + png, type },
        { "data after the closing boundary", form(png) + "trailer", type },
        { "another field name", form(png, "image/png", "avatar"), type },
        { "no file name", "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"file\"\r\nContent-Type: image/png\r\n\r\n" + png + "\r\n--" + kBoundary + "--\r\n", type },
        { "a quote inside the file name", form(png, "image/png", "file", "a\"b.png"), type },
        { "two file parts", "--" + kBoundary + "\r\n" + part + png + "\r\n" + form(png), type },
        { "not a picture", form("just some text"), type },
        { "an empty file", form(""), type },
        { "declared PNG, sent JPEG", form(jpeg, "image/png"), type },
        { "declared as bytes", form(png, "application/octet-stream"), type },
        { "a header that claims 100000 x 100000 pixels", form(claimedCanvas(100000)), type },
        { "a corrupt picture", form(png.left(png.size() / 2)), type },
    };
    // EXPECT lets the remaining rows run after a failure, and `what` tells which row it was.
    for (const Case& c : cases) {
        const HttpReply reply = upload(c.body, c.contentType);
        EXPECT_EQ(reply.status, 400) << c.what << ": " << reply.body.constData();
        EXPECT_FALSE(reply.message().isEmpty()) << c.what;
    }
    // Refused uploads are counted too. This has to come before the uploads below, which would
    // raise the count.
    EXPECT_EQ(service.requestCount(QStringLiteral("uploadAvatar")), qint64(std::size(cases)));

    // Accepted: a quoted boundary, and other fields beside the file.
    const QByteArray withField = "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\nhello\r\n" + form(png);
    EXPECT_EQ(upload(withField, "multipart/form-data; boundary=\"" + kBoundary + "\"").status, 200);
    EXPECT_EQ(upload(form(jpeg, "image/jpeg", "file", "a.jpg")).status, 200);
    // The literal is empty but not null, so `upload` does not fall back to the reader's token and
    // the service answers 401.
    EXPECT_EQ(upload(form(png), type, QStringLiteral("")).status, 401);
}
