#include "MorviUI/MorviColors.h"
#include "support/PictureContrast.h"
#include "support/QmlTestHarness.h"

#include <QQuickWindow>
#include <gtest/gtest.h>

using morvi::MorviColors;
using morvi::test::QmlTestHarness;

namespace {

// A control whose only boundary is its edge, or whose chosen state is its only mark, as drawn on
// the grounds it lies on: the edge (or the fill) keeps 3:1 against what is around it, in both
// themes. The kit's glass hairline (1.1:1) and a white segment on a grey track (1.3:1) did not.
struct EdgeCase {
    const char* name;
    const char* qml; // an item named "control" on a ground
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class ControlEdgeTest : public ::testing::TestWithParam<std::tuple<EdgeCase, bool>> {
protected:
    void TearDown() override { MorviColors::instance()->setThemeMode(MorviColors::ThemeMode::Light); }
};

TEST_P(ControlEdgeTest, TheBoundaryStandsOffItsGround)
{
    const auto& [c, dark] = GetParam();
    MorviColors::instance()->setThemeMode(dark ? MorviColors::ThemeMode::Dark : MorviColors::ThemeMode::Light);
    QmlTestHarness qml;
    ASSERT_TRUE(qml.load(QStringLiteral("import QtQuick\nimport MorviUI\n") + QString::fromUtf8(c.qml)));
    qml.settle();
    QQuickItem* control = qml.find(QStringLiteral("control"));
    ASSERT_NE(control, nullptr);
    const QImage picture = qml.window()->grabWindow();
    const qreal scale = picture.width() / qreal(qml.window()->width());
    EXPECT_GE(morvi::test::boundaryContrast(picture, scale, QmlTestHarness::sceneRect(control)), 3.0)
        << (dark ? "dark: " : "light: ") << c.name;
}


const EdgeCase kCases[] = {
    { "GlassOnThePage", R"(
Rectangle {
    width: 200; height: 100; color: MorviColors.background
    MorviGlassBackground { objectName: "control"; x: 40; y: 30; width: 120; height: 36; cornerRadius: 18 }
})" },
    { "GlassOnAGroupedScreen", R"(
Rectangle {
    width: 200; height: 100; color: MorviColors.secondaryBackground
    MorviGlassBackground { objectName: "control"; x: 40; y: 30; width: 120; height: 36; cornerRadius: 18 }
})" },
    { "SegmentedTrackOnThePage", R"(
Rectangle {
    width: 360; height: 100; color: MorviColors.background
    MorviSegmentedControl {
        objectName: "control"; x: 20; y: 30; width: 320
        options: [{ text: "One", value: 0 }, { text: "Two", value: 1 }]
        selected: 0
    }
})" },
    { "ChosenSegmentOnTheTrack", R"(
Rectangle {
    width: 360; height: 100; color: MorviColors.background
    MorviSegmentedControl {
        x: 20; y: 30; width: 320
        options: [{ text: "One", value: 0, objectName: "control" }, { text: "Two", value: 1 }]
        selected: 0
    }
})" },
};

INSTANTIATE_TEST_SUITE_P(Kit, ControlEdgeTest, ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Dark" : "Light");
    });

} // namespace
