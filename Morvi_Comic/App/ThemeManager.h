#pragma once

// The reader's choice of appearance, kept under "theme_mode". The app applies it to the whole
// window at once (MorviColors.themeMode); the profile's picker writes it.

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace morvi {

class UserDefaults;

class ThemeManager final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app creates the one ThemeManager")
    Q_PROPERTY(Mode mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(QString rawValue READ rawValue NOTIFY modeChanged)

public:
    enum class Mode { System, Light, Dark };
    Q_ENUM(Mode)

    static inline const QString defaultsKey = QStringLiteral("theme_mode");

    static QList<Mode> allCases() { return { Mode::System, Mode::Light, Mode::Dark }; }
    static QString rawValue(Mode mode);
    /// Exact, case-sensitive match of a raw value; anything else is nothing.
    static std::optional<Mode> fromRawValue(const QString& raw);

    /// Reads the stored choice once. Nothing is written back, so an unrecognised stored value stays
    /// in the store until the reader picks a mode.
    explicit ThemeManager(UserDefaults& defaults, QObject* parent = nullptr);

    Mode mode() const { return m_mode; }
    QString rawValue() const { return rawValue(m_mode); }
    /// Stores the raw value on every write; observers hear of it only when the mode changed.
    void setMode(Mode mode);

Q_SIGNALS:
    void modeChanged();

private:
    UserDefaults& m_defaults;
    Mode m_mode = Mode::System;
};

} // namespace morvi
