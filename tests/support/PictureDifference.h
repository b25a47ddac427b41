#pragma once

// How far two pictures of one size are apart, pixel for pixel: for checks that a picture shown
// is the source's own (not smeared, not another's), within a JPEG's rounding.

#include <QImage>

#include <algorithm>
#include <cstdlib>

namespace morvi::test {

/// The share of the pixels of `a` that differ from those of `b` by more than a JPEG's rounding,
/// in any channel: the edges of lettering and panel borders a smear blurs.
inline double differingShare(const QImage& a, const QImage& b)
{
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            differing += std::max({ std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)) }) > 16;
        }
    }
    return double(differing) / (double(a.width()) * a.height());
}

/// The mean difference, per channel, between `a` and `b`.
inline double meanDifference(const QImage& a, const QImage& b)
{
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    return double(sum) / (3.0 * a.width() * a.height());
}

} // namespace morvi::test
