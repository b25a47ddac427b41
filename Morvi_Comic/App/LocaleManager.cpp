/*
 * Turns the stored language choice into the locale the interface uses and the name of a string
 * catalogue. The constructor reads the choice once; afterwards m_locale answers every query and
 * setLocale() writes changes through to the defaults. Under System, effectiveLocale() asks the
 * locale source again on each call.
 */
#include "Morvi_Comic/App/LocaleManager.h"

#include "MorviKit/Core/UserDefaults.h"

namespace morvi {

QString LocaleManager::rawValue(AppLocale locale)
{
    switch (locale) {
    case AppLocale::System: return QStringLiteral("system");
    case AppLocale::En: return QStringLiteral("en");
    case AppLocale::ZhHans: return QStringLiteral("zh-Hans");
    case AppLocale::ZhHant: return QStringLiteral("zh-Hant");
    }
    return QStringLiteral("system");
}

std::optional<LocaleManager::AppLocale> LocaleManager::fromRawValue(const QString& raw)
{
    // Searching through rawValue() keeps both directions in step, but a choice left out of
    // allCases() would read back as System at the next start.
    for (const AppLocale locale : allCases()) {
        if (rawValue(locale) == raw)
            return locale;
    }
    return std::nullopt;
}

// An absent value and an unrecognised one, such as "EN", both become System, and the stored text
// stays until setLocale() runs.
LocaleManager::LocaleManager(UserDefaults& defaults, SystemLocale systemLocale, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_systemLocale(systemLocale ? std::move(systemLocale) : SystemLocale([] { return QLocale::system(); }))
    , m_locale(fromRawValue(defaults.string(defaultsKey).value_or(QStringLiteral("system"))).value_or(AppLocale::System))
{
}

void LocaleManager::setLocale(AppLocale locale)
{
    // Compared before the assignment makes them equal; the signal goes last, so slots read the new
    // choice.
    const bool changed = locale != m_locale;
    m_locale = locale;
    m_defaults.setValue(defaultsKey, rawValue(locale));
    if (changed)
        Q_EMIT localeChanged();
}

QLocale LocaleManager::effectiveLocale() const
{
    switch (m_locale) {
    case AppLocale::System: return m_systemLocale();
    case AppLocale::En: return QLocale(QLocale::English);
    case AppLocale::ZhHans: return QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::AnyTerritory);
    case AppLocale::ZhHant: return QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::AnyTerritory);
    }
    return m_systemLocale();
}

QString LocaleManager::catalogueLanguage(const QLocale& locale)
{
    if (locale.language() != QLocale::Chinese)
        return QStringLiteral("en");
    // Desktop locale names rarely spell the script ("zh_TW"); Qt fills in the likely one.
    return locale.script() == QLocale::TraditionalHanScript ? QStringLiteral("zh_Hant") : QStringLiteral("zh_Hans");
}

} // namespace morvi
