/*
 * Converts the appearance mode to stored text and back, saving each choice before observers hear
 * of it.
 */
#include "Morvi_Comic/App/ThemeManager.h"

#include "MorviKit/Core/UserDefaults.h"

namespace morvi {

QString ThemeManager::rawValue(Mode mode)
{
    switch (mode) {
    case Mode::System: return QStringLiteral("system");
    case Mode::Light: return QStringLiteral("light");
    case Mode::Dark: return QStringLiteral("dark");
    }
    return QStringLiteral("system");
}

std::optional<ThemeManager::Mode> ThemeManager::fromRawValue(const QString& raw)
{
    // Searching through rawValue keeps both directions in step; a mode missing from allCases would
    // never be read back.
    for (const Mode mode : allCases()) {
        if (rawValue(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

ThemeManager::ThemeManager(UserDefaults& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_mode(fromRawValue(defaults.string(defaultsKey).value_or(QStringLiteral("system"))).value_or(Mode::System))
{
}

void ThemeManager::setMode(Mode mode)
{
    const bool changed = mode != m_mode;
    m_mode = mode;
    // Needed even when unchanged: a stored "sepia" loads as System, and picking System then
    // replaces it without a signal.
    m_defaults.setValue(defaultsKey, rawValue(mode));
    if (changed)
        Q_EMIT modeChanged();
}

} // namespace morvi
