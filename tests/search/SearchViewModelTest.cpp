/*
 * Drives SearchViewModel step by step against a fake service and, for the debounce, a fake sleep,
 * both of which record their calls. A call is either answered at once with a reply set beforehand
 * or held until the test releases or fails it, so a test can look at the model between two steps
 * and choose the order in which replies arrive. A draft goes through the sleep to an autocomplete
 * request; a submit or an applied filter set goes to a search and then, if the reply has no
 * facets, to a facets request. Much of the checking is about replies that arrive after the draft,
 * query or filters have moved on.
 */
#include "Morvi_Comic/Search/SearchViewModel.h"

#include "MorviKit/Networking/APIError.h"
#include "fakes/FakeServices.h"
#include "support/Await.h"

#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>

using namespace morvi;
using morvi::test::FakeSearchService;
using morvi::test::RecordedCall;
using State = SearchViewModel::ResultsState;

namespace {

// Stands in for the debounce's timer: it records the delay in milliseconds and stays suspended
// until the test releases that call. No time passes by itself, so a draft's request goes out
// exactly when a test lets it. The int a release passes in is not used.
QCoro::Task<void> gatedSleep(RecordedCall<int(qint64)>* sleeps, std::chrono::milliseconds delay)
{
    co_await (*sleeps)(delay.count());
}

Comic comic(const QString& id)
{
    Comic c;
    c.id = id;
    c.title = QStringLiteral("Title ") + id;
    return c;
}

// Builds one reply. The total is independent of the number of ids, so a test can send no rows with
// a total of 7, and an empty token means there is no further page. The facets stay unset, which
// makes the model ask for them apart.
SearchResultsData page(QStringList ids, std::optional<QString> token, qint64 total)
{
    SearchResultsData data;
    for (const QString& id : ids)
        data.comics.append(comic(id));
    data.nextPageToken = std::move(token);
    data.totalCount = total;
    return data;
}

// A facets reply with a single tag; its key tells the tests which of several replies the model
// kept.
FiltersData facetsWithTag(const QString& key)
{
    FiltersData data;
    data.facets.tags = QList<FacetItem> { FacetItem { key, 3 } };
    return data;
}

// Reduces rows to their ids, so that one comparison covers which comics are there, how many and in
// what order.
QStringList ids(const QList<Comic>& comics)
{
    QStringList out;
    for (const Comic& c : comics)
        out.append(c.id);
    return out;
}

class SearchViewModelTest : public ::testing::Test {
protected:
    // The model gets the gated sleep in place of its own timer. The lambda holds the fixture's
    // address and reaches sleeps through it on each debounce.
    SearchViewModelTest()
        : service(std::make_shared<FakeSearchService>())
        , model(service, [this](std::chrono::milliseconds d) { return gatedSleep(&sleeps, d); })
    {
    }

    // Types a draft and lets its debounce run out.
    void typeAndWait(const QString& text)
    {
        model.updateDraftQuery(text);
        // A blank draft starts no sleep, so this helper is for drafts with text. A fatal check
        // inside a helper leaves just the helper; the calling test goes on.
        ASSERT_GT(sleeps.pendingCount(), 0);
        // Releases the sleeps of earlier, overtaken drafts as well; the newest draft is the one
        // that goes on to send.
        while (sleeps.pendingCount() > 0)
            sleeps.release(0);
    }

    // Declared first because members are destroyed in reverse: the model goes before sleeps, which
    // its debounces may still be waiting on.
    RecordedCall<int(qint64)> sleeps;
    std::shared_ptr<FakeSearchService> service;
    SearchViewModel model;
};

} // namespace

TEST_F(SearchViewModelTest, EditsWithinTheDebounceSendOneAutocompleteWithTheTrimmedDraft)
{
    model.updateDraftQuery(QStringLiteral("on"));
    model.updateDraftQuery(QStringLiteral(" one"));
    model.updateDraftQuery(QStringLiteral(" one p "));
    // Each edit starts its own sleep, and the overtaken ones stay pending here. Waking all three,
    // oldest first, shows that the first two send nothing.
    ASSERT_EQ(sleeps.pendingCount(), 3);
    EXPECT_EQ(std::get<0>(sleeps.arguments(0)), 300);
    while (sleeps.pendingCount() > 0)
        sleeps.release(0);
    ASSERT_EQ(service->autocompleteCalls.count(), 1);
    EXPECT_EQ(std::get<0>(service->autocompleteCalls.arguments(0)), QStringLiteral("one p"));
    EXPECT_TRUE(model.isFetchingSuggestions());
    // Releasing a call runs the model on from where it waited before release returns, so the next
    // line can check the outcome without waiting.
    service->autocompleteCalls.release(AutocompleteData { { QStringLiteral("one piece"), QStringLiteral("one punch") } });
    EXPECT_EQ(model.suggestions(), (QStringList { QStringLiteral("one piece"), QStringLiteral("one punch") }));
    EXPECT_FALSE(model.isFetchingSuggestions());
    EXPECT_EQ(model.draftQuery(), QStringLiteral(" one p ")); // the field keeps what was typed
}

TEST_F(SearchViewModelTest, BlankDraftClearsSuggestionsWithoutARequest)
{
    typeAndWait(QStringLiteral("ab"));
    // Puts a suggestion in the list first, so that the blank draft has something to clear.
    service->autocompleteCalls.release(AutocompleteData { { QStringLiteral("abc") } });
    model.updateDraftQuery(QStringLiteral("   "));
    // The blank draft started no sleep, and the one request counted below is the earlier one for
    // "ab".
    EXPECT_EQ(sleeps.pendingCount(), 0);
    EXPECT_EQ(service->autocompleteCalls.count(), 1);
    EXPECT_TRUE(model.suggestions().isEmpty());
    EXPECT_EQ(model.resultsState(), State::Idle);
}

TEST_F(SearchViewModelTest, SuggestionRepliesForAnOlderDraftAreDropped)
{
    typeAndWait(QStringLiteral("ab"));
    model.updateDraftQuery(QStringLiteral("abc")); // still debouncing
    // The reply belongs to "ab", which was the draft when the request went out, but the field now
    // holds "abc". The draft at the time of the reply decides.
    service->autocompleteCalls.release(AutocompleteData { { QStringLiteral("ab-old") } });
    EXPECT_TRUE(model.suggestions().isEmpty());

    // A failure for the current draft empties the list; one for an older draft leaves it.
    while (sleeps.pendingCount() > 0)
        sleeps.release(0);
    // This answers the request for "abc", the current draft, so it is shown and gives the failure
    // below a list to leave alone.
    service->autocompleteCalls.release(AutocompleteData { { QStringLiteral("abcd") } });
    EXPECT_EQ(model.suggestions(), QStringList { QStringLiteral("abcd") });
    // The same text as the current draft still starts a sleep and sends a request; the failure
    // below needs that request to be pending.
    typeAndWait(QStringLiteral("abc"));
    model.updateDraftQuery(QStringLiteral("abcde"));
    service->autocompleteCalls.fail(APIError::serverError());
    EXPECT_EQ(model.suggestions(), QStringList { QStringLiteral("abcd") });
}

TEST_F(SearchViewModelTest, SubmitWhileSuggestionsAreLoadingDropsThem)
{
    typeAndWait(QStringLiteral("ab"));
    // Search and facets are answered at once so that the submit runs to its end, while the
    // autocomplete for "ab" is still held.
    service->searchCalls.answer(page({ QStringLiteral("1") }, std::nullopt, 1));
    service->getFiltersCalls.answer(FiltersData {});
    morvi::test::await(model.submitSearch());
    // The draft is still "ab" when this arrives, so comparing texts would not be enough to drop
    // it: the submit itself has to make the pending autocomplete out of date.
    service->autocompleteCalls.release(AutocompleteData { { QStringLiteral("abc") } });
    EXPECT_TRUE(model.suggestions().isEmpty());
    EXPECT_FALSE(model.isFetchingSuggestions());
}

TEST_F(SearchViewModelTest, SubmitTrimsSearchesThenAsksFacetsForTheSameText)
{
    model.updateDraftQuery(QStringLiteral("  one piece  "));
    // The task runs up to its first held call before submitSearch returns, which is why the search
    // is already pending on the next line. It is kept and awaited at the end, once both replies
    // have been released.
    auto task = model.submitSearch();
    ASSERT_EQ(service->searchCalls.pendingCount(), 1);
    EXPECT_EQ(std::get<0>(service->searchCalls.arguments(0)), QStringLiteral("one piece"));
    // The third argument is the page token; a first page is asked for without one.
    EXPECT_FALSE(std::get<2>(service->searchCalls.arguments(0)).has_value());
    EXPECT_EQ(model.resultsState(), State::Searching);
    EXPECT_EQ(service->getFiltersCalls.count(), 0); // facets only after the page
    // This one release carries the model through showing the page and on to sending the facets
    // request, where it waits again.
    service->searchCalls.release(page({ QStringLiteral("1"), QStringLiteral("2") }, QStringLiteral("t2"), 40));
    EXPECT_EQ(model.resultsState(), State::Results);
    EXPECT_EQ(model.totalCount(), 40);
    ASSERT_EQ(service->getFiltersCalls.pendingCount(), 1);
    EXPECT_EQ(std::get<0>(service->getFiltersCalls.arguments(0)), QStringLiteral("one piece"));
    service->getFiltersCalls.release(facetsWithTag(QStringLiteral("action")));
    morvi::test::await(std::move(task));
    ASSERT_TRUE(model.availableFacets().tags.has_value());
    EXPECT_EQ(model.availableFacets().tags->size(), 1);
    // Trimming applies to what is sent, not to the field.
    EXPECT_EQ(model.draftQuery(), QStringLiteral("  one piece  "));
}

TEST_F(SearchViewModelTest, BlankSubmitSearchesOnlyWhenAFilterOrSortIsActive)
{
    service->getFiltersCalls.answer(FiltersData {});
    service->searchCalls.answer(page({}, QStringLiteral("t"), 7));

    // With no text and no filter there is nothing to search, so the model stays Idle. The facets
    // are still asked for, with no query at all, so the filters can be offered before a first
    // search.
    morvi::test::await(model.submitSearch());
    EXPECT_EQ(service->searchCalls.count(), 0);
    EXPECT_EQ(model.resultsState(), State::Idle);
    EXPECT_FALSE(model.hasSubmittedSearch());
    ASSERT_EQ(service->getFiltersCalls.count(), 1);
    EXPECT_FALSE(std::get<0>(service->getFiltersCalls.arguments(0)).has_value());

    // The sort order alone makes the filters differ from the default, which is enough for a search
    // without text.
    SearchFilters latest;
    latest.sortOrder = SearchSortOrder::latest;
    model.setPendingFilters(latest);
    // setPendingFilters only stores the edit; applyFilters makes it the applied set and sends the
    // search.
    morvi::test::await(model.applyFilters());
    ASSERT_EQ(service->searchCalls.count(), 1);
    EXPECT_EQ(std::get<0>(service->searchCalls.arguments(0)), QString());
    EXPECT_EQ(std::get<1>(service->searchCalls.arguments(0)).sortOrder, SearchSortOrder::latest);
    // No rows: empty, with the total and token as the service sent them.
    EXPECT_EQ(model.resultsState(), State::Empty);
    EXPECT_EQ(model.totalCount(), 7);
    EXPECT_EQ(model.nextPageToken(), QStringLiteral("t"));
}

TEST_F(SearchViewModelTest, NextPagesAppendAndAreGuarded)
{
    service->getFiltersCalls.answer(FiltersData {});
    service->searchCalls.answer(page({ QStringLiteral("1"), QStringLiteral("2") }, QStringLiteral("p2"), 5));
    model.updateDraftQuery(QStringLiteral("q"));
    morvi::test::await(model.submitSearch());
    // Ends the automatic answer set above: from here each search waits to be released or failed by
    // hand.
    service->searchCalls.gate();

    auto first = model.loadMore();
    // Two requests with the token "p2" would add the same rows twice, so the second call has to
    // end without sending while the first is on its way.
    auto second = model.loadMore(); // while searching: nothing sent
    ASSERT_EQ(service->searchCalls.pendingCount(), 1);
    EXPECT_EQ(std::get<2>(service->searchCalls.lastArguments()), QStringLiteral("p2"));
    service->searchCalls.release(page({ QStringLiteral("3") }, QStringLiteral("p3"), 5));
    morvi::test::await(std::move(first));
    morvi::test::await(std::move(second));
    EXPECT_EQ(ids(model.results()), (QStringList { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3") }));

    // A failed next page keeps rows, token and total; the next try asks for the same page.
    auto failing = model.loadMore();
    // The rows so far are 1, 2 and 3 and the token is "p3". A failed next page reports through
    // failedPageError and leaves the state at Results; only a failed first page turns the screen
    // to Error.
    service->searchCalls.fail(APIError::networkError(QStringLiteral("offline")));
    morvi::test::await(std::move(failing));
    EXPECT_EQ(model.resultsState(), State::Results);
    EXPECT_EQ(model.results().size(), 3);
    EXPECT_EQ(model.nextPageToken(), QStringLiteral("p3"));
    EXPECT_EQ(model.totalCount(), 5);
    EXPECT_EQ(model.failedPageError(), QStringLiteral("Network error. Please check your connection."))
        << "the results' footer says why";
    auto retry = model.loadMore();
    // The token was kept through the failure, so the retry asks for "p3" again and no page is
    // skipped.
    EXPECT_EQ(std::get<2>(service->searchCalls.lastArguments()), QStringLiteral("p3"));
    EXPECT_TRUE(model.failedPageError().isEmpty()) << "asking again takes the failure away";
    // An empty page without a token ends the paging: the rows stay and the token is gone.
    service->searchCalls.release(page({}, std::nullopt, 5));
    morvi::test::await(std::move(retry));

    // Counted beforehand, because a loadMore that sends nothing leaves no other trace to check.
    const qsizetype sent = service->searchCalls.count();
    morvi::test::await(model.loadMore()); // no token left
    EXPECT_EQ(service->searchCalls.count(), sent);
}

TEST_F(SearchViewModelTest, FailedFirstPageShowsTheErrorAndKeepsTheSearchSubmitted)
{
    // Both calls fail because the facets are asked for even after a failed search, so the filters
    // stay usable on the error screen.
    service->getFiltersCalls.failWith(APIError::serverError());
    service->searchCalls.failWith(APIError::serverError());
    model.updateDraftQuery(QStringLiteral("q"));
    morvi::test::await(model.submitSearch());
    EXPECT_EQ(model.resultsState(), State::Error);
    EXPECT_EQ(model.resultsErrorMessage(), QStringLiteral("Search failed. Please try again."));
    EXPECT_TRUE(model.hasSubmittedSearch());
    // There is no earlier page to fall back on, so the total is 0, unlike a failed next page,
    // which keeps it.
    EXPECT_EQ(model.totalCount(), 0);
    // A failed facets request offers five present, empty lists.
    ASSERT_TRUE(model.availableFacets().categories.has_value());
    EXPECT_TRUE(model.availableFacets().categories->isEmpty());
}

// The facet counts that come with the results are the panel's, with nothing more asked; a reply
// without them asks apart, and when that fails the panel says why (with Retry) and asks again
// only when the filters are wanted again (the sheet opened, Retry), never by itself.
TEST_F(SearchViewModelTest, FacetsComeWithTheResultsOrAreAskedForAndAFailureWaitsToBeWanted)
{
    SearchResultsData withFacets = page({ QStringLiteral("1") }, std::nullopt, 1);
    // The facets are optional in a reply. Setting them, even with one group filled, is what tells
    // the model not to ask for them apart.
    withFacets.facets = SearchFacets {};
    withFacets.facets->tags = QList<FacetItem> { FacetItem { QStringLiteral("drama"), 2 } };
    service->searchCalls.answer(withFacets);
    model.updateDraftQuery(QStringLiteral("q"));
    morvi::test::await(model.submitSearch());
    EXPECT_EQ(service->getFiltersCalls.count(), 0);
    ASSERT_TRUE(model.availableFacets().tags.has_value());
    EXPECT_EQ(model.availableFacets().tags->value(0).key, QStringLiteral("drama"));

    // This reply has no facets, so the model sends the request that then fails.
    service->searchCalls.answer(page({ QStringLiteral("2") }, std::nullopt, 1));
    service->getFiltersCalls.failWith(APIError::serverError());
    model.updateDraftQuery(QStringLiteral("r"));
    morvi::test::await(model.submitSearch());
    ASSERT_EQ(service->getFiltersCalls.count(), 1);
    EXPECT_FALSE(model.facetsError().isEmpty()) << "the panel does not say the facets failed";
    // The "drama" tag of the search before is gone: after a failure the tags are present but
    // empty, so old counts don't stand beside new results.
    EXPECT_TRUE(model.availableFacets().tags.has_value() && model.availableFacets().tags->isEmpty());

    service->getFiltersCalls.gate();
    model.filtersWanted();
    model.filtersWanted(); // once while it is on its way
    ASSERT_EQ(service->getFiltersCalls.pendingCount(), 1);
    // The error is cleared when the request is sent, not when its reply arrives.
    EXPECT_TRUE(model.facetsError().isEmpty());
    service->getFiltersCalls.release(facetsWithTag(QStringLiteral("again")));
    EXPECT_EQ(model.availableFacets().tags->value(0).key, QStringLiteral("again"));
    model.filtersWanted(); // nothing failed: nothing asked
    // Two in total: the one that failed and the one retry. Neither the second call during the
    // retry nor the last one after it added a request.
    EXPECT_EQ(service->getFiltersCalls.count(), 2);
}

// Replies to an older query, filter set or a reset must not overwrite what is on screen.
TEST_F(SearchViewModelTest, RepliesToAnOlderSearchAreDropped)
{
    model.updateDraftQuery(QStringLiteral("old"));
    auto oldSearch = model.submitSearch();
    model.updateDraftQuery(QStringLiteral("new"));
    auto newSearch = model.submitSearch();
    ASSERT_EQ(service->searchCalls.pendingCount(), 2);
    // Answers the newer search first. The plain release after it takes the oldest call still
    // pending, which is the search for "old", so its reply arrives last and would win if the model
    // kept whatever came latest.
    service->searchCalls.releaseAt(1, page({ QStringLiteral("n1") }, QStringLiteral("n2"), 1));
    service->searchCalls.release(page({ QStringLiteral("o1") }, QStringLiteral("o2"), 9));
    EXPECT_EQ(ids(model.results()), QStringList { QStringLiteral("n1") });
    EXPECT_EQ(model.totalCount(), 1);
    EXPECT_EQ(model.nextPageToken(), QStringLiteral("n2"));

    // The overtaken search asks for no facets; a facets reply for the old query arriving after
    // another filter set was applied is dropped.
    ASSERT_EQ(service->getFiltersCalls.pendingCount(), 1);
    // An overtaken search still has to finish its task; it just ends without touching the model.
    morvi::test::await(std::move(oldSearch));
    SearchFilters tagged;
    tagged.tags = { QStringLiteral("drama") };
    model.setPendingFilters(tagged);
    // Same text, other filters. The facets request of the search for "new" is still pending, so
    // its reply now belongs to a filter set no longer applied.
    auto retag = model.applyFilters();
    service->getFiltersCalls.release(facetsWithTag(QStringLiteral("old")));
    morvi::test::await(std::move(newSearch));
    service->searchCalls.release(page({ QStringLiteral("n1") }, QStringLiteral("n2"), 1));
    // The retagged search asked for its own facets after its page, and these are the ones to be
    // shown.
    service->getFiltersCalls.release(facetsWithTag(QStringLiteral("new")));
    morvi::test::await(std::move(retag));
    EXPECT_EQ(model.availableFacets().tags->first().key, QStringLiteral("new"));
    EXPECT_FALSE(model.isFetchingFacets());

    // A next page of the old filter set arriving after the filters changed is dropped too.
    auto nextPage = model.loadMore();
    SearchFilters filtered;
    filtered.tags = { QStringLiteral("action") };
    model.setPendingFilters(filtered);
    auto apply = model.applyFilters();
    // The next page was sent before the filtered search, so release answers it first. The state
    // staying at Searching shows that the stale page did not end the newer search.
    service->searchCalls.release(page({ QStringLiteral("stale") }, QStringLiteral("x"), 99)); // the next page
    EXPECT_EQ(model.resultsState(), State::Searching);
    service->searchCalls.release(page({ QStringLiteral("f1") }, std::nullopt, 1));
    service->getFiltersCalls.release(FiltersData {});
    morvi::test::await(std::move(nextPage));
    morvi::test::await(std::move(apply));
    EXPECT_EQ(ids(model.results()), QStringList { QStringLiteral("f1") });

    // After a reset nothing that was in flight comes back.
    auto late = model.loadMore(); // no token: nothing
    // The filtered reply had no token, so this ends at once and leaves nothing pending that could
    // mix with the search below.
    morvi::test::await(std::move(late));
    model.updateDraftQuery(QStringLiteral("again"));
    auto lastSearch = model.submitSearch();
    model.reset();
    // The search was sent before the reset, so its reply still arrives. Kept, it would put a row
    // on a screen that has just been cleared.
    service->searchCalls.release(page({ QStringLiteral("ghost") }, QStringLiteral("g"), 3));
    morvi::test::await(std::move(lastSearch));
    EXPECT_TRUE(model.results().isEmpty());
    EXPECT_EQ(model.resultsState(), State::Idle);
    EXPECT_EQ(service->getFiltersCalls.pendingCount(), 0); // facets not asked for a reset search
}

TEST_F(SearchViewModelTest, PendingFiltersFollowSubmitAndApply)
{
    service->searchCalls.answer(page({ QStringLiteral("1") }, std::nullopt, 1));
    service->getFiltersCalls.answer(FiltersData {});
    model.updateDraftQuery(QStringLiteral("first"));
    morvi::test::await(model.submitSearch());

    SearchFilters edited;
    edited.finished = true;
    model.setPendingFilters(edited);
    // A submit searches with the applied filters and sets the pending ones back to them.
    morvi::test::await(model.submitSearch()); // unapplied edits are dropped
    EXPECT_EQ(model.pendingFilters(), model.appliedFilters());
    EXPECT_FALSE(model.appliedFilters().finished.has_value());

    // Applying after typing without submitting searches the submitted text with the new filters.
    model.updateDraftQuery(QStringLiteral("typed"));
    model.setPendingFilters(edited);
    morvi::test::await(model.applyFilters());
    // The query is the last submitted one, not the draft "typed": Apply changes the filters of the
    // search on screen and does not submit the field.
    EXPECT_EQ(std::get<0>(service->searchCalls.lastArguments()), QStringLiteral("first"));
    EXPECT_EQ(std::get<1>(service->searchCalls.lastArguments()).finished, std::optional<bool>(true));
    EXPECT_TRUE(model.hasNonDefaultFilters());

    // Clearing the field after a search keeps the results.
    model.updateDraftQuery(QString());
    EXPECT_EQ(model.resultsState(), State::Results);
    EXPECT_EQ(model.results().size(), 1);
}

// The wide panel's sort searches at once; what else the panel holds unapplied stays pending and
// is not sent with it.
TEST_F(SearchViewModelTest, AChosenSortSearchesAtOnceAndLeavesOtherEditsPending)
{
    service->searchCalls.answer(page({ QStringLiteral("1") }, std::nullopt, 1));
    service->getFiltersCalls.answer(FiltersData {});
    model.updateDraftQuery(QStringLiteral("first"));
    morvi::test::await(model.submitSearch());
    // Starts from the pending set so that finished is the one difference from what is applied.
    SearchFilters edited = model.pendingFilters();
    edited.finished = true;
    model.setPendingFilters(edited);

    // This returns no task to await, so the test runs the event loop until the page and the facets
    // after it are both in, for at most five seconds.
    model.applySortOrder(int(SearchSortOrder::mostRead));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.resultsState() == State::Results && !model.isFetchingFacets(); }, 5000));
    EXPECT_EQ(std::get<1>(service->searchCalls.lastArguments()).sortOrder, SearchSortOrder::mostRead);
    EXPECT_FALSE(std::get<1>(service->searchCalls.lastArguments()).finished.has_value());
    EXPECT_EQ(model.appliedFilters().sortOrder, SearchSortOrder::mostRead);
    // The new order goes into the pending set too. Otherwise a later Apply would send the old
    // order again and undo the choice.
    EXPECT_EQ(model.pendingFilters().sortOrder, SearchSortOrder::mostRead);
    EXPECT_EQ(model.pendingFilters().finished, std::optional<bool>(true)) << "still waiting for Apply";
    // After the sort is applied on both sides, finished is what still differs.
    EXPECT_TRUE(model.pendingDiffersFromApplied());
}

TEST_F(SearchViewModelTest, SelectingASuggestionSearchesItWithoutAnotherAutocomplete)
{
    service->searchCalls.answer(page({ QStringLiteral("1") }, std::nullopt, 1));
    service->getFiltersCalls.answer(FiltersData {});
    morvi::test::await(model.selectSuggestion(QStringLiteral("one piece ")));
    EXPECT_EQ(model.draftQuery(), QStringLiteral("one piece"));
    EXPECT_EQ(std::get<0>(service->searchCalls.lastArguments()), QStringLiteral("one piece"));
    // The suggestion is put in the field without going through the debounce, so no sleep starts
    // and no autocomplete follows for a text already chosen.
    EXPECT_EQ(sleeps.count(), 0);
    EXPECT_EQ(service->autocompleteCalls.count(), 0);
}

TEST_F(SearchViewModelTest, ResetRestoresEveryFieldAndCancelsTheDebounce)
{
    service->searchCalls.answer(page({ QStringLiteral("1") }, QStringLiteral("t"), 1));
    // Facets, a row, a token and a total are all filled in first, so that the checks after the
    // reset have something to see cleared.
    service->getFiltersCalls.answer(facetsWithTag(QStringLiteral("x")));
    model.updateDraftQuery(QStringLiteral("q"));
    morvi::test::await(model.submitSearch());
    // Starts a debounce that is still sleeping when the reset comes.
    model.updateDraftQuery(QStringLiteral("qq"));
    model.reset();
    // Wakes whatever sleeps are left. A debounce that survived the reset would send its
    // autocomplete here.
    while (sleeps.pendingCount() > 0)
        sleeps.release(0);
    EXPECT_EQ(service->autocompleteCalls.count(), 0);
    EXPECT_EQ(model.draftQuery(), QString());
    EXPECT_EQ(model.submittedQuery(), QString());
    EXPECT_TRUE(model.results().isEmpty());
    EXPECT_EQ(model.resultsState(), State::Idle);
    EXPECT_FALSE(model.nextPageToken().has_value());
    EXPECT_EQ(model.totalCount(), 0);
    EXPECT_FALSE(model.hasSubmittedSearch());
    EXPECT_EQ(model.appliedFilters(), SearchFilters {});
    // The lists are present and empty after a reset, not unset.
    ASSERT_TRUE(model.availableFacets().tags.has_value());
    EXPECT_TRUE(model.availableFacets().tags->isEmpty());
}

TEST(SearchScreenText, ResultCountIsSingularOnlyForOne)
{
    // Zero and negative totals give the bare word, so the heading doesn't claim a count there
    // isn't. From 1 up the number is shown, without a thousands separator.
    EXPECT_EQ(SearchViewModel::searchResultCountText(0), QStringLiteral("Results"));
    EXPECT_EQ(SearchViewModel::searchResultCountText(-3), QStringLiteral("Results"));
    EXPECT_EQ(SearchViewModel::searchResultCountText(1), QStringLiteral("1 result"));
    EXPECT_EQ(SearchViewModel::searchResultCountText(2), QStringLiteral("2 results"));
    EXPECT_EQ(SearchViewModel::searchResultCountText(1000), QStringLiteral("1000 results"));
}

TEST_F(SearchViewModelTest, ContentModeFollowsTheDraftSearchAndFilters)
{
    using Mode = SearchViewModel::ContentMode;
    EXPECT_EQ(model.contentMode(), Mode::Browse);
    model.updateDraftQuery(QStringLiteral("   "));
    EXPECT_EQ(model.contentMode(), Mode::Browse);
    // The mode follows the text at once: no sleep has been released and no suggestion has arrived
    // yet.
    model.updateDraftQuery(QStringLiteral("ab"));
    EXPECT_EQ(model.contentMode(), Mode::Suggest);
    EXPECT_EQ(model.screenTitle(), QStringLiteral("Search"));

    service->searchCalls.answer(page({ QStringLiteral("1") }, std::nullopt, 1));
    service->getFiltersCalls.answer(FiltersData {});
    morvi::test::await(model.submitSearch());
    EXPECT_EQ(model.contentMode(), Mode::ResultList);
    EXPECT_EQ(model.screenTitle(), QStringLiteral("Results"));
    model.updateDraftQuery(QString()); // clearing the field keeps the results
    // An empty field means Browse only while nothing has been searched; with a submitted search
    // the results stay until a reset.
    EXPECT_EQ(model.contentMode(), Mode::ResultList);
    model.reset();
    EXPECT_EQ(model.contentMode(), Mode::Browse);

    // A sort order alone is a filter: results, and the filter button drawn filled.
    SearchFilters latest;
    latest.sortOrder = SearchSortOrder::latest;
    model.setPendingFilters(latest);
    // Already true while the sort is just pending, before anything is applied.
    EXPECT_TRUE(model.hasNonDefaultFilters());
    morvi::test::await(model.applyFilters());
    EXPECT_EQ(model.contentMode(), Mode::ResultList);
}

TEST(SearchDebounce, ADebounceStillSleepingEndsWithItsViewModel)
{
    // The view model's own timer, not the test's: a screen that goes while the debounce sleeps
    // (the app ends within 300 ms of a keystroke) takes the sleeping debounce with it rather than
    // leaving it suspended to the process's end. The text is on the heap, so the debounce's frame
    // holds a share of it while it lives.
    auto service = std::make_shared<FakeSearchService>();
    // fromLatin1 allocates counted data. A QStringLiteral has no reference count, so sharing could
    // not tell whether the debounce still holds the text.
    const QString typed = QString::fromLatin1("dragon");
    {
        SearchViewModel model(service);
        model.updateDraftQuery(typed);
        // Empties the model's own draft, so the share left is the one in the sleeping debounce's
        // frame.
        model.updateDraftQuery(QString());
        // Shows that the debounce does hold the text while the model lives; without this the check
        // after the block would prove nothing.
        ASSERT_TRUE(typed.data_ptr()->isShared());
    }
    // With the model gone, typed must be the sole owner again. A share left over would be a
    // debounce frame that was not destroyed.
    EXPECT_FALSE(typed.data_ptr()->isShared()) << "the sleeping debounce outlived its view model";
    EXPECT_EQ(service->autocompleteCalls.count(), 0);
}
