#pragma once

// The desktop's light/dark preference, as the freedesktop settings portal says it
// (org.freedesktop.appearance color-scheme). Qt 6.4 reads only its palette, which GNOME and KDE in
// dark mode leave light for a Qt app without a platform theme; the portal is where both say it.
// The answer comes asynchronously and follows every change the desktop announces; where no portal
// answers (no desktop session, an old portal without the key) the preference stays unknown and
// the caller keeps to the palette.

#include <QDBusConnection>
#include <QObject>
#include <QVariant>

#include <optional>

class QDBusVariant;

namespace morvi {

class DesktopColorScheme final : public QObject {
    Q_OBJECT
public:
    static inline const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
    static inline const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
    static inline const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
    static inline const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
    static inline const QString colorSchemeKey = QStringLiteral("color-scheme");

    /// Asks the portal on `bus` at once and listens for its changes from then on.
    explicit DesktopColorScheme(const QDBusConnection& bus, QObject* parent = nullptr);

    /// True for "prefer dark", false for "prefer light"; nothing while no portal has answered or
    /// when the desktop states no preference.
    std::optional<bool> prefersDark() const { return m_prefersDark; }

    /// The portal's value (a uint32, possibly wrapped in variants): 1 dark, 2 light, else none.
    static std::optional<bool> fromPortalValue(const QVariant& value);

Q_SIGNALS:
    void prefersDarkChanged();

private Q_SLOTS:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void read(const QString& method);
    void apply(std::optional<bool> prefersDark);

    QDBusConnection m_bus;
    std::optional<bool> m_prefersDark;
};

} // namespace morvi
