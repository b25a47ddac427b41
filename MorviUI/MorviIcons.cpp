/*
 * Turns symbol names into paths and URLs of SVG files in the Qt resource system. Both url() and
 * has() go through resourcePath(), which checks the name's shape, swaps an alias for its target
 * and tests that the file exists. names() works the other way, from the resource directory back to
 * names.
 */
#include "MorviUI/MorviIcons.h"

#include <QDir>
#include <QFile>
#include <QHash>

namespace morvi {

namespace {

const QString kIconDir = QStringLiteral(":/qt/qml/MorviUI/icons/");

// Names that draw the same picture as another symbol in a left-to-right layout.
const QHash<QString, QString>& aliases()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("chevron.forward"), QStringLiteral("chevron.right")},
        {QStringLiteral("chevron.backward"), QStringLiteral("chevron.left")},
    };
    return table;
}

bool isPlainSymbolName(const QString& name)
{
    if (name.isEmpty() || name.size() > 80 || name.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : name) {
        // isLower() and isDigit() also accept other scripts' characters, hence the ASCII bound. A
        // slash, hyphen or capital fails the name.
        if (!(c.isLower() && c.unicode() < 128) && !(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.'))
            return false;
    }
    return true;
}

} // namespace

MorviIcons* MorviIcons::create(QQmlEngine*, QJSEngine*)
{
    return new MorviIcons;
}

QString MorviIcons::resourcePath(const QString& name)
{
    // Only symbol-shaped names reach the file system lookup: no paths, no "..".
    if (!isPlainSymbolName(name))
        return {};
    const QString file = aliases().value(name, name);
    const QString path = kIconDir + file + QStringLiteral(".svg");
    return QFile::exists(path) ? path : QString();
}

QUrl MorviIcons::url(const QString& name)
{
    const QString path = resourcePath(name);
    // The path already starts with ":/", so "qrc" in front gives "qrc:/qt/qml/...".
    return path.isEmpty() ? QUrl() : QUrl(QStringLiteral("qrc") + path);
}

bool MorviIcons::has(const QString& name)
{
    return !resourcePath(name).isEmpty();
}

QStringList MorviIcons::names()
{
    QStringList result;
    const QStringList files = QDir(kIconDir).entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name);
    for (const QString& file : files)
        result << file.chopped(4);
    // An alias is listed only if its target is: chevron.forward needs chevron.right.svg.
    for (auto it = aliases().cbegin(); it != aliases().cend(); ++it) {
        if (result.contains(it.value()))
            result << it.key();
    }
    result.sort();
    return result;
}

} // namespace morvi
