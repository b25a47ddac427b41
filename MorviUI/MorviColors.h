#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QJSEngine;
class QQmlEngine;

namespace morvi {

// The app's colours. Brand colours are fixed; the platform colours come as light/dark pairs and
// resolve against the current appearance, so every binding to them follows a theme switch.
// One instance serves the whole process (every QML engine sees the same appearance).
class MorviColors : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(ThemeMode themeMode READ themeMode WRITE setThemeMode NOTIFY themeModeChanged)
    Q_PROPERTY(bool dark READ isDark NOTIFY appearanceChanged)

    // The brand colours as the screens draw them: each keeps at least 3:1 against the backgrounds
    // of the current appearance (the deep purple is lightened in dark mode, the green deepened in
    // light mode). primary() and accent() below are the brand colours themselves.
    Q_PROPERTY(QColor primary READ primaryInk NOTIFY appearanceChanged)
    Q_PROPERTY(QColor accent READ accentInk NOTIFY appearanceChanged)
    Q_PROPERTY(QColor tint READ accentInk NOTIFY appearanceChanged)
    // A label on an accent-filled button: white does not hold 3:1 on the bright green of dark mode.
    Q_PROPERTY(QColor onAccent READ onAccent NOTIFY appearanceChanged)
    Q_PROPERTY(QColor readerBackground READ readerBackground CONSTANT)
    /// The accent as drawn on a dark ground in either theme (the reader's bars).
    Q_PROPERTY(QColor accentOnDark READ accentOnDark CONSTANT)

    Q_PROPERTY(QColor background READ background NOTIFY appearanceChanged)
    Q_PROPERTY(QColor secondaryBackground READ secondaryBackground NOTIFY appearanceChanged)
    Q_PROPERTY(QColor tertiaryBackground READ tertiaryBackground NOTIFY appearanceChanged)
    Q_PROPERTY(QColor label READ label NOTIFY appearanceChanged)
    Q_PROPERTY(QColor secondaryLabel READ secondaryLabel NOTIFY appearanceChanged)
    Q_PROPERTY(QColor tertiaryLabel READ tertiaryLabel NOTIFY appearanceChanged)
    Q_PROPERTY(QColor error READ error NOTIFY appearanceChanged)
    Q_PROPERTY(QColor success READ success NOTIFY appearanceChanged)
    Q_PROPERTY(QColor systemGray5 READ systemGray5 NOTIFY appearanceChanged)
    Q_PROPERTY(QColor systemGray6 READ systemGray6 NOTIFY appearanceChanged)
    Q_PROPERTY(QColor separator READ separator NOTIFY appearanceChanged)
    Q_PROPERTY(QColor glassFill READ glassFill NOTIFY appearanceChanged)
    Q_PROPERTY(QColor glassBorder READ glassBorder NOTIFY appearanceChanged)
    Q_PROPERTY(QColor disabledFill READ disabledFill NOTIFY appearanceChanged)
    /// The edge of a text field or a field card: 3:1 against every background of the theme.
    Q_PROPERTY(QColor fieldStroke READ fieldStroke NOTIFY appearanceChanged)
    /// A field's placeholder, where it is the field's only label: 4.5:1 on every background.
    Q_PROPERTY(QColor placeholderLabel READ placeholderLabel NOTIFY appearanceChanged)
    /// The brand purple for words and small symbols (the selected tab): 4.5:1 on the backgrounds.
    Q_PROPERTY(QColor primaryText READ primaryText NOTIFY appearanceChanged)
    /// An unselected tab's title and symbol: 4.5:1 on the tab bar.
    Q_PROPERTY(QColor tabLabel READ tabLabel NOTIFY appearanceChanged)
    /// The platform's pink and orange for words and symbols (a given like or second reaction and
    /// its count, a statistic's symbol): 4.5:1 on the page and on glass over it.
    Q_PROPERTY(QColor pink READ pink NOTIFY appearanceChanged)
    Q_PROPERTY(QColor orange READ orange NOTIFY appearanceChanged)
    /// The same hues as a button's fill under white words: 4.5:1 for the white.
    Q_PROPERTY(QColor pinkFill READ pinkFill NOTIFY appearanceChanged)
    Q_PROPERTY(QColor orangeFill READ orangeFill NOTIFY appearanceChanged)
    /// The brand purple as a small badge's fill under white words: 4.5:1 for the white.
    Q_PROPERTY(QColor primaryFill READ primaryFill NOTIFY appearanceChanged)

public:
    enum class ThemeMode { System, Light, Dark };
    Q_ENUM(ThemeMode)

    // The appearance-dependent colours, by name.
    enum class Role {
        Background,
        SecondaryBackground,
        TertiaryBackground,
        Label,
        SecondaryLabel,
        TertiaryLabel,
        Error,
        Success,
        SystemGray5,
        SystemGray6,
        Separator,
        GlassFill,
        GlassBorder,
        DisabledFill,
        Primary,
        Accent,
        OnAccent,
        FieldStroke,
        PlaceholderLabel,
        PrimaryText,
        TabLabel,
        Pink,
        Orange,
        PinkFill,
        OrangeFill,
        PrimaryFill,
    };
    Q_ENUM(Role)

    static MorviColors* instance();
    static MorviColors* create(QQmlEngine*, QJSEngine*);

    // The variant of a role for one appearance, independent of the current mode.
    static QColor resolve(Role role, bool dark);

    ThemeMode themeMode() const { return m_mode; }
    void setThemeMode(ThemeMode mode);
    bool isDark() const { return m_dark; }

    // Where the system's own appearance comes from when the mode is System: MORVI_APPEARANCE=
    // dark|light when set, else the desktop's preference when one is known, else the probe. The
    // default probe reads the application palette; tests install their own.
    using SystemDarkProbe = bool (*)();
    void setSystemDarkProbe(SystemDarkProbe probe);
    /// The desktop's own light/dark preference (DesktopColorScheme); nothing leaves it to the probe.
    void setDesktopPrefersDark(std::optional<bool> dark);

    static QColor primary();
    static QColor accent();
    static QColor readerBackground();
    QColor accentOnDark() const { return resolve(Role::Accent, true); }

    QColor primaryInk() const { return resolve(Role::Primary, m_dark); }
    QColor accentInk() const { return resolve(Role::Accent, m_dark); }
    QColor onAccent() const { return resolve(Role::OnAccent, m_dark); }
    QColor background() const { return resolve(Role::Background, m_dark); }
    QColor secondaryBackground() const { return resolve(Role::SecondaryBackground, m_dark); }
    QColor tertiaryBackground() const { return resolve(Role::TertiaryBackground, m_dark); }
    QColor label() const { return resolve(Role::Label, m_dark); }
    QColor secondaryLabel() const { return resolve(Role::SecondaryLabel, m_dark); }
    QColor tertiaryLabel() const { return resolve(Role::TertiaryLabel, m_dark); }
    QColor error() const { return resolve(Role::Error, m_dark); }
    QColor success() const { return resolve(Role::Success, m_dark); }
    QColor systemGray5() const { return resolve(Role::SystemGray5, m_dark); }
    QColor systemGray6() const { return resolve(Role::SystemGray6, m_dark); }
    QColor separator() const { return resolve(Role::Separator, m_dark); }
    QColor glassFill() const { return resolve(Role::GlassFill, m_dark); }
    QColor glassBorder() const { return resolve(Role::GlassBorder, m_dark); }
    QColor disabledFill() const { return resolve(Role::DisabledFill, m_dark); }
    QColor fieldStroke() const { return resolve(Role::FieldStroke, m_dark); }
    QColor placeholderLabel() const { return resolve(Role::PlaceholderLabel, m_dark); }
    QColor primaryText() const { return resolve(Role::PrimaryText, m_dark); }
    QColor tabLabel() const { return resolve(Role::TabLabel, m_dark); }
    QColor pink() const { return resolve(Role::Pink, m_dark); }
    QColor orange() const { return resolve(Role::Orange, m_dark); }
    QColor pinkFill() const { return resolve(Role::PinkFill, m_dark); }
    QColor orangeFill() const { return resolve(Role::OrangeFill, m_dark); }
    QColor primaryFill() const { return resolve(Role::PrimaryFill, m_dark); }

    /// Text over a picture keeps at least this contrast (WCAG 2's ratio for body text).
    static constexpr double textContrast = 4.5;
    /// WCAG 2 relative luminance of a colour, its alpha ignored.
    static double luminance(const QColor& color);
    /// The contrast ratio of two opaque colours, 1 to 21.
    static double contrastRatio(const QColor& a, const QColor& b);
    /// `top` with its alpha, painted over the opaque `below`.
    static QColor over(const QColor& top, const QColor& below);
    /// The least opacity of a `scrim` laid between a picture and text drawn in `text` (alpha
    /// included) that keeps the text at textContrast over any picture, the whitest and the
    /// blackest alike; 1 when no scrim of that colour can.
    Q_INVOKABLE static double scrimOpacity(const QColor& text, const QColor& scrim);

Q_SIGNALS:
    void themeModeChanged();
    void appearanceChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit MorviColors(QObject* parent = nullptr);
    void reevaluate();
    bool systemIsDark() const;

    ThemeMode m_mode = ThemeMode::System;
    bool m_dark = false;
    SystemDarkProbe m_probe = nullptr;
    std::optional<bool> m_desktopPrefersDark;
};

} // namespace morvi
