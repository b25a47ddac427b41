#include "MorviUI/GraphemeText.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace morvi {

QString GraphemeText::first(const QString& text)
{
    if (text.isEmpty())
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    return text.left(end > 0 ? end : text.size());
}

bool GraphemeText::fitsWithoutSplittingWords(const QString& text, QFont font, qreal pixelSize, qreal width)
{
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    const QFontMetricsF metrics(font);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        // Spaces at a line's end hang past it and take no room.
        if (metrics.horizontalAdvance(text.mid(start, finder.position() - start).trimmed()) > width + 0.5)
            return false;
        start = finder.position();
    }
    return true;
}

qsizetype GraphemeText::count(QStringView text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype characters = 0;
    while (finder.toNextBoundary() != -1)
        ++characters;
    return characters;
}

qsizetype GraphemeText::prefixLength(QStringView text, qsizetype characters)
{
    if (characters <= 0)
        return 0;
    // Fewer units than characters wanted: fewer characters too.
    if (text.size() <= characters)
        return text.size();
    // The boundaries are found in a leading window that grows until it holds the wanted
    // characters with at least one unit after them: a boundary followed by a unit of the window
    // is one of the whole text too, since what decides it lies before it or is that unit.
    qsizetype window = std::min(text.size(), characters * 4 + 8);
    for (;;) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), window);
        qsizetype seen = 0;
        qsizetype position = 0;
        while ((position = finder.toNextBoundary()) != -1) {
            if (++seen == characters)
                break;
        }
        if (window == text.size())
            return seen == characters ? position : text.size();
        if (seen == characters && position < window)
            return position;
        window = std::min(text.size(), window * 4);
    }
}

} // namespace morvi
