#include "MorviUI/GraphemeText.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>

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

} // namespace morvi
