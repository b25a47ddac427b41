/*
 * Turns category and tag names into one list of chips, and language codes into names a reader can
 * read. A code is normalised, looked up in a fixed table and its English name is then localised;
 * the list form runs each non-blank code through the same lookup.
 */
#include "Morvi_Comic/Common/ComicMetadata.h"

#include <QHash>
#include <QtGlobal>

namespace morvi {

QList<ComicListMetadataBadgeItem> ComicListMetadataBadgeItem::items(const QStringList& categories, const QStringList& tags)
{
    QList<ComicListMetadataBadgeItem> out;
    out.reserve(categories.size() + tags.size());
    for (const QString& category : categories)
        out.append({ Kind::Category, category });
    for (const QString& tag : tags)
        out.append({ Kind::Tag, tag });
    return out;
}

size_t qHash(const ComicListMetadataBadgeItem& item, size_t seed)
{
    // Hashes both fields that operator== compares, so equal chips hash alike while a category and
    // a tag with one title stay distinct.
    return qHashMulti(seed, int(item.kind()), item.title());
}

namespace {

const QHash<QString, const char*>& languageTable()
{
    // Built once, thread-safely, on first use.
    static const QHash<QString, const char*> table {
        { QStringLiteral("en"), QT_TRANSLATE_NOOP("Morvi", "English") },
        { QStringLiteral("ja"), QT_TRANSLATE_NOOP("Morvi", "Japanese") },
        { QStringLiteral("ko"), QT_TRANSLATE_NOOP("Morvi", "Korean") },
        { QStringLiteral("zh_tw"), QT_TRANSLATE_NOOP("Morvi", "Traditional Chinese") },
        { QStringLiteral("zh_cn"), QT_TRANSLATE_NOOP("Morvi", "Simplified Chinese") },
        { QStringLiteral("other"), QT_TRANSLATE_NOOP("Morvi", "Other") },
    };
    return table;
}

} // namespace

QString comicLanguageDisplayName(const QString& code, const QLocale& locale, const StringBundle& bundle)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return {};
    // The table's keys are lower case with underscores, so "zh-TW" becomes "zh_tw" and is found.
    // The trimmed original is kept apart for the fallback below.
    const QString normalized = trimmed.toLower().replace(QLatin1Char('-'), QLatin1Char('_'));
    const auto found = languageTable().constFind(normalized);
    if (found == languageTable().cend())
        return trimmed;
    // QT_TRANSLATE_NOOP only marks the names for extraction; the translation happens here on each
    // call, so it follows the locale passed in.
    return localizedString(QString::fromLatin1(*found), locale, bundle);
}

QStringList comicLanguageDisplayNames(const QStringList& codes, const QLocale& locale, const StringBundle& bundle)
{
    QStringList out;
    for (const QString& code : codes) {
        const QString trimmed = code.trimmed();
        if (!trimmed.isEmpty())
            out.append(comicLanguageDisplayName(trimmed, locale, bundle));
    }
    return out;
}

} // namespace morvi
