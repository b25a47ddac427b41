#pragma once

// User-perceived characters for QML, where a string's length counts UTF-16 units: an emoji with a
// modifier or a letter with a combining mark is one character here. Also the pieces of a text a
// line cannot end inside, for labels that must not split a word.

#include <QFont>
#include <QObject>
#include <QString>
#include <QStringView>
#include <QtQml/qqmlregistration.h>

namespace morvi {

class GraphemeText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit GraphemeText(QObject* parent = nullptr) : QObject(parent) { }

    /// The first character of `text`, whole; "" for an empty text.
    Q_INVOKABLE static QString first(const QString& text);
    /// Whether every piece of `text` that a line cannot end inside (a word, a hyphenated part, a
    /// Han character) fits `width` in `font` at `pixelSize`. When one does not, wrapping by words
    /// would run it past the edge: the caller keeps the text to one elided line instead.
    Q_INVOKABLE static bool fitsWithoutSplittingWords(const QString& text, QFont font, qreal pixelSize, qreal width);

    /// How many characters `text` holds.
    static qsizetype count(QStringView text);
    /// The length in UTF-16 units of the first `characters` characters of `text` (all of it when
    /// it holds fewer). Reads only as far into `text` as it must, so a huge text costs about as
    /// much as the part that is kept.
    static qsizetype prefixLength(QStringView text, qsizetype characters);
};

} // namespace morvi
