/*
 * Loads the category tiles and, for one chosen category, its comics and an ad. Both models start
 * their coroutines from appeared() through detach, and after each wait a ticket tells them whether
 * the answer is still wanted. The grid asks again on each appearance and signals new tiles only
 * when they differ. The comic list leaves paging and sorting to its base, which calls back into
 * fetchPage; the category and the services therefore have to be set before it is shown.
 */
#include "Morvi_Comic/Search/CategoryBrowsing.h"

#include "MorviKit/Networking/APIError.h"
#include "MorviUI/AdPresentation.h"

#include <QCoreApplication>
#include <QVariantMap>

namespace morvi {

int categoryGridColumnCount(std::optional<bool> isCompact)
{
    return isCompact.value_or(false) ? 3 : 2;
}

namespace {

// Failures of fire-and-forget loads are already folded into the models' state.
QCoro::Task<void> detach(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

} // namespace

// --- the grid -----------------------------------------------------------------------------------

CategoryGridModel::CategoryGridModel(std::shared_ptr<CategoryServiceProtocol> service, QObject* parent)
    : QObject(parent)
    , m_service(std::move(service))
{
}

QVariantList CategoryGridModel::categoryList() const
{
    QVariantList out;
    for (int i = 0; i < m_categories.size(); ++i)
        out.append(categoryAt(i));
    return out;
}

QVariantMap CategoryGridModel::categoryAt(int index) const
{
    // An index outside the list gives an empty map, so a caller holding an outdated index gets no
    // fields rather than a failed access.
    if (index < 0 || index >= m_categories.size())
        return {};
    const Category& category = m_categories.at(index);
    return {
        { QStringLiteral("id"), category.id },
        { QStringLiteral("title"), category.title },
        { QStringLiteral("thumbnailUrl"), category.thumbnailUrl },
    };
}

QCoro::Task<void> CategoryGridModel::load()
{
    if (!m_service)
        co_return;
    // A new ticket makes an earlier load outdated. That one then returns without touching the
    // state, which belongs to the newer load.
    const Ticket ticket = m_generation.next();
    // The old error stays while loading, so a Retry does not blank the grid's message before the
    // answer is known.
    setState(true, m_error);
    m_actionError.clear();
    auto call = m_service->listCategories(pageSize, std::nullopt);
    try {
        const auto page = co_await guarded(ticket, std::move(call));
        if (!page)
            co_return;
        setState(false, {});
        // An unchanged answer sends no signal, so the view does not rebuild tiles that are the
        // same.
        if (page->categories == m_categories)
            co_return;
        m_categories = page->categories;
        Q_EMIT categoriesChanged();
    } catch (...) {
        // The tiles shown before stay (the next appearance asks again) and the notice says the
        // load failed; with none, the grid says why, with Retry.
        setState(false, m_categories.isEmpty() ? loadErrorText(std::current_exception()) : ErrorText());
        if (!m_categories.isEmpty())
            m_actionError.set(std::current_exception());
    }
}

void CategoryGridModel::setState(bool loading, ErrorText error)
{
    // Loading flag and error share one signal, so both are written before it goes out and a reader
    // sees a matching pair.
    if (m_isLoading == loading && m_error == error)
        return;
    m_isLoading = loading;
    m_error = std::move(error);
    Q_EMIT stateChanged();
}

void CategoryGridModel::appeared()
{
    detach(load());
}

// --- the comics of one category -----------------------------------------------------------------

const QString CategoryComicListModel::adZone = QStringLiteral("zone_43");

CategoryComicListModel::CategoryComicListModel(QObject* parent)
    : SortableComicList(defaultPageSize, parent)
{
    setAdInterval(adEvery);
}

QVariantMap CategoryComicListModel::categoryMap() const
{
    return {
        { QStringLiteral("id"), m_category.id },
        { QStringLiteral("title"), m_category.title },
        { QStringLiteral("thumbnailUrl"), m_category.thumbnailUrl },
    };
}

void CategoryComicListModel::setCategoryMap(const QVariantMap& category)
{
    // A key missing from the map becomes an empty string, so the map replaces the whole category
    // and is not merged into the old one.
    Category next;
    next.id = category.value(QStringLiteral("id")).toString();
    next.title = category.value(QStringLiteral("title")).toString();
    next.thumbnailUrl = category.value(QStringLiteral("thumbnailUrl")).toString();
    if (next.id == m_category.id && next.title == m_category.title && next.thumbnailUrl == m_category.thumbnailUrl)
        return;
    m_category = std::move(next);
    Q_EMIT categoryChanged();
}

void CategoryComicListModel::setScreenFactory(ScreenFactory* factory)
{
    if (m_factory == factory)
        return;
    m_factory = factory;
    // The services are taken over together with the factory. Without a factory both become null:
    // fetchPage then throws and appear() skips the ad.
    m_comics = factory ? factory->services().comicService : nullptr;
    m_ads = factory ? factory->services().adService : nullptr;
    Q_EMIT screenFactoryChanged();
}

CategoryComicListModel::CategoryComicListModel(Category category, std::shared_ptr<ComicServiceProtocol> comics,
    std::shared_ptr<AdServiceProtocol> ads, QObject* parent)
    : SortableComicList(defaultPageSize, parent)
    , m_category(std::move(category))
    , m_comics(std::move(comics))
    , m_ads(std::move(ads))
{
    setAdInterval(adEvery);
}

QCoro::Task<Page<Comic>> CategoryComicListModel::fetchPage(qint64 pageSize, std::optional<QString> pageToken)
{
    // Failing loudly keeps a missing service from looking like a category without comics.
    if (!m_comics)
        throw APIError::networkError(QStringLiteral("No comic service"));
    // The service is asked by the category's title, not its id, so a category with the right id
    // but an empty title does not select its comics.
    return pageFrom(m_comics->listComics(pageSize, std::move(pageToken), currentSort(), m_category.title), &ComicsListData::comics);
}

QCoro::Task<void> CategoryComicListModel::appear()
{
    // Coming back from a comic page keeps the rows, the order and the token.
    if (itemCount() > 0 || isLoading())
        co_return;
    // The model may be gone by the time a wait ends. This ticket is checked after each one, before
    // m_ads is read or the ad is set.
    const Ticket alive = m_lifetime.current();
    auto first = reloadFirstPage();
    if (!co_await guarded(alive, std::move(first)) || !m_ads)
        co_return;
    auto fetch = m_ads->fetchAd(adZone);
    const auto ad = co_await guarded(alive, std::move(fetch));
    if (!ad)
        co_return;
    // Two optionals are nested here: the outer one is empty when the wait was given up, the inner
    // one when the service has no ad, and then the invalid QVariant takes the old ad away.
    setAd(*ad ? QVariant::fromValue(AdPresentation(**ad)) : QVariant());
}

void CategoryComicListModel::appeared()
{
    // appear() does not catch a failed ad fetch. The exception ends in detach and the list keeps
    // the ad it had.
    detach(appear());
}

} // namespace morvi
