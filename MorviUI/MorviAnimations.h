#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace morvi {

// One named animation as QML animations take it: a duration in milliseconds and an easing curve.
// A spring (response, damping fraction) becomes its step response drawn as a Bézier curve over the
// time the motion takes to settle, so NumberAnimation { duration: a.duration; easing: a.easing }
// moves the way the spring would.
class MorviAnimation
{
    Q_GADGET
    QML_VALUE_TYPE(morviAnimation)
    Q_PROPERTY(int duration MEMBER duration CONSTANT)
    Q_PROPERTY(QEasingCurve easing MEMBER easing CONSTANT)
    Q_PROPERTY(bool spring MEMBER spring CONSTANT)
    Q_PROPERTY(double response MEMBER response CONSTANT)
    Q_PROPERTY(double dampingFraction MEMBER dampingFraction CONSTANT)

public:
    int duration = 0;
    QEasingCurve easing;
    bool spring = false;
    double response = 0;
    double dampingFraction = 0;

    // A spring's position at time t (seconds) moving from 0 to 1 from rest.
    static double springPosition(double response, double dampingFraction, double t);
    static MorviAnimation makeSpring(double response, double dampingFraction);
    static MorviAnimation makeEaseInOut(double seconds);

    // Qt 6.4's Bézier easing holds at most this many segments (it writes past its buffers beyond).
    static constexpr int kMaxBezierSegments = 10;

    friend bool operator==(const MorviAnimation&, const MorviAnimation&) = default;
};

class MorviAnimations : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(morvi::MorviAnimation spring READ spring CONSTANT)
    Q_PROPERTY(morvi::MorviAnimation quickSpring READ quickSpring CONSTANT)
    Q_PROPERTY(morvi::MorviAnimation gentleFade READ gentleFade CONSTANT)
    Q_PROPERTY(morvi::MorviAnimation pageFlip READ pageFlip CONSTANT)
    Q_PROPERTY(morvi::MorviAnimation controlsFade READ controlsFade CONSTANT)

public:
    static MorviAnimations* create(QQmlEngine*, QJSEngine*);

    static MorviAnimation spring();
    static MorviAnimation quickSpring();
    static MorviAnimation gentleFade();
    static MorviAnimation pageFlip();
    static MorviAnimation controlsFade();

    // Any other spring a screen names (for instance a card's press feedback).
    Q_INVOKABLE static morvi::MorviAnimation makeSpring(double response, double dampingFraction);

private:
    explicit MorviAnimations(QObject* parent = nullptr) : QObject(parent) {}
};

} // namespace morvi
