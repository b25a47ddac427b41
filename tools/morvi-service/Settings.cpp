/*
 * Converts the two mode enums to and from their external words. Parsing is exact and
 * case-sensitive, and gives nullopt for other text, the empty string included, so the caller
 * decides how to report it. Each name function returns a word its parser accepts, so an enumerator
 * survives the round trip.
 */
#include "Settings.h"

std::optional<AppUpdateMode> appUpdateModeFromString(const QString& text)
{
    if (text == QLatin1String("none"))
        return AppUpdateMode::None;
    if (text == QLatin1String("optional"))
        return AppUpdateMode::Optional;
    if (text == QLatin1String("force"))
        return AppUpdateMode::Force;
    return std::nullopt;
}

QString appUpdateModeName(AppUpdateMode mode)
{
    switch (mode) {
    case AppUpdateMode::Optional:
        return QStringLiteral("optional");
    case AppUpdateMode::Force:
        return QStringLiteral("force");
    case AppUpdateMode::None:
        break;
    }
    // None ends up here together with values outside the enum; having no default label lets the
    // compiler warn about an enumerator left out.
    return QStringLiteral("none");
}

std::optional<CountAsText> countAsTextFromString(const QString& text)
{
    if (text == QLatin1String("alternate"))
        return CountAsText::Alternate;
    if (text == QLatin1String("always"))
        return CountAsText::Always;
    if (text == QLatin1String("never"))
        return CountAsText::Never;
    return std::nullopt;
}

QString countAsTextName(CountAsText mode)
{
    switch (mode) {
    case CountAsText::Always:
        return QStringLiteral("always");
    case CountAsText::Never:
        return QStringLiteral("never");
    case CountAsText::Alternate:
        break;
    }
    return QStringLiteral("alternate");
}
