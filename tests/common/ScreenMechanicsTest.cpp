// Appearance of screens in stacks and tabs, pull to refresh held by the load it started, and the
// screen factory the shell provides.

#include "Morvi_Comic/Common/PagedListModel.h"
#include "Morvi_Comic/Common/PullToRefreshController.h"
#include "Morvi_Comic/Common/ScreenFactory.h"

#include "fakes/FakeServices.h"
#include "support/QmlTestHarness.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace morvi {
namespace {

// Gives -1 when the page does not exist, which keeps a page not yet created apart from one that
// exists but has not appeared (0).
int appearances(test::QmlTestHarness& qml, const char* page)
{
    QQuickItem* item = qml.find(QString::fromLatin1(page));
    return item ? item->property("appearances").toInt() : -1;
}

TEST(ScreenAppearance, FirstShowPopBackAndTabSwitch)
{
    test::QmlTestHarness qml;
    // The detail page is a Component and is created by each push, while both tab pages exist from
    // the start. The library page is therefore present but hidden, which is the case where being
    // created must not count as appearing.
    QQuickItem* root = qml.load(QStringLiteral(R"(
        import QtQuick
        import QtQuick.Controls
        import QtQuick.Layouts
        import MorviComic.Common
        Item {
            property alias tab: tabs.currentIndex
            function pushDetail() { firstStack.push(detail) }
            function popDetail() { firstStack.pop() }
            Component {
                id: detail
                Item {
                    objectName: "detail"
                    property int appearances: 0
                    ScreenAppearance { onAppeared: parent.appearances += 1 }
                }
            }
            StackLayout {
                id: tabs
                anchors.fill: parent
                StackView {
                    id: firstStack
                    initialItem: Item {
                        objectName: "home"
                        property int appearances: 0
                        property int disappearances: 0
                        ScreenAppearance {
                            onAppeared: parent.appearances += 1
                            onDisappeared: parent.disappearances += 1
                        }
                    }
                }
                StackView {
                    initialItem: Item {
                        objectName: "library"
                        property int appearances: 0
                        ScreenAppearance { onAppeared: parent.appearances += 1 }
                    }
                }
            }
        })"));
    ASSERT_TRUE(root);
    ASSERT_TRUE(qml.waitFor([&] { return appearances(qml, "home") == 1; }));
    // Lets pending work finish before checking that something did not happen. Without it a late
    // appearance of the library page would be missed.
    qml.settle();
    EXPECT_EQ(appearances(qml, "library"), 0) << "a screen in a tab not selected has not appeared";

    QMetaObject::invokeMethod(root, "pushDetail");
    ASSERT_TRUE(qml.waitFor([&] { return appearances(qml, "detail") == 1; }));
    // Being covered by a pushed page counts as disappearing, which is what lets the pop below
    // count as a new appearance.
    ASSERT_TRUE(qml.waitFor([&] { return qml.find(QStringLiteral("home"))->property("disappearances").toInt() == 1; }));
    QMetaObject::invokeMethod(root, "popDetail");
    ASSERT_TRUE(qml.waitFor([&] { return appearances(qml, "home") == 2; })) << "pop back";

    root->setProperty("tab", 1);
    ASSERT_TRUE(qml.waitFor([&] { return appearances(qml, "library") == 1; }));
    // The home page has been counted twice by now, at first show and after the pop. Coming back to
    // its tab makes three.
    root->setProperty("tab", 0);
    ASSERT_TRUE(qml.waitFor([&] { return appearances(qml, "home") == 3; })) << "tab switch";
    qml.settle();
    // Leaving the library tab must not count as another appearance, so its count stays at one.
    EXPECT_EQ(appearances(qml, "library"), 1);
}

TEST(PullToRefreshController, ArmsPastTheThresholdAndHoldsUntilTheLoadEnds)
{
    PullToRefreshController pull;
    pull.setThreshold(60);
    bool startsLoad = true;
    int requests = 0;
    // Stands in for a screen. Busy is set inside the signal handler, so the controller can tell as
    // soon as the signal returns whether a load has started. With startsLoad off nothing sets it,
    // and the refresh ends at once.
    QObject::connect(&pull, &PullToRefreshController::refreshRequested, [&] {
        ++requests;
        if (startsLoad)
            pull.setBusy(true);
    });

    // Pulled past the threshold, then back above it: letting go does nothing.
    pull.setDragging(true);
    // 70 is past the threshold of 60 and arms the pull. Armed follows the current distance, so
    // going back to 30 takes it away before the release.
    pull.setPullDistance(70);
    EXPECT_TRUE(pull.armed());
    pull.setPullDistance(30);
    EXPECT_FALSE(pull.armed());
    pull.setDragging(false);
    EXPECT_EQ(requests, 0);

    // Let go past it: one refresh, held while its load runs; a second pull or the shortcut
    // meanwhile asks for nothing.
    pull.setDragging(true);
    // One past the threshold, released while still armed.
    pull.setPullDistance(61);
    pull.setDragging(false);
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(pull.refreshing());
    // While a refresh is held, neither the shortcut nor a new pull may start another. Even a
    // distance of 90 does not arm.
    pull.trigger();
    pull.setDragging(true);
    pull.setPullDistance(90);
    EXPECT_FALSE(pull.armed());
    pull.setDragging(false);
    EXPECT_EQ(requests, 1);
    // The end of the load is what ends the refresh; letting go of the pull did not.
    pull.setBusy(false);
    EXPECT_FALSE(pull.refreshing());

    // The shortcut; a refresh that starts nothing ends at once; a disabled one asks for nothing.
    startsLoad = false;
    pull.trigger();
    EXPECT_EQ(requests, 2);
    EXPECT_FALSE(pull.refreshing());
    pull.setEnabled(false);
    pull.trigger();
    EXPECT_EQ(requests, 2);
}

TEST(PullToRefresh, ADragPastTheThresholdRefreshesAndTheIndicatorWaitsForTheLoad)
{
    auto service = std::make_shared<test::FakeComicService>();
    // The service is captured by value, so the fetch function keeps it alive for as long as the
    // model holds that function.
    PagedListModel<Comic> model(20, [service](qint64 size, std::optional<QString> token) {
        auto task = service->listComics(size, std::move(token), std::nullopt, std::nullopt);
        return pageFrom(std::move(task), &ComicsListData::comics);
    });
    ComicsListData firstPage;
    for (int i = 0; i < 3; ++i) {
        Comic comic;
        comic.id = QString::number(i);
        firstPage.comics.append(comic);
    }
    // The first load gets its page at once, so the list is filled and idle before the window
    // opens. After gate() the requests wait for release(), which lets the test look at the state
    // while a load is running.
    service->listComicsCalls.answer(firstPage);
    model.load();
    service->listComicsCalls.gate();

    // Declared after the model and so destroyed before it. The bindings in the scene read the
    // model and must not outlive it.
    test::QmlTestHarness qml;
    // Three rows of 60 pixels fill 180 of the 844, so the list rests at its top and any drag
    // downwards pulls it past the edge. Busy is bound to isLoading, and onRefresh calls refresh(),
    // so the model's own flag is what holds the indicator.
    QQuickItem* root = qml.load(QStringLiteral(R"(
        import QtQuick
        import MorviComic.Common
        Item {
            required property var listModel
            ListView {
                id: list
                objectName: "list"
                anchors.fill: parent
                model: listModel
                delegate: Rectangle { width: ListView.view.width; height: 60; color: "white" }
            }
            PullToRefresh {
                objectName: "pull"
                flickable: list
                busy: listModel.isLoading
                onRefresh: listModel.refresh()
            }
        })"), { 390, 844 }, { { QStringLiteral("listModel"), QVariant::fromValue(static_cast<QObject*>(&model)) } });
    ASSERT_TRUE(root);
    qml.settle();
    QQuickItem* pull = qml.find(QStringLiteral("pull"));
    QQuickItem* indicator = qml.find(QStringLiteral("refreshIndicator"));
    EXPECT_FALSE(indicator->isVisible());

    // Drag the list down by 200 pixels in small steps and let go.
    QQuickWindow* window = qml.window();
    // Starts in the middle of the 390 wide window. Twenty steps of 10 pixels take the pointer from
    // y 100 to y 300. A single jump would not look like a drag to the list, which has to see the
    // pointer move before it takes over.
    QPoint at(195, 100);
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    for (int i = 0; i < 20; ++i) {
        at.ry() += 10;
        QTest::mouseMove(window, at, 16);
    }
    // Has to be checked before the release, since letting go is what turns an armed pull into a
    // refresh.
    EXPECT_TRUE(pull->property("armed").toBool());
    QTest::mouseRelease(window, Qt::LeftButton, {}, at, 16);

    ASSERT_EQ(service->listComicsCalls.pendingCount(), 1) << "letting go past the threshold refreshes";
    EXPECT_TRUE(model.isLoading());
    qml.settle();
    EXPECT_TRUE(pull->property("refreshing").toBool());
    EXPECT_TRUE(indicator->isVisible());
    // The list springs back but the indicator stays while the load runs.
    qml.waitFor([&] { return !qml.find(QStringLiteral("list"))->property("moving").toBool(); });
    EXPECT_TRUE(indicator->isVisible());

    // The reply clears isLoading, and through the busy binding that ends the refresh and hides the
    // indicator.
    service->listComicsCalls.release(firstPage);
    qml.settle();
    EXPECT_FALSE(pull->property("refreshing").toBool());
    EXPECT_FALSE(indicator->isVisible());

    // The keyboard shortcut does the same.
    qml.keyClick(Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(service->listComicsCalls.pendingCount(), 1);
    EXPECT_TRUE(pull->property("refreshing").toBool());
    service->listComicsCalls.release(firstPage);
    // The state is checked without settling because it follows the model's flag directly. The
    // indicator is checked further up only after the scene has settled.
    EXPECT_FALSE(pull->property("refreshing").toBool());

    // A screen reader's press on the strip does the same, through the accessibility interface.
    QAccessible::setActive(true);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(pull);
    ASSERT_TRUE(accessible && accessible->actionInterface());
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Refresh"));
    // Goes through the same interface a screen reader uses rather than calling the item, so it
    // also covers the link from the press action to the refresh.
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(service->listComicsCalls.pendingCount(), 1);
    service->listComicsCalls.release(firstPage);
    EXPECT_FALSE(pull->property("refreshing").toBool());
}

TEST(ScreenFactory, TheProvidedFactoryPushesRegisteredScreensByName)
{
    auto comics = std::make_shared<test::FakeComicService>();
    ScreenServices services;
    services.comicService = comics;
    ScreenFactory factory(services);
    // This address is not loaded; it serves the lookups just below. Registering the same name
    // again further down replaces it with a real file.
    factory.registerScreen(QStringLiteral("comicDetail"), QUrl(QStringLiteral("data:text/plain,unused")));
    EXPECT_EQ(factory.services().comicService, comics);
    EXPECT_TRUE(factory.has(QStringLiteral("comicDetail")));
    EXPECT_FALSE(factory.has(QStringLiteral("reader")));
    // An unknown name gives an empty address, so a caller can test for it without a separate
    // error.
    EXPECT_TRUE(factory.url(QStringLiteral("reader")).isEmpty());

    test::QmlTestHarness qml;
    // Must come before the scene is loaded, because its knows property asks the factory while the
    // scene is being built. The factory is declared before the harness and so outlives the engine
    // that refers to it.
    ScreenFactory::provide(&qml.engine(), &factory);
    // A screen file of the test's own, registered as the comic page.
    const QString detail = QDir::temp().filePath(QStringLiteral("morvi-common-detail-%1.qml").arg(QCoreApplication::applicationPid()));
    {
        // The inner block closes the file, so its content is on disk before the engine reads it.
        // The process id in the name keeps test runs in parallel from sharing one file.
        QFile file(detail);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The page declares the two properties a push fills in: comicId from the caller's values
        // and stack from the factory.
        file.write("import QtQuick\nimport QtQuick.Controls\nItem { objectName: \"comicPage\"; property string comicId; property StackView stack }\n");
    }
    factory.registerScreen(QStringLiteral("comicDetail"), QUrl::fromLocalFile(detail));
    QSignalSpy unknown(&factory, &ScreenFactory::unknownScreen);

    // The missing property starts at 0 rather than null, so a null found later must have come from
    // a push that returned nothing.
    QQuickItem* root = qml.load(QStringLiteral(R"(
        import QtQuick
        import QtQuick.Controls
        import MorviComic.Common
        StackView {
            id: stack
            objectName: "stack"
            property var pushed: null
            property var missing: 0
            property bool knows: ScreenFactory.has("comicDetail")
            function openComic(id) { pushed = ScreenFactory.push(stack, "comicDetail", { comicId: id }) }
            function openMissing() { missing = ScreenFactory.push(stack, "noSuchScreen", {}) }
            function openNowhere() { missing = ScreenFactory.push(null, "comicDetail", { comicId: "c7" }) }
            function back() { stack.pop() }
            initialItem: Item {}
        })"));
    ASSERT_TRUE(root);
    // An untyped parameter of a QML function is passed as a QVariant, so the string is wrapped to
    // match. The depth then goes from one, the initial item, to two.
    QMetaObject::invokeMethod(root, "openComic", Q_ARG(QVariant, QStringLiteral("c42")));
    EXPECT_TRUE(root->property("knows").toBool()) << "QML sees the factory the engine was given";
    ASSERT_TRUE(qml.waitFor([&] { return root->property("depth").toInt() == 2; }));
    QQuickItem* page = qml.find(QStringLiteral("comicPage"));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->property("comicId").toString(), QStringLiteral("c42"));
    // The push returns the page it created, so the caller can hold on to it.
    EXPECT_EQ(root->property("pushed").value<QObject*>(), page);
    EXPECT_EQ(page->property("stack").value<QObject*>(), root) << "the page is told the stack it is on";

    // A push that cannot happen is the caller's mistake: nothing pushed, and a warning naming the
    // screen (which fails any test that does not expect it).
    qml.expectWarning(QStringLiteral("\"comicDetail\" was asked for without a stack"));
    QMetaObject::invokeMethod(root, "openNowhere");
    qml.settle();
    EXPECT_EQ(root->property("depth").toInt(), 2);
    // The name is registered and only the stack is absent, so this case must not be reported as an
    // unknown screen.
    EXPECT_EQ(unknown.count(), 0);
    qml.expectWarning(QStringLiteral("no screen is registered as \"noSuchScreen\""));

    QMetaObject::invokeMethod(root, "openMissing");
    qml.settle();
    // Still the initial item and the comic page: neither failed push has changed the stack.
    EXPECT_EQ(root->property("depth").toInt(), 2);
    EXPECT_TRUE(root->property("missing").isNull() || !root->property("missing").isValid());
    ASSERT_EQ(unknown.count(), 1);
    EXPECT_EQ(unknown.at(0).at(0).toString(), QStringLiteral("noSuchScreen"));

    // A page it pushed says when it is gone, and so does a screen opened another way that asked.
    QSignalSpy closed(&factory, &ScreenFactory::screenClosed);
    // Becomes null when the page is destroyed. That is what the signal is about, and it can come
    // later than the pop itself.
    QPointer<QQuickItem> popped(page);
    QMetaObject::invokeMethod(root, "back");
    ASSERT_TRUE(qml.waitFor([&] { return popped.isNull(); }));
    EXPECT_EQ(closed.count(), 1);
    // A plain QObject is enough to be watched. Watching it, or passing null, must not send the
    // signal; destroying it must, which takes the count from one to two.
    auto* cover = new QObject;
    factory.watchScreen(cover);
    factory.watchScreen(nullptr);
    EXPECT_EQ(closed.count(), 1);
    delete cover;
    EXPECT_EQ(closed.count(), 2);
    QFile::remove(detail);
}

TEST(ScreenFactory, AnEngineWithoutOneGetsAnEmptyFactory)
{
    test::QmlTestHarness qml;
    // No factory is provided to this engine, yet the name must still resolve in QML. Lookups
    // answer as for an unknown screen, with false and an empty address, so a component can be
    // loaded without the shell.
    QQuickItem* root = qml.load(QStringLiteral(R"(
        import QtQuick
        import MorviComic.Common
        Item { property bool knowsComics: ScreenFactory.has("comicDetail"); property url reader: ScreenFactory.url("reader") }
    )"));
    ASSERT_TRUE(root);
    EXPECT_FALSE(root->property("knowsComics").toBool());
    EXPECT_TRUE(root->property("reader").toUrl().isEmpty());
}

} // namespace
} // namespace morvi

namespace morvi {
namespace {

TEST(PagedListInTheKitsList, ScrollingToTheLastRowAsksForTheNextPageOnce)
{
    auto service = std::make_shared<test::FakeComicService>();
    PagedListModel<Comic> model(20, [service](qint64 size, std::optional<QString> token) {
        auto task = service->listComics(size, std::move(token), std::nullopt, std::nullopt);
        return pageFrom(std::move(task), &ComicsListData::comics);
    });
    ComicsListData page;
    for (int i = 0; i < 20; ++i) {
        Comic comic;
        comic.id = QString::number(i);
        page.comics.append(comic);
    }
    // The token is what makes hasMore true. Without it, reaching the last row would ask for
    // nothing.
    page.nextPageToken = QStringLiteral("t1");
    model.load();
    service->listComicsCalls.release(page);

    test::QmlTestHarness qml;
    // Twenty rows of 80 pixels make 1600, well over the 844 of the window, so the last row is out
    // of sight at first. Were all rows to fit, the next page would be asked for straight away. A
    // failed next page takes precedence over the list's own error in the footer.
    QQuickItem* root = qml.load(QStringLiteral(R"(
        import QtQuick
        import MorviUI
        PaginatedList {
            required property var listModel
            items: listModel
            isLoading: listModel.isLoading || listModel.isLoadingMore
            hasMore: listModel.hasMore
            error: listModel.hasFailedPage ? listModel.failedPageError : listModel.error
            onLoadMore: listModel.loadMore()
            onRetry: listModel.retry()
            content: Rectangle { width: 100; height: 80 }
        })"), { 390, 844 }, { { QStringLiteral("listModel"), QVariant::fromValue(static_cast<QObject*>(&model)) } });
    ASSERT_TRUE(root);
    qml.settle();
    EXPECT_EQ(service->listComicsCalls.count(), 1) << "the first rows alone ask for nothing";

    // Brings the last row into view, which must ask for the next page with the token of the first.
    QMetaObject::invokeMethod(root, "positionViewAtEnd");
    qml.settle();
    ASSERT_EQ(service->listComicsCalls.count(), 2);
    EXPECT_EQ(std::get<1>(service->listComicsCalls.lastArguments()), QStringLiteral("t1"));
    // Moves the last row out of view and back while the request is still waiting. The row appears
    // a second time, but no new request may follow.
    QMetaObject::invokeMethod(root, "positionViewAtBeginning");
    qml.settle();
    QMetaObject::invokeMethod(root, "positionViewAtEnd");
    qml.settle();
    EXPECT_EQ(service->listComicsCalls.count(), 2) << "a page on its way is asked for once";

    // A failed page shows the error footer; its Retry asks for the same page again.
    service->listComicsCalls.fail(APIError::networkError(QStringLiteral("offline")));
    qml.settle();
    QQuickItem* errorFooter = qml.find(QStringLiteral("errorFooter"));
    ASSERT_TRUE(errorFooter);
    EXPECT_TRUE(errorFooter->isVisible());
    EXPECT_EQ(model.rowCount(), 20);
    // Called on the model directly; it is the same call the list's onRetry makes.
    model.retry();
    ASSERT_EQ(service->listComicsCalls.count(), 3);
    EXPECT_EQ(std::get<1>(service->listComicsCalls.lastArguments()), QStringLiteral("t1"));
    ComicsListData last;
    Comic more;
    // Continues the numbering of the first page, whose ids run from 0 to 19. No token is set, so
    // this page is the last one.
    more.id = QStringLiteral("20");
    last.comics.append(more);
    service->listComicsCalls.release(last);
    qml.settle();
    EXPECT_EQ(model.rowCount(), 21);
    // The footer was bound to the failed page, which the retry cleared, so it must be gone once
    // the page has arrived.
    EXPECT_FALSE(errorFooter->isVisible());
}

} // namespace
} // namespace morvi
