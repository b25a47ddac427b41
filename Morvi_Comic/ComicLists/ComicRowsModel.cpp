/*
 * Turns comics into list rows with a date line, and decides when a list loads its first page and
 * its ad. The invokable entry points start the virtual appear() and refreshList() through
 * detach(), so a derived list changes the behaviour by overriding those. The services come from
 * the screen factory or from setServices() and must be in place before the first load.
 * comicFromMap() builds the same Comic records from maps given in QML.
 */
#include "Morvi_Comic/ComicLists/ComicRowsModel.h"

#include "MorviKit/Services/AdServiceProtocol.h"
#include "MorviUI/AdPresentation.h"
#include "Morvi_Comic/Common/DateFormats.h"

#include <QCoreApplication>

namespace morvi {

namespace {

// Failures of fire-and-forget loads are already folded into the model's state.
QCoro::Task<void> detach(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

// A missing key arrives as an invalid QVariant, whose toList() is empty, so the result is then an
// empty list.
QList<QString> stringsOf(const QVariant& value)
{
    QList<QString> out;
    for (const QVariant& entry : value.toList())
        out.append(entry.toString());
    return out;
}

} // namespace

QString comicDateLinePrefix(const std::optional<QString>& createdAt)
{
    return createdAt ? createdAt->left(10) : QString();
}

QString comicDateLineParsed(const std::optional<QString>& createdAt, const QTimeZone& zone)
{
    if (!createdAt)
        return {};
    // The zone can move the day: "2024-05-03T22:30:00.000" is 07:30 on the next day at UTC+9 and
    // gives "2024-05-04", where the prefix form gives "2024-05-03".
    const auto instant = iso8601::parse(*createdAt, iso8601::Form::FractionNoZone);
    if (!instant)
        return createdAt->left(10);
    return instant->toTimeZone(zone).toString(QStringLiteral("yyyy-MM-dd"));
}

Comic comicFromMap(const QVariantMap& map)
{
    Comic comic;
    // "id" counts only when the key "comicId" is absent; a "comicId" that is present but empty is
    // kept.
    comic.id = map.value(QStringLiteral("comicId"), map.value(QStringLiteral("id"))).toString();
    comic.title = map.value(QStringLiteral("title")).toString();
    // The key alone decides: an empty "authors" list still keeps "authorsText" from being used.
    // The joined text becomes one author and is not split, so "A, B" is a single entry.
    if (map.contains(QStringLiteral("authors")))
        comic.authors = stringsOf(map.value(QStringLiteral("authors")));
    else if (const QString joined = map.value(QStringLiteral("authorsText")).toString(); !joined.isEmpty())
        comic.authors = { joined };
    comic.thumbnailUrl = map.value(QStringLiteral("thumbnailUrl")).toString();
    comic.categories = stringsOf(map.value(QStringLiteral("categories")));
    comic.tags = stringsOf(map.value(QStringLiteral("tags")));
    const QVariant created = map.value(QStringLiteral("createdAt"));
    // A null from QML leaves createdAt unset instead of storing an empty text as a date.
    if (created.isValid() && !created.isNull())
        comic.createdAt = created.toString();
    return comic;
}

const QString ComicRowsModel::adZone = QStringLiteral("zone_43");

ComicRowsModel::ComicRowsModel(DateLine dateLine, QObject* parent)
    : SortableComicList(defaultPageSize, parent)
    , m_dateLine(dateLine)
{
    setAdInterval(adEvery);
}

void ComicRowsModel::setScreenFactory(ScreenFactory* factory)
{
    if (m_factory == factory)
        return;
    m_factory = factory;
    // The services are copied at this moment, and a null factory clears them. Nothing reloads by
    // itself.
    m_services = factory ? factory->services() : ScreenServices {};
    Q_EMIT screenFactoryChanged();
}

void ComicRowsModel::setServices(ScreenServices services)
{
    m_services = std::move(services);
}

QCoro::Task<void> ComicRowsModel::appear()
{
    // Coming back from a comic page keeps the rows, the order, the token and the ad.
    if (itemCount() > 0 || isLoading())
        co_return;
    const Ticket alive = m_lifetime.current();
    auto first = firstLoad();
    if (!co_await guarded(alive, std::move(first)))
        co_return;
    // A list that sets its interval to 0 in its constructor, as KnightComicsViewModel does, asks
    // for no ad here.
    if (adInterval() > 0) {
        auto ad = fetchAd();
        co_await std::move(ad);
    }
}

void ComicRowsModel::appeared()
{
    detach(appear());
}

QCoro::Task<void> ComicRowsModel::refreshList()
{
    return refreshFirstPage();
}

void ComicRowsModel::pullToRefresh()
{
    detach(refreshList());
}

QCoro::Task<void> ComicRowsModel::fetchAd()
{
    if (!m_services.adService) {
        setAd({});
        co_return;
    }
    const Ticket alive = m_lifetime.current();
    auto fetch = m_services.adService->fetchAd(adZone);
    // Two levels with different meanings: an empty outer value ends the call with the present ad
    // untouched, while an empty inner value means that there is no ad and clears it.
    std::optional<std::optional<Ad>> ad;
    try {
        ad = co_await guarded(alive, std::move(fetch));
        if (!ad)
            co_return;
    } catch (...) {
        // A failed fetch is no ad: the ad rows go.
        ad = std::optional<Ad> {};
    }
    setAd(*ad ? QVariant::fromValue(AdPresentation(**ad)) : QVariant());
}

QVariant ComicRowsModel::itemData(const Comic& comic, int role) const
{
    switch (role) {
    case DateLineRole:
        switch (m_dateLine) {
        case DateLine::None: return QString();
        case DateLine::Prefix: return comicDateLinePrefix(comic.createdAt);
        case DateLine::Parsed: return comicDateLineParsed(comic.createdAt);
        }
        // Reached only if m_dateLine holds none of the three named values.
        return QString();
    default: return SortableComicList::itemData(comic, role);
    }
}

QHash<int, QByteArray> ComicRowsModel::itemRoleNames() const
{
    auto names = SortableComicList::itemRoleNames();
    names.insert(DateLineRole, "dateLine");
    return names;
}

} // namespace morvi
