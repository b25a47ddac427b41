#include "Morvi_Comic/ComicDetail/ComicDetailRules.h"

#include "MorviKit/Records/MorCode.h"

#include <QCoreApplication>


namespace morvi::comicdetail {

namespace {

// Reads exactly `count` ASCII digits at `pos`; -1 when any is missing or not an ASCII digit.
int digitsAt(const QString& text, qsizetype pos, int count)
{
    if (pos + count > text.size())
        return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text.at(pos + i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + int(c - u'0');
    }
    return value;
}

bool charAt(const QString& text, qsizetype pos, char16_t c)
{
    return pos < text.size() && text.at(pos).unicode() == c;
}

} // namespace

std::optional<QDateTime> parseInternetDateTime(const QString& text)
{
    // YYYY-MM-DDTHH:MM:SS
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int day = digitsAt(text, 8, 2);
    const int hour = digitsAt(text, 11, 2);
    const int minute = digitsAt(text, 14, 2);
    const int second = digitsAt(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    if (!charAt(text, 4, u'-') || !charAt(text, 7, u'-') || !(charAt(text, 10, u'T') || charAt(text, 10, u't'))
        || !charAt(text, 13, u':') || !charAt(text, 16, u':'))
        return std::nullopt;

    qsizetype pos = 19;
    int millis = 0;
    if (charAt(text, pos, u'.')) {
        ++pos;
        int digits = 0;
        while (pos < text.size() && text.at(pos).unicode() >= u'0' && text.at(pos).unicode() <= u'9') {
            if (digits < 3)
                millis = millis * 10 + int(text.at(pos).unicode() - u'0');
            ++digits;
            ++pos;
        }
        if (digits == 0)
            return std::nullopt;
        for (int i = digits; i < 3; ++i)
            millis *= 10;
    }

    int offsetSeconds = 0;
    if (charAt(text, pos, u'Z') || charAt(text, pos, u'z')) {
        ++pos;
    } else if (charAt(text, pos, u'+') || charAt(text, pos, u'-')) {
        const int sign = charAt(text, pos, u'-') ? -1 : 1;
        const int offsetHours = digitsAt(text, pos + 1, 2);
        const int offsetMinutes = digitsAt(text, pos + 4, 2);
        if (offsetHours < 0 || offsetMinutes < 0 || !charAt(text, pos + 3, u':') || offsetHours > 23
            || offsetMinutes > 59)
            return std::nullopt;
        offsetSeconds = sign * (offsetHours * 3600 + offsetMinutes * 60);
        pos += 6;
    } else {
        return std::nullopt;
    }
    if (pos != text.size())
        return std::nullopt;

    const QDate date(year, month, day);
    // A leap second is read as the last second of its minute.
    const QTime time(hour, minute, second == 60 ? 59 : second, millis);
    if (!date.isValid() || !time.isValid() || second > 60)
        return std::nullopt;
    QDateTime result(date, time, Qt::OffsetFromUTC, offsetSeconds);
    if (!result.isValid())
        return std::nullopt;
    return result.toUTC();
}

std::optional<ReadingProgressStore::Progress> chooseReadingProgress(
    const std::optional<ReadingProgressStore::Progress>& device, const std::optional<UserState>& userState)
{
    if (!userState || !userState->readingHistorySummary)
        return device;
    const ReadingHistorySummary& summary = *userState->readingHistorySummary;
    const std::optional<QDateTime> readAt = parseInternetDateTime(summary.lastReadAt);
    const ReadingProgressStore::Progress server { summary.comicId, summary.episodeId, summary.episodeOrder,
        summary.episodeTitle, summary.pageIndex, summary.totalPages,
        readAt ? ReadingProgressStore::timestampFrom(*readAt) : distantPastTimestamp };
    if (!device)
        return server;
    return device->timestamp > server.timestamp ? device : std::optional(server);
}

namespace {

// White space and line breaks, as the page trims names and codes.
QString trimmedName(const QString& text)
{
    return text.trimmed();
}

} // namespace

QString categoryLine(const QList<QString>& categories)
{
    QStringList kept;
    for (const QString& category : categories) {
        const QString name = trimmedName(category);
        if (name.isEmpty())
            continue;
        kept.append(name);
        if (kept.size() == 5)
            break;
    }
    return kept.join(QStringLiteral(" · "));
}

QString metaDateText(const std::optional<QString>& updatedAt, const std::optional<QString>& createdAt)
{
    const std::optional<QString>& raw = updatedAt ? updatedAt : createdAt;
    if (!raw)
        return {};
    if (const auto parsed = parseInternetDateTime(*raw))
        return parsed->toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
    return raw->left(10);
}

QVariantList comicDetailTagItems(const QList<QString>& tags)
{
    QVariantList items;
    for (const QString& tag : tags) {
        const QString title = trimmedName(tag);
        if (!title.isEmpty())
            items.append(QVariantMap { { QStringLiteral("kind"), QStringLiteral("tag") }, { QStringLiteral("title"), title } });
    }
    return items;
}

QStringList comicLanguageDisplayNames(const QList<QString>& codes)
{
    struct Known {
        const char16_t* code;
        const char* name;
    };
    static const Known known[] = {
        { u"en", QT_TRANSLATE_NOOP("Morvi", "English") },
        { u"ja", QT_TRANSLATE_NOOP("Morvi", "Japanese") },
        { u"ko", QT_TRANSLATE_NOOP("Morvi", "Korean") },
        { u"zh_tw", QT_TRANSLATE_NOOP("Morvi", "Traditional Chinese") },
        { u"zh_cn", QT_TRANSLATE_NOOP("Morvi", "Simplified Chinese") },
        { u"other", QT_TRANSLATE_NOOP("Morvi", "Other") },
    };
    QStringList names;
    for (const QString& raw : codes) {
        const QString code = trimmedName(raw);
        if (code.isEmpty())
            continue;
        const QString key = code.toLower().replace(u'-', u'_');
        QString name = code;
        for (const Known& k : known) {
            if (key == QStringView(k.code)) {
                name = QCoreApplication::translate("Morvi", k.name);
                break;
            }
        }
        names.append(name);
    }
    return names;
}

QString shareReference(const Comic& comic)
{
    return comic.publicComicReference();
}

QVariantMap readerArguments(const QString& episodeId, const QList<Episode>& loaded, const UserDefaults& defaults)
{
    qint64 pages = 0;
    for (const Episode& episode : loaded) {
        if (episode.id == episodeId) {
            pages = episode.pagesCount;
            break;
        }
    }
    const auto choice = [&](const char* key, const char* second, const char* first) {
        const auto stored = defaults.string(QString::fromLatin1(key));
        return stored == QString::fromLatin1(second) ? QString::fromLatin1(second) : QString::fromLatin1(first);
    };
    return {
        { QStringLiteral("episodeId"), episodeId },
        { QStringLiteral("totalPages"), pages },
        { QStringLiteral("readingMode"), choice("morvi_reader_mode", "horizontal", "vertical") },
        { QStringLiteral("imageQuality"), choice("morvi_image_quality", "hd", "standard") },
        { QStringLiteral("readingDirection"),
            choice("morvi_horizontal_reading_direction", "rightToLeft", "leftToRight") },
    };
}

} // namespace morvi::comicdetail
