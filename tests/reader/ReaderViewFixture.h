#pragma once

// The fixture of the reader's offscreen view tests: a real view model over gated fakes (no page
// picture ever goes to the network), a hand-moved clock and a QML harness.

#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Networking/APIError.h"
#include "MorviKit/Stores/ReadingProgressStore.h"
#include "Morvi_Comic/Reader/ReaderViewModel.h"
#include "ReaderTestSupport.h"
#include "fakes/FakeServices.h"
#include "support/Await.h"
#include "support/QmlTestHarness.h"

#include <gtest/gtest.h>
#include <memory>

namespace morvi::test {

class ReaderViewFixture : public ::testing::Test {
protected:
    ~ReaderViewFixture() override
    {
        // A load still waiting holds the services it called, so those fakes never end on their
        // own (and never fail what waits on them): what still waits fails here.
        episodes->getReaderContextCalls.failAllWaiting();
        episodes->getComicPagesCalls.failAllWaiting();
        ads->fetchAdCalls.failAllWaiting();
        history->getReadingHistoryCalls.failAllWaiting();
        history->upsertReadingHistoryCalls.failAllWaiting();
    }

    void SetUp() override
    {
        history->getReadingHistoryCalls.failWith(APIError::notFound());
        history->upsertReadingHistoryCalls.answer(ReadingHistoryItem {});
        ads->fetchAdCalls.answer(std::nullopt);
        ReaderViewModel::Dependencies dependencies;
        dependencies.episodeId = QStringLiteral("ep-1");
        dependencies.totalPages = 30;
        dependencies.episodeService = episodes;
        dependencies.adService = ads;
        dependencies.engagementTracker = &tracker;
        dependencies.readingProgressStore = &store;
        dependencies.readingHistoryService = history;
        dependencies.userDefaults = &defaults;
        dependencies.environment = time.environment();
        viewModel = std::make_unique<ReaderViewModel>(std::move(dependencies));
    }

    /// Pages without a picture address: nothing goes to the network here.
    static ComicPagesListData offline(ComicPagesListData batch)
    {
        for (ComicPage& page : batch.pages)
            page.mediaUrl.clear();
        return batch;
    }

    void open(const ComicPagesListData& pages, const ReaderContext& context)
    {
        episodes->getReaderContextCalls.answer(context);
        auto loading = viewModel->load();
        episodes->getComicPagesCalls.release(offline(pages));
        await(std::move(loading));
    }

    std::shared_ptr<FakeEpisodeService> episodes = std::make_shared<FakeEpisodeService>();
    std::shared_ptr<FakeAdService> ads = std::make_shared<FakeAdService>();
    std::shared_ptr<FakeReadingHistoryService> history = std::make_shared<FakeReadingHistoryService>();
    FakeEngagementTracker tracker;
    InMemoryUserDefaults defaults;
    ReadingProgressStore store { defaults, QStringLiteral("reader-1") };
    ManualTime time;
    std::unique_ptr<ReaderViewModel> viewModel;
    QmlTestHarness qml;
};

} // namespace morvi::test
