// The comic page against the local stand-in over loopback, with the real client, session and
// services: open a comic, like it, bookmark it into a folder, open an episode, come back and see
// it marked read. The reader itself belongs to its own area; here the test does what the reader
// does when it shows an episode (marks it read on this device) and closes it. Then the page under
// the service's faults and a dropped connection: every failure ends in words that say what
// happened, with a way to try again, and a failed reload keeps the page.

#include "Morvi_Comic/ComicDetail/ComicDetailViewModel.h"

#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Networking/APIClient.h"
#include "MorviKit/Services/AdService.h"
#include "MorviKit/Services/BookmarkService.h"
#include "MorviKit/Services/ComicService.h"
#include "MorviKit/Services/CommentService.h"
#include "MorviKit/Services/EpisodeService.h"
#include "MorviKit/Services/RecommendationService.h"
#include "MorviKit/Session/AuthManager.h"
#include "MorviKit/Session/InMemoryKeychainService.h"
#include "support/Await.h"
#include "support/QmlTestHarness.h"
#include "support/DroppingProxy.h"
#include "support/StandInService.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QQuickItem>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

using namespace morvi;
using namespace morvi::test;

namespace {

const int kWait = 10000;

class ComicPageStandIn : public ::testing::Test {
protected:
    StandInService service { { "--comics", "20", "--demo-user", "demo:demo-password" } };
    QNetworkAccessManager network;
    InMemoryUserDefaults defaults;
    InMemoryKeychainService keychain;
    std::shared_ptr<APIClient> client;
    std::unique_ptr<AuthManager> auth;
    ComicDetailDependencies dependencies;
    QmlTestHarness qml;

    /// Signs in and builds the page's services over the API at `apiBase`.
    void start(const QUrl& apiBase)
    {
        ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
        client = std::make_shared<APIClient>(apiBase, service.apiKey(), service.signingKey(), &network);
        auth = std::make_unique<AuthManager>(keychain, *client, defaults);
        client->setTokenProvider(auth.get());
        await(auth->login(QStringLiteral("demo"), QStringLiteral("demo-password"), false));
        dependencies.comicService = std::make_shared<ComicService>(client);
        dependencies.episodeService = std::make_shared<EpisodeService>(client);
        dependencies.recommendationService = std::make_shared<RecommendationService>(client);
        dependencies.bookmarkService = std::make_shared<BookmarkService>(client);
        dependencies.commentService = std::make_shared<CommentService>(client);
        dependencies.adService = std::make_shared<AdService>(service.adHost(), &network);
        dependencies.userDefaults = &defaults;
        dependencies.progressAccount = QStringLiteral("reader-1");
    }

    /// Saves what the window shows when MORVI_SCREENSHOT_DIR names a folder (for looking at it).
    void keepPicture(const QString& name)
    {
        const QString dir = qEnvironmentVariable("MORVI_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            qml.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
};

class ComicDetailEndToEnd : public ComicPageStandIn, public ::testing::WithParamInterface<QSize> {
protected:
    void SetUp() override { start(service.baseUrl()); }
};

TEST_P(ComicDetailEndToEnd, OpenLikeBookmarkReadAndSeeTheReadMark)
{
    const QSize size = GetParam();
    const QString tag = QString::number(size.width());
    // The first comic of the catalogue.
    const ComicsListData list = await(dependencies.comicService->listComics(1, std::nullopt, std::nullopt, std::nullopt));
    ASSERT_FALSE(list.comics.isEmpty());
    const QString comicId = list.comics.first().id;

    auto* vm = new ComicDetailViewModel(comicId, dependencies);
    QQuickItem* page = qml.loadUrl(QUrl(QStringLiteral("qrc:/qt/qml/MorviComic/ComicDetail/ComicDetailView.qml")),
        size, { { "viewModel", QVariant::fromValue(vm) } });
    ASSERT_TRUE(page);
    vm->setParent(page);
    ASSERT_TRUE(qml.waitFor([&] { return !vm->isLoading(); }, kWait));
    ASSERT_TRUE(vm->hasComic()) << qPrintable(vm->errorText());
    // The phone's stretching cover, or the wide pane's whole cover.
    qml.waitFor([&] {
        return qml.find("coverImage")->property("ready").toBool() || qml.find("wholeCover")->property("ready").toBool();
    }, 3000);
    qml.settle();
    keepPicture(QStringLiteral("comic-") + tag);
    ASSERT_FALSE(vm->episodes().isEmpty());

    // Like: shown at once, and the service agrees on the next load.
    const bool wasLiked = vm->isLiked();
    qml.click(qml.find("likeButton"));
    EXPECT_EQ(vm->isLiked(), !wasLiked);
    const QString reactions = comicoutbox::laneOf(comicId, comicoutbox::likeComic);
    ASSERT_TRUE(qml.waitFor([&] { return dependencies.requestLanes->pending(reactions) == 0; }, kWait));

    // Bookmark into the default folder through the sheet.
    qml.click(qml.find("bookmarkButton"));
    ASSERT_TRUE(qml.waitFor([&] { return !vm->bookmarkFolders().isEmpty(); }, kWait));
    QQuickItem* sheet = qml.find("bookmarkSheet");
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(qml.waitFor([&] { return !sheet->property("selectedFolderId").toString().isEmpty(); }));
    const QString folderId = sheet->property("selectedFolderId").toString();
    qml.settle();
    keepPicture(QStringLiteral("sheet-") + tag);
    qml.click(sheet->findChild<QQuickItem*>(QStringLiteral("primaryButtonArea")));
    EXPECT_TRUE(vm->isBookmarked());
    QObject* drawer = page->findChild<QObject*>(QStringLiteral("bookmarkDrawer"));
    ASSERT_TRUE(qml.waitFor([&] { return !drawer->property("visible").toBool(); }));
    const QString bookmark = comicoutbox::laneOf(comicId, comicoutbox::createBookmark);
    ASSERT_TRUE(qml.waitFor([&] { return dependencies.requestLanes->pending(bookmark) == 0; }, kWait));
    const BookmarksListData inFolder = await(dependencies.bookmarkService->listBookmarks(folderId, 25, std::nullopt));
    EXPECT_TRUE(std::any_of(inFolder.bookmarks.begin(), inFolder.bookmarks.end(),
        [&](const Bookmark& b) { return b.comicId == comicId; }));

    // Open the first episode; the reader marks it read and closes.
    QSignalSpy requests(page, SIGNAL(screenRequested(QString, QVariant)));
    const QString episodeId = vm->episodes().first().id;
    QQuickItem* card = qml.find(QStringLiteral("episodeCard_") + episodeId);
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->property("isRead").toBool());
    // Tabbing to the card scrolls the page to it.
    card->forceActiveFocus(Qt::TabFocusReason);
    qml.settle();
    keepPicture(QStringLiteral("episodes-") + tag);
    qml.click(card);
    ASSERT_TRUE(qml.waitFor([&] { return requests.count() > 0; }));
    EXPECT_EQ(requests.last().at(0).toString(), "reader");
    EXPECT_EQ(requests.last().at(1).toMap().value("episodeId").toString(), episodeId);
    ReadingProgressStore(defaults, QStringLiteral("reader-1")).markEpisodeRead(comicId, episodeId);
    page->setProperty("selectedEpisodeId", QString());
    ASSERT_TRUE(qml.waitFor([&] { return qml.find(QStringLiteral("episodeCard_") + episodeId)->property("isRead").toBool(); }));

    // The page loaded again on coming back: the service keeps the like and the bookmark.
    ASSERT_TRUE(qml.waitFor([&] { return !vm->isLoading(); }, kWait));
    EXPECT_EQ(vm->isLiked(), !wasLiked);
    EXPECT_TRUE(vm->isBookmarked());
    qml.settle();
    keepPicture(QStringLiteral("after-") + tag);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ComicDetailEndToEnd, ::testing::Values(QSize(390, 844), QSize(1100, 800)),
    [](const auto& info) { return info.param.width() < 700 ? std::string("Compact") : std::string("Wide"); });

// The same page with a peer in front of the service that can break a connection after the
// service has answered.
class ComicPageFaults : public ComicPageStandIn {
protected:
    DroppingProxy proxy { service.baseUrl() };

    void SetUp() override
    {
        ASSERT_TRUE(proxy.isListening());
        start(proxy.baseUrl());
    }

    /// A new page for the first comic of the catalogue, its first load ended.
    ComicDetailViewModel* openPage()
    {
        const QString comicId = await(dependencies.comicService->listComics(1, std::nullopt, std::nullopt, std::nullopt)).comics.value(0).id;
        auto* vm = new ComicDetailViewModel(comicId, dependencies);
        // Tall enough that the first episode card is on screen below the cover.
        QQuickItem* page = qml.loadUrl(QUrl(QStringLiteral("qrc:/qt/qml/MorviComic/ComicDetail/ComicDetailView.qml")),
            { 390, 1600 }, { { "viewModel", QVariant::fromValue(vm) } });
        if (!page)
            return nullptr;
        vm->setParent(page);
        qml.waitFor([&] { return !vm->isLoading(); }, kWait);
        return vm;
    }

    bool shown(const char* name) const
    {
        for (QQuickItem* item = qml.find(QString::fromLatin1(name)); item; item = item->parentItem()) {
            if (!item->isVisible())
                return false;
        }
        return qml.find(QString::fromLatin1(name)) != nullptr;
    }

    /// The next few requests of `method` under `path` reach the service and lose its answer (a
    /// few, because the network stack may send a lost GET once more by itself).
    void dropAnswers(const QByteArray& method, const QByteArray& path) { proxy.dropAfterForwarding(method, path, 4); }
};

const QString kServiceFailed = QStringLiteral("Something went wrong. Please try again.");
const QString kConnectionFailed = QStringLiteral("Network error. Please check your connection.");

TEST_F(ComicPageFaults, TheBookmarkSheetSaysWhyItsFoldersDidNotComeAndRetryBringsThem)
{
    for (const bool dropped : { false, true }) {
        SCOPED_TRACE(dropped ? "dropped connection" : "500");
        ComicDetailViewModel* vm = openPage();
        ASSERT_TRUE(vm && vm->hasComic()) << qPrintable(vm ? vm->errorText() : QString());
        if (dropped)
            dropAnswers("GET", "/bookmark-folders");
        else
            ASSERT_TRUE(service.injectFault(QStringLiteral("listFolders"), 500, 1));

        qml.click(qml.find("bookmarkButton"));
        ASSERT_TRUE(qml.waitFor([&] { return shown("foldersError"); }, kWait)) << "the sheet never says the folders failed";
        EXPECT_FALSE(shown("foldersSpinner"));
        EXPECT_EQ(qml.find("foldersError")->property("message").toString(), dropped ? kConnectionFailed : kServiceFailed);
        QQuickItem* save = qml.find("confirmButton");
        ASSERT_TRUE(save);
        EXPECT_FALSE(save->isEnabled());

        // Retry, with the service answering again: the folders, the default one chosen.
        proxy.clearDrops();
        ASSERT_TRUE(service.clearFaults());
        QQuickItem* retry = qml.find("foldersError")->findChild<QQuickItem*>(QStringLiteral("retryButton"));
        ASSERT_TRUE(retry);
        qml.click(retry);
        ASSERT_TRUE(qml.waitFor([&] { return shown("folderList"); }, kWait));
        EXPECT_FALSE(shown("foldersError"));
        ASSERT_TRUE(qml.waitFor([&] { return save->isEnabled(); }));
        qml.keyClick(Qt::Key_Escape);
        QObject* drawer = qml.rootObject()->findChild<QObject*>(QStringLiteral("bookmarkDrawer"));
        ASSERT_TRUE(qml.waitFor([&] { return !drawer->property("visible").toBool(); }));
    }
}

TEST_F(ComicPageFaults, AFailedLoadSaysWhatFailedAndAFailedReloadKeepsThePage)
{
    enum class Fault { ServerError, Dropped, NotFound };
    const struct {
        const char* name;
        Fault fault;
        bool firstLoad;
        QString message;
        bool keepsPage;
    } cases[] = {
        { "first load, 500", Fault::ServerError, true, kServiceFailed, false },
        { "first load, dropped", Fault::Dropped, true, kConnectionFailed, false },
        { "reload, 500", Fault::ServerError, false, kServiceFailed, true },
        { "reload, dropped", Fault::Dropped, false, kConnectionFailed, true },
        // Gone from the service: the page cannot stay.
        { "reload, 404", Fault::NotFound, false, QStringLiteral("Comic not found."), false },
    };
    const QString comicId = await(dependencies.comicService->listComics(1, std::nullopt, std::nullopt, std::nullopt)).comics.value(0).id;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto inject = [&] {
            if (c.fault == Fault::Dropped)
                dropAnswers("GET", "/comics/" + comicId.toUtf8());
            else
                service.injectFault(QStringLiteral("comicDetail"), c.fault == Fault::NotFound ? 404 : 500, 4);
        };
        if (c.firstLoad)
            inject();
        ComicDetailViewModel* vm = openPage();
        ASSERT_TRUE(vm);
        if (!c.firstLoad) {
            ASSERT_TRUE(shown("comicDetailContent")) << qPrintable(vm->errorText());
            // Into an episode and back, as the reader closes: the page loads again as it comes back.
            inject();
            QQuickItem* card = qml.find(QStringLiteral("episodeCard_") + vm->episodes().value(0).id);
            ASSERT_TRUE(card);
            card->forceActiveFocus(Qt::TabFocusReason);
            qml.settle();
            qml.click(card);
            ASSERT_TRUE(qml.waitFor([&] { return shown("readerLoader"); }, kWait));
            qml.rootObject()->setProperty("selectedEpisodeId", QString());
            ASSERT_TRUE(qml.waitFor([&] { return vm->isLoading(); }, kWait));
            ASSERT_TRUE(qml.waitFor([&] { return !vm->isLoading(); }, kWait));
        }
        qml.settle();
        if (c.keepsPage) {
            EXPECT_TRUE(shown("comicDetailContent"));
            EXPECT_FALSE(shown("comicDetailError"));
            EXPECT_TRUE(vm->hasComic());
            EXPECT_EQ(qml.find("actionNotice")->property("text").toString(), c.message);
        } else {
            ASSERT_TRUE(shown("comicDetailError"));
            EXPECT_EQ(qml.find("comicDetailError")->property("message").toString(), c.message);
        }
        ASSERT_TRUE(service.clearFaults());
        proxy.clearDrops();
    }
}

} // namespace
