/*
 * Turns strict ISO 8601 text into UTC instants, and instants and counts into short localised text
 * through ICU. The two helpers that read service times try parse with one form and then with
 * another; parse takes the fixed-position fields, then a fraction and a zone as the form demands,
 * and gives nullopt on a mismatch. The display functions map a QLocale to an ICU locale, format,
 * and copy the result into a QString. ICU reports failure through a status value, which is checked
 * before a text is handed out.
 */
#include "Morvi_Comic/Common/DateFormats.h"

#include "MorviKit/Core/UtcTime.h"

#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

namespace morvi::iso8601 {

namespace {

/// Reads exactly `count` ASCII digits at `at`.
std::optional<int> digits(QStringView text, qsizetype at, int count)
{
    // Keeps the reads below in range, so parse can ask for fixed positions in a text of any length
    // and gets nullopt where it is too short.
    if (at + count > text.size())
        return std::nullopt;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text.at(at + i).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return value;
}

bool isAt(QStringView text, qsizetype at, char16_t c) { return at < text.size() && text.at(at).unicode() == c; }

} // namespace

// Date and time fill the first 19 characters, and `at` then walks the rest.
// "2024-05-01T12:30:45+08:00" as InternetDateTime gives 12:30:45 less 28800 seconds, so 04:30:45
// UTC.
std::optional<QDateTime> parse(QStringView text, Form form)
{
    // yyyy-MM-ddTHH:mm:ss
    const auto year = digits(text, 0, 4);
    const auto month = digits(text, 5, 2);
    const auto day = digits(text, 8, 2);
    const auto hour = digits(text, 11, 2);
    const auto minute = digits(text, 14, 2);
    const auto second = digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second || !isAt(text, 4, u'-') || !isAt(text, 7, u'-')
        || !isAt(text, 10, u'T') || !isAt(text, 13, u':') || !isAt(text, 16, u':'))
        return std::nullopt;
    const QDate date(*year, *month, *day);
    // Digits alone would let 2023-02-29 through; the date check refuses it. A leap second written
    // as 60 is refused too.
    if (!date.isValid() || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    qsizetype at = 19;

    int millisecond = 0;
    const bool withFraction = form != Form::InternetDateTime;
    if (withFraction) {
        if (!isAt(text, at, u'.'))
            return std::nullopt;
        ++at;
        const qsizetype first = at;
        while (at < text.size() && text.at(at).unicode() >= u'0' && text.at(at).unicode() <= u'9') {
            // Milliseconds are kept; further digits are read and dropped.
            if (at - first < 3)
                millisecond = millisecond * 10 + (text.at(at).unicode() - u'0');
            ++at;
        }
        const qsizetype count = at - first;
        if (count == 0)
            return std::nullopt;
        // Scales a short fraction to milliseconds: ".5" is read as 5 with a count of 1, and two
        // rounds make it 500. With three or more digits the loop does not run.
        for (qsizetype i = count; i < 3; ++i)
            millisecond *= 10;
    }

    int offsetSeconds = 0;
    // FractionNoZone skips this block, so a "Z" after its fraction is left over and refused by the
    // end-of-text check below.
    if (form != Form::FractionNoZone) {
        if (isAt(text, at, u'Z')) {
            ++at;
        } else if (isAt(text, at, u'+') || isAt(text, at, u'-')) {
            const int sign = isAt(text, at, u'-') ? -1 : 1;
            const auto offsetHours = digits(text, at + 1, 2);
            const auto offsetMinutes = digits(text, at + 4, 2);
            if (!offsetHours || !offsetMinutes || !isAt(text, at + 3, u':') || *offsetHours > 23 || *offsetMinutes > 59)
                return std::nullopt;
            // "-05:30" gives -19800. The offset is subtracted at the end, so 12:30 at that offset
            // becomes 18:00 UTC.
            offsetSeconds = sign * (*offsetHours * 3600 + *offsetMinutes * 60);
            at += 6;
        } else {
            return std::nullopt;
        }
    }
    if (at != text.size())
        return std::nullopt;

    const QDateTime local = utcDateTime(date, QTime(*hour, *minute, *second, millisecond));
    return local.addSecs(-offsetSeconds);
}

// The order of the two tries cannot change the result: one form demands a "." after the seconds,
// the other refuses it.
std::optional<QDateTime> parseInternetDateTime(QStringView text)
{
    if (auto withFraction = parse(text, Form::InternetDateTimeWithFraction))
        return withFraction;
    return parse(text, Form::InternetDateTime);
}

// A text with both a fraction and a zone matches neither form and gives nullopt.
std::optional<QDateTime> parseServiceTimestamp(QStringView text)
{
    if (auto zoneless = parse(text, Form::FractionNoZone))
        return zoneless;
    return parse(text, Form::InternetDateTime);
}

} // namespace morvi::iso8601

namespace morvi {

namespace {

// Builds a tag such as "zh-Hant-HK" from the parts the QLocale names. The C locale and an unset
// language name no real language, so they take US English, as does a tag ICU rejects.
icu::Locale icuLocale(const QLocale& locale)
{
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return icu::Locale("en_US");
    UErrorCode status = U_ZERO_ERROR;
    // The script matters for Chinese ("zh-Hant-HK"), so the full name is passed, not bcp47Name().
    QString tag = QLocale::languageToCode(locale.language());
    if (locale.script() != QLocale::AnyScript)
        tag += QLatin1Char('-') + QLocale::scriptToCode(locale.script());
    if (locale.territory() != QLocale::AnyTerritory)
        tag += QLatin1Char('-') + QLocale::territoryToCode(locale.territory());
    icu::Locale out = icu::Locale::forLanguageTag(tag.toStdString(), status);
    return U_SUCCESS(status) ? out : icu::Locale("en_US");
}

// Both sides hold UTF-16, so the buffer can be read as QChar. The length is passed because the
// buffer need not end in a zero, and QString copies the characters, so the result outlives `text`.
QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// The locale's own word for the present moment ("now", "现在").
QString presentText(const QLocale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::RelativeDateTimeFormatter formatter(icuLocale(locale), nullptr, UDAT_STYLE_SHORT,
        UDISPCTX_CAPITALIZATION_NONE, status);
    icu::UnicodeString text;
    if (U_SUCCESS(status))
        formatter.format(UDAT_DIRECTION_PLAIN, UDAT_ABSOLUTE_NOW, text, status);
    if (U_FAILURE(status))
        return {};
    return fromIcu(text);
}

} // namespace

QString relativeTimeText(const QDateTime& date, const QDateTime& now, const QLocale& locale)
{
    if (!date.isValid() || !now.isValid())
        return {};
    // A time the service stamped a little ahead of this desktop's clock is one that has just
    // passed: the two clocks disagree, nothing lies ahead. A clock further off than the service's
    // signature window could not have talked to it, so beyond that a later time is taken as one.
    const qint64 ahead = now.msecsTo(date);
    // Three minutes ahead is 180000 ms, within the 300000 allowed, and reads as now; six minutes
    // ahead goes on as a future date. A past date makes `ahead` negative and passes by.
    if (ahead >= 0 && ahead <= kClockSkewTolerance.count())
        return presentText(locale);
    const bool future = ahead > 0;
    // Calendar units are counted on the desktop's clock, as the reader lives them.
    const QDateTime from = (future ? now : date).toLocalTime();
    const QDateTime to = (future ? date : now).toLocalTime();

    int months = (to.date().year() - from.date().year()) * 12 + (to.date().month() - from.date().month());
    // The plain difference also counts a month not yet completed: 20 January to 10 March gives 2,
    // but two months on is 20 March, later than `to`, which leaves 1.
    if (months > 0 && from.addMonths(months) > to)
        --months;
    const qint64 seconds = from.secsTo(to);
    // Under a second is no span at all; as "0 sec." it would also read as "in 0 sec.".
    if (seconds == 0)
        return presentText(locale);
    const qint64 days = seconds / 86400;

    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    qint64 value = seconds;
    // Tested from the largest unit down, with remainders dropped: 1 to 31 January is 30 days but
    // no full month, so it becomes 4 weeks, and 5400 seconds become 1 hour.
    if (months >= 12) {
        unit = UDAT_REL_UNIT_YEAR;
        value = months / 12;
    } else if (months >= 1) {
        unit = UDAT_REL_UNIT_MONTH;
        value = months;
    } else if (days >= 7) {
        unit = UDAT_REL_UNIT_WEEK;
        value = days / 7;
    } else if (days >= 1) {
        unit = UDAT_REL_UNIT_DAY;
        value = days;
    } else if (seconds >= 3600) {
        unit = UDAT_REL_UNIT_HOUR;
        value = seconds / 3600;
    } else if (seconds >= 60) {
        unit = UDAT_REL_UNIT_MINUTE;
        value = seconds / 60;
    }

    UErrorCode status = U_ZERO_ERROR;
    const icu::RelativeDateTimeFormatter formatter(icuLocale(locale), nullptr, UDAT_STYLE_SHORT,
        UDISPCTX_CAPITALIZATION_NONE, status);
    icu::UnicodeString text;
    // The spans above are counted from the earlier to the later moment, so the direction is put
    // back here as the sign: -3 hours is worded as past, 2 days as still to come.
    if (U_SUCCESS(status))
        formatter.formatNumeric(double(future ? value : -value), unit, text, status);
    if (U_FAILURE(status))
        return {};
    return fromIcu(text);
}

QString compactNumberText(qint64 value, const QLocale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    const auto formatted = icu::number::NumberFormatter::withLocale(icuLocale(locale))
                               .notation(icu::number::Notation::compactShort())
                               .formatInt(value, status);
    const icu::UnicodeString text = formatted.toString(status);
    // One check covers both ICU calls, since toString leaves an earlier failure in `status`. The
    // fallback writes the number in full.
    if (U_FAILURE(status))
        return locale.toString(value);
    return fromIcu(text);
}

} // namespace morvi
