#include "MorviUI/GraphemeText.h"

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

} // namespace morvi
