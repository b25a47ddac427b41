/*
 * Turns search text and filters into SQL conditions with bound values. Each ComicMatch method
 * appends an AND clause to `where` and its values to `binds` in the same order, so calls can come
 * in any order and each can only narrow the result.
 */
#include "Search.h"

#include "Records.h"

namespace {

// A single pass, so added backslashes are not escaped again: 5%_a becomes 5\%\_a.
QString escapeLike(const QString& text)
{
    QString out;
    for (QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

} // namespace

QString likeContaining(const QString& text)
{
    return QLatin1Char('%') + escapeLike(text) + QLatin1Char('%');
}

QString likePrefix(const QString& text)
{
    return escapeLike(text) + QLatin1Char('%');
}

void ComicMatch::addQuery(const QString& query)
{
    const QStringList words = query.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A blank query adds no condition.
    if (words.isEmpty())
        return;
    QStringList all;
    QVariantList allBinds;
    for (const QString& word : words) {
        // Bound three times per word, so "red moon" gives six binds; the words may match in
        // different columns.
        const QString pattern = likeContaining(word);
        all << QStringLiteral("(c.title LIKE ? ESCAPE '\\' OR c.description LIKE ? ESCAPE '\\'"
                              " OR EXISTS (SELECT 1 FROM comic_values v WHERE v.comic_id = c.id"
                              " AND v.kind IN ('author', 'team', 'tag', 'category') AND v.value LIKE ? ESCAPE '\\'))");
        allBinds << pattern << pattern << pattern;
    }
    QString clause = QLatin1Char('(') + all.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    // The whole query is tried as a code, not each word. Its placeholder comes last, and so does
    // its bind.
    if (const auto code = records::normalizeMorCode(query)) {
        clause = QStringLiteral("(%1 OR c.mor_code_key = ?)").arg(clause);
        allBinds << *code;
    }
    where += QStringLiteral(" AND ") + clause;
    binds += allBinds;
}

void ComicMatch::addAnyOf(const QString& kind, const QStringList& values)
{
    QStringList wanted;
    for (const QString& value : values)
        if (!value.isEmpty())
            wanted << value;
    // An empty list means no filter, not "match nothing".
    if (wanted.isEmpty())
        return;
    QStringList marks;
    for (qsizetype i = 0; i < wanted.size(); ++i)
        marks << QStringLiteral("?");
    where += QStringLiteral(" AND EXISTS (SELECT 1 FROM comic_values v WHERE v.comic_id = c.id AND v.kind = ? AND v.value IN (%1))")
                 .arg(marks.join(QStringLiteral(", ")));
    // The kind's placeholder precedes the value list.
    binds << kind;
    for (const QString& value : wanted)
        binds << value;
}

void ComicMatch::addFinished(bool finished)
{
    where += QStringLiteral(" AND c.finished = ?");
    binds << (finished ? 1 : 0);
}
