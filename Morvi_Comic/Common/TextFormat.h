#pragma once

// Filling a catalogue text with values without ever treating a value as a format. One pass over
// the format: every placeholder takes its value and nothing inserted is looked at again (chained
// QString::arg would read a "%1" inside a title as a placeholder).
//
// Placeholders: "%lld" / "%ld" / "%d" / "%@" take the next value in order; "%2$lld", "%1$@" take
// the numbered value; Qt's "%1" … "%99" the numbered value too; "%%" is "%". Integers are written
// for the given locale (its digits, no grouping, as a C format would); a placeholder without a
// value stays as written.

#include <QLocale>
#include <QString>
#include <QVariant>

#include <variant>

namespace morvi {

using FormatArgument = std::variant<qint64, QString>;

QString formatText(const QString& format, const QList<FormatArgument>& arguments, const QLocale& locale = QLocale());

/// The same for values from QML: whole numbers as integers, everything else as its text.
QString formatText(const QString& format, const QVariantList& arguments, const QLocale& locale = QLocale());

} // namespace morvi
