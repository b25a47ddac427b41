/*
 * Checks how a request is signed: the six-line canonical text, the HMAC over it and the three
 * headers that carry the result. One known answer runs through canonicalString, hmacSHA256Hex and
 * sign; the tests after it vary the query, the URL, the method and the body. The fixed key,
 * timestamp and nonce below make expected texts exact, and one test leaves out the last two to
 * check what sign fills in by itself. The final test covers the XOR that builds a signing secret.
 */
#include "MorviKit/Networking/RequestSigner.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUrl>
#include <gtest/gtest.h>

using namespace morvi;

namespace {

const QByteArray kKey = QByteArrayLiteral("0123456789abcdef").repeated(4);
// SHA-256 of no bytes at all: the fourth line of the canonical text when a test passes {} as the
// body.
const QByteArray kEmptySha256 = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
const QString kTimestamp = QStringLiteral("1700000000");
const QString kNonce = QStringLiteral("11111111-2222-3333-4444-555555555555");

QNetworkRequest requestFor(const char* url)
{
    return QNetworkRequest(QUrl(QString::fromUtf8(url)));
}

// Compares names without regard to case, so a header left behind as X-Signature counts together
// with x-signature.
int headerCount(const QNetworkRequest& request, const QByteArray& name)
{
    int n = 0;
    for (const QByteArray& h : request.rawHeaderList())
        n += h.compare(name, Qt::CaseInsensitive) == 0;
    return n;
}

TEST(RequestSigner, KnownAnswer)
{
    QNetworkRequest request = requestFor("https://api.example.com/comic-pages?pageSize=20&episodeId=e1");
    const QByteArray canonical = QByteArrayLiteral(
        "GET\n/comic-pages\nepisodeId=e1&pageSize=20\n"
        "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\n"
        "1700000000\n11111111-2222-3333-4444-555555555555");
    EXPECT_EQ(RequestSigner::canonicalString("GET", request.url(), {}, kTimestamp, kNonce), canonical);
    EXPECT_EQ(RequestSigner::hmacSHA256Hex(kKey, canonical),
        "a3e102ed4ccb9aa21dcd1f17347b061bce7ba0ce2bd86f001ec8323075b0f693");

    RequestSigner::sign(request, "GET", {}, kKey, QStringLiteral("v1"), kTimestamp, kNonce);
    EXPECT_EQ(request.rawHeader("x-timestamp"), "1700000000");
    EXPECT_EQ(request.rawHeader("x-nonce"), kNonce.toUtf8());
    EXPECT_EQ(request.rawHeader("x-signature"),
        "v1:a3e102ed4ccb9aa21dcd1f17347b061bce7ba0ce2bd86f001ec8323075b0f693");
}

struct QueryCase {
    const char* name;
    const char* query;
    const char* canonical;
};

void PrintTo(const QueryCase& c, std::ostream* os) { *os << c.name; }

class CanonicalQuery : public ::testing::TestWithParam<QueryCase> { };

TEST_P(CanonicalQuery, SortsWholePiecesByByteOrder)
{
    EXPECT_EQ(RequestSigner::canonicalQuery(GetParam().query), QByteArray(GetParam().canonical));
}

// Splitting b=2&&a=1 at the ampersands gives b=2, an empty piece and a=1; the empty one sorts
// first, hence the leading ampersand in &a=1&b=2. By byte value Z (0x5A) comes before a (0x61),
// and pageSize before pageToken because S precedes T. The lambda makes each name part of a test
// name, so names must be unique and hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Pieces, CanonicalQuery,
    ::testing::Values(
        QueryCase { "Empty", "", "" },
        QueryCase { "RepeatedNameByValue", "tags=b&tags=a", "tags=a&tags=b" },
        QueryCase { "DoubledAmpersandLeadsWithIt", "b=2&&a=1", "&a=1&b=2" },
        QueryCase { "TrailingAmpersand", "b=2&", "&b=2" },
        QueryCase { "PageSizeBeforePageToken", "pageToken=t&pageSize=20&episodeId=e1",
            "episodeId=e1&pageSize=20&pageToken=t" },
        QueryCase { "UpperCaseBeforeLowerCase", "a=1&Z=1", "Z=1&a=1" },
        QueryCase { "EscapesLeftAsSent", "q=%2B&a=%20", "a=%20&q=%2B" },
        QueryCase { "NameWithoutValue", "b&a=", "a=&b" }),
    [](const auto& info) { return std::string(info.param.name); });

// Lines 2 and 3 come from the URL as it goes out, not from the text it was made from: QUrl
// decodes escaped unreserved characters, and the path line is the decoded path.
TEST(RequestSigner, CoversTheUrlAsSent)
{
    struct Case {
        const char* name;
        QUrl url;
        QByteArray pathLine;
        QByteArray queryLine;
    };
    // In EscapedUnreserved %7e becomes ~ and %41 becomes A, while %2b stays an escape with its hex
    // digits in upper case; sorting then gives a=A&b=~&c=%2B. In NonAsciiPath the same character
    // is raw UTF-8 in the path line but %E6%BC%AB in the query line.
    const Case cases[] = {
        { "NoQuery", QUrl(QStringLiteral("https://api.example.com/auth/login")), "/auth/login", "" },
        { "EscapedUnreserved", QUrl(QStringLiteral("https://api.example.com/x?b=%7e&a=%41&c=%2b")), "/x",
            "a=A&b=~&c=%2B" },
        { "NonAsciiPath", QUrl(QString::fromUtf8("https://api.example.com/comics/漫画?q=漫")),
            QString::fromUtf8("/comics/漫画").toUtf8(), "q=%E6%BC%AB" },
        { "FragmentNotSent", QUrl(QStringLiteral("https://api.example.com/x?b=1&a=2#frag")), "/x", "a=2&b=1" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray canonical = RequestSigner::canonicalString("GET", c.url, {}, kTimestamp, kNonce);
        // A URL without a query still gets its query line, left empty, so the lines after it keep
        // their places.
        EXPECT_EQ(canonical,
            "GET\n" + c.pathLine + '\n' + c.queryLine + '\n' + kEmptySha256 + "\n1700000000\n" + kNonce.toUtf8());
    }
}

TEST(RequestSigner, MethodAndBodyLines)
{
    const QUrl url(QStringLiteral("https://api.example.com/auth/login"));
    const QByteArray tail = "\n1700000000\n" + kNonce.toUtf8();
    // SHA-256 of "abc" from the standard's own example.
    EXPECT_EQ(RequestSigner::canonicalString("post", url, "abc", kTimestamp, kNonce),
        "POST\n/auth/login\n\nba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" + tail);
    EXPECT_EQ(RequestSigner::canonicalString({}, url, {}, kTimestamp, kNonce),
        "GET\n/auth/login\n\n" + kEmptySha256 + tail);

    // The signature covers every byte of the body: one byte more gives another signature.
    QNetworkRequest a(url);
    QNetworkRequest b(url);
    RequestSigner::sign(a, "POST", R"({"username":"u"})", kKey, QStringLiteral("v1"), kTimestamp, kNonce);
    // The same JSON value with a space after the closing brace. Timestamp and nonce are equal in
    // both calls, so the body alone can make the signatures differ.
    RequestSigner::sign(b, "POST", R"({"username":"u"} )", kKey, QStringLiteral("v1"), kTimestamp, kNonce);
    EXPECT_NE(a.rawHeader("x-signature"), b.rawHeader("x-signature"));
}

TEST(RequestSigner, ReplacesEarlierHeaders)
{
    QNetworkRequest request = requestFor("https://api.example.com/comics/c1");
    request.setRawHeader("X-Signature", "v1:stale");
    request.setRawHeader("x-nonce", "stale");
    request.setRawHeader("x-api-key", "kept");
    RequestSigner::sign(request, "GET", {}, kKey, QStringLiteral("v1"), kTimestamp, kNonce);
    // Signing again must replace the headers of the first call, not add a second set.
    RequestSigner::sign(request, "GET", {}, kKey, QStringLiteral("v1"), kTimestamp, kNonce);
    for (const char* name : { "x-signature", "x-nonce", "x-timestamp", "x-api-key" }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(headerCount(request, name), 1);
    }
    EXPECT_EQ(request.rawHeader("x-nonce"), kNonce.toUtf8());
    EXPECT_TRUE(request.rawHeader("x-signature").startsWith("v1:"));
    EXPECT_NE(request.rawHeader("x-signature"), "v1:stale");
}

TEST(RequestSigner, FreshTimestampAndNonceByDefault)
{
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    static const QRegularExpression signature(QStringLiteral("^v1:[0-9a-f]{64}$"));
    QNetworkRequest first = requestFor("https://api.example.com/comics/c1");
    QNetworkRequest second = first;
    // The clock is read on both sides of the calls, so a second that ticks over in between still
    // falls within the range checked below.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    RequestSigner::sign(first, "GET", {}, kKey, QStringLiteral("v1"));
    RequestSigner::sign(second, "GET", {}, kKey, QStringLiteral("v1"));
    const qint64 after = QDateTime::currentSecsSinceEpoch();

    const QByteArray stamp = first.rawHeader("x-timestamp");
    bool ok = false;
    const qint64 seconds = stamp.toLongLong(&ok);
    ASSERT_TRUE(ok) << stamp.constData();
    EXPECT_EQ(stamp, QByteArray::number(seconds)); // no sign, no leading zeros
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);
    EXPECT_TRUE(uuid.match(QString::fromLatin1(first.rawHeader("x-nonce"))).hasMatch());
    EXPECT_TRUE(signature.match(QString::fromLatin1(first.rawHeader("x-signature"))).hasMatch());
    EXPECT_NE(first.rawHeader("x-nonce"), second.rawHeader("x-nonce"));
    // Both requests have the same URL and can be signed within one second, so the nonce has to be
    // what makes the signatures differ.
    EXPECT_NE(first.rawHeader("x-signature"), second.rawHeader("x-signature"));
}

TEST(RequestSigner, RequestWithoutUrlIsLeftAlone)
{
    // A default request has an empty URL: sign must return before it sets even the timestamp or
    // the nonce.
    QNetworkRequest request;
    RequestSigner::sign(request, "GET", {}, kKey, QStringLiteral("v1"), kTimestamp, kNonce);
    EXPECT_TRUE(request.rawHeaderList().isEmpty());
}

TEST(SigningSecret, XorOverTheShorterLength)
{
    struct Case {
        const char* name;
        QByteArray a;
        QByteArray b;
        QByteArray expected;
    };
    // The result is as long as the shorter input. EqualLengths works out as 00^ff=ff, ff^ff=00 and
    // 0f^01=0e; in FirstShorter 80^01=81, and 02 is dropped for want of a partner.
    const Case cases[] = {
        { "EqualLengths", QByteArray::fromHex("00ff0f"), QByteArray::fromHex("ffff01"), QByteArray::fromHex("ff000e") },
        { "FirstShorter", QByteArray::fromHex("80"), QByteArray::fromHex("0102"), QByteArray::fromHex("81") },
        { "SecondShorter", QByteArray::fromHex("0102"), QByteArray::fromHex("80"), QByteArray::fromHex("81") },
        { "Empty", QByteArray(), QByteArray::fromHex("01"), QByteArray() },
        { "FullKey", kKey, QByteArray(64, '\0'), kKey },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(makeSigningSecret(c.a, c.b).toHex(), c.expected.toHex());
    }
    EXPECT_EQ(RequestSigner::hexString(QByteArray::fromHex("000aff")), "000aff");
}

} // namespace
