#pragma once

// The lists of whole comics: the latest updates and the user's recommendations (both opened from
// the home feed), a caller's own list (the comic page's similar comics) and the comics of one
// author, translation team or tag.

#include "Morvi_Comic/ComicLists/ComicRowsModel.h"

#include <QtQml/qqmlregistration.h>

namespace morvi {

// The base is named with its namespace: Qt 6.4's QML type registrar does not resolve a base class
// name inside a namespace, and QML's tools would not see the inherited properties.
/// All comics, most recently updated first. A refresh keeps the rows until the new first page.
class LatestComicsListModel : public morvi::ComicRowsModel {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit LatestComicsListModel(QObject* parent = nullptr);

protected:
    QCoro::Task<Page<Comic>> fetchPage(qint64 pageSize, std::optional<QString> pageToken) override;
};

/// The user's home recommendations. A refresh keeps the rows until the new first page.
class RecommendationListModel : public morvi::ComicRowsModel {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit RecommendationListModel(QObject* parent = nullptr);

protected:
    QCoro::Task<Page<Comic>> fetchPage(qint64 pageSize, std::optional<QString> pageToken) override;
};

/// The one filter of a filtered list and what it sends: exactly one of author, translation team
/// or tags.
struct ComicFilter {
    enum class Type { author, translationTeam, tag };
    Type type = Type::author;
    QString value;

    /// "author", "team" (or "translationTeam") and "tag"; anything else is no filter.
    static std::optional<ComicFilter> from(const QString& type, const QString& value);

    std::optional<QString> author() const;
    std::optional<QString> translationTeam() const;
    std::optional<QStringList> tags() const;
};

/// The comics of one author, team or tag in the order picked from the menu. A refresh and a
/// sort choice empty the list at once. The title is the name, shown as typed.
class FilteredComicListModel : public morvi::ComicRowsModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString filterType READ filterType WRITE setFilterType NOTIFY filterChanged)
    Q_PROPERTY(QString value READ value WRITE setValue NOTIFY filterChanged)

public:
    explicit FilteredComicListModel(QObject* parent = nullptr);

    QString filterType() const { return m_type; }
    void setFilterType(const QString& type);
    QString value() const { return m_value; }
    void setValue(const QString& value);
    std::optional<ComicFilter> filter() const { return ComicFilter::from(m_type, m_value); }

    QCoro::Task<void> refreshList() override { return reloadFirstPage(); }

Q_SIGNALS:
    void filterChanged();

protected:
    QCoro::Task<Page<Comic>> fetchPage(qint64 pageSize, std::optional<QString> pageToken) override;

private:
    QString m_type;
    QString m_value;
};

/// The caller's comics (given in QML as maps) and the caller's paging: the list only shows them,
/// asks the caller for more when its last row comes into view while `callerHasMore`, and hands
/// row taps back. The ad is fetched on every appearance.
class ComicFullListModel : public morvi::ComicRowsModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList comics READ comics WRITE setComics NOTIFY comicsChanged)
    Q_PROPERTY(bool callerHasMore READ callerHasMore WRITE setCallerHasMore NOTIFY comicsChanged)

public:
    explicit ComicFullListModel(QObject* parent = nullptr);

    QVariantList comics() const { return m_given; }
    void setComics(const QVariantList& comics);
    bool callerHasMore() const { return m_hasMore; }
    void setCallerHasMore(bool hasMore);

    QCoro::Task<void> appear() override;
    /// The caller's next page: asked for once, until the caller hands over new values (or says
    /// it is done through `finishLoadingMore`).
    QCoro::Task<void> loadNextPage() override;
    Q_INVOKABLE void finishLoadingMore();

Q_SIGNALS:
    void comicsChanged();
    /// The last row came into view and the caller has more.
    void loadMoreRequested();

protected:
    QCoro::Task<Page<Comic>> fetchPage(qint64 pageSize, std::optional<QString> pageToken) override;

private:
    void show();

    QVariantList m_given;
    QList<Comic> m_comics;
    bool m_hasMore = false;
};

} // namespace morvi
