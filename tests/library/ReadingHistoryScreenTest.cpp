// The reading-history screen with its model (fake service), and end to end against the stand-in:
// an episode read shows at the top of the history, and deleting it removes it from the service.

#include "Morvi_Comic/App/DependencyContainer.h"
#include "Morvi_Comic/Library/ReadingHistoryListViewModel.h"
#include "fakes/FakeServices.h"
#include "support/AccessibilityWalker.h"
#include "support/Await.h"
#include "support/QmlTestHarness.h"
#include "support/StandInService.h"

#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Networking/APIError.h"
#include "MorviKit/Services/ComicServiceProtocol.h"
#include "MorviKit/Services/EpisodeServiceProtocol.h"
#include "MorviKit/Services/ReadingHistoryServiceProtocol.h"
#include "MorviKit/Session/AuthManager.h"
#include "MorviKit/Session/InMemoryKeychainService.h"
#include "MorviKit/Stores/ReadingProgressStore.h"

#include <QQuickItem>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace morvi;
using namespace morvi::test;

namespace {

// The episode id is built from the comic id, so "b" gives "e-b" and a test can tell from the
// episode which row was opened. Page index and total are parameters because the rows need
// different progress, including a total of 0.
ReadingHistoryItem entry(const QString& comicId, qint64 pageIndex, qint64 totalPages)
{
    ReadingHistoryItem item;
    item.comicId = comicId;
    item.episodeId = QStringLiteral("e-") + comicId;
    item.episodeOrder = 12;
    item.pageIndex = pageIndex;
    item.totalPages = totalPages;
    item.comic = ReadingHistoryComic { QStringLiteral("龙之书 ") + comicId, {}, {}, {} };
    return item;
}

} // namespace

TEST(ReadingHistoryScreen, ShowsRowsDeletesAfterConfirmationAndReportsChanges)
{
    auto service = std::make_shared<FakeReadingHistoryService>();
    InMemoryUserDefaults defaults;
    ReadingProgressStore store(defaults, QStringLiteral("reader-1"));
    ReadingHistoryListViewModel vm(service, &store);
    // Set before the view is loaded, so the answer is ready when the screen asks for its first
    // page.
    service->listReadingHistoriesCalls.answer({ { entry(QStringLiteral("a"), 0, 0), entry(QStringLiteral("b"), 4, 10) }, std::nullopt, 2 });

    // Declared after the model, so the view is torn down first; it holds only a bare pointer to
    // vm.
    QmlTestHarness qml;
    auto* root = qml.load(QStringLiteral("import MorviComic.Library\nReadingHistoryListView {}"), { 390, 844 },
        { { "viewModel", QVariant::fromValue<QObject*>(&vm) } });
    ASSERT_TRUE(root);
    // The signals are declared in QML and have no C++ member to point at, so the spies name them
    // as strings.
    QSignalSpy changed(qml.rootObject(), SIGNAL(historyChanged()));
    QSignalSpy readerOpened(qml.rootObject(), SIGNAL(openReader(QVariant)));
    // Rows are created once the page has arrived and the list is laid out. Waiting for the second
    // one means later lookups by row name can succeed.
    ASSERT_TRUE(qml.waitFor([&] { return qml.find(QStringLiteral("historyRow_1")) != nullptr; }));
    EXPECT_EQ(changed.count(), 0); // not on first display
    EXPECT_TRUE(qml.find(QStringLiteral("deleteAllButton"))->isVisible());

    // "Page 1 of 0" with an empty bar.
    EXPECT_DOUBLE_EQ(qml.find(QStringLiteral("historyProgress"))->property("value").toDouble(), 0.0);

    // The click opens the reader with the values of row "b" and also leaves that comic's position
    // in the store.
    qml.click(qml.find(QStringLiteral("historyRow_1")));
    ASSERT_EQ(readerOpened.count(), 1);
    EXPECT_EQ(readerOpened.at(0).at(0).toMap().value(QStringLiteral("episodeId")).toString(), QStringLiteral("e-b"));
    ASSERT_TRUE(store.get(QStringLiteral("b")));

    // The answer must be in place before the dialog is confirmed, since the click starts the
    // deletion.
    service->deleteReadingHistoryCalls.answer({ true, 1 });
    // Raises the alert on the model directly; only the confirmation goes through the dialog.
    // settle() then gives the dialog time to come up before its button is looked for.
    vm.askDeleteHistory(QStringLiteral("b"));
    qml.settle();
    auto* confirm = qml.find(QStringLiteral("alertAction"));
    ASSERT_TRUE(confirm);
    qml.click(confirm);
    EXPECT_TRUE(qml.waitFor([&] { return vm.count() == 1; }));
    // Only the deletion counts as a change: opening the reader did not raise the signal.
    EXPECT_EQ(changed.count(), 1);

    // The next alert opens again, asked for by a screen reader's press on Delete All, and its
    // confirmation goes through the dialog.
    service->deleteAllReadingHistoriesCalls.answer({ true, 1 });
    QQuickItem* deleteAll = qml.find(QStringLiteral("deleteAllButton"));
    QAccessibleInterface* deleteAllElement = accessibleOf(deleteAll);
    ASSERT_TRUE(deleteAllElement);
    // Role and name are what a screen reader announces, so both are checked before the press is
    // sent the same way.
    EXPECT_EQ(deleteAllElement->role(), QAccessible::Button);
    EXPECT_EQ(deleteAllElement->text(QAccessible::Name), QStringLiteral("Delete All"));
    ASSERT_TRUE(accessiblePress(deleteAll));
    // Waits for the button to be visible, not just found, because the earlier alert already used a
    // button of this name.
    EXPECT_TRUE(qml.waitFor([&] { return qml.find(QStringLiteral("alertAction"))->isVisible(); }));
    qml.click(qml.find(QStringLiteral("alertAction")));
    EXPECT_TRUE(qml.waitFor([&] { return qml.find(QStringLiteral("historyEmptyState"))->isVisible(); }));
    // With no rows left there is nothing to delete, so the button goes away as the empty state
    // appears.
    EXPECT_FALSE(qml.find(QStringLiteral("deleteAllButton"))->isVisible());
    EXPECT_EQ(changed.count(), 2);
}

// By keyboard: Tab goes from row to row with no stop on the list itself between them, and Escape
// from a row goes back as Back does.
TEST(ReadingHistoryScreen, TabGoesRowToRowAndEscapeGoesBack)
{
    auto service = std::make_shared<FakeReadingHistoryService>();
    InMemoryUserDefaults defaults;
    ReadingProgressStore store(defaults, QStringLiteral("reader-1"));
    ReadingHistoryListViewModel vm(service, &store);
    service->listReadingHistoriesCalls.answer({ { entry(QStringLiteral("a"), 0, 3), entry(QStringLiteral("b"), 4, 10) }, std::nullopt, 2 });
    QmlTestHarness qml;
    ASSERT_TRUE(qml.load(QStringLiteral("import MorviComic.Library\nReadingHistoryListView {}"), { 390, 844 },
        { { "viewModel", QVariant::fromValue<QObject*>(&vm) } }));
    QSignalSpy back(qml.rootObject(), SIGNAL(back()));
    ASSERT_TRUE(qml.waitFor([&] { return qml.find(QStringLiteral("historyRow_1")) != nullptr; }));
    QQuickItem* list = qml.find(QStringLiteral("historyList"));
    QQuickItem* first = qml.find(QStringLiteral("historyRow_0"));
    // The focus chain is looked up from this row, and the Escape below needs a row to hold the
    // focus.
    first->forceActiveFocus();
    QQuickItem* next = first->nextItemInFocusChain(true);
    EXPECT_NE(next, list) << "the list is no Tab stop of its own";
    // Backwards as well, for Shift+Tab. Looking along the chain does not move the focus, so the
    // first row still has it when Escape is pressed.
    EXPECT_NE(first->nextItemInFocusChain(false), list);

    qml.keyClick(Qt::Key_Escape);
    EXPECT_EQ(back.count(), 1);
}

TEST(ReadingHistoryEndToEnd, ReadEpisodeShowsFirstAndDeletingRemovesIt)
{
    StandInService service({ QStringLiteral("--demo-user"), QStringLiteral("demo:demo-password") });
    // Stops here if the service did not start, because the configuration below takes its address
    // and keys from it.
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    AppConfiguration configuration;
    configuration.apiBaseUrl = service.baseUrl();
    configuration.apiKey = service.apiKey();
    configuration.signingKey = service.signingKey();
    configuration.keychainService = QStringLiteral("morvi.library-tests");
    configuration.adHost = service.adHost();
    configuration.shareHost = QUrl(QStringLiteral("https://share.morvi.invalid"));
    InMemoryUserDefaults defaults;
    DependencyContainer::Overrides overrides;
    // Session data stays in memory, so the test does not touch the system's keychain.
    overrides.keychain = std::make_unique<InMemoryKeychainService>();
    DependencyContainer container(configuration, defaults, std::move(overrides));
    await(container.authManager().login(QStringLiteral("demo"), QStringLiteral("demo-password"), false));

    // Reading an episode records it, as the reader does.
    auto comicsTask = container.comicService()->listComics(2, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
        std::nullopt, std::nullopt, std::nullopt);
    const ComicsListData comics = await(std::move(comicsTask));
    // Two comics are needed: one to stand at the top, and another to remain after the deletion.
    ASSERT_GE(comics.comics.size(), 2);
    // Going from 1 down to 0 makes the order telling: a history sorted by first written would put
    // comic 1 at the top, so finding comic 0 there shows that the latest read comes first.
    for (int i = 1; i >= 0; --i) { // the first comic is read last
        const QString comicId = comics.comics.at(i).id;
        auto episodesTask = container.episodeService()->listEpisodes(comicId, 1, std::nullopt, std::nullopt);
        const EpisodesListData episodes = await(std::move(episodesTask));
        ASSERT_FALSE(episodes.episodes.isEmpty());
        UpsertReadingHistoryPayload payload;
        payload.episodeId = episodes.episodes.first().id;
        payload.episodeOrder = 1;
        payload.episodeTitle = episodes.episodes.first().title;
        // Counted from zero, so the row is expected to show page 3.
        payload.pageIndex = 2;
        payload.totalPages = 8;
        auto upsert = container.readingHistoryService()->upsertReadingHistory(comicId, payload);
        await(std::move(upsert));
    }

    ReadingHistoryListViewModel vm(container.readingHistoryService(), &container.readingProgressStore());
    await(vm.loadInitialPage());
    ASSERT_GE(vm.count(), 2);
    EXPECT_EQ(vm.items().first().comicId, comics.comics.at(0).id);
    EXPECT_EQ(vm.index(0).data(ReadingHistoryListViewModel::PageNumberRole).toLongLong(), 3);

    EXPECT_TRUE(await(vm.deleteHistory(comics.comics.at(0).id)));
    // first() needs a non-empty list. Deleting comic 0 leaves at least the row recorded for comic
    // 1.
    EXPECT_NE(vm.items().first().comicId, comics.comics.at(0).id);
    // The service no longer has it either.
    ReadingHistoryListViewModel again(container.readingHistoryService());
    // A second model shares no rows with the first, so what it lists can only come from the
    // service. It is built without a store, which loading does not need.
    await(again.loadInitialPage());
    for (const auto& item : again.items())
        EXPECT_NE(item.comicId, comics.comics.at(0).id);
}
