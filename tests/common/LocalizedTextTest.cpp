// The lookup of a key in the language a locale names (over small catalogues of made-up texts in
// :/test-i18n) and the formatter that fills catalogue texts without reading values as formats.

#include "Morvi_Comic/Common/LocalizedString.h"
#include "Morvi_Comic/Common/TextFormat.h"

#include <QCoreApplication>
#include <QTranslator>
#include <gtest/gtest.h>

namespace morvi {
namespace {

TEST(LocalizedStringCandidates, FromTheLocalesComponents)
{
    struct Case {
        LocaleComponents locale;
        QStringList candidates;
    };
    const QList<Case> cases {
        { { QStringLiteral("en_US"), QStringLiteral("en"), {}, QStringLiteral("US") }, { QStringLiteral("en-US"), QStringLiteral("en") } },
        { { QStringLiteral("zh-Hant_TW"), QStringLiteral("zh"), QStringLiteral("Hant"), QStringLiteral("TW") },
            { QStringLiteral("zh-Hant-TW"), QStringLiteral("zh-Hant"), QStringLiteral("zh-TW"), QStringLiteral("zh") } },
        { { QStringLiteral("zh-Hans"), QStringLiteral("zh"), QStringLiteral("Hans"), {} }, { QStringLiteral("zh-Hans"), QStringLiteral("zh") } },
        // Equal to its code-region form: named once.
        { { QStringLiteral("fr_FR"), QStringLiteral("fr"), {}, QStringLiteral("FR") }, { QStringLiteral("fr-FR"), QStringLiteral("fr") } },
        { { QStringLiteral("ja"), QStringLiteral("ja"), {}, {} }, { QStringLiteral("ja") } },
        // No language: the identifier alone, no script or region forms.
        { { QStringLiteral("und_Hant_TW"), {}, QStringLiteral("Hant"), QStringLiteral("TW") }, { QStringLiteral("und-Hant-TW") } },
        { { {}, {}, {}, {} }, {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(localizedStringCandidates(c.locale), c.candidates) << c.locale.identifier.toStdString();

    // From Qt's locales, which always carry a script: named only where the language has several.
    EXPECT_EQ(localizedStringCandidates(QLocale(QStringLiteral("en_US"))), (QStringList { QStringLiteral("en-US"), QStringLiteral("en") }));
    EXPECT_EQ(localizedStringCandidates(QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan)),
        (QStringList { QStringLiteral("zh-Hant-TW"), QStringLiteral("zh-Hant"), QStringLiteral("zh-TW"), QStringLiteral("zh") }));
    EXPECT_EQ(localizedStringCandidates(QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China)),
        (QStringList { QStringLiteral("zh-Hans-CN"), QStringLiteral("zh-Hans"), QStringLiteral("zh-CN"), QStringLiteral("zh") }));
    EXPECT_EQ(localizedStringCandidates(QLocale::c()), QStringList {});
}

TEST(LocalizedString, MostSpecificFolderFirstThenTheAppsOwnLookup)
{
    const StringBundle bundle(QStringLiteral(":/test-i18n"));
    const QLocale enUS(QStringLiteral("en_US"));
    const QLocale en(QLocale::English, QLocale::UnitedKingdom);
    const QLocale hantTW(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan);
    const QLocale hantHK(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::HongKong);
    const QLocale hans(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
    struct Case {
        const char* key;
        QLocale locale;
        const char* text;
    };
    const QList<Case> cases {
        { "Greeting", enUS, "Howdy" },
        { "Greeting", en, "Hello" },
        { "Greeting", hantTW, "哈囉" },
        { "Greeting", hantHK, "你好（繁）" },
        { "Only in Hant", hantTW, "只在繁體" }, // missing from zh-Hant-TW, found in zh-Hant
        { "Greeting", hans, "你好" },
        { "Same as its key", enUS, "Same as its key" },
        { "Missing everywhere", hantTW, "Missing everywhere" },
        { "Only in Hans", enUS, "Only in Hans" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(localizedString(QString::fromUtf8(c.key), c.locale, bundle), QString::fromUtf8(c.text)) << c.key;

    // A key no folder of the locale holds goes to the app's own lookup, whatever it has installed.
    QTranslator installed;
    ASSERT_TRUE(installed.load(QStringLiteral(":/test-i18n/lookup_zh_Hans.qm")));
    QCoreApplication::installTranslator(&installed);
    EXPECT_EQ(localizedString(QStringLiteral("Only in Hans"), enUS, bundle), QString::fromUtf8("只在简体"));
    // … but a folder of the locale wins over it.
    EXPECT_EQ(localizedString(QStringLiteral("Greeting"), enUS, bundle), QStringLiteral("Howdy"));
    QCoreApplication::removeTranslator(&installed);

    // A translation equal to its key is a translation, not a miss.
    EXPECT_EQ(bundle.lookup(QStringLiteral("en"), QStringLiteral("Same as its key")), QStringLiteral("Same as its key"));
    EXPECT_EQ(bundle.lookup(QStringLiteral("en"), QStringLiteral("Only in Hans")), std::nullopt);
    EXPECT_EQ(bundle.lookup(QStringLiteral("xx"), QStringLiteral("Greeting")), std::nullopt);
}

TEST(TextFormat, FillsPlaceholdersOnceAndNeverReadsValuesAsFormats)
{
    const QLocale en(QStringLiteral("en_US"));
    struct Case {
        const char* format;
        QList<FormatArgument> arguments;
        const char* text;
    };
    const QList<Case> cases {
        { "Page %lld of %lld", { qint64(3), qint64(12000) }, "Page 3 of 12000" },
        { "%lld result%@", { qint64(1), QString() }, "1 result" },
        { "%lld result%@", { qint64(5), QStringLiteral("s") }, "5 results" },
        { "@%@", { QStringLiteral("reader") }, "@reader" },
        { "%2$@ before %1$@", { QStringLiteral("a"), QStringLiteral("b") }, "b before a" },
        { "%1$lld of %1$lld", { qint64(-4) }, "-4 of -4" },
        { "Page %1 of %2", { qint64(2), qint64(9) }, "Page 2 of 9" },
        { "100%% sure, %@", { QStringLiteral("yes") }, "100% sure, yes" },
        // Values are inserted as they are: a placeholder inside one is text.
        { "%@ and %@", { QStringLiteral("%@ %1 %lld %n"), QStringLiteral("x") }, "%@ %1 %lld %n and x" },
        { "%1 then %2", { QStringLiteral("%2"), QStringLiteral("two") }, "%2 then two" },
        // Nothing to fill: kept as written; a stray % stays.
        { "%lld and %lld", { qint64(1) }, "1 and %lld" },
        { "%3$@", { QStringLiteral("a") }, "%3$@" },
        { "50% off %x", {}, "50% off %x" },
        { "ends with %", {}, "ends with %" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatText(QString::fromUtf8(c.format), c.arguments, en), QString::fromUtf8(c.text)) << c.format;

    // Numbers are the locale's, without grouping (as a C format writes them).
    EXPECT_EQ(formatText(QStringLiteral("%lld"), QList<FormatArgument> { qint64(1234567) }, QLocale(QStringLiteral("de_DE"))), QStringLiteral("1234567"));
    EXPECT_EQ(formatText(QStringLiteral("%lld"), QList<FormatArgument> { qint64(12) }, QLocale(QStringLiteral("ar_EG"))), QString::fromUtf8("١٢"));
    // From QML every number is a double; whole ones are integers.
    EXPECT_EQ(formatText(QStringLiteral("Continue EP. %lld"), QVariantList { 7.0 }, en), QStringLiteral("Continue EP. 7"));
}

} // namespace
} // namespace morvi
