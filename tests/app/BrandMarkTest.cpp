#include "Morvi_Comic/Account/BrandIcon.h"

#include <QFile>
#include <QIcon>
#include <QImage>
#include <gtest/gtest.h>

using namespace morvi;

// One mark for the app: the sign-in screens and the window draw the installed icon's own drawing.
TEST(BrandMark, TheScreensAndTheWindowDrawTheInstalledIcon)
{
    QFile installed(QStringLiteral(MORVI_SOURCE_DIR "/data/icons/org.morvi.Comic.svg"));
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    EXPECT_EQ(BrandIcon::svg(), installed.readAll());
}

// At the smallest size a panel keeps a gutter of the ground's colour between it and the next,
// so the mark reads as a comic page rather than a blob.
TEST(BrandMark, ItsPanelsStayApartAtSixteenPixels)
{
    const QImage icon = BrandIcon::windowIcon().pixmap(QSize(16, 16)).toImage();
    ASSERT_EQ(icon.size(), QSize(16, 16));
    const auto isPanel = [&](int x, int y) { return qGray(icon.pixel(x, y)) > 200; };
    const auto isGutter = [&](int x, int y) { return qGray(icon.pixel(x, y)) < 90 && qAlpha(icon.pixel(x, y)) == 255; };
    for (int y = 4; y <= 7; ++y) {
        SCOPED_TRACE(y);
        EXPECT_TRUE(isPanel(3, y) && isPanel(7, y) && isPanel(10, y) && isPanel(11, y)) << "the two panels";
        EXPECT_TRUE(isGutter(8, y)) << "the upright gutter";
    }
    for (int x = 4; x <= 11; ++x) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(isPanel(x, 7) || x == 8) << "the panels above";
        EXPECT_TRUE(isGutter(x, 8)) << "the level gutter";
        EXPECT_TRUE(isPanel(x, 9)) << "the wide panel below";
    }
}
