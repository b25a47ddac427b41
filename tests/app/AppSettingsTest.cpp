// The appearance and language settings: what a stored value starts as, what a write stores and
// tells, and how both reach the whole interface at once (colours, and translated QML texts
// without a restart).

#include "MorviKit/Core/UserDefaults.h"
#include "MorviUI/MorviColors.h"
#include "MorviUI/MorviTypography.h"
#include "Morvi_Comic/App/AppAppearance.h"
#include "Morvi_Comic/App/LocaleManager.h"
#include "Morvi_Comic/App/ThemeManager.h"
#include "support/QmlTestHarness.h"

#include <QGlyphRun>
#include <QGuiApplication>
#include <QRawFont>
#include <QSignalSpy>
#include <QTextLayout>
#include <gtest/gtest.h>

using namespace morvi;
using AppLocale = LocaleManager::AppLocale;
using Mode = ThemeManager::Mode;

namespace {

struct StoredCase {
    const char* name;
    // No value means that the key is absent, which is a different case from a stored empty string.
    std::optional<QString> stored;
    Mode mode;
    AppLocale locale;
};

// Shows the case name when a test fails instead of the raw bytes of the parameter.
void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }

class StoredValueTest : public ::testing::TestWithParam<StoredCase> { };

// The same stored text under both keys: only an exact raw value is recognised, and reading
// never writes anything back.
TEST_P(StoredValueTest, StartsFromTheStoredRawValueAndNeverRewritesIt)
{
    const StoredCase& c = GetParam();
    InMemoryUserDefaults defaults;
    // A case without a text leaves the store untouched, so the last branch can prove that building
    // the managers wrote nothing.
    if (c.stored) {
        defaults.setValue(ThemeManager::defaultsKey, *c.stored);
        defaults.setValue(LocaleManager::defaultsKey, *c.stored);
    }
    const ThemeManager theme(defaults);
    const LocaleManager locale(defaults);
    EXPECT_EQ(theme.mode(), c.mode);
    EXPECT_EQ(locale.locale(), c.locale);
    if (c.stored) {
        // An unrecognised text such as "Dark" must stay as it was, although the manager itself
        // runs with System.
        EXPECT_EQ(defaults.string(ThemeManager::defaultsKey), c.stored);
        EXPECT_EQ(defaults.string(LocaleManager::defaultsKey), c.stored);
    } else {
        EXPECT_TRUE(defaults.values().isEmpty()) << "nothing is written until the reader picks a value";
    }
}

// Each text is read by both settings, and what one knows is unknown to the other: "dark" sets the
// mode and leaves the language at System, "zh-Hant" does the reverse. Capitals, underscores and
// padding are not corrected, so "Dark", "zh_Hant" and " dark" all fall back to System.
INSTANTIATE_TEST_SUITE_P(Settings, StoredValueTest,
    ::testing::Values(StoredCase { "nothing_stored", std::nullopt, Mode::System, AppLocale::System },
        StoredCase { "system", QStringLiteral("system"), Mode::System, AppLocale::System },
        StoredCase { "dark", QStringLiteral("dark"), Mode::Dark, AppLocale::System },
        StoredCase { "light", QStringLiteral("light"), Mode::Light, AppLocale::System },
        StoredCase { "dark_in_capitals", QStringLiteral("Dark"), Mode::System, AppLocale::System },
        StoredCase { "zh_Hant", QStringLiteral("zh-Hant"), Mode::System, AppLocale::ZhHant },
        StoredCase { "zh_Hans", QStringLiteral("zh-Hans"), Mode::System, AppLocale::ZhHans },
        StoredCase { "en", QStringLiteral("en"), Mode::System, AppLocale::En },
        StoredCase { "zh_hant_lower_case", QStringLiteral("zh-hant"), Mode::System, AppLocale::System },
        StoredCase { "underscore_form", QStringLiteral("zh_Hant"), Mode::System, AppLocale::System },
        StoredCase { "unlisted_language", QStringLiteral("ja"), Mode::System, AppLocale::System },
        StoredCase { "empty", QString(), Mode::System, AppLocale::System },
        StoredCase { "padded", QStringLiteral(" dark"), Mode::System, AppLocale::System }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsWrite, StoresTheRawValueOnEveryWriteAndNotifiesOnlyOnChange)
{
    InMemoryUserDefaults defaults;
    ThemeManager theme(defaults);
    LocaleManager locale(defaults);
    // Both spies are attached before the first write, so the counts cover every signal from then
    // on.
    QSignalSpy themeChanged(&theme, &ThemeManager::modeChanged);
    QSignalSpy localeChanged(&locale, &LocaleManager::localeChanged);

    theme.setMode(Mode::Dark);
    locale.setLocale(AppLocale::ZhHant);
    EXPECT_EQ(defaults.string(ThemeManager::defaultsKey), QStringLiteral("dark"));
    EXPECT_EQ(defaults.string(LocaleManager::defaultsKey), QStringLiteral("zh-Hant"));
    EXPECT_EQ(themeChanged.count(), 1);
    EXPECT_EQ(localeChanged.count(), 1);

    // Someone else changed the stored text meanwhile; writing the current value puts it back
    // without telling anyone.
    defaults.setValue(ThemeManager::defaultsKey, QStringLiteral("Dark"));
    defaults.remove(LocaleManager::defaultsKey);
    // The mode is already Dark, so the setter has to store first and compare for the signal
    // separately; returning early on an equal value would leave "Dark" in the store.
    theme.setMode(Mode::Dark);
    locale.setLocale(AppLocale::ZhHant);
    EXPECT_EQ(defaults.string(ThemeManager::defaultsKey), QStringLiteral("dark"));
    EXPECT_EQ(defaults.string(LocaleManager::defaultsKey), QStringLiteral("zh-Hant"));
    // Still 1 after two writes: restoring the stored text is not a change of the setting.
    EXPECT_EQ(themeChanged.count(), 1);
    EXPECT_EQ(localeChanged.count(), 1);

    // Every case round-trips through its raw value.
    for (const Mode mode : ThemeManager::allCases())
        EXPECT_EQ(ThemeManager::fromRawValue(ThemeManager::rawValue(mode)), mode);
    // Going through allCases() covers a newly added case as well, which would fail here if its raw
    // value could not be read back.
    for (const AppLocale value : LocaleManager::allCases())
        EXPECT_EQ(LocaleManager::fromRawValue(LocaleManager::rawValue(value)), value);
}

struct LocaleCase {
    const char* name;
    AppLocale choice;
    // Stands in for the desktop's language, so the result does not depend on the machine running
    // the test.
    QLocale system;
    // Catalogue names use an underscore, "zh_Hant", while the stored raw value of the same
    // language is written "zh-Hant".
    const char* catalogue;
};

void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.name; }

class EffectiveLocaleTest : public ::testing::TestWithParam<LocaleCase> { };

// System follows the desktop; any other choice holds whatever the desktop says.
TEST_P(EffectiveLocaleTest, PicksTheCatalogueOfTheChosenOrSystemLanguage)
{
    const LocaleCase& c = GetParam();
    InMemoryUserDefaults defaults;
    // The choice goes in through the store, so the case also covers reading it back at
    // construction.
    defaults.setValue(LocaleManager::defaultsKey, LocaleManager::rawValue(c.choice));
    const QLocale system = c.system;
    const LocaleManager locale(defaults, [system] { return system; });
    EXPECT_EQ(LocaleManager::catalogueLanguage(locale.effectiveLocale()), QString::fromLatin1(c.catalogue));
}

// Taiwan and Hong Kong lead to the Traditional catalogue; the mainland, and Chinese without a
// region, lead to the Simplified one. A language without a catalogue, such as German, gets
// English. In the last three cases the choice and the desktop disagree, and the choice wins.
INSTANTIATE_TEST_SUITE_P(Settings, EffectiveLocaleTest,
    ::testing::Values(
        LocaleCase { "system_english", AppLocale::System, QLocale(QStringLiteral("en_GB")), "en" },
        LocaleCase { "system_german_falls_back_to_english", AppLocale::System, QLocale(QStringLiteral("de_DE")), "en" },
        LocaleCase { "system_taiwan", AppLocale::System, QLocale(QStringLiteral("zh_TW")), "zh_Hant" },
        LocaleCase { "system_hong_kong", AppLocale::System, QLocale(QStringLiteral("zh_HK")), "zh_Hant" },
        LocaleCase { "system_mainland", AppLocale::System, QLocale(QStringLiteral("zh_CN")), "zh_Hans" },
        LocaleCase { "system_chinese_without_region", AppLocale::System, QLocale(QStringLiteral("zh")), "zh_Hans" },
        LocaleCase { "chosen_traditional_on_english_desktop", AppLocale::ZhHant, QLocale(QStringLiteral("en_US")), "zh_Hant" },
        LocaleCase { "chosen_simplified_on_taiwan_desktop", AppLocale::ZhHans, QLocale(QStringLiteral("zh_TW")), "zh_Hans" },
        LocaleCase { "chosen_english_on_chinese_desktop", AppLocale::En, QLocale(QStringLiteral("zh_CN")), "en" }),
    [](const auto& info) { return std::string(info.param.name); });

// Puts the process-wide appearance and language back after each test.
class AppearanceTest : public ::testing::Test {
protected:
    // Colours, default locale, typography language and application font belong to the whole
    // process, so whatever a test leaves in them would reach the tests after it.
    void TearDown() override
    {
        MorviColors::instance()->setThemeMode(MorviColors::ThemeMode::Light);
        QLocale::setDefault(QLocale::c());
        // Comes before the font is restored, because the families copied below are taken from the
        // kit's body style, which depends on this language.
        MorviTypography::setLanguage(QStringLiteral("en"));
        // Starts from the current application font and replaces only the families and the style
        // strategy, so its size and weight stay as they are.
        QFont face = QGuiApplication::font();
        face.setFamilies(MorviTypography::body().families());
        face.setStyleStrategy(MorviTypography::body().styleStrategy());
        QGuiApplication::setFont(face);
    }
};

/// The face each character of `text` is drawn in with `font`, as a Text lays it out.
QStringList facesOf(const QFont& font, const QString& text)
{
    // Asking the font for its family would only give the requested one. Laying the text out makes
    // Qt choose a fallback face for characters the first family lacks.
    QTextLayout layout(text, font);
    layout.beginLayout();
    // glyphRuns() collects from the lines of the layout, so without a line the result would be
    // empty.
    layout.createLine();
    layout.endLayout();
    QStringList faces;
    // One entry for each run of glyphs, not for each character: two characters drawn together in
    // one face give a single name, which is why the tests compare with lists of one.
    for (const QGlyphRun& run : layout.glyphRuns())
        faces << run.rawFont().familyName();
    faces.sort();
    return faces;
}

TEST_F(AppearanceTest, TheThemeDrivesTheKitColoursAtOnce)
{
    InMemoryUserDefaults defaults;
    // Stored before the manager is built, so the first check sees what is applied at start and not
    // the effect of a switch.
    defaults.setValue(ThemeManager::defaultsKey, QStringLiteral("dark"));
    ThemeManager theme(defaults);
    LocaleManager locale(defaults, [] { return QLocale(QLocale::English); });
    AppAppearance appearance(theme, locale);
    auto* colors = MorviColors::instance();
    EXPECT_EQ(colors->themeMode(), MorviColors::ThemeMode::Dark) << "the stored appearance applies from the start";

    // The start is Dark, so every step is a real change and sends a signal. System is passed on as
    // System and not resolved to light or dark on the way.
    const struct {
        Mode mode;
        MorviColors::ThemeMode applied;
    } cases[] = { { Mode::Light, MorviColors::ThemeMode::Light }, { Mode::System, MorviColors::ThemeMode::System },
        { Mode::Dark, MorviColors::ThemeMode::Dark } };
    for (const auto& c : cases) {
        SCOPED_TRACE(ThemeManager::rawValue(c.mode).toStdString());
        theme.setMode(c.mode);
        EXPECT_EQ(colors->themeMode(), c.applied);
    }
}

TEST_F(AppearanceTest, SwitchingTheLanguageRetranslatesTheInterfaceWithoutARestart)
{
    InMemoryUserDefaults defaults;
    // Captured by reference below, so assigning to it later changes what the manager sees as the
    // desktop's language.
    QLocale desktop(QLocale::English);
    ThemeManager theme(defaults);
    LocaleManager locale(defaults, [&desktop] { return desktop; });
    AppAppearance appearance(theme, locale);

    test::QmlTestHarness qml;
    // Registers the engine before the text is loaded, so that a later change of language can have
    // its qsTr() bindings evaluated again.
    appearance.addEngine(&qml.engine());
    // Another file's context, as every QML file has its own: the app's translator ignores it.
    QQuickItem* root = qml.load(QStringLiteral("import QtQuick\nText { text: qsTr(\"Loading...\") + \"|\" + "
                                               "qsTr(\"Later\") }"),
        { 200, 40 });
    ASSERT_TRUE(root);
    EXPECT_EQ(root->property("text").toString(), QStringLiteral("Loading...|Later"));

    // The same loaded item is read after every switch. A new text can therefore only come from its
    // live binding, not from loading the file again.
    const struct {
        AppLocale choice;
        const char* shown;
    } cases[] = { { AppLocale::ZhHans, "正在加载…|稍后" }, { AppLocale::ZhHant, "正在載入…|稍後" },
        { AppLocale::En, "Loading...|Later" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(LocaleManager::rawValue(c.choice).toStdString());
        locale.setLocale(c.choice);
        EXPECT_EQ(root->property("text").toString(), QString::fromUtf8(c.shown));
    }

    // "System" follows the desktop, also when the desktop's language changes under it.
    locale.setLocale(AppLocale::System);
    desktop = QLocale(QStringLiteral("zh_TW"));
    // Assigning to the variable tells nobody. This event is what announces the change, and
    // sendEvent() delivers it before returning, so the text can be checked at once.
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(qApp, &change);
    EXPECT_EQ(root->property("text").toString(), QString::fromUtf8("正在載入…|稍後"));

    // A chosen language holds whatever the desktop says.
    locale.setLocale(AppLocale::En);
    desktop = QLocale(QStringLiteral("zh_CN"));
    // The same event again, now with a language chosen: the manager hears of the change but must
    // keep English. sendEvent() does not take ownership, so the event can be reused.
    QCoreApplication::sendEvent(qApp, &change);
    EXPECT_EQ(root->property("text").toString(), QStringLiteral("Loading...|Later"));
}

// Han characters are shared by Chinese and Japanese but drawn differently (言, 画): each Chinese
// interface draws them in its own script's face, and any other interface (a Chinese title read in
// English) in the Simplified one, never the Japanese forms, in the kit's named styles and in the
// styles a screen asks for alike, while Latin text keeps the kit's face.
TEST_F(AppearanceTest, ChineseIsDrawnInTheFaceOfItsOwnScript)
{
    InMemoryUserDefaults defaults;
    ThemeManager theme(defaults);
    LocaleManager locale(defaults, [] { return QLocale(QLocale::English); });
    AppAppearance appearance(theme, locale);
    test::QmlTestHarness qml;
    appearance.addEngine(&qml.engine());
    // Measured once in the starting language, as the face Latin text must keep through every
    // switch below.
    const QString latinFace = facesOf(MorviTypography::body(), QStringLiteral("Ab")).value(0);

    const struct {
        AppLocale choice;
        // Compared by exact family name, so both Noto Sans CJK faces must be available where the
        // test runs.
        const char* hanFace;
    } cases[] = { { AppLocale::En, "Noto Sans CJK SC" }, { AppLocale::ZhHans, "Noto Sans CJK SC" },
        { AppLocale::ZhHant, "Noto Sans CJK TC" }, { AppLocale::En, "Noto Sans CJK SC" }, { AppLocale::ZhHans, "Noto Sans CJK SC" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(LocaleManager::rawValue(c.choice).toStdString());
        // The order matters: English and Simplified come back after Traditional, to show that the
        // Traditional face does not stick once it has been used.
        locale.setLocale(c.choice);
        // Loaded anew in each round, with one text in a named style and one in a style asked for
        // with styled(). The aliases let the code below reach both items by property name.
        QQuickItem* root = qml.load(QStringLiteral(
            "import QtQuick\nimport MorviUI\nColumn {\n"
            "  property alias named: named\n  property alias asked: asked\n"
            "  Text { id: named; text: \"Ab言画\"; font: MorviTypography.body }\n"
            "  Text { id: asked; text: \"Ab言画\"; font: MorviTypography.styled(MorviTypography.Caption1, Font.Bold) }\n"
            "}"), { 200, 80 });
        ASSERT_TRUE(root);
        for (const char* text : { "named", "asked" }) {
            // The alias gives the Text item as an object, and its font is read from there, so the
            // check uses the font the item really has and not the one the kit would hand out now.
            const QFont font = root->property(text).value<QObject*>()->property("font").value<QFont>();
            // A single name in the list also proves that both characters share one face; a mixed
            // fallback would give two entries.
            EXPECT_EQ(facesOf(font, QString::fromUtf8("言画")), QStringList { QString::fromLatin1(c.hanFace) }) << text;
            EXPECT_EQ(facesOf(font, QStringLiteral("Ab")), QStringList { latinFace }) << text;
        }
        // The application font has to follow the language too, as text that sets no font is drawn
        // in it.
        EXPECT_EQ(facesOf(QGuiApplication::font(), QString::fromUtf8("言画")), QStringList { QString::fromLatin1(c.hanFace) })
            << "text that names no style";
    }

    // A switch reaches a kit style already on screen.
    QQuickItem* root = qml.load(QStringLiteral("import QtQuick\nimport MorviUI\nText { text: \"言\"; font: MorviTypography.body }"),
        { 200, 40 });
    ASSERT_TRUE(root);
    // The loop ended on Simplified, so this is a real switch, and the item loaded before it must
    // change its face without being loaded again.
    locale.setLocale(AppLocale::ZhHant);
    EXPECT_EQ(facesOf(root->property("font").value<QFont>(), QString::fromUtf8("言")), QStringList { QStringLiteral("Noto Sans CJK TC") });
}

} // namespace
