#pragma once

// What every list of comic rows in this area shares: the row's fields for QML, the date line,
// the sponsored row after every 20th comic ("zone_43") and the "load when shown empty" rule.
// Each list says how it fetches a page; the paging and the sort menu are Common's SortableComicList.

#include "MorviKit/Records/Comics.h"
#include "Morvi_Comic/Common/ScreenFactory.h"
#include "Morvi_Comic/Common/SortableComicList.h"

#include <QTimeZone>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace morvi {

/// The date line of the home lists: the first 10 characters of `createdAt` as sent (a shorter
/// text whole); empty without one.
QString comicDateLinePrefix(const std::optional<QString>& createdAt);
/// The date line of a caller's list: `createdAt` read as a zone-less time with fractional
/// seconds in UTC, shown as "yyyy-MM-dd" in `zone`; the first 10 characters when it does not read.
QString comicDateLineParsed(const std::optional<QString>& createdAt, const QTimeZone& zone = QTimeZone::systemTimeZone());

/// A comic as a caller hands it to a list in QML: { comicId (or id), title, authors (or
/// authorsText), thumbnailUrl, categories, tags, createdAt }.
Comic comicFromMap(const QVariantMap& map);

// The base is named with its namespace: QML's type registrar does not resolve a base class name
// inside one.
class ComicRowsModel : public morvi::SortableComicList {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The shared base of the comic lists: create one of its lists.")
    /// Where the services come from when the screen is built in QML.
    Q_PROPERTY(morvi::ScreenFactory* screenFactory READ screenFactory WRITE setScreenFactory NOTIFY screenFactoryChanged)

public:
    enum class DateLine { None, Prefix, Parsed };
    enum RowRole {
        /// Empty when the row shows no date line.
        DateLineRole = FirstListRole,
    };

    static constexpr qint64 defaultPageSize = 20;
    static constexpr int adEvery = 20;
    static const QString adZone;

    ComicRowsModel(DateLine dateLine, QObject* parent = nullptr);

    ScreenFactory* screenFactory() const { return m_factory; }
    void setScreenFactory(ScreenFactory* factory);
    /// The services outside QML (tests, tools).
    void setServices(ScreenServices services);
    const ScreenServices& services() const { return m_services; }

    /// The screen came into view: with rows it keeps them and asks for nothing; empty, it loads
    /// the first page and then, whatever came of it, the ad (when the list shows ads).
    virtual QCoro::Task<void> appear();
    Q_INVOKABLE void appeared();
    /// Pull to refresh; whether the rows vanish at once is the list's own rule.
    virtual QCoro::Task<void> refreshList();
    Q_INVOKABLE void pullToRefresh();
    /// The ad again (replacing or removing the ad rows).
    QCoro::Task<void> fetchAd();

Q_SIGNALS:
    void screenFactoryChanged();

protected:
    QVariant itemData(const Comic& comic, int role) const override;
    QHash<int, QByteArray> itemRoleNames() const override;
    /// The first-page form of `appear`.
    virtual QCoro::Task<void> firstLoad() { return reloadFirstPage(); }

    ScreenServices m_services;
    Generation m_lifetime;

private:
    DateLine m_dateLine;
    ScreenFactory* m_factory = nullptr;
};

} // namespace morvi
