// Request signatures and the guards every API route runs, through plain HTTP.

#include "ServiceHttp.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QUuid>
#include <gtest/gtest.h>

#include <functional>

using namespace morvi::test;

namespace {

const QByteArray kKnownKey = QByteArray("0123456789abcdef").repeated(4);

// The signing key travels on the command line as hex, so its 64 raw bytes become 128 digits. The
// demo account here is the one the tests issue tokens for and name in their login bodies.
QStringList args()
{
    return { QStringLiteral("--comics"), QStringLiteral("10"), QStringLiteral("--demo-user"), QStringLiteral("demo:password123"),
             QStringLiteral("--signing-key-hex"), QString::fromLatin1(kKnownKey.toHex()) };
}

// Whole seconds of this process's clock, read at the call. Moving the service's clock does not
// change it.
QByteArray now()
{
    return QByteArray::number(QDateTime::currentSecsSinceEpoch());
}

} // namespace

// Goes in three stages, literal canonical text, signRequest, then the service, so the first
// failing check tells which of them disagrees with the vector.
TEST(ServiceSignature, KnownAnswerVectorIsAccepted)
{
    // The test's own signer agrees with the published vector...
    const QByteArray canonical = "GET\n/comic-pages\nepisodeId=e1&pageSize=20\n"
                                 "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\n"
                                 "1700000000\n11111111-2222-3333-4444-555555555555";
    // The message comes first and the key second; both are byte arrays, so swapping them would
    // still compile and give another digest.
    EXPECT_EQ(QMessageAuthenticationCode::hash(canonical, kKnownKey, QCryptographicHash::Sha256).toHex(),
              "a3e102ed4ccb9aa21dcd1f17347b061bce7ba0ce2bd86f001ec8323075b0f693");
    // The target has pageSize before episodeId while the canonical text has them the other way
    // round, so equal results show that the signer sorts the query.
    EXPECT_EQ(signRequest(kKnownKey, "GET", "/comic-pages?pageSize=20&episodeId=e1", {}, "1700000000",
                  "11111111-2222-3333-4444-555555555555"),
              "v1:a3e102ed4ccb9aa21dcd1f17347b061bce7ba0ce2bd86f001ec8323075b0f693");

    // ...and so does the service, with its clock set to the vector's time. The query is sent
    // in the other order: the canonical form sorts it.
    StandInService service(args());
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    ServiceHttp http(service);
    const auto tokens = service.issueTokens(QStringLiteral("demo"));
    ASSERT_TRUE(tokens.has_value());
    // The clock takes milliseconds. Without this step the vector's timestamp would lie far outside
    // the 300 s window and be refused whatever its signature.
    ASSERT_TRUE(service.setClock(1700000000LL * 1000));

    Dress dress;
    dress.bearer = tokens->accessToken;
    dress.sign = true;
    dress.timestamp = "1700000000";
    dress.nonce = "11111111-2222-3333-4444-555555555555";
    // The literal is sent instead of a computed value, so the service's verdict does not lean on
    // the test's own signer.
    dress.signatureOverride = "v1:a3e102ed4ccb9aa21dcd1f17347b061bce7ba0ce2bd86f001ec8323075b0f693";
    const HttpReply accepted = http.send("GET", "/comic-pages?pageSize=20&episodeId=e1", {}, dress);
    EXPECT_EQ(accepted.status, 404) << accepted.body.constData(); // past the signature: no episode "e1"
    EXPECT_EQ(service.rejectionCount(QStringLiteral("signature")), 0);

    // The override stays in place while the last digit of the nonce changes, so the signature no
    // longer covers what is sent. As this nonce is new, the refusal cannot be put down to a
    // replay.
    dress.nonce = "11111111-2222-3333-4444-555555555556";
    EXPECT_EQ(http.send("GET", "/comic-pages?pageSize=20&episodeId=e1", {}, dress).status, 401);
}

TEST(ServiceSignature, EveryMismatchIsRefusedAndCounted)
{
    StandInService service(args());
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    ServiceHttp http(service);
    const QString access = service.issueTokens(QStringLiteral("demo"))->accessToken;
    const QByteArray target = "/comic-pages?episodeId=ep-0001-002&pageSize=5";
    const QByteArray loginBody = R"({"username":"demo","password":"password123"})";

    struct Case {
        const char* what;
        QByteArray method;
        QByteArray target;
        QByteArray body;
        std::function<Dress()> dress; // made just before sending: timestamps are read then
        int status;
    };
    // Wraps a change in a factory that builds a signed Dress with a bearer token. The change runs
    // last so that it can undo the defaults, as the row without signature headers does with sign.
    // Captures are copies, so each factory stands on its own.
    const auto dressed = [&](auto change) {
        return std::function<Dress()>([access, change] {
            Dress d;
            d.sign = true;
            d.bearer = access;
            change(d);
            return d;
        });
    };
    // The accepted rows show that a refusal comes from the detail a row alters. Differences count
    // as text, not as value: pageSize=05 does not match a signature for pageSize=5, and a leading
    // zero spoils a timestamp of the same number. For the row 302 s ahead, a tick of one second
    // before the check still leaves 301, beyond the limit; the row 301 s old can only grow older.
    const Case cases[] = {
        { "correct", "GET", target, {}, dressed([](Dress&) {}), 200 },
        { "percent-encoded path is signed decoded", "GET", "/comic-pages?episodeId=ep%2D0001%2D002&pageSize=5", {},
            dressed([](Dress& d) { d.signedTarget = QByteArray("/comic-pages?episodeId=ep%2D0001%2D002&pageSize=5"); }), 200 },
        { "empty query piece is kept", "GET", "/comic-pages?episodeId=ep-0001-002&&pageSize=5", {}, dressed([](Dress&) {}), 200 },
        { "no signature headers", "GET", target, {}, dressed([](Dress& d) { d.sign = false; }), 401 },
        { "another key", "GET", target, {}, dressed([](Dress& d) { d.signingKey = QByteArray(64, 'x'); }), 401 },
        { "query value changed after signing", "GET", target, {},
            dressed([](Dress& d) { d.signedTarget = QByteArray("/comic-pages?episodeId=ep-0001-002&pageSize=05"); }), 401 },
        { "empty query piece dropped when signing", "GET", "/comic-pages?episodeId=ep-0001-002&&pageSize=5", {},
            dressed([](Dress& d) { d.signedTarget = QByteArray("/comic-pages?episodeId=ep-0001-002&pageSize=5"); }), 401 },
        { "timestamp 301 s old", "GET", target, {},
            dressed([](Dress& d) { d.timestamp = QByteArray::number(QDateTime::currentSecsSinceEpoch() - 301); }), 401 },
        // One second beyond the window's 300: a second may tick between signing and the check.
        { "timestamp 302 s ahead", "GET", target, {},
            dressed([](Dress& d) { d.timestamp = QByteArray::number(QDateTime::currentSecsSinceEpoch() + 302); }), 401 },
        { "timestamp with a leading zero", "GET", target, {}, dressed([](Dress& d) { d.timestamp = "0" + now(); }), 401 },
        { "lower-case nonce", "GET", target, {},
            dressed([](Dress& d) { d.nonce = QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1(); }), 401 },
        { "nonce in braces", "GET", target, {},
            dressed([](Dress& d) { d.nonce = QUuid::createUuid().toString().toUpper().toLatin1(); }), 401 },
        { "no version label", "GET", target, {}, dressed([](Dress& d) { d.signatureOverride = QByteArray(64, 'a'); }), 401 },
        { "body changed after signing", "POST", "/auth/login", loginBody,
            dressed([](Dress& d) { d.signedBody = QByteArray(R"({"username":"demo","password":"password124"})"); }), 401 },
        { "signed login", "POST", "/auth/login", loginBody, dressed([](Dress&) {}), 200 },
    };
    // Counts the refusals the table expects, not those received, so it can be held against the
    // service's own count.
    int refused = 0;
    for (const Case& c : cases) {
        const HttpReply reply = http.send(c.method, c.target, c.body, c.dress());
        EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.body.constData();
        if (c.status == 401)
            ++refused;
    }
    // Equality works both ways: a 401 from some other guard, such as the token check, would leave
    // the counter short, and a rejection counted for an accepted row would push it over.
    EXPECT_EQ(service.rejectionCount(QStringLiteral("signature")), refused);
}

TEST(ServiceSignature, ANonceIsAcceptedOnce)
{
    StandInService service(args());
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    ServiceHttp http(service);
    Dress dress;
    dress.sign = true;
    // Timestamp and nonce are both fixed here; left empty, each send would get fresh ones and
    // nothing would be replayed.
    dress.timestamp = now();
    dress.nonce = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1();
    const QByteArray body = R"({"username":"demo","password":"password123"})";

    EXPECT_EQ(http.send("POST", "/auth/login", body, dress).status, 200);
    const HttpReply replay = http.send("POST", "/auth/login", body, dress);
    EXPECT_EQ(replay.status, 401);
    EXPECT_FALSE(replay.message().isEmpty());
    // Still refused well after, within the window it was signed for.
    ASSERT_TRUE(service.advanceClock(200 * 1000));
    // The clock has moved 200 s, less than the 300 s window, so the timestamp is still good and
    // the used nonce is what remains to refuse.
    EXPECT_EQ(http.send("POST", "/auth/login", body, dress).status, 401);
}

TEST(ServiceSignature, ApiKeyAndClientHeadersAreRequiredOnApiRoutesOnly)
{
    StandInService service(args());
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    ServiceHttp http(service);
    const QString access = service.issueTokens(QStringLiteral("demo"))->accessToken;

    // Holds a finished Dress rather than a factory: nothing here is signed, so no timestamp can go
    // stale.
    struct Case {
        const char* what;
        Dress dress;
        int status;
    };
    // Rows that send a wrong value first switch off the regular header, so the one in extraHeaders
    // is the only one of its name.
    const Case cases[] = {
        { "all present", Dress { .bearer = access }, 200 },
        { "no API key", Dress { .apiKey = false, .bearer = access }, 403 },
        { "wrong API key", Dress { .apiKey = false, .bearer = access, .extraHeaders = { { "x-api-key", "not-the-key" } } }, 403 },
        { "no client headers", Dress { .clientHeaders = false, .bearer = access }, 400 },
        { "other platform", Dress { .clientHeaders = false, .bearer = access,
                                .extraHeaders = { { "x-client-platform", "android" }, { "x-app-level", "1" } } }, 400 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(http.send("GET", "/users/me", {}, c.dress).status, c.status) << c.what;
    // Two of the five rows fail on the key; the two answered with 400 must not be counted. It is
    // read before the next request, which is refused for its key too.
    EXPECT_EQ(service.rejectionCount(QStringLiteral("apiKey")), 2);

    // Public operations still need the key; images need nothing.
    EXPECT_EQ(http.send("GET", "/public/comics/comic-0001/share-preview", {}, Dress { .apiKey = false }).status, 403);
    // The default Dress carries the API key and client headers but no bearer token or signature,
    // so this passes as a signed-out reader.
    EXPECT_EQ(http.send("GET", "/public/comics/comic-0001/share-preview").status, 200);
    EXPECT_EQ(http.fetch(service.baseUrl().toString() + QStringLiteral("/images/covers/comic-0001.jpg")).status, 200);
}
