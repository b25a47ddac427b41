#include "MorviUI/MorviLayout.h"
#include "support/QmlTestHarness.h"

#include <QQuickItem>
#include <QVariantMap>

#include <optional>

#include <gtest/gtest.h>

using morvi::test::QmlTestHarness;

namespace {

QVariantMap comic(const QString& title, const QStringList& authors, const QString& thumbnailUrl = {})
{
    return { { QStringLiteral("title"), title },
             { QStringLiteral("authors"), authors },
             { QStringLiteral("thumbnailUrl"), thumbnailUrl } };
}

// A card placed in a plain container, so its own width and height are what it chose.
constexpr auto cardInContainer = R"(
import QtQuick
import MorviUI
Item {
    property alias card: card
    readonly property string accessibleName: card.Accessible.name
    property int taps: 0
    property var comic
    property var rank
    property bool withAction: false
    ComicCard {
        id: card
        objectName: "card"
        comic: parent.comic
        rank: parent.rank
        tapAction: parent.withAction ? (() => parent.taps++) : null
    }
}
)";

class ComicCardTest : public ::testing::Test {
protected:
    QQuickItem* loadCard(const QVariantMap& properties)
    {
        QQuickItem* root = m_qml.load(QString::fromUtf8(cardInContainer), { 300, 400 }, properties);
        EXPECT_NE(root, nullptr);
        m_qml.settle();
        return m_qml.find(QStringLiteral("card"));
    }
    QString text(const char* objectName) { return m_qml.find(QString::fromLatin1(objectName))->property("text").toString(); }

    QmlTestHarness m_qml;
};

TEST_F(ComicCardTest, EveryTitleLengthGivesTheSameCardHeight)
{
    struct Case {
        const char* name;
        QString title;
        QStringList authors;
    };
    const Case cases[] = {
        { "one line", QStringLiteral("Short"), { QStringLiteral("Ann") } },
        { "two lines", QStringLiteral("A title that needs two lines"), { QStringLiteral("Ann"), QStringLiteral("Bo") } },
        { "three lines", QStringLiteral("A very long title that would certainly need three or even four lines on a card"),
          { QStringLiteral("Ann") } },
        { "no title, no authors", QString(), {} },
        { "long author list",
          QStringLiteral("Short"),
          { QStringLiteral("Annabelle Longname"), QStringLiteral("Bartholomew Longername"), QStringLiteral("Cy") } },
    };
    std::optional<qreal> height;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QQuickItem* card = loadCard({ { QStringLiteral("comic"), comic(c.title, c.authors) } });
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->width(), 120);
        QQuickItem* title = m_qml.find(QStringLiteral("cardTitle"));
        QQuickItem* authors = m_qml.find(QStringLiteral("cardAuthors"));
        EXPECT_LE(title->property("lineCount").toInt(), 2);
        EXPECT_EQ(authors->property("lineCount").toInt(), 1);
        EXPECT_EQ(authors->property("text").toString(), c.authors.join(QStringLiteral(", ")));
        EXPECT_EQ(QmlTestHarness::sceneRect(authors).top(), 170 + 8 + title->height() + 8) << "authors start under the title box";
        if (!height)
            height = card->height();
        EXPECT_EQ(card->height(), *height);
        // Rails take their height from the layout without building a card: it must be the card's.
        EXPECT_EQ(card->height(), morvi::MorviLayout::comicCardHeight());
    }
}

// The title box once was a fixed 32 px: the CJK fallback font needs 36 for two lines, so Chinese
// titles lost their second line. Two lines in any script show in full, and every card keeps one height.
TEST_F(ComicCardTest, TwoLineTitlesShowInFullInEveryScript)
{
    const struct {
        const char* name;
        QString title;
    } cases[] = {
        { "Latin", QStringLiteral("A title that needs two lines") },
        { "Simplified Chinese", QStringLiteral("关于我转生变成史莱姆这档事的故事") },
        { "Traditional Chinese", QStringLiteral("關於我轉生變成史萊姆這檔事的故事") },
        { "Korean", QStringLiteral("나 혼자만 레벨업 하는 이야기의 시작") },
    };
    std::optional<qreal> height;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QQuickItem* card = loadCard({ { QStringLiteral("comic"), comic(c.title, { QStringLiteral("Ann") }) } });
        ASSERT_NE(card, nullptr);
        QQuickItem* title = m_qml.find(QStringLiteral("cardTitle"));
        EXPECT_EQ(title->property("lineCount").toInt(), 2);
        EXPECT_FALSE(title->property("truncated").toBool());
        EXPECT_LE(title->property("contentHeight").toReal(), title->height());
        if (!height)
            height = card->height();
        EXPECT_EQ(card->height(), *height);
    }
}

TEST_F(ComicCardTest, LongTitlesAreCutAfterTheirSecondLine)
{
    loadCard({ { QStringLiteral("comic"),
                 comic(QStringLiteral("A very long title that would certainly need three or even four lines on a card"), {}) } });
    QQuickItem* title = m_qml.find(QStringLiteral("cardTitle"));
    EXPECT_EQ(title->property("lineCount").toInt(), 2);
    EXPECT_TRUE(title->property("truncated").toBool());
}

TEST_F(ComicCardTest, RankBadgeShowsTheNumberAsItIs)
{
    struct Case {
        const char* name;
        QVariant rank;
        bool shown;
        QString text;
    };
    const Case cases[] = {
        { "first", 1, true, QStringLiteral("#1") },
        { "zero", 0, true, QStringLiteral("#0") },
        { "negative", -2, true, QStringLiteral("#-2") },
        { "large", qint64(1234567), true, QStringLiteral("#1234567") },
        { "absent", QVariant(), false, QString() },
        { "null", QVariant::fromValue(nullptr), false, QString() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVariantMap properties { { QStringLiteral("comic"), comic(QStringLiteral("T"), {}) } };
        if (c.rank.isValid())
            properties.insert(QStringLiteral("rank"), c.rank);
        loadCard(properties);
        QQuickItem* badge = m_qml.find(QStringLiteral("rankBadge"));
        EXPECT_EQ(badge->isVisible(), c.shown);
        if (c.shown) {
            EXPECT_EQ(text("rankBadgeText"), c.text);
            EXPECT_EQ(QmlTestHarness::sceneRect(badge).topLeft(), QPointF(6, 6));
        }
    }
}

TEST_F(ComicCardTest, AccessibleNameIsTitleByAuthors)
{
    const struct {
        const char* name;
        QString title;
        QStringList authors;
        QString expected;
        QVariant rank = {};
    } cases[] = {
        // Texts from the service are never read as placeholders.
        { "placeholders in the texts", QStringLiteral("100%2 Love"), { QStringLiteral("Ann"), QStringLiteral("Bo %1") },
          QStringLiteral("100%2 Love by Ann, Bo %1") },
        { "no authors", QStringLiteral("Solo"), {}, QStringLiteral("Solo") },
        // The badge's place is said before the title, as it is drawn over the cover.
        { "ranked", QStringLiteral("Solo"), { QStringLiteral("Ann") }, QStringLiteral("#3, Solo by Ann"), 3 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QVariantMap properties { { QStringLiteral("comic"), comic(c.title, c.authors) } };
        if (c.rank.isValid())
            properties.insert(QStringLiteral("rank"), c.rank);
        loadCard(properties);
        EXPECT_EQ(m_qml.rootObject()->property("accessibleName").toString(), c.expected);
    }
}

TEST_F(ComicCardTest, OnlyACardWithAnActionReactsAndShrinks)
{
    for (const bool withAction : { false, true }) {
        SCOPED_TRACE(withAction ? "with action" : "without action");
        QQuickItem* card = loadCard({ { QStringLiteral("comic"), comic(QStringLiteral("T"), { QStringLiteral("A") }) },
                                      { QStringLiteral("withAction"), withAction } });
        QQuickItem* content = m_qml.find(QStringLiteral("cardContent"));

        m_qml.press(card);
        if (withAction)
            EXPECT_TRUE(m_qml.waitFor([&] { return qFuzzyCompare(content->scale(), 0.97); }));
        else
            EXPECT_FALSE(m_qml.waitFor([&] { return content->scale() != 1.0; }, 300));
        m_qml.release(card);
        EXPECT_TRUE(m_qml.waitFor([&] { return content->scale() == 1.0; }));
        m_qml.click(card);
        m_qml.settle();
        EXPECT_EQ(m_qml.rootObject()->property("taps").toInt(), withAction ? 2 : 0) << "once per tap";
    }
}

TEST_F(ComicCardTest, CoverWithoutAUsableAddressKeepsItsPlaceholder)
{
    for (const char* url : { "", "not a url", "file:///etc/hosts" }) {
        SCOPED_TRACE(url);
        loadCard({ { QStringLiteral("comic"), comic(QStringLiteral("T"), {}, QString::fromLatin1(url)) } });
        QQuickItem* cover = m_qml.find(QStringLiteral("cardCover"));
        EXPECT_EQ(QmlTestHarness::sceneRect(cover), QRectF(0, 0, 120, 170));
        EXPECT_FALSE(cover->property("loaded").toBool());
        QQuickItem* placeholder = m_qml.find(QStringLiteral("coverPlaceholder"));
        ASSERT_NE(placeholder, nullptr);
        EXPECT_TRUE(placeholder->isVisible());
    }
}

} // namespace
