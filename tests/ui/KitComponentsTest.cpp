#include "MorviUI/MorviColors.h"
#include "support/PictureContrast.h"
#include "support/QmlTestHarness.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QStyleHints>
#include <QTest>
#include <QTranslator>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(MorviUIPlugin)
Q_IMPORT_QML_PLUGIN(MorviGalleryPlugin) // the kit's gallery, kept with the developer tools

using morvi::MorviColors;
using morvi::test::QmlTestHarness;

namespace {

QString withImports(const QString& body)
{
    return QStringLiteral("import QtQuick\nimport MorviUI\n") + body;
}

class LightAppearance : public ::testing::Test
{
protected:
    void SetUp() override { MorviColors::instance()->setThemeMode(MorviColors::ThemeMode::Light); }
    void TearDown() override { MorviColors::instance()->setThemeMode(MorviColors::ThemeMode::Light); }
};

// ---- Every component loads offscreen, in both appearances, without a QML warning.

struct LoadCase {
    const char* name;
    const char* qml;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class ComponentLoadTest : public ::testing::TestWithParam<std::tuple<LoadCase, bool>>
{
protected:
    void TearDown() override { MorviColors::instance()->setThemeMode(MorviColors::ThemeMode::Light); }
};

TEST_P(ComponentLoadTest, LoadsAndRendersWithoutWarnings)
{
    const auto& [c, dark] = GetParam();
    MorviColors::instance()->setThemeMode(dark ? MorviColors::ThemeMode::Dark : MorviColors::ThemeMode::Light);
    QmlTestHarness qml;
    ASSERT_TRUE(qml.load(withImports(QString::fromUtf8(c.qml))));
    EXPECT_FALSE(qml.grab().isNull());
}

INSTANTIATE_TEST_SUITE_P(
    Kit, ComponentLoadTest,
    ::testing::Combine(
        ::testing::Values(
            LoadCase{"LoadingIndicator", "LoadingIndicator {}"},
            LoadCase{"LoadingIndicatorWithText", "LoadingIndicator { text: \"Loading...\" }"},
            LoadCase{"EmptyStateView", "EmptyStateView { title: \"No Comics\"; description: \"Check back later.\"; systemImage: \"tray\" }"},
            LoadCase{"ErrorStateView", "ErrorStateView { message: \"Bad request\" }"},
            LoadCase{"PrimaryButton", "Item { MorviPrimaryButton { width: parent.width; title: \"Continue\" } }"},
            LoadCase{"PrimaryButtonLoading", "Item { MorviPrimaryButton { width: parent.width; title: \"Continue\"; isLoading: true } }"},
            LoadCase{"Glass", "Item { MorviGlass { anchors.fill: parent } MorviGlassBackground { width: 200; height: 80; cornerRadius: 16 } }"},
            LoadCase{"GlassButton", "Item { MorviGlassButton { text: \"Copy\"; symbol: \"doc.on.doc\" } }"},
            LoadCase{"BorderedButton", "Item { MorviBorderedButton { text: \"Retry\" } }"},
            LoadCase{"LikeButtonAnimation", "Item { LikeButtonAnimation { isLiked: true; SymbolIcon { name: \"heart.fill\" } } }"},
            LoadCase{"Shimmer", "Item { Shimmer { width: 200; height: 100; radius: 12; Rectangle { anchors.fill: parent; radius: 12 } } }"},
            LoadCase{"ShimmerPlaceholder", "Item { ShimmerPlaceholder { width: parent.width; height: 20 } }"},
            LoadCase{"RoundedClip", "Item { RoundedClip { width: 80; height: 80; circular: true; Rectangle { anchors.fill: parent; color: \"red\" } } }"},
            LoadCase{"FileDialog", "Item { MorviFileDialog { anchors.fill: parent; title: \"Choose\" } }"},
            LoadCase{"KitGallery", "import MorviGallery\nKitGallery {}"}),
        ::testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_Dark" : "_Light");
    });

// ---- The harness itself: a QML warning is a failure.

TEST(QmlTestHarnessTest, AQmlWarningFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE(
        {
            QmlTestHarness qml;
            qml.load(QStringLiteral("Item { width: undefinedName * 2 }"));
        },
        "undefinedName");
}

TEST(QmlTestHarnessTest, AnExpectedWarningDoesNotFailButAMissingOneDoes)
{
    {
        QmlTestHarness qml;
        qml.expectWarning(QStringLiteral("undefinedName"));
        qml.load(QStringLiteral("Item { width: undefinedName * 2 }"));
    }
    EXPECT_NONFATAL_FAILURE({ QmlTestHarness qml; qml.expectWarning(QStringLiteral("never printed")); },
                            "never printed");
}

// ---- Error and empty states.

class StateViewTest : public LightAppearance {};

TEST_F(StateViewTest, EachRetryTapRunsTheActionOnceAndTheMessageIsVerbatim)
{
    QmlTestHarness qml;
    const QString message = QStringLiteral("%1 failed: %@ <b>50%</b> & %lld");
    QQuickItem* root = qml.load(withImports(QStringLiteral("ErrorStateView { property int retries: 0; onRetryAction: retries++ }")),
                                {390, 844}, {{QStringLiteral("message"), message}});
    ASSERT_TRUE(root);
    QQuickItem* retry = qml.find(QStringLiteral("retryButton"));
    ASSERT_TRUE(retry);
    EXPECT_EQ(retry->property("text").toString(), QStringLiteral("Retry"));

    qml.click(retry);
    EXPECT_EQ(root->property("retries").toInt(), 1);
    qml.click(retry);
    EXPECT_EQ(root->property("retries").toInt(), 2);

    QQuickItem* description = qml.find(QStringLiteral("description"));
    ASSERT_TRUE(description);
    EXPECT_EQ(description->property("text").toString(), message);
    EXPECT_EQ(description->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_EQ(qml.find(QStringLiteral("title"))->property("text").toString(), QStringLiteral("Error"));
}

// Looks keys up whatever the context, as the app's single catalogue does.
class CatalogueStub : public QTranslator
{
public:
    QString translate(const char*, const char* source, const char*, int) const override
    {
        const QString key = QString::fromUtf8(source);
        if (key == QLatin1String("No Comics"))
            return QStringLiteral("Keine Comics");
        if (key == QLatin1String("Error"))
            return QStringLiteral("Fehler");
        if (key == QLatin1String("Server said no"))
            return QStringLiteral("MUST NOT BE TRANSLATED");
        return {};
    }
    bool isEmpty() const override { return false; }
};

TEST_F(StateViewTest, EmptyStateLooksUpItsKeysAndShowsKeysWithoutEntries)
{
    CatalogueStub catalogue;
    QCoreApplication::installTranslator(&catalogue);
    QmlTestHarness qml;
    QQuickItem* empty = qml.load(withImports(QStringLiteral(
        "Column { width: 390\n"
        "  EmptyStateView { objectName: \"empty\"; width: 390; height: 300; title: \"No Comics\"; description: \"Check back later.\"; systemImage: \"tray\" }\n"
        "  ErrorStateView { objectName: \"error\"; width: 390; height: 300; message: \"Server said no\" } }")));
    ASSERT_TRUE(empty);
    auto textOf = [&](const char* view, const char* part) {
        QQuickItem* v = qml.find(QString::fromLatin1(view));
        QQuickItem* p = v ? v->findChild<QQuickItem*>(QString::fromLatin1(part)) : nullptr;
        return p ? p->property("text").toString() : QStringLiteral("<missing>");
    };
    EXPECT_EQ(textOf("empty", "title"), QStringLiteral("Keine Comics"));
    EXPECT_EQ(textOf("empty", "description"), QStringLiteral("Check back later.")) << "no entry: the key itself";
    EXPECT_EQ(textOf("error", "title"), QStringLiteral("Fehler"));
    EXPECT_EQ(textOf("error", "description"), QStringLiteral("Server said no")) << "service text is never looked up";
    QCoreApplication::removeTranslator(&catalogue);
}

TEST_F(StateViewTest, StatesAreCentredInTheSpaceTheyFill)
{
    const char* cases[][2] = {
        {"LoadingIndicator { text: \"Loading...\" }", "loadingSpinner"},
        {"EmptyStateView { title: \"No Comics\"; systemImage: \"tray\" }", "contentColumn"},
        {"ErrorStateView { message: \"Oops\" }", "contentColumn"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        QmlTestHarness qml;
        ASSERT_TRUE(qml.load(withImports(QString::fromLatin1(c[0])), {390, 600}));
        const QRectF rect = QmlTestHarness::sceneRect(qml.find(QString::fromLatin1(c[1])));
        ASSERT_FALSE(rect.isEmpty());
        EXPECT_NEAR(rect.center().x(), 195, 1);
        if (QLatin1String(c[1]) == QLatin1String("contentColumn")) {
            EXPECT_NEAR(rect.center().y(), 300, 1);
        }
    }
}

// ---- Primary button.

struct ButtonCase {
    const char* name;
    bool containerEnabled;
    bool loading;
    int expectedTaps;
};

void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }

class PrimaryButtonTest : public ::testing::TestWithParam<ButtonCase>
{
protected:
    void SetUp() override { MorviColors::instance()->setThemeMode(MorviColors::ThemeMode::Light); }
};

TEST_P(PrimaryButtonTest, TapsRunTheActionOnlyWhenEnabledAndNotLoading)
{
    const ButtonCase& c = GetParam();
    QmlTestHarness qml;
    QQuickItem* root = qml.load(withImports(QStringLiteral(
        "Item { property int taps: 0\n"
        "  Item { objectName: \"container\"; y: 100; width: 390; height: 50\n"
        "    MorviPrimaryButton { objectName: \"button\"; width: parent.width; title: \"Sign In\"; onClicked: taps++ } } }")));
    ASSERT_TRUE(root);
    QQuickItem* button = qml.find(QStringLiteral("button"));
    ASSERT_TRUE(button);
    qml.find(QStringLiteral("container"))->setEnabled(c.containerEnabled);
    button->setProperty("isLoading", c.loading);
    qml.settle();

    // Anywhere in the 50-high full-width area counts, not only the title.
    qml.click(button);
    qml.click(button, QPointF(4, 4));
    qml.click(button, QPointF(386, 46));
    EXPECT_EQ(root->property("taps").toInt(), c.expectedTaps * 3);

    // The layout does not change with the state: full width, exactly 50 high, spinner xor title.
    EXPECT_EQ(QmlTestHarness::sceneRect(button), QRectF(0, 100, 390, 50));
    EXPECT_EQ(qml.find(QStringLiteral("primaryButtonSpinner"))->isVisible(), c.loading);
    QQuickItem* title = qml.find(QStringLiteral("primaryButtonTitle"));
    EXPECT_EQ(title->isVisible(), !c.loading);
    EXPECT_EQ(title->property("color").value<QColor>(),
              c.containerEnabled ? QColor(Qt::white) : MorviColors::instance()->secondaryLabel());
}

INSTANTIATE_TEST_SUITE_P(States, PrimaryButtonTest,
                         ::testing::Values(ButtonCase{"Enabled", true, false, 1},
                                           ButtonCase{"Loading", true, true, 0},
                                           ButtonCase{"DisabledByContainer", false, false, 0},
                                           ButtonCase{"DisabledAndLoading", false, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrimaryButtonKeysTest, KeyboardActivationAlsoRespectsLoading)
{
    QmlTestHarness qml;
    QQuickItem* root = qml.load(withImports(QStringLiteral(
        "Item { property int taps: 0\n"
        "  MorviPrimaryButton { objectName: \"button\"; width: 390; title: \"Go\"; onClicked: taps++ } }")));
    ASSERT_TRUE(root);
    QQuickItem* area = qml.find(QStringLiteral("primaryButtonArea"));
    ASSERT_TRUE(area);
    area->forceActiveFocus();
    qml.keyClick(Qt::Key_Space);
    EXPECT_EQ(root->property("taps").toInt(), 1);
    qml.find(QStringLiteral("button"))->setProperty("isLoading", true);
    qml.keyClick(Qt::Key_Space);
    EXPECT_EQ(root->property("taps").toInt(), 1);
}

// ---- Like animation.

TEST(LikeButtonAnimationTest, BouncesOnEveryChangeButNeverAtCreationOrOnTheSameValue)
{
    for (const bool initial : {false, true}) {
        SCOPED_TRACE(initial);
        QmlTestHarness qml;
        QQuickItem* like = qml.load(withImports(QStringLiteral(
                                        "LikeButtonAnimation { SymbolIcon { name: \"heart.fill\" } }")),
                                    {100, 100}, {{QStringLiteral("isLiked"), initial}});
        ASSERT_TRUE(like);
        EXPECT_FALSE(like->property("bouncing").toBool()) << "the value it was built with";

        like->setProperty("isLiked", initial);
        EXPECT_FALSE(like->property("bouncing").toBool()) << "the value it already holds";

        like->setProperty("isLiked", !initial);
        EXPECT_TRUE(like->property("bouncing").toBool()) << "a change";
        ASSERT_TRUE(qml.waitFor([&] { return !like->property("bouncing").toBool(); }));

        like->setProperty("isLiked", initial);
        EXPECT_TRUE(like->property("bouncing").toBool()) << "the change back";
    }
}

// ---- Shimmer.

TEST(ShimmerTest, PlaceholderSweepsFromZeroAndFollowsItsContainerWidth)
{
    QmlTestHarness qml;
    QQuickItem* root = qml.load(withImports(QStringLiteral(
        "Column { width: 300\n"
        "  ShimmerPlaceholder { objectName: \"bar\"; width: parent.width; height: 20 }\n"
        "  ShimmerPlaceholder { objectName: \"flat\"; width: parent.width; height: 0 } }")),
                                {300, 200});
    ASSERT_TRUE(root);
    QQuickItem* bar = qml.find(QStringLiteral("bar"));
    EXPECT_TRUE(bar->property("animating").toBool());
    EXPECT_EQ(bar->width(), 300);
    root->setWidth(180);
    qml.settle();
    EXPECT_EQ(bar->width(), 180);

    // Height 0 draws nothing, so there is nothing to sweep.
    QQuickItem* flat = qml.find(QStringLiteral("flat"));
    EXPECT_FALSE(flat->property("animating").toBool());
}

} // namespace

namespace {

// ---- Picture scrim with rounded corners: the foot is cut to the picture's corners by a clip, not
// a layer. The corners show what is under them, and the cut leaves no seam or doubled shade where
// the foot meets the rest of the shade.
TEST(PictureScrimTest, ARoundedFootCutsItsCornersWithoutASeam)
{
    for (const bool opaqueFoot : { false, true }) {
        QmlTestHarness qml;
        QQuickItem* root = qml.load(withImports(QStringLiteral(
            "Rectangle { color: \"white\"\n"
            "  PictureScrim { anchors.fill: parent; textTop: 40; fade: 20; radius: 12; opaqueFoot: %1 } }")
                                                    .arg(opaqueFoot ? "true" : "false")),
            { 100, 100 });
        ASSERT_TRUE(root);
        qml.settle();
        const QImage frame = qml.grab().convertToFormat(QImage::Format_RGB32);
        const auto lightness = [&frame](int x, int y) { return frame.pixelColor(x, y).lightness(); };
        SCOPED_TRACE(opaqueFoot ? "opaque foot" : "held shade");

        EXPECT_GT(lightness(0, 99), 240) << "a bottom corner is cut away";
        EXPECT_GT(lightness(99, 99), 240) << "a bottom corner is cut away";
        EXPECT_LT(lightness(50, 99), 200) << "the foot is shaded";
        // Down the middle, the shade never lightens, and no step across the foot's top (y 88) is
        // larger than the steps around it.
        for (int y = 33; y < 99; ++y)
            EXPECT_LE(lightness(50, y + 1), lightness(50, y) + 1) << "at y " << y;
        EXPECT_LE(std::abs(lightness(50, 88) - lightness(50, 87)), opaqueFoot ? 6 : 1);
        if (!opaqueFoot) {
            EXPECT_EQ(lightness(50, 95), lightness(50, 60)) << "a held shade is even down to the foot";
        }
    }
}

} // namespace

namespace {

// ---- The slider's track and fill stand off the ground they lie on (3:1, as controls do): on the
// dark page and the dark sheet, and on the reader's dark bar in the light theme.

struct SliderGroundCase {
    const char* name;
    bool darkTheme;
    const char* ground; // QML colour expression
    const char* sliderProperties;
};

void PrintTo(const SliderGroundCase& c, std::ostream* os) { *os << c.name; }

class SliderGroundTest : public ::testing::TestWithParam<SliderGroundCase>
{
protected:
    void TearDown() override { MorviColors::instance()->setThemeMode(MorviColors::ThemeMode::Light); }
};

TEST_P(SliderGroundTest, TrackAndFillStandOffTheGround)
{
    const SliderGroundCase& c = GetParam();
    MorviColors::instance()->setThemeMode(c.darkTheme ? MorviColors::ThemeMode::Dark : MorviColors::ThemeMode::Light);
    QmlTestHarness qml;
    ASSERT_TRUE(qml.load(withImports(QStringLiteral("Rectangle { width: 300; height: 80; color: %1\n"
                                                    "  MorviSlider { objectName: \"slider\"; x: 20; y: 18; width: 260;"
                                                    " from: 0; to: 10; current: 5; %2 } }")
                                         .arg(QString::fromLatin1(c.ground), QString::fromLatin1(c.sliderProperties)))));
    qml.settle();
    const QImage picture = qml.window()->grabWindow();
    const qreal scale = picture.width() / qreal(qml.window()->width());
    const QRectF track = QmlTestHarness::sceneRect(qml.find(QStringLiteral("sliderTrack")));
    ASSERT_FALSE(track.isEmpty());
    const auto pixel = [&](qreal x, qreal y) { return picture.pixelColor((QPointF(x, y) * scale).toPoint()); };
    const QColor ground = pixel(track.left() + track.width() * 0.85, track.top() - 14);
    // A quarter in (filled) and near the end (not filled), both clear of the thumb in the middle.
    const QColor fill = pixel(track.left() + track.width() * 0.25, track.center().y());
    const QColor rest = pixel(track.left() + track.width() * 0.85, track.center().y());
    EXPECT_GE(MorviColors::contrastRatio(rest, ground), 3.0)
        << "track " << rest.name().toStdString() << " on " << ground.name().toStdString();
    EXPECT_GE(MorviColors::contrastRatio(fill, ground), 3.0)
        << "fill " << fill.name().toStdString() << " on " << ground.name().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Kit, SliderGroundTest,
    ::testing::Values(SliderGroundCase{"DarkPage", true, "MorviColors.background", ""},
                      SliderGroundCase{"DarkSheet", true, "MorviColors.secondaryBackground", ""},
                      SliderGroundCase{"ReaderBarInLightTheme", false, "Qt.rgba(0.08, 0.08, 0.08, 1)", "darkGround: true"}),
    [](const auto& info) { return std::string(info.param.name); });

// The reader's bars are dark in either theme, and so is their slider: the light theme drew a
// white track there, which read as a slider filled to its end.
TEST(SliderOnDarkGroundTest, IsDrawnTheSameInBothThemes)
{
    QList<QImage> pictures;
    for (const bool dark : { false, true }) {
        MorviColors::instance()->setThemeMode(dark ? MorviColors::ThemeMode::Dark : MorviColors::ThemeMode::Light);
        QmlTestHarness qml;
        ASSERT_TRUE(qml.load(withImports(QStringLiteral(
            "Rectangle { width: 300; height: 80; color: \"#141414\"\n"
            "  MorviSlider { x: 20; y: 18; width: 260; from: 0; to: 10; current: 3; darkGround: true } }"))));
        qml.settle();
        pictures << qml.window()->grabWindow();
    }
    MorviColors::instance()->setThemeMode(MorviColors::ThemeMode::Light);
    EXPECT_EQ(pictures.at(0), pictures.at(1));
}

// ---- The kit's dialog reads in both themes: its title, its message and the button box's texts
// keep 4.5:1 against the card they sit on, and a field typed into against its own box.
QQuickItem* shownInWindow(QQuickWindow* window, const QString& name)
{
    QList<QQuickItem*> queue { window->contentItem() };
    while (!queue.isEmpty()) {
        QQuickItem* next = queue.takeFirst();
        if (next->objectName() == name && next->isVisible())
            return next;
        queue << next->childItems();
    }
    return nullptr;
}

// A menu opened under a pointer that rests where it was (moved over its opener to fit the window,
// or opened at the pointer) takes nothing from that pointer: the entry the menu happens to lie on
// is not highlighted, so neither Return nor the keys start from it. Once the pointer moves, the
// entry under it highlights, and a click chooses it.
TEST(MorviMenuTest, OpenedUnderARestingPointerItHighlightsNothingUntilThePointerMoves)
{
    // As on a desktop, where a pointer's hover highlights (the offscreen platform has no hover).
    QStyleHints* hints = QGuiApplication::styleHints();
    const bool hoverEffects = hints->useHoverEffects();
    hints->setUseHoverEffects(true);
    const auto restore = qScopeGuard([&] { hints->setUseHoverEffects(hoverEffects); });
    QmlTestHarness qml;
    ASSERT_TRUE(qml.load(withImports(QStringLiteral(R"(
Item {
    id: root
    property int removals: 0
    MouseArea {
        anchors.fill: parent
        // The second entry's middle lies 6 + 44 + 2 + 22 px below the menu's top.
        onClicked: (mouse) => menu.popup(mouse.x - 40, mouse.y - 74)
    }
    MorviMenu {
        id: menu
        objectName: "menu"
        MorviMenuItem { objectName: "copyLink"; text: "Copy Link" }
        MorviMenuItem { objectName: "remove"; text: "Remove Bookmark"; destructive: true; onTriggered: root.removals++ }
    }
})")),
        { 390, 600 }));
    QObject* menu = qml.rootObject()->findChild<QObject*>(QStringLiteral("menu"));
    ASSERT_TRUE(menu);
    const QPoint pointer(200, 300);
    QTest::mouseMove(qml.window(), pointer);
    qml.settle();
    QTest::mouseClick(qml.window(), Qt::LeftButton, Qt::NoModifier, pointer);
    ASSERT_TRUE(qml.waitFor([&] { return menu->property("opened").toBool(); }));
    QQuickItem* remove = qml.find(QStringLiteral("remove"));
    ASSERT_TRUE(remove);
    ASSERT_TRUE(QmlTestHarness::sceneRect(remove).contains(pointer)) << "the entry is not under the pointer";
    // The scene hovers what now lies under a pointer that has not moved, as after any change
    // beneath it: the window is told of the pointer where it rests.
    QMouseEvent resting(QEvent::MouseMove, pointer, qml.window()->mapToGlobal(pointer), Qt::NoButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(qml.window(), &resting);
    qml.settle();
    EXPECT_FALSE(remove->property("highlighted").toBool()) << "the resting pointer highlighted the entry beneath it";
    EXPECT_EQ(menu->property("currentIndex").toInt(), -1);

    for (const int down : { 2, 4, 6 }) {
        QTest::mouseMove(qml.window(), pointer + QPoint(0, down));
        qml.settle();
    }
    EXPECT_TRUE(remove->property("highlighted").toBool()) << "a pointer that moved does not highlight";
    QTest::mouseClick(qml.window(), Qt::LeftButton, Qt::NoModifier, pointer + QPoint(0, 6));
    qml.settle();
    EXPECT_EQ(qml.rootObject()->property("removals").toInt(), 1);
    EXPECT_TRUE(qml.waitFor([&] { return !menu->property("visible").toBool(); }));
}

// Everything the kit makes clickable answers the pointer on a desktop: its ground (a card's or a
// row's picture) changes while the pointer rests on it, and changes again while it is pressed; what
// opens a site (an advertisement) shows the pointing hand. A card that is not a button answers
// nothing.
TEST_F(LightAppearance, KitButtonsShowWhereThePointerIsAndWhenTheyArePressed)
{
    const struct {
        const char* name;
        const char* control;
        QPoint at = { 6, -1 }; // from the top left corner; -1: half way down
        bool answers = true;
        Qt::CursorShape cursor = Qt::ArrowCursor;
    } cases[] = {
        { "bordered button", "MorviBorderedButton { text: \"Retry\" }" },
        { "text button", "MorviTextButton { text: \"Cancel\" }" },
        { "glass button", "MorviGlassButton { text: \"Read\" }" },
        { "primary button", "MorviPrimaryButton { title: \"Sign In\"; width: 200 }" },
        { "picker button", "MorviPickerButton { text: \"Latest\" }" },
        // A button drawn by its content alone (a section's title, the uploader, a tab, a reaction).
        { "button on the kit's ground", "T.AbstractButton { width: 120; height: 32; background: MorviButtonGround { owner: target } }" },
        { "button on the kit's ground, disabled",
          "T.AbstractButton { width: 120; height: 32; enabled: false; background: MorviButtonGround { owner: target } }", { 6, -1 },
          false },
        { "comic card", "ComicCard { tapAction: function() {}; comic: ({ title: \"T\", authors: [\"A\"] }) }", { 60, 85 } },
        { "comic card without an action", "ComicCard { comic: ({ title: \"T\", authors: [\"A\"] }) }", { 60, 85 }, false },
        { "advertisement card", "AdCard { }", { 60, 85 }, true, Qt::PointingHandCursor },
        { "advertisement row", "AdListRow { width: 340 }", { 40, 56 }, true, Qt::PointingHandCursor },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QmlTestHarness qml;
        // The control's own braces only: a card's comic is a braced object too.
        QString control = QString::fromLatin1(c.control);
        control.replace(control.indexOf(QLatin1String("{ ")), 2, QStringLiteral("{ id: target; "));
        ASSERT_TRUE(qml.load(withImports(QStringLiteral("import QtQuick.Templates as T\n"
                                                        "Rectangle { color: MorviColors.background\n"
                                                        "  Item { objectName: \"holder\"; x: 20; y: 20; width: target.width; height: target.height\n"
                                                        "    %1 } }")
                                             .arg(control)),
                             { 400, 320 }));
        qml.settle();
        QQuickItem* holder = qml.find(QStringLiteral("holder"));
        ASSERT_TRUE(holder);
        const QPoint at = QmlTestHarness::sceneRect(holder).topLeft().toPoint()
            + QPoint(c.at.x(), c.at.y() < 0 ? int(holder->height() / 2) : c.at.y());
        const auto ground = [&] { return qml.grab().pixelColor(at).rgb(); };
        QTest::mouseMove(qml.window(), QPoint(395, 315));
        qml.settle();
        const QRgb resting = ground();
        QTest::mouseMove(qml.window(), at);
        if (!c.answers) {
            qml.settle();
            EXPECT_EQ(ground(), resting) << "what is not a button answers the pointer";
            continue;
        }
        EXPECT_TRUE(qml.waitFor([&] { return ground() != resting; })) << "no change under the pointer";
        EXPECT_EQ(qml.window()->cursor().shape(), c.cursor);
        const QRgb hovered = ground();
        QTest::mousePress(qml.window(), Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_TRUE(qml.waitFor([&] { return ground() != hovered; })) << "no change while pressed";
        QTest::mouseRelease(qml.window(), Qt::LeftButton, Qt::NoModifier, at);
        qml.settle();
    }
}

// Every choice of one from a list looks the same whether it opens a drop-down list or a menu: the
// kit's picker button and its flat drop-down list show the choice at the same inset and height, in
// the same font and colour, with the same chevron the same distance after it.
TEST_F(LightAppearance, ThePickerButtonAndTheFlatDropDownListLookAlike)
{
    QmlTestHarness qml;
    ASSERT_TRUE(qml.load(withImports(QStringLiteral(R"(
Column {
    MorviPickerButton { objectName: "button"; text: "Last 7 Days" }
    MorviComboBox { objectName: "box"; flat: true; model: ["Last 7 Days"]; selectedIndex: 0 }
})")),
        { 400, 200 }));
    qml.settle();
    QQuickItem* button = qml.find(QStringLiteral("button"));
    QQuickItem* box = qml.find(QStringLiteral("box"));
    ASSERT_TRUE(button && box);
    QQuickItem* buttonText = button->findChild<QQuickItem*>(QStringLiteral("pickerText"));
    QQuickItem* buttonChevron = button->findChild<QQuickItem*>(QStringLiteral("pickerChevron"));
    QQuickItem* boxText = box->property("contentItem").value<QQuickItem*>();
    QQuickItem* boxChevron = box->findChild<QQuickItem*>(QStringLiteral("comboBoxChevron"));
    ASSERT_TRUE(buttonText && buttonChevron && boxText && boxChevron);
    const auto inset = [](QQuickItem* item, QQuickItem* in) { return item->mapToItem(in, QPointF(0, 0)).x(); };
    EXPECT_DOUBLE_EQ(button->height(), box->height());
    EXPECT_DOUBLE_EQ(inset(buttonText, button), inset(boxText, box)) << "the text starts elsewhere";
    EXPECT_EQ(buttonText->property("font").value<QFont>(), boxText->property("font").value<QFont>());
    EXPECT_EQ(buttonText->property("color").value<QColor>(), boxText->property("color").value<QColor>());
    EXPECT_DOUBLE_EQ(buttonChevron->width(), boxChevron->width());
    // Within the two pixels the box adds by rounding its widest text up (it measures every text
    // it may show).
    const qreal textWidth = buttonText->property("implicitWidth").toReal();
    EXPECT_NEAR(inset(buttonChevron, button) - inset(buttonText, button) - textWidth,
                inset(boxChevron, box) - inset(boxText, box) - textWidth, 2)
        << "the chevron stands at another distance from the text";
    EXPECT_NEAR(button->width(), box->width(), 2);
}

// The kit's dialog lays its buttons out as the desktop does, whoever uses it: Cancel first, the
// action last at the card's trailing edge, set in weight, in the error colour when it destroys;
// Return and Enter take the action, unless the keyboard is on Cancel or the action cannot be
// taken; Escape closes it without the action.
TEST_F(LightAppearance, TheKitDialogPutsTheActionLastAndReturnTakesIt)
{
    QmlTestHarness qml;
    ASSERT_TRUE(qml.load(withImports(QStringLiteral(
        "import QtQuick.Controls\n"
        "Rectangle { id: page; color: MorviColors.background\n"
        "  property int accepts: 0\n"
        "  property alias canAccept: dialog.canAccept\n"
        "  property alias dialogVisible: dialog.visible\n"
        "  function show() { dialog.open() }\n"
        "  MorviDialog { id: dialog; title: \"Delete folder?\"; actionText: \"Delete\"; destructive: true\n"
        "    onAccepted: page.accepts += 1 } }")),
        { 390, 844 }));
    QObject* root = qml.rootObject();
    const auto open = [&] {
        QMetaObject::invokeMethod(root, "show");
        return qml.waitFor([&] { return shownInWindow(qml.window(), QStringLiteral("dialogAction")) != nullptr; });
    };
    ASSERT_TRUE(open());
    qml.settle();
    QQuickItem* cancel = shownInWindow(qml.window(), QStringLiteral("dialogCancel"));
    QQuickItem* action = shownInWindow(qml.window(), QStringLiteral("dialogAction"));
    ASSERT_TRUE(cancel && action);
    const QRectF card = QmlTestHarness::sceneRect(shownInWindow(qml.window(), QStringLiteral("dialogBackground")));
    EXPECT_LT(QmlTestHarness::sceneRect(cancel).right(), QmlTestHarness::sceneRect(action).left()) << "Cancel after the action";
    EXPECT_LE(card.right() - QmlTestHarness::sceneRect(action).right(), 16) << "the action is not at the trailing edge";
    EXPECT_GT(action->property("font").value<QFont>().weight(), cancel->property("font").value<QFont>().weight())
        << "the action is not set in weight over Cancel";
    EXPECT_EQ(action->property("tint").value<QColor>(), MorviColors::instance()->error());

    const struct {
        const char* what;
        Qt::Key key;
        bool onCancel;
        bool canAccept;
        int accepts;
        bool closes;
    } cases[] = {
        { "Return", Qt::Key_Return, false, true, 1, true },
        { "Enter", Qt::Key_Enter, false, true, 1, true },
        { "Escape", Qt::Key_Escape, false, true, 0, true },
        { "Return while the action cannot be taken", Qt::Key_Return, false, false, 0, false },
        // Last: the keyboard stays on Cancel when the dialog opens again.
        { "Return on Cancel", Qt::Key_Return, true, true, 0, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        root->setProperty("accepts", 0);
        root->setProperty("canAccept", c.canAccept);
        if (!root->property("dialogVisible").toBool()) {
            ASSERT_TRUE(open());
        }
        ASSERT_TRUE(qml.waitFor([&] { return qml.window()->activeFocusItem() != nullptr; }));
        qml.settle();
        if (c.onCancel)
            shownInWindow(qml.window(), QStringLiteral("dialogCancel"))->forceActiveFocus(Qt::TabFocusReason);
        qml.keyClick(c.key);
        qml.settle();
        if (c.closes)
            EXPECT_TRUE(qml.waitFor([&] { return !root->property("dialogVisible").toBool(); })) << "still open";
        else
            EXPECT_TRUE(root->property("dialogVisible").toBool()) << "closed";
        EXPECT_EQ(root->property("accepts").toInt(), c.accepts);
    }
}

TEST(MorviDialogTest, EveryTextReadsOnTheCardInBothThemes)
{
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        MorviColors::instance()->setThemeMode(dark ? MorviColors::ThemeMode::Dark : MorviColors::ThemeMode::Light);
        {
            QmlTestHarness qml;
            ASSERT_TRUE(qml.load(withImports(QStringLiteral(
                "import QtQuick.Controls\n"
                "Rectangle { color: MorviColors.background\n"
                "  MorviDialog { title: \"Log Out\"; message: \"Are you sure you want to log out?\"\n"
                "    actionText: \"Log Out\"; destructive: true; cancelName: \"cancel\"\n"
                "    Component.onCompleted: Qt.callLater(open) } }")),
                { 390, 844 }));
            qml.settle();
            QQuickItem* title = shownInWindow(qml.window(), QStringLiteral("dialogTitle"));
            QQuickItem* message = shownInWindow(qml.window(), QStringLiteral("dialogMessage"));
            QQuickItem* cancel = shownInWindow(qml.window(), QStringLiteral("cancel"));
            ASSERT_TRUE(title && message && cancel);
            // A button's text is its content item.
            QQuickItem* cancelText = cancel->property("contentItem").value<QQuickItem*>();
            ASSERT_TRUE(cancelText);
            EXPECT_GE(morvi::test::worstTextContrast(qml.window(), { title, message }), 4.5);
            QQuickItem* action = shownInWindow(qml.window(), QStringLiteral("dialogAction"));
            ASSERT_TRUE(action);
            // The buttons' words, in the accent and in the error colour: 4.5:1, as for all words.
            EXPECT_GE(morvi::test::worstTextContrast(qml.window(), { cancelText }), 4.5);
            EXPECT_GE(morvi::test::worstTextContrast(qml.window(), { action->property("contentItem").value<QQuickItem*>() }), 4.5);
            // The foot keeps the card's rounded corners: nothing square is drawn over them.
            const QImage frame = qml.grab();
            const QRectF card = QmlTestHarness::sceneRect(shownInWindow(qml.window(), QStringLiteral("dialogBackground")));
            for (const qreal x : { card.left() + 3, card.right() - 3 }) {
                const QColor corner = frame.pixelColor(QPointF(x, card.bottom() - 3).toPoint());
                const QColor outside = frame.pixelColor(QPointF(x, card.bottom() + 3).toPoint());
                EXPECT_EQ(corner.rgb(), outside.rgb()) << "the corner at x=" << x << " shows what is behind the card";
            }
        }
        {
            QmlTestHarness qml;
            ASSERT_TRUE(qml.load(withImports(QStringLiteral(
                "import QtQuick.Controls\n"
                "Rectangle { color: MorviColors.background\n"
                "  MorviDialog { title: \"New Folder\"\n"
                "    contentItem: TextField { objectName: \"field\"; text: \"Manga\" }\n"
                "    Component.onCompleted: Qt.callLater(open) } }")),
                { 390, 844 }));
            qml.settle();
            QQuickItem* field = shownInWindow(qml.window(), QStringLiteral("field"));
            ASSERT_TRUE(field);
            const QImage frame = qml.grab();
            const QRectF box = QmlTestHarness::sceneRect(field);
            const QColor ground = frame.pixelColor(int(box.left()) + 4, int(box.center().y()));
            EXPECT_GE(MorviColors::contrastRatio(field->property("color").value<QColor>(), ground), 4.5);
        }
    }
    MorviColors::instance()->setThemeMode(MorviColors::ThemeMode::Light);
}

} // namespace
