// Pushed screens against the local stand-in, opened by name through the screen factory on a real
// StackView as the app opens them, where the timing of a reply matters: the linked comic page's
// way back while it looks a code up and after a failed lookup, one lookup per opening, a list in
// a window taller than its first page that pages to its end by itself, and the comic page's
// episode strip asking again after a failed page once per gesture, not per scroll step.

#include "Morvi_Comic/App/AppScreens.h"
#include "Morvi_Comic/App/DependencyContainer.h"
#include "Morvi_Comic/ComicDetail/ComicDetailViewModel.h"
#include "Morvi_Comic/Common/ScreenFactory.h"
#include "support/AppOverStandIn.h"
#include "support/Await.h"
#include "support/QmlTestHarness.h"
#include "support/StandInService.h"

#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Records/MorCode.h"
#include "MorviKit/Services/ComicServiceProtocol.h"
#include "MorviKit/Session/AuthManager.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using namespace morvi;
using namespace morvi::test;

namespace {

const int kWait = 15000;

/// The app's services over the stand-in, signed in as the demo user, its screens registered with
/// a factory, and a StackView that pushes them by name.
class PushedScreens {
public:
    explicit PushedScreens(const QString& comics)
        : service({ QStringLiteral("--comics"), comics, QStringLiteral("--demo-user"), QStringLiteral("demo:demo-password") })
    {
    }

    bool start(QSize size)
    {
        if (!service.isRunning())
            return false;
        container = signedInContainer(standInConfiguration(service, QStringLiteral("morvi.pushed-screens-tests")), defaults);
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
            })"),
            size);
        return stack != nullptr;
    }

    QList<Comic> comics()
    {
        auto task = container->comicService()->listComics(100, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            std::nullopt, std::nullopt, std::nullopt);
        return await(std::move(task)).comics;
    }

    /// The short code of the catalogue's first comic, normalised.
    std::optional<QString> firstComicCode()
    {
        const QList<Comic> all = comics();
        return all.isEmpty() ? std::nullopt : MorCode::normalize(all.first().morCode.value_or(QString()));
    }

    /// Pushes the screen and waits until it has slid in.
    bool open(const QString& name, const QVariantMap& properties)
    {
        QMetaObject::invokeMethod(stack, "open", Q_ARG(QVariant, name), Q_ARG(QVariant, properties));
        return qml.waitFor([&] { return depth() == 2 && !busy(); }, kWait);
    }
    int depth() const { return stack->property("depth").toInt(); }
    bool busy() const { return stack->property("busy").toBool(); }
    bool shown(const char* name) const
    {
        QQuickItem* item = qml.find(QString::fromLatin1(name));
        return item && item->isVisible();
    }
    /// A drag across the window with the mouse, as a finger or a mouse swipes.
    void drag(QPointF from, QPointF to)
    {
        QQuickWindow* window = qml.window();
        QTest::mousePress(window, Qt::LeftButton, {}, from.toPoint());
        for (int step = 1; step <= 12; ++step)
            QTest::mouseMove(window, (from + (to - from) * step / 12.0).toPoint(), 16);
        QTest::mouseRelease(window, Qt::LeftButton, {}, to.toPoint(), 16);
    }

    StandInService service;
    InMemoryUserDefaults defaults;
    std::unique_ptr<DependencyContainer> container;
    std::unique_ptr<ScreenFactory> factory;
    QmlTestHarness qml;
    QQuickItem* stack = nullptr;
};

class LinkedComicPage : public ::testing::TestWithParam<QSize> {};

TEST_P(LinkedComicPage, BackAndEscapeInEveryStateAndOneLookupPerOpening)
{
    PushedScreens app(QStringLiteral("5"));
    ASSERT_TRUE(app.start(GetParam())) << qPrintable(app.service.errorString());
    const std::optional<QString> code = app.firstComicCode();
    ASSERT_TRUE(code);
    const QString unknown = QStringLiteral("MC9999999");
    StandInService::Fault slow;
    slow.delayMs = 1000;

    // Looking up, slower than the push: one request, and the way back is there.
    ASSERT_TRUE(app.service.resetCounters());
    ASSERT_TRUE(app.service.injectFault(QStringLiteral("sharePreviewByMorCode"), slow));
    ASSERT_TRUE(app.open(QStringLiteral("linkedComic"), { { QStringLiteral("comicReference"), *code } }));
    EXPECT_TRUE(app.shown("linkedComicLoading"));
    EXPECT_TRUE(app.shown("backButton"));
    ASSERT_TRUE(app.qml.waitFor([&] { return app.qml.find(QStringLiteral("comicDetailView")) != nullptr; }, kWait));
    app.qml.settle();
    EXPECT_EQ(app.service.requestCount(QStringLiteral("sharePreviewByMorCode")), 1);
    // The comic's page shows with its own way back; Escape takes the reader back.
    app.qml.keyClick(Qt::Key_Escape);
    ASSERT_TRUE(app.qml.waitFor([&] { return app.depth() == 1 && !app.busy(); }, kWait));

    // Escape while looking up.
    ASSERT_TRUE(app.service.injectFault(QStringLiteral("sharePreviewByMorCode"), slow));
    ASSERT_TRUE(app.open(QStringLiteral("linkedComic"), { { QStringLiteral("comicReference"), unknown } }));
    ASSERT_TRUE(app.shown("linkedComicLoading"));
    app.qml.keyClick(Qt::Key_Escape);
    ASSERT_TRUE(app.qml.waitFor([&] { return app.depth() == 1 && !app.busy(); }, kWait));

    // A code the service does not know: the error (no "Retry": asking again cannot find it), the
    // back button, and Escape.
    for (const bool byKey : { false, true }) {
        SCOPED_TRACE(byKey ? "Escape" : "back button");
        ASSERT_TRUE(app.open(QStringLiteral("linkedComic"), { { QStringLiteral("comicReference"), unknown } }));
        ASSERT_TRUE(app.qml.waitFor([&] { return app.shown("linkedComicError"); }, kWait));
        EXPECT_FALSE(app.shown("linkedComicRetry"));
        ASSERT_TRUE(app.shown("backButton"));
        if (byKey)
            app.qml.keyClick(Qt::Key_Escape);
        else
            app.qml.click(app.qml.find(QStringLiteral("backButton")));
        ASSERT_TRUE(app.qml.waitFor([&] { return app.depth() == 1 && !app.busy(); }, kWait));
    }
}

// A lookup quicker than the push: the opening asks once for the code and once for the comic,
// whether the code is found or not.
TEST_P(LinkedComicPage, AQuickLookupIsAskedOnceAndTheComicLoadedOnce)
{
    PushedScreens app(QStringLiteral("5"));
    ASSERT_TRUE(app.start(GetParam())) << qPrintable(app.service.errorString());
    const std::optional<QString> code = app.firstComicCode();
    ASSERT_TRUE(code);
    const struct {
        const char* name;
        QString reference;
        const char* shown;
        qint64 comicLoads;
    } cases[] = {
        { "a known code", *code, "comicDetailContent", 1 },
        { "an unknown code", QStringLiteral("MC9999999"), "linkedComicError", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(app.service.resetCounters());
        ASSERT_TRUE(app.open(QStringLiteral("linkedComic"), { { QStringLiteral("comicReference"), c.reference } }));
        ASSERT_TRUE(app.qml.waitFor([&] { return app.shown(c.shown); }, kWait));
        app.qml.settle();
        EXPECT_EQ(app.service.requestCount(QStringLiteral("sharePreviewByMorCode")), 1);
        EXPECT_EQ(app.service.requestCount(QStringLiteral("comicDetail")), c.comicLoads);
        app.qml.keyClick(Qt::Key_Escape);
        ASSERT_TRUE(app.qml.waitFor([&] { return app.depth() == 1 && !app.busy(); }, kWait));
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, LinkedComicPage, ::testing::Values(QSize(390, 844), QSize(1180, 820)),
    [](const auto& info) { return info.param.width() < 700 ? std::string("Compact") : std::string("Wide"); });

TEST(PagedListStandIn, AListTallerThanItsFirstPageReachesItsLastPageByItself)
{
    // Two pages of Latest Updates (20 + 10) in a window far taller than the first page, with the
    // ad service down, so no sponsored row follows the first page to bring the end into view again.
    PushedScreens app(QStringLiteral("30"));
    ASSERT_TRUE(app.start({ 390, 3400 })) << qPrintable(app.service.errorString());
    StandInService::Fault down;
    down.status = 503;
    down.times = 100;
    ASSERT_TRUE(app.service.injectFault(QStringLiteral("adZones"), down));
    const qint64 before = app.service.requestCount(QStringLiteral("comics"));
    ASSERT_TRUE(app.open(QStringLiteral("latestComics"), {}));
    QQuickItem* list = app.qml.find(QStringLiteral("comicList"));
    ASSERT_TRUE(list);
    ASSERT_TRUE(app.qml.waitFor([&] { return list->property("count").toInt() == 30; }, kWait))
        << list->property("count").toInt() << " rows";
    app.qml.settle();
    EXPECT_EQ(app.service.requestCount(QStringLiteral("comics")) - before, 2);
    EXPECT_LT(list->property("contentHeight").toReal() * 20 / 30, list->height()) << "the first page alone leaves room below";
}

TEST(EpisodeStripStandIn, AFailedPageIsAskedForAgainOnlyByItsRetry)
{
    PushedScreens app(QStringLiteral("30"));
    ASSERT_TRUE(app.start({ 390, 844 })) << qPrintable(app.service.errorString());
    QString comicId;
    for (const Comic& comic : app.comics()) {
        if (comic.totalEpisodes > 2 * ComicDetailViewModel::episodePageSize) {
            comicId = comic.id;
            break;
        }
    }
    ASSERT_FALSE(comicId.isEmpty()) << "a comic with three pages of episodes";
    ASSERT_TRUE(app.open(QStringLiteral("comicDetail"), { { QStringLiteral("comicId"), comicId } }));
    QQuickItem* strip = nullptr;
    ASSERT_TRUE(app.qml.waitFor([&] {
        strip = app.qml.find(QStringLiteral("episodeStrip"));
        return strip && strip->property("count").toInt() == ComicDetailViewModel::episodePageSize;
    }, kWait));
    auto* viewModel = app.qml.find(QStringLiteral("comicDetailView"))->property("viewModel").value<ComicDetailViewModel*>();
    ASSERT_TRUE(viewModel);
    ASSERT_TRUE(app.qml.waitFor([&] { return !viewModel->isLoading(); }, kWait));
    // Bring the strip on screen the way Tab does: focus on its first card.
    app.qml.find(QStringLiteral("episodeCard_") + viewModel->episodes().first().id)->forceActiveFocus(Qt::TabFocusReason);
    app.qml.settle();

    StandInService::Fault failing;
    failing.status = 503;
    failing.times = 100;
    ASSERT_TRUE(app.service.injectFault(QStringLiteral("episodes"), failing));
    const qint64 before = app.service.requestCount(QStringLiteral("episodes"));
    const auto asked = [&] { return app.service.requestCount(QStringLiteral("episodes")) - before; };
    const auto settled = [&] {
        return app.qml.waitFor([&] { return !strip->property("moving").toBool() && !viewModel->isLoadingMoreEpisodes(); }, kWait);
    };
    const QRectF area = QmlTestHarness::sceneRect(strip);
    const QPointF right(area.right() - 30, area.center().y());
    const QPointF left(area.left() + 30, area.center().y());

    // Swipe to the end: the spinner comes into view and the next page is asked for, and fails.
    for (int swipe = 0; swipe < 12 && asked() == 0; ++swipe) {
        app.drag(right, left);
        ASSERT_TRUE(settled());
    }
    ASSERT_EQ(asked(), 1);
    EXPECT_TRUE(viewModel->hasMoreEpisodes());

    // Scroll steps near the end (wheel, keys) ask nothing more.
    const qreal end = strip->property("contentX").toReal();
    for (int step = 0; step < 20; ++step) {
        strip->setProperty("contentX", end - (step % 5) * 4);
        app.qml.settle();
    }
    EXPECT_EQ(asked(), 1);

    // Nor does a swipe: a failed page is asked for again by its Retry only.
    app.drag(left, left + QPointF(60, 0));
    ASSERT_TRUE(settled());
    app.drag(right, left);
    ASSERT_TRUE(settled());
    app.qml.settle();
    EXPECT_EQ(asked(), 1);

    // Once the service answers, Retry grows the strip by the next page.
    ASSERT_TRUE(app.service.clearFaults());
    QQuickItem* retry = nullptr;
    ASSERT_TRUE(app.qml.waitFor([&] {
        QList<QQuickItem*> queue { strip };
        while (!queue.isEmpty() && !retry) {
            QQuickItem* item = queue.takeFirst();
            if (item->objectName() == QStringLiteral("pageRetryButton") && item->isVisible())
                retry = item;
            queue.append(item->childItems());
        }
        return retry != nullptr;
    }, kWait)) << "no Retry at the strip's end";
    app.qml.click(retry);
    EXPECT_TRUE(app.qml.waitFor([&] { return strip->property("count").toInt() == 2 * ComicDetailViewModel::episodePageSize; }, kWait));
    EXPECT_EQ(asked(), 2);
}

} // namespace
