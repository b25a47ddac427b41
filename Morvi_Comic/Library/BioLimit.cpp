/*
 * Counts and cuts text by grapheme cluster, stepping a QTextBoundaryFinder from one boundary to
 * the next; limited walks only a draft long enough to exceed the limit.
 */
#include "BioLimit.h"

#include <QTextBoundaryFinder>

namespace morvi::bio {

qsizetype characterCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString firstCharacters(const QString& text, qsizetype count)
{
    if (count <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    qsizetype position = 0;
    while ((position = finder.toNextBoundary()) != -1) {
        // With count 2 and cluster ends at 1 and 3, the second boundary yields left(3).
        if (++seen == count)
            return text.left(position);
    }
    return text;
}

QString limited(const QString& draft)
{
    // Cheap exit: fewer UTF-16 units than the limit means fewer characters as well.
    if (draft.size() <= maxCharacters)
        return draft;
    return firstCharacters(draft, maxCharacters);
}

} // namespace morvi::bio
