#pragma once

// All episodes of one comic, 25 at a time, in the stored order ("morvi_episode_sort_order",
// newest first unless the user flipped it here). Read marks come from the progress store each
// time a row is drawn; the list reloads its first page every time it comes into view, and a
// flip of the order reloads it with the old rows kept until the new ones arrive.

#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Records/Episodes.h"
#include "Morvi_Comic/Common/PagedListModel.h"
#include "Morvi_Comic/Common/ScreenFactory.h"

#include <QtQml/qqmlregistration.h>

#include <optional>

namespace morvi {

/// What the list sends for a stored order: the stored text as it is, "desc" when absent.
QString episodeSortOrder(const std::optional<QString>& stored);
/// What a tap on the arrow stores: "asc" when the order is "desc" (stored or absent), else "desc".
QString toggledEpisodeSortOrder(const std::optional<QString>& stored);

// moc is shown the untemplated base: PagedListModel<Episode> adds no meta-object of its own, and QML's
// type registrar cannot name a template, so without it qmllint and qmlcachegen would not see the
// paged list's properties (count, isLoading, hasMore...) on this type. The name has its namespace:
// the registrar does not resolve a base class name inside one.
#ifdef Q_MOC_RUN
class EpisodeFullListModel : public morvi::PagedListModelBase {
#else
class EpisodeFullListModel : public PagedListModel<Episode> {
#endif
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString comicId READ comicId WRITE setComicId NOTIFY comicIdChanged)
    Q_PROPERTY(morvi::ScreenFactory* screenFactory READ screenFactory WRITE setScreenFactory NOTIFY screenFactoryChanged)
    /// The stored order; "desc" shows the arrow pointing down.
    Q_PROPERTY(QString sortOrder READ sortOrder NOTIFY sortOrderChanged)
    Q_PROPERTY(bool descending READ descending NOTIFY sortOrderChanged)

public:
    enum EpisodeRole {
        EpisodeIdRole = FirstItemRole + 1,
        TitleRole,
        OrderRole,
        PagesCountRole,
        ThumbnailUrlRole,
        /// Read from the progress store each time it is asked for.
        IsReadRole,
    };

    static constexpr qint64 defaultPageSize = 25;
    static const QString sortOrderKey;

    explicit EpisodeFullListModel(QObject* parent = nullptr);

    QString comicId() const { return m_comicId; }
    void setComicId(const QString& comicId);
    ScreenFactory* screenFactory() const { return m_factory; }
    void setScreenFactory(ScreenFactory* factory);
    void setServices(ScreenServices services);

    QString sortOrder() const;
    bool descending() const { return sortOrder() == u"desc"; }

    /// The list came into view: the read marks are drawn again and the first page reloads.
    QCoro::Task<void> appear();
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void pullToRefresh();
    /// Flips the stored order and reloads the first page, the old rows kept meanwhile.
    QCoro::Task<void> toggleSortOrder();
    Q_INVOKABLE void toggleSort();

Q_SIGNALS:
    void comicIdChanged();
    void screenFactoryChanged();
    void sortOrderChanged();

protected:
    QCoro::Task<Page<Episode>> fetchPage(qint64 pageSize, std::optional<QString> pageToken) override;
    QVariant itemData(const Episode& episode, int role) const override;
    QHash<int, QByteArray> itemRoleNames() const override;

private:
    UserDefaults& defaults() const;
    void redrawReadMarks();

    QString m_comicId;
    ScreenServices m_services;
    ScreenFactory* m_factory = nullptr;
    // Where the order lives when no defaults were given (a test, a tool).
    mutable InMemoryUserDefaults m_ownDefaults;
};

} // namespace morvi
