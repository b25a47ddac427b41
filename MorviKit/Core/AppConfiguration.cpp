/*
 * Builds the start-up configuration by looking up each setting by name, in the process environment
 * first and then in a JSON object read from disk. The text found goes through a check for its kind
 * (host URL, hex key, positive number, authority file) before it is stored. The first setting that
 * fails throws a ConfigurationError, so a caller of load gets either a fully checked configuration
 * or none. The UTF-8 check at the end serves the signing key, both when it is given whole and when
 * it is combined from two tables.
 */
#include "MorviKit/Core/AppConfiguration.h"

#include "MorviKit/Networking/RequestSigner.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>

#include <optional>

namespace morvi {

namespace {

const char* const kApiBaseUrl = "api_base_url";
const char* const kApiKey = "api_key";
const char* const kSigningKey = "signing_key_hex";
const char* const kSigningKeyTableA = "signing_key_table_a_hex";
const char* const kSigningKeyTableB = "signing_key_table_b_hex";
const char* const kKeychainService = "keychain_service";
const char* const kAdHost = "ad_host";
const char* const kShareHost = "share_host";
const char* const kSizeClassWidth = "size_class_width";
const char* const kCaFile = "ca_file";

// Borrows the environment through a plain pointer, so it must not outlive the QProcessEnvironment
// passed to load.
struct RawSettings {
    QJsonObject file;
    const QProcessEnvironment* env;

    std::optional<QString> text(const char* name) const
    {
        const QString setting = QLatin1String(name);
        const QString envName = AppConfiguration::environmentName(setting);
        // Presence decides here, not content: a variable set to an empty string still hides the
        // file's value. An empty MORVI_API_KEY therefore makes requiredText report api_key as
        // missing even when the file has one.
        if (env->contains(envName))
            return env->value(envName);
        const QJsonValue value = file.value(setting);
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        // Numbers are not converted: a width written as 700 without quotes is refused, while "700"
        // is accepted.
        if (!value.isString())
            throw ConfigurationError(setting, QStringLiteral("must be a text value"));
        return value.toString();
    }

    // Absent and empty count as the same failure, so callers can rely on getting at least one
    // character.
    QString requiredText(const char* name) const
    {
        const std::optional<QString> value = text(name);
        if (!value || value->isEmpty())
            throw ConfigurationError(QLatin1String(name), QStringLiteral("is missing"));
        return *value;
    }
};

QUrl parseHostUrl(const char* name, const QString& text)
{
    const QString setting = QLatin1String(name);
    const QUrl url(text, QUrl::StrictMode);
    // A relative reference such as "foo/bar" can parse as a valid QUrl, so the host is checked
    // separately.
    if (!url.isValid() || url.host().isEmpty())
        throw ConfigurationError(setting, QStringLiteral("is not a valid absolute URL"));
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        throw ConfigurationError(setting, QStringLiteral("must not carry credentials, a query or a fragment"));
    // isFetchableUrl alone decides whether the URL is accepted; the scheme test inside only picks
    // the more helpful message.
    if (!isFetchableUrl(url)) {
        if (url.scheme().toLower() == QLatin1String("http"))
            throw ConfigurationError(setting,
                QStringLiteral("uses plain http:// for a host that is not loopback; use https://"));
        throw ConfigurationError(setting, QStringLiteral("must be an https:// URL"));
    }
    return url;
}

QByteArray hexBytes(const char* name, const QString& text)
{
    // QByteArray::fromHex skips characters it does not know instead of failing, so a typing
    // mistake has to be caught before the conversion.
    static const QRegularExpression hexOnly(QStringLiteral("^[0-9A-Fa-f]*$"));
    if (text.size() % 2 != 0 || !hexOnly.match(text).hasMatch())
        throw ConfigurationError(QLatin1String(name), QStringLiteral("is not hexadecimal"));
    const QByteArray bytes = QByteArray::fromHex(text.toLatin1());
    // Two digits make one byte, so 126 digits are reported as 63 bytes. The message gives the
    // length only and never the text, which is key material.
    if (bytes.size() != 64)
        throw ConfigurationError(QLatin1String(name),
            QStringLiteral("must be exactly 64 bytes (128 hex digits), found %1 bytes").arg(bytes.size()));
    return bytes;
}

/// The key either whole (`signing_key_hex`) or as two tables whose XOR is the key, so that neither
/// stored value is the key itself. The whole key wins when both are given.
QByteArray loadSigningKey(const RawSettings& raw)
{
    // Treats an empty value as not given. An empty MORVI_SIGNING_KEY_HEX thus hides a whole key in
    // the file and lets the two tables take over.
    const auto nonEmpty = [&](const char* name) {
        std::optional<QString> value = raw.text(name);
        return value && !value->isEmpty() ? value : std::nullopt;
    };
    if (const std::optional<QString> whole = nonEmpty(kSigningKey)) {
        const QByteArray key = hexBytes(kSigningKey, *whole);
        if (!isValidUtf8(key))
            throw ConfigurationError(QLatin1String(kSigningKey), QStringLiteral("is not valid UTF-8"));
        return key;
    }
    const std::optional<QString> a = nonEmpty(kSigningKeyTableA);
    const std::optional<QString> b = nonEmpty(kSigningKeyTableB);
    // With nothing given at all, the error names the whole key, the same name requiredSettings
    // lists. With only one table given, the checks below name the absent one.
    if (!a && !b)
        throw ConfigurationError(QLatin1String(kSigningKey), QStringLiteral("is missing"));
    if (!a)
        throw ConfigurationError(QLatin1String(kSigningKeyTableA),
            QStringLiteral("is missing; it goes with %1").arg(QLatin1String(kSigningKeyTableB)));
    if (!b)
        throw ConfigurationError(QLatin1String(kSigningKeyTableB),
            QStringLiteral("is missing; it goes with %1").arg(QLatin1String(kSigningKeyTableA)));
    // Each table has to be 64 bytes but may be any bytes; only the combined key has to be valid
    // UTF-8.
    const QByteArray key = makeSigningSecret(hexBytes(kSigningKeyTableA, *a), hexBytes(kSigningKeyTableB, *b));
    if (!isValidUtf8(key))
        throw ConfigurationError(QLatin1String(kSigningKeyTableB),
            QStringLiteral("combined with %1 does not give valid UTF-8").arg(QLatin1String(kSigningKeyTableA)));
    return key;
}

} // namespace

// The sentence is built twice because the base class is initialised before the members: what()
// gets a std::string, while message() keeps the QString.
ConfigurationError::ConfigurationError(const QString& setting, const QString& problem)
    : std::runtime_error(QStringLiteral("Setting '%1' %2").arg(setting, problem).toStdString())
    , m_setting(setting)
    , m_message(QStringLiteral("Setting '%1' %2").arg(setting, problem))
{
}

// For example, "ca_file" is looked up as MORVI_CA_FILE.
QString AppConfiguration::environmentName(const QString& setting)
{
    return QStringLiteral("MORVI_") + setting.toUpper();
}

// Kept in step with load by hand: a new required setting has to be added in both places. The
// signing key stands here under its whole-key name, although the two tables satisfy it as well.
QStringList AppConfiguration::requiredSettings()
{
    return { QLatin1String(kApiBaseUrl), QLatin1String(kApiKey), QLatin1String(kSigningKey),
        QLatin1String(kKeychainService), QLatin1String(kAdHost), QLatin1String(kShareHost) };
}

QString AppConfiguration::defaultFilePath(const QProcessEnvironment& env)
{
    // An empty MORVI_CONFIG behaves like an unset one.
    const QString fromEnv = env.value(QStringLiteral("MORVI_CONFIG"));
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/morvi.json");
}

AppConfiguration AppConfiguration::load(const QString& filePath, const QProcessEnvironment& env)
{
    RawSettings raw { {}, &env };
    // A path that does not exist is no error; the file object stays empty and lookups rest on the
    // environment alone. A file that exists but cannot be opened or parsed does stop the load.
    if (!filePath.isEmpty() && QFile::exists(filePath)) {
        QFile file(filePath);
        if (!file.open(QIODevice::ReadOnly))
            throw ConfigurationError(QStringLiteral("config file"),
                QStringLiteral("cannot be read: %1").arg(file.errorString()));
        QJsonParseError error {};
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        // A top-level array is well-formed JSON but has no setting names, so it is refused too.
        if (error.error != QJsonParseError::NoError || !document.isObject())
            throw ConfigurationError(QStringLiteral("config file"),
                QStringLiteral("is not a JSON object (%1)").arg(filePath));
        raw.file = document.object();
    }

    AppConfiguration config;
    config.apiBaseUrl = parseHostUrl(kApiBaseUrl, raw.requiredText(kApiBaseUrl));
    const QString path = config.apiBaseUrl.path();
    // A lone slash is tolerated and then cleared, so both spellings of the host end up as the same
    // URL; a path such as "/v1" is refused.
    if (!path.isEmpty() && path != QLatin1String("/"))
        throw ConfigurationError(QLatin1String(kApiBaseUrl), QStringLiteral("must be a scheme and host only"));
    config.apiBaseUrl.setPath(QString());

    config.apiKey = raw.requiredText(kApiKey);

    config.signingKey = loadSigningKey(raw);

    config.keychainService = raw.requiredText(kKeychainService);
    config.adHost = parseHostUrl(kAdHost, raw.requiredText(kAdHost));
    config.shareHost = parseHostUrl(kShareHost, raw.requiredText(kShareHost));

    // Without this setting the default from the header stays. An empty value is not the same as an
    // absent one here: toInt fails on it and the load throws.
    if (const std::optional<QString> width = raw.text(kSizeClassWidth)) {
        bool ok = false;
        const int value = width->toInt(&ok);
        if (!ok || value <= 0)
            throw ConfigurationError(QLatin1String(kSizeClassWidth), QStringLiteral("must be a positive whole number"));
        config.sizeClassWidth = value;
    }

    // Unlike the width, an empty ca_file counts as not given and leaves the default trust in
    // place.
    if (const std::optional<QString> caFile = raw.text(kCaFile); caFile && !caFile->isEmpty()) {
        QString problem;
        std::optional<TlsTrust> trust = TlsTrust::withAuthorityFile(*caFile, &problem);
        if (!trust)
            throw ConfigurationError(QLatin1String(kCaFile), problem);
        config.tlsTrust = std::move(*trust);
    }
    return config;
}

bool isValidUtf8(const QByteArray& bytes)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        char32_t cp = 0;
        // Lead bytes 0xC0 and 0xC1 could only start overlong forms of ASCII, so they fall through
        // to the rejection, as do stray continuation bytes.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte sits at i + extra and must be inside the buffer. In 64 bytes,
        // a two-byte lead at index 63 gives 63 + 1 >= 64 and fails.
        if (i + extra >= n)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cc = s[i + k];
            if ((cc & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Rejects what the lead byte ranges let through: E0 80 80 decodes to 0, below the
        // three-byte minimum, and F4 90 80 80 decodes to 0x110000. Two-byte forms need no minimum,
        // since a lead of 0xC2 already starts at 0x80.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF
            || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

} // namespace morvi
