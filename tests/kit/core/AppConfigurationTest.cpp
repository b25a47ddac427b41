/*
 * Loads the application's configuration from environment variables and a JSON file, and checks
 * which values are accepted and which setting an error names. The tests start from an environment
 * that loads, then change as little as each case needs, so a failure points at the changed
 * setting. Errors are also checked for leaked key material. The signing key has two forms, one hex
 * string or two tables, and the UTF-8 check is tested on its own at the end.
 */
#include "MorviKit/Core/AppConfiguration.h"

#include <QTemporaryDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace morvi;

namespace {

const char* const kGoodKeyHex = // 65 bytes: one too many
    "303132333435363738396162636465663031323334353637383961626364656630313233343536373839616263646566303132333435363738396162636465660a";

// Holds a valid value for each variable set here, so a case that changes one of them tests that
// one alone. The slash that ends the share host is accepted, while a path such as /v1 on the base
// URL is not.
QProcessEnvironment goodEnvironment()
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("MORVI_API_BASE_URL"), QStringLiteral("https://api.example.com"));
    env.insert(QStringLiteral("MORVI_API_KEY"), QStringLiteral("secret-api-key"));
    // Two hex digits make a byte, so 128 digits give the 64 bytes a key must have; the whole
    // constant serves the KeyTooLong case.
    env.insert(QStringLiteral("MORVI_SIGNING_KEY_HEX"), QString::fromLatin1(kGoodKeyHex).left(128));
    env.insert(QStringLiteral("MORVI_KEYCHAIN_SERVICE"), QStringLiteral("morvi.test"));
    env.insert(QStringLiteral("MORVI_AD_HOST"), QStringLiteral("https://ads.example.com"));
    env.insert(QStringLiteral("MORVI_SHARE_HOST"), QStringLiteral("https://share.example.com/"));
    return env;
}

struct ConfigCase {
    const char* name;
    const char* variable; // MORVI_ variable to change
    const char* value;    // nullptr removes it
    // Settings are named in lower case without the prefix: MORVI_API_KEY is reported as api_key.
    const char* failingSetting; // nullptr when the configuration loads
};

// GoogleTest finds this by argument type and prints the case name; otherwise it would dump the
// bytes of the struct.
void PrintTo(const ConfigCase& c, std::ostream* os) { *os << c.name; }

class Configuration : public ::testing::TestWithParam<ConfigCase> { };

TEST_P(Configuration, ValidatesEachSetting)
{
    const ConfigCase& c = GetParam();
    QProcessEnvironment env = goodEnvironment();
    if (c.variable) {
        // A removed variable and one set to an empty string are different inputs. For the API key
        // both must fail, while an empty CA file setting loads.
        if (c.value)
            env.insert(QLatin1String(c.variable), QString::fromUtf8(c.value));
        else
            env.remove(QLatin1String(c.variable));
    }
    try {
        const AppConfiguration config = AppConfiguration::load(QString(), env);
        // A failed ASSERT returns from the test body without throwing, so the handler below sees
        // only what load throws.
        ASSERT_EQ(c.failingSetting, nullptr) << "loaded although it should fail";
        EXPECT_EQ(config.signingKey.size(), 64);
    } catch (const ConfigurationError& error) {
        ASSERT_NE(c.failingSetting, nullptr) << error.what();
        EXPECT_EQ(error.setting(), QLatin1String(c.failingSetting));
        // The message may be shown or logged, so it must hold neither the API key nor the opening
        // digits of the signing key.
        EXPECT_FALSE(error.message().contains(QLatin1String("secret-api-key")));
        EXPECT_FALSE(error.message().contains(QLatin1String("3031323334")));
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, Configuration,
    ::testing::Values(
        ConfigCase { "AllGood", nullptr, nullptr, nullptr },
        ConfigCase { "MissingApiKey", "MORVI_API_KEY", nullptr, "api_key" },
        ConfigCase { "EmptyApiKey", "MORVI_API_KEY", "", "api_key" },
        ConfigCase { "MissingBaseUrl", "MORVI_API_BASE_URL", nullptr, "api_base_url" },
        ConfigCase { "MalformedBaseUrl", "MORVI_API_BASE_URL", "::not a url", "api_base_url" },
        ConfigCase { "HttpOnPublicHost", "MORVI_API_BASE_URL", "http://api.example.com", "api_base_url" },
        ConfigCase { "HttpOnLoopback", "MORVI_API_BASE_URL", "http://127.0.0.1:8080", nullptr },
        ConfigCase { "HttpOnLoopbackRange", "MORVI_AD_HOST", "http://127.0.0.2:9000", nullptr },
        ConfigCase { "HttpOnIpv6Loopback", "MORVI_AD_HOST", "http://[::1]:9000", nullptr },
        ConfigCase { "HttpOnLocalhost", "MORVI_SHARE_HOST", "http://localhost:9000", nullptr },
        ConfigCase { "HttpOnPrivateHost", "MORVI_AD_HOST", "http://192.168.1.2", "ad_host" },
        ConfigCase { "FtpScheme", "MORVI_SHARE_HOST", "ftp://share.example.com", "share_host" },
        ConfigCase { "BaseUrlWithPath", "MORVI_API_BASE_URL", "https://api.example.com/v1", "api_base_url" },
        ConfigCase { "KeyTooShort", "MORVI_SIGNING_KEY_HEX", "3031", "signing_key_hex" },
        ConfigCase { "KeyTooLong", "MORVI_SIGNING_KEY_HEX", kGoodKeyHex, "signing_key_hex" },
        ConfigCase { "KeyNotHex", "MORVI_SIGNING_KEY_HEX", "zz", "signing_key_hex" },
        ConfigCase { "KeyInvalidUtf8", "MORVI_SIGNING_KEY_HEX",
            "ff313233343536373839616263646566303132333435363738396162636465663031323334353637383961626364656630313233343536373839616263646566", "signing_key_hex" },
        ConfigCase { "KeyTruncatedSequence", "MORVI_SIGNING_KEY_HEX",
            "303132333435363738396162636465663031323334353637383961626364656630313233343536373839616263646566303132333435363738396162636465e2", "signing_key_hex" },
        ConfigCase { "KeychainServiceMissing", "MORVI_KEYCHAIN_SERVICE", nullptr, "keychain_service" },
        ConfigCase { "SizeClassWidthBad", "MORVI_SIZE_CLASS_WIDTH", "wide", "size_class_width" },
        ConfigCase { "CaFileEmptyMeansSystemOnly", "MORVI_CA_FILE", "", nullptr },
        ConfigCase { "CaFileMissing", "MORVI_CA_FILE", "/nonexistent/morvi-ca.pem", "ca_file" },
        ConfigCase { "CaFileUnreadable", "MORVI_CA_FILE", "/", "ca_file" },
        ConfigCase { "CaFileNotACertificate", "MORVI_CA_FILE", "/etc/passwd", "ca_file" }),
    [](const auto& info) { return std::string(info.param.name); });

// The key may also be given as two 64-byte tables whose XOR is the key. Table A is 0x55 bytes; B is
// chosen so that A XOR B spells "0123456789abcdef" four times.
TEST(Configuration, SigningKeyFromTwoTables)
{
    // The tables are hex text, not raw bytes: "55" repeated 64 times is 128 digits, or 64 bytes.
    const QByteArray tableA = QByteArray("55").repeated(64);
    const QByteArray tableB = QByteArray("65646766616063626d6c343736313033").repeated(4);
    const QByteArray joined = QByteArray("0123456789abcdef").repeated(4);
    const QByteArray single = QByteArray(kGoodKeyHex).left(128);
    const QByteArray singleKey = QByteArray::fromHex(single);
    const QByteArray highBytes = QByteArray("d5").repeated(64); // XOR with A gives 0x80 bytes: not UTF-8
    struct Case {
        const char* name;
        QByteArray single; // empty: not given
        QByteArray a;
        QByteArray b;
        const char* failingSetting;
        QByteArray key;
    };
    // The "zz" in SingleKeyWins shows that a bad table does no harm once the single key is given.
    // With one table present, the error names the absent one. Cutting to 126 digits leaves 63
    // bytes and adding "00" makes 65; TableBNotHex keeps its length of 128, so only its digits are
    // wrong.
    const Case cases[] = {
        { "TablesCombine", {}, tableA, tableB, nullptr, joined },
        { "TablesInUpperCase", {}, tableA.toUpper(), tableB.toUpper(), nullptr, joined },
        { "SingleKeyWins", single, tableA, "zz", nullptr, singleKey },
        { "NeitherForm", {}, {}, {}, "signing_key_hex", {} },
        { "OnlyTableA", {}, tableA, {}, "signing_key_table_b_hex", {} },
        { "OnlyTableB", {}, {}, tableB, "signing_key_table_a_hex", {} },
        { "TableAShort", {}, tableA.left(126), tableB, "signing_key_table_a_hex", {} },
        { "TableBLong", {}, tableA, tableB + "00", "signing_key_table_b_hex", {} },
        { "TableBNotHex", {}, tableA, tableB.left(126) + "zz", "signing_key_table_b_hex", {} },
        { "CombinedNotUtf8", {}, tableA, highBytes, "signing_key_table_b_hex", {} },
    };
    for (const Case& c : cases) {
        // The cases share one test body, so the trace is what names the failing one.
        SCOPED_TRACE(c.name);
        QProcessEnvironment env = goodEnvironment();
        // The good environment already has a single key, and that would win over the tables in
        // each case.
        env.remove(QStringLiteral("MORVI_SIGNING_KEY_HEX"));
        // An empty entry leaves its variable unset; it is not passed on as an empty value.
        if (!c.single.isEmpty())
            env.insert(QStringLiteral("MORVI_SIGNING_KEY_HEX"), QString::fromLatin1(c.single));
        if (!c.a.isEmpty())
            env.insert(QStringLiteral("MORVI_SIGNING_KEY_TABLE_A_HEX"), QString::fromLatin1(c.a));
        if (!c.b.isEmpty())
            env.insert(QStringLiteral("MORVI_SIGNING_KEY_TABLE_B_HEX"), QString::fromLatin1(c.b));
        try {
            const AppConfiguration config = AppConfiguration::load(QString(), env);
            ASSERT_EQ(c.failingSetting, nullptr) << "loaded although it should fail";
            EXPECT_EQ(config.signingKey.toHex(), c.key.toHex());
        } catch (const ConfigurationError& error) {
            ASSERT_NE(c.failingSetting, nullptr) << error.what();
            EXPECT_EQ(error.setting(), QLatin1String(c.failingSetting));
            EXPECT_FALSE(error.message().contains(QLatin1String("5555")));
        }
    }
}

// Each setting shows one rule: the base URL comes from the file because the environment lacks it,
// the API key is in both and the environment wins, and the width is read from the string "800" as
// a number.
TEST(Configuration, FileValuesAreOverriddenByTheEnvironment)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("morvi.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"api_base_url":"https://file.example.com","api_key":"from-file","size_class_width":"800"})");
    // Closing flushes the buffered text to disk before load reads the path.
    file.close();

    QProcessEnvironment env = goodEnvironment();
    env.remove(QStringLiteral("MORVI_API_BASE_URL"));
    const AppConfiguration config = AppConfiguration::load(path, env);
    EXPECT_EQ(config.apiBaseUrl.host(), QStringLiteral("file.example.com"));
    EXPECT_EQ(config.apiKey, QStringLiteral("secret-api-key"));
    EXPECT_EQ(config.sizeClassWidth, 800);

    QFile broken(path);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("{not json");
    broken.close();
    EXPECT_THROW(AppConfiguration::load(path, env), ConfigurationError);
}

TEST(Utf8, StrictValidation)
{
    EXPECT_TRUE(isValidUtf8(QByteArray("plain ascii")));
    EXPECT_TRUE(isValidUtf8(QStringLiteral("漫画 🎉").toUtf8()));
    // Decoded loosely, these bytes would give 0x2F, the next ones U+D800, and the four after them
    // 0x110000, one past the last code point.
    EXPECT_FALSE(isValidUtf8(QByteArray("\xC0\xAF")));         // overlong "/"
    EXPECT_FALSE(isValidUtf8(QByteArray("\xED\xA0\x80")));     // surrogate
    EXPECT_FALSE(isValidUtf8(QByteArray("\xF4\x90\x80\x80"))); // above U+10FFFF
    EXPECT_FALSE(isValidUtf8(QByteArray("abc\xE2\x82")));      // truncated at the end
}

} // namespace
