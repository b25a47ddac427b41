// Every load path of the app's screens against the local stand-in with its route failing: the
// home feed's rails, each ranking, the comic page itself and each of its sections, a comic's short
// code, the first page and the next page of every list (the latest comics and the recommendations
// opened from the feed; a tag's, an uploader's and a category's comics; episodes, comments, search
// results, the library's folders, all bookmarks and one folder's, the reading history), the search
// screen's categories, the bookmark sheet (fresh and reopened with its folders shown), the Move to
// Folder sheet and the reader's first and further batches. Each row opens the screen as the app
// does (the screen factory on a StackView, a destination's screen by its file, the reader as its
// cover), makes the route fail (500), reaches the load path and expects the failure where it
// happened: the error with Retry, the list's footer with Retry, never an empty list and never a
// spinner that does not stop. Then the service answers again, Retry is reached with Tab and
// pressed with Return or Space, as a keyboard user does, and the content comes. A code or comic the service does not know, and an avatar upload that fails after its
// sheet closed, follow the table.

#include "Morvi_Comic/App/AppRouter.h"
#include "Morvi_Comic/App/AppScreens.h"
#include "Morvi_Comic/App/DependencyContainer.h"
#include "Morvi_Comic/ComicDetail/ComicDetailViewModel.h"
#include "Morvi_Comic/Common/ScreenFactory.h"
#include "Morvi_Comic/Home/HomeViewModel.h"
#include "Morvi_Comic/Home/LeaderboardViewModel.h"
#include "Morvi_Comic/Library/AvatarProbe.h"
#include "Morvi_Comic/Library/FolderBookmarksViewModel.h"
#include "Morvi_Comic/Library/LibraryScreens.h"
#include "Morvi_Comic/Library/LibraryViewModel.h"
#include "Morvi_Comic/Reader/ReaderViewModel.h"
#include "Morvi_Comic/Search/CategoryBrowsing.h"
#include "Morvi_Comic/Search/SearchViewModel.h"
#include "ShellTestSupport.h"
#include "support/AppOverStandIn.h"
#include "support/Await.h"
#include "support/QmlTestHarness.h"
#include "support/StandInService.h"

#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Records/MorCode.h"
#include "MorviKit/Services/BookmarkServiceProtocol.h"
#include "MorviKit/Services/CategoryServiceProtocol.h"
#include "MorviKit/Services/ComicServiceProtocol.h"
#include "MorviKit/Services/CommentServiceProtocol.h"
#include "MorviKit/Services/EpisodeServiceProtocol.h"
#include "MorviKit/Services/ReadingHistoryServiceProtocol.h"
#include "MorviKit/Services/SearchServiceProtocol.h"
#include "MorviKit/Services/UserServiceProtocol.h"
#include "MorviKit/Session/AuthManager.h"

#include <QBuffer>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace morvi;
using namespace morvi::test;

namespace {

const int kWait = 15000;
// More than any screen here has stops before its Retry (a list's rows included).
const int kMostTabPresses = 200;

/// The app's services over the stand-in, signed in, its screens registered with a factory and a
/// StackView that pushes them by name; what a row needs of the catalogue is looked up once.
class Screens {
public:
    Screens()
        : service({ QStringLiteral("--comics"), QStringLiteral("300"), QStringLiteral("--demo-user"),
            QStringLiteral("demo:demo-password") })
    {
    }

    bool start()
    {
        if (!service.isRunning())
            return false;
        container = signedInContainer(standInConfiguration(service, QStringLiteral("morvi.load-failures-tests")), defaults);
        libraryScreens = std::make_unique<LibraryScreens>(libraryServicesOf(*container));
        categories = std::make_unique<CategoryGridModel>(container->categoryService());
        factory = std::make_unique<ScreenFactory>(screenServicesOf(*container));
        registerAppScreens(*factory);
        ScreenFactory::provide(&qml.engine(), factory.get());
        stack = qml.load(QStringLiteral(R"(
            import QtQuick
            import QtQuick.Controls
            import MorviComic.Common
            StackView {
                id: stack
                focus: true
                initialItem: Item {}
                function open(name, properties) { ScreenFactory.push(stack, name, properties) }
                function openFile(url, properties) { stack.push(url, properties) }
                // A sheet over the stack, as its screen opens it.
                function openSheet(url, properties) {
                    const sheet = Qt.createComponent(url).createObject(stack, properties)
                    sheet.open()
                    return sheet
                }
                function back() { while (stack.depth > 1) stack.pop(null) }
            })"),
            { 390, 844 });
        return stack != nullptr && findCatalogue();
    }

    /// Pushes the screen and waits until it has slid in.
    bool open(const QString& name, const QVariantMap& properties)
    {
        QMetaObject::invokeMethod(stack, "open", Q_ARG(QVariant, name), Q_ARG(QVariant, properties));
        return qml.waitFor([&] { return depth() == 2 && !busy(); }, kWait);
    }
    /// Pushes a screen of the library or the search area by its file, as their tabs show them.
    bool openFile(const QString& url, const QVariantMap& properties)
    {
        QMetaObject::invokeMethod(stack, "openFile", Q_ARG(QVariant, url), Q_ARG(QVariant, properties));
        return qml.waitFor([&] { return depth() == 2 && !busy(); }, kWait);
    }
    bool openSheet(const QString& url, const QVariantMap& properties)
    {
        QVariant made;
        QMetaObject::invokeMethod(stack, "openSheet", Q_RETURN_ARG(QVariant, made), Q_ARG(QVariant, url),
            Q_ARG(QVariant, properties));
        sheet = made.value<QObject*>();
        return sheet && qml.waitFor([&] { return sheet && sheet->property("opened").toBool(); }, kWait);
    }
    QVariant libraryScreensValue() const { return QVariant::fromValue<QObject*>(libraryScreens.get()); }
    /// Opens the reader as every screen does: its cover over the window.
    bool openReader(const Episode& episode)
    {
        const QVariantMap properties { { QStringLiteral("episodeId"), episode.id },
            { QStringLiteral("totalPages"), int(episode.pagesCount) } };
        const QJSValue made = qml.engine()
            .evaluate(QStringLiteral("(function(url, parent, properties) {"
                                     " return Qt.createComponent(url).createObject(parent, properties) })"))
            .call({ QJSValue(factory->url(QStringLiteral("reader")).toString()),
                qml.engine().toScriptValue(qml.window()->contentItem()), qml.engine().toScriptValue(properties) });
        reader = made.toQObject();
        return reader && qml.waitFor([&] { return reader && reader->property("opened").toBool(); }, kWait);
    }
    void back()
    {
        if (sheet)
            delete sheet.data();
        if (reader) {
            QMetaObject::invokeMethod(reader, "close");
            qml.waitFor([&] { return !reader; }, kWait);
        }
        QMetaObject::invokeMethod(stack, "back");
        qml.waitFor([&] { return depth() == 1 && !busy(); }, kWait);
    }
    int depth() const { return stack->property("depth").toInt(); }
    bool busy() const { return stack->property("busy").toBool(); }

    /// The item of that name under `start` (the whole window, sheets included, by default),
    /// visual children first.
    QQuickItem* find(const QString& name, QQuickItem* start = nullptr) const
    {
        QList<QQuickItem*> queue { start ? start : qml.window()->contentItem() };
        while (!queue.isEmpty()) {
            QQuickItem* item = queue.takeFirst();
            if (item->objectName() == name)
                return item;
            queue.append(item->childItems());
        }
        return nullptr;
    }
    /// Visible, with everything it lies in, and of some size.
    static bool shown(const QQuickItem* item)
    {
        if (!item || item->width() <= 0 || item->height() <= 0)
            return false;
        for (; item; item = item->parentItem()) {
            if (!item->isVisible() || item->opacity() <= 0)
                return false;
        }
        return true;
    }
    bool shown(const QString& name) const { return shown(find(name)); }
    int count(const QString& name) const
    {
        QQuickItem* item = find(name);
        return item ? item->property("count").toInt() : -1;
    }
    ComicDetailViewModel* comicPage() const
    {
        QQuickItem* view = find(QStringLiteral("comicDetailView"));
        return view ? view->property("viewModel").value<ComicDetailViewModel*>() : nullptr;
    }
    ReaderViewModel* readerModel() const { return reader ? reader->property("viewModel").value<ReaderViewModel*>() : nullptr; }
    /// Scrolls every Flickable the item lies in so that it is in the window, then clicks it. A
    /// list's content size is a guess until its rows are made, so this goes again until the item
    /// is in the window.
    void clickInView(QQuickItem* item)
    {
        const QRectF window(QPointF(0, 0), QSizeF(qml.window()->size()));
        for (int attempt = 0; item && attempt < 5 && !window.contains(QmlTestHarness::sceneRect(item).center()); ++attempt) {
            for (QQuickItem* flickable = item->parentItem(); flickable; flickable = flickable->parentItem()) {
                if (!flickable->inherits("QQuickFlickable"))
                    continue;
                auto* content = flickable->property("contentItem").value<QQuickItem*>();
                if (!content)
                    continue;
                const QRectF at = item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
                const qreal height = flickable->property("contentHeight").toReal();
                const qreal width = flickable->property("contentWidth").toReal();
                const qreal top = flickable->property("originY").toReal();
                const qreal left = flickable->property("originX").toReal();
                if (height > flickable->height()) {
                    flickable->setProperty("contentY",
                        std::clamp(at.center().y() - flickable->height() / 2, top, top + height - flickable->height()));
                }
                if (width > flickable->width()) {
                    flickable->setProperty("contentX",
                        std::clamp(at.center().x() - flickable->width() / 2, left, left + width - flickable->width()));
                }
            }
            qml.settle();
        }
        qml.click(item);
    }
    /// Scrolls the list of that name to its end, as a reader does, to bring its footer into view.
    void toEnd(const QString& name)
    {
        QQuickItem* list = find(name);
        if (!list)
            return;
        // Again until the list rests at its end: rows made as the view moves can change its
        // length under it, and on a slow machine one move can stop short of the last row, which
        // is what asks for the next page.
        qml.waitFor([&] {
            QMetaObject::invokeMethod(list, "positionViewAtEnd");
            qml.settle();
            return list->property("atYEnd").toBool();
        }, kWait);
    }

    StandInService service;
    InMemoryUserDefaults defaults;
    std::unique_ptr<DependencyContainer> container;
    std::unique_ptr<ScreenFactory> factory;
    QmlTestHarness qml;
    QQuickItem* stack = nullptr;
    QPointer<QObject> reader;
    QPointer<QObject> sheet;
    QPointer<QObject> model; // the view model of a library screen opened by its file
    std::unique_ptr<LibraryScreens> libraryScreens;
    std::unique_ptr<CategoryGridModel> categories;

    // What the rows open.
    Comic pagedComic;          // three pages of episodes, similar comics and comments
    Episode longEpisode;       // more than one batch of pages
    QString knownCode;         // the paged comic's short code
    // The category, tag and uploader with the most comics: each list has a second page.
    QVariantMap category;
    QString tag;
    QVariantMap creator;
    QString defaultFolderId;   // holds every bookmark made below: a second page of them

private:
    bool findCatalogue()
    {
        auto listing = container->comicService()->listComics(100, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            std::nullopt, std::nullopt, std::nullopt);
        const QList<Comic> comics = await(std::move(listing)).comics;
        for (const Comic& comic : comics) {
            if (pagedComic.id.isEmpty() && comic.totalEpisodes > 2 * ComicDetailViewModel::episodePageSize)
                pagedComic = comic;
            if (longEpisode.id.isEmpty()) {
                auto episodes = container->episodeService()->listEpisodes(comic.id, 50, std::nullopt, std::nullopt);
                for (const Episode& episode : await(std::move(episodes)).episodes) {
                    if (episode.pagesCount > 2 * ReaderViewModel::kPageBatchSize) {
                        longEpisode = episode;
                        break;
                    }
                }
            }
        }
        if (pagedComic.id.isEmpty() || longEpisode.id.isEmpty())
            return false;
        knownCode = pagedComic.normalizedMorCode().value_or(QString());
        if (!findBusiestLists())
            return false;
        // Enough folders and bookmarks for a second page of each.
        for (int i = 0; i < 26; ++i) {
            const QString name = QStringLiteral("Folder %1").arg(i);
            auto creating = container->bookmarkService()->createFolder(name);
            await(std::move(creating));
        }
        for (int i = 0; i < 21 && i < comics.size(); ++i) {
            const std::optional<QString> defaultFolder;
            auto bookmarking = container->bookmarkService()->createBookmark(comics.at(i).id, defaultFolder);
            await(std::move(bookmarking));
        }
        auto folders = container->bookmarkService()->listFolders(100, std::nullopt);
        for (const BookmarkFolder& folder : await(std::move(folders)).folders) {
            if (folder.isDefault)
                defaultFolderId = folder.id;
        }
        if (defaultFolderId.isEmpty())
            return false;
        // Enough reading history for a second page of the history.
        for (int i = 0; i < 21 && i < comics.size(); ++i) {
            auto listing = container->episodeService()->listEpisodes(comics.at(i).id, 1, std::nullopt, std::nullopt);
            const QList<Episode> episodes = await(std::move(listing)).episodes;
            if (episodes.isEmpty())
                return false;
            UpsertReadingHistoryPayload payload;
            payload.episodeId = episodes.first().id;
            payload.episodeOrder = 1;
            payload.episodeTitle = episodes.first().title;
            payload.pageIndex = 1;
            payload.totalPages = 8;
            auto saving = container->readingHistoryService()->upsertReadingHistory(comics.at(i).id, payload);
            await(std::move(saving));
        }
        // Enough comments for a second page of the comment list.
        const QString comic = QStringLiteral("comic");
        for (int i = 0; i < 22; ++i) {
            const QString text = QStringLiteral("Comment %1").arg(i);
            const std::optional<QString> noParent;
            auto posting = container->commentService()->createComment(comic, pagedComic.id, text, noParent);
            await(std::move(posting));
        }
        return true;
    }

    /// The category, the tag and the uploader with the most comics, each with more than a page.
    bool findBusiestLists()
    {
        auto first = container->comicService()->listComics(40, std::nullopt, std::nullopt, std::nullopt);
        const QList<Comic> comics = await(std::move(first)).comics;
        const qint64 page = 20;
        qint64 most = 0;
        QVariantMap busiestCategory;
        auto listing = container->categoryService()->listCategories(50, std::nullopt);
        for (const Category& each : await(std::move(listing)).categories) {
            const qint64 count = comicsWith(each.title, std::nullopt, std::nullopt);
            if (count > most) {
                most = count;
                busiestCategory = { { QStringLiteral("id"), each.id }, { QStringLiteral("title"), each.title },
                    { QStringLiteral("thumbnailUrl"), each.thumbnailUrl } };
            }
        }
        if (most <= page)
            return false;
        QSet<QString> tags;
        for (const Comic& comic : comics)
            tags.unite(QSet<QString>(comic.tags.cbegin(), comic.tags.cend()));
        most = 0;
        QString busiestTag;
        for (const QString& each : tags) {
            const qint64 count = comicsWith(std::nullopt, QStringList { each }, std::nullopt);
            if (count > most) {
                most = count;
                busiestTag = each;
            }
        }
        if (most <= page)
            return false;
        most = 0;
        QVariantMap busiestUploader;
        QSet<QString> asked;
        for (const Comic& comic : comics) {
            auto fetching = container->comicService()->getComic(comic.id);
            const Creator uploader = await(std::move(fetching)).creator;
            if (asked.contains(uploader.id))
                continue;
            asked.insert(uploader.id);
            const qint64 count = comicsWith(std::nullopt, std::nullopt, uploader.id);
            if (count > most) {
                most = count;
                busiestUploader = { { QStringLiteral("id"), uploader.id }, { QStringLiteral("displayName"), uploader.displayName },
                    { QStringLiteral("username"), uploader.username }, { QStringLiteral("avatarUrl"), uploader.avatarUrl } };
            }
        }
        if (most <= page)
            return false;
        category = busiestCategory;
        tag = busiestTag;
        creator = busiestUploader;
        return true;
    }

    /// How many comics the service lists with that filter.
    qint64 comicsWith(std::optional<QString> categoryTitle, std::optional<QStringList> tags, std::optional<QString> creatorId)
    {
        auto counting = container->comicService()->listComics(1, std::nullopt, std::nullopt, std::move(categoryTitle),
            std::move(tags), std::move(creatorId), std::nullopt, std::nullopt);
        return await(std::move(counting)).totalCount;
    }
};

enum class Path { FirstPage, NextPage, Section, Sheet };

struct Row {
    const char* name;
    Path path;
    const char* route;
    /// Opens the screen and reaches the load path; the route already fails for a first page,
    /// a section and a sheet, and is made to fail by `fail` after the first page otherwise.
    std::function<bool(Screens&)> reach;
    /// What shows the failure, and the Retry button inside it.
    const char* failure;
    const char* retry;
    /// The content that Retry brings.
    std::function<bool(Screens&)> content;
    /// Must not show meanwhile (an empty state said without the service saying so).
    const char* notShown = nullptr;
    /// For a next page, or a sheet opened again: what asks once the route fails (by default
    /// the list named by `failure` scrolled to its end).
    std::function<void(Screens&)> ask = {};
    /// The key that presses Retry once Tab has reached it.
    Qt::Key press = Qt::Key_Return;
};

// Named by its row: gtest would otherwise print the row's bytes, padding included.
void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

const QString kRetry = QStringLiteral("pageRetryButton");

std::vector<Row> rows()
{
    using Step = std::function<bool(Screens&)>;
    // One step, then the next once `ready` holds (a list with its first page, say).
    const auto then = [](Step open, Step ready) {
        return [=](Screens& s) { return open(s) && s.qml.waitFor([&] { return ready(s); }, kWait); };
    };
    const auto detail = [](Screens& s) {
        return s.open(QStringLiteral("comicDetail"), { { QStringLiteral("comicId"), s.pagedComic.id } })
            && s.qml.waitFor([&] { return s.comicPage() && !s.comicPage()->isLoading(); }, kWait);
    };
    const auto list = [](const char* screen, QVariantMap properties, const char* listName) {
        return [=](Screens& s) {
            QVariantMap props = properties;
            if (props.contains(QStringLiteral("comicId")))
                props[QStringLiteral("comicId")] = s.pagedComic.id;
            return s.open(QString::fromLatin1(screen), props)
                && s.qml.waitFor([&] { return s.find(QString::fromLatin1(listName)) != nullptr; }, kWait);
        };
    };
    // A list of comics the busiest category, tag or uploader fills.
    const auto listOf = [](const char* screen, std::function<QVariantMap(Screens&)> properties) {
        return [=](Screens& s) { return s.open(QString::fromLatin1(screen), properties(s)); };
    };
    const auto ofCategory = [](Screens& s) { return QVariantMap { { QStringLiteral("category"), s.category } }; };
    const auto ofTag = [](Screens& s) {
        return QVariantMap { { QStringLiteral("filterType"), QStringLiteral("tag") }, { QStringLiteral("value"), s.tag } };
    };
    const auto ofUploader = [](Screens& s) { return QVariantMap { { QStringLiteral("creator"), s.creator } }; };
    const auto countAtLeast = [](const char* name, int rows) {
        return [=](Screens& s) { return s.count(QString::fromLatin1(name)) >= rows; };
    };
    // Comics the list shows, its sponsored rows not counted (one follows the 20th comic).
    const auto comicsAtLeast = [](const char* name, int comics) {
        return [=](Screens& s) {
            QQuickItem* view = s.find(QString::fromLatin1(name));
            QObject* model = view ? view->property("model").value<QObject*>() : nullptr;
            return model && model->property("itemCount").toInt() >= comics;
        };
    };
    // What the view model of a screen opened by its file holds.
    const auto modelCountAtLeast = [](int rows) {
        return [=](Screens& s) { return s.model && s.model->property("count").toInt() >= rows; };
    };
    const QVariantMap comicOf { { QStringLiteral("comicId"), QString() } };

    // The home feed as its tab shows it, with a view model of its own.
    const auto home = [](Screens& s) {
        HomeViewModel::Services feed;
        feed.comicService = s.container->comicService();
        feed.recommendationService = s.container->recommendationService();
        feed.engagementService = s.container->engagementService();
        feed.readingHistoryService = s.container->readingHistoryService();
        feed.adService = s.container->adService();
        feed.progressStore = &s.container->readingProgressStore();
        auto* model = new HomeViewModel(std::move(feed), s.stack);
        s.model = model;
        return s.openFile(QStringLiteral("qrc:/qt/qml/MorviComic/Home/HomeView.qml"),
            { { QStringLiteral("viewModel"), QVariant::fromValue<QObject*>(model) },
                { QStringLiteral("stack"), QVariant::fromValue<QObject*>(s.stack) } });
    };
    // The comics of the rail that failed, in that rail.
    const auto railShows = [](const char* rail) {
        return [=](Screens& s) {
            QQuickItem* comics = s.find(QStringLiteral("railList"), s.find(QString::fromLatin1(rail)));
            return Screens::shown(comics) && comics->property("count").toInt() > 0;
        };
    };
    // The rankings as their tab shows them: most read first; the other ranking chosen as a
    // reader chooses it.
    const auto rankings = [](bool bookmarked) {
        return [=](Screens& s) {
            auto* model = new LeaderboardViewModel(s.container->engagementService(), s.stack);
            s.model = model;
            if (!s.openFile(QStringLiteral("qrc:/qt/qml/MorviComic/Home/LeaderboardView.qml"),
                    { { QStringLiteral("viewModel"), QVariant::fromValue<QObject*>(model) },
                        { QStringLiteral("stack"), QVariant::fromValue<QObject*>(s.stack) } }))
                return false;
            if (!bookmarked)
                return true;
            if (!s.qml.waitFor([&] { return s.count(QStringLiteral("rankingsList")) > 0; }, kWait))
                return false;
            s.qml.click(s.find(QStringLiteral("tab_bookmarks")));
            return true;
        };
    };
    // The library's screens as its tab shows them: by their file, with the library's view models.
    const auto library = [](Screens& s) {
        return s.openFile(QStringLiteral("qrc:/qt/qml/MorviComic/Library/LibraryView.qml"),
            { { QStringLiteral("screens"), s.libraryScreensValue() },
                { QStringLiteral("viewModel"),
                    QVariant::fromValue<QObject*>((s.model = s.libraryScreens->newLibraryViewModel(s.stack)).data()) },
                { QStringLiteral("opensProfile"), false } });
    };
    // All bookmarks, or the default folder's (which holds them all).
    const auto bookmarks = [](bool ofFolder) {
        return [=](Screens& s) {
            const QString folder = ofFolder ? s.defaultFolderId : QString();
            return s.openFile(QStringLiteral("qrc:/qt/qml/MorviComic/Library/FolderBookmarksView.qml"),
                { { QStringLiteral("screens"), s.libraryScreensValue() },
                    { QStringLiteral("viewModel"),
                        QVariant::fromValue<QObject*>((s.model = s.libraryScreens->newFolderBookmarksViewModel(folder, s.stack)).data()) } });
        };
    };
    // The search screen with a query most of the catalogue matches submitted.
    const auto searched = [](Screens& s) {
        auto* search = new SearchViewModel(s.container->searchService(), {}, s.stack);
        s.model = search;
        if (!s.openFile(QStringLiteral("qrc:/qt/qml/MorviComic/Search/SearchView.qml"),
                { { QStringLiteral("viewModel"), QVariant::fromValue<QObject*>(search) },
                    { QStringLiteral("stack"), QVariant::fromValue<QObject*>(s.stack) },
                    // A grid of its own: the categories row starts from one never loaded.
                    { QStringLiteral("categoryGrid"),
                        QVariant::fromValue<QObject*>(new CategoryGridModel(s.container->categoryService(), s.stack)) } }))
            return false;
        search->updateDraftQuery(QStringLiteral("e"));
        search->submit();
        return true;
    };
    const auto reader = [](Screens& s) { return s.openReader(s.longEpisode); };
    const auto readerLoaded = [](Screens& s) { return s.readerModel() && !s.readerModel()->isLoading(); };
    // The records of later batches are fetched behind the first page shown: the service fails
    // them from the start, so the failure waits where the reader reads on to.
    const auto readerWithLaterBatchesFailing = [reader](Screens& s) {
        StandInService::Fault failing;
        failing.status = 500;
        failing.times = 1000;
        failing.after = 1;
        return s.service.injectFault(QStringLiteral("comicPages"), failing) && reader(s);
    };

    return {
        // The home feed's rails, each failing alone: that rail says so with Retry.
        { "home: for you rail", Path::Section, "homeRecommendations", home, "forYouRail", "retryButton",
            railShows("forYouRail"), "railEmpty" },
        { "home: latest updates rail", Path::Section, "comics", home, "latestUpdatesRail", "retryButton",
            railShows("latestUpdatesRail"), "railEmpty" },
        { "home: rankings rail", Path::Section, "leaderboards", home, "rankingsRail", "retryButton",
            railShows("rankingsRail"), "railEmpty" },
        // The rankings, each on its own route.
        { "rankings: most read", Path::FirstPage, "leaderboards", rankings(false), "rankingsError", "retryButton",
            countAtLeast("rankingsList", 1), "rankingsEmpty" },
        { "rankings: most bookmarked", Path::FirstPage, "bookmarkLeaderboards", rankings(true), "rankingsError",
            "retryButton", countAtLeast("rankingsList", 1), "rankingsEmpty" },
        // The comic page itself, opened from a list and from a comic's short code.
        { "comic page: the comic", Path::FirstPage, "comicDetail",
            [](Screens& s) { return s.open(QStringLiteral("comicDetail"), { { QStringLiteral("comicId"), s.pagedComic.id } }); },
            "comicDetailError", "retryButton", [](Screens& s) { return s.shown(QStringLiteral("comicDetailContent")); } },
        { "comic link: its code", Path::FirstPage, "sharePreviewByMorCode",
            [](Screens& s) {
                return !s.knownCode.isEmpty()
                    && s.open(QStringLiteral("linkedComic"), { { QStringLiteral("comicReference"), s.knownCode } });
            },
            "linkedComicError", "linkedComicRetry", [](Screens& s) { return s.shown(QStringLiteral("comicDetailContent")); } },
        // The comic page's sections, each failing alone.
        { "comic page: episodes", Path::Section, "episodes", detail, "episodesSectionError", "pageRetryButton",
            countAtLeast("episodeStrip", 1) },
        { "comic page: similar comics", Path::Section, "similarComics", detail, "similarSectionError", "pageRetryButton",
            countAtLeast("similarStrip", 1) },
        { "comic page: latest comments", Path::Section, "listComments", detail, "commentsSectionError",
            "pageRetryButton", [](Screens& s) { return s.comicPage()->commentModel()->rowCount() > 0; }, "noComments" },
        { "comic page: next page of episodes", Path::NextPage, "episodes", detail, "episodePageFooter",
            "pageRetryButton", countAtLeast("episodeStrip", 2 * ComicDetailViewModel::episodePageSize), nullptr,
            [](Screens& s) { s.toEnd(QStringLiteral("episodeStrip")); } },
        // The bookmark sheet, fresh.
        { "comic page: bookmark sheet", Path::Sheet, "listFolders",
            [=](Screens& s) {
                if (!detail(s))
                    return false;
                s.clickInView(s.find(QStringLiteral("bookmarkButton")));
                return s.qml.waitFor([&] { return s.shown(QStringLiteral("bookmarkSheet")); }, kWait);
            },
            "foldersError", "retryButton", [](Screens& s) { return s.shown(QStringLiteral("folderList")); } },
        // Full lists: first page and next page.
        { "episode list: first page", Path::FirstPage, "episodes", list("episodeList", comicOf, "episodeList"),
            "listError", "retryButton", countAtLeast("episodeList", 1) },
        { "episode list: next page", Path::NextPage, "episodes", list("episodeList", comicOf, "episodeList"),
            "episodeList", "pageRetryButton", countAtLeast("episodeList", 26) },
        { "latest comics: first page", Path::FirstPage, "comics", list("latestComics", {}, "comicList"), "listError",
            "retryButton", comicsAtLeast("comicList", 1) },
        { "latest comics: next page", Path::NextPage, "comics",
            then(list("latestComics", {}, "comicList"), comicsAtLeast("comicList", 20)), "comicList", "pageRetryButton",
            comicsAtLeast("comicList", 21) },
        { "recommendations: first page", Path::FirstPage, "homeRecommendations", list("recommendations", {}, "comicList"),
            "listError", "retryButton", comicsAtLeast("comicList", 1) },
        { "recommendations: next page", Path::NextPage, "homeRecommendations",
            then(list("recommendations", {}, "comicList"), comicsAtLeast("comicList", 20)), "comicList",
            "pageRetryButton", comicsAtLeast("comicList", 21) },
        { "tag's comics: first page", Path::FirstPage, "comics", listOf("filteredComics", ofTag), "listError",
            "retryButton", comicsAtLeast("comicList", 1) },
        { "tag's comics: next page", Path::NextPage, "comics",
            then(listOf("filteredComics", ofTag), comicsAtLeast("comicList", 20)), "comicList", "pageRetryButton",
            comicsAtLeast("comicList", 21) },
        { "uploader's comics: first page", Path::FirstPage, "comics", listOf("knightComics", ofUploader), "listError",
            "retryButton", comicsAtLeast("knightComicList", 1) },
        { "uploader's comics: next page", Path::NextPage, "comics",
            then(listOf("knightComics", ofUploader), comicsAtLeast("knightComicList", 20)), "knightComicList",
            "pageRetryButton", comicsAtLeast("knightComicList", 21) },
        { "category's comics: first page", Path::FirstPage, "comics", listOf("categoryComics", ofCategory), "listError",
            "retryButton", comicsAtLeast("categoryComics", 1) },
        { "category's comics: next page", Path::NextPage, "comics",
            then(listOf("categoryComics", ofCategory), comicsAtLeast("categoryComics", 20)), "categoryComics",
            "pageRetryButton", comicsAtLeast("categoryComics", 21) },
        { "comments: first page", Path::FirstPage, "listComments", list("commentList", comicOf, "commentList"),
            "commentsErrorState", "retryButton", countAtLeast("commentList", 1), "commentsEmptyState" },
        { "comments: next page", Path::NextPage, "listComments", list("commentList", comicOf, "commentList"),
            "commentList", "pageRetryButton", countAtLeast("commentList", 21) },
        // The reader's first batch: the error with Retry, over which the reader can close.
        { "reader: first batch of pages", Path::FirstPage, "comicPages", reader, "readerError", "retryButton",
            [](Screens& s) { return s.readerModel()->pageCount() > 0; } },
        // The reader's further batch: the failure where the missing pages start, no end ad and no
        // way to the next episode before the last page.
        { "reader: next batch of pages", Path::NextPage, "comicPages", then(readerWithLaterBatchesFailing, readerLoaded), "morePagesRow",
            "pageRetryButton", [](Screens& s) { return s.readerModel()->pageCount() > ReaderViewModel::kPageBatchSize; },
            "endAdRow",
            // Reading on to the last page loaded.
            [](Screens& s) { s.readerModel()->didViewPage(s.readerModel()->pageCount() - 1); } },
        // The library's lists and sheets.
        { "library: folders", Path::FirstPage, "listFolders", library, "libraryError", "retryButton",
            modelCountAtLeast(1) },
        { "library: next page of folders", Path::NextPage, "listFolders", then(library, modelCountAtLeast(25)),
            "libraryList", "pageRetryButton", modelCountAtLeast(26) },
        { "all bookmarks: first page", Path::FirstPage, "listBookmarks", bookmarks(false), "bookmarksError",
            "retryButton", modelCountAtLeast(1), "bookmarksEmpty" },
        { "all bookmarks: next page", Path::NextPage, "listBookmarks", then(bookmarks(false), modelCountAtLeast(20)),
            "bookmarksList", "pageRetryButton", modelCountAtLeast(21) },
        { "a folder's bookmarks: first page", Path::FirstPage, "listBookmarks", bookmarks(true), "bookmarksError",
            "retryButton", modelCountAtLeast(1), "bookmarksEmpty" },
        { "a folder's bookmarks: next page", Path::NextPage, "listBookmarks", then(bookmarks(true), modelCountAtLeast(20)),
            "bookmarksList", "pageRetryButton", modelCountAtLeast(21) },
        { "move to folder sheet", Path::Sheet, "listFolders",
            [](Screens& s) {
                return s.openSheet(QStringLiteral("qrc:/qt/qml/MorviComic/Library/FolderPickerSheet.qml"),
                    { { QStringLiteral("screens"), s.libraryScreensValue() } });
            },
            "pickerList", "pageRetryButton", countAtLeast("pickerList", 1) },
        // The bookmark sheet opened again with its folders shown: a reload that fails says so.
        { "comic page: bookmark sheet opened again", Path::NextPage, "listFolders",
            [=](Screens& s) {
                if (!detail(s))
                    return false;
                s.qml.click(s.find(QStringLiteral("bookmarkButton")));
                if (!s.qml.waitFor([&] { return s.shown(QStringLiteral("folderList")); }, kWait))
                    return false;
                s.qml.click(s.find(QStringLiteral("closeButton"), s.find(QStringLiteral("bookmarkSheet"))));
                // Closed, its closing transition included.
                auto* drawer = s.stack->findChild<QObject*>(QStringLiteral("bookmarkDrawer"));
                return drawer && s.qml.waitFor([&] { return !drawer->property("visible").toBool(); }, kWait);
            },
            "bookmarkSheet", "pageRetryButton",
            [](Screens& s) { return s.comicPage()->bookmarkFoldersError().isEmpty() && s.shown(QStringLiteral("folderList")); },
            nullptr, [](Screens& s) { s.qml.click(s.find(QStringLiteral("bookmarkButton"))); } },
        // The search screen's results, a query most of the catalogue matches.
        { "search: first page of results", Path::FirstPage, "search", searched, "searchError", "retryButton",
            countAtLeast("resultList", 1), "noResults" },
        { "search: next page of results", Path::NextPage, "search", then(searched, countAtLeast("resultList", 20)),
            "resultList", "pageRetryButton", countAtLeast("resultList", 21) },
        // The reading history, as the home screen opens it.
        { "reading history: first page", Path::FirstPage, "readingHistories", list("history", {}, "historyList"),
            "historyError", "retryButton", countAtLeast("historyList", 1), "historyEmptyState" },
        { "reading history: next page", Path::NextPage, "readingHistories",
            then(list("history", {}, "historyList"), countAtLeast("historyList", 20)), "historyList", "pageRetryButton",
            countAtLeast("historyList", 21) },
        // The search screen's categories.
        { "search: categories", Path::FirstPage, "categories",
            [](Screens& s) {
                const bool opened = s.openFile(QStringLiteral("qrc:/qt/qml/MorviComic/Search/CategoryGridView.qml"),
                    { { QStringLiteral("grid"), QVariant::fromValue<QObject*>(s.categories.get()) } });
                s.categories->appeared();
                return opened;
            },
            "categoriesError", "retryButton", [](Screens& s) { return !s.categories->categories().isEmpty(); } },
    };
}

/// A keyboard user presses a button with Return or with Space: every other row presses its Retry
/// with Space. Inside the reader Space always pages, so its rows press Return.
std::vector<Row> pressedWithEitherKey(std::vector<Row> table)
{
    for (size_t i = 0; i < table.size(); ++i) {
        const bool inTheReader = QByteArray(table[i].name).startsWith("reader:");
        table[i].press = i % 2 && !inTheReader ? Qt::Key_Space : Qt::Key_Return;
    }
    return table;
}

/// Asks for the next page the way the screen does: the list's end coming into view.
void reachNextPage(Screens& s, const Row& row)
{
    if (row.ask)
        row.ask(s);
    else
        s.toEnd(QString::fromLatin1(row.failure));
}

class LoadFailures : public ::testing::TestWithParam<Row> {
protected:
    static void SetUpTestSuite() { screens = new Screens; ready = screens->start(); }
    static void TearDownTestSuite()
    {
        delete screens;
        screens = nullptr;
    }
    void TearDown() override
    {
        if (screens && ready) {
            screens->service.clearFaults();
            screens->back();
        }
    }
    static Screens* screens;
    static bool ready;
};

Screens* LoadFailures::screens = nullptr;
bool LoadFailures::ready = false;

TEST_P(LoadFailures, TheFailureShowsWithRetryAndRetryBringsTheContent)
{
    const Row& row = GetParam();
    ASSERT_TRUE(ready) << qPrintable(screens->service.errorString());
    Screens& s = *screens;
    StandInService::Fault failing;
    failing.status = 500;
    failing.times = 1000;
    const QString route = QString::fromLatin1(row.route);

    if (row.path != Path::NextPage) {
        ASSERT_TRUE(s.service.injectFault(route, failing));
    }
    ASSERT_TRUE(row.reach(s)) << "could not reach the load path";
    if (row.path == Path::NextPage) {
        ASSERT_TRUE(s.service.injectFault(route, failing));
        reachNextPage(s, row);
    }

    // The failure, where it happened, with its Retry.
    QQuickItem* failure = nullptr;
    QPointer<QQuickItem> retry;
    const QString retryName = QString::fromLatin1(row.retry);
    ASSERT_TRUE(s.qml.waitFor([&] {
        failure = s.find(QString::fromLatin1(row.failure));
        retry = failure ? s.find(retryName, failure) : nullptr;
        return Screens::shown(retry);
    }, kWait)) << "no " << row.failure << " with Retry";
    if (row.notShown) {
        EXPECT_FALSE(s.shown(QString::fromLatin1(row.notShown))) << row.notShown << " shown for a failure";
    }
    if (row.path == Path::NextPage) {
        // The spinner stopped: only the failure is shown at the list's end.
        QQuickItem* spinner = s.find(QStringLiteral("pageLoadingFooter"), failure);
        EXPECT_FALSE(Screens::shown(spinner)) << "the page's spinner still turns after the failure";
    }

    // The service answers again; Retry, reached as a keyboard user reaches it (Tab, from wherever
    // the focus is) and pressed, brings the content.
    ASSERT_TRUE(s.service.clearFaults());
    for (int press = 0; press < kMostTabPresses && retry && !retry->hasActiveFocus(); ++press)
        s.qml.keyClick(Qt::Key_Tab);
    ASSERT_TRUE(retry && retry->hasActiveFocus()) << "Tab does not reach Retry";
    s.qml.keyClick(row.press);
    EXPECT_TRUE(s.qml.waitFor([&] { return row.content(s); }, kWait)) << "Retry brought nothing";
    s.qml.settle();
    EXPECT_FALSE(Screens::shown(s.find(retryName, s.find(QString::fromLatin1(row.failure))))) << "Retry stays after the content came";
}

INSTANTIATE_TEST_SUITE_P(EveryLoadPath, LoadFailures, ::testing::ValuesIn(pressedWithEitherKey(rows())), [](const auto& info) {
    std::string name;
    for (const char c : std::string(info.param.name)) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
    }
    return name;
});

// A short code the service does not know (404): "Comic not found.", and no Retry that could not
// help; a code the service could not look up (500) keeps its Retry.
TEST(LoadFailuresLinkedComic, AnUnknownCodeSaysTheComicWasNotFoundWithoutRetry)
{
    Screens s;
    ASSERT_TRUE(s.start()) << qPrintable(s.service.errorString());
    const QString unknown = QStringLiteral("MC9999999");
    ASSERT_TRUE(s.open(QStringLiteral("linkedComic"), { { QStringLiteral("comicReference"), unknown } }));
    ASSERT_TRUE(s.qml.waitFor([&] { return s.shown(QStringLiteral("linkedComicError")); }, kWait));
    EXPECT_EQ(s.find(QStringLiteral("linkedComicErrorText"))->property("text").toString(), QStringLiteral("Comic not found."));
    EXPECT_FALSE(s.shown(QStringLiteral("linkedComicRetry")));
    s.back();

    ASSERT_TRUE(s.service.injectFault(QStringLiteral("sharePreviewByMorCode"), 500, 10));
    ASSERT_TRUE(s.open(QStringLiteral("linkedComic"), { { QStringLiteral("comicReference"), unknown } }));
    ASSERT_TRUE(s.qml.waitFor([&] { return s.shown(QStringLiteral("linkedComicError")); }, kWait));
    EXPECT_EQ(s.find(QStringLiteral("linkedComicErrorText"))->property("text").toString(),
        QStringLiteral("Something went wrong. Please try again."));
    EXPECT_TRUE(s.shown(QStringLiteral("linkedComicRetry")));
}

// The comic page opened from a list for a comic the service does not have (404): "Comic not
// found." without Retry; one the service could not fetch (500) keeps its Retry, which brings it.
TEST(LoadFailuresLinkedComic, AComicPageTheServiceDoesNotHaveOffersNoRetry)
{
    Screens s;
    ASSERT_TRUE(s.start()) << qPrintable(s.service.errorString());
    const auto retry = [&] {
        QQuickItem* error = s.find(QStringLiteral("comicDetailError"));
        return error ? s.find(QStringLiteral("retryButton"), error) : nullptr;
    };
    ASSERT_TRUE(s.open(QStringLiteral("comicDetail"), { { QStringLiteral("comicId"), QStringLiteral("comic-9999999") } }));
    ASSERT_TRUE(s.qml.waitFor([&] { return s.shown(QStringLiteral("comicDetailError")); }, kWait));
    EXPECT_EQ(s.find(QStringLiteral("comicDetailError"))->property("message").toString(), QStringLiteral("Comic not found."));
    EXPECT_FALSE(Screens::shown(retry()));
    s.back();

    ASSERT_TRUE(s.service.injectFault(QStringLiteral("comicDetail"), 500, 10));
    ASSERT_TRUE(s.open(QStringLiteral("comicDetail"), { { QStringLiteral("comicId"), s.pagedComic.id } }));
    ASSERT_TRUE(s.qml.waitFor([&] { return Screens::shown(retry()); }, kWait));
    ASSERT_TRUE(s.service.clearFaults());
    s.qml.click(retry());
    EXPECT_TRUE(s.qml.waitFor([&] { return s.shown(QStringLiteral("comicDetailContent")); }, kWait));
}

// An avatar upload that fails after the profile sheet closed is said by the app's shared notice;
// sent again once the service answers, it lands and nothing more is said.
TEST(LoadFailuresAvatar, AnUploadThatFailsAfterTheSheetClosedIsSaidInTheNotice)
{
    StandInService service({ QStringLiteral("--demo-user"), QStringLiteral("demo:demo-password") });
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    Shell shell(false, configurationFor(service), false);
    await(shell.auth().login(QStringLiteral("demo"), QStringLiteral("demo-password"), false));
    AppRouter router(*shell.container, *shell.theme, *shell.locale);
    QmlTestHarness qml;
    QQuickItem* root = qml.loadUrl(QUrl(QStringLiteral("qrc:/qt/qml/MorviComic/AppRouterView.qml")), { 390, 844 },
        { { QStringLiteral("router"), QVariant::fromValue(&router) } });
    ASSERT_TRUE(root);
    ASSERT_FALSE(router.showProfile());

    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    const auto upload = [&] {
        auto uploading = shell.container->avatarProbe().upload(shell.container->userService(), png,
            QStringLiteral("avatar.png"), QStringLiteral("image/png"), png);
        await(std::move(uploading));
        qml.settle();
    };

    ASSERT_TRUE(service.injectFault(QStringLiteral("uploadAvatar"), 500));
    upload();
    QQuickItem* notice = findInWindow(qml.window(), QStringLiteral("avatarNotice"));
    ASSERT_TRUE(notice);
    EXPECT_TRUE(isShown(notice)) << "the failure is never mentioned";
    EXPECT_EQ(notice->property("text").toString(), QStringLiteral("Failed to upload avatar."));
    qml.click(notice->findChild<QQuickItem*>(QStringLiteral("actionNoticeClose")));
    EXPECT_FALSE(isShown(notice));

    upload();
    EXPECT_EQ(service.requestCount(QStringLiteral("uploadAvatar")), 2);
    EXPECT_FALSE(isShown(notice)) << qPrintable(notice->property("text").toString());
    ASSERT_TRUE(shell.auth().currentUser());
    EXPECT_FALSE(shell.auth().currentUserAvatarUrl().isEmpty());
}

} // namespace
