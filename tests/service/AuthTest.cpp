// Accounts and tokens of the stand-in service, through plain HTTP.

#include "ServiceHttp.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace morvi::test;

namespace {

// Used both for the command line and for signing in, so the two can't drift apart.
const QString kDemoPassword = QStringLiteral("password123");

// Gives the account as name and password joined by a colon, here demo:password123. The small
// catalogue is beside the point of these tests.
QStringList demoArgs()
{
    return { QStringLiteral("--comics"), QStringLiteral("10"), QStringLiteral("--demo-user"), QStringLiteral("demo:") + kDemoPassword };
}

// Builds the body of /auth/login. The rate limit test uses it for both wrong and right passwords,
// so that nothing but the values differs between the attempts.
QJsonObject credentials(const QString& username, const QString& password)
{
    return { { QStringLiteral("username"), username }, { QStringLiteral("password"), password } };
}

} // namespace

// Takes a new account through registration, a refused duplicate, sign-in and profile. The
// duplicate is tried before the profile is read, so the checks at the end also show that it
// changed nothing.
TEST(ServiceAuth, RegisterThenSignInAndReadCurrentUser)
{
    StandInService service(demoArgs());
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    ServiceHttp http(service);

    // The last argument asks for a signed request, which the registration, sign-in and refresh
    // calls in this file all use.
    const HttpReply registered = http.post("/auth/register",
        { { QStringLiteral("username"), QStringLiteral("reader_one") }, { QStringLiteral("password"), QStringLiteral("correct horse") },
          { QStringLiteral("displayName"), QStringLiteral("Reader One") } },
        true);
    ASSERT_EQ(registered.status, 201) << registered.body.constData();
    const QJsonObject data = registered.data();
    EXPECT_FALSE(data.value(QStringLiteral("userId")).toString().isEmpty());
    EXPECT_TRUE(data.value(QStringLiteral("message")).isString());
    const QJsonArray codes = data.value(QStringLiteral("recoveryCodes")).toArray();
    // Each new account gets 8 recovery codes; the password reset test below spends two of such a
    // set.
    EXPECT_EQ(codes.size(), 8);

    // Same name in another case is the same account name.
    const HttpReply duplicate = http.post("/auth/register",
        { { QStringLiteral("username"), QStringLiteral("Reader_One") }, { QStringLiteral("password"), QStringLiteral("another pass") },
          { QStringLiteral("displayName"), QStringLiteral("Copy") } },
        true);
    // Password and display name differ from the first registration, so the name alone causes the
    // conflict.
    EXPECT_EQ(duplicate.status, 409);
    EXPECT_FALSE(duplicate.message().isEmpty());

    // login() returns the access token and the refresh token in that order. A failed sign-in
    // leaves them empty, which is why the first is asserted before use.
    const auto [access, refresh] = http.login(QStringLiteral("reader_one"), QStringLiteral("correct horse"));
    ASSERT_FALSE(access.isEmpty());
    EXPECT_FALSE(refresh.isEmpty());
    EXPECT_NE(access, refresh);

    const HttpReply me = http.get("/users/me", access);
    ASSERT_EQ(me.status, 200);
    const QJsonObject user = me.data();
    // The id handed out at registration must be the one the profile reports.
    EXPECT_EQ(user.value(QStringLiteral("id")).toString(), data.value(QStringLiteral("userId")).toString());
    EXPECT_EQ(user.value(QStringLiteral("username")).toString(), QStringLiteral("reader_one"));
    // Still the first display name and not "Copy", so the refused registration did not overwrite
    // the account.
    EXPECT_EQ(user.value(QStringLiteral("displayName")).toString(), QStringLiteral("Reader One"));
    for (const char* key : { "bio", "avatarUrl", "createdAt" })
        EXPECT_TRUE(user.value(QLatin1String(key)).isString()) << key;

    // The avatar it names is served.
    const HttpReply avatar = http.fetch(user.value(QStringLiteral("avatarUrl")).toString());
    // Fetched by the full address given in the profile, without a token.
    EXPECT_EQ(avatar.status, 200);
    EXPECT_EQ(avatar.contentType, "image/jpeg");
}

// Shows that a refusal uses the normal envelope, with a message and null data, whichever rule was
// broken.
TEST(ServiceAuth, RegistrationRulesAnswer400WithAMessage)
{
    StandInService service(demoArgs());
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    ServiceHttp http(service);

    struct Case {
        const char* what;
        QJsonObject body;
    };
    // Each row breaks one rule and keeps the other fields valid, so a 400 can be traced to that
    // rule. The numeric password has eight digits: it is long enough and fails on its type alone.
    const Case cases[] = {
        { "username too short", { { "username", "ab" }, { "password", "password123" }, { "displayName", "Ab Cd" } } },
        { "username starts with a digit", { { "username", "1reader" }, { "password", "password123" }, { "displayName", "Ab Cd" } } },
        { "username with a space", { { "username", "a reader" }, { "password", "password123" }, { "displayName", "Ab Cd" } } },
        { "display name of one character", { { "username", "reader" }, { "password", "password123" }, { "displayName", "A" } } },
        { "password of 7 characters", { { "username", "reader" }, { "password", "1234567" }, { "displayName", "Ab Cd" } } },
        { "password missing", { { "username", "reader" }, { "displayName", "Ab Cd" } } },
        { "password not a string", { { "username", "reader" }, { "password", 12345678 }, { "displayName", "Ab Cd" } } },
    };
    for (const Case& c : cases) {
        const HttpReply reply = http.post("/auth/register", c.body, true);
        EXPECT_EQ(reply.status, 400) << c.what;
        EXPECT_FALSE(reply.message().isEmpty()) << c.what;
        // isNull() is false for a missing key, so the envelope must contain "data" with the value
        // null.
        EXPECT_TRUE(reply.envelope().value(QStringLiteral("data")).isNull()) << c.what;
    }

    // A body that is not JSON, or not declared as JSON, is refused the same way.
    Dress signedOnly;
    // These bodies go through send() with a signature, because post() takes a JSON object and
    // could not send broken text.
    signedOnly.sign = true;
    // The object breaks off after the colon, so it can't be parsed.
    EXPECT_EQ(http.send("POST", "/auth/login", "{\"username\":", signedOnly).status, 400);
    // The next body is valid JSON with the right password for demo, which leaves the declared
    // content type as the only reason for the 400.
    signedOnly.extraHeaders = { { "Content-Type", "text/plain" } };
    EXPECT_EQ(http.send("POST", "/auth/login", "{\"username\":\"demo\",\"password\":\"password123\"}", signedOnly).status, 400);
}

// Each refresh replaces the token pair. Presenting a spent refresh token is taken as a sign of
// misuse, and it costs the session its newer tokens too.
TEST(ServiceAuth, RefreshTokensRotateAndAReusedOneEndsTheSession)
{
    StandInService service(demoArgs());
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    ServiceHttp http(service);
    const auto [access1, refresh1] = http.login(QStringLiteral("demo"), kDemoPassword);
    ASSERT_FALSE(refresh1.isEmpty());

    const HttpReply rotated = http.post("/auth/refresh", { { QStringLiteral("refreshToken"), refresh1 } }, true);
    ASSERT_EQ(rotated.status, 200) << rotated.body.constData();
    const QString access2 = rotated.data().value(QStringLiteral("accessToken")).toString();
    const QString refresh2 = rotated.data().value(QStringLiteral("refreshToken")).toString();
    EXPECT_NE(refresh2, refresh1);
    EXPECT_NE(access2, access1);
    // Shows that the new access token works before the reuse, so the 401 for it further down can
    // be put down to the reuse.
    EXPECT_EQ(http.get("/users/me", access2).status, 200);

    // The old token works once only; showing it again ends the whole session.
    EXPECT_EQ(http.post("/auth/refresh", { { QStringLiteral("refreshToken"), refresh1 } }, true).status, 401);
    // refresh2 has not been used before, so it fails only because its session has ended. Trying it
    // before the reuse of refresh1 would rotate it and spoil the check.
    EXPECT_EQ(http.post("/auth/refresh", { { QStringLiteral("refreshToken"), refresh2 } }, true).status, 401);
    EXPECT_EQ(http.get("/users/me", access2).status, 401);

    // A token the service never issued gets the same 401 as a spent one.
    EXPECT_EQ(http.post("/auth/refresh", { { QStringLiteral("refreshToken"), QStringLiteral("never-issued") } }, true).status, 401);
}

// Signs in twice as the same user and ends one of the two sessions, to show that logout works on a
// session and not on the account.
TEST(ServiceAuth, LogoutRevokesBothTokens)
{
    StandInService service(demoArgs());
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    ServiceHttp http(service);
    const auto [access, refresh] = http.login(QStringLiteral("demo"), kDemoPassword);
    const auto [otherAccess, otherRefresh] = http.login(QStringLiteral("demo"), kDemoPassword);

    // Logout is neither signed nor bearer-authenticated.
    const HttpReply out = http.post("/auth/logout", { { QStringLiteral("refreshToken"), refresh } }, false);
    ASSERT_EQ(out.status, 200) << out.body.constData();
    // Success carries some data, unlike the refusals, whose data is null.
    EXPECT_FALSE(out.envelope().value(QStringLiteral("data")).isNull());

    // The access token was not part of the logout request, yet it stops working along with the
    // refresh token.
    EXPECT_EQ(http.get("/users/me", access).status, 401);
    EXPECT_EQ(http.post("/auth/refresh", { { QStringLiteral("refreshToken"), refresh } }, true).status, 401);
    // Another session of the same user is untouched.
    EXPECT_EQ(http.get("/users/me", otherAccess).status, 200);
    // Logging out with a token the service does not know is refused and not passed over as already
    // done.
    EXPECT_EQ(http.post("/auth/logout", { { QStringLiteral("refreshToken"), QStringLiteral("unknown") } }, false).status, 401);
}

// Uses a lifetime of one second and moves the service clock, so the expiry is reached without
// sleeping.
TEST(ServiceAuth, AccessTokensExpireOnTheServiceClock)
{
    StandInService service({ QStringLiteral("--access-ttl"), QStringLiteral("1"), QStringLiteral("--comics"), QStringLiteral("5"),
                             QStringLiteral("--demo-user"), QStringLiteral("demo:") + kDemoPassword });
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    ServiceHttp http(service);
    const auto [access, refresh] = http.login(QStringLiteral("demo"), kDemoPassword);
    // Must come before the clock is moved: it shows that the token was good to begin with.
    ASSERT_EQ(http.get("/users/me", access).status, 200);

    // 1500 ms against a lifetime of 1 s puts the clock past the expiry of the access token.
    ASSERT_TRUE(service.advanceClock(1500));
    const HttpReply expired = http.get("/users/me", access);
    EXPECT_EQ(expired.status, 401);
    EXPECT_FALSE(expired.message().isEmpty());

    // The refresh token outlives it and buys a working pair.
    const HttpReply rotated = http.post("/auth/refresh", { { QStringLiteral("refreshToken"), refresh } }, true);
    ASSERT_EQ(rotated.status, 200);
    // The new token is issued on the clock as moved, so its second starts there and it is
    // accepted.
    EXPECT_EQ(http.get("/users/me", rotated.data().value(QStringLiteral("accessToken")).toString()).status, 200);

    // Malformed credentials are refused the same way.
    for (const QString& bearer : { QStringLiteral("garbage"), QString() }) {
        // Two cases: a token that was never issued and an empty one.
        Dress dress;
        dress.bearer = bearer;
        EXPECT_EQ(http.send("GET", "/users/me", {}, dress).status, 401);
    }
    Dress wrongScheme;
    wrongScheme.extraHeaders = { { "Authorization", "Token " + access.toLatin1() } };
    EXPECT_EQ(http.send("GET", "/users/me", {}, wrongScheme).status, 401);
}

// The limit counts failures for one name on the service clock, which lets the test wait it out by
// moving that clock.
TEST(ServiceAuth, FailedSignInsAreRateLimitedPerUsername)
{
    StandInService service(demoArgs());
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    ServiceHttp http(service);

    // Five failures are still answered with 401; the sixth attempt gets 429 whatever password it
    // brings.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(http.post("/auth/login", credentials(QStringLiteral("demo"), QStringLiteral("wrong-password")), true).status, 401);
    // Now even the right password is held back; other names are not.
    EXPECT_EQ(http.post("/auth/login", credentials(QStringLiteral("demo"), kDemoPassword), true).status, 429);
    // 401 and not 429: this account does not exist, and the failures for demo are not held against
    // its name.
    EXPECT_EQ(http.post("/auth/login", credentials(QStringLiteral("nobody"), kDemoPassword), true).status, 401);

    // After 61 s on the service clock the right password is accepted again.
    ASSERT_TRUE(service.advanceClock(61 * 1000));
    EXPECT_EQ(http.post("/auth/login", credentials(QStringLiteral("demo"), kDemoPassword), true).status, 200);
}

// Walks through resets that must fail, then one that succeeds, a reuse of its code and a second
// code. The failing ones come first to show that they do not spend the code.
TEST(ServiceAuth, ARecoveryCodeResetsThePasswordOnce)
{
    StandInService service(demoArgs());
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    ServiceHttp http(service);
    // createUser() returns an optional that holds the recovery codes, which spares the test a
    // registration over HTTP.
    const auto account = service.createUser(QStringLiteral("forgetful"), QStringLiteral("old password"), QStringLiteral("Forgetful"));
    ASSERT_TRUE(account.has_value());
    ASSERT_EQ(account->recoveryCodes.size(), 8);
    // Opened under the old password; the last check of the test needs a session older than the
    // resets.
    const auto [oldAccess, oldRefresh] = http.login(QStringLiteral("forgetful"), QStringLiteral("old password"));

    // Wraps the signed reset request, so that the calls below differ only in name, code and
    // password.
    const auto reset = [&](const QString& username, const QString& code, const QString& password) {
        return http.post("/auth/forgot",
            { { QStringLiteral("username"), username }, { QStringLiteral("recoveryCode"), code }, { QStringLiteral("newPassword"), password } },
            true);
    };
    // This one code is tried with a password that is too short and with an unknown name before it
    // is used for real.
    const QString code = account->recoveryCodes.first();
    EXPECT_EQ(reset(QStringLiteral("forgetful"), code, QStringLiteral("short")).status, 400); // code not spent
    // An unknown name is told apart from a wrong code: 404 here, 400 on the next line.
    EXPECT_EQ(reset(QStringLiteral("nobody_here"), code, QStringLiteral("new password")).status, 404);
    EXPECT_EQ(reset(QStringLiteral("forgetful"), QStringLiteral("AAAAA-AAAAA"), QStringLiteral("new password")).status, 400);

    // Typed in lower case without the dash, it still counts.
    const QString typed = QString(code).remove(QLatin1Char('-')).toLower();
    ASSERT_EQ(reset(QStringLiteral("forgetful"), typed, QStringLiteral("new password")).status, 200);
    // The code in its printed form is refused after its lower case form was used, so both
    // spellings count as one code.
    EXPECT_EQ(reset(QStringLiteral("forgetful"), code, QStringLiteral("newer password")).status, 400);
    // Using one code leaves the others valid. This reset sets "newer password", which is the one
    // that must work from here on.
    EXPECT_EQ(reset(QStringLiteral("forgetful"), account->recoveryCodes.at(1), QStringLiteral("newer password")).status, 200);

    // An empty access token means that the sign-in failed: the password of the first reset was
    // replaced by the second.
    EXPECT_TRUE(http.login(QStringLiteral("forgetful"), QStringLiteral("new password")).first.isEmpty());
    EXPECT_FALSE(http.login(QStringLiteral("forgetful"), QStringLiteral("newer password")).first.isEmpty());
    // The reset ended the sessions of the old password.
    EXPECT_EQ(http.get("/users/me", oldAccess).status, 401);
}

// The change is authorised by the bearer token and by the current password together; the two
// refusals leave the password as it was.
TEST(ServiceAuth, ChangePasswordNeedsTheCurrentOne)
{
    StandInService service(demoArgs());
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    ServiceHttp http(service);
    const QString access = http.login(QStringLiteral("demo"), kDemoPassword).first;
    // Goes through send() because the request is a PATCH, and so serialises the body itself. The
    // Dress sets only the bearer token and leaves the rest at its defaults.
    const auto change = [&](const QString& current, const QString& next) {
        return http.send("PATCH", "/auth/password",
            QJsonDocument(QJsonObject { { QStringLiteral("currentPassword"), current }, { QStringLiteral("newPassword"), next } })
                .toJson(QJsonDocument::Compact),
            Dress { .bearer = access });
    };
    // A wrong current password is a 400, not a 401 that would start a token refresh.
    EXPECT_EQ(change(QStringLiteral("not it at all"), QStringLiteral("brand new pass")).status, 400);
    // The current password is right here, so the refusal is about the length of the new one.
    EXPECT_EQ(change(kDemoPassword, QStringLiteral("short")).status, 400);
    // That kDemoPassword is still accepted as the current password shows that the refused attempts
    // changed nothing.
    ASSERT_EQ(change(kDemoPassword, QStringLiteral("brand new pass")).status, 200);
    // A fresh sign-in confirms that the new password was stored.
    EXPECT_FALSE(http.login(QStringLiteral("demo"), QStringLiteral("brand new pass")).first.isEmpty());
}
