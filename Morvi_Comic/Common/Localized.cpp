/*
 * Gives QML the shared text, number, time and metadata helpers, passing the app's current locale
 * at each call. Compact counts use their helper's own default locale instead. A language change
 * raises the revision, which makes bindings that read it call again.
 */
#include "Morvi_Comic/Common/Localized.h"

#include "Morvi_Comic/Common/CommentCellRules.h"
#include "Morvi_Comic/Common/DateFormats.h"
#include "Morvi_Comic/Common/ErrorText.h"
#include "Morvi_Comic/Common/TextFormat.h"

#include <cmath>

namespace morvi {

Localized::Localized(QObject* parent)
    : QObject(parent)
    , m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
    // Naming `this` as context ends the connection with the object, so the lambda cannot run on a
    // deleted one.
    connect(LanguageChangeNotifier::instance(), &LanguageChangeNotifier::languageChanged, this, [this] {
        ++m_revision;
        Q_EMIT revisionChanged();
    });
}

void Localized::setClock(Clock clock)
{
    // Calling an empty std::function throws, so an empty clock restores the real one.
    m_clock = clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); });
}

QString Localized::string(const QString& key) const
{
    return localizedString(key, QLocale());
}

QString Localized::format(const QString& key, const QVariantList& arguments) const
{
    return formatText(localizedString(key, QLocale()), arguments, QLocale());
}

QString Localized::compactNumber(double value) const
{
    if (!std::isfinite(value))
        return {};
    // The clamp stays inside the qint64 range, about 9.22e18, because rounding a larger double has
    // no defined result.
    return compactNumberText(qint64(std::llround(std::clamp(value, -9.0e18, 9.0e18))));
}

QString Localized::relativeTime(const QString& timestamp) const
{
    const std::optional<QDateTime> date = iso8601::parseServiceTimestamp(timestamp);
    return date ? relativeTimeText(*date, m_clock(), QLocale()) : QString();
}

QString Localized::commentTime(const QString& timestamp) const
{
    return commentTimeText(timestamp, m_clock(), QLocale());
}

QString Localized::languageName(const QString& code) const
{
    return comicLanguageDisplayName(code, QLocale());
}

QStringList Localized::languageNames(const QStringList& codes) const
{
    return comicLanguageDisplayNames(codes, QLocale());
}

QVariantList Localized::badgeItems(const QStringList& categories, const QStringList& tags) const
{
    QVariantList out;
    // Each item is wrapped in a QVariant so that QML can take the list.
    for (const ComicListMetadataBadgeItem& item : ComicListMetadataBadgeItem::items(categories, tags))
        out.append(QVariant::fromValue(item));
    return out;
}

} // namespace morvi
