/*
 * Turns the process arguments into one checked ServiceConfig, or into a message and no config.
 * parseCommandLine declares the options, lets QCommandLineParser split the arguments, then
 * converts and range-checks the values one after another, stopping at the first that fails. Keys
 * come from the command line or from the system's random generator, and the flags ending in Given
 * record what was typed, because the stored values alone do not show it. A key typed as hex passes
 * through signingKeyFromHex, which holds it to the same 64-byte UTF-8 rule that a generated key
 * meets by being plain ASCII.
 */
#include "Config.h"

#include "Settings.h"

#include <QCommandLineParser>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// Each byte is one of 94 ASCII characters, so a 64-byte result is also 64 characters long and
// needs no UTF-8 check or second try.
QByteArray randomPrintable(int count)
{
    QByteArray out(count, '\0');
    auto* rng = QRandomGenerator::system();
    for (int i = 0; i < count; ++i)
        out[i] = char(0x21 + rng->bounded(0x7f - 0x21)); // '!'..'~': ASCII is always valid UTF-8
    return out;
}

// Gives two lower-case hex digits per random byte: randomHex(16) returns 32 characters.
QString randomHex(int bytes)
{
    QByteArray raw(bytes, '\0');
    auto* rng = QRandomGenerator::system();
    for (int i = 0; i < bytes; ++i)
        raw[i] = char(rng->bounded(256));
    return QString::fromLatin1(raw.toHex());
}

// Stateless makes a sequence cut off at the end count as an error. Without it the decoder would
// keep the partial bytes and wait for more, and a final lone 0xC3 would pass.
bool isValidUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a lazy object, and converting it to QString is what runs the decoder. The
    // text itself is not needed, but with auto here hasError() would be asked before anything had
    // been decoded.
    const QString text = decoder.decode(bytes);
    Q_UNUSED(text);
    return !decoder.hasError();
}

// Text that is no number, zero, negative values and values too large for 64 bits all give nothing,
// so callers need one test and word their own message.
std::optional<qint64> positiveInt(const QString& text, qint64 max)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < 1 || value > max)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<QByteArray> signingKeyFromHex(const QString& hex)
{
    // The digits are checked before decoding because fromHex skips characters that are not hex
    // digits instead of failing.
    static const QRegularExpression hexOnly(QStringLiteral("^[0-9a-fA-F]{128}$"));
    if (!hexOnly.match(hex).hasMatch())
        return std::nullopt;
    const QByteArray key = QByteArray::fromHex(hex.toLatin1());
    // Right length is not enough: 128 times the digit f decodes to 64 bytes, but 0xFF cannot occur
    // in UTF-8, so that key is refused.
    if (key.size() != 64 || !isValidUtf8(key))
        return std::nullopt;
    return key;
}

// `error` must point to a string: the failure paths write to it without a null check, and success
// leaves it untouched. The first entry of `arguments` is taken as the program name, so a list
// without it would lose its first option.
std::optional<ServiceConfig> parseCommandLine(const QStringList& arguments, QString* error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local stand-in of the Morvi Comic web service (loopback only)."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("TCP port on 127.0.0.1; 0 picks a free one."), QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption dataDir(QStringLiteral("data-dir"), QStringLiteral("Directory for the database and image cache; a temporary one by default."), QStringLiteral("DIR"));
    const QCommandLineOption comics(QStringLiteral("comics"), QStringLiteral("Number of generated comics."), QStringLiteral("N"), QStringLiteral("120"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the generated catalogue."), QStringLiteral("N"), QStringLiteral("7"));
    const QCommandLineOption accessTtl(QStringLiteral("access-ttl"), QStringLiteral("Access-token lifetime in seconds."), QStringLiteral("SECONDS"), QStringLiteral("900"));
    const QCommandLineOption refreshTtl(QStringLiteral("refresh-ttl"), QStringLiteral("Refresh-token lifetime in seconds."), QStringLiteral("SECONDS"), QStringLiteral("2592000"));
    const QCommandLineOption apiKey(QStringLiteral("api-key"), QStringLiteral("API key expected in x-api-key; when absent, the one --data-dir kept, else generated."), QStringLiteral("KEY"));
    const QCommandLineOption signingKey(QStringLiteral("signing-key-hex"), QStringLiteral("Request-signing key: 64 bytes of valid UTF-8 as 128 hex digits; when absent, the one --data-dir kept, else generated."), QStringLiteral("HEX"));
    const QCommandLineOption admin(QStringLiteral("admin"), QStringLiteral("Enable the /__admin interface (faults, counters, clock)."));
    const QCommandLineOption printConfig(QStringLiteral("print-config"), QStringLiteral("Print the client settings as one JSON line once listening."));
    const QCommandLineOption adPort(QStringLiteral("ad-port"), QStringLiteral("TCP port of the ad service on 127.0.0.1; 0 picks a free one. When absent, the one --data-dir kept, if free."), QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption avatarDelay(QStringLiteral("avatar-delay-ms"), QStringLiteral("How long an uploaded avatar answers 404 before it is served."), QStringLiteral("MS"), QStringLiteral("1500"));
    const QCommandLineOption appUpdate(QStringLiteral("app-update"), QStringLiteral("What the update check answers: none, optional or force."), QStringLiteral("KIND"), QStringLiteral("none"));
    const QCommandLineOption longStrip(QStringLiteral("long-strip-pages"), QStringLiteral("Pages of the first strip comic's first episode (1..999); as generated when absent."), QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption tallPages(QStringLiteral("tall-page-height"), QStringLiteral("Rows of the third page of every strip comic's first episode, and of every tenth page after it (1..32767): pages taller than a renderer's largest texture; as generated when absent."), QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption plainHttp(QStringLiteral("plain-http"), QStringLiteral("Serve plain HTTP rather than HTTPS (for tests about something else)."));
    const QCommandLineOption faultyTls(QStringLiteral("faulty-tls"), QStringLiteral("Also serve the API on one HTTPS listener per certificate fault (untrusted, self-signed, expired, not yet valid, wrong host, failed handshake); --print-config names them."));
    const QCommandLineOption faultyImages(QStringLiteral("faulty-images"), QStringLiteral("Address every picture (covers, pages, avatars) on the --faulty-tls listener of this fault, as an image host whose certificate is wrong."), QStringLiteral("FAULT"));
    const QCommandLineOption demoUser(QStringLiteral("demo-user"), QStringLiteral("Seed an account; may be repeated."), QStringLiteral("NAME:PASSWORD"));
    parser.addOptions({port, adPort, dataDir, comics, seed, accessTtl, refreshTtl, apiKey, signingKey, admin, printConfig, demoUser,
                       avatarDelay, appUpdate, longStrip, tallPages, plainHttp, faultyTls, faultyImages});

    // parse() only reports a problem, whereas process() would print it and end the process; here
    // that decision stays with the caller.
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return std::nullopt;
    }
    // Asking for help also ends without a config, with the help text in `error`, so the return
    // value alone does not tell it from a usage error.
    if (parser.isSet(QStringLiteral("help"))) {
        *error = parser.helpText();
        return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().constFirst());
        return std::nullopt;
    }

    // Fields with no option, such as signatureWindowSec and httpThreads, keep the defaults of the
    // struct. Where an option has a default string, that string is parsed and overwrites the
    // struct's value even when the option is absent, so changing the struct's comicCount alone has
    // no effect here.
    ServiceConfig config;
    bool ok = false;
    const uint portValue = parser.value(port).toUInt(&ok);
    if (!ok || portValue > 65535) {
        *error = QStringLiteral("--port must be 0..65535");
        return std::nullopt;
    }
    config.port = quint16(portValue);
    const uint adPortValue = parser.value(adPort).toUInt(&ok);
    // Two zeros are allowed, since each asks for a free port of its own; 8080 for both is refused
    // because the two listeners would collide.
    if (!ok || adPortValue > 65535 || (adPortValue != 0 && adPortValue == portValue)) {
        *error = QStringLiteral("--ad-port must be 0..65535 and differ from --port");
        return std::nullopt;
    }
    config.adPort = quint16(adPortValue);
    // A port of 0 may be typed or may be the default, and only isSet() tells the two apart.
    config.adPortGiven = parser.isSet(adPort);

    const qint64 delay = parser.value(avatarDelay).toLongLong(&ok);
    if (!ok || delay < 0 || delay > 3600LL * 1000) {
        *error = QStringLiteral("--avatar-delay-ms must be 0..3600000");
        return std::nullopt;
    }
    config.avatarDelayMs = delay;
    // The mode is converted here only to check it; the config keeps the text as typed.
    if (!appUpdateModeFromString(parser.value(appUpdate))) {
        *error = QStringLiteral("--app-update must be none, optional or force");
        return std::nullopt;
    }
    config.appUpdate = parser.value(appUpdate);
    config.dataDir = parser.value(dataDir);

    const auto comicCount = positiveInt(parser.value(comics), 100000);
    if (!comicCount) {
        *error = QStringLiteral("--comics must be 1..100000");
        return std::nullopt;
    }
    config.comicCount = int(*comicCount);

    // Zero has to pass, as it means the length stays as generated, so positiveInt does not fit
    // here. The same holds for the tall page height below.
    const int longStripPages = parser.value(longStrip).toInt(&ok);
    if (!ok || longStripPages < 0 || longStripPages > 999) {
        *error = QStringLiteral("--long-strip-pages must be 0..999");
        return std::nullopt;
    }
    config.longStripPages = longStripPages;

    const int tallPageHeight = parser.value(tallPages).toInt(&ok);
    if (!ok || tallPageHeight < 0 || tallPageHeight > kTallestPage) {
        *error = QStringLiteral("--tall-page-height must be 0..%1").arg(kTallestPage);
        return std::nullopt;
    }
    config.tallPageHeight = tallPageHeight;

    // toUInt fails on negative numbers and on anything above 4294967295, so the value fits the
    // 32-bit seed.
    const uint seedValue = parser.value(seed).toUInt(&ok);
    if (!ok) {
        *error = QStringLiteral("--seed must be a non-negative integer");
        return std::nullopt;
    }
    config.seed = seedValue;

    // Both lifetimes are capped at ten years of 365 days, 315360000 seconds.
    const auto access = positiveInt(parser.value(accessTtl), 10LL * 365 * 24 * 3600);
    const auto refresh = positiveInt(parser.value(refreshTtl), 10LL * 365 * 24 * 3600);
    if (!access || !refresh) {
        *error = QStringLiteral("--access-ttl and --refresh-ttl must be positive numbers of seconds");
        return std::nullopt;
    }
    config.accessTtlSec = *access;
    config.refreshTtlSec = *refresh;

    config.apiKey = parser.isSet(apiKey) ? parser.value(apiKey) : randomHex(16);
    // Only a key typed as empty text can fail here, because a generated one has 32 characters.
    if (config.apiKey.isEmpty()) {
        *error = QStringLiteral("--api-key must not be empty");
        return std::nullopt;
    }

    config.apiKeyGiven = parser.isSet(apiKey);

    if (parser.isSet(signingKey)) {
        const std::optional<QByteArray> key = signingKeyFromHex(parser.value(signingKey));
        if (!key) {
            *error = QStringLiteral("--signing-key-hex must be 128 hex digits encoding 64 bytes of valid UTF-8");
            return std::nullopt;
        }
        config.signingKey = *key;
        config.signingKeyGiven = true;
    } else {
        config.signingKey = randomPrintable(64);
    }

    config.admin = parser.isSet(admin);
    config.printConfig = parser.isSet(printConfig);
    config.plainHttp = parser.isSet(plainHttp);
    config.faultyTls = parser.isSet(faultyTls);
    // The extra listeners exist to present bad certificates, which plain HTTP has no place for, so
    // the pair is refused rather than one flag quietly winning.
    if (config.plainHttp && config.faultyTls) {
        *error = QStringLiteral("--faulty-tls needs HTTPS: leave out --plain-http");
        return std::nullopt;
    }
    // The fault's name is stored as typed; the check below covers only its dependence on
    // --faulty-tls.
    config.faultyImages = parser.value(faultyImages);
    if (!config.faultyImages.isEmpty() && !config.faultyTls) {
        *error = QStringLiteral("--faulty-images needs --faulty-tls");
        return std::nullopt;
    }

    for (const QString& entry : parser.values(demoUser)) {
        const qsizetype colon = entry.indexOf(QLatin1Char(':'));
        // An index of -1 means no colon and 0 an empty name, while a colon in last place means an
        // empty password. Splitting at the first colon lets a password hold more of them:
        // "demo:a:b" gives the name "demo" and the password "a:b".
        if (colon <= 0 || colon == entry.size() - 1) {
            *error = QStringLiteral("--demo-user must be NAME:PASSWORD");
            return std::nullopt;
        }
        config.demoAccounts.append({entry.left(colon), entry.mid(colon + 1)});
    }
    return config;
}
