// The rankings' view model over a gated engagement service: one request per load for the chosen
// ranking and window, failures that empty the list, and replies for an earlier choice dropped.

#include "Morvi_Comic/Home/LeaderboardViewModel.h"

#include "MorviKit/Networking/APIError.h"
#include "fakes/FakeServices.h"
#include "support/Await.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace morvi;
using namespace morvi::test;

namespace {

// Builds a reply of count comics whose ids are the prefix plus an index from 0, so ranking("b", 2)
// lists b0 and b1. The prefix tells a test which reply filled the list.
LeaderboardData ranking(const QString& prefix, int count)
{
    LeaderboardData data;
    data.window = QStringLiteral("24h");
    for (int i = 0; i < count; ++i) {
        Comic c;
        c.id = prefix + QString::number(i);
        c.title = QStringLiteral("Comic ") + c.id;
        data.comics.append(c);
    }
    // The total and the token make the reply look like one page of many, although the number of
    // comics is simply count. Following the token would show up as an extra request in the call
    // counts.
    data.totalCount = 100;
    data.nextPageToken = QStringLiteral("next"); // never followed
    return data;
}

QStringList ids(const QList<Comic>& list)
{
    QStringList out;
    for (const Comic& c : list)
        out.append(c.id);
    return out;
}

// Members are built in declaration order, so the service must stay above the view model that takes
// it. Each test gets a new pair, and its call counts start at zero.
class LeaderboardViewModelTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeEngagementService> service = std::make_shared<FakeEngagementService>();
    LeaderboardViewModel viewModel { service };
};

TEST_F(LeaderboardViewModelTest, OneRequestPerLoadForTheChosenRankingAndWindow)
{
    EXPECT_EQ(viewModel.window(), TimeWindow::last24h);
    EXPECT_EQ(viewModel.tab(), LeaderboardViewModel::Tab::reads);
    service->getLeaderboardCalls.answer(ranking(QStringLiteral("r"), 12));
    service->getBookmarkLeaderboardCalls.answer(ranking(QStringLiteral("b"), 2));

    await(viewModel.loadTask());
    EXPECT_EQ(service->getLeaderboardCalls.count(), 1);
    EXPECT_EQ(viewModel.comics().size(), 12); // the whole reply, not the first page of ten
    // Ranks count from 1 while rows count from 0, so row 9 has rank 10.
    EXPECT_EQ(viewModel.comicsModel()->index(9).data(HomeComicListModel::RankRole).toInt(), 10);

    // Two changes followed by one load make one request, so the setters themselves send nothing;
    // the load reads the choice as it then stands.
    viewModel.setTab(LeaderboardViewModel::Tab::bookmarks);
    viewModel.setWindow(TimeWindow::last30d);
    await(viewModel.loadTask());
    EXPECT_EQ(service->getBookmarkLeaderboardCalls.count(), 1);
    EXPECT_EQ(std::get<0>(service->getBookmarkLeaderboardCalls.lastArguments()), TimeWindow::last30d);
    EXPECT_EQ(ids(viewModel.comics()), (QStringList { "b0", "b1" }));
    EXPECT_EQ(service->getLeaderboardCalls.count(), 1);
}

TEST_F(LeaderboardViewModelTest, SettingTheSameChoiceNotifiesNothingButChoosingItAgainReloads)
{
    // Both spies are attached before the first call, since a spy records only signals sent after
    // it was made.
    QSignalSpy window(&viewModel, &LeaderboardViewModel::windowChanged);
    QSignalSpy tab(&viewModel, &LeaderboardViewModel::tabChanged);
    viewModel.setWindow(TimeWindow::last24h);
    viewModel.setTabRawValue(QStringLiteral("reads"));
    viewModel.setTabRawValue(QStringLiteral("weekly")); // not a ranking: nothing
    EXPECT_EQ(window.count(), 0);
    EXPECT_EQ(tab.count(), 0);

    service->getLeaderboardCalls.answer(ranking(QStringLiteral("r"), 1));
    // Index 0 is the window already chosen. Unlike the setters, each choose call sends a request
    // even when nothing changes, which makes two. Only the number of calls is waited for, as no
    // task is kept here.
    viewModel.chooseWindow(0);
    viewModel.chooseTab(QStringLiteral("reads"));
    EXPECT_TRUE(service->getLeaderboardCalls.waitForCalls(2));
    EXPECT_EQ(window.count(), 0);
}

TEST_F(LeaderboardViewModelTest, EmptyIsLoadedAFailureEmptiesTheListAndTheNextLoadClearsTheError)
{
    // A reply with no comics is a success: the list is empty but no error is set.
    service->getLeaderboardCalls.answer(ranking(QStringLiteral("r"), 0));
    await(viewModel.loadTask());
    EXPECT_TRUE(viewModel.comics().isEmpty());
    EXPECT_FALSE(viewModel.hasError());
    EXPECT_FALSE(viewModel.isLoading());

    // Three rows are loaded first, so that the failure has something to empty.
    service->getLeaderboardCalls.answer(ranking(QStringLiteral("r"), 3));
    await(viewModel.loadTask());
    service->getLeaderboardCalls.failWith(APIError::serverError(500));
    await(viewModel.loadTask());
    EXPECT_TRUE(viewModel.comics().isEmpty());
    EXPECT_EQ(viewModel.comicsModel()->count(), 0);
    EXPECT_EQ(viewModel.errorMessage(), QStringLiteral("Failed to load rankings."));
    EXPECT_FALSE(viewModel.isLoading());

    // The gate holds the reply back until release, which lets the state be checked while the load
    // is under way.
    service->getLeaderboardCalls.gate();
    auto retry = viewModel.loadTask();
    EXPECT_FALSE(viewModel.hasError()) << "cleared when the load starts";
    EXPECT_TRUE(viewModel.isLoading());
    service->getLeaderboardCalls.release(ranking(QStringLiteral("r"), 2));
    await(std::move(retry));
    EXPECT_EQ(viewModel.comics().size(), 2);
    EXPECT_FALSE(viewModel.isLoading());
}

TEST_F(LeaderboardViewModelTest, ASwitchKeepsTheRowsUntilItsListArrivesAndALateReplyOfTheOldChoiceIsDropped)
{
    service->getLeaderboardCalls.answer(ranking(QStringLiteral("r"), 3));
    await(viewModel.loadTask());

    service->getLeaderboardCalls.gate();
    auto reads = viewModel.loadTask(); // a refresh of "Most Read" still out
    viewModel.setTab(LeaderboardViewModel::Tab::bookmarks);
    auto bookmarks = viewModel.loadTask();
    EXPECT_EQ(ids(viewModel.comics()), (QStringList { "r0", "r1", "r2" })) << "old rows stay meanwhile";
    EXPECT_TRUE(viewModel.isLoading());

    // The newer request is answered first and the older one second. If the last reply to arrive
    // won, the five "late" rows would replace b0 and b1.
    service->getBookmarkLeaderboardCalls.release(ranking(QStringLiteral("b"), 2));
    await(std::move(bookmarks));
    service->getLeaderboardCalls.release(ranking(QStringLiteral("late"), 5));
    await(std::move(reads));
    EXPECT_EQ(ids(viewModel.comics()), (QStringList { "b0", "b1" }));
    EXPECT_FALSE(viewModel.isLoading());

    // A stale failure neither empties the list nor shows an error.
    service->getBookmarkLeaderboardCalls.gate();
    // Here the bookmarks load is the old one. The reads load finishes with its single row r0
    // before the old one fails, so an error or an empty list could come only from the stale
    // failure.
    auto old = viewModel.loadTask();
    viewModel.setTab(LeaderboardViewModel::Tab::reads);
    service->getLeaderboardCalls.answer(ranking(QStringLiteral("r"), 1));
    auto fresh = viewModel.loadTask();
    await(std::move(fresh));
    service->getBookmarkLeaderboardCalls.fail(APIError::serverError(500));
    await(std::move(old));
    EXPECT_EQ(ids(viewModel.comics()), QStringList { "r0" });
    EXPECT_FALSE(viewModel.hasError());
}

TEST_F(LeaderboardViewModelTest, LoadIfEmptySendsNothingWhileRowsAreListed)
{
    service->getLeaderboardCalls.answer(ranking(QStringLiteral("r"), 2));
    // The list starts empty, so this call sends the one request; the two calls further down must
    // not raise the count.
    viewModel.loadIfEmpty();
    ASSERT_TRUE(service->getLeaderboardCalls.waitForCalls(1));
    viewModel.loadIfEmpty();
    viewModel.loadIfEmpty();
    EXPECT_EQ(service->getLeaderboardCalls.count(), 1);
}

} // namespace
