#pragma once

// A row that scrolls sideways (a rail of cards, a row of chips) as a reader scrolls it with a
// wheel: a touchpad's horizontal wheel, or Shift and a mouse wheel, take it to its very end; an
// upright wheel over it is left to the page it sits in.

#include "support/QmlTestHarness.h"

#include <QPoint>
#include <QQuickItem>
#include <gtest/gtest.h>

#include <algorithm>

namespace morvi::test {

struct SidewaysWheel {
    const char* name;
    QPoint pixelDelta, angleDelta;
    Qt::KeyboardModifiers modifiers;
};

inline const SidewaysWheel kSidewaysWheels[] = {
    { "a touchpad's horizontal wheel", QPoint(-60, 0), QPoint(-120, 0), Qt::NoModifier },
    { "Shift and a mouse wheel", QPoint(), QPoint(0, -120), Qt::ShiftModifier },
};

/// The Flickable's contentX at its far end, margins included.
inline qreal sidewaysEnd(const QQuickItem* row)
{
    return row->property("originX").toReal() + row->property("contentWidth").toReal()
        + row->property("rightMargin").toReal() - row->width();
}

/// From its start, `row` (a Flickable) goes by `wheel` to its very end; then an upright wheel
/// leaves it there and scrolls the page around it instead, or, with no page, is taken by nothing.
inline void expectWheelTakesItToItsEnd(QmlTestHarness& qml, QQuickItem* row, const SidewaysWheel& wheel)
{
    SCOPED_TRACE(wheel.name);
    ASSERT_TRUE(row);
    QQuickItem* page = row->parentItem();
    while (page && !page->inherits("QQuickFlickable"))
        page = page->parentItem();
    const auto pageY = [&] { return page->property("contentY").toReal(); };
    if (page) {
        const qreal top = row->mapToItem(page->property("contentItem").value<QQuickItem*>(), QPointF()).y();
        const qreal last = page->property("contentHeight").toReal() - page->height();
        page->setProperty("contentY", std::clamp(top - page->height() / 3, 0.0, std::max(0.0, last)));
    }
    row->setProperty("contentX", row->property("originX").toReal() - row->property("leftMargin").toReal());
    qml.settle();
    ASSERT_GT(sidewaysEnd(row), row->property("contentX").toReal()) << "the row is wider than its room";

    EXPECT_TRUE(qml.waitFor([&] {
        qml.wheel(row, wheel.pixelDelta, wheel.angleDelta, wheel.modifiers);
        return row->property("contentX").toReal() >= sidewaysEnd(row) - 0.5;
    })) << "stopped at " << row->property("contentX").toReal() << " of " << sidewaysEnd(row);
    ASSERT_TRUE(qml.waitFor([&] { return !row->property("moving").toBool(); }));
    EXPECT_DOUBLE_EQ(row->property("contentX").toReal(), sidewaysEnd(row)) << "at the very end";

    const qreal end = row->property("contentX").toReal();
    if (!page) {
        EXPECT_FALSE(qml.wheel(row, QPoint(0, -60), QPoint(0, -120))) << "an upright wheel is the page's";
        EXPECT_EQ(row->property("contentX").toReal(), end);
        return;
    }
    // Towards whichever end of the page has room.
    const QPoint upright(0, pageY() > 0 ? 120 : -120);
    const qreal before = pageY();
    qml.wheel(row, QPoint(), upright);
    EXPECT_TRUE(qml.waitFor([&] { return pageY() != before; })) << "an upright wheel scrolls the page";
    EXPECT_EQ(row->property("contentX").toReal(), end);
}

} // namespace morvi::test
