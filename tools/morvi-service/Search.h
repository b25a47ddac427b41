#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

// Builds the WHERE clause that a free-text query and the search filters give over the
// comics table (aliased "c"). Every value is a bound parameter.
struct ComicMatch
{
    QString where = QStringLiteral("1 = 1");
    QVariantList binds;

    // Every word of `query` must occur in the title, an author, team, tag or category, or the
    // description (case-insensitively); a query that is a short code also finds its comic.
    void addQuery(const QString& query);
    // The comic has at least one of `values` under `kind` ("category", "tag", "team", "language").
    void addAnyOf(const QString& kind, const QStringList& values);
    void addFinished(bool finished);
};

// "%text%" for LIKE ... ESCAPE '\', with the wildcards of `text` taken literally.
QString likeContaining(const QString& text);
QString likePrefix(const QString& text);
