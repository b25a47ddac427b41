#pragma once

// Measures text over a picture as the reader sees it: the window is drawn once with the text
// hidden, and the text's colour is set against the lightest and the darkest pixel behind it.

#include "MorviUI/MorviColors.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace morvi::test {

/// A flat JPEG of one colour, for a picture that is as light or as dark as a picture gets.
inline QByteArray flatJpeg(const QColor& colour, QSize size = { 480, 720 })
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes;
}

/// The lowest contrast of `text`'s colour against what is drawn behind it in `window`.
inline double contrastBehind(QQuickWindow* window, QQuickItem* text, const QImage& withoutText)
{
    const QRectF box = text->mapRectToScene(QRectF(0, 0, text->width(), text->height()));
    const QColor ink = text->property("color").value<QColor>();
    const qreal scale = withoutText.width() / std::max<qreal>(1, window->width());
    const QRect pixels = QRectF(box.topLeft() * scale, box.size() * scale).toAlignedRect() & withoutText.rect();
    double worst = 21;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QColor ground = withoutText.pixelColor(x, y);
            worst = std::min(worst, MorviColors::contrastRatio(MorviColors::over(ink, ground), ground));
        }
    }
    return worst;
}

/// The lowest contrast of any of `texts` against what is behind it.
inline double worstTextContrast(QQuickWindow* window, const QList<QQuickItem*>& texts)
{
    for (QQuickItem* text : texts)
        text->setOpacity(0);
    const QImage ground = window->grabWindow();
    for (QQuickItem* text : texts)
        text->setOpacity(1);
    double worst = 21;
    for (QQuickItem* text : texts)
        worst = std::min(worst, contrastBehind(window, text, ground));
    return worst;
}

/// How well the boundary of `box` (scene coordinates) stands off what lies around it in `picture`
/// (a grab at `scale` device pixels a point): at the middle of each side, the best contrast of the
/// edge or the fill just inside against the ground just outside, and the worst of the four sides.
/// A control shows where it is when this keeps 3:1, through its edge or through its fill.
inline double boundaryContrast(const QImage& picture, qreal scale, const QRectF& box)
{
    const auto pixel = [&](QPointF point) {
        // The pixel the point falls in (not the nearest corner, which is the next pixel half the time).
        const int x = int(std::floor(point.x() * scale));
        const int y = int(std::floor(point.y() * scale));
        return picture.pixelColor(std::clamp(x, 0, picture.width() - 1), std::clamp(y, 0, picture.height() - 1));
    };
    const QPointF c = box.center();
    const struct {
        QPointF edge;
        QPointF inward;
    } sides[] = {
        { { box.left(), c.y() }, { 1, 0 } },
        { { box.right(), c.y() }, { -1, 0 } },
        { { c.x(), box.top() }, { 0, 1 } },
        { { c.x(), box.bottom() }, { 0, -1 } },
    };
    double worst = 21;
    for (const auto& side : sides) {
        const QColor ground = pixel(side.edge - side.inward * 1.5);
        double best = 1;
        for (const qreal depth : { 0.5, 1.5, 4.0 })
            best = std::max(best, MorviColors::contrastRatio(pixel(side.edge + side.inward * depth), ground));
        worst = std::min(worst, best);
    }
    return worst;
}

} // namespace morvi::test
