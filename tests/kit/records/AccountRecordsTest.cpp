/*
 * Checks that the account records decode strictly: a missing key, a null or a wrong type fails the
 * record and names the key, while unknown keys are ignored. Each table row takes a valid JSON
 * fixture, changes one thing in it and decodes the result. A second test then reads the unchanged
 * fixtures and compares the decoded values with the text that was sent.
 */
#include "MorviKit/Records/Auth.h"
#include "MorviKit/Records/ProfileUpdates.h"
#include "MorviKit/Records/Users.h"
#include "RecordCase.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace morvi;
using namespace morvi::testing;

namespace {

// Every field of these records is required: one table runs each record through the same rules.
struct AccountCase {
    const char* name;
    const char* fixture;
    // A plain function pointer hides the record type, so rows for different records fit in one
    // table. It has to belong to the same record as the fixture.
    QString (*decodeError)(const QByteArray&);
    Edit edit;
    // Null means that the edited fixture must still decode.
    const char* failingKey = nullptr;
};

void PrintTo(const AccountCase& c, std::ostream* os) { *os << c.name; }

class AccountRecordDecoding : public ::testing::TestWithParam<AccountCase> { };

TEST_P(AccountRecordDecoding, EveryFieldRequiredExtraKeysIgnored)
{
    const AccountCase& c = GetParam();
    QJsonObject fixture = object(c.fixture);
    // With an empty fixture a row that expects a missing key could pass for the wrong reason, so
    // the test stops here.
    ASSERT_FALSE(fixture.isEmpty());
    c.edit(fixture);
    const QString error = c.decodeError(bytes(fixture));
    if (c.failingKey) {
        // The quotes make the match exact: 'id' is not found inside 'userId', nor 'recoveryCodes'
        // inside 'recoveryCodes[1]'.
        EXPECT_TRUE(error.contains(QStringLiteral("'%1'").arg(QLatin1String(c.failingKey)))) << error.toStdString();
    } else {
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }
}

const char* const kUser = R"({"id":"u1","displayName":"Ana","username":"ana","bio":"","avatarUrl":"","createdAt":"2024"})";
const char* const kTokens = R"({"accessToken":"a","refreshToken":"r"})";
const char* const kRegister = R"({"userId":"u1","message":"Welcome","recoveryCodes":["c1","c2"]})";
const char* const kAvatar = R"({"avatarUrl":"https://img/u1.png","avatarObjectKey":"avatars/u1"})";

// Empty is not the same as absent: an empty text or array decodes, while null or a dropped key
// fails. In RegisterCodeNotText the number 1 is the second element, so the error names index 1.
// Login and refresh share one fixture because both records need the same two tokens.
INSTANTIATE_TEST_SUITE_P(Account, AccountRecordDecoding,
    ::testing::Values(
        AccountCase { "UserWithEmptyTexts", kUser, decodeError<User>, set("extra", 1) },
        AccountCase { "UserWithoutBio", kUser, decodeError<User>, drop("bio"), "bio" },
        AccountCase { "UserAvatarNull", kUser, decodeError<User>, set("avatarUrl", QJsonValue::Null), "avatarUrl" },
        AccountCase { "UserIdNumber", kUser, decodeError<User>, set("id", 1), "id" },
        AccountCase { "Login", kTokens, decodeError<LoginData>, set("expiresIn", 3600) },
        AccountCase { "LoginWithoutRefresh", kTokens, decodeError<LoginData>, drop("refreshToken"), "refreshToken" },
        AccountCase { "RefreshWithoutAccess", kTokens, decodeError<RefreshTokenData>, drop("accessToken"), "accessToken" },
        AccountCase { "RefreshTokenNull", kTokens, decodeError<RefreshTokenData>, set("refreshToken", QJsonValue::Null),
            "refreshToken" },
        AccountCase { "RegisterEmptyCodes", kRegister, decodeError<RegisterData>, set("recoveryCodes", QJsonArray {}) },
        AccountCase { "RegisterWithoutCodes", kRegister, decodeError<RegisterData>, drop("recoveryCodes"), "recoveryCodes" },
        AccountCase { "RegisterCodeNotText", kRegister, decodeError<RegisterData>, set("recoveryCodes", QJsonArray { "a", 1 }),
            "recoveryCodes[1]" },
        AccountCase { "AvatarWithoutKey", kAvatar, decodeError<AvatarUpdateData>, drop("avatarObjectKey"), "avatarObjectKey" },
        AccountCase { "BioEmpty", R"({"bio":"","x":1})", decodeError<BioUpdateData>, set("bio", "") },
        AccountCase { "BioNull", R"({"bio":"x"})", decodeError<BioUpdateData>, set("bio", QJsonValue::Null), "bio" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AccountRecords, KeepTheValuesAsSent)
{
    const User user = decodeOk<User>(kUser);
    EXPECT_EQ(user.id, u"u1"_s);
    EXPECT_EQ(user.displayName, u"Ana"_s);
    EXPECT_EQ(user.username, u"ana"_s);
    EXPECT_TRUE(user.bio.isEmpty() && user.avatarUrl.isEmpty());
    EXPECT_EQ(user.createdAt, u"2024"_s);

    const LoginData login = decodeOk<LoginData>(kTokens);
    EXPECT_EQ(login.accessToken, u"a"_s);
    EXPECT_EQ(login.refreshToken, u"r"_s);

    const RegisterData registered = decodeOk<RegisterData>(kRegister);
    // The parentheses keep the macro from taking the comma between the braces as the end of an
    // argument.
    EXPECT_EQ(registered.recoveryCodes, (QList<QString> { u"c1"_s, u"c2"_s }));
    EXPECT_TRUE(decodeOk<RegisterData>(R"({"userId":"u","message":"m","recoveryCodes":[]})").recoveryCodes.isEmpty());

    const AvatarUpdateData avatar = decodeOk<AvatarUpdateData>(kAvatar);
    EXPECT_EQ(avatar.avatarUrl, u"https://img/u1.png"_s);
    EXPECT_EQ(avatar.avatarObjectKey, u"avatars/u1"_s);
}

// A user is identified by id alone; the record deliberately offers no equality that could be
// mistaken for "same user".
static_assert(!std::equality_comparable<User>);

} // namespace
