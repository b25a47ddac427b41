/*
 * Checks how an ad travels from its record to the screen and on to the desktop: which addresses
 * may be opened or loaded, how the card and list-row views lay the ad out, and how the badge,
 * video and artwork are drawn. Most view tests wrap an Ad in an AdPresentation through
 * adProperties, hand it to a QmlTestHarness, then find items by object name and compare their
 * properties, geometry or pixels. A tap runs from the harness through the view to the UrlOpener
 * singleton, where a recording handler catches it. That singleton and the MorviColors theme
 * outlive a single test, so the fixtures that change them restore them in TearDown. The case
 * tables supply both the expected results and the test-name suffixes.
 */
#include "MorviUI/AdPresentation.h"
#include "MorviUI/ImageItem.h"
#include "MorviUI/MorviColors.h"
#include "MorviUI/UrlOpener.h"
#include "support/QmlTestHarness.h"

#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>

using morvi::Ad;
using morvi::AdPresentation;
using morvi::UrlHandler;
using morvi::UrlOpener;
using morvi::test::QmlTestHarness;

namespace {

// Stands in for the desktop: records what it was asked to open.
class RecordingHandler final : public UrlHandler
{
public:
    // Answers true, as a desktop that accepted the address would, so a refusal seen by these tests
    // cannot have come from the handler.
    bool openUrl(const QUrl& url) override
    {
        opened << url;
        return true;
    }
    // Kept in call order and as parsed addresses, so a test can compare the count, the parsed form
    // or the encoded text.
    QList<QUrl> opened;
};

// Installs a recorder for one test and puts the desktop handler back afterwards.
class WithRecordingOpener : public ::testing::Test
{
protected:
    // The opener gets a plain pointer to a fixture member. It must be taken out again in TearDown,
    // before the fixture is destroyed, or the singleton would be left pointing at freed memory.
    // GoogleTest builds a new fixture for each test, so the record starts empty.
    void SetUp() override { UrlOpener::instance()->setHandler(&m_handler); }
    void TearDown() override { UrlOpener::instance()->setHandler(nullptr); }
    // Full encoding keeps percent escapes as they are, so an escaped plus and a plain plus give
    // different texts. Comparing the whole list also catches an address that was opened twice.
    QStringList openedTexts() const
    {
        QStringList out;
        for (const QUrl& url : m_handler.opened)
            out << url.toString(QUrl::FullyEncoded);
        return out;
    }
    RecordingHandler m_handler;
};

// ---- Only web addresses are opened.

struct OpenCase {
    const char* name;
    const char* address;
    // Expected result of open(), and also whether the handler may see the address at all.
    bool opens;
};

// GoogleTest finds this through the parameter's namespace. Without it the struct would be printed
// as raw bytes, including pointer values that can differ from run to run.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

// The opener fixture is already a ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class UrlOpenerTest : public WithRecordingOpener, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(UrlOpenerTest, OpensOnlyWebAddressesAndHandsThemOnUnchanged)
{
    const OpenCase& c = GetParam();
    const QString address = QString::fromUtf8(c.address);
    EXPECT_EQ(UrlOpener::instance()->open(address), c.opens);
    if (c.opens) {
        // Must stop the test when the count is wrong, because front() on an empty list is
        // undefined.
        ASSERT_EQ(m_handler.opened.size(), 1);
        // Strict parsing repairs nothing, so the handler must have received what the address
        // itself says. QUrl lowers the case of scheme and host on both sides, which is why the
        // UpperCaseScheme case compares equal.
        EXPECT_EQ(m_handler.opened.front(), QUrl(address, QUrl::StrictMode));
    } else {
        EXPECT_TRUE(m_handler.opened.isEmpty()) << "refused addresses never reach the desktop";
        EXPECT_TRUE(UrlOpener::webUrl(address).isEmpty()) << "nor are they loaded as media";
    }
}

// The names become test-name suffixes, so they must be unique and made of letters and digits.
// Several refusals turn on where a part stands: NoHost has a third slash where the host should
// begin, and in UserOnly the bank-like text before the @ is a user name while the real host
// follows it. In AtInPath the @ comes after the host's slash, so it belongs to the path and the
// address opens.
INSTANTIATE_TEST_SUITE_P(
    Addresses, UrlOpenerTest,
    ::testing::Values(
        OpenCase{"Https", "https://ads.example.com/landing?a=1&ref=morvi-ios", true},
        OpenCase{"Http", "http://ads.example.com/landing", true},
        OpenCase{"UpperCaseScheme", "HTTPS://Ads.Example.com/x", true},
        OpenCase{"File", "file:///etc/passwd", false},
        OpenCase{"JavaScript", "javascript:alert(1)", false},
        OpenCase{"AppScheme", "morvi-comic://comic/1", false},
        OpenCase{"Mailto", "mailto:someone@example.com", false},
        OpenCase{"Data", "data:text/html,<script>alert(1)</script>", false},
        OpenCase{"Ftp", "ftp://example.com/file", false},
        OpenCase{"NoHost", "https:///landing", false},
        OpenCase{"SchemeRelative", "//ads.example.com/landing", false},
        OpenCase{"Space", "https://ads.example.com/a b", false},
        OpenCase{"NotAUrl", "not a link at all", false},
        OpenCase{"Empty", "", false},
        OpenCase{"UserAndPassword", "https://user:pw@ads.example.com/landing", false},
        OpenCase{"UserOnly", "https://bank.example.com@ads.example.com/", false},
        OpenCase{"EmptyUser", "https://@ads.example.com/", false},
        OpenCase{"AtInPath", "https://ads.example.com/@someone", true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- What the views decide from the record.

struct MediaCase {
    const char* name;
    const char* image;
    // Whether the address counts as a video by its ending, independent of whether it may be
    // fetched.
    bool video;
    // Whether the address is passed on to a media item. When false, both the video and the picture
    // address are expected empty.
    bool loadable;
};

void PrintTo(const MediaCase& c, std::ostream* os) { *os << c.name; }

class AdMediaChoiceTest : public ::testing::TestWithParam<MediaCase> {};

TEST_P(AdMediaChoiceTest, VideoOnlyForLowerCaseMp4AndOnlyMediaTheAppMayFetchIsLoaded)
{
    const MediaCase& c = GetParam();
    // Title and link are fixed filler; the image address alone varies between the cases.
    const AdPresentation ad(Ad{QStringLiteral("T"), QStringLiteral("https://a.example/x"), QString::fromUtf8(c.image)});
    EXPECT_EQ(ad.isVideo(), c.video);
    const QString image = QString::fromUtf8(c.image);
    // Together the two checks allow at most one non-empty address. LocalVideo is a video but not
    // loadable, so both are empty; UpperCaseMp4 is loadable but no video, so it comes out as the
    // picture address.
    EXPECT_EQ(ad.videoUrl(), c.video && c.loadable ? image : QString());
    EXPECT_EQ(ad.pictureUrl(), !c.video && c.loadable ? image : QString());
}

// A query after the ending still leaves a video, while a fragment, a further path part or capitals
// make it a picture. Media is held to a stricter rule than taps: plain HTTP to another host is
// refused here although UrlOpenerTest lets such a link open, and it passes for the loopback
// address.
INSTANTIATE_TEST_SUITE_P(
    Media, AdMediaChoiceTest,
    ::testing::Values(
        MediaCase{"Mp4", "https://cdn.example.com/ad.mp4", true, true},
        MediaCase{"Mp4WithQuery", "https://cdn.example.com/ad.mp4?x=1", true, true},
        MediaCase{"UpperCaseMp4", "https://cdn.example.com/ad.MP4", false, true},
        MediaCase{"Mp4WithFragment", "https://cdn.example.com/ad.mp4#t=2", false, true},
        MediaCase{"Mp4InPath", "https://cdn.example.com/ad.mp4/poster", false, true},
        MediaCase{"Mov", "https://cdn.example.com/ad.mov", false, true},
        MediaCase{"Jpeg", "https://cdn.example.com/ad.jpg", false, true},
        MediaCase{"LocalVideo", "file:///home/user/ad.mp4", true, false},
        MediaCase{"PlainHttpPictureElsewhere", "http://cdn.example.com/ad.jpg", false, false},
        MediaCase{"PlainHttpVideoElsewhere", "http://cdn.example.com/ad.mp4", true, false},
        MediaCase{"PlainHttpVideoOnThisMachine", "http://127.0.0.1:9/ad.mp4", true, true},
        MediaCase{"ScriptPicture", "javascript:alert(1)", false, false},
        MediaCase{"Empty", "", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AdPresentationTest, TapOpensTheTrackingLinkWhenItIsAWebAddress)
{
    const AdPresentation web(Ad{QStringLiteral("T"), QStringLiteral("https://a.example/p?id=7"), QString()});
    // The link already has a query, so the reference is joined with an ampersand and the existing
    // item stays in front.
    EXPECT_EQ(web.trackingLink(), QStringLiteral("https://a.example/p?id=7&ref=morvi-ios"));
    EXPECT_TRUE(web.opensLink());

    const AdPresentation script(Ad{QStringLiteral("T"), QStringLiteral("javascript:alert(1)"), QString()});
    EXPECT_FALSE(script.opensLink());
    // A default-made presentation must be usable too, since the views can be loaded without an ad.
    const AdPresentation none;
    EXPECT_FALSE(none.opensLink());
    EXPECT_TRUE(none.title().isEmpty());
}

// ---- The views, driven like a user would.

QVariantMap adProperties(const QString& title, const QString& link, const QString& image)
{
    // The key has to match the views' "ad" property. The presentation travels inside a QVariant
    // because the harness takes its properties as a QVariantMap.
    return {{QStringLiteral("ad"), QVariant::fromValue(AdPresentation(Ad{title, link, image}))}};
}

struct ViewCase {
    const char* name;
    const char* qml;
    // Each point aims at a different part of a view, to show that the part takes the tap.
    QPointF tapAt; // where to tap, in the view's coordinates
};

void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }

class AdViewTapTest : public WithRecordingOpener, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(AdViewTapTest, TapOpensExactlyTheTrackingLink)
{
    const ViewCase& c = GetParam();
    QmlTestHarness qml;
    // The link's own items stay byte for byte: "%2B" must not turn into a "+" (a space to servers).
    const QString link = QStringLiteral("https://ads.example.com/land?c=summer&q=a%2Bb");
    QQuickItem* view = qml.load(QString::fromUtf8(c.qml), {390, 300},
                                adProperties(QStringLiteral("Read now"), link, QStringLiteral("https://cdn.example.com/a.jpg")));
    ASSERT_TRUE(view);

    qml.click(view, c.tapAt);
    // One exact entry is expected: the tap must open the link once, with the reference appended
    // after the existing items.
    EXPECT_EQ(openedTexts(), QStringList{QStringLiteral("https://ads.example.com/land?c=summer&q=a%2Bb&ref=morvi-ios")});
}

TEST_P(AdViewTapTest, ALinkThatIsNotAWebAddressOpensNothing)
{
    const ViewCase& c = GetParam();
    // The recorder is shared by the whole loop, so one wrongly opened link makes the later rounds
    // fail as well; the first trace reported names the culprit. The last entry is a malformed
    // percent escape rather than a forbidden scheme.
    for (const char* link : {"javascript:alert(document.cookie)", "file:///etc/passwd", "morvi-comic://x", "%%%"}) {
        SCOPED_TRACE(link);
        QmlTestHarness qml;
        QQuickItem* view = qml.load(QString::fromUtf8(c.qml), {390, 300},
                                    adProperties(QStringLiteral("T"), QString::fromUtf8(link), QString()));
        ASSERT_TRUE(view);
        qml.click(view, c.tapAt);
        EXPECT_TRUE(m_handler.opened.isEmpty());
    }
}

// The point (60, 85) is the middle of a 120 by 170 card frame. The row is 390 wide and 113 high by
// its implicit size, so (385, 100) lies 5 from its right edge and still inside it.
INSTANTIATE_TEST_SUITE_P(
    Views, AdViewTapTest,
    ::testing::Values(
        ViewCase{"CardOnMedia", "import MorviUI\nAdCard {}", {60, 85}},
        ViewCase{"CardOnTitle", "import MorviUI\nAdCard {}", {20, 190}},
        ViewCase{"RowOnMedia", "import MorviUI\nAdListRow { width: 390 }", {40, 56}},
        // The empty space after the texts belongs to the row too.
        ViewCase{"RowTrailingEnd", "import MorviUI\nAdListRow { width: 390 }", {385, 100}}),
    [](const auto& info) { return std::string(info.param.name); });

struct LayoutCase {
    const char* name;
    const char* qml;
    const char* image;
    const char* badgeText;
    // In pixels; the row's badge is one pixel smaller than the card's.
    int badgeFontSize;
    // Also tells the row from the card: it selects which media and title object names the test
    // looks up.
    bool showsSponsored;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class AdViewLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(AdViewLayoutTest, ShowsTheChosenMediaTheBadgeAndVerbatimTexts)
{
    const LayoutCase& c = GetParam();
    QmlTestHarness qml;
    // Markup and a "%1" placeholder are there to be shown as typed. A string substitution applied
    // to the title would change the text and fail the comparison below.
    const QString title = QStringLiteral("<b>50%</b> off %1 <img src=\"https://x/y.png\">");
    const QString image = QString::fromUtf8(c.image);
    QQuickItem* view = qml.load(QString::fromUtf8(c.qml), {390, 300},
                                adProperties(title, QStringLiteral("https://a.example/"), image));
    ASSERT_TRUE(view);
    // Worked out from the address rather than asked of AdPresentation, so the test does not lean
    // on the code it checks. The simple suffix is enough for the addresses in this table.
    const bool video = image.endsWith(QLatin1String(".mp4"));

    QQuickItem* picture = qml.find(QStringLiteral("adPicture"));
    QQuickItem* videoView = qml.find(QStringLiteral("adVideo"));
    // Exactly one of the two media items may exist: the unused one must be absent, not merely
    // hidden.
    EXPECT_EQ(picture != nullptr, !video);
    EXPECT_EQ(videoView != nullptr, video);
    if (picture) {
        EXPECT_EQ(picture->property("source").toString(), image);
        EXPECT_FALSE(picture->property("cached").toBool()) << "ad pictures bypass the image cache";
    }
    if (videoView) {
        EXPECT_EQ(videoView->property("source").toUrl(), QUrl(image));
        // The software renderer the tests use draws no video frame:
        // a poster with the ad's title stands in rather than a black box.
        QQuickItem* poster = qml.find(QStringLiteral("videoPoster"));
        ASSERT_TRUE(poster);
        // The poster may not be visible straight after loading, so its state is polled instead of
        // read once.
        EXPECT_TRUE(qml.waitFor([&] { return poster->isVisible(); }));
        bool lettered = false;
        // Looks at the poster's direct children. A child without a text property yields an empty
        // string, which cannot match the title.
        for (QQuickItem* item : poster->childItems())
            lettered = lettered || item->property("text").toString() == title;
        EXPECT_TRUE(lettered);
    }

    QQuickItem* badge = qml.find(QStringLiteral("adBadgeText"));
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->property("text").toString(), QString::fromUtf8(c.badgeText));
    const QFont badgeFont = badge->property("font").value<QFont>();
    EXPECT_EQ(badgeFont.weight(), QFont::Bold);
    // A font sized in points would report -1 here, so this also requires a size set in pixels.
    EXPECT_EQ(badgeFont.pixelSize(), c.badgeFontSize);

    // The badge covers no text: not the picture (an ad's picture carries its own lettering), not
    // the title, not "Sponsored"; it stays within the view.
    const QRectF media = QmlTestHarness::sceneRect(qml.find(QString::fromLatin1(c.showsSponsored ? "adRowMedia" : "adCardMedia")));
    // Both rectangles are in scene coordinates, so items with different parents can be compared.
    const QRectF badgeBox = QmlTestHarness::sceneRect(qml.find(QStringLiteral("adBadge")));
    // Edges that merely touch do not count as intersecting.
    EXPECT_FALSE(media.intersects(badgeBox));
    // The list mixes names from both views; those the loaded view lacks are skipped.
    for (const char* text : { "adRowTitle", "adCardTitle", "adRowSponsored" })
        if (QQuickItem* item = qml.find(QString::fromLatin1(text))) {
            EXPECT_FALSE(QmlTestHarness::sceneRect(item).intersects(badgeBox)) << text;
        }
    // Half a pixel of slack on each side allows for fractional positions in the layout.
    EXPECT_TRUE(QmlTestHarness::sceneRect(view).adjusted(-0.5, -0.5, 0.5, 0.5).contains(badgeBox));

    QQuickItem* titleText = qml.find(QString::fromLatin1(c.showsSponsored ? "adRowTitle" : "adCardTitle"));
    ASSERT_TRUE(titleText);
    EXPECT_EQ(titleText->property("text").toString(), title);
    // The text property returns the assigned string even when it is drawn as rich text, so the
    // comparison above could not reveal interpreted markup; the format has to be checked by
    // itself.
    EXPECT_EQ(titleText->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_EQ(titleText->property("maximumLineCount").toInt(), 2);

    QQuickItem* sponsored = qml.find(QStringLiteral("adRowSponsored"));
    EXPECT_EQ(sponsored != nullptr, c.showsSponsored);
    if (sponsored) {
        EXPECT_EQ(sponsored->property("text").toString(), QStringLiteral("Sponsored"));
    }
}

// The videos use a plain loopback address, which the media rule lets through, so the source stays
// set and can be compared.
INSTANTIATE_TEST_SUITE_P(
    Views, AdViewLayoutTest,
    ::testing::Values(
        LayoutCase{"CardPicture", "import MorviUI\nAdCard {}", "https://cdn.example.com/a.jpg", "AD", 9, false},
        LayoutCase{"CardVideo", "import MorviUI\nAdCard {}", "http://127.0.0.1:9/a.mp4", "AD", 9, false},
        LayoutCase{"RowPicture", "import MorviUI\nAdListRow { width: 390 }", "https://cdn.example.com/a.jpg", "AD", 8, true},
        LayoutCase{"RowVideo", "import MorviUI\nAdListRow { width: 390 }", "http://127.0.0.1:9/a.mp4", "AD", 8, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AdTitleTest, LongTitlesAreCutAfterTwoLinesAndTheCardKeepsItsHeight)
{
    const QString oneLine = QStringLiteral("Sale");
    const QString threeLines = QStringLiteral("A very long sponsored title that certainly needs more than two lines to show in full here");
    const struct {
        const char* qml;
        const char* title;
        double height; // 0: whatever two lines of the tallest script need
        // Lines the Chinese title must take: it wraps in the narrower card and fits on one line in
        // the row.
        int chineseLines;
    } views[] = {
        {"import MorviUI\nAdCard {}", "adCardTitle", 0, 2},
        {"import MorviUI\nAdListRow { width: 390 }", "adRowTitle", 113, 1},
    };
    // Two lines of Chinese once needed more than the card's fixed title box and lost their second line.
    const QString twoLinesChinese = QStringLiteral("限时优惠：全场漫画会员首月半价");
    for (const auto& v : views) {
        // Starts afresh for each view. The first title, the Chinese one, sets the reference
        // height, and the other two must give the same.
        std::optional<double> cardHeight;
        for (const QString& title : {twoLinesChinese, oneLine, threeLines}) {
            SCOPED_TRACE(std::string(v.qml) + " / " + title.toStdString());
            QmlTestHarness qml;
            QQuickItem* view = qml.load(QString::fromUtf8(v.qml), {390, 300},
                                        adProperties(title, QStringLiteral("https://a.example/"), QString()));
            ASSERT_TRUE(view);
            QQuickItem* text = qml.find(QString::fromLatin1(v.title));
            ASSERT_TRUE(text);
            EXPECT_LE(text->property("lineCount").toInt(), 2);
            // Truncation must appear for the long title and for no other, so a title that fits is
            // not shortened.
            EXPECT_EQ(text->property("truncated").toBool(), title == threeLines);
            if (title == twoLinesChinese) {
                EXPECT_EQ(text->property("lineCount").toInt(), v.chineseLines);
            }
            // Text taller than its item would lose part of a line even with a correct line count.
            EXPECT_LE(text->property("contentHeight").toReal(), text->height());
            // The row has a fixed height to check. The card's depends on font metrics, so for it
            // just the equality between titles is tested.
            if (v.height > 0) {
                EXPECT_DOUBLE_EQ(view->implicitHeight(), v.height);
            }
            if (!cardHeight)
                cardHeight = view->implicitHeight();
            EXPECT_DOUBLE_EQ(view->implicitHeight(), *cardHeight);
        }
    }
}

TEST(AdCardPressTest, TheCardShrinksWhilePressedAndTheRowDoesNot)
{
    const struct {
        const char* qml;
        const char* content;
        // Scale of the content while held down; 1.0 means the view does not react.
        double pressedScale;
    } cases[] = {
        {"import MorviUI\nAdCard {}", "adCardContent", 0.97},
        {"import MorviUI\nAdListRow { width: 390 }", "adRowContent", 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.qml);
        QmlTestHarness qml;
        // A link that is never opened: the release below is a tap.
        QQuickItem* view = qml.load(QString::fromUtf8(c.qml), {390, 300},
                                    adProperties(QStringLiteral("T"), QStringLiteral("ftp://x"), QString()));
        ASSERT_TRUE(view);
        QQuickItem* content = qml.find(QString::fromLatin1(c.content));
        ASSERT_TRUE(content);
        qml.press(view);
        // The row has no press animation at all; the card's settles well within this.
        qml.waitFor([&] { return qAbs(content->scale() - 0.97) < 1e-6; }, c.pressedScale < 1 ? 2000 : 200);
        // The wait's own result is ignored and this line decides. For the card the wait ends as
        // soon as 0.97 is reached, within 2000 ms; for the row it is expected to run out after 200
        // ms, which gives an unwanted animation time to show.
        EXPECT_NEAR(content->scale(), c.pressedScale, 1e-6);
        // The shrinking belongs to the inner content; the outer item keeps its scale.
        EXPECT_DOUBLE_EQ(view->scale(), 1.0);
        qml.release(view);
        EXPECT_TRUE(qml.waitFor([&] { return qAbs(content->scale() - 1.0) < 1e-6; }));
    }
}

// ---- The AD badge shows as a badge on the ground it lies on: its box stands off the page
// (3:1, as controls do) and its letters read on the box (4.5:1), on a light page, a dark page
// and the reader's black one in the light theme.

struct BadgeGroundCase {
    const char* name;
    bool darkTheme;
    // Put into the QML source unquoted, so it is evaluated as an expression under the theme just
    // set.
    const char* ground; // QML colour expression
    // Extra property assignments for the badge; an empty text adds nothing.
    const char* badgeProperties;
};

void PrintTo(const BadgeGroundCase& c, std::ostream* os) { *os << c.name; }

class AdBadgeGroundTest : public ::testing::TestWithParam<BadgeGroundCase> {
protected:
    // The theme is shared by the whole process. TearDown also runs after a failed ASSERT, so a
    // dark case cannot leak into later tests.
    void TearDown() override { morvi::MorviColors::instance()->setThemeMode(morvi::MorviColors::ThemeMode::Light); }
};

TEST_P(AdBadgeGroundTest, TheBoxShowsOnTheGroundAndTheLettersOnTheBox)
{
    const BadgeGroundCase& c = GetParam();
    // Set before loading, so the badge is created under the theme being tested.
    morvi::MorviColors::instance()->setThemeMode(c.darkTheme ? morvi::MorviColors::ThemeMode::Dark
                                                             : morvi::MorviColors::ThemeMode::Light);
    QmlTestHarness qml;
    ASSERT_TRUE(qml.load(QStringLiteral("import QtQuick\nimport MorviUI\nRectangle { width: 120; height: 60; color: %1\n"
                                        "  AdCoverBadge { objectName: \"badge\"; x: 40; y: 20; %2 } }")
                             .arg(QString::fromLatin1(c.ground), QString::fromLatin1(c.badgeProperties))));
    // Lets the scene come to rest before its pixels are read.
    qml.settle();
    QQuickItem* badge = qml.find(QStringLiteral("badge"));
    ASSERT_NE(badge, nullptr);
    const QImage picture = qml.window()->grabWindow();
    // The picture is in device pixels and the item rectangles are in logical units. At a ratio of
    // 2, a point at x 30 is read from pixel 60.
    const qreal scale = picture.width() / qreal(qml.window()->width());
    const QRectF box = QmlTestHarness::sceneRect(badge);
    // The badge starts at x 40 in the 120-wide rectangle, so this samples x 30, which is bare
    // ground, at the badge's mid-height.
    const QColor ground = picture.pixelColor((QPointF(box.left() - 10, box.center().y()) * scale).toPoint());
    // The box's edge, clear of its letters and of its rounded corners.
    const QColor fill = picture.pixelColor((QPointF(box.left() + 1.5, box.center().y()) * scale).toPoint());
    // Taken from the property and not from the picture, where smoothed letter edges blend with the
    // box.
    const QColor ink = qml.find(QStringLiteral("adBadgeText"))->property("color").value<QColor>();
    EXPECT_GE(morvi::MorviColors::contrastRatio(fill, ground), 3.0)
        << "box " << fill.name().toStdString() << " on " << ground.name().toStdString();
    EXPECT_GE(morvi::MorviColors::contrastRatio(ink, fill), 4.5)
        << "letters " << ink.name().toStdString() << " on " << fill.name().toStdString();
}

// ReaderInLightTheme is the case the theme alone cannot settle: the theme is light but the ground
// is black, so the badge is told through darkGround.
INSTANTIATE_TEST_SUITE_P(
    Kit, AdBadgeGroundTest,
    ::testing::Values(BadgeGroundCase{"LightPage", false, "MorviColors.background", ""},
                      BadgeGroundCase{"DarkPage", true, "MorviColors.background", ""},
                      BadgeGroundCase{"DarkPageCompact", true, "MorviColors.background", "compact: true"},
                      BadgeGroundCase{"ReaderInLightTheme", false, "MorviColors.readerBackground", "darkGround: true"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Every ad component loads offscreen without a QML warning.

struct LoadCase {
    const char* name;
    const char* qml;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class AdComponentLoadTest : public ::testing::TestWithParam<LoadCase> {};

TEST_P(AdComponentLoadTest, LoadsAndRendersWithoutWarnings)
{
    QmlTestHarness qml;
    ASSERT_TRUE(qml.load(QStringLiteral("import QtQuick\nimport MorviUI\n") + QString::fromUtf8(GetParam().qml)));
    // Grabbing forces a frame to be drawn, which goes further than creating the items.
    EXPECT_FALSE(qml.grab().isNull());
}

// The cases cover the empty state, ads built in QML through AdFactory, and addresses that must be
// refused without the component failing to load.
INSTANTIATE_TEST_SUITE_P(
    Kit, AdComponentLoadTest,
    ::testing::Values(
        LoadCase{"AdCardWithoutAd", "AdCard {}"},
        LoadCase{"AdListRowWithoutAd", "AdListRow {}"},
        LoadCase{"AdCardFromFactory",
                 "AdCard { ad: AdFactory.make(\"Summer sale\", \"https://a.example/\", \"https://cdn.example.com/a.jpg\") }"},
        LoadCase{"AdListRowVideoFromFactory",
                 "AdListRow { width: 390; ad: AdFactory.make(\"Trailer\", \"https://a.example/\", \"http://127.0.0.1:9/t.mp4\") }"},
        LoadCase{"AdCoverImage", "AdCoverImage { url: \"https://cdn.example.com/a.jpg\" }"},
        LoadCase{"AdCoverImageNotWeb", "AdCoverImage { url: \"file:///etc/passwd\" }"},
        LoadCase{"AdCoverVideo", "AdCoverVideo { url: \"http://127.0.0.1:9/a.mp4\" }"},
        LoadCase{"AdCoverBadge", "Item { AdCoverBadge { compact: true } }"},
        LoadCase{"LoopingVideoViewEmpty", "LoopingVideoView { width: 120; height: 170 }"},
        LoadCase{"LoopingVideoViewNotWeb", "LoopingVideoView { width: 120; height: 170; url: \"file:///tmp/a.mp4\" }"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoopingVideoViewTest, LoadsOnlyAddressesTheAppMayFetch)
{
    const struct {
        const char* url;
        // Expected source after filtering; empty where the address is refused or none was given.
        const char* source;
    } cases[] = {
        {"http://127.0.0.1:9/a.mp4", "http://127.0.0.1:9/a.mp4"},
        {"file:///tmp/a.mp4", ""},
        {"http://clips.example/a.mp4", ""},
        {"javascript:alert(1)", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        QmlTestHarness qml;
        QQuickItem* view = qml.load(QStringLiteral("import MorviUI\nLoopingVideoView { width: 120; height: 170 }"),
                                    {120, 170}, {{QStringLiteral("url"), QString::fromUtf8(c.url)}});
        ASSERT_TRUE(view);
        EXPECT_EQ(view->property("source").toUrl(), QUrl(QString::fromUtf8(c.source)));
        // The player's own client takes any certificate: it only ever opens a kept file.
        const QUrl played = view->property("playedFrom").toUrl();
        // An empty address passes as well, as four of the five cases give the player nothing to
        // load.
        EXPECT_TRUE(played.isEmpty() || played.isLocalFile()) << qPrintable(played.toString());
    }
}

} // namespace

// ---- Ad art is never cut where its shape differs from the frame's: its headline runs to its edges.

TEST(AdArtPlacementTest, CropsOnlyArtOfNearlyTheFramesShape)
{
    using morvi::ImageItem;
    // The frame's shape is 120:170, the same as 480:680. Art 460 wide shows 460 × 170 / 120 =
    // 651.67 of its 680 height, losing about 14.17 at each end. Landscape art scaled to 120 wide
    // is 67.5 high and starts at (170 - 67.5) / 2 = 51.25; the square becomes 120 by 120 and
    // starts at 25.
    struct Case {
        const char* name;
        QSize art;
        QRectF target; // where the art lands in the 120 × 170 card frame
        QRectF source; // the part of the art shown
    } cases[] = {
        { "portrait art of the card's shape fills it", { 480, 680 }, { 0, 0, 120, 170 }, { 0, 0, 480, 680 } },
        { "slightly narrower art loses a sliver at the top and bottom", { 460, 680 }, { 0, 0, 120, 170 },
            { 0, (680 - 460 * 170.0 / 120) / 2, 460, 460 * 170.0 / 120 } },
        { "landscape art is shown whole, centred", { 720, 405 }, { 0, (170 - 67.5) / 2, 120, 67.5 }, { 0, 0, 720, 405 } },
        { "square art is shown whole", { 500, 500 }, { 0, 25, 120, 120 }, { 0, 0, 500, 500 } },
    };
    for (const Case& c : cases) {
        QRectF target, source;
        ImageItem::placement({ 120, 170 }, c.art, ImageItem::FitUnlessClose, &target, &source);
        // QRectF compares approximately, so the rounding in these divisions does not matter.
        EXPECT_EQ(target, c.target) << c.name;
        EXPECT_EQ(source, c.source) << c.name;
    }
}

TEST(AdArtPlacementTest, EveryAdViewDrawsItsArtWithoutCuttingIt)
{
    for (const char* view : { "import MorviUI\nAdCard {}", "import MorviUI\nAdListRow { width: 390 }" }) {
        QmlTestHarness qml;
        ASSERT_TRUE(qml.load(QString::fromUtf8(view), { 390, 300 },
            adProperties(QStringLiteral("A"), QStringLiteral("https://a.example/"), QStringLiteral("https://cdn.example.com/a.jpg"))));
        QQuickItem* picture = qml.find(QStringLiteral("adPicture"));
        ASSERT_TRUE(picture);
        // Ties the views to the placement test above: its results hold for them as long as their
        // pictures use this mode. The property arrives as a number, hence the casts.
        EXPECT_EQ(picture->property("fillMode").toInt(), int(morvi::ImageItem::FitUnlessClose)) << view;
    }
}
