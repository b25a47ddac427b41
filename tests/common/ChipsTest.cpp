// A comic's chips and language names, and the two layouts that show chips.

#include "Morvi_Comic/Common/ComicMetadata.h"

#include "support/QmlTestHarness.h"
#include "support/SidewaysScrolling.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <functional>
#include <gtest/gtest.h>

namespace morvi {
namespace {

using Kind = ComicListMetadataBadgeItem::Kind;

// Five names go in and five chips come out. The padded " Action " stays apart from "Action", and
// even a null tag gets a chip, so items() is no place to expect blank names to be dropped.
TEST(ComicListMetadataBadgeItem, CategoriesThenTagsAsGivenNothingTrimmedOrMerged)
{
    const QList<ComicListMetadataBadgeItem> items = ComicListMetadataBadgeItem::items(
        { QStringLiteral(" Action "), QStringLiteral("Drama"), QStringLiteral("Action") },
        { QStringLiteral("cats"), QString() });
    const QList<ComicListMetadataBadgeItem> expected {
        { Kind::Category, QStringLiteral(" Action ") },
        { Kind::Category, QStringLiteral("Drama") },
        { Kind::Category, QStringLiteral("Action") },
        { Kind::Tag, QStringLiteral("cats") },
        { Kind::Tag, QString() },
    };
    EXPECT_EQ(items, expected);
    // No names give an empty list, which is what the row named "empty" further down is fed to make
    // it hide.
    EXPECT_TRUE(ComicListMetadataBadgeItem::items({}, {}).isEmpty());
    // A chip is its kind and its title: the same name as a category and as a tag are two chips.
    EXPECT_NE(ComicListMetadataBadgeItem(Kind::Category, QStringLiteral("x")), ComicListMetadataBadgeItem(Kind::Tag, QStringLiteral("x")));
    // Equal chips must hash equally, or a hash container keyed by chips would miss them. The
    // second chip is built afresh, so the match has to come from kind and title.
    EXPECT_EQ(qHash(expected.at(0)), qHash(ComicListMetadataBadgeItem(Kind::Category, QStringLiteral(" Action "))));
}

// Codes match the table once the space around them is trimmed, case is ignored and an underscore
// counts as a hyphen: " ZH-TW " and "zh_cn" both find their entry. A code without an entry comes
// back trimmed but otherwise as written, and a blank one gives an empty name. Bare "zh" names no
// script and is returned as it is.
TEST(ComicLanguageDisplayName, TableLookupWithTrimmingCaseAndHyphens)
{
    // The names come from the small test catalogues, passed in explicitly, so no translator has to
    // be installed for this test.
    const StringBundle bundle(QStringLiteral(":/test-i18n"));
    const QLocale en(QStringLiteral("en_US"));
    // Script and region are spelled out because the script decides which Chinese catalogue is
    // searched: zh-Hant for this locale, zh-Hans for the next.
    const QLocale hant(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan);
    const QLocale hans(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
    struct Case {
        const char* code;
        const char* english;
        const char* traditional;
        const char* simplified;
    };
    const QList<Case> cases {
        { " ZH-TW ", "Traditional Chinese", "繁體中文", "繁体中文" },
        { "zh_cn", "Simplified Chinese", "簡體中文", "简体中文" },
        { "EN", "English", "英文", "英语" },
        { "ja", "Japanese", "日文", "日语" },
        { "Ko\n", "Korean", "韓文", "韩语" },
        { "other", "Other", "其他", "其他" },
        { " Fr-CA ", "Fr-CA", "Fr-CA", "Fr-CA" }, // not in the table: trimmed, case kept
        { "zh", "zh", "zh", "zh" },
        { "   ", "", "", "" },
        { "", "", "", "" },
    };
    for (const Case& c : cases) {
        // The table holds UTF-8 bytes, so codes and expected names are both decoded as UTF-8
        // before they are compared.
        const QString code = QString::fromUtf8(c.code);
        EXPECT_EQ(comicLanguageDisplayName(code, en, bundle), QString::fromUtf8(c.english)) << c.code;
        EXPECT_EQ(comicLanguageDisplayName(code, hant, bundle), QString::fromUtf8(c.traditional)) << c.code;
        EXPECT_EQ(comicLanguageDisplayName(code, hans, bundle), QString::fromUtf8(c.simplified)) << c.code;
    }
    // The list form drops a code whose name is blank, keeps an unknown code as its own name and
    // does not merge repeats: four codes give three names, with English twice.
    EXPECT_EQ(comicLanguageDisplayNames({ QStringLiteral("en"), QStringLiteral(" "), QStringLiteral("xx"), QStringLiteral("en") }, en, bundle),
        (QStringList { QStringLiteral("English"), QStringLiteral("xx"), QStringLiteral("English") }));
}

TEST(ChipLayouts, ARowOfChipsInOrderOrNothingAndAFlowThatWraps)
{
    test::QmlTestHarness qml;
    // The first row has no chips, the second has more than 300 pixels can hold, and the flow's
    // children have fixed sizes so that their places can be worked out by hand.
    QQuickItem* root = qml.load(QStringLiteral(R"(
        import QtQuick
        import MorviComic.Common
        Column {
            width: 300
            ComicListMetadataBadgeRow { objectName: "empty"; items: Localized.badgeItems([], []) }
            ComicListMetadataBadgeRow {
                objectName: "row"
                width: 300
                items: Localized.badgeItems(["Action", "A very long category name that does not fit"], ["cats"])
            }
            WrappingFlowLayout {
                objectName: "flow"
                width: 260
                Rectangle { objectName: "a"; width: 100; height: 20 }
                Rectangle { objectName: "b"; width: 150; height: 30 }
                Rectangle { objectName: "c"; width: 80; height: 20 }
                Rectangle { objectName: "d"; width: 400; height: 10 }
            }
        })"));
    ASSERT_TRUE(root);
    // Geometry is read only after the scene has settled; sizes and positions taken earlier could
    // come from an unfinished layout.
    qml.settle();
    QQuickItem* empty = qml.find(QStringLiteral("empty"));
    // Being hidden takes the row out of the Column's layout, and the zero height keeps it from
    // claiming room in a parent that sizes by height.
    EXPECT_FALSE(empty->isVisible());
    EXPECT_EQ(empty->height(), 0);

    QQuickItem* row = qml.find(QStringLiteral("row"));
    ASSERT_TRUE(row->isVisible());
    EXPECT_GT(row->height(), 0);
    // contentWidth belongs to the QML type, not to QQuickItem, so it is read by name. A misspelt
    // name would read as 0 and fail here.
    EXPECT_GT(row->property("contentWidth").toReal(), 300) << "a long row scrolls instead of wrapping";
    QStringList titles;
    QList<bool> categories;
    QList<QQuickItem*> chips;
    // A lambda held in auto cannot call itself, hence the std::function. It walks childItems(),
    // the visual tree, because items made by a delegate need not be QObject children of the row. A
    // parent is added before its children and siblings keep their order, so the titles below come
    // out in chip order.
    std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
        for (QQuickItem* child : item->childItems()) {
            chips.append(child);
            collect(child);
        }
    };
    collect(row);
    for (QQuickItem* chip : chips) {
        // property() gives an invalid QVariant for items that have no "item", and canConvert()
        // passes over those whose "item" is something else, so only items carrying a chip are
        // counted.
        const QVariant item = chip->property("item");
        if (item.isValid() && item.canConvert<ComicListMetadataBadgeItem>()) {
            titles.append(item.value<ComicListMetadataBadgeItem>().title());
            categories.append(item.value<ComicListMetadataBadgeItem>().isCategory());
            // Each chip keeps its natural height; the row neither stretches nor squeezes it.
            EXPECT_EQ(chip->property("implicitHeight").toReal(), chip->height());
        }
    }
    // The title is read from the chip's data, so the long name must arrive whole however it is
    // drawn.
    EXPECT_EQ(titles, (QStringList { QStringLiteral("Action"), QStringLiteral("A very long category name that does not fit"), QStringLiteral("cats") }));
    EXPECT_EQ(categories, (QList<bool> { true, true, false }));

    // 100 + 8 + 150 = 258 fits in 260; the next wraps below the taller one, 8 apart; a child wider
    // than the width still gets a row of its own.
    auto at = [&qml](const char* name) {
        // x() and y() are relative to the item's parent, so the expected points do not depend on
        // where the Column puts the flow.
        QQuickItem* item = qml.find(QString::fromLatin1(name));
        return QPointF(item->x(), item->y());
    };
    EXPECT_EQ(at("a"), QPointF(0, 0));
    EXPECT_EQ(at("b"), QPointF(108, 0));
    // After b the line ends at 258, and c would need 258 + 8 + 80 = 346, more than 260. The new
    // line starts below b, the taller of the two: 30 + 8 = 38.
    EXPECT_EQ(at("c"), QPointF(0, 38));
    // c ends at 38 + 20 = 58, and 8 more gives 66. At 400 wide, d cannot fit beside c and
    // overflows its own line.
    EXPECT_EQ(at("d"), QPointF(0, 66));
    // The height ends at the last line, 66 + 10 = 76, with no gap after it.
    EXPECT_EQ(qml.find(QStringLiteral("flow"))->height(), 76);
}

} // namespace
} // namespace morvi

// A row wider than its room fades its trailing edge until it is scrolled to its end; a row that
// fits shows no fade. The reader scrolls it sideways with a touchpad's horizontal wheel or with
// Shift and a mouse wheel, to its very end; an upright wheel is left to the page around it.
TEST(ChipLayouts, AnOverflowingRowFadesItsTrailingEdgeUntilScrolledToItsEnd)
{
    // The scene is built anew for each kind of wheel, so every pass starts unscrolled with the
    // fade showing.
    for (const morvi::test::SidewaysWheel& wheel : morvi::test::kSidewaysWheels) {
        morvi::test::QmlTestHarness qml;
        QQuickItem* root = qml.load(QStringLiteral(R"(
            import QtQuick
            import MorviComic.Common
            Column {
                width: 300
                ComicListMetadataBadgeRow { objectName: "fits"; width: 300; items: Localized.badgeItems(["Action"], ["cats"]) }
                ComicListMetadataBadgeRow {
                    objectName: "long"
                    width: 300
                    items: Localized.badgeItems(["Action", "Post-war drama", "Baseball"], ["slice of life", "school", "sports"])
                }
            })"));
        ASSERT_TRUE(root);
        qml.settle();
        // Both rows hold a fade with the same object name, so the search starts from the given row
        // and not from the whole scene.
        const auto fadeOf = [](QQuickItem* row) {
            for (QQuickItem* item : row->findChildren<QQuickItem*>())
                if (item->objectName() == QLatin1String("chipRowFade"))
                    return item;
            // The cast gives this return the same type as the one above, which the lambda's
            // deduced return type requires.
            return static_cast<QQuickItem*>(nullptr);
        };
        QQuickItem* fits = qml.find(QStringLiteral("fits"));
        // The fade must exist even when the chips fit; it is only hidden. Asserting that first
        // also keeps the next line from using a null pointer.
        ASSERT_TRUE(fadeOf(fits));
        EXPECT_FALSE(fadeOf(fits)->isVisible());

        QQuickItem* row = qml.find(QStringLiteral("long"));
        QQuickItem* fade = fadeOf(row);
        ASSERT_TRUE(fade);
        // If the chips fitted, the fade and wheel checks below would prove nothing, so the test
        // stops here.
        ASSERT_GT(row->property("contentWidth").toReal(), 300);
        EXPECT_TRUE(fade->isVisible());
        // The two items' own x() values may count from different parents, so both boxes are taken
        // in scene coordinates before their right edges are compared.
        const QRectF rowBox = morvi::test::QmlTestHarness::sceneRect(row);
        EXPECT_DOUBLE_EQ(morvi::test::QmlTestHarness::sceneRect(fade).right(), rowBox.right()) << "over the trailing edge";

        morvi::test::expectWheelTakesItToItsEnd(qml, row, wheel);
        // The same fade item is asked again: it was visible before the wheel, so this shows that
        // scrolling hid it.
        EXPECT_FALSE(fade->isVisible()) << "nothing more to scroll to";
    }
}

// The row sits inside a tappable row of a list: a tap on chips that fit reaches that row itself;
// chips that run on say they were tapped, as the app's rows take it; a sideways drag scrolls them
// and is no tap.
TEST(ChipLayouts, ATapOnTheChipsPressesTheRowAroundThemAndADragScrollsThem)
{
    morvi::test::QmlTestHarness qml;
    // pressedLong has two sources, the button's onClicked and the row's onTapped, while
    // pressedFits has only the button. The fitting row therefore has to let the tap through to be
    // counted.
    QQuickItem* root = qml.load(QStringLiteral(R"(
        import QtQuick
        import QtQuick.Templates as T
        import MorviComic.Common
        Column {
            id: column
            width: 300
            property int pressedFits: 0
            property int pressedLong: 0
            T.AbstractButton {
                width: 300; height: 40
                onClicked: column.pressedFits++
                contentItem: ComicListMetadataBadgeRow {
                    objectName: "fits"
                    items: Localized.badgeItems(["Action"], ["cats"])
                }
            }
            T.AbstractButton {
                width: 300; height: 40
                onClicked: column.pressedLong++
                contentItem: ComicListMetadataBadgeRow {
                    objectName: "long"
                    onTapped: column.pressedLong++
                    items: Localized.badgeItems(["Action", "Post-war drama", "Baseball"], ["slice of life", "school", "sports"])
                }
            }
        })"));
    ASSERT_TRUE(root);
    qml.settle();
    QQuickItem* fits = qml.find(QStringLiteral("fits"));
    QQuickItem* row = qml.find(QStringLiteral("long"));
    ASSERT_TRUE(fits && row);
    // The overflow is what makes this row scroll, so the tap and the drag below depend on it.
    ASSERT_GT(row->property("contentWidth").toReal(), row->width());

    qml.click(fits);
    qml.click(row);
    EXPECT_EQ(root->property("pressedFits").toInt(), 1);
    // Exactly 1 matters: a tap that both pressed the button and was reported by the row would
    // count 2, and a swallowed one 0.
    EXPECT_EQ(root->property("pressedLong").toInt(), 1);

    // The drag starts at the middle of the row, 150 of its 300 pixels, so moving 120 to the left
    // ends at 30, still over the row.
    const QPoint from = morvi::test::QmlTestHarness::sceneRect(row).center().toPoint();
    QTest::mousePress(qml.window(), Qt::LeftButton, {}, from);
    // Ten moves of 12 pixels imitate a finger. A Flickable takes over only once the pointer has
    // passed the drag threshold, which one single jump would not exercise in the same way.
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(qml.window(), from - QPoint(step * 12, 0));
    QTest::mouseRelease(qml.window(), Qt::LeftButton, {}, from - QPoint(120, 0));
    qml.settle();
    // The content may trail the pointer by the distance used up before the drag began, so the test
    // asks for more than 50 and not for the full 120.
    EXPECT_GT(row->property("contentX").toReal(), 50) << "the drag scrolls the chips";
    // The count is still the 1 from the earlier click; release after a drag must not add to it.
    EXPECT_EQ(root->property("pressedLong").toInt(), 1) << "and presses nothing";
}
