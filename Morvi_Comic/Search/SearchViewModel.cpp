/*
 * Drives the search screen from typed text to suggestions, result rows, facets and an ad. Draft
 * text and pending filters are what the user is still changing; submitting or applying copies them
 * to the submitted query and applied filters, which are what the service is asked for.
 * searchThenFacets then loads the first page and takes the facets from its reply or fetches them
 * separately. Debounce, suggestions, facets and ad each have their own ticket counter, so an
 * overtaken answer is dropped after its wait. Private setters compare and signal, and the content
 * mode is derived from those signals.
 */
#include "Morvi_Comic/Search/SearchViewModel.h"

#include "Morvi_Comic/Common/TextFormat.h"
#include "MorviKit/Core/Sleeps.h"
#include "MorviUI/AdPresentation.h"

#include <QCoreApplication>

namespace morvi {

// --- SearchResultsModel -------------------------------------------------------------------------

int SearchResultsModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_comics.size());
}

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_comics.size())
        return {};
    const Comic& comic = m_comics.at(index.row());
    switch (role) {
    case ComicIdRole: return comic.id;
    case TitleRole: return comic.title;
    case AuthorsRole: return QStringList(comic.authors);
    case ThumbnailUrlRole: return comic.thumbnailUrl;
    case CategoriesRole: return QStringList(comic.categories);
    case TagsRole: return QStringList(comic.tags);
    case TotalReadsRole: return comic.totalReads;
    case TotalBookmarksRole: return comic.totalBookmarks;
    case TotalLikesRole: return comic.totalLikes;
    default: return {};
    }
}

QHash<int, QByteArray> SearchResultsModel::roleNames() const
{
    return {
        { ComicIdRole, "comicId" },
        { TitleRole, "title" },
        { AuthorsRole, "authors" },
        { ThumbnailUrlRole, "thumbnailUrl" },
        { CategoriesRole, "categories" },
        { TagsRole, "tags" },
        { TotalReadsRole, "totalReads" },
        { TotalBookmarksRole, "totalBookmarks" },
        { TotalLikesRole, "totalLikes" },
    };
}

void SearchResultsModel::replace(QList<Comic> comics)
{
    // A reset makes views drop their delegates and position, so an equal list skips it.
    if (comics == m_comics)
        return;
    beginResetModel();
    m_comics = std::move(comics);
    endResetModel();
}

void SearchResultsModel::append(const QList<Comic>& comics)
{
    // An empty append must stop here, since the last row would come before the first. With 20 rows
    // and 5 more, the inserted range is 20 to 24.
    if (comics.isEmpty())
        return;
    const int first = int(m_comics.size());
    beginInsertRows({}, first, first + int(comics.size()) - 1);
    m_comics.append(comics);
    endInsertRows();
}

// --- SearchViewModel ----------------------------------------------------------------------------

namespace {

// Every failure is already folded into the state; nothing may escape into the event loop.
QCoro::Task<void> detach(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

// Looks at the four lists only. Callers test the finished switch and the sort order themselves.
bool anyFilterList(const SearchFilters& filters)
{
    return !filters.categories.isEmpty() || !filters.tags.isEmpty() || !filters.translationTeams.isEmpty()
        || !filters.languages.isEmpty();
}

} // namespace

// Only marked for translation; resultsErrorMessage translates it at each read.
const char* const SearchViewModel::searchFailedMessage = QT_TRANSLATE_NOOP("Morvi", "Search failed. Please try again.");

SearchViewModel::SearchViewModel(std::shared_ptr<SearchServiceProtocol> searchService, Sleeper sleeper, QObject* parent)
    : QObject(parent)
    , m_service(std::move(searchService))
    , m_sleep(sleeper ? std::move(sleeper) : ownedSleeps())
    , m_results(new SearchResultsModel(this))
    , m_pendingEditor(new SearchFilterEditor(this))
    , m_availableFacets(emptyFacets())
{
    // An edit in the panel becomes the pending set. setPendingFilters writes it back to the
    // editor, which already holds it and returns at once, so there is no loop.
    connect(m_pendingEditor, &SearchFilterEditor::edited, this, [this] { setPendingFilters(m_pendingEditor->filters()); });
    connect(this, &SearchViewModel::availableFacetsChanged, this, &SearchViewModel::syncEditorFacets);
    connect(this, &SearchViewModel::activeSearchOrFiltersChanged, this, &SearchViewModel::syncEditorFacets);
    // contentMode is computed and not stored. Its two inputs, the active search and the draft
    // text, therefore have to pass their changes on as its own signal.
    connect(this, &SearchViewModel::activeSearchOrFiltersChanged, this, &SearchViewModel::contentModeChanged);
    connect(this, &SearchViewModel::draftQueryChanged, this, &SearchViewModel::contentModeChanged);
}

SearchViewModel::ContentMode SearchViewModel::contentMode() const
{
    // An active search comes before the draft, so typing a new query over results keeps the list
    // on screen.
    if (hasActiveSearchOrFilters())
        return ContentMode::ResultList;
    return m_draftQuery.trimmed().isEmpty() ? ContentMode::Browse : ContentMode::Suggest;
}

QString SearchViewModel::screenTitle() const
{
    return contentMode() == ContentMode::ResultList ? QCoreApplication::translate("Morvi", "Results")
                                                    : QCoreApplication::translate("Morvi", "Search");
}

QString SearchViewModel::searchResultCountText(qint64 count, const QLocale& locale)
{
    // Without a count the plain heading is used, so "0 results" does not appear.
    if (count < 1)
        return QCoreApplication::translate("Morvi", "Results");
    static const char* const key = "%1 result%2";
    const QString format = QCoreApplication::translate("Morvi", key);
    // The second argument is the English plural letter; a translation words its own number and
    // keeps the placeholder only to take an empty suffix.
    const bool english = format == QLatin1String(key);
    // The untranslated format gives "1 result" for 1 and "5 results" for 5. A translated format
    // differs from the key, so its suffix is empty for any count.
    const QString suffix = count == 1 || !english ? QString() : QStringLiteral("s");
    return formatText(format, QList<FormatArgument> { count, suffix }, locale);
}

void SearchViewModel::syncEditorFacets()
{
    // Without an active search the editor gets no facets at all. This runs on both signals because
    // either the facets or the active state may change first.
    m_pendingEditor->setFacets(hasActiveSearchOrFilters() ? std::optional(m_availableFacets) : std::nullopt);
}

SearchViewModel::~SearchViewModel() = default;

const SearchFacets& SearchViewModel::emptyFacets()
{
    // The lists are present but empty, which is not the same as absent facets, though the editor
    // shows no buckets for either.
    static const SearchFacets facets { QList<FacetItem>(), QList<FacetItem>(), QList<FacetItem>(),
        QList<FacetItem>(), QList<FacetItem>() };
    return facets;
}

QString SearchViewModel::resultsErrorMessage() const
{
    return m_resultsState == ResultsState::Error ? QCoreApplication::translate("Morvi", searchFailedMessage) : QString();
}

bool SearchViewModel::hasActiveSearchOrFilters() const
{
    // The flag makes even a search without filters count as active. It describes what is on
    // screen, whereas hasSomethingToSearch looks at what a request would contain.
    return m_hasSubmittedSearch || anyFilterList(m_appliedFilters) || m_appliedFilters.finished.has_value()
        || m_appliedFilters.sortOrder != SearchSortOrder::relevance;
}

// After searching "cat" without filters, submitting an empty field makes this false while
// hasActiveSearchOrFilters is still true. performSearch then clears the rows and the flag.
bool SearchViewModel::hasSomethingToSearch() const
{
    return !m_submittedQuery.isEmpty() || m_appliedFilters.sortOrder != SearchSortOrder::relevance
        || anyFilterList(m_appliedFilters) || m_appliedFilters.finished.has_value();
}

// --- typing and suggestions ---------------------------------------------------------------------

void SearchViewModel::updateDraftQuery(const QString& text)
{
    setDraftQuery(text);
    // Must come before the new ticket is taken below, or the new debounce would be cancelled with
    // the old one.
    cancelDebounce();
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty()) {
        debounce(m_debounce.current(), trimmed);
        return;
    }
    // A suggestion reply still on its way is dropped when it arrives, since its query no longer
    // equals the empty draft.
    setSuggestions({});
    if (!hasActiveSearchOrFilters()) {
        // Nothing searched or filtered: an older first page still on its way must not bring rows
        // back under an empty field.
        clearResults();
    }
}

void SearchViewModel::cancelDebounce()
{
    m_debounce.invalidate();
}

QCoro::Task<void> SearchViewModel::debounce(Ticket ticket, QString query)
{
    // The sleep ends early only by the owner going away; a cancelled debounce wakes and stops.
    auto sleep = m_sleep(debounceDelay);
    const auto slept = co_await guarded(m_lifetime.current(), std::move(sleep));
    // The first check covers this object having gone away, the second a newer keystroke, a submit
    // or a reset during the sleep.
    if (!slept || !ticket.isCurrent())
        co_return;
    co_await fetchSuggestionsFor(ticket, query);
}

QCoro::Task<void> SearchViewModel::fetchSuggestions(QString query)
{
    // The lifetime ticket stands in for a debounce, so typing does not cancel this request; the
    // comparison with the draft still applies.
    co_await fetchSuggestionsFor(m_lifetime.current(), query);
}

// The query must arrive trimmed, because it is compared with the trimmed draft and would otherwise
// not match.
QCoro::Task<void> SearchViewModel::fetchSuggestionsFor(Ticket cancellation, QString query)
{
    // Only the newest request clears the flag; an older one finishing late leaves it to it.
    const Ticket request = m_suggestionsRequest.next();
    setFetchingSuggestions(true);
    auto call = m_service->autocomplete(query);
    try {
        const auto reply = co_await guarded(request, std::move(call));
        if (!reply)
            co_return;
        // A reply for "na" that arrives when the field says "nar" is dropped. The ticket also
        // covers the case where the text is the same but the search was submitted meanwhile.
        if (cancellation.isCurrent() && m_draftQuery.trimmed() == query)
            setSuggestions(reply->suggestions);
    } catch (...) {
        // A failure empties the list only while the text is still the one asked for, so it cannot
        // wipe the suggestions of a newer query.
        if (m_draftQuery.trimmed() == query)
            setSuggestions({});
    }
    setFetchingSuggestions(false);
}

// --- searching ----------------------------------------------------------------------------------

QCoro::Task<void> SearchViewModel::submitSearch()
{
    // Besides stopping a waiting debounce, this outdates the ticket of a debounced request already
    // sent, so its reply cannot open the suggestions again over the results.
    cancelDebounce();
    setSuggestions({});
    setFetchingSuggestions(false);
    setSubmittedQuery(m_draftQuery.trimmed());
    // Filters changed in the panel but not applied are discarded: a submit searches with the
    // applied set.
    setPendingFilters(m_appliedFilters);
    co_await searchThenFacets();
}

QCoro::Task<void> SearchViewModel::selectSuggestion(QString suggestion)
{
    cancelDebounce();
    // Writes the draft directly and not through updateDraftQuery, which would start a new debounce
    // for text that is searched right away.
    setDraftQuery(suggestion.trimmed());
    co_await submitSearch();
}

QCoro::Task<void> SearchViewModel::applyFilters()
{
    // The submitted query stays as it is, so text typed since the last submit is not searched by
    // applying filters.
    setAppliedFilters(m_pendingFilters);
    co_await searchThenFacets();
}

QCoro::Task<void> SearchViewModel::searchThenFacets()
{
    // Facets asked for an earlier query or filter set are of no use any more, and a search
    // overtaken by a newer one (or a reset) asks for none.
    const Ticket facetsWanted = m_facets.next();
    setFacetsError({});
    auto search = performSearch();
    if (!co_await guarded(facetsWanted, std::move(search)))
        co_return;
    // Taking the facets out with std::exchange empties the member, so they are used for this
    // search alone.
    if (m_replyFacets) {
        // The counts came with the results: they are the ones for this search.
        setAvailableFacets(*std::exchange(m_replyFacets, std::nullopt));
        co_return;
    }
    // Also reached when there was nothing to search; the facets are then asked for without a
    // query.
    co_await fetchFacets();
}

void SearchViewModel::clearResults()
{
    // Paging stops before the rows are cleared, so a page still loading cannot fill the list
    // again.
    m_pages.stop();
    m_replyFacets.reset();
    setResultsState(ResultsState::Idle);
    replaceResults({});
    setTotalCount(0);
}

QCoro::Task<void> SearchViewModel::performSearch()
{
    if (!hasSomethingToSearch()) {
        clearResults();
        setHasSubmittedSearch(false);
        co_return;
    }
    m_pages.reset();
    m_replyFacets.reset();
    // Set before the page is requested, so the screen is already in its result mode while the
    // search runs.
    setHasSubmittedSearch(true);
    // Query and filters are captured by value, so this fetch keeps asking for the search it was
    // made for even if the fields change during the wait.
    auto fetch = [service = m_service, query = m_submittedQuery, filters = m_appliedFilters](
                     std::optional<QString> token) { return service->search(query, filters, std::move(token)); };
    auto loading = m_pages.firstPage<SearchResultsData>(
        std::move(fetch),
        [this] {
            // The old rows go as loading starts, so they are not shown as if they matched the new
            // query.
            replaceResults({});
            setResultsState(ResultsState::Searching);
        },
        [this](SearchResultsData& page) {
            replaceResults(std::move(page.comics));
            setTotalCount(page.totalCount);
            m_replyFacets = std::move(page.facets);
            // Comes last because it reads the rows just stored. Whether the search counts as empty
            // depends on those rows, not on the total the service reports.
            setResultsState(results().isEmpty() ? ResultsState::Empty : ResultsState::Results);
        },
        [this](const std::exception_ptr&) {
            replaceResults({});
            setTotalCount(0);
            setResultsState(ResultsState::Error);
        });
    co_await std::move(loading);
}

QCoro::Task<void> SearchViewModel::loadMore()
{
    if (m_pages.isLoading() || !m_pages.canLoadMore() || !hasActiveSearchOrFilters())
        co_return;
    // Uses the submitted query and applied filters, so a half-typed draft or pending edits cannot
    // mix other results into the following pages.
    auto fetch = [service = m_service, query = m_submittedQuery, filters = m_appliedFilters](
                     std::optional<QString> token) { return service->search(query, filters, std::move(token)); };
    // A failure keeps rows, token and total: the cursor keeps the failed page for the footer.
    auto paging = m_pages.nextPage<SearchResultsData>(
        std::move(fetch), {},
        [this](SearchResultsData& page) {
            // Tells the cursor whether the page brought any rows. The total is taken from each
            // page, since it may change between requests.
            const bool added = !page.comics.isEmpty();
            appendResults(page.comics);
            setTotalCount(page.totalCount);
            return added;
        },
        {});
    co_await std::move(paging);
}

QCoro::Task<void> SearchViewModel::fetchFacets()
{
    const Ticket ticket = m_facets.next();
    setFetchingFacets(true);
    setFacetsError({});
    // An empty query is sent as absent, not as an empty string. The applied filters are not part
    // of this request.
    const std::optional<QString> query = m_submittedQuery.isEmpty() ? std::nullopt : std::optional(m_submittedQuery);
    auto call = m_service->getFilters(query);
    try {
        const auto reply = co_await guarded(ticket, std::move(call));
        // An overtaken request leaves the flag and the facets to the newer one; reset(), which
        // starts none, clears the flag itself.
        if (!reply)
            co_return;
        setAvailableFacets(reply->facets);
    } catch (...) {
        // The panel offers what needs no facets, and says why the rest is missing, with Retry.
        setAvailableFacets(emptyFacets());
        setFacetsError(loadErrorText(std::current_exception()));
    }
    setFetchingFacets(false);
}

void SearchViewModel::filtersWanted()
{
    // Asks again only after a failure. A running fetch has already cleared the error, so repeated
    // calls do not start a second one.
    if (m_facetsError.isNull() || m_isFetchingFacets)
        return;
    detach(fetchFacets());
}

void SearchViewModel::setFacetsError(ErrorText error)
{
    if (m_facetsError == error)
        return;
    m_facetsError = std::move(error);
    Q_EMIT facetsErrorChanged();
}

void SearchViewModel::reset()
{
    cancelDebounce();
    m_pages.stop();
    m_replyFacets.reset();
    // Invalidating drops late replies, which would otherwise fill the cleared fields again. The
    // dropped requests no longer clear their loading flags, so both are set to false further down.
    // The ad and its request are not part of the reset.
    m_facets.invalidate();
    setFacetsError({});
    m_suggestionsRequest.invalidate();
    setDraftQuery({});
    setSubmittedQuery({});
    setSuggestions({});
    replaceResults({});
    setAvailableFacets(emptyFacets());
    setAppliedFilters({});
    setPendingFilters({});
    setHasSubmittedSearch(false);
    setFetchingSuggestions(false);
    setFetchingFacets(false);
    setResultsState(ResultsState::Idle);
    setTotalCount(0);
}

// --- fire and forget ----------------------------------------------------------------------------


void SearchViewModel::submit()
{
    // QCoro tasks start at once, so submitSearch has already run up to its first wait when this
    // returns; the rest continues from the event loop.
    detach(submitSearch());
}

void SearchViewModel::chooseSuggestion(const QString& suggestion)
{
    detach(selectSuggestion(suggestion));
}

void SearchViewModel::requestNextPage()
{
    detach(loadMore());
}

void SearchViewModel::apply()
{
    detach(applyFilters());
}

void SearchViewModel::applySortOrder(int index)
{
    // Choosing the order already applied does not search again.
    if (index < 0 || index > int(SearchSortOrder::mostLiked) || SearchSortOrder(index) == m_appliedFilters.sortOrder)
        return;
    SearchFilters applied = m_appliedFilters;
    applied.sortOrder = SearchSortOrder(index);
    // The order goes into both sets, but other pending edits stay unapplied. With tag a pending
    // and none applied, the search runs with the new order and without a, while the panel still
    // shows a selected.
    SearchFilters pending = m_pendingFilters;
    pending.sortOrder = applied.sortOrder;
    setPendingFilters(pending);
    setAppliedFilters(applied);
    detach(searchThenFacets());
}

const QString SearchViewModel::adZone = QStringLiteral("zone_43");

QCoro::Task<void> SearchViewModel::loadAd()
{
    if (!m_adService)
        co_return;
    const Ticket ticket = m_adRequest.next();
    auto call = m_adService->fetchAd(adZone);
    // Nothing here catches a failed fetch: the exception ends in detach and the previous ad stays.
    const auto ad = co_await guarded(ticket, std::move(call));
    if (!ad)
        co_return;
    // The service may answer without an ad; the invalid QVariant then replaces the one shown
    // before.
    m_resultAd = *ad ? QVariant::fromValue(AdPresentation(**ad)) : QVariant();
    Q_EMIT resultAdChanged();
}

void SearchViewModel::screenAppeared()
{
    // Runs on each appearance of the screen, so returning to it asks for another ad.
    detach(loadAd());
}

void SearchViewModel::applyDraft(SearchFilterEditor* draft)
{
    if (!draft)
        return;
    // Has to come before apply(), which copies the pending set to the applied one. The search runs
    // even when the draft changed nothing.
    setPendingFilters(draft->filters());
    apply();
}

// --- setters ------------------------------------------------------------------------------------

void SearchViewModel::setDraftQuery(const QString& text)
{
    if (m_draftQuery == text)
        return;
    m_draftQuery = text;
    Q_EMIT draftQueryChanged();
}

void SearchViewModel::setSubmittedQuery(const QString& text)
{
    if (m_submittedQuery == text)
        return;
    m_submittedQuery = text;
    Q_EMIT submittedQueryChanged();
}

void SearchViewModel::setSuggestions(const QStringList& suggestions)
{
    if (m_suggestions == suggestions)
        return;
    m_suggestions = suggestions;
    Q_EMIT suggestionsChanged();
}

void SearchViewModel::replaceResults(QList<Comic> comics)
{
    // Compared here as well as in the model, because resultsChanged is sent from this method and
    // should follow real changes.
    if (m_results->comics() == comics)
        return;
    m_results->replace(std::move(comics));
    Q_EMIT resultsChanged();
}

void SearchViewModel::appendResults(const QList<Comic>& comics)
{
    m_results->append(comics);
    // Sent for an empty page too, although the model then inserts no rows.
    Q_EMIT resultsChanged();
}

void SearchViewModel::setTotalCount(qint64 count)
{
    if (m_totalCount == count)
        return;
    m_totalCount = count;
    Q_EMIT totalCountChanged();
}

void SearchViewModel::setResultsState(ResultsState state)
{
    if (m_resultsState == state)
        return;
    m_resultsState = state;
    Q_EMIT resultsStateChanged();
}

void SearchViewModel::setHasSubmittedSearch(bool value)
{
    if (m_hasSubmittedSearch == value)
        return;
    m_hasSubmittedSearch = value;
    Q_EMIT hasSubmittedSearchChanged();
    // The flag is one input of hasActiveSearchOrFilters. This signal also refreshes the editor's
    // facets and the content mode through the constructor's connections.
    Q_EMIT activeSearchOrFiltersChanged();
}

void SearchViewModel::setFetchingSuggestions(bool value)
{
    if (m_isFetchingSuggestions == value)
        return;
    m_isFetchingSuggestions = value;
    Q_EMIT isFetchingSuggestionsChanged();
}

void SearchViewModel::setFetchingFacets(bool value)
{
    if (m_isFetchingFacets == value)
        return;
    m_isFetchingFacets = value;
    Q_EMIT isFetchingFacetsChanged();
}

void SearchViewModel::setAvailableFacets(SearchFacets facets)
{
    // Not compared with the old facets, so each assignment reaches the editor through the
    // connected signal.
    m_availableFacets = std::move(facets);
    Q_EMIT availableFacetsChanged();
}

void SearchViewModel::setAppliedFilters(const SearchFilters& filters)
{
    if (m_appliedFilters == filters)
        return;
    m_appliedFilters = filters;
    Q_EMIT appliedFiltersChanged();
    // The applied filters alone can make a search active, so the content mode and the editor's
    // facets have to be refreshed here as well.
    Q_EMIT activeSearchOrFiltersChanged();
    Q_EMIT nonDefaultFiltersChanged();
}

void SearchViewModel::setPendingFilters(const SearchFilters& filters)
{
    if (m_pendingFilters == filters)
        return;
    // Stored before the editor is told, so slots run by the editor's signals read the new pending
    // set. setFilters does not send `edited`, so this method is not entered again.
    m_pendingFilters = filters;
    m_pendingEditor->setFilters(filters);
    Q_EMIT pendingFiltersChanged();
    Q_EMIT nonDefaultFiltersChanged();
}

} // namespace morvi
