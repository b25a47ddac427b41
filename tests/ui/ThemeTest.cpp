/*
 * Holds the kit's look to fixed values and measured limits: colours, fonts, animation curves and
 * grid columns. The colour tests switch the mode of one shared MorviColors instance, so those that
 * change it run in a fixture that resets it. The contrast tests resolve roles for a given theme
 * without touching that mode, lay translucent colours over their ground and compare the luminance
 * ratio with a limit. The spring tests compare the Bézier easing with the spring position it
 * stands for, and the font test watches which font files the process has mapped.
 */
#include "MorviUI/MorviAnimations.h"
#include "MorviUI/MorviColors.h"
#include "MorviUI/MorviLayout.h"
#include "MorviUI/MorviTypography.h"
#include "support/QmlTestHarness.h"

#include <QFile>
#include <QMetaEnum>
#include <QSet>
#include <QTextLayout>
#include <QtCore/qtestsupport_core.h>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

using morvi::MorviAnimation;
using morvi::MorviAnimations;
using morvi::MorviColors;
using morvi::MorviTypography;

namespace {

// Puts the process-wide appearance back after each test.
class ThemeTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Runs after a failed ASSERT as well. The probe is reset along with the mode because a
        // fake left installed would answer for a later test that uses System mode.
        MorviColors::instance()->setSystemDarkProbe(nullptr);
        MorviColors::instance()->setThemeMode(MorviColors::ThemeMode::Light);
    }
};

// The fake probe takes no argument, so its answer lives here; a test sets it before installing the
// probe.
bool g_systemDark = false;
bool fakeSystemDark() { return g_systemDark; }

} // namespace

TEST_F(ThemeTest, BrandColoursAreExactAndIgnoreTheAppearance)
{
    auto* colors = MorviColors::instance();
    for (const auto mode : {MorviColors::ThemeMode::Light, MorviColors::ThemeMode::Dark}) {
        colors->setThemeMode(mode);
        SCOPED_TRACE(int(mode));
        // toRgb() matters because QColor's equality also compares the colour spec, and fromRgb()
        // makes an RGB one.
        EXPECT_EQ(colors->primary().toRgb(), QColor::fromRgb(69, 39, 160, 255));
        EXPECT_EQ(colors->accent().toRgb(), QColor::fromRgb(130, 160, 39, 255));
        EXPECT_EQ(colors->readerBackground().toRgb(), QColor::fromRgb(0, 0, 0, 255));
    }
}

TEST_F(ThemeTest, EveryPlatformColourHasDistinctLightAndDarkVariants)
{
    // Primary and Accent are absent: the test above wants the brand colours the same in both
    // modes.
    const auto roles = {MorviColors::Role::Background, MorviColors::Role::SecondaryBackground,
                        MorviColors::Role::TertiaryBackground, MorviColors::Role::Label,
                        MorviColors::Role::SecondaryLabel, MorviColors::Role::Error, MorviColors::Role::Success,
                        MorviColors::Role::SystemGray5};
    for (const auto role : roles) {
        SCOPED_TRACE(int(role));
        EXPECT_NE(MorviColors::resolve(role, false), MorviColors::resolve(role, true));
    }
    EXPECT_EQ(MorviColors::resolve(MorviColors::Role::Background, false), QColor(Qt::white));
    EXPECT_EQ(MorviColors::resolve(MorviColors::Role::Label, true), QColor(Qt::white));
}

TEST_F(ThemeTest, ModeDecidesTheAppearanceAndSystemFollowsTheProbe)
{
    auto* colors = MorviColors::instance();
    colors->setThemeMode(MorviColors::ThemeMode::Light);
    QSignalSpy changed(colors, &MorviColors::appearanceChanged);

    colors->setThemeMode(MorviColors::ThemeMode::Dark);
    EXPECT_TRUE(colors->isDark());
    EXPECT_EQ(colors->background(), MorviColors::resolve(MorviColors::Role::Background, true));
    EXPECT_EQ(changed.count(), 1);

    colors->setThemeMode(MorviColors::ThemeMode::Dark);
    EXPECT_EQ(changed.count(), 1) << "setting the same mode again must not notify";

    g_systemDark = true;
    colors->setSystemDarkProbe(&fakeSystemDark);
    // Light to Dark was the first signal. System with a dark probe is still dark, so the count
    // stays at 1: the signal follows the effective appearance, not the mode.
    colors->setThemeMode(MorviColors::ThemeMode::System);
    EXPECT_TRUE(colors->isDark());
    EXPECT_EQ(changed.count(), 1) << "dark to system-dark is no change of appearance";

    g_systemDark = false;
    // Changing the global notifies nobody, so the probe is installed again to have its answer read
    // anew; dark turning light is the second signal.
    colors->setSystemDarkProbe(&fakeSystemDark);
    EXPECT_FALSE(colors->isDark());
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(ThemeTest, SystemAppearanceCanBeForcedFromTheEnvironment)
{
    auto* colors = MorviColors::instance();
    colors->setThemeMode(MorviColors::ThemeMode::System);
    // The word is trimmed and its case ignored, and a word that is neither dark nor light counts
    // as not dark.
    const struct {
        const char* value;
        bool dark;
    } cases[] = {{"dark", true}, {" Dark ", true}, {"light", false}, {"", false}, {"purple", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        qputenv("MORVI_APPEARANCE", c.value);
        colors->setSystemDarkProbe(nullptr);  // re-reads the system appearance
        EXPECT_EQ(colors->isDark(), c.dark);
    }
    // Cleared before the fixture's TearDown, whose probe reset reads the system appearance again
    // and would otherwise still see the last value.
    qunsetenv("MORVI_APPEARANCE");
    colors->setThemeMode(MorviColors::ThemeMode::Light);
    EXPECT_FALSE(colors->isDark());
}

TEST_F(ThemeTest, QmlBindingsFollowAThemeSwitch)
{
    morvi::test::QmlTestHarness qml;
    MorviColors::instance()->setThemeMode(MorviColors::ThemeMode::Light);
    QQuickItem* root = qml.load(QStringLiteral("import QtQuick\nimport MorviUI\n"
                                               "Rectangle { color: MorviColors.background\n"
                                               "  property color brand: MorviColors.primary }"),
                                {100, 100});
    ASSERT_TRUE(root);
    EXPECT_EQ(root->property("color").value<QColor>(), QColor(Qt::white));

    MorviColors::instance()->setThemeMode(MorviColors::ThemeMode::Dark);
    EXPECT_EQ(root->property("color").value<QColor>(), QColor(Qt::black));
    EXPECT_EQ(root->property("brand").value<QColor>(), MorviColors::resolve(MorviColors::Role::Primary, true));
}

// ---- Contrast: every control and icon keeps 3:1 against what it is drawn on, in both themes. ------------

namespace contrast {

using Role = MorviColors::Role;

// Turns an sRGB channel from 0 to 1 into linear light, with a straight segment near black and a
// power curve above it: 0.5 becomes about 0.214. Weighting the encoded values instead would give
// wrong ratios.
double channel(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// WCAG 2 relative luminance of an opaque colour.
double luminance(const QColor& c)
{
    // The weights add up to 1, so black is 0 and white is 1. Alpha is ignored, so a translucent
    // colour has to go through over() first.
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

QColor over(const QColor& top, const QColor& below)
{
    // The result is opaque and the alpha of below is not used, so layers have to be flattened from
    // the bottom up. Black at 0.6 over white gives 0.4 in each channel, blended on the encoded
    // values and not in linear light.
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + below.redF() * (1 - a)), float(top.greenF() * a + below.greenF() * (1 - a)),
                            float(top.blueF() * a + below.blueF() * (1 - a)));
}

double ratio(const QColor& a, const QColor& b)
{
    // Taking the lighter as numerator makes the order of the arguments irrelevant. The result runs
    // from 1 for equal luminance to 1.05 / 0.05 = 21 for white and black.
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A fixed ink (the white of labels and spinners on a filled button) or a theme role.
struct Ink {
    // Empty means plain white in both themes.
    std::optional<Role> role;
    const char* name;
    // Laid at this opacity (the selected sidebar row's accent wash).
    double opacity = 1.0;
    QColor in(bool dark) const
    {
        QColor c = role ? MorviColors::resolve(*role, dark) : QColor(Qt::white);
        // Opacity multiplies the role's own alpha instead of replacing it: a colour at 0.6 laid at
        // 0.15 ends at 0.09. A role that is translucent by itself thus stays so at the default of
        // 1.0.
        c.setAlphaF(float(c.alphaF() * opacity));
        return c;
    }
};
const Ink white{std::nullopt, "white"};
// The name points into the enum's static meta-object data, so Ink can hold it as a bare pointer
// without owning it.
Ink ink(Role r) { return {r, QMetaEnum::fromType<Role>().valueToKey(int(r))}; }

// An aggregate filled in order; a row that leaves out the page gets the plain Background. The page
// has no effect where the background is opaque.
struct Pair {
    const char* where;
    Ink foreground;
    Ink background;
    // The page the background lies on, when the background is translucent.
    Role page = Role::Background;
};

}  // namespace contrast

TEST(ThemeContrast, EveryControlAndIconKeepsThreeToOneInBothThemes)
{
    using namespace contrast;
    const Pair pairs[] = {
        {"selected tab", ink(Role::Primary), ink(Role::SecondaryBackground)},
        {"unselected tab", ink(Role::SecondaryLabel), ink(Role::SecondaryBackground)},
        {"reset screen icons, glass buttons", ink(Role::Primary), ink(Role::Background)},
        {"primary button on a card", ink(Role::PrimaryFill), ink(Role::TertiaryBackground)},
        {"links, update icons and the update button", ink(Role::Accent), ink(Role::Background)},
        {"accent icons in the sidebar and on grouped screens", ink(Role::Accent), ink(Role::SecondaryBackground)},
        {"update button label", ink(Role::OnAccent), ink(Role::Accent)},
        {"spinner on the disabled button", ink(Role::Label), ink(Role::DisabledFill)},
        {"error icons", ink(Role::Error), ink(Role::Background)},
        // The menu's surface is the tertiary background in both themes.
        {"destructive menu entries and their symbol", ink(Role::Error), ink(Role::TertiaryBackground)},
        {"codes and reset success icons", ink(Role::Success), ink(Role::Background)},
        {"secondary icons", ink(Role::SecondaryLabel), ink(Role::Background)},
        {"icons on glass", ink(Role::Label), ink(Role::GlassFill)},
        {"a switch that is off: its outline and knob on a card", ink(Role::SecondaryLabel), ink(Role::SecondaryBackground)},
        {"a switch that is on: its track on a card", ink(Role::Accent), ink(Role::SecondaryBackground)},
        {"a switch that is on: its knob on the track", ink(Role::OnAccent), ink(Role::Accent)},
    };
    for (const bool dark : {false, true}) {
        for (const Pair& p : pairs) {
            // Flattened from the bottom: the page, then the background over it, then the
            // foreground over that. The foreground has to be blended with the finished background,
            // since its ratio is taken against that same colour.
            const QColor page = MorviColors::resolve(p.page, dark);
            const QColor back = over(p.background.in(dark), page);
            const QColor fore = over(p.foreground.in(dark), back);
            EXPECT_GE(ratio(fore, back), 3.0) << (dark ? "dark: " : "light: ") << p.where << " (" << p.foreground.name
                                              << " on " << p.background.name << ")";
        }
    }
}

// Words keep 4.5:1 on their ground in both themes: the tab bar's and the sidebar's titles, selected
// or not, are small type (the platform's unselected grey and the dark brand purple kept neither).
TEST(ThemeContrast, TabAndSidebarTitlesKeepFourAndAHalfToOneInBothThemes)
{
    using namespace contrast;
    // The selected row is spelled out as an Ink because ink() leaves opacity at 1.0: its accent at
    // 0.15 is laid over the sidebar's SecondaryBackground, and the label is measured against the
    // mix.
    const Pair pairs[] = {
        {"unselected tab", ink(Role::TabLabel), ink(Role::SecondaryBackground)},
        {"selected tab", ink(Role::PrimaryText), ink(Role::SecondaryBackground)},
        {"the sidebar's title and its unselected rows", ink(Role::Label), ink(Role::SecondaryBackground)},
        {"the sidebar's selected row", ink(Role::Label), {Role::Accent, "Accent at 15 %", 0.15}, Role::SecondaryBackground},
        {"the brand purple's words on a page", ink(Role::PrimaryText), ink(Role::Background)},
    };
    for (const bool dark : {false, true}) {
        for (const Pair& p : pairs) {
            const QColor page = MorviColors::resolve(p.page, dark);
            const QColor back = over(p.background.in(dark), page);
            const QColor fore = over(p.foreground.in(dark), back);
            EXPECT_GE(ratio(fore, back), 4.5) << (dark ? "dark: " : "light: ") << p.where << " (" << p.foreground.name
                                              << " on " << p.background.name << ")";
        }
    }
    // What the tabs were drawn in fell short: the platform's secondary grey.
    const QColor bar = MorviColors::resolve(Role::SecondaryBackground, false);
    // This and the dark check below expect the limit to be missed, which also shows that the
    // measure can tell a weak colour from a good one. The grey is given in numbers with its alpha
    // of 0.6, so it is flattened onto the bar before it is compared.
    EXPECT_LT(ratio(over(QColor::fromRgbF(60 / 255.f, 60 / 255.f, 67 / 255.f, 0.6f), bar), bar), 4.5);
    const QColor darkBar = MorviColors::resolve(Role::SecondaryBackground, true);
    EXPECT_LT(ratio(MorviColors::resolve(Role::Primary, true), darkBar), 4.5);
}

// Every pair of kit colours the screens draw words or a control's edge and state in, against the
// ground it lies on, in both themes: words 4.5:1, edges and the mark of a chosen state 3:1. A wash is
// the ink laid thinly over the ground (a tinted button, a chip); `page` is what a translucent ground
// lies on.
TEST(ThemeContrast, WordsEdgesAndStatesKeepTheirRatioOnTheirGroundsInBothThemes)
{
    using namespace contrast;
    // Like ink(), but with an opacity. In the tinted button and chip rows the same role gives
    // words and ground, so the ink is measured against a thin layer of itself.
    const auto wash = [](Role r, double opacity) { return Ink{r, QMetaEnum::fromType<Role>().valueToKey(int(r)), opacity}; };
    const struct {
        Pair pair;
        double least;
    } rules[] = {
        // Words.
        {{"secondary text (synopsis, authors, dates, counts) on a page", ink(Role::SecondaryLabel), ink(Role::Background)}, 4.5},
        {{"secondary text on a grouped screen or a card", ink(Role::SecondaryLabel), ink(Role::SecondaryBackground)}, 4.5},
        {{"secondary text on a raised card or a menu", ink(Role::SecondaryLabel), ink(Role::TertiaryBackground)}, 4.5},
        {{"links and text buttons on a page", ink(Role::Accent), ink(Role::Background)}, 4.5},
        {{"text buttons on a grouped screen or a dialog", ink(Role::Accent), ink(Role::SecondaryBackground)}, 4.5},
        {{"a tinted button's words on its wash", ink(Role::Accent), wash(Role::Accent, 0.15)}, 4.5},
        {{"a tinted button on a grouped screen", ink(Role::Accent), wash(Role::Accent, 0.15), Role::SecondaryBackground}, 4.5},
        {{"a tag chip's words", ink(Role::Accent), wash(Role::Accent, 0.10)}, 4.5},
        {{"a category chip's words", ink(Role::PrimaryText), wash(Role::PrimaryText, 0.10)}, 4.5},
        {{"a chosen filter chip's words", ink(Role::PrimaryText), wash(Role::PrimaryText, 0.12)}, 4.5},
        {{"a destructive button on a page or a light dialog", ink(Role::Error), ink(Role::Background)}, 4.5},
        {{"a destructive button in a dark dialog", ink(Role::Error), ink(Role::SecondaryBackground)}, 4.5},
        {{"a destructive menu entry", ink(Role::Error), ink(Role::TertiaryBackground)}, 4.5},
        {{"a segment's title on the track", ink(Role::Label), ink(Role::SystemGray6)}, 4.5},
        {{"a comment's given like and its count on glass", ink(Role::Pink), ink(Role::GlassFill)}, 4.5},
        {{"a comment's given second reaction and its count on glass", ink(Role::Orange), ink(Role::GlassFill)}, 4.5},
        {{"a comic's given like: its white count on the fill", white, ink(Role::PinkFill)}, 4.5},
        {{"a ranked card's white number on its badge, a filled button's words", white, ink(Role::PrimaryFill)}, 4.5},
        {{"a filled button on a page", ink(Role::PrimaryFill), ink(Role::Background)}, 3.0},
        {{"a comic's given second reaction: its white count on the fill", white, ink(Role::OrangeFill)}, 4.5},
        {{"the bookmarks statistic's symbol on a page", ink(Role::Orange), ink(Role::Background)}, 3.0},
        {{"a given reaction's fill on a page", ink(Role::PinkFill), ink(Role::Background)}, 3.0},
        {{"a given second reaction's fill on a page", ink(Role::OrangeFill), ink(Role::Background)}, 3.0},
        // Edges and states.
        {{"the segmented control's edge on the page", ink(Role::FieldStroke), ink(Role::Background)}, 3.0},
        {{"the chosen segment's edge on the track", ink(Role::FieldStroke), ink(Role::SystemGray6)}, 3.0},
        {{"a filter chip's edge on the panel", ink(Role::FieldStroke), ink(Role::Background)}, 3.0},
        {{"a chosen filter chip's edge", ink(Role::PrimaryText), wash(Role::PrimaryText, 0.12)}, 3.0},
    };
    for (const bool dark : {false, true}) {
        for (const auto& rule : rules) {
            const Pair& p = rule.pair;
            const QColor page = MorviColors::resolve(p.page, dark);
            const QColor back = over(p.background.in(dark), page);
            const QColor fore = over(p.foreground.in(dark), back);
            EXPECT_GE(ratio(fore, back), rule.least) << (dark ? "dark: " : "light: ") << p.where << " ("
                                                     << p.foreground.name << " on " << p.background.name << ")";
        }
    }
    // What the light theme drew them in fell short: the platform's secondary grey on white, its red
    // on white, and the paler green on its own wash.
    const QColor white(Qt::white);
    // Here white is the local colour, which hides the ink of that name used in the table. The grey
    // at 0.6 over white comes to about (138, 138, 142), a ratio near 3.4.
    EXPECT_LT(ratio(over(QColor::fromRgbF(60 / 255.f, 60 / 255.f, 67 / 255.f, 0.6f), white), white), 4.5);
    EXPECT_LT(ratio(QColor::fromRgb(255, 59, 48), white), 4.5);
    // The platform's pink and orange: under a given reaction's white count, and orange as a symbol.
    EXPECT_LT(ratio(white, QColor::fromRgb(255, 45, 85)), 4.5);
    EXPECT_LT(ratio(white, QColor::fromRgb(255, 149, 0)), 3.0);
    EXPECT_LT(ratio(white, MorviColors::resolve(Role::Primary, true)), 4.5);
    const QColor paleGreen = QColor::fromRgb(98, 122, 28);
    QColor paleWash = paleGreen;
    // At 0.15 over white the wash comes to about (231, 235, 221), darker than the white page, so
    // the green has less contrast on it than on plain white.
    paleWash.setAlphaF(0.15f);
    EXPECT_LT(ratio(paleGreen, over(paleWash, white)), 4.5);
}

// A field's edge is what shows where it is, and its placeholder is often its only label: the edge
// keeps 3:1 and the placeholder 4.5:1 on every ground a field is laid on, in both themes (the
// platform's separator and placeholder greys keep neither on white).
TEST(ThemeContrast, FieldEdgesAndPlaceholdersReadOnEveryGroundInBothThemes)
{
    using namespace contrast;
    const struct {
        Role ink;
        double least;
    } rules[] = { { Role::FieldStroke, 3.0 }, { Role::PlaceholderLabel, 4.5 } };
    // Each ground is used as resolved, without a page under it, so a role added here has to be
    // opaque. Both inks are tried on the four grounds in two themes, which makes 16 checks.
    const Role grounds[] = { Role::Background, Role::SecondaryBackground, Role::TertiaryBackground, Role::SystemGray6 };
    for (const bool dark : { false, true }) {
        for (const auto& rule : rules) {
            for (const Role ground : grounds) {
                const QColor back = MorviColors::resolve(ground, dark);
                EXPECT_GE(ratio(over(MorviColors::resolve(rule.ink, dark), back), back), rule.least)
                    << (dark ? "dark: " : "light: ") << ink(rule.ink).name << " on " << ink(ground).name;
            }
        }
    }
    // What they replace fell short: the edge and the placeholder were not seen.
    const QColor white = MorviColors::resolve(Role::Background, false);
    EXPECT_LT(ratio(over(MorviColors::resolve(Role::Separator, false), white), white), 3.0);
    EXPECT_LT(ratio(over(MorviColors::resolve(Role::TertiaryLabel, false), white), white), 4.5);
}

// ---- Text over pictures: the scrim's opacity keeps 4.5:1 over the whitest and the blackest picture.

TEST(ThemeContrast, TheScrimIsTheLeastShadeThatKeepsTextReadableOverAnyPicture)
{
    const struct {
        const char* where;
        QColor text;
        QColor scrim;
    } cases[] = {
        {"white text on a black shade (cards)", Qt::white, Qt::black},
        {"faded white text (a card's captions)", QColor::fromRgbF(1, 1, 1, 0.84f), Qt::black},
        {"the light page's label on its own background (comic title)", MorviColors::resolve(MorviColors::Role::Label, false),
         MorviColors::resolve(MorviColors::Role::Background, false)},
        {"the dark page's label on its own background", MorviColors::resolve(MorviColors::Role::Label, true),
         MorviColors::resolve(MorviColors::Role::Background, true)},
    };
    for (const auto& c : cases) {
        // For white text on a black shade over a white picture, 4.5:1 allows a ground luminance of
        // 1.05 / 4.5 - 0.05 = 0.183, a grey of about 0.47, so the least opacity is near 0.53.
        const double opacity = MorviColors::scrimOpacity(c.text, c.scrim);
        ASSERT_GT(opacity, 0) << c.where;
        ASSERT_LT(opacity, 1) << c.where;
        const auto worst = [&](double alpha) {
            QColor layer = c.scrim;
            layer.setAlphaF(float(alpha));
            // 21 is the greatest ratio there is, so it is a neutral start for the minimum. White
            // and black are the two ends of the luminance range a picture can have.
            double least = 21;
            for (const QColor picture : {QColor(Qt::white), QColor(Qt::black)}) {
                const QColor ground = MorviColors::over(layer, picture);
                // The text is blended onto the shaded ground too: the caption white at 0.84 lets
                // part of the ground through and so needs a darker shade than solid white.
                least = std::min(least, MorviColors::contrastRatio(MorviColors::over(c.text, ground), ground));
            }
            return least;
        };
        EXPECT_GE(worst(opacity), 4.5) << c.where;
        // Bounds the answer from above: with 0.05 less shade the worst ratio must fall below 4.7.
        // The 0.2 is slack, so an answer slightly over the least passes and one far over it does
        // not.
        EXPECT_LT(worst(opacity - 0.05), 4.5 + 0.2) << c.where << ": a lighter shade would do";
    }
    EXPECT_EQ(MorviColors::scrimOpacity(Qt::black, Qt::black), 1.0) << "no shade of the text's own colour helps";
}

struct FontCase {
    const char* name;
    QFont (*font)();  // called in the test: fonts need the application
    int pixelSize;
    QFont::Weight weight;
};

void PrintTo(const FontCase& c, std::ostream* os) { *os << c.name; }

class TypographyTest : public ::testing::TestWithParam<FontCase> {};

TEST_P(TypographyTest, StyleHasThePlatformSizeAndWeight)
{
    const FontCase& c = GetParam();
    const QFont font = c.font();
    // pixelSize() is -1 for a font set in points, so this also requires the styles to be set in
    // pixels.
    EXPECT_EQ(font.pixelSize(), c.pixelSize);
    EXPECT_EQ(font.weight(), c.weight);
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, TypographyTest,
    ::testing::Values(FontCase{"largeTitle", &MorviTypography::largeTitle, 34, QFont::Bold},
                      // The kit's title is the title-2 style made semibold, not the title-1 style.
                      FontCase{"title", &MorviTypography::title, 22, QFont::DemiBold},
                      FontCase{"headline", &MorviTypography::headline, 17, QFont::DemiBold},
                      FontCase{"body", &MorviTypography::body, 17, QFont::Normal},
                      FontCase{"caption", &MorviTypography::caption, 12, QFont::Normal},
                      FontCase{"footnote", &MorviTypography::footnote, 13, QFont::Normal},
                      FontCase{"title1", &MorviTypography::title1, 28, QFont::Normal},
                      FontCase{"title3", &MorviTypography::title3, 20, QFont::Normal},
                      FontCase{"callout", &MorviTypography::callout, 16, QFont::Normal},
                      FontCase{"subheadline", &MorviTypography::subheadline, 15, QFont::Normal},
                      FontCase{"caption2", &MorviTypography::caption2, 11, QFont::Normal}),
    [](const auto& info) { return std::string(info.param.name); });

// The font files this process has open: FreeType maps each face it reads.
QSet<QString> mappedFontFiles()
{
    // Linux lists the process's mappings here. Where the file cannot be opened the set is empty,
    // and the caller's ASSERT_FALSE then fails instead of comparing nothing with nothing.
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    QSet<QString> files;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        // The path is the last column, so it runs from the first slash to the end. A line without
        // one gives -1 and mid() returns it whole, which the contains() check below throws out. A
        // file mapped in several pieces appears on several lines; the set keeps it once.
        const QString path = QString::fromLocal8Bit(line.mid(line.indexOf('/')));
        if (line.contains('/') && (path.endsWith(QLatin1String(".ttf"), Qt::CaseInsensitive) || path.endsWith(QLatin1String(".otf"), Qt::CaseInsensitive)
                || path.endsWith(QLatin1String(".ttc"), Qt::CaseInsensitive)))
            files.insert(path);
    }
    return files;
}

TEST(PreparedFacesTest, OncePreparedTheKitsTextOpensNoFontFile)
{
    MorviTypography::prepareFaces();
    // Preparation may still be running when prepareFaces() returns; qWaitFor() keeps the event
    // loop turning until it is done or the wait times out. The snapshot must come after that, or
    // files opened late would look like new ones.
    ASSERT_TRUE(QTest::qWaitFor([] { return MorviTypography::facesPrepared(); }));
    const QSet<QString> prepared = mappedFontFiles();
    ASSERT_FALSE(prepared.isEmpty()) << "no font file is mapped: the check below would see nothing";
    // Every style at every weight screens use, in Latin, Chinese and Korean text.
    const QMetaEnum styles = QMetaEnum::fromType<MorviTypography::Style>();
    for (int i = 0; i < styles.keyCount(); ++i) {
        for (const int weight : { QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold }) {
            QTextLayout layout(QStringLiteral("Title 漫画 만화"), MorviTypography::styled(MorviTypography::Style(styles.value(i)), weight));
            // Creating a line is what makes the layout shape the text and so load the fonts it
            // needs; constructing the QTextLayout alone does not.
            layout.beginLayout();
            layout.createLine().setLineWidth(1000);
            layout.endLayout();
        }
    }
    EXPECT_EQ(mappedFontFiles(), prepared);
}

TEST(AnimationsTest, TwinAnimationsAreEqualAndDistinctOnesAreNot)
{
    EXPECT_EQ(MorviAnimations::pageFlip(), MorviAnimations::spring());
    EXPECT_EQ(MorviAnimations::controlsFade(), MorviAnimations::gentleFade());
    EXPECT_FALSE(MorviAnimations::quickSpring() == MorviAnimations::spring());
    EXPECT_EQ(MorviAnimations::gentleFade().duration, 250);
    EXPECT_FALSE(MorviAnimations::gentleFade().spring);
}

struct SpringCase {
    const char* name;
    MorviAnimation animation;
    double response;
    double damping;
};

void PrintTo(const SpringCase& c, std::ostream* os) { *os << c.name; }

class SpringCurveTest : public ::testing::TestWithParam<SpringCase> {};

TEST_P(SpringCurveTest, CurveFollowsTheSpringFromRestToTarget)
{
    const SpringCase& c = GetParam();
    const MorviAnimation& a = c.animation;
    ASSERT_TRUE(a.spring);
    EXPECT_DOUBLE_EQ(a.response, c.response);
    EXPECT_DOUBLE_EQ(a.dampingFraction, c.damping);
    // Long enough for the motion to settle, short enough not to linger.
    EXPECT_GT(a.duration, int(c.response * 1000));
    // Response is in seconds and duration in milliseconds: a response of 0.35 allows durations
    // between about 350 and 1050.
    EXPECT_LT(a.duration, int(c.response * 3000));

    // More Bézier segments than Qt's easing holds would corrupt memory when an animation runs.
    EXPECT_LE(a.easing.toCubicSpline().size(), 3 * MorviAnimation::kMaxBezierSegments);
    // The two ends are pinned tightly so that an animation starts in place and lands on its
    // target, while the 19 points between, from 0.05 to 0.95, may be off by 0.005 of the way.
    EXPECT_NEAR(a.easing.valueForProgress(0.0), 0.0, 1e-6);
    EXPECT_NEAR(a.easing.valueForProgress(1.0), 1.0, 1e-6);
    for (int i = 1; i < 20; ++i) {
        const double progress = i / 20.0;
        // Progress is a share of the duration, whereas springPosition() wants real time: at 0.5 of
        // a 700 ms animation the spring has run for 0.35 s.
        const double seconds = progress * a.duration / 1000.0;
        SCOPED_TRACE(progress);
        EXPECT_NEAR(a.easing.valueForProgress(progress),
                    MorviAnimation::springPosition(c.response, c.damping, seconds), 0.005);
    }
}

INSTANTIATE_TEST_SUITE_P(Springs, SpringCurveTest,
                         ::testing::Values(SpringCase{"spring", MorviAnimations::spring(), 0.35, 0.86},
                                           SpringCase{"quickSpring", MorviAnimations::quickSpring(), 0.25, 0.8},
                                           SpringCase{"pageFlip", MorviAnimations::pageFlip(), 0.35, 0.86},
                                           SpringCase{"bouncy", MorviAnimations::makeSpring(0.3, 0.5), 0.3, 0.5},
                                           SpringCase{"overdamped", MorviAnimations::makeSpring(0.3, 1.4), 0.3, 1.4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AnimationsTest, UnderdampedSpringOvershootsAndCriticalOneDoesNot)
{
    // With damping 0.5 the theory puts the first overshoot at exp(-pi * 0.5 / sqrt(0.75)), about
    // 0.16, so the peak is near 1.16 and 1.1 leaves a margin. The 401 samples cover one second in
    // steps of 2.5 ms.
    double peak = 0;
    for (int i = 0; i <= 400; ++i)
        peak = std::max(peak, MorviAnimation::springPosition(0.3, 0.5, i / 400.0));
    EXPECT_GT(peak, 1.1);
    for (int i = 0; i <= 400; ++i)
        EXPECT_LE(MorviAnimation::springPosition(0.3, 1.0, i / 400.0), 1.0 + 1e-9);
}

// A grid keeps the columns it is given as its least and adds more rather than let a tile outgrow
// the kit's largest.
TEST(GridLayout, ColumnsGrowWithThePaneAndTilesStayBounded)
{
    using morvi::MorviLayout;
    // With 12 between tiles, n columns leave (width - 12 * (n - 1)) / n for each. At 828, four
    // would be 198 wide and five are 156; at 1568, eight would be 185.5 and nine are about 163.6.
    // The expected counts thus hold only while the largest tile is at least 163.6 and below 185.5.
    const struct {
        const char* name;
        qreal width;
        int minimum;
        int columns;
    } cases[] = {
        { "a phone keeps its three", 358, 3, 3 },
        { "a narrow pane keeps its two however small", 100, 2, 2 },
        { "exactly two tiles at the largest", 2 * MorviLayout::largestTile + 12, 2, 2 },
        { "a pixel more needs a third", 2 * MorviLayout::largestTile + 13, 2, 3 },
        { "a 1180 window's pane", 828, 2, 5 },
        { "a 1920 window's pane", 1568, 2, 9 },
        { "no width yet", 0, 3, 3 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MorviLayout::gridColumns(c.width, c.minimum, 12), c.columns);
        // The tile size is checked where columns were added to the least, which is where the bound
        // on the tile decided the count.
        if (c.columns > c.minimum) {
            EXPECT_LE(MorviLayout::gridTileSize(c.width, c.minimum, 12), MorviLayout::largestTile);
        }
    }
}
