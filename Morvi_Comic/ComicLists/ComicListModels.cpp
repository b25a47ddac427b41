/*
 * Supplies the pages behind four lists of comics. Three of the models answer fetchPage() with a
 * call on a service from m_services, passed through pageFrom(), or with failedPage() when that
 * service is absent. The filtered one first turns its two text properties into a ComicFilter. The
 * caller's list asks no comic service: its setters store the caller's values and then load,
 * fetchPage() answers from m_comics through readyPage(), and a wish for more rows leaves as a
 * signal.
 */
#include "Morvi_Comic/ComicLists/ComicListModels.h"

#include "MorviKit/Networking/APIError.h"
#include "MorviKit/Services/ComicServiceProtocol.h"
#include "MorviKit/Services/RecommendationServiceProtocol.h"

namespace morvi {

namespace {

QCoro::Task<Page<Comic>> readyPage(QList<Comic> comics, std::optional<QString> token)
{
    Page<Comic> page;
    page.items = std::move(comics);
    page.nextPageToken = std::move(token);
    // Counted on page.items, because comics has been moved from by now. It is the number of rows
    // handed over, even when a token says that more exist.
    page.totalCount = page.items.size();
    co_return page;
}

// A refusal that arrives as a failed page, so the list clears its loading flag as for any failure.
QCoro::Task<Page<Comic>> failedPage(APIError error)
{
    // The co_return below is not reached, but it makes this function a coroutine: the exception is
    // kept in the task and comes out where the task is awaited, not inside fetchPage().
    throw error;
    co_return {};
}

} // namespace

// --- latest updates -----------------------------------------------------------------------------

LatestComicsListModel::LatestComicsListModel(QObject* parent)
    : ComicRowsModel(DateLine::Prefix, parent)
{
}

QCoro::Task<Page<Comic>> LatestComicsListModel::fetchPage(qint64 pageSize, std::optional<QString> pageToken)
{
    if (!m_services.comicService)
        return failedPage(APIError::networkError(QStringLiteral("No comic service")));
    // The sort is fixed to updated here, so currentSort() has no say in this list.
    return pageFrom(m_services.comicService->listComics(pageSize, std::move(pageToken), ComicSort::updated, std::nullopt),
        &ComicsListData::comics);
}

// --- recommendations ----------------------------------------------------------------------------

RecommendationListModel::RecommendationListModel(QObject* parent)
    : ComicRowsModel(DateLine::Prefix, parent)
{
}

QCoro::Task<Page<Comic>> RecommendationListModel::fetchPage(qint64 pageSize, std::optional<QString> pageToken)
{
    if (!m_services.recommendationService)
        return failedPage(APIError::networkError(QStringLiteral("No recommendation service")));
    return pageFrom(m_services.recommendationService->getHomeRecommendations(pageSize, std::move(pageToken)),
        &HomeRecommendationsData::comics);
}

// --- one author, team or tag --------------------------------------------------------------------

std::optional<ComicFilter> ComicFilter::from(const QString& type, const QString& value)
{
    if (type == u"author")
        return ComicFilter { Type::author, value };
    // Two spellings lead to the same filter. The comparison is exact, so "Author" or an empty type
    // ends at nullopt.
    if (type == u"team" || type == u"translationTeam")
        return ComicFilter { Type::translationTeam, value };
    if (type == u"tag")
        return ComicFilter { Type::tag, value };
    return std::nullopt;
}

std::optional<QString> ComicFilter::author() const
{
    return type == Type::author ? std::optional<QString>(value) : std::nullopt;
}

std::optional<QString> ComicFilter::translationTeam() const
{
    return type == Type::translationTeam ? std::optional<QString>(value) : std::nullopt;
}

std::optional<QStringList> ComicFilter::tags() const
{
    return type == Type::tag ? std::optional<QStringList>(QStringList { value }) : std::nullopt;
}

FilteredComicListModel::FilteredComicListModel(QObject* parent)
    : ComicRowsModel(DateLine::None, parent)
{
}

void FilteredComicListModel::setFilterType(const QString& type)
{
    if (type == m_type)
        return;
    // Nothing is loaded here: fetchPage() reads the type and the value through filter() at its
    // next call.
    m_type = type;
    Q_EMIT filterChanged();
}

void FilteredComicListModel::setValue(const QString& value)
{
    if (value == m_value)
        return;
    m_value = value;
    Q_EMIT filterChanged();
}

QCoro::Task<Page<Comic>> FilteredComicListModel::fetchPage(qint64 pageSize, std::optional<QString> pageToken)
{
    const auto chosen = filter();
    // Without a filter the list would be every comic under the name of one; it stays empty.
    if (!chosen)
        return failedPage(APIError::badRequest(QStringLiteral("Unknown filter")));
    if (!m_services.comicService)
        return failedPage(APIError::networkError(QStringLiteral("No comic service")));
    // For type "team" and value "x", tags() and author() are nullopt and only translationTeam()
    // carries "x". The sixth argument stays empty; it is the slot in which KnightComicsViewModel
    // passes its creatorId().
    return pageFrom(m_services.comicService->listComics(pageSize, std::move(pageToken), currentSort(), std::nullopt,
                        chosen->tags(), std::nullopt, chosen->author(), chosen->translationTeam()),
        &ComicsListData::comics);
}

// --- the caller's list --------------------------------------------------------------------------

ComicFullListModel::ComicFullListModel(QObject* parent)
    : ComicRowsModel(DateLine::Parsed, parent)
{
}

void ComicFullListModel::setComics(const QVariantList& comics)
{
    // An equal list is not filtered out, so each assignment reloads. m_comics has to be rebuilt
    // before show(), because fetchPage() hands out what it holds.
    m_given = comics;
    m_comics.clear();
    for (const QVariant& entry : comics)
        m_comics.append(comicFromMap(entry.toMap()));
    Q_EMIT comicsChanged();
    show();
}

void ComicFullListModel::setCallerHasMore(bool hasMore)
{
    if (hasMore == m_hasMore)
        return;
    m_hasMore = hasMore;
    Q_EMIT comicsChanged();
    show();
}

void ComicFullListModel::show()
{
    // The caller's values replace the rows; the fetch below answers at once.
    load();
}

QCoro::Task<Page<Comic>> ComicFullListModel::fetchPage(qint64, std::optional<QString> pageToken)
{
    if (pageToken)
        return failedPage(APIError::badRequest(QStringLiteral("The caller pages this list")));
    // The token only marks that more exists. Its text is not read here, and a call that brings a
    // token back is refused above.
    return readyPage(m_comics, m_hasMore ? std::optional<QString>(QStringLiteral("caller")) : std::nullopt);
}

QCoro::Task<void> ComicFullListModel::appear()
{
    auto ad = fetchAd();
    co_await std::move(ad);
}

QCoro::Task<void> ComicFullListModel::loadNextPage()
{
    if (!m_hasMore || isLoadingMore() || itemCount() == 0)
        co_return;
    // Set before the signal: a handler that calls finishLoadingMore() straight away then clears
    // the flag for good, and one that asks again is stopped by the check above.
    setLoadingMore(true);
    Q_EMIT loadMoreRequested();
}

void ComicFullListModel::finishLoadingMore()
{
    setLoadingMore(false);
}

} // namespace morvi
