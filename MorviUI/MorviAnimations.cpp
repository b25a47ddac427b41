/*
 * Turns a spring into a duration and an easing curve that a QML animation can play. shapeOf bounds
 * the inputs, settleTime fixes the length, and springPosition and velocity supply the points and
 * slopes that makeSpring joins into Bézier segments. The named presets each keep one result in a
 * function static, so it is computed once and then copied out.
 */
#include "MorviUI/MorviAnimations.h"

#include <QPointF>
#include <QtMath>
#include <cmath>

namespace morvi {

namespace {

// The motion counts as settled once it stays within 0.1 % of its target.
constexpr double kSettleTolerance = 0.001;

struct SpringShape {
    double omega0;  // undamped angular frequency
    double zeta;    // damping fraction
};

SpringShape shapeOf(double response, double dampingFraction)
{
    // A zero or negative response would make the frequency infinite or negative, so it becomes
    // 0.001 s; the damping floor of 0.01 keeps the decay above zero in settleTime.
    const double r = response > 0 ? response : 0.001;
    return {2.0 * M_PI / r, qBound(0.01, dampingFraction, 10.0)};
}

double velocity(const SpringShape& s, double t)
{
    // Derivative of the step response.
    if (s.zeta < 1.0) {
        const double wd = s.omega0 * std::sqrt(1.0 - s.zeta * s.zeta);
        return std::exp(-s.zeta * s.omega0 * t) * (s.omega0 * s.omega0 / wd) * std::sin(wd * t);
    }
    // Critical damping needs its own formula: wd above and r1 - r2 below would both be zero here
    // and divide by zero.
    if (s.zeta == 1.0)
        return s.omega0 * s.omega0 * t * std::exp(-s.omega0 * t);
    const double root = std::sqrt(s.zeta * s.zeta - 1.0);
    const double r1 = -s.omega0 * (s.zeta - root);
    const double r2 = -s.omega0 * (s.zeta + root);
    return (r1 * r2 / (r1 - r2)) * (std::exp(r1 * t) - std::exp(r2 * t));
}

double settleTime(const SpringShape& s)
{
    // The slowest exponential sets the time: the oscillation's envelope below 1, the root nearer
    // zero otherwise.
    const double decay = s.zeta < 1.0 ? s.zeta * s.omega0 : s.omega0 * (s.zeta - std::sqrt(s.zeta * s.zeta - 1.0));
    return std::log(1.0 / kSettleTolerance) / decay;
}

} // namespace

double MorviAnimation::springPosition(double response, double dampingFraction, double t)
{
    const SpringShape s = shapeOf(response, dampingFraction);
    if (t <= 0)
        return 0;
    if (s.zeta < 1.0) {
        const double wd = s.omega0 * std::sqrt(1.0 - s.zeta * s.zeta);
        return 1.0 - std::exp(-s.zeta * s.omega0 * t) * (std::cos(wd * t) + (s.zeta * s.omega0 / wd) * std::sin(wd * t));
    }
    if (s.zeta == 1.0)
        return 1.0 - std::exp(-s.omega0 * t) * (1.0 + s.omega0 * t);
    const double root = std::sqrt(s.zeta * s.zeta - 1.0);
    const double r1 = -s.omega0 * (s.zeta - root);
    const double r2 = -s.omega0 * (s.zeta + root);
    return 1.0 - (r2 * std::exp(r1 * t) - r1 * std::exp(r2 * t)) / (r2 - r1);
}

MorviAnimation MorviAnimation::makeSpring(double response, double dampingFraction)
{
    const SpringShape s = shapeOf(response, dampingFraction);
    const double total = settleTime(s);

    // Piecewise cubic Hermite segments through the exact response, written as Bézier segments:
    // with control points at thirds of each time step the curve's x stays linear in time. The
    // few segments there may be are spent where the motion bends most, near the start.
    const int kSegments = kMaxBezierSegments;
    // The power packs knots near the start: with ten segments the first covers 2.5 % of the time,
    // the last about 15.5 %.
    auto knot = [&](int i) { return total * std::pow(double(i) / kSegments, 1.6); };
    QEasingCurve curve(QEasingCurve::BezierSpline);
    for (int i = 0; i < kSegments; ++i) {
        const double t0 = knot(i);
        const double t1 = knot(i + 1);
        const double dt = t1 - t0;
        const double y0 = springPosition(response, dampingFraction, t0);
        // The last knot is pinned to 1 with no velocity, because the exponential has not quite
        // reached the target by then and the animation must end on it.
        const double y1 = i + 1 == kSegments ? 1.0 : springPosition(response, dampingFraction, t1);
        const double v0 = velocity(s, t0);
        const double v1 = i + 1 == kSegments ? 0.0 : velocity(s, t1);
        const double x0 = t0 / total;
        const double x1 = t1 / total;
        const double dx = x1 - x0;
        // Slopes are per second, hence dt in y, while x is a share of the total. Neighbouring
        // segments use the same velocity at their shared knot, so the speed doesn't jump there.
        curve.addCubicBezierSegment(QPointF(x0 + dx / 3.0, y0 + v0 * dt / 3.0),
                                    QPointF(x1 - dx / 3.0, y1 - v1 * dt / 3.0), QPointF(x1, y1));
    }

    MorviAnimation animation;
    animation.duration = qRound(total * 1000.0);
    animation.easing = curve;
    animation.spring = true;
    // Kept as given, not as shapeOf bounded them.
    animation.response = response;
    animation.dampingFraction = dampingFraction;
    return animation;
}

MorviAnimation MorviAnimation::makeEaseInOut(double seconds)
{
    MorviAnimation animation;
    animation.duration = qRound(seconds * 1000.0);
    // The platform's ease-in-out: the cubic Bézier (0.42, 0) (0.58, 1).
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    animation.easing = curve;
    return animation;
}

MorviAnimations* MorviAnimations::create(QQmlEngine*, QJSEngine*)
{
    // The QML engine owns the object it gets here.
    return new MorviAnimations;
}

MorviAnimation MorviAnimations::spring()
{
    // Omega0 is 2π / 0.35 = 17.95 and the decay 0.86 × 17.95 = 15.44, so ln(1000) / 15.44 gives
    // about 447 ms.
    static const MorviAnimation a = MorviAnimation::makeSpring(0.35, 0.86);
    return a;
}

MorviAnimation MorviAnimations::quickSpring()
{
    static const MorviAnimation a = MorviAnimation::makeSpring(0.25, 0.8);
    return a;
}

MorviAnimation MorviAnimations::gentleFade()
{
    static const MorviAnimation a = MorviAnimation::makeEaseInOut(0.25);
    return a;
}

MorviAnimation MorviAnimations::pageFlip()
{
    static const MorviAnimation a = MorviAnimation::makeSpring(0.35, 0.86);
    return a;
}

MorviAnimation MorviAnimations::controlsFade()
{
    static const MorviAnimation a = MorviAnimation::makeEaseInOut(0.25);
    return a;
}

MorviAnimation MorviAnimations::makeSpring(double response, double dampingFraction)
{
    // Nothing is cached here: each call computes the whole curve again.
    return MorviAnimation::makeSpring(response, dampingFraction);
}

} // namespace morvi
