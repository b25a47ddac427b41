/*
 * Checks the symbol table and the drawing built on it. Lookup by name comes first, with names that
 * must resolve to an icon in the Qt resources and strings that must not. Drawing is then sampled
 * at chosen pixels, first through the static render call, which needs no scene, and then through
 * SymbolIcon items in a grabbed QML frame.
 */
#include "MorviUI/MorviIcons.h"
#include "MorviUI/SymbolIcon.h"
#include "support/QmlTestHarness.h"

#include <gtest/gtest.h>

using morvi::MorviIcons;
using morvi::SymbolIcon;

// Every symbol the app's screens and the kit name.
TEST(SymbolIconTest, EverySymbolTheAppNamesHasAnIcon)
{
    const char* names[] = {
        "arrow.down", "arrow.down.app", "arrow.down.app.fill", "arrow.left", "arrow.left.arrow.right",
        "arrow.right", "arrow.up", "arrow.up.arrow.down", "arrowshape.turn.up.left", "book", "book.pages.fill",
        "bookmark", "bookmark.fill", "bookmark.slash", "books.vertical.fill", "bubble.left", "camera.fill",
        "chart.bar", "chart.bar.fill", "checkmark", "checkmark.circle.fill", "checkmark.shield.fill",
        "chevron.down", "chevron.forward", "chevron.left", "chevron.right", "doc.on.doc", "ellipsis",
        "exclamationmark.circle.fill", "exclamationmark.triangle", "eye", "folder", "folder.fill", "gearshape",
        "heart", "heart.fill", "house.fill", "info.circle", "key.fill", "line.3.horizontal.decrease",
        "line.3.horizontal.decrease.circle", "line.3.horizontal.decrease.circle.fill", "lock.rotation",
        "magnifyingglass", "pencil", "person.circle.fill", "person.crop.circle.fill", "plus",
        "square.and.arrow.up", "sun.max", "sun.min", "trash", "tray", "tray.2", "xmark",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // The three lookups must agree on a name: has(), a URL inside the compiled-in resources,
        // and the list from names().
        EXPECT_TRUE(MorviIcons::has(QString::fromLatin1(name)));
        EXPECT_TRUE(MorviIcons::url(QString::fromLatin1(name)).toString().startsWith(QLatin1String("qrc:/")));
        EXPECT_TRUE(MorviIcons::names().contains(QString::fromLatin1(name)));
    }
}

TEST(SymbolIconTest, NamesThatAreNotSymbolsResolveToNothing)
{
    // A name has to match a whole entry exactly. A slash, a parent directory, another case, a file
    // extension or a full resource path gives no icon.
    for (const char* name : {"", "no.such.symbol", "../icons/heart", "heart/fill", "Heart", ".heart", "heart.fill.svg",
                             ":/qt/qml/MorviUI/icons/heart"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(MorviIcons::has(QString::fromLatin1(name)));
        EXPECT_TRUE(MorviIcons::url(QString::fromLatin1(name)).isEmpty());
    }
}

TEST(SymbolIconTest, TintFillsTheShapeAndWhitePartsStayHoles)
{
    const QColor red(255, 0, 0);
    // checkmark.circle.fill at 48 px: the disc is tinted, the check through it is cut out.
    const QImage image = SymbolIcon::render(QStringLiteral("checkmark.circle.fill"), {48, 48}, red);
    // Stops here on a wrong size, since the points sampled below lie inside a 48 by 48 image. (24,
    // 6) is 18 above the centre, within the disc and clear of the check; (1, 1) is about 32 from
    // the centre, beyond a radius of 24.
    ASSERT_EQ(image.size(), QSize(48, 48));
    EXPECT_EQ(image.pixelColor(24, 6), red) << "disc";
    EXPECT_EQ(image.pixelColor(18, 28).alpha(), 0) << "the check is a hole";
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0) << "outside the disc";

    const QImage half = SymbolIcon::render(QStringLiteral("checkmark.circle.fill"), {48, 48}, QColor(0, 0, 255, 128));
    // Alpha 128 of 255 is 0.502, hence the tolerance. The blue channel still reads 255 because
    // pixelColor() undoes any premultiplication by alpha.
    EXPECT_NEAR(half.pixelColor(24, 6).alphaF(), 0.5, 0.01);
    EXPECT_EQ(half.pixelColor(24, 6).blue(), 255);
}

TEST(SymbolIconTest, UnknownNameRendersNothing)
{
    const QImage image = SymbolIcon::render(QStringLiteral("no.such.symbol"), {24, 24}, Qt::black);
    // An image of no size passes too, as the loops then have nothing to visit.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixelColor(x, y).alpha(), 0);
}

TEST(SymbolIconTest, ItemDrawsTheTintedSymbolAtItsSize)
{
    morvi::test::QmlTestHarness qml;
    QQuickItem* root = qml.load(QStringLiteral("import QtQuick\nimport MorviUI\n"
                                               "Rectangle { color: \"white\"\n"
                                               "  SymbolIcon { objectName: \"icon\"; name: \"heart.fill\"; size: 40; color: \"#00ff00\" }\n"
                                               "  SymbolIcon { objectName: \"unknown\"; name: \"nope\" } }"),
                                {100, 100});
    ASSERT_TRUE(root);
    auto* icon = qml.findAs<SymbolIcon>(QStringLiteral("icon"));
    ASSERT_TRUE(icon);
    EXPECT_TRUE(icon->isValid());
    EXPECT_EQ(icon->implicitWidth(), 40);
    EXPECT_FALSE(qml.findAs<SymbolIcon>(QStringLiteral("unknown"))->isValid());

    // The icon sits at the origin and is 40 across, so (20, 20) is its middle and (2, 38) its
    // lower left corner, where the heart has narrowed towards its point and the white rectangle
    // shows.
    const QImage frame = qml.grab();
    EXPECT_EQ(frame.pixelColor(20, 20), QColor(0, 255, 0)) << "the heart's middle is tinted";
    EXPECT_EQ(frame.pixelColor(2, 38), QColor(Qt::white)) << "below the heart's side stays clear";
}
