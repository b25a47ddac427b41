#include "MorviUI/MorviColors.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlEngine>

#include <algorithm>
#include <cmath>

namespace morvi {

namespace {

QColor rgb(int r, int g, int b, double alpha = 1.0)
{
    QColor c = QColor::fromRgb(r, g, b);
    c.setAlphaF(float(alpha));
    return c;
}

// Qt 6.4 has no colour-scheme API: without a word from the desktop, the platform theme's palette
// is the best signal there is.
bool defaultSystemIsDark()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    const QPalette palette = QGuiApplication::palette();
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

} // namespace

MorviColors::MorviColors(QObject* parent)
    : QObject(parent)
    , m_probe(&defaultSystemIsDark)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    m_dark = systemIsDark();
}

MorviColors* MorviColors::instance()
{
    static MorviColors* colors = [] {
        auto* c = new MorviColors(QCoreApplication::instance());
        QQmlEngine::setObjectOwnership(c, QQmlEngine::CppOwnership);
        return c;
    }();
    return colors;
}

MorviColors* MorviColors::create(QQmlEngine*, QJSEngine*)
{
    return instance();
}

QColor MorviColors::primary()
{
    return rgb(69, 39, 160);
}

QColor MorviColors::accent()
{
    return rgb(130, 160, 39);
}

QColor MorviColors::readerBackground()
{
    return rgb(0, 0, 0);
}

QColor MorviColors::resolve(Role role, bool dark)
{
    switch (role) {
    case Role::Background:
        return dark ? rgb(0, 0, 0) : rgb(255, 255, 255);
    case Role::SecondaryBackground:
        return dark ? rgb(28, 28, 30) : rgb(242, 242, 247);
    case Role::TertiaryBackground:
        return dark ? rgb(44, 44, 46) : rgb(255, 255, 255);
    case Role::Label:
        return dark ? rgb(255, 255, 255) : rgb(0, 0, 0);
    // The platform's light secondary grey is 3.4:1 on white and 3.3:1 on the grouped grey, too
    // faint for the synopsis, dates and counts it draws: the same bluish grey, deepened to 4.8:1 on
    // the grouped grey. The dark one keeps 5.2:1 even on the raised cards.
    case Role::SecondaryLabel:
        return dark ? rgb(235, 235, 245, 0.6) : rgb(106, 106, 112);
    case Role::TertiaryLabel:
        return dark ? rgb(235, 235, 245, 0.3) : rgb(60, 60, 67, 0.3);
    // The error colour draws words (a destructive button, a menu entry, an error line): the
    // platform's light red is 3.5:1 on white and its dark red 4.1:1 on a menu, so the light one is
    // deepened and the dark one lightened, each to 4.5:1 on every ground it lies on.
    case Role::Error:
        return dark ? rgb(255, 105, 97) : rgb(215, 0, 21);
    // The light green is deepened: the platform's is 2.2:1 on white, too faint for an icon.
    case Role::Success:
        return dark ? rgb(48, 209, 88) : rgb(36, 138, 61);
    case Role::SystemGray5:
        return dark ? rgb(44, 44, 46) : rgb(229, 229, 234);
    case Role::SystemGray6:
        return dark ? rgb(28, 28, 30) : rgb(242, 242, 247);
    case Role::Separator:
        return dark ? rgb(84, 84, 88, 0.6) : rgb(60, 60, 67, 0.29);
    // The ultra-thin material without a blur: a thin veil of the background with a hairline edge.
    case Role::GlassFill:
        return dark ? rgb(37, 37, 40, 0.72) : rgb(250, 250, 252, 0.72);
    case Role::GlassBorder:
        return dark ? rgb(255, 255, 255, 0.12) : rgb(0, 0, 0, 0.08);
    // The prominent button's disabled fill (the system's tertiary fill).
    case Role::DisabledFill:
        return dark ? rgb(118, 118, 128, 0.24) : rgb(118, 118, 128, 0.12);
    // The brand purple is 2:1 on black, so dark mode takes a lighter purple that still carries
    // white text; the brand green is just under 3:1 on white, so light mode takes a deeper one, deep
    // enough for a tinted button's words on its own wash (4.8:1 on the grouped grey).
    case Role::Primary:
        return dark ? rgb(130, 100, 240) : primary();
    case Role::Accent:
        return dark ? accent() : rgb(80, 100, 22);
    case Role::OnAccent:
        return dark ? rgb(0, 0, 0) : rgb(255, 255, 255);
    // The platform draws a field's edge and placeholder in its faint separator and placeholder
    // greys (under 2:1 on white), so a field whose placeholder is its only label all but
    // vanished; the kit's own greys keep 3:1 for the edge and 4.5:1 for the words.
    case Role::FieldStroke:
        return dark ? rgb(124, 124, 130) : rgb(134, 134, 139);
    case Role::PlaceholderLabel:
        return dark ? rgb(152, 152, 159) : rgb(106, 106, 112);
    // The tab bar's words are small: the dark purple, drawn for a filled button's white label, is
    // 4.1:1 on the dark bar, so words take the same hue a little lighter (4.8:1).
    case Role::PrimaryText:
        return dark ? rgb(142, 116, 242) : primary();
    // The platform's grey for an unselected tab is 3.3:1 on the light bar, too faint for its
    // small title: the same bluish grey, deepened to 5:1. The dark one already keeps 5.9:1.
    case Role::TabLabel:
        return dark ? rgb(235, 235, 245, 0.6) : rgb(104, 104, 110);
    // The platform's pink and orange are 3.6:1 and 2.2:1 on white: words and symbols take them
    // deepened in light mode; the dark mode's own keep 4.9:1 and 8.4:1 on glass over the page.
    case Role::Pink:
        return dark ? rgb(255, 55, 95) : rgb(211, 15, 69);
    case Role::Orange:
        return dark ? rgb(255, 159, 10) : rgb(201, 52, 0);
    // White words on the platform's pink or orange keep only 3.6:1 and 2.2:1 in either theme: a
    // given reaction's fill is the deepened hue in both.
    case Role::PinkFill:
        return rgb(211, 15, 69);
    case Role::OrangeFill:
        return rgb(201, 52, 0);
    // A fill with white words on it (a filled button, a badge). The dark mode's lighter purple
    // holds white at 4.2:1 only, and the brand purple is lost on a dark card (1.4:1): this one
    // keeps white words at 4.5:1 and the fill at 3:1 on every dark ground.
    case Role::PrimaryFill:
        return dark ? rgb(123, 93, 233) : primary();
    }
    return {};
}

void MorviColors::setThemeMode(ThemeMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    Q_EMIT themeModeChanged();
    reevaluate();
}

void MorviColors::setSystemDarkProbe(SystemDarkProbe probe)
{
    m_probe = probe ? probe : &defaultSystemIsDark;
    reevaluate();
}

void MorviColors::setDesktopPrefersDark(std::optional<bool> dark)
{
    m_desktopPrefersDark = dark;
    reevaluate();
}

bool MorviColors::systemIsDark() const
{
    const QByteArray forced = qgetenv("MORVI_APPEARANCE").trimmed().toLower();
    if (forced == "dark")
        return true;
    if (forced == "light")
        return false;
    if (m_desktopPrefersDark)
        return *m_desktopPrefersDark;
    return m_probe();
}

void MorviColors::reevaluate()
{
    bool dark = false;
    switch (m_mode) {
    case ThemeMode::System:
        dark = systemIsDark();
        break;
    case ThemeMode::Light:
        dark = false;
        break;
    case ThemeMode::Dark:
        dark = true;
        break;
    }
    if (dark == m_dark)
        return;
    m_dark = dark;
    Q_EMIT appearanceChanged();
}

bool MorviColors::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange
        && m_mode == ThemeMode::System)
        reevaluate();
    return QObject::eventFilter(watched, event);
}

namespace {

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

double MorviColors::luminance(const QColor& color)
{
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

double MorviColors::contrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor MorviColors::over(const QColor& top, const QColor& below)
{
    const double a = top.alphaF();
    const auto mix = [a](double t, double b) { return float(t * a + b * (1 - a)); };
    return QColor::fromRgbF(mix(top.redF(), below.redF()), mix(top.greenF(), below.greenF()),
                            mix(top.blueF(), below.blueF()));
}

double MorviColors::scrimOpacity(const QColor& text, const QColor& scrim)
{
    const auto holds = [&](double opacity) {
        QColor layer = scrim;
        layer.setAlphaF(float(opacity));
        for (const QColor picture : { QColor(Qt::white), QColor(Qt::black) }) {
            const QColor ground = over(layer, picture);
            // A little above the goal: the screen blends in 8 bits and rounds each layer.
            if (contrastRatio(over(text, ground), ground) < textContrast + 0.2)
                return false;
        }
        return true;
    };
    if (!holds(1.0))
        return 1.0;
    // Contrast only grows with the scrim's opacity: bisect to 1/256, then round up to a step that
    // an 8-bit alpha keeps.
    double low = 0;
    double high = 1;
    while (high - low > 1.0 / 256) {
        const double mid = (low + high) / 2;
        (holds(mid) ? high : low) = mid;
    }
    return std::min(1.0, std::ceil(high * 255) / 255);
}

} // namespace morvi
