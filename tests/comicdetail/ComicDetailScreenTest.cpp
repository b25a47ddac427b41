// The comic page's screens offscreen over its real view model and gated fakes: each state loads
// without a QML warning, and the page's own decisions (copy feedback, share link, reader
// arguments, chips, the description's toggle, the linked page, the folder sheet) hold.

#include "ComicDetailTestData.h"

#include "Morvi_Comic/Common/ComicMetadata.h"
#include "Morvi_Comic/ComicDetail/ComicDetailRules.h"
#include "Morvi_Comic/ComicDetail/ComicDetailScreens.h"
#include "Morvi_Comic/ComicDetail/LinkedComicResolver.h"
#include "Morvi_Comic/ComicDetail/MorCodeCopyFeedback.h"

#include "MorviKit/Core/UtcTime.h"
#include "MorviKit/Networking/APIError.h"
#include "MorviKit/Services/ComicService.h"
#include "MorviUI/BookmarkFolderSelection.h"
#include "MorviUI/MorviLayout.h"
#include "fakes/RecordingAPIClient.h"
#include "support/FakeHttpServer.h"
#include "support/PictureContrast.h"
#include "support/QmlTestHarness.h"
#include "support/SidewaysScrolling.h"

#include <QJSValue>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

using namespace morvi;
using namespace morvi::test;

namespace {

const QUrl kPage(QStringLiteral("qrc:/qt/qml/MorviComic/ComicDetail/ComicDetailView.qml"));
const QUrl kLinkedPage(QStringLiteral("qrc:/qt/qml/MorviComic/ComicDetail/LinkedComicDetailView.qml"));

// Null counts as not shown, so a section that was never created and one that is merely hidden read
// the same. isVisible() is the effective state in Qt Quick: an item under a hidden ancestor is not
// shown either.
bool shown(QQuickItem* item)
{
    return item && item->isVisible();
}

/// A comic with every section filled.
ComicDetailData fullDetail()
{
    Comic comic = makeComic(QStringLiteral("c-1"), 1234, 56, 7);
    // Written in lower case and without padding on purpose: the tests expect the page to show and
    // share it as MC0000042, with the number padded to seven digits.
    comic.morCode = QStringLiteral("mc42");
    // Twenty characters repeated 30 times make 600, which needs more than the three lines the
    // collapsed description allows, so showMoreChip has a reason to appear.
    comic.description = QStringLiteral("A long description. ").repeated(30);
    comic.categories = { QStringLiteral("Action"), QStringLiteral("Drama") };
    // One tag has spaces around it and one is empty. The tag chips have to trim the first to
    // "action", which is the value the destination test expects to be pushed, and drop the second.
    comic.tags = { QStringLiteral(" action "), QString(), QStringLiteral("romance") };
    comic.languages = { QStringLiteral("EN"), QStringLiteral("zh-TW"), QStringLiteral("fr") };
    comic.translationTeams = { QStringLiteral("Team A") };
    comic.totalEpisodes = 12;
    comic.updatedAt = QStringLiteral("2024-05-01T12:00:00Z");
    comic.finished = true;
    // The first flag makes the comic start out liked. The reaction test depends on it, because its
    // first tap on the like button has to send an unlike.
    return makeDetail(comic, UserState { true, false, false, {} });
}

// The shared setup: fake services, the view model built on them and the harness that holds the
// loaded page. Members are destroyed in reverse order, so the harness goes before the services
// that its page's view model was built on. Keep s declared above qml.
class ComicDetailScreenTest : public ::testing::Test {
protected:
    ComicDetailServices s;
    ComicDetailViewModel* vm = nullptr; // owned by the harness's root
    QmlTestHarness qml;

    // Builds a new view model over the fakes and hands it to the page as an initial property. The
    // model needs a parent only once the page exists, hence the later setParent(), after which it
    // dies with the page. vm follows the latest load, so a pointer taken from an earlier page must
    // not be used after another call. The default size is a phone held upright.
    QQuickItem* loadPage(QSize size = { 390, 844 })
    {
        auto* model = new ComicDetailViewModel(QStringLiteral("c-1"), s.dependencies());
        vm = model;
        QQuickItem* page = qml.loadUrl(kPage, size, { { "viewModel", QVariant::fromValue(model) } });
        model->setParent(page);
        return page;
    }

    // Sets replies up ahead of the calls they are for, so it has to run before loadPage() or
    // before a Retry. The page of episodes carries a "next" cursor, which gives the strip its
    // footer, and the comments report a total of 5 while only two are in the page.
    void answerFull()
    {
        s.answerLoad(fullDetail(), makeEpisodePage({ "e1", "e2" }, "next"));
        s.ads->fetchAdCalls.answer(makeAd("An ad"));
        s.comments->listCommentsCalls.answer(makeComments({ "m1", "m2" }, 5));
    }
};

TEST_F(ComicDetailScreenTest, EachStateShowsItsOwnView)
{
    // Loading: the skeleton, no toolbar, until all five answer.
    QQuickItem* page = loadPage();
    ASSERT_TRUE(page);
    EXPECT_TRUE(shown(qml.find("comicDetailSkeleton")));
    EXPECT_FALSE(shown(qml.find("comicDetailContent")));
    EXPECT_FALSE(shown(qml.find("toolbar")));
    ASSERT_EQ(s.comics->getComicCalls.pendingCount(), 1);

    // Only the comic request fails; the other four are released with empty results. All five have
    // to be settled, because the skeleton stays up until the last of them has answered. Each one
    // must be pending when this is called.
    const auto failLoad = [&](const APIError& error) {
        s.comics->getComicCalls.fail(error);
        s.episodes->listEpisodesCalls.release(makeEpisodePage({}));
        s.recommendations->getSimilarComicsCalls.release(makeSimilar({}));
        s.comments->listCommentsCalls.release(makeComments({}, 0));
        s.ads->fetchAdCalls.release(std::nullopt);
        qml.settle();
    };
    // Looks the button up afresh on each call, inside the error view alone. Without an error view
    // the result is null, which shown() turns into false.
    const auto retry = [&] {
        QQuickItem* error = qml.find("comicDetailError");
        return error ? error->findChild<QQuickItem*>(QStringLiteral("retryButton")) : nullptr;
    };

    // Not found: the error with its message, and no Retry that could never help.
    failLoad(APIError::notFound());
    // An assertion rather than an expectation, because the next line reads a property through the
    // pointer that find() returns.
    ASSERT_TRUE(shown(qml.find("comicDetailError")));
    EXPECT_EQ(qml.find("comicDetailError")->property("message").toString(), "Comic not found.");
    EXPECT_FALSE(shown(retry()));
    EXPECT_FALSE(shown(qml.find("comicDetailSkeleton")));
    EXPECT_FALSE(shown(qml.find("toolbar")));

    // Any other failure: the error with a Retry that loads again.
    vm->startLoad();
    // The new load has to be waiting at the gate before failLoad() can settle it.
    ASSERT_EQ(s.comics->getComicCalls.pendingCount(), 1);
    failLoad(APIError::serverError(500));
    ASSERT_TRUE(shown(qml.find("comicDetailError")));
    ASSERT_TRUE(shown(retry()));

    // Content: every section of a full comic.
    answerFull();
    qml.click(retry());
    qml.settle();
    // Three requests in all: the page's own load, the startLoad() above and the one Retry has just
    // sent.
    EXPECT_EQ(s.comics->getComicCalls.count(), 3);
    ASSERT_TRUE(shown(qml.find("comicDetailContent")));
    EXPECT_TRUE(shown(qml.find("toolbar")));
    EXPECT_EQ(qml.find("comicTitle")->property("text").toString(), "Title of c-1");
    EXPECT_EQ(qml.find("categoryLine")->property("text").toString(), QString::fromUtf8("Action · Drama"));
    EXPECT_EQ(qml.find("statusBadge")->property("text").toString(), "Completed");
    EXPECT_EQ(qml.find("shortCodeText")->property("text").toString(), "MC0000042");
    for (const char* section : { "knightSection", "sponsoredSection", "episodesSection", "similarSection",
             "authorsSection", "teamsSection", "tagsSection", "languagesSection", "commentsSection",
             "episodePageFooter" })
        EXPECT_TRUE(shown(qml.find(QString::fromLatin1(section)))) << section;
    // The header counts the total the service reports, 5, not the two comments that came with the
    // first page.
    EXPECT_EQ(qml.find("commentsHeader")->property("countText").toString(), "(5)");
    EXPECT_FALSE(shown(qml.find("noComments")));
    EXPECT_TRUE(shown(qml.find("showMoreChip")));
    EXPECT_TRUE(shown(qml.find("episodeCard_e1")));
}

// The comic's facts are Tab stops drawn as plain text: each shows the kit's focus ring while it has
// the keyboard, and no other ring is shown meanwhile.
TEST_F(ComicDetailScreenTest, EachFactReachedByTabShowsTheFocusRing)
{
    answerFull();
    loadPage();
    qml.settle();
    // Walks the window's item tree breadth first and collects the visible focus rings. It starts
    // at the window's content item rather than at the page, so a ring anywhere in the window is
    // found.
    const auto shownRings = [&] {
        QList<QQuickItem*> rings;
        QList<QQuickItem*> queue { qml.window()->contentItem() };
        while (!queue.isEmpty()) {
            QQuickItem* item = queue.takeFirst();
            // Skipping a hidden item skips its whole subtree too, which loses nothing: children of
            // an invisible item are never visible.
            if (!item->isVisible())
                continue;
            if (item->objectName() == QLatin1String("focusRing"))
                rings.append(item);
            queue << item->childItems();
        }
        return rings;
    };
    for (const char* fact : { "comicTitle", "categoryLine", "dateText", "episodeCount", "statusBadge", "descriptionText" }) {
        SCOPED_TRACE(fact);
        QQuickItem* item = qml.find(QString::fromLatin1(fact));
        ASSERT_TRUE(item);
        // The reason is passed along because Qt Quick tells focus that came by keyboard from focus
        // set by a click or by code, and the ring is meant for the keyboard.
        item->forceActiveFocus(Qt::TabFocusReason);
        const QList<QQuickItem*> rings = shownRings();
        // Exactly one ring is demanded, which covers both halves of the rule: the focused fact has
        // its ring and the one before it has lost its own. It also guarantees that first() has an
        // element to return.
        ASSERT_EQ(rings.size(), 1);
        EXPECT_EQ(rings.first()->parentItem(), item);
    }
    // A Tab on to the actions leaves no ring behind on the facts.
    qml.find("statusBadge")->forceActiveFocus(Qt::TabFocusReason);
    // A real key press this time, so the window's own Tab order picks the next item. The loop
    // accepts any number of rings, as long as each belongs to the item that now has the focus.
    qml.keyClick(Qt::Key_Tab);
    for (QQuickItem* ring : shownRings())
        EXPECT_TRUE(ring->parentItem()->hasActiveFocus());
}

TEST_F(ComicDetailScreenTest, TheUploadersAvatarNameAndHandleStartAtTheSectionsLeadingEdgeInBothLayouts)
{
    for (const QSize size : { QSize(390, 844), QSize(1100, 800) }) {
        SCOPED_TRACE(size.width());
        // The replies are set again for each size, because each pass loads a new page with a new
        // view model.
        answerFull();
        loadPage(size);
        qml.settle();
        ASSERT_TRUE(shown(qml.find("knightSection")));
        const QRectF title = QmlTestHarness::sceneRect(qml.find("knightTitle"));
        const QRectF avatar = QmlTestHarness::sceneRect(qml.find("knightAvatar"));
        const QRectF name = QmlTestHarness::sceneRect(qml.find("knightName"));
        const QRectF handle = QmlTestHarness::sceneRect(qml.find("knightHandle"));
        // Only the first entry names std::pair. That fixes the element type of the list, and the
        // other two braces are converted to it.
        for (const auto& [what, box] : { std::pair { "avatar", avatar }, { "name", name }, { "handle", handle } })
            EXPECT_DOUBLE_EQ(box.left(), title.left()) << what;
        EXPECT_EQ(avatar.size(), QSizeF(44, 44));
        // Stacked in that order, on the 4-point grid of the rows above.
        for (const double gap : { name.top() - avatar.bottom(), handle.top() - name.bottom() }) {
            // Checked apart from the grid, since fmod() also gives 0 for a gap of 0 and for a
            // negative multiple such as -4, where the rows would touch or overlap.
            EXPECT_GT(gap, 0);
            // The remainder has to be zero: a gap of 8 leaves 0 and passes, a gap of 6 leaves 2
            // and fails.
            EXPECT_DOUBLE_EQ(std::fmod(gap, 4.0), 0.0) << gap;
        }
    }
}

TEST_F(ComicDetailScreenTest, AnEmptyComicHidesItsOptionalSectionsInBothLayouts)
{
    for (QSize size : { QSize(390, 844), QSize(1100, 800) }) {
        Comic bare = makeComic("c-1");
        // makeComic() fills in an author by itself, so the list has to be emptied for
        // authorsSection to have nothing to show.
        bare.authors.clear();
        s.answerLoad(makeDetail(bare), makeEpisodePage({}));
        s.comments->listCommentsCalls.answer(makeComments({}, 0));
        s.recommendations->getSimilarComicsCalls.answer(makeSimilar({}));
        loadPage(size);
        qml.settle();
        ASSERT_TRUE(shown(qml.find("comicDetailContent")));
        for (const char* section : { "shortCodeSection", "sponsoredSection", "similarSection", "authorsSection",
                 "teamsSection", "tagsSection", "languagesSection", "episodePageFooter", "showMoreChip",
                 "categoryLine", "dateText" })
            EXPECT_FALSE(shown(qml.find(QString::fromLatin1(section)))) << section;
        // Episodes and comments are not optional sections: they stay on the page with nothing in
        // them, and the comments say so with noComments.
        EXPECT_TRUE(shown(qml.find("episodesSection")));
        EXPECT_TRUE(shown(qml.find("noComments")));
        // With no comments the count is left out altogether rather than shown as "(0)".
        EXPECT_EQ(qml.find("commentsHeader")->property("countText").toString(), "");
        // No progress and no episodes: "Read", disabled.
        EXPECT_EQ(qml.find("readButton")->property("title").toString(), "Read");
        EXPECT_FALSE(qml.find("readButton")->isEnabled());
    }
}

TEST_F(ComicDetailScreenTest, ReadContinueAndEpisodeCardsOpenTheReaderWithItsArguments)
{
    answerFull();
    QQuickItem* page = loadPage();
    qml.settle();
    // The string form of the signal is needed because screenRequested is declared in QML and so
    // has no C++ member to point to.
    QSignalSpy requests(page, SIGNAL(screenRequested(QString, QVariant)));

    qml.click(qml.find("readButton"));
    qml.settle();
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests.at(0).at(0).toString(), "reader");
    QVariantMap args = requests.at(0).at(1).toMap();
    // With nothing read yet, Read starts at the first loaded episode and passes on that episode's
    // page count.
    EXPECT_EQ(args.value("episodeId").toString(), "e1");
    EXPECT_EQ(args.value("totalPages").toLongLong(), 10);
    EXPECT_TRUE(shown(qml.find("readerCover")) || page->property("selectedEpisodeId").toString() == "e1");

    // Closing the reader re-reads the read marks and loads the page again.
    ReadingProgressStore(s.defaults, QStringLiteral("reader-1")).markEpisodeRead("c-1", "e2");
    // Clearing the id is what closes the reader. The page answers with a second getComic call, and
    // the badge check below has to wait for that reload to settle.
    page->setProperty("selectedEpisodeId", QString());
    qml.settle();
    EXPECT_TRUE(qml.waitFor([&] { return s.comics->getComicCalls.count() == 2; }));
    qml.settle();
    EXPECT_TRUE(qml.find("episodeCard_e2")->property("isRead").toBool());
    EXPECT_FALSE(qml.find("episodeCard_e1")->property("isRead").toBool());

    // A position saved on the device: "Continue EP. 7", even for an episode not in the strip.
    ReadingProgressStore(s.defaults, QStringLiteral("reader-1")).save({ "c-1", "e7", 7, "Seven", 0, 20, 1e9 });
    // Called by name through the meta-object. It reads the saved position again without a new load
    // of the comic.
    QMetaObject::invokeMethod(vm, "refreshReadingState");
    qml.settle();
    EXPECT_EQ(qml.find("readButton")->property("title").toString(), "Continue EP. 7");
    qml.click(qml.find("readButton"));
    qml.settle();
    args = requests.last().at(1).toMap();
    EXPECT_EQ(args.value("episodeId").toString(), "e7");
    // The page count is looked up among the loaded episodes; e7 is not one of them, so 0 is
    // passed.
    EXPECT_EQ(args.value("totalPages").toLongLong(), 0);
}

TEST_F(ComicDetailScreenTest, ReactionsAndTheBookmarkSheetWorkFromTheKeyboardToo)
{
    answerFull();
    s.comics->unlikeComicCalls.answer({});
    // A gated call stays pending until the test releases or fails it, which leaves time to look at
    // the sheet before any folder has arrived.
    s.bookmarks->listFoldersCalls.gate();
    s.bookmarks->createBookmarkCalls.answer({});
    loadPage();
    qml.settle();

    // Liked: a tap unlikes at once.
    qml.click(qml.find("likeButton"));
    qml.settle();
    EXPECT_EQ(s.comics->unlikeComicCalls.count(), 1);
    // The view model's own state has to flip along with the request, since the button is drawn
    // from it.
    EXPECT_FALSE(vm->isLiked());

    // The bookmark button opens the sheet, which asks for the folders and selects the default.
    qml.click(qml.find("bookmarkButton"));
    ASSERT_TRUE(qml.waitFor([&] { return s.bookmarks->listFoldersCalls.pendingCount() == 1; }));
    QQuickItem* sheet = qml.find("bookmarkSheet");
    ASSERT_TRUE(sheet);
    // Without a folder there is nothing to save to, so the button stays off until a selection
    // exists.
    EXPECT_FALSE(qml.find("confirmButton")->isEnabled());
    s.bookmarks->listFoldersCalls.release(FoldersListData { { makeFolder("f1"), makeFolder("f2", true) }, {}, 2 });
    qml.settle();
    // f2 is second in the list but marked as the default, which wins over coming first.
    EXPECT_EQ(sheet->property("selectedFolderId").toString(), "f2");
    EXPECT_TRUE(qml.find("confirmButton")->isEnabled());
    // Searched for inside the sheet, so that a button area of the same name elsewhere on the page
    // cannot be the one clicked.
    qml.click(sheet->findChild<QQuickItem*>("primaryButtonArea"));
    qml.settle();
    // Closed at once; the page shows the bookmark.
    EXPECT_TRUE(vm->isBookmarked());
    // Argument 1 of the recorded call is the folder id: what is saved is the folder the sheet had
    // selected by itself.
    EXPECT_EQ(std::get<1>(s.bookmarks->createBookmarkCalls.arguments(0)), "f2");
    EXPECT_TRUE(qml.waitFor([&] { return !qml.find("bookmarkSheet"); }));

    // Opened again with the folders known: the default is selected at once, before the refetch.
    QObject* drawer = qml.rootObject()->findChild<QObject*>("bookmarkDrawer");
    ASSERT_TRUE(drawer);
    // The closing animation has to be over first; a click while the drawer is still visible could
    // land on it instead of on the page's button.
    ASSERT_TRUE(qml.waitFor([&] { return !drawer->property("visible").toBool(); }));
    qml.click(qml.find("bookmarkButton"));
    ASSERT_TRUE(qml.waitFor([&] { return s.bookmarks->listFoldersCalls.pendingCount() == 1; }));
    sheet = qml.find("bookmarkSheet");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->property("selectedFolderId").toString(), "f2");
    EXPECT_TRUE(qml.find("confirmButton")->isEnabled());
    // The refetch brings the same folders. It must leave the selection as it is, because only the
    // first list seeds it.
    s.bookmarks->listFoldersCalls.release(FoldersListData { { makeFolder("f1"), makeFolder("f2", true) }, {}, 2 });
    qml.settle();
    EXPECT_EQ(sheet->property("selectedFolderId").toString(), "f2");
}

// Every button of the page answers the pointer as the kit's buttons do: its ground changes while
// the pointer rests on it and again while it is pressed. A glass bar button, a reaction and the
// copy button showed neither.
TEST_F(ComicDetailScreenTest, EveryButtonShowsWhereThePointerIsAndWhenItIsPressed)
{
    answerFull();
    // Tall enough for all five buttons to be inside the window without scrolling. A mouse event
    // outside the window would reach none of them, and the assertion on rect guards that.
    loadPage({ 390, 1600 });
    qml.settle();
    for (const char* name : { "bookmarkButton", "likeButton", "tolimoButton", "copyCodeButton",
             "knightButton" }) {
        SCOPED_TRACE(name);
        QQuickItem* button = qml.find(QString::fromLatin1(name));
        ASSERT_TRUE(shown(button));
        const QRectF rect = QmlTestHarness::sceneRect(button);
        ASSERT_TRUE(QRectF(QPointF(0, 0), QSizeF(qml.window()->size())).contains(rect)) << "not in the window";
        // Inside the rounded ground, clear of the symbol in the middle.
        const QPoint at = (rect.topLeft() + QPointF(7, rect.height() / 2)).toPoint();
        // Each call grabs the window again, so waitFor() sees every step of a colour animation
        // rather than one stale picture.
        const auto ground = [&] { return qml.grab().pixelColor(at).rgb(); };
        // The pointer is parked in the window's far corner before the resting colour is read.
        // Otherwise it could still be over a button from the round before, and "resting" would
        // really be "hovered".
        QTest::mouseMove(qml.window(), QPoint(385, 1595));
        qml.settle();
        const QRgb resting = ground();
        QTest::mouseMove(qml.window(), at);
        EXPECT_TRUE(qml.waitFor([&] { return ground() != resting; })) << "no change under the pointer";
        const QRgb hovered = ground();
        QTest::mousePress(qml.window(), Qt::LeftButton, Qt::NoModifier, at);
        // Compared with the hovered colour, not the resting one: pressing has to look different
        // from hovering.
        EXPECT_TRUE(qml.waitFor([&] { return ground() != hovered; })) << "no change while pressed";
        // Released away from it: nothing is opened or sent.
        QTest::mouseMove(qml.window(), QPoint(385, 1595));
        QTest::mouseRelease(qml.window(), Qt::LeftButton, Qt::NoModifier, QPoint(385, 1595));
        qml.settle();
    }
    // The comic starts out liked, so a click that had gone through would have shown up as an
    // unlike.
    EXPECT_EQ(s.comics->unlikeComicCalls.count(), 0);
    EXPECT_EQ(s.comics->tolimoComicCalls.count(), 0);
}

// The bookmark sheet takes the keyboard focus when it opens; the page behind it must not follow
// that focus, and is where it was once the sheet is gone, on a phone and on a wide window.
TEST_F(ComicDetailScreenTest, TheBookmarkSheetLeavesThePageBehindWhereItWas)
{
    for (const QSize size : { QSize(390, 844), QSize(1920, 1080) }) {
        for (const bool scrolled : { false, true }) {
            SCOPED_TRACE(QStringLiteral("%1 px wide, %2").arg(size.width()).arg(scrolled ? "scrolled" : "at the top").toStdString());
            answerFull();
            s.bookmarks->listFoldersCalls.answer(FoldersListData { { makeFolder("f1"), makeFolder("f2", true) }, {}, 2 });
            loadPage(size);
            qml.settle();
            QQuickItem* content = qml.find("comicDetailContent");
            ASSERT_TRUE(shown(content));
            // The furthest the page can scroll: the height of the content less the height of the
            // view. The assertion below makes sure there is a real distance, or half of it would
            // prove nothing.
            const qreal end = content->property("contentHeight").toReal() - content->height();
            ASSERT_GT(end, 200);
            // Rounded to a whole pixel so that the exact comparisons further down hold. An end of
            // 901, for instance, would give 451 rather than 450.5.
            const qreal start = scrolled ? std::round(end / 2) : 0;
            content->setProperty("contentY", start);
            qml.settle();
            // Makes sure the page stays where it was put before the sheet comes into play;
            // otherwise a later difference could be blamed on the wrong thing.
            ASSERT_EQ(content->property("contentY").toReal(), start);

            qml.click(qml.find("bookmarkButton"));
            QObject* drawer = qml.rootObject()->findChild<QObject*>("bookmarkDrawer");
            ASSERT_TRUE(drawer);
            // A popup's opened property turns true only when its enter transition has finished, so
            // the position is compared with the sheet fully up and holding the focus.
            ASSERT_TRUE(qml.waitFor([&] { return drawer->property("opened").toBool(); }));
            qml.settle();
            EXPECT_EQ(content->property("contentY").toReal(), start) << "opening the sheet scrolled the page";

            QQuickItem* sheet = qml.find("bookmarkSheet");
            ASSERT_TRUE(sheet);
            qml.click(sheet->findChild<QQuickItem*>("closeButton"));
            // visible stays true through the exit transition, so this waits until the sheet is
            // really gone and the focus has gone back.
            ASSERT_TRUE(qml.waitFor([&] { return !drawer->property("visible").toBool(); }));
            qml.settle();
            EXPECT_EQ(content->property("contentY").toReal(), start) << "the page moved once the sheet closed";
        }
    }
}

// On a wide window the bookmark sheet is a card in the window's middle as tall as what it shows:
// the spinner and the error with Retry fit in it whole, and once the folders come every one shows
// with no band of empty card under them. On a phone it rises from its foot as far as its folders
// and buttons need, never past half the window: two folders do not take half the screen.
TEST_F(ComicDetailScreenTest, TheBookmarkCardFitsWhatItShows)
{
    // The card is the drawer's background item, fetched on every call because its height follows
    // what it shows. With no drawer the rectangle is empty and contains nothing, so the checks
    // fail instead of crashing.
    const auto cardRect = [&] {
        QObject* drawer = qml.rootObject()->findChild<QObject*>("bookmarkDrawer");
        auto* card = drawer ? drawer->property("background").value<QQuickItem*>() : nullptr;
        return card ? QmlTestHarness::sceneRect(card) : QRectF();
    };
    // For the wide window only: 540 is half of its height of 1080. The assertion inside returns
    // from this lambda alone, so the test goes on after a failure here.
    const auto expectInCard = [&](const char* name, QQuickItem* item) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(shown(item));
        const QRectF card = cardRect();
        EXPECT_NEAR(card.center().y(), 540, 1) << "not in the window's middle";
        EXPECT_TRUE(card.contains(QmlTestHarness::sceneRect(item))) << "cut off by the card's edge";
    };
    answerFull();
    s.bookmarks->listFoldersCalls.gate();
    loadPage({ 1920, 1080 });
    qml.settle();
    qml.click(qml.find("bookmarkButton"));
    QObject* drawer = qml.rootObject()->findChild<QObject*>("bookmarkDrawer");
    ASSERT_TRUE(drawer);
    // Two things have to be true at once: the drawer has finished sliding, as any rectangle taken
    // earlier would be a passing one, and the folder request is held at the gate, so that the
    // spinner is what the card shows.
    ASSERT_TRUE(qml.waitFor([&] { return drawer->property("position").toReal() == 1.0 && s.bookmarks->listFoldersCalls.pendingCount() == 1; }));
    qml.settle();
    expectInCard("loading", qml.find("foldersSpinner"));

    s.bookmarks->listFoldersCalls.fail(APIError::serverError(500));
    qml.settle();
    QQuickItem* error = qml.find("foldersError");
    ASSERT_TRUE(shown(error));
    expectInCard("the error", error->findChild<QQuickItem*>(QStringLiteral("contentColumn")));
    QQuickItem* retry = error->findChild<QQuickItem*>(QStringLiteral("retryButton"));
    expectInCard("Retry", retry);

    qml.click(retry);
    // Retry has to send a new request that waits at the gate again; releasing before that would
    // find nothing to release.
    ASSERT_TRUE(qml.waitFor([&] { return s.bookmarks->listFoldersCalls.pendingCount() == 1; }));
    s.bookmarks->listFoldersCalls.release(FoldersListData { { makeFolder("f1"), makeFolder("f2", true), makeFolder("f3") }, {}, 3 });
    qml.settle();
    QQuickItem* list = qml.find("folderList");
    ASSERT_TRUE(shown(list));
    ASSERT_EQ(list->property("count").toInt(), 3);
    expectInCard("the folders", list);
    // A list exactly as tall as its content does neither wrong thing. If it were shorter, the
    // folders would scroll; if it were taller, there would be an empty band under the last one.
    EXPECT_NEAR(list->height(), list->property("contentHeight").toReal(), 1) << "the folders scroll or leave a band under them";
    expectInCard("Save", qml.find("confirmButton"));
    // At most 30 pixels may lie between the foot of the button and the foot of the card.
    EXPECT_LE(cardRect().bottom() - QmlTestHarness::sceneRect(qml.find("confirmButton")).bottom(), 16 + 12 + 2)
        << "a band of empty card under the buttons";
    qml.keyClick(Qt::Key_Escape);
    ASSERT_TRUE(qml.waitFor([&] { return !drawer->property("visible").toBool(); }));

    // A phone: at its foot, as tall as its two folders and buttons.
    s.bookmarks->listFoldersCalls.answer(FoldersListData { { makeFolder("f1"), makeFolder("f2", true) }, {}, 2 });
    answerFull();
    loadPage({ 390, 844 });
    qml.settle();
    qml.click(qml.find("bookmarkButton"));
    drawer = qml.rootObject()->findChild<QObject*>("bookmarkDrawer");
    ASSERT_TRUE(drawer);
    ASSERT_TRUE(qml.waitFor([&] { return drawer->property("position").toReal() == 1.0 && shown(qml.find("folderList"))
        && qml.find("folderList")->property("count").toInt() == 2; }));
    qml.settle();
    EXPECT_NEAR(cardRect().bottom(), 844, 1);
    // Half of the 844-pixel window is 422, with one pixel allowed for rounding.
    EXPECT_LE(cardRect().height(), 422 + 1) << "taller than half the window";
    list = qml.find("folderList");
    EXPECT_NEAR(list->height(), list->property("contentHeight").toReal(), 1) << "the folders scroll or leave a band under them";
    EXPECT_LE(cardRect().bottom() - QmlTestHarness::sceneRect(qml.find("confirmButton")).bottom(), 16 + 2)
        << "a band of empty card under the buttons";
}

// Over the cover the bar's buttons float on their own glass; once the cover has scrolled away the
// text under them would show through, so the bar turns opaque and names the comic.
TEST_F(ComicDetailScreenTest, TheTopBarTurnsOpaqueWithTheTitleOnceTheCoverHasScrolledAway)
{
    // Both windows are kept low so that the page is long enough to scroll its cover away, which
    // the assertion on contentHeight confirms for each.
    for (const QSize size : { QSize(390, 700), QSize(1920, 800) }) {
        SCOPED_TRACE(size.width());
        answerFull();
        loadPage(size);
        qml.settle();
        QQuickItem* content = qml.find("comicDetailContent");
        QQuickItem* ground = qml.find("collapsedBarGround");
        QQuickItem* title = qml.find("collapsedBarTitle");
        QQuickItem* cover = qml.find("coverHeader");
        ASSERT_TRUE(shown(content) && ground && title && cover);
        EXPECT_FALSE(ground->isVisible()) << "over the cover the bar has no ground";
        EXPECT_FALSE(title->isVisible());

        // Scrolled until the cover's foot has passed under the bar.
        const qreal gone = cover->height() - QmlTestHarness::sceneRect(ground).height() + 20;
        ASSERT_GT(content->property("contentHeight").toReal() - content->height(), gone);
        content->setProperty("contentY", gone);
        qml.settle();
        // Waits for full opacity and not just for visibility, because the ground fades in and text
        // under it would show through until the fade ends.
        ASSERT_TRUE(qml.waitFor([&] { return ground->isVisible() && ground->opacity() == 1.0; }));
        EXPECT_TRUE(title->isVisible());
        EXPECT_EQ(title->property("text").toString(), "Title of c-1");
        const QRectF bar = QmlTestHarness::sceneRect(ground);
        EXPECT_EQ(bar.top(), 0);
        EXPECT_EQ(bar.width(), size.width());
        for (const char* button : { "bookmarkButton" }) {
            QQuickItem* item = qml.find(QString::fromLatin1(button));
            ASSERT_TRUE(shown(item)) << button;
            EXPECT_TRUE(bar.contains(QmlTestHarness::sceneRect(item))) << button << " is on the bar";
        }
        const QRectF titleRect = QmlTestHarness::sceneRect(title);
        EXPECT_LE(titleRect.right(), QmlTestHarness::sceneRect(qml.find("bookmarkButton")).left()) << "the title runs under a button";

        // Back at the cover, the bar floats again.
        content->setProperty("contentY", 0);
        // Only the ground's visibility is waited for here: it has to vanish completely, not stay
        // on as a transparent layer over the cover.
        EXPECT_TRUE(qml.waitFor([&] { return !ground->isVisible(); }));
    }
}

// The page on a navigation stack with a factory that records what it is asked to push.
const char* kStackedPage = R"(
import QtQuick
import QtQuick.Controls
import MorviComic.ComicDetail
StackView {
    id: pageStack
    required property var viewModel
    property var registered: ["knightComics", "episodeList", "comicFullList", "filteredComics",
                              "commentList", "comicDetail", "linkedComic"]
    property var pushes: []
    readonly property QtObject factory: QtObject {
        function has(name) { return pageStack.registered.indexOf(name) >= 0 }
        function push(view, name, properties) {
            pageStack.pushes.push({ "name": name, "properties": properties })
            view.push(pushed, { "objectName": "pushed_" + name })
        }
        function url(name) { return "" }
    }
    Component { id: pushed; Item {} }
    function back() { pop() }
    initialItem: Component { ComicDetailView { viewModel: pageStack.viewModel; screenFactory: pageStack.factory; stack: pageStack } }
}
)";

TEST_F(ComicDetailScreenTest, EveryDestinationIsPushedByNameThroughTheFactory)
{
    answerFull();
    auto* model = new ComicDetailViewModel(QStringLiteral("c-1"), s.dependencies());
    vm = model;
    // The window is 4000 pixels high so that every control of a long page can be clicked where it
    // is, with no scrolling between the cases. The root is the stack, so the stack and not the
    // page becomes the model's parent.
    QQuickItem* stack = qml.load(QString::fromUtf8(kStackedPage), { 390, 4000 }, { { "viewModel", QVariant::fromValue(model) } });
    ASSERT_TRUE(stack);
    model->setParent(stack);
    qml.settle();
    QQuickItem* page = qml.find("comicDetailView");
    ASSERT_TRUE(page && shown(qml.find("comicDetailContent")));

    const auto depth = [&] { return stack->property("depth").toInt(); };
    // Reads back the name and the properties that the recording factory noted for the latest push.
    // It needs at least one push to have happened.
    const auto lastPush = [&] { return stack->property("pushes").toList().last().toMap(); };
    // Pops one page and waits until the stack is no longer busy. A click during the transition
    // could be lost or reach the page that is leaving.
    const auto back = [&] {
        QMetaObject::invokeMethod(stack, "back");
        ASSERT_TRUE(qml.waitFor([&] { return !stack->property("busy").toBool(); }));
        qml.settle();
    };

    // One row for each control: what is clicked, the screen name that must be pushed and the
    // properties that must go with it. Properties beyond those listed are allowed, and an empty
    // map checks only the name.
    struct Case {
        const char* control;
        const char* name;
        QVariantMap properties; // each must be among those pushed
    } cases[] = {
        { "knightButton", "knightComics", {} },
        { "authorsSectionChip", "filteredComics", { { "filterType", "author" }, { "value", "Author" } } },
        { "teamsSectionChip", "filteredComics", { { "filterType", "translationTeam" }, { "value", "Team A" } } },
        { "tagChip", "filteredComics", { { "filterType", "tag" }, { "value", "action" } } },
        { "commentsHeader", "commentList", { { "comicId", "c-1" } } },
        { "similarCard_s1", "comicDetail", { { "comicId", "s1" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        qml.click(qml.find(QString::fromLatin1(c.control)));
        ASSERT_TRUE(qml.waitFor([&] { return depth() == 2 && !stack->property("busy").toBool(); }));
        const QVariantMap push = lastPush();
        EXPECT_EQ(push.value("name").toString(), c.name);
        // The factory gives its blank page the object name "pushed_" plus the screen's name, so
        // this proves that the page on top is the one that was asked for and not just that a push
        // was recorded.
        EXPECT_EQ(stack->property("currentItem").value<QQuickItem*>()->objectName(), QStringLiteral("pushed_") + c.name);
        const QVariantMap properties = push.value("properties").toMap();
        for (auto it = c.properties.cbegin(); it != c.properties.cend(); ++it)
            EXPECT_EQ(properties.value(it.key()), it.value()) << qPrintable(it.key());
        // The creator is a nested map of which only the user name matters here, so it is checked
        // by hand instead of as a row's property.
        if (QStringLiteral("knightComics") == QLatin1String(c.name)) {
            EXPECT_EQ(properties.value("creator").toMap().value("username").toString(), "uploader");
        }
        back();
    }

    // A code tapped in a comment: the linked comic page for it.
    QMetaObject::invokeMethod(page, "openComicReference", Q_ARG(QVariant, QStringLiteral("MC0000042")));
    qml.settle();
    EXPECT_EQ(lastPush().value("name").toString(), "linkedComic");
    EXPECT_EQ(lastPush().value("properties").toMap().value("comicReference").toString(), "MC0000042");
    back();

    // The two lists that hand a choice back pop themselves first: the new comic page goes over
    // this one, the reader opens over this one.
    qml.click(qml.find("similarHeader"));
    qml.settle();
    QVariantMap push = lastPush();
    EXPECT_EQ(push.value("name").toString(), "comicFullList");
    EXPECT_EQ(push.value("properties").toMap().value("hasMore").toBool(), false);
    EXPECT_EQ(push.value("properties").toMap().value("comics").toList().size(), 1);
    // onSelect is a JavaScript function handed over as a property. Calling it here does what the
    // list page would do when a comic is picked, though the page on the stack is only a blank
    // item.
    push.value("properties").toMap().value("onSelect").value<QJSValue>().call({ QJSValue(QStringLiteral("s1")) });
    qml.settle();
    // Two and not three: the list was taken off before the new comic page went on, so going back
    // from that comic leads to this page and not to the list.
    ASSERT_EQ(depth(), 2);
    EXPECT_EQ(lastPush().value("name").toString(), "comicDetail");
    EXPECT_EQ(lastPush().value("properties").toMap().value("comicId").toString(), "s1");
    back();

    QSignalSpy requests(page, SIGNAL(screenRequested(QString, QVariant)));
    qml.click(qml.find("episodesHeader"));
    qml.settle();
    push = lastPush();
    EXPECT_EQ(push.value("name").toString(), "episodeList");
    EXPECT_EQ(push.value("properties").toMap().value("comicId").toString(), "c-1");
    push.value("properties").toMap().value("onSelect").value<QJSValue>().call({ QJSValue(QStringLiteral("e2")) });
    qml.settle();
    EXPECT_TRUE(qml.waitFor([&] { return !stack->property("busy").toBool(); }));
    // Back to the page alone. The list has been popped and the reader is no page of the stack, so
    // choosing an episode leaves a depth of 1.
    EXPECT_EQ(depth(), 1);
    EXPECT_EQ(page->property("selectedEpisodeId").toString(), "e2");
    EXPECT_EQ(requests.last().at(0).toString(), "reader");
    page->setProperty("selectedEpisodeId", QString());
    // Closing the reader starts a reload and hides its cover with some delay. Both have to be
    // over, or the next click would land on the cover or on a page that is still loading.
    ASSERT_TRUE(qml.waitFor([&] { return !vm->isLoading() && !page->findChild<QObject*>("readerCover")->property("visible").toBool(); }));
    qml.settle();

    // A screen nobody registered: an empty page.
    stack->setProperty("registered", QVariantList { QStringLiteral("comicDetail") });
    qml.click(qml.find("commentsHeader"));
    ASSERT_TRUE(qml.waitFor([&] { return depth() == 2; }));
    EXPECT_EQ(stack->property("currentItem").value<QQuickItem*>()->objectName(), "emptyDestination");
}

// ---- the page's rules ----

// Every strip of the page (episodes, similar comics, authors, translation teams) goes to its end by
// a sideways wheel; an upright wheel over a strip scrolls the page.
TEST_F(ComicDetailScreenTest, EveryStripGoesToItsEndByASidewaysWheelAndLeavesAnUprightOneToThePage)
{
    ComicDetailData detail = fullDetail();
    QStringList episodes, similar;
    // Eight entries in each strip, more than a phone's 390 pixels can hold, so each one has an end
    // that must be scrolled to.
    for (int i = 1; i <= 8; ++i) {
        episodes.append(QStringLiteral("e%1").arg(i));
        similar.append(QStringLiteral("s%1").arg(i));
        detail.comic.authors.append(QStringLiteral("Author number %1").arg(i));
        detail.comic.translationTeams.append(QStringLiteral("Team number %1").arg(i));
    }
    s.answerLoad(detail, makeEpisodePage(episodes));
    s.recommendations->getSimilarComicsCalls.answer(makeSimilar(similar));
    ASSERT_TRUE(loadPage());
    ASSERT_TRUE(qml.waitFor([&] { return shown(qml.find("comicDetailContent")) && shown(qml.find("similarStrip")); }));
    qml.settle();
    for (const char* strip : { "episodeStrip", "similarStrip", "authorsSection", "teamsSection" }) {
        SCOPED_TRACE(strip);
        QQuickItem* item = qml.find(QString::fromLatin1(strip));
        ASSERT_TRUE(item);
        // A name strip is its title over the list.
        QQuickItem* list = item->inherits("QQuickListView") ? item : item->findChild<QQuickItem*>(QStringLiteral("nameStripList"));
        for (const SidewaysWheel& wheel : kSidewaysWheels)
            expectWheelTakesItToItsEnd(qml, list, wheel);
    }
    EXPECT_TRUE(qml.warnings().isEmpty()) << qPrintable(qml.warnings().join(u'\n'));
}

TEST(ComicDetailRules, HeroLayout)
{
    using comicdetail::HeroLayout;
    // The expected values are easiest to read in groups. Where the whole cover stands on a band,
    // the third number is 48 less than the second, as in 379 and 331 or 180 and 132. In the
    // two-column rows the second is 0 and the last flag is set, while the third shrinks with the
    // height of the pane: 300, then 204 at 560, then 132 at 400.
    const struct {
        const char* name;
        double width, height;
        HeroLayout expected;
    } cases[] = {
        { "phone: the tall stretching cover", 390, 844, { false, 480, 0 } },
        { "a large phone still shows most of the cover", 414, 896, { false, 480, 0 } },
        { "a 560-px window would show a slice: the whole cover, too narrow beside it", 560, 844, { true, 379, 331 } },
        { "an 800-px split window's pane: the whole cover on its band", 480, 800, { true, 360, 312 } },
        { "a low pane, phone-narrow but landscape: the whole cover", 420, 380, { true, 180, 132 } },
        { "an 800x600 window's pane: a line's room short beside the cover", 520, 600, { true, 270, 222 } },
        { "wide and tall: two columns, the cover no taller than its largest", 880, 820, { true, 0, 300, true } },
        { "a full-HD window's pane: two columns", 1640, 1080, { true, 0, 300, true } },
        { "wide and low: the cover shrinks so the Read button stays on screen", 900, 560, { true, 0, 204, true } },
        { "very low: never below the smallest cover", 900, 400, { true, 0, 132, true } },
        { "just room for the text beside the cover", 580, 1080, { true, 0, 300, true } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(comicdetail::heroLayout(c.width, c.height), c.expected) << c.name;
}

// A wide pane shows the whole cover at its shape and Read without scrolling. Where the readable
// column has room, the header is two columns: the cover at the column's edge (where the synopsis
// starts), the title, facts and Read beside it, level with its top; otherwise the cover stands on
// its band with the title under it, at the synopsis' edge rather than centred over it.
TEST_F(ComicDetailScreenTest, AWidePaneShowsTheWholeCoverAndTheReadButtonWithoutScrolling)
{
    FakeHttpServer images;
    // The fallback answers whatever path is asked for, with a picture of 480 by 720. Its 2:3 shape
    // is what the laid-out cover is compared with.
    images.setFallback({ 200, flatJpeg(Qt::darkCyan, { 480, 720 }), { { "Content-Type", "image/jpeg" } } });
    ComicDetailData detail = fullDetail();
    detail.comic.thumbnailUrl = images.baseUrl().toString() + QStringLiteral("/covers/c-1.jpg");
    const struct {
        QSize size;
        bool twoColumns;
    } panes[] = { { { 880, 820 }, true }, { { 1640, 1000 }, true }, { { 900, 560 }, true }, { { 560, 844 }, false } };
    for (const auto& pane : panes) {
        const QSize size = pane.size;
        SCOPED_TRACE(size.width());
        s.answerLoad(detail, makeEpisodePage({ "e1" }));
        // No ad and no comments, which keeps everything but the header and the synopsis small in
        // this test.
        s.ads->fetchAdCalls.answer(std::nullopt);
        s.comments->listCommentsCalls.answer(makeComments({}, 0));
        loadPage(size);
        qml.settle();
        ASSERT_TRUE(shown(qml.find("comicDetailContent")));
        QQuickItem* cover = qml.find("wholeCover");
        ASSERT_TRUE(shown(cover));
        EXPECT_FALSE(shown(qml.find("coverImage")));
        // The true shape of the cover is known only once the picture has loaded, so the rectangles
        // must not be taken before this.
        ASSERT_TRUE(qml.waitFor([&] { return cover->property("ready").toBool(); }));
        qml.settle();
        // 480 / 720 is 0.667, and a hundredth either way leaves room for sizes rounded to whole
        // pixels.
        EXPECT_NEAR(cover->width() / cover->height(), 480.0 / 720, 0.01) << "the cover keeps its shape";
        const QRectF coverRect = QmlTestHarness::sceneRect(cover);
        const QRectF title = QmlTestHarness::sceneRect(qml.find("comicTitle"));
        const QRectF read = QmlTestHarness::sceneRect(qml.find("readButton"));
        const QRectF synopsis = QmlTestHarness::sceneRect(qml.find("descriptionText"));
        EXPECT_LE(read.bottom(), size.height()) << "the Read button is above the fold";
        EXPECT_NEAR(read.left(), title.left(), 1) << "the title and Read are not in line";
        // The band belongs to the single-column header. In two columns it must be absent, because
        // the cover stands beside the text on the page's own ground.
        EXPECT_EQ(shown(qml.find("coverBand")), !pane.twoColumns);
        if (pane.twoColumns) {
            EXPECT_NEAR(coverRect.left(), synopsis.left(), 1) << "the cover is not at the column's edge";
            EXPECT_GE(title.left(), coverRect.right() + 16) << "the title is not beside the cover";
            EXPECT_NEAR(title.top(), coverRect.top(), 1) << "the title is not level with the cover's top";
            EXPECT_LT(read.top(), coverRect.bottom()) << "Read is under the cover, not beside it";
            // The header and the synopsis share one column, so measuring from the cover's left
            // edge to the synopsis' right edge gives the width of that column.
            EXPECT_LE(synopsis.right() - coverRect.left(), MorviLayout::readableWidth) << "the header runs past the column";
        } else {
            const QRectF band = QmlTestHarness::sceneRect(qml.find("coverBand"));
            EXPECT_GE(title.top(), band.bottom()) << "the title is under the cover, not over its lettering";
            EXPECT_NEAR(title.left(), synopsis.left(), 1) << "the title is not at the synopsis' edge";
        }
    }
}

// A cover smaller than the wide header's place for it is painted at its own pixels, in two columns
// and on the band alike, never blurred up to the place's size.
TEST_F(ComicDetailScreenTest, ASmallCoverIsPaintedNoLargerThanItsPixels)
{
    const QSize pixels(100, 150);
    FakeHttpServer images;
    images.setFallback({ 200, flatJpeg(Qt::darkCyan, pixels), { { "Content-Type", "image/jpeg" } } });
    ComicDetailData detail = fullDetail();
    detail.comic.thumbnailUrl = images.baseUrl().toString() + QStringLiteral("/covers/c-1.jpg");
    for (const QSize size : { QSize(1640, 1000), QSize(560, 844) }) {
        SCOPED_TRACE(size.width());
        s.answerLoad(detail, makeEpisodePage({ "e1" }));
        s.ads->fetchAdCalls.answer(std::nullopt);
        s.comments->listCommentsCalls.answer(makeComments({}, 0));
        loadPage(size);
        QQuickItem* cover = nullptr;
        // The lookup is repeated inside the wait, because the item may not exist until the content
        // has replaced the skeleton. Once the wait succeeds, cover is set for the code below.
        ASSERT_TRUE(qml.waitFor([&] { return (cover = qml.find("wholeCover")) && cover->property("ready").toBool(); }));
        qml.settle();
        // The painted picture: the cover's colour inside the place laid out for it, once it has
        // faded in.
        const auto paintedCover = [&] {
            const QImage shot = qml.grab();
            const QColor cyan(Qt::darkCyan);
            // Two pixels of margin on each side catch a picture that spills over its place.
            // Intersecting with the screenshot keeps the loops on coordinates that pixelColor()
            // can read.
            const QRect place = QmlTestHarness::sceneRect(cover).toAlignedRect().adjusted(-2, -2, 2, 2) & shot.rect();
            QRect painted;
            for (int y = place.top(); y <= place.bottom(); ++y) {
                for (int x = place.left(); x <= place.right(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    // Each channel may be off by up to 23, since JPEG does not keep colours
                    // exactly and the edges are blended with the ground.
                    if (qAbs(c.red() - cyan.red()) < 24 && qAbs(c.green() - cyan.green()) < 24 && qAbs(c.blue() - cyan.blue()) < 24)
                        painted |= QRect(x, y, 1, 1);
                }
            }
            return painted;
        };
        QRect painted;
        // The result is not checked here, because the assertion that follows reports a cover that
        // never appeared with a clearer message.
        qml.waitFor([&] { return !(painted = paintedCover()).isEmpty(); });
        ASSERT_FALSE(painted.isEmpty()) << "no cover painted";
        EXPECT_LE(painted.width(), pixels.width() + 1) << "the cover is drawn wider than its pixels";
        EXPECT_LE(painted.height(), pixels.height() + 1) << "the cover is drawn taller than its pixels";
        // The lower bound makes sure that the picture is there at full size: for 150 pixels,
        // anything from 148 to 151 passes.
        EXPECT_GE(painted.height(), pixels.height() - 2) << "the cover is drawn smaller than it is";
    }
}

TEST_F(ComicDetailScreenTest, ThePhoneTitleKeepsFourAndAHalfToOneOverAWhiteAndABlackCover)
{
    // The theme belongs to one object shared by the whole process. The mode found here is put back
    // after the loops, so later tests start with the mode they expect.
    const MorviColors::ThemeMode before = MorviColors::instance()->themeMode();
    for (const bool dark : { false, true }) {
        MorviColors::instance()->setThemeMode(dark ? MorviColors::ThemeMode::Dark : MorviColors::ThemeMode::Light);
        for (const QColor picture : { QColor(Qt::white), QColor(Qt::black) }) {
            SCOPED_TRACE(std::string(dark ? "dark, " : "light, ") + (picture == Qt::white ? "white" : "black"));
            FakeHttpServer images;
            images.setFallback({ 200, flatJpeg(picture), { { "Content-Type", "image/jpeg" } } });
            ComicDetailData detail = fullDetail();
            // Two lines: the upper one reaches furthest into the picture.
            detail.comic.title = QStringLiteral("The Lighthouse Keeper of the Northern Isles");
            detail.comic.thumbnailUrl = images.baseUrl().toString() + QStringLiteral("/covers/c-1.jpg");
            s.answerLoad(detail, makeEpisodePage({ "e1" }));
            s.ads->fetchAdCalls.answer(std::nullopt);
            s.comments->listCommentsCalls.answer(makeComments({}, 0));
            loadPage({ 390, 844 });
            qml.settle();
            QQuickItem* cover = qml.find("coverImage");
            ASSERT_TRUE(qml.waitFor([&] { return cover->property("ready").toBool(); }));
            QQuickItem* title = qml.find("comicTitle");
            // The check is about the upper of two lines, which lies furthest over the picture. A
            // title that fitted on one line would let the contrast test pass without testing that.
            ASSERT_GT(title->property("lineCount").toInt(), 1);
            qml.settle();
            // The lowest contrast found for the title against what is really painted behind it,
            // taken over white and black as the two extremes a cover can have, in both themes.
            EXPECT_GE(worstTextContrast(qml.window(), { title }), 4.5);
        }
    }
    MorviColors::instance()->setThemeMode(before);
}

TEST(ComicDetailRules, ShareReferenceIsTheNormalisedCodeElseTheId)
{
    Comic comic = makeComic("c-9");
    EXPECT_EQ(comicdetail::shareReference(comic), "c-9");
    // A space between the letters and the number makes it no code at all. It is not repaired; the
    // comic's id is used instead.
    comic.morCode = QStringLiteral("mc 42");
    EXPECT_EQ(comicdetail::shareReference(comic), "c-9"); // not a code
    comic.morCode = QStringLiteral("Mc42");
    EXPECT_EQ(comicdetail::shareReference(comic), "MC0000042");

    ComicDetailServices s;
    ComicDetailDependencies deps = s.dependencies();
    // The address is put together by a function that the test supplies, so the result depends only
    // on the reference the page chooses.
    deps.shareUrlBuilder = [](const QString& ref) { return QUrl(QStringLiteral("https://share.test/comics/") + ref); };
    ComicDetailViewModel page(QStringLiteral("c-9"), deps);
    // Before the comic has loaded, its code is unknown and there is nothing to share yet.
    EXPECT_FALSE(page.canShare());
    s.answerLoad(makeDetail(comic));
    await(page.load());
    EXPECT_EQ(page.shareUrl(), "https://share.test/comics/MC0000042");
}

TEST(ComicDetailRules, ReaderArguments)
{
    // e1 is listed twice, with 31 and with 99 pages, to pin down that the first match counts. e2
    // is in the list but has 0 pages, a case that must come out the same as a missing episode's
    // count.
    const QList<Episode> loaded = { makeEpisode("e1", 1, 31), makeEpisode("e2", 2, 0), makeEpisode("e1", 3, 99) };
    // stored holds the reader settings that exist before the call. The last row has the right
    // words in the wrong case: stored values are compared exactly, so each of the three falls back
    // to its default.
    struct Case {
        const char* episode;
        qint64 pages;
        std::map<QString, QString> stored;
        const char *mode, *quality, *direction;
    } cases[] = {
        { "e1", 31, {}, "vertical", "standard", "leftToRight" },
        { "missing", 0, {}, "vertical", "standard", "leftToRight" },
        { "e2", 0,
            { { "morvi_reader_mode", "horizontal" }, { "morvi_image_quality", "hd" },
                { "morvi_horizontal_reading_direction", "rightToLeft" } },
            "horizontal", "hd", "rightToLeft" },
        { "e1", 31,
            { { "morvi_reader_mode", "Horizontal" }, { "morvi_image_quality", "HD" },
                { "morvi_horizontal_reading_direction", "righttoleft" } },
            "vertical", "standard", "leftToRight" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.episode);
        // New defaults for each row, so that no setting leaks from one case into the next.
        InMemoryUserDefaults defaults;
        for (const auto& [key, value] : c.stored)
            defaults.setValue(key, value);
        const QVariantMap args = comicdetail::readerArguments(QString::fromLatin1(c.episode), loaded, defaults);
        EXPECT_EQ(args.value("episodeId").toString(), c.episode);
        EXPECT_EQ(args.value("totalPages").toLongLong(), c.pages);
        // The episode's order and title go with it for a position kept before its context
        // arrives; an episode not in the list has none (-1).
        const auto listed = std::find_if(loaded.begin(), loaded.end(),
            [&](const Episode& e) { return e.id == QLatin1String(c.episode); });
        EXPECT_EQ(args.value("episodeOrder").toLongLong(), listed == loaded.end() ? -1 : listed->order);
        EXPECT_EQ(args.value("episodeTitle").toString(), listed == loaded.end() ? QString() : listed->title);
        EXPECT_EQ(args.value("readingMode").toString(), c.mode);
        EXPECT_EQ(args.value("imageQuality").toString(), c.quality);
        EXPECT_EQ(args.value("readingDirection").toString(), c.direction);
    }
}

TEST(ComicDetailRules, ChipsCategoriesDatesAndLanguages)
{
    const QVariantList tags = comicdetail::comicDetailTagItems(
        { QStringLiteral(" action\n"), QString(), QStringLiteral("   "), QStringLiteral("romance"), QStringLiteral("romance") });
    // Five go in and three come out: the empty and the blank tag are dropped, " action\n" is
    // trimmed, and the second "romance" stays, because duplicates are not removed.
    ASSERT_EQ(tags.size(), 3);
    EXPECT_EQ(tags.at(0).toMap().value("title").toString(), "action");
    EXPECT_EQ(tags.at(0).toMap().value("kind").toString(), "tag");
    EXPECT_EQ(tags.at(2).toMap().value("title").toString(), "romance");
    EXPECT_TRUE(comicdetail::comicDetailTagItems({}).isEmpty());

    // Blank names are dropped before the limit of five is applied. Of the seven given, six remain
    // and "f" is cut; had the blank counted, "e" would be missing too.
    EXPECT_EQ(comicdetail::categoryLine({ "a", " ", "b ", "c", "d", "e", "f" }), QString::fromUtf8("a · b · c · d · e"));
    EXPECT_EQ(comicdetail::categoryLine({}), "");

    EXPECT_EQ(comicdetail::metaDateText(std::nullopt, std::nullopt), "");
    EXPECT_EQ(comicdetail::metaDateText(std::nullopt, QStringLiteral("2024-03-05")), "2024-03-05");
    // Text that is no date is not skipped in favour of the second argument: its first ten
    // characters are shown as they are.
    EXPECT_EQ(comicdetail::metaDateText(QStringLiteral("not a date at all"), QStringLiteral("2024-03-05")), "not a date");
    const QDateTime noonUtc = utcDateTime(QDate(2024, 3, 5), QTime(12, 0));
    // The expected day is worked out in the machine's own time zone, because the page shows local
    // dates. A fixed string would fail in zones where noon UTC already falls on the next day.
    EXPECT_EQ(comicdetail::metaDateText(QStringLiteral("2024-03-05T12:00:00.123Z"), std::nullopt),
        noonUtc.toLocalTime().toString("yyyy-MM-dd"));

    // Known codes become names whatever their case and with spaces trimmed, blank entries go, and
    // anything unknown, such as "fr" here, is shown as it was given.
    EXPECT_EQ(comicLanguageDisplayNames({ "EN", " zh-TW ", "", "  ", "fr", "Other" }),
        QStringList({ "English", "Traditional Chinese", "fr", "Other" }));
}

TEST(ComicDetailCopyFeedback, TheMarkStaysUntilTheLastCopysDelayEnds)
{
    // A delayed action with the moment it falls due, in milliseconds of the test's own clock.
    struct Pending {
        qint64 due;
        std::function<void()> action;
    };
    qint64 now = 0;
    QList<Pending> pending;
    QStringList clipboard;
    // Both the clipboard and the timer are replaced: texts are collected in a list and delayed
    // actions are queued, so the test sets the time itself and never sleeps.
    MorCodeCopyFeedback feedback([&](const QString& text) { clipboard.append(text); },
        [&](std::chrono::milliseconds delay, QObject*, std::function<void()> action) {
            pending.append({ now + delay.count(), std::move(action) });
        });
    // Moves the clock and runs what has fallen due. An action is taken out before it runs, since
    // it might queue another, and the index stays put because the next entry has moved into its
    // place.
    const auto advanceTo = [&](qint64 t) {
        now = t;
        for (qsizetype i = 0; i < pending.size();) {
            if (pending.at(i).due <= now) {
                auto action = pending.takeAt(i).action;
                action();
            } else {
                ++i;
            }
        }
    };

    feedback.copy(QStringLiteral("MC0000042"));
    EXPECT_TRUE(feedback.didCopy());
    advanceTo(500);
    feedback.copy(QStringLiteral("MC0000042"));
    // The delay is 1200 ms, so the first copy's action falls due now and the second's at 500 +
    // 1200 = 1700. The test's queue cannot cancel anything and really runs the first action, which
    // must then leave the mark alone.
    advanceTo(1200); // the first copy's delay: cancelled by the second
    EXPECT_TRUE(feedback.didCopy());
    // One millisecond before the second action is due the mark still has to be there, which fixes
    // its end at 1700 exactly.
    advanceTo(1699);
    EXPECT_TRUE(feedback.didCopy());
    advanceTo(1700);
    EXPECT_FALSE(feedback.didCopy());
    EXPECT_EQ(clipboard, QStringList({ "MC0000042", "MC0000042" }));
}

TEST(ComicDetailExpandableText, ToggleOnlyWhenMoreThanThreeLinesAreNeeded)
{
    QmlTestHarness qml;
    QQuickItem* shortText = qml.load(
        "import MorviComic.ComicDetail\nExpandableText { width: 300; text: \"One short line.\" }", { 300, 400 });
    ASSERT_TRUE(shortText);
    EXPECT_FALSE(shortText->property("isTruncated").toBool());
    EXPECT_FALSE(shown(qml.find("showMoreChip")));

    QQuickItem* longText = qml.load("import MorviComic.ComicDetail\nExpandableText { width: 300; text: \""
            + QStringLiteral("Many words that wrap. ").repeated(40) + "\" }",
        { 300, 800 });
    ASSERT_TRUE(longText);
    EXPECT_TRUE(shown(qml.find("showMoreChip")));
    EXPECT_FALSE(shown(qml.find("showLessChip")));
    // Measured before the toggle, as only a comparison shows that the text itself grew and not
    // just that the chips changed places.
    const qreal collapsed = qml.find("descriptionText")->height();
    qml.click(qml.find("showMoreChip"));
    qml.settle();
    EXPECT_FALSE(shown(qml.find("showMoreChip")));
    EXPECT_TRUE(shown(qml.find("showLessChip")));
    EXPECT_GT(qml.find("descriptionText")->height(), collapsed);
    qml.click(qml.find("showLessChip"));
    qml.settle();
    EXPECT_TRUE(shown(qml.find("showMoreChip")));
}

// ---- the linked comic ----

TEST(LinkedComicDetail, ResolvesOnceShowsThePageAndRetriesAfterAFailure)
{
    ComicDetailServices s;
    ComicDetailScreens screens(s.dependencies());
    // Created without a parent and given to the page once that exists, the same handover that the
    // fixture uses for its view model.
    auto* resolver = screens.createResolver(QStringLiteral("MC0000042"), nullptr);
    QmlTestHarness qml;
    QQuickItem* page = qml.loadUrl(kLinkedPage, { 390, 844 },
        { { "resolver", QVariant::fromValue(resolver) }, { "screens", QVariant::fromValue(&screens) } });
    ASSERT_TRUE(page);
    resolver->setParent(page);
    EXPECT_TRUE(shown(qml.find("linkedComicLoading")));
    ASSERT_EQ(s.comics->resolveComicIdCalls.pendingCount(), 1);

    s.comics->resolveComicIdCalls.fail(APIError::networkError(QStringLiteral("offline")));
    qml.settle();
    EXPECT_TRUE(shown(qml.find("linkedComicError")));
    qml.click(qml.find("linkedComicRetry"));
    qml.settle();
    EXPECT_TRUE(shown(qml.find("linkedComicLoading")));
    ASSERT_EQ(s.comics->resolveComicIdCalls.count(), 2);

    // The comic's answers must be ready before the id is released, since a resolved id makes the
    // page load its comic straight away.
    s.answerLoad(makeDetail(makeComic("c-42")));
    s.comics->resolveComicIdCalls.release(QStringLiteral("c-42"));
    qml.settle();
    ASSERT_TRUE(qml.waitFor([&] { return shown(qml.find("comicDetailContent")); }));
    EXPECT_EQ(std::get<0>(s.comics->getComicCalls.lastArguments()), "c-42");
    // Shown again, it does not look the code up a second time.
    resolver->startResolve(false);
    EXPECT_EQ(s.comics->resolveComicIdCalls.count(), 2);
}

TEST(LinkedComicDetail, AReferenceThatIsNoCodeIsTheIdWithoutARequest)
{
    // The real service runs over a recording client, so what is counted are requests that would
    // have gone out and not calls to a fake service.
    auto client = std::make_shared<RecordingAPIClient>();
    LinkedComicResolver resolver(QStringLiteral(" c-77 \n"), std::make_shared<ComicService>(client));
    await(resolver.resolve(false));
    // The surrounding space and line break are trimmed off before the text is taken as the id.
    EXPECT_EQ(resolver.resolvedComicId(), "c-77");
    EXPECT_EQ(client->requestDataCalls.count(), 0);

    LinkedComicResolver code(QStringLiteral("mc42"), std::make_shared<ComicService>(client));
    // The reply has to be set before resolve(), which sends its request at once. This is the
    // contrast to the case above: "mc42" counts as a code even in lower case and costs one
    // request.
    client->requestDataCalls.answer(RecordingAPIClient::envelope(R"({"comicId":"c-42","morCode":"MC0000042","title":"T","thumbnailUrl":""})"));
    await(code.resolve(false));
    EXPECT_EQ(client->requestDataCalls.count(), 1);
}

// ---- the folder sheet ----

QVariantList folderList(std::initializer_list<std::pair<const char*, bool>> folders)
{
    // Builds folders in the form the sheet takes them from QML: a list of maps with id, name and
    // isDefault.
    QVariantList list;
    for (const auto& [id, isDefault] : folders)
        list.append(QVariantMap { { "id", id }, { "name", QStringLiteral("Folder ") + id }, { "isDefault", isDefault } });
    return list;
}

TEST(BookmarkFolderSheet, SelectionIsSeededByTheFirstListItIsGivenAndThenKept)
{
    // Each row gives the selection two lists in turn, with an optional choice by the user in
    // between. An empty first list stands for a sheet opened before its folders are known, and it
    // must not use up the seeding.
    struct Case {
        const char* name;
        QVariantList first, second;
        std::optional<QString> userChoice; // made between the two lists
        QString expected;                  // "" for none
    } cases[] = {
        { "default after others", {}, folderList({ { "a", false }, { "d", true } }), {}, "d" },
        { "no default: first", {}, folderList({ { "a", false }, { "b", false } }), {}, "a" },
        { "two defaults: first of them", {}, folderList({ { "a", false }, { "d1", true }, { "d2", true } }), {}, "d1" },
        // Opened with the folders already known: seeded at once, Save ready.
        { "opened with a list that stays equal", folderList({ { "b", false }, { "a", true } }),
            folderList({ { "b", false }, { "a", true } }), {}, "a" },
        { "opened with a list that changes", folderList({ { "a", true } }), folderList({ { "b", false } }), {}, "a" },
        { "the reader's choice stays", {}, folderList({ { "a", true } }), QStringLiteral("gone"), "gone" },
        { "empty list", {}, {}, {}, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BookmarkFolderSelection selection;
        selection.setFolders(c.first);
        // Any list with folders in it selects something at once, even when none is the default; an
        // empty list selects nothing.
        EXPECT_EQ(selection.hasSelection(), !c.first.isEmpty());
        // The choice in the table, "gone", is in neither list. It is still kept, since a later
        // list never overrules what was chosen.
        if (c.userChoice)
            selection.select(*c.userChoice);
        selection.setFolders(c.second);
        EXPECT_EQ(selection.selectedFolderIdText(), c.expected);
    }
}

TEST(BookmarkFolderSheet, TitlesAndButtonsFollowTheBookmark)
{
    QmlTestHarness qml;
    // The sheet stands alone here, with no page or view model. Its folders are not set, which it
    // shows as loading with a spinner and a disabled button.
    QQuickItem* sheet = qml.load("import MorviUI\nBookmarkFolderSheet { isBookmarked: false }", { 390, 420 });
    ASSERT_TRUE(sheet);
    EXPECT_EQ(qml.find("sheetTitle")->property("text").toString(), "Bookmark");
    EXPECT_TRUE(shown(qml.find("foldersSpinner")));
    EXPECT_FALSE(shown(qml.find("removeBookmarkButton")));
    EXPECT_EQ(qml.find("confirmButton")->property("title").toString(), "Save");
    EXPECT_FALSE(qml.find("confirmButton")->isEnabled());
    QSignalSpy cancel(sheet, SIGNAL(cancel()));
    qml.click(qml.find("closeButton"));
    EXPECT_EQ(cancel.count(), 1);

    sheet->setProperty("isBookmarked", true);
    // The first list to arrive seeds the selection with d, the default. The tap on folder a
    // further down therefore has to replace an existing choice, and the saved id proves that it
    // did.
    sheet->setProperty("folders", folderList({ { "a", false }, { "d", true } }));
    qml.settle();
    EXPECT_EQ(qml.find("sheetTitle")->property("text").toString(), "Move to Folder");
    EXPECT_TRUE(shown(qml.find("removeBookmarkButton")));
    EXPECT_EQ(qml.find("confirmButton")->property("title").toString(), "Move");
    // The spies are attached only now, after the cancel check, and each counts from zero. Saving
    // and removing are separate signals: the sheet only reports the wish, and whoever shows it
    // does the work.
    QSignalSpy save(sheet, SIGNAL(save(QString)));
    QSignalSpy remove(sheet, SIGNAL(remove()));
    qml.click(qml.find("folderRow_a"));
    qml.click(qml.find("primaryButtonArea"));
    ASSERT_EQ(save.count(), 1);
    EXPECT_EQ(save.at(0).at(0).toString(), "a");
    qml.click(qml.find("removeBookmarkButton"));
    EXPECT_EQ(remove.count(), 1);
}

} // namespace
