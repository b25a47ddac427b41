/*
 * Fills placeholders in a format text in a single left-to-right pass, copying everything else
 * through. The QVariantList overload first turns each value into an integer or a string, then
 * calls the main overload, which finds placeholders with conversionEnd and writes values with
 * written. Numbered placeholders pick their value directly, while unnumbered ones share a running
 * counter.
 */
#include "Morvi_Comic/Common/TextFormat.h"

#include <cmath>

namespace morvi {

namespace {

QString written(const FormatArgument& argument, const QLocale& locale)
{
    // Only the grouping is switched off, on a copy of the locale: 1234567 has no separators but
    // keeps the locale's digits and sign.
    if (const qint64* number = std::get_if<qint64>(&argument)) {
        QLocale plain = locale;
        plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
        return plain.toString(*number);
    }
    return std::get<QString>(argument);
}

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

/// Reads a C conversion after its '%' (and position, if any) at `i`: length modifiers then one
/// of d i u @ s; returns the index after it, or -1 when it is not one.
qsizetype conversionEnd(const QString& format, qsizetype i)
{
    // Skips any run of length modifiers, so for "lld" both l's are passed and the index after the
    // d is returned.
    while (i < format.size() && (format.at(i) == QLatin1Char('l') || format.at(i) == QLatin1Char('q')
               || format.at(i) == QLatin1Char('h') || format.at(i) == QLatin1Char('z')))
        ++i;
    if (i >= format.size())
        return -1;
    const QChar c = format.at(i);
    if (c == QLatin1Char('d') || c == QLatin1Char('i') || c == QLatin1Char('u') || c == QLatin1Char('@')
        || c == QLatin1Char('s'))
        return i + 1;
    return -1;
}

} // namespace

QString formatText(const QString& format, const QList<FormatArgument>& arguments, const QLocale& locale)
{
    QString out;
    out.reserve(format.size());
    qsizetype nextInOrder = 0;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        // A '%' that ends the text is plain text; this test also keeps the look at i + 1 below
        // within range.
        if (c != QLatin1Char('%') || i + 1 >= format.size()) {
            out += c;
            ++i;
            continue;
        }
        if (format.at(i + 1) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            i += 2;
            continue;
        }
        qsizetype j = i + 1;
        qsizetype position = -1;
        qsizetype end = -1;
        // A position cannot start with 0, so "%05d" goes to the other branch, finds no conversion
        // at the 0 and stays as written.
        if (isDigit(format.at(j)) && format.at(j) != QLatin1Char('0')) {
            qsizetype number = 0;
            // Stops once the number reaches 100, so it cannot overflow: "%1234" reads 123 and
            // leaves the 4 as following text.
            while (j < format.size() && isDigit(format.at(j)) && number < 100)
                number = number * 10 + format.at(j++).digitValue();
            if (j < format.size() && format.at(j) == QLatin1Char('$')) {
                end = conversionEnd(format, j + 1); // "%2$lld"
            } else {
                end = j; // Qt's "%2"
            }
            if (end >= 0)
                position = number - 1;
        } else {
            end = conversionEnd(format, j);
            // Only unnumbered placeholders advance this counter: in "%2$@ %@" the second one takes
            // the first value.
            if (end >= 0)
                position = nextInOrder++;
        }
        // When nothing readable follows, only the '%' is copied and scanning resumes right after
        // it. A readable placeholder without a value is copied whole: "%3" with two arguments
        // stays "%3".
        if (end < 0 || position < 0 || position >= arguments.size()) {
            // Not a placeholder, or no value for it: kept as written.
            const qsizetype keep = end < 0 ? i + 1 : end;
            out += QStringView(format).mid(i, keep - i);
            i = keep;
            continue;
        }
        out += written(arguments.at(position), locale);
        i = end;
    }
    return out;
}

QString formatText(const QString& format, const QVariantList& arguments, const QLocale& locale)
{
    QList<FormatArgument> values;
    values.reserve(arguments.size());
    for (const QVariant& argument : arguments) {
        const int type = argument.typeId();
        const bool integral = type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt
            || type == QMetaType::ULongLong || type == QMetaType::Long || type == QMetaType::Short;
        if (integral) {
            values.append(argument.toLongLong());
        } else if (type == QMetaType::Double || type == QMetaType::Float) {
            // QML hands every number over as a double.
            const double value = argument.toDouble();
            // Below 9.0e15 a double still holds every whole number exactly and fits a qint64, so
            // the cast loses nothing: 3.0 becomes 3, while 2.5 is written as locale text. NaN and
            // infinities fail the first test.
            if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 9.0e15)
                values.append(qint64(value));
            else
                values.append(QLocale(locale).toString(value));
        } else {
            values.append(argument.toString());
        }
    }
    return formatText(format, values, locale);
}

} // namespace morvi
