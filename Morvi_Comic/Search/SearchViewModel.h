#pragma once

// The whole state of the search tab: the draft in the field with its debounced suggestions, the
// submitted query, the applied and the pending filters, the result pages, the facets offered to
// the filter panel and the one results state the screen switches on.
//
// Replies are applied only while they still answer the search on screen: a newer submit, another
// filter set or a reset makes every earlier result page and facet reply stale, and it is dropped.

#include "MorviKit/Core/Guard.h"
#include "MorviKit/Records/Search.h"
#include "MorviKit/Services/AdServiceProtocol.h"
#include "MorviKit/Services/SearchServiceProtocol.h"
#include "Morvi_Comic/Common/ErrorText.h"
#include "Morvi_Comic/Common/PageCursor.h"
#include "Morvi_Comic/Search/SearchFilterEditor.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QObject>
#include <QLocale>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace morvi {

/// The result rows; a next page is inserted below the rows already shown.
class SearchResultsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the search view model")
public:
    enum Role {
        ComicIdRole = Qt::UserRole + 1,
        TitleRole,
        AuthorsRole,
        ThumbnailUrlRole,
        CategoriesRole,
        TagsRole,
        TotalReadsRole,
        TotalBookmarksRole,
        TotalLikesRole,
    };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Comic>& comics() const { return m_comics; }
    void replace(QList<Comic> comics);
    void append(const QList<Comic>& comics);

private:
    QList<Comic> m_comics;
};

class SearchViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the shell with its search service")

    Q_PROPERTY(QString draftQuery READ draftQuery NOTIFY draftQueryChanged FINAL)
    Q_PROPERTY(QString submittedQuery READ submittedQuery NOTIFY submittedQueryChanged FINAL)
    Q_PROPERTY(QStringList suggestions READ suggestions NOTIFY suggestionsChanged FINAL)
    Q_PROPERTY(morvi::SearchResultsModel* results READ resultsModel CONSTANT FINAL)
    Q_PROPERTY(int resultCount READ resultCount NOTIFY resultsChanged FINAL)
    Q_PROPERTY(qint64 totalCount READ totalCount NOTIFY totalCountChanged FINAL)
    Q_PROPERTY(bool hasNextPage READ hasNextPage NOTIFY nextPageTokenChanged FINAL)
    Q_PROPERTY(ResultsState resultsState READ resultsState NOTIFY resultsStateChanged FINAL)
    Q_PROPERTY(QString resultsErrorMessage READ resultsErrorMessage NOTIFY resultsStateChanged FINAL)
    /// A next page of results is on its way (the results' footer turns).
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY isLoadingMoreChanged FINAL)
    /// A next page of results failed: the results' footer says why (`failedPageError`) with
    /// Retry. Its token is kept; only Retry asks for it again.
    Q_PROPERTY(bool hasFailedPage READ hasFailedPage NOTIFY failedPageChanged FINAL)
    Q_PROPERTY(QString failedPageError READ failedPageError NOTIFY failedPageChanged FINAL)
    Q_PROPERTY(bool hasSubmittedSearch READ hasSubmittedSearch NOTIFY hasSubmittedSearchChanged FINAL)
    Q_PROPERTY(bool isFetchingSuggestions READ isFetchingSuggestions NOTIFY isFetchingSuggestionsChanged FINAL)
    Q_PROPERTY(bool isFetchingFacets READ isFetchingFacets NOTIFY isFetchingFacetsChanged FINAL)
    /// Why the facets of the search on screen could not be fetched ("" when they were, or none
    /// were asked for): the filter panel and sheet say so with Retry.
    Q_PROPERTY(QString facetsError READ facetsError NOTIFY facetsErrorChanged FINAL)
    Q_PROPERTY(bool hasActiveSearchOrFilters READ hasActiveSearchOrFilters NOTIFY activeSearchOrFiltersChanged FINAL)
    /// The applied or the pending filters differ from the default set (the filter button is drawn
    /// filled).
    Q_PROPERTY(bool hasNonDefaultFilters READ hasNonDefaultFilters NOTIFY nonDefaultFiltersChanged FINAL)
    /// The pending filters, edited in place by the wide layout's panel; its facets are the available
    /// ones while a search or filter is active, else none.
    Q_PROPERTY(morvi::SearchFilterEditor* pendingEditor READ pendingEditor CONSTANT FINAL)
    /// "Apply" of the wide panel is enabled.
    Q_PROPERTY(bool pendingDiffersFromApplied READ pendingDiffersFromApplied NOTIFY nonDefaultFiltersChanged FINAL)

    /// What the screen shows: categories, suggestions or the results area.
    Q_PROPERTY(ContentMode contentMode READ contentMode NOTIFY contentModeChanged FINAL)
    /// "Search" while browsing or typing, "Results" once something is searched or filtered.
    Q_PROPERTY(QString screenTitle READ screenTitle NOTIFY contentModeChanged FINAL)
    /// "Results" for a total below 1, else "1 result" / "N results".
    Q_PROPERTY(QString resultCountText READ resultCountText NOTIFY totalCountChanged FINAL)
    /// The sponsored row of the result list (an adPresentation), or undefined.
    Q_PROPERTY(QVariant resultAd READ resultAd NOTIFY resultAdChanged FINAL)

public:
    enum class ResultsState { Error, Idle, Searching, Results, Empty };
    Q_ENUM(ResultsState)
    enum class ContentMode { Browse, Suggest, ResultList };
    Q_ENUM(ContentMode)

    ContentMode contentMode() const;
    QString screenTitle() const;
    QString resultCountText() const { return searchResultCountText(m_totalCount); }
    /// The count heading the results; singular only for exactly 1.
    static QString searchResultCountText(qint64 count, const QLocale& locale = QLocale());

    /// Sleeps for the debounce; tests replace it with one they release by hand.
    using Sleeper = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;
    static constexpr std::chrono::milliseconds debounceDelay { 300 };

    explicit SearchViewModel(std::shared_ptr<SearchServiceProtocol> searchService, Sleeper sleeper = {},
        QObject* parent = nullptr);
    static const QString adZone;
    /// Where the result list's ad comes from; without one the list shows none.
    void setAdService(std::shared_ptr<AdServiceProtocol> adService) { m_adService = std::move(adService); }
    QVariant resultAd() const { return m_resultAd; }
    /// Each showing of the screen asks for the result list's ad again; nothing keeps the old one.
    QCoro::Task<void> loadAd();
    Q_INVOKABLE void screenAppeared();
    ~SearchViewModel() override;

    /// Five present and empty lists: what the panel offers before any facets arrive.
    static const SearchFacets& emptyFacets();
    /// The key under which a failed search is shown; translated where it is displayed.
    static const char* const searchFailedMessage;

    const QString& draftQuery() const { return m_draftQuery; }
    const QString& submittedQuery() const { return m_submittedQuery; }
    const QStringList& suggestions() const { return m_suggestions; }
    SearchResultsModel* resultsModel() const { return m_results; }
    const QList<Comic>& results() const { return m_results->comics(); }
    int resultCount() const { return int(m_results->comics().size()); }
    qint64 totalCount() const { return m_totalCount; }
    const std::optional<QString>& nextPageToken() const { return m_pages.nextToken(); }
    bool hasNextPage() const { return m_pages.hasMore(); }
    bool isLoadingMore() const { return m_pages.isLoadingMore(); }
    ResultsState resultsState() const { return m_resultsState; }
    bool hasFailedPage() const { return m_pages.hasFailedPage(); }
    QString failedPageError() const { return m_pages.failedPage().text(); }
    QString facetsError() const { return m_facetsError.text(); }
    /// The translated message of the error state; empty in every other state.
    QString resultsErrorMessage() const;
    bool hasSubmittedSearch() const { return m_hasSubmittedSearch; }
    bool isFetchingSuggestions() const { return m_isFetchingSuggestions; }
    bool isFetchingFacets() const { return m_isFetchingFacets; }
    const SearchFacets& availableFacets() const { return m_availableFacets; }
    const SearchFilters& appliedFilters() const { return m_appliedFilters; }
    const SearchFilters& pendingFilters() const { return m_pendingFilters; }
    void setPendingFilters(const SearchFilters& filters);
    bool hasActiveSearchOrFilters() const;
    bool hasNonDefaultFilters() const
    {
        return !(m_appliedFilters == SearchFilters {}) || !(m_pendingFilters == SearchFilters {});
    }
    bool pendingDiffersFromApplied() const { return !(m_pendingFilters == m_appliedFilters); }
    SearchFilterEditor* pendingEditor() const { return m_pendingEditor; }

    /// The field's text as the user typed it. Starts the debounced suggestions for a non-blank
    /// draft; a blank one clears them (and, with nothing searched or filtered, the results).
    Q_INVOKABLE void updateDraftQuery(const QString& text);

    QCoro::Task<void> fetchSuggestions(QString query);
    QCoro::Task<void> submitSearch();
    QCoro::Task<void> selectSuggestion(QString suggestion);
    QCoro::Task<void> performSearch();
    QCoro::Task<void> loadMore();
    QCoro::Task<void> fetchFacets();
    QCoro::Task<void> applyFilters();
    Q_INVOKABLE void reset();

    /// Fire-and-forget forms for the screen.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void chooseSuggestion(const QString& suggestion);
    Q_INVOKABLE void requestNextPage();
    Q_INVOKABLE void apply();
    /// The wide panel's sort: a new order searches at once, as a sort does where it is chosen,
    /// while the panel's other choices still wait for "Apply" (and stay pending meanwhile).
    Q_INVOKABLE void applySortOrder(int index);
    /// The filters sheet's "Apply": its draft becomes the pending set, then it is applied.
    Q_INVOKABLE void applyDraft(morvi::SearchFilterEditor* draft);
    /// The filters were shown (the sheet opened) or their Retry pressed: facets that failed for
    /// the search on screen are asked for again.
    Q_INVOKABLE void filtersWanted();

Q_SIGNALS:
    void draftQueryChanged();
    void submittedQueryChanged();
    void suggestionsChanged();
    void resultsChanged();
    void totalCountChanged();
    void nextPageTokenChanged();
    void resultsStateChanged();
    void isLoadingMoreChanged();
    void failedPageChanged();
    void facetsErrorChanged();
    void hasSubmittedSearchChanged();
    void isFetchingSuggestionsChanged();
    void isFetchingFacetsChanged();
    void activeSearchOrFiltersChanged();
    void appliedFiltersChanged();
    void pendingFiltersChanged();
    /// Every assignment of the facets notifies: the record has no equality.
    void availableFacetsChanged();
    void nonDefaultFiltersChanged();
    void contentModeChanged();
    void resultAdChanged();

private:
    QCoro::Task<void> debounce(Ticket ticket, QString query);
    QCoro::Task<void> fetchSuggestionsFor(Ticket cancellation, QString query);
    QCoro::Task<void> searchThenFacets();
    void cancelDebounce();
    bool hasSomethingToSearch() const;

    void setDraftQuery(const QString& text);
    void setSubmittedQuery(const QString& text);
    void setSuggestions(const QStringList& suggestions);
    void replaceResults(QList<Comic> comics);
    void appendResults(const QList<Comic>& comics);
    void setTotalCount(qint64 count);
    void setResultsState(ResultsState state);
    void setFacetsError(ErrorText error);
    /// Forgets the results and every page on its way: nothing is searched.
    void clearResults();
    void setHasSubmittedSearch(bool value);
    void setFetchingSuggestions(bool value);
    void setFetchingFacets(bool value);
    void setAvailableFacets(SearchFacets facets);
    void setAppliedFilters(const SearchFilters& filters);
    void syncEditorFacets();

    std::shared_ptr<SearchServiceProtocol> m_service;
    Sleeper m_sleep; // before the generations: a debounce still sleeping ends after its tickets

    QString m_draftQuery;
    QString m_submittedQuery;
    QStringList m_suggestions;
    SearchResultsModel* m_results;
    SearchFilterEditor* m_pendingEditor;
    SearchFacets m_availableFacets;
    SearchFilters m_appliedFilters;
    SearchFilters m_pendingFilters;
    qint64 m_totalCount = 0;
    bool m_hasSubmittedSearch = false;
    bool m_isFetchingSuggestions = false;
    bool m_isFetchingFacets = false;
    ResultsState m_resultsState = ResultsState::Idle;
    ErrorText m_facetsError;
    /// The facets that came with the first page of the search on screen, if the service sent
    /// any: then they are not asked for apart.
    std::optional<SearchFacets> m_replyFacets;

    // One generation per kind of request: a newer one (or a reset) makes older replies stale.
    Generation m_debounce;    // the pending debounce and the autocomplete it sent
    Generation m_suggestionsRequest; // whose reply clears isFetchingSuggestions
    // The result pages: the token, the failed next page, which replies are still wanted.
    PageCursor m_pages { false, { {}, [this] { Q_EMIT isLoadingMoreChanged(); }, [this] { Q_EMIT nextPageTokenChanged(); },
        [this] { Q_EMIT failedPageChanged(); } } };
    Generation m_facets;
    Generation m_lifetime;
    Generation m_adRequest;
    std::shared_ptr<AdServiceProtocol> m_adService;
    QVariant m_resultAd;    // never moves on: its tickets only say the view model still lives
};

} // namespace morvi
