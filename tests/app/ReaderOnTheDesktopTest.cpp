// The reader as a reader with a mouse and a keyboard meets it on a desktop: the app's real window
// signed in to the stand-in through its form, an episode opened from a comic's page by the keyboard,
// and only real wheel, key and mouse events from there. The wheel scrolls the strip as any list and
// turns the pager's pages a notch at a time, Ctrl zooms; a page is drawn no wider than its pixels
// on a wide window; the bars stay while the keyboard is in them; a switch of mode keeps the page
// being read; a page picture the image host fails says so with Retry, and comes once it answers.

#include "Morvi_Comic/App/AppScreens.h"
#include "Morvi_Comic/Common/ScreenFactory.h"
#include "Morvi_Comic/Reader/ReaderLayout.h"
#include "Morvi_Comic/Reader/ReaderViewModel.h"
#include "ShellTestSupport.h"
#include "support/Await.h"
#include "support/QmlTestHarness.h"
#include "support/StandInService.h"

#include "MorviKit/Services/ComicServiceProtocol.h"
#include "MorviKit/Services/EpisodeServiceProtocol.h"
#include "MorviUI/UrlOpener.h"
#include "MorviUI/ImageItem.h"
#include "MorviUI/ImageLoader.h"
#include "support/StandInTls.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QStyleHints>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace morvi;
using namespace morvi::test;
using Content = RootViewModel::Content;

namespace {

const int kWait = 15000;
const QUrl kMainWindow(QStringLiteral("qrc:/qt/qml/MorviComic/Main.qml"));

class ReaderOnTheDesktop : public ::testing::Test {
protected:
    ReaderOnTheDesktop(StandInService::Transport transport = StandInService::Transport::PlainHttp, const QStringList& serviceArgs = {})
        : service(transport, QStringList { QStringLiteral("--comics"), QStringLiteral("6"), QStringLiteral("--demo-user"), QStringLiteral("demo:demo-password") } + serviceArgs)
    {
    }

    void TearDown() override
    {
        qml.load(QStringLiteral("Item {}"));
        factory.reset();
        shell.reset();
    }

    /// The app in a window of `size`, signed in, with the first comic's page open, in `mode`.
    void start(QSize size, ReaderViewModel::ReaderMode mode = ReaderViewModel::ReaderMode::Vertical)
    {
        ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
        shell = std::make_unique<Shell>(false, configurationFor(service), false);
        shell->defaults.setValue(ReaderViewModel::readerModeKey(), ReaderViewModel::rawValue(mode));
        factory = std::make_unique<ScreenFactory>(screenServicesOf(*shell->container));
        registerAppScreens(*factory);
        ScreenFactory::provide(&qml.engine(), factory.get());
        ASSERT_TRUE(qml.loadUrl(kMainWindow, size,
            { { QStringLiteral("viewModel"), QVariant::fromValue<QObject*>(shell->root.get()) } }));
        QQuickItem* stack = nullptr;
        ASSERT_TRUE(qml.waitFor([&] { return shell->root->content() == Content::AccountFlow && (stack = findInWindow(window(), QStringLiteral("accountStack"))); }, kWait));
        ASSERT_TRUE(qml.waitFor([&] { return shown(QStringLiteral("loginButton")) != nullptr; }, kWait));
        qml.typeText(shown(QStringLiteral("usernameField")), QStringLiteral("demo"));
        qml.typeText(shown(QStringLiteral("passwordField")), QStringLiteral("demo-password"));
        qml.click(shown(QStringLiteral("loginButton")));
        ASSERT_TRUE(qml.waitFor([&] { return shell->root->content() == Content::Main; }, kWait)) << "Log In did not sign in";

        auto list = shell->container->comicService()->listComics(1, std::nullopt, std::nullopt, std::nullopt);
        openComic(await(std::move(list)).comics.value(0).id);
    }

    /// The comic's page, pushed on the home destination's stack.
    void openComic(const QString& comicId)
    {
        QQuickItem* home = nullptr;
        // The home destination's stack: its tab's, or the split view's detail.
        ASSERT_TRUE(qml.waitFor([&] {
            home = shown(QStringLiteral("detailStack"));
            if (!home)
                home = shown(QStringLiteral("tabStack_home"));
            return home != nullptr;
        }, kWait));
        QJSValue properties = qml.engine().newObject();
        properties.setProperty(QStringLiteral("comicId"), comicId);
        factory->push(qml.engine().toScriptValue(home), QStringLiteral("comicDetail"), properties);
        ASSERT_TRUE(qml.waitFor([&] { return shown(QStringLiteral("comicDetailContent")) != nullptr; }, kWait));
        // A stack still sliding the page in takes no clicks.
        ASSERT_TRUE(qml.waitFor([&] { return !home->property("busy").toBool(); }, kWait)) << "the page never came to rest";
    }

    /// The comic page's first episode, opened by the keyboard (Tab to its card, Return), read once
    /// its first page is on screen.
    void openEpisode(const QString& episodeId = {})
    {
        // The page loads again as it appears, remaking its cards.
        const QPointer<QQuickItem> card = restingItemStartingWith(qml, QStringLiteral("episodeCard_") + episodeId);
        ASSERT_TRUE(card) << "no episode card came to rest";
        card->forceActiveFocus(Qt::TabFocusReason);
        qml.keyClick(Qt::Key_Return);
        waitForTheReader();
    }

    /// The reader opened, read once its first page is on screen.
    void waitForTheReader()
    {
        QQuickItem* view = nullptr;
        ASSERT_TRUE(qml.waitFor([&] { return (view = shown(QStringLiteral("readerView"))) != nullptr; }, kWait));
        model = view->property("viewModel").value<ReaderViewModel*>();
        ASSERT_TRUE(model);
        ASSERT_TRUE(qml.waitFor([&] { return !model->isLoading() && model->pageCount() > 0 && surface(); }, kWait));
        ASSERT_FALSE(model->hasError()) << qPrintable(model->errorText());
        qml.settle();
    }

    QQuickWindow* window() const { return qml.window(); }
    QQuickItem* shown(const QString& name) const { return shownInWindow(window(), name); }
    /// The reader of the mode shown (the strip's or the pager's root item).
    QQuickItem* surface() const
    {
        QQuickItem* loader = shown(QStringLiteral("readerSurface"));
        return loader ? loader->property("item").value<QQuickItem*>() : nullptr;
    }
    QQuickItem* strip() const { return shown(QStringLiteral("verticalStrip")); }
    /// A page's failure, said in its place, that is on screen.
    QQuickItem* pageErrorOnScreen() const
    {
        QQuickItem* error = nullptr;
        for (QQuickItem* candidate : findAllInWindow(window(), QStringLiteral("pageError")))
            if (isOnScreen(candidate))
                error = candidate;
        return error;
    }
    QQuickItem* pager() const { return shown(QStringLiteral("horizontalPager")); }
    /// The Retry of a failed further page (of episodes, or of the reader's pages), when on screen.
    QQuickItem* pageRetryOnScreen() const
    {
        for (QQuickItem* retry : findAllInWindow(window(), QStringLiteral("pageRetryButton")))
            if (isShown(retry) && isOnScreen(retry))
                return retry;
        return nullptr;
    }
    qreal stripY() const { return strip()->property("contentY").toReal(); }
    /// The strip's rows that have an item, by page.
    QMap<int, QQuickItem*> stripRows() const
    {
        QMap<int, QQuickItem*> rows;
        for (QQuickItem* row : findAllInWindow(window(), QStringLiteral("pageRow")))
            rows.insert(row->property("pageIndex").toInt(), row);
        return rows;
    }
    /// A turn of the wheel over the item's centre as the platform reports one: an ordinary
    /// mouse's notches are an angle alone, no pixels, no phase; a touchpad's come with pixels.
    void wheel(QQuickItem* over, QPoint pixels, QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        qml.wheel(over, pixels, angle, modifiers);
        qml.settle();
    }
    void notch(QQuickItem* over, int notches, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        wheel(over, QPoint(), QPoint(0, 120 * notches), modifiers);
    }
    bool isInBar(QQuickItem* item) const
    {
        for (QQuickItem* p = item; p; p = p->parentItem()) {
            if (p->objectName() == QLatin1String("readerTopBar") || p->objectName() == QLatin1String("readerBottomBar"))
                return true;
        }
        return false;
    }
    void showBarsByKeyboard()
    {
        surface()->forceActiveFocus();
        qml.keyClick(Qt::Key_Return);
        ASSERT_TRUE(qml.waitFor([&] { return model->showControls() && shown(QStringLiteral("readerBottomBar")) && shown(QStringLiteral("readerBottomBar"))->opacity() == 1; }));
    }
    /// The reading mode chosen as a reader chooses it: the bars, the settings button, the mode's
    /// option, Done.
    void chooseMode(ReaderViewModel::ReaderMode mode)
    {
        if (!model->showControls())
            showBarsByKeyboard();
        qml.click(shown(QStringLiteral("readerSettingsButton")));
        QQuickItem* option = nullptr;
        const QString name = QStringLiteral("modePickerOption%1").arg(int(mode));
        ASSERT_TRUE(qml.waitFor([&] { return (option = shown(name)) != nullptr && isOnScreen(option); }));
        qml.click(option);
        ASSERT_EQ(model->readerMode(), mode);
        qml.click(shown(QStringLiteral("settingsDoneButton")));
        ASSERT_TRUE(qml.waitFor([&] { return !model->showSettings() && !shown(QStringLiteral("readerSettingsSheet")); }));
        const char* expected = mode == ReaderViewModel::ReaderMode::Horizontal ? "horizontalPager" : "verticalStrip";
        // The mode's view is shown and at rest, and the bars are done fading back in.
        ASSERT_TRUE(qml.waitFor([&] {
            QQuickItem* view = shown(QString::fromLatin1(expected));
            QQuickItem* bar = shown(QStringLiteral("readerBottomBar"));
            return view && !view->property("moving").toBool() && (model->showControls() ? bar && bar->opacity() == 1 : !bar);
        }));
        qml.settle();
    }

    /// The strip's row at the middle of the window, and how far down it the middle lies (a
    /// share of its height).
    std::pair<int, qreal> placeAtTheMiddle() const
    {
        const qreal middle = window()->height() / 2.0;
        for (QQuickItem* row : stripRows()) {
            const QRectF box = QmlTestHarness::sceneRect(row);
            if (box.top() <= middle && box.bottom() > middle)
                return { row->property("pageIndex").toInt(), (middle - box.top()) / box.height() };
        }
        return { -1, 0 };
    }

    StandInService service;
    std::unique_ptr<Shell> shell;
    std::unique_ptr<ScreenFactory> factory;
    ReaderViewModel* model = nullptr;
    QmlTestHarness qml;
};

// On a wide window the settings sheet floats as a card at the window's foot, where the page
// slider is: the bar gives way to it rather than lying half under the card, and comes back when
// the card closes.
class ReaderSettingsOnAWideWindow : public ReaderOnTheDesktop, public ::testing::WithParamInterface<QSize> {};

TEST_P(ReaderSettingsOnAWideWindow, TheSettingsCardLeavesNoBarUnderIt)
{
    const QSize size = GetParam();
    start(size);
    if (HasFatalFailure())
        return;
    openEpisode();
    if (HasFatalFailure())
        return;
    showBarsByKeyboard();
    if (HasFatalFailure())
        return;
    qml.click(shown(QStringLiteral("readerSettingsButton")));
    QObject* sheet = nullptr;
    ASSERT_TRUE(qml.waitFor([&] {
        QQuickItem* view = shown(QStringLiteral("readerView"));
        sheet = model->showSettings() && view ? view->findChild<QObject*>(QStringLiteral("readerSettingsSheet")) : nullptr;
        return sheet && sheet->property("opened").toBool();
    }, kWait));
    // The bar gives way: its own fade ends with it hidden.
    EXPECT_TRUE(qml.waitFor([&] { return !shown(QStringLiteral("readerBottomBar")); }, kWait))
        << "the bar stays under the settings card";
    qml.settle();
    auto* card = sheet->property("background").value<QQuickItem*>();
    ASSERT_TRUE(card);
    const QRectF cardRect = QmlTestHarness::sceneRect(card);
    EXPECT_LT(cardRect.width(), size.width()) << "the sheet should float as a card here";
    QList<QQuickItem*> bar { shown(QStringLiteral("readerBottomBar")) };
    for (qsizetype i = 0; i < bar.size(); ++i) {
        QQuickItem* item = bar.at(i);
        if (!item || !isShown(item))
            continue;
        bar.append(item->childItems());
        const QRectF rect = QmlTestHarness::sceneRect(item);
        EXPECT_FALSE(rect.width() > 0 && rect.height() > 0 && rect.intersects(cardRect))
            << qPrintable(item->objectName()) << " lies under the settings card";
    }
    qml.click(shown(QStringLiteral("settingsDoneButton")));
    ASSERT_TRUE(qml.waitFor([&] { return !model->showSettings() && !shown(QStringLiteral("readerSettingsSheet")); }, kWait));
    ASSERT_TRUE(qml.waitFor([&] { return shown(QStringLiteral("readerBottomBar")) && shown(QStringLiteral("readerBottomBar"))->opacity() == 1; }, kWait))
        << "the bar does not come back with the card gone";
}

INSTANTIATE_TEST_SUITE_P(ReaderOnTheDesktop, ReaderSettingsOnAWideWindow, ::testing::Values(QSize(1180, 820), QSize(1920, 1080)),
    [](const ::testing::TestParamInfo<QSize>& info) { return std::to_string(info.param.width()); });

// Notches of an ordinary wheel move the strip by the platform's wheel scroll lines each, back and
// forth; a touchpad by its pixels; Ctrl with the wheel or the zoom keys zooms within 1× to 4×. In
// the pager a notch turns one page.
TEST_F(ReaderOnTheDesktop, TheWheelScrollsTheStripTurnsThePagerAndZoomsWithCtrl)
{
    start({ 1180, 820 });
    openEpisode();
    ASSERT_GE(model->pageCount(), 3);
    const qreal line = QGuiApplication::styleHints()->wheelScrollLines() * 24;
    const qreal top = stripY();
    for (int i = 0; i < 20; ++i)
        notch(strip(), -1);
    EXPECT_NEAR(stripY() - top, 20 * line, 0.5) << "twenty notches down";
    EXPECT_TRUE(qml.waitFor([&] { return model->currentPageIndex() >= 1; })) << "the page read follows the wheel";
    for (int i = 0; i < 20; ++i)
        notch(strip(), 1);
    EXPECT_NEAR(stripY(), top, 0.5) << "and twenty up again";

    wheel(strip(), QPoint(0, -50), QPoint(0, -50)); // a touchpad
    EXPECT_NEAR(stripY() - top, 50, 0.5) << "a touchpad moves by its pixels";

    QQuickItem* reader = surface();
    notch(strip(), 1, Qt::ControlModifier);
    EXPECT_NEAR(reader->property("zoom").toReal(), 1.25, 1e-6) << "Ctrl and a notch up zoom in";
    for (int i = 0; i < 10; ++i)
        notch(strip(), 1, Qt::ControlModifier);
    EXPECT_EQ(reader->property("zoom").toReal(), 4) << "no further than a pinch";
    EXPECT_GE(stripY(), 0);
    qml.keyClick(Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(reader->property("zoom").toReal(), 1) << "Ctrl+0";
    qml.keyClick(Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_NEAR(reader->property("zoom").toReal(), 1.25, 1e-6) << "Ctrl+=";
    qml.keyClick(Qt::Key_Minus, Qt::ControlModifier);
    qml.keyClick(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(reader->property("zoom").toReal(), 1) << "Ctrl+- no further out than a pinch";

    chooseMode(ReaderViewModel::ReaderMode::Horizontal);
    const int tab = pager()->property("currentIndex").toInt();
    const qint64 page = model->currentPageIndex();
    notch(pager(), -1);
    EXPECT_EQ(pager()->property("currentIndex").toInt(), tab + 1) << "a notch down turns one page";
    EXPECT_TRUE(qml.waitFor([&] { return model->currentPageIndex() == page + 1; }));
    notch(pager(), -1);
    notch(pager(), 1);
    EXPECT_EQ(pager()->property("currentIndex").toInt(), tab + 1) << "and one up turns back one";

    // Zoomed in, a notch moves over the page by the platform's lines instead of turning it.
    ASSERT_TRUE(qml.waitFor([&] { return !pager()->property("moving").toBool(); }));
    qml.settle();
    const auto zoomedPage = [&]() -> QQuickItem* {
        for (QQuickItem* content : findAllInWindow(window(), QStringLiteral("zoomableContent"))) {
            QQuickItem* page = content;
            while (page && !page->property("zoom").isValid())
                page = page->parentItem();
            if (page && page->property("zoom").toReal() > 1)
                return page;
        }
        return nullptr;
    };
    notch(pager(), 1, Qt::ControlModifier);
    QQuickItem* zoomable = nullptr;
    ASSERT_TRUE(qml.waitFor([&] { return (zoomable = zoomedPage()) != nullptr; })) << "Ctrl and a notch up zoom the page";
    const qreal y = zoomable->property("contentY").toReal();
    notch(pager(), -1);
    EXPECT_EQ(pager()->property("currentIndex").toInt(), tab + 1) << "a zoomed page is not turned";
    EXPECT_NEAR(zoomable->property("contentY").toReal() - y, line, 0.5) << "a notch moves over a zoomed page";
}

// At 1920 px the strip draws each page at its own width (this screen's pixel ratio is 1), in the
// middle of the window, the rows meeting edge to edge; the pager fits the page no wider either;
// the slider keeps a bounded length.
TEST_F(ReaderOnTheDesktop, AtA1920PixelWindowAPageIsDrawnAtItsOwnWidth)
{
    start({ 1920, 1080 });
    openEpisode();
    ASSERT_TRUE(qml.waitFor([&] { return stripRows().size() >= 2; }));
    const QMap<int, QQuickItem*> rows = stripRows();
    int checked = 0;
    QQuickItem* previous = nullptr;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        const ComicPage& page = model->pages().at(it.key());
        ASSERT_TRUE(page.width && page.height);
        QQuickItem* row = it.value();
        const QRectF box = QmlTestHarness::sceneRect(row);
        SCOPED_TRACE(it.key());
        EXPECT_NEAR(box.width(), std::min<qreal>(1920, qreal(*page.width)), 0.01);
        EXPECT_NEAR(box.center().x(), 960, 0.5) << "in the middle of the window";
        EXPECT_NEAR(box.height(), box.width() * qreal(*page.height) / qreal(*page.width), 0.01);
        if (previous && previous->property("pageIndex").toInt() == it.key() - 1) {
            EXPECT_NEAR(QmlTestHarness::sceneRect(previous).bottom(), box.top(), 0.01) << "no gap between rows";
        }
        previous = row;
        ++checked;
    }
    EXPECT_GE(checked, 2);

    showBarsByKeyboard();
    QQuickItem* slider = shown(QStringLiteral("readerSliderGroup"));
    ASSERT_TRUE(slider);
    EXPECT_LE(slider->width(), 600) << "the slider keeps a bounded length";

    chooseMode(ReaderViewModel::ReaderMode::Horizontal);
    QQuickItem* picture = nullptr;
    ASSERT_TRUE(qml.waitFor([&] {
        for (QQuickItem* candidate : findAllInWindow(window(), QStringLiteral("pagePicture"))) {
            const QRectF box = QmlTestHarness::sceneRect(candidate);
            if (isShown(candidate) && box.center().x() > 0 && box.center().x() < 1920)
                picture = candidate;
        }
        return picture != nullptr;
    }));
    const ComicPage& page = model->pages().at(model->currentPageIndex());
    EXPECT_LE(picture->width(), qreal(*page.width) + 0.01) << "the pager draws it no wider than its pixels";
    EXPECT_NEAR(picture->height(), picture->width() * qreal(*page.height) / qreal(*page.width), 0.5);
}

// Shown by Return, the bars stay while the keyboard is in them: no auto-hide is armed until the
// focus leaves them. The slider is on the Tab path and moves by the arrow keys. Tab onto an ad
// moves nothing.
TEST_F(ReaderOnTheDesktop, TheBarsStayWhileTheKeyboardIsInThemAndTheSliderTakesArrows)
{
    start({ 1180, 820 });
    openEpisode();
    ASSERT_GE(model->pageCount(), 5);
    // Read a little way in, so that an ad above is out of sight.
    qml.keyClick(Qt::Key_PageDown);
    qml.keyClick(Qt::Key_PageDown);
    qml.keyClick(Qt::Key_PageDown);
    ASSERT_TRUE(qml.waitFor([&] { return model->currentPageIndex() >= 1; }));
    showBarsByKeyboard();
    EXPECT_TRUE(model->hasPendingAutoHide());

    // Tab on through everything the reader holds until the slider has the focus; the bars never
    // go meanwhile, and an ad taking the focus moves nothing.
    bool reachedSlider = false;
    for (int tab = 0; tab < 20 && !reachedSlider; ++tab) {
        const qint64 page = model->currentPageIndex();
        const qreal y = stripY();
        qml.keyClick(Qt::Key_Tab);
        QQuickItem* focused = window()->activeFocusItem();
        ASSERT_TRUE(focused);
        if (focused->objectName() == QLatin1String("readerAdLink")) {
            EXPECT_EQ(model->currentPageIndex(), page) << "an ad took the focus";
            EXPECT_EQ(stripY(), y) << "an ad took the focus";
        }
        if (isInBar(focused)) {
            EXPECT_FALSE(model->hasPendingAutoHide()) << qPrintable(focused->objectName()) << " has the focus";
            EXPECT_TRUE(model->showControls());
        }
        reachedSlider = focused->objectName() == QLatin1String("readerPageSlider");
    }
    ASSERT_TRUE(reachedSlider) << "the page slider is not on the Tab path";
    const qint64 page = model->currentPageIndex();
    ASSERT_GE(page, 1);
    qml.keyClick(Qt::Key_Left);
    EXPECT_TRUE(qml.waitFor([&] { return model->currentPageIndex() == page - 1; })) << "Left on the slider";
    qml.keyClick(Qt::Key_Right);
    EXPECT_TRUE(qml.waitFor([&] { return model->currentPageIndex() == page; })) << "Right on the slider";
    EXPECT_FALSE(model->hasPendingAutoHide());

    // The focus back on the pages: the bars go after the usual delay.
    surface()->forceActiveFocus(Qt::TabFocusReason);
    qml.settle();
    EXPECT_TRUE(model->hasPendingAutoHide());
}

// Read to a page, switched to the pager and back by the settings: the same page both ways. From
// the first page, the pager shows that page, not the start ad before it.
TEST_F(ReaderOnTheDesktop, ASwitchOfModeKeepsThePageBeingReadBothWays)
{
    start({ 1180, 820 });
    openEpisode();
    ASSERT_GE(model->pageCount(), 6);

    ASSERT_EQ(model->currentPageIndex(), 0);
    chooseMode(ReaderViewModel::ReaderMode::Horizontal);
    EXPECT_EQ(pager()->property("currentIndex").toInt(), ReaderLayout::tabForPage(0, model->hasStartAd()))
        << "the pager shows the first page, not the start ad";

    for (int key = 0; key < 10 && model->currentPageIndex() < 4; ++key)
        qml.keyClick(Qt::Key_Right);
    ASSERT_EQ(model->currentPageIndex(), 4);
    const qint64 page = model->currentPageIndex();
    chooseMode(ReaderViewModel::ReaderMode::Vertical);
    EXPECT_EQ(model->currentPageIndex(), page) << "pager → strip";
    EXPECT_GT(stripY(), 0);
    QQuickItem* reader = surface();
    EXPECT_EQ(reader->property("nearFirst").toInt() <= page && reader->property("nearLast").toInt() >= page, true);

    qml.keyClick(Qt::Key_PageDown);
    qml.keyClick(Qt::Key_PageDown);
    ASSERT_TRUE(qml.waitFor([&] { return model->currentPageIndex() > page; }));
    const qint64 later = model->currentPageIndex();
    chooseMode(ReaderViewModel::ReaderMode::Horizontal);
    EXPECT_EQ(model->currentPageIndex(), later) << "strip → pager";
    EXPECT_EQ(pager()->property("currentIndex").toInt(), ReaderLayout::tabForPage(int(later), model->hasStartAd()));
}

// The image host fails every page picture: each page says so in its place, with Retry. Back in
// service, one Retry brings its picture, and the other pages that failed ask again by themselves.
TEST_F(ReaderOnTheDesktop, APagePictureThatFailsShowsRetryThenLoadsOnceTheHostIsBack)
{
    start({ 1180, 820 });
    ASSERT_TRUE(service.injectFault(QStringLiteral("images"), 503, 100000));
    openEpisode();
    QQuickItem* error = nullptr;
    ASSERT_TRUE(qml.waitFor([&] { return (error = pageErrorOnScreen()) != nullptr; }, kWait)) << "a failed page shows nothing of it";
    QQuickItem* retry = error->findChild<QQuickItem*>(QStringLiteral("retryButton"));
    ASSERT_TRUE(retry);
    const auto pictures = [&] {
        QList<QQuickItem*> found;
        for (QQuickItem* row : stripRows())
            if (QQuickItem* picture = row->findChild<QQuickItem*>(QStringLiteral("pageImage")))
                found.append(picture);
        return found;
    };
    const int ready = 2; // MorviImageItem.Ready
    ASSERT_FALSE(pictures().isEmpty());

    ASSERT_TRUE(service.clearFaults());
    qml.click(retry);
    EXPECT_TRUE(qml.waitFor([&] {
        const QList<QQuickItem*> all = pictures();
        return std::all_of(all.cbegin(), all.cend(), [&](QQuickItem* p) { return p->property("status").toInt() == ready; });
    }, kWait)) << "the pages came back only by their own Retry";
    EXPECT_EQ(shown(QStringLiteral("pageError")), nullptr);
}

// The image host is down while the strip's rows are made: each fails. Once it is back, a page that
// failed asks again as it comes into view, without Retry and without any other picture arriving
// first (every page of the batch has its row before, so scrolling makes none).
TEST_F(ReaderOnTheDesktop, APagePictureThatFailedLoadsWhenItComesIntoViewOnceTheHostIsBack)
{
    start({ 1180, 820 });
    ASSERT_TRUE(service.injectFault(QStringLiteral("images"), 503, 100000));
    openEpisode();
    QQuickItem* reader = surface();
    ASSERT_TRUE(reader);
    reader->setProperty("keepAhead", 1000.0);
    ASSERT_GE(model->pageCount(), 4);
    const int later = 3;
    const int failed = 3; // MorviImageItem.Error
    const int ready = 2;  // MorviImageItem.Ready
    const auto status = [&](int page) {
        QQuickItem* row = stripRows().value(page);
        QQuickItem* picture = row ? row->findChild<QQuickItem*>(QStringLiteral("pageImage")) : nullptr;
        return picture ? picture->property("status").toInt() : -1;
    };
    const auto inView = [&](int page) {
        QQuickItem* row = stripRows().value(page);
        return row && row->property("inView").toBool();
    };
    // Every row has failed and no batch of pages is on its way (a batch that lands asks again
    // for every missing picture, which is not what this shows).
    // Nothing is on its way either: no picture is being fetched or decoded.
    ASSERT_TRUE(qml.waitFor([&] {
        return status(0) == failed && status(later) == failed && !model->isLoadingMorePages()
            && !ImageLoader::shared()->isLoading();
    }, 2 * kWait));
    ASSERT_FALSE(inView(later));
    const QList<int> rows = stripRows().keys();
    const qint64 pages = model->pageCount();

    ASSERT_TRUE(service.clearFaults());
    qml.settle();
    ASSERT_EQ(status(later), failed);
    QMetaObject::invokeMethod(reader, "scrollToPage", Q_ARG(QVariant, later));
    ASSERT_TRUE(qml.waitFor([&] { return inView(later); }, kWait));
    EXPECT_TRUE(qml.waitFor([&] { return status(later) == ready; }, kWait)) << "the page came into view and asked nothing";
    for (const int page : stripRows().keys())
        EXPECT_TRUE(rows.contains(page)) << "a row was made for page " << page << ", whose picture could ask for the others";
    EXPECT_EQ(model->pageCount(), pages);
}

// The place being read is a page and a place within it: read a third of the way down a page in
// the middle of an episode, each change of the window (narrower, wider, maximised and restored, another
// pixel ratio) keeps that page and that place at the middle of the window, and nothing is read or
// saved from the layouts passed through on the way.
TEST_F(ReaderOnTheDesktop, EveryChangeOfTheWindowKeepsThePageAndThePlaceRead)
{
    start({ 1180, 820 });
    openEpisode();
    ASSERT_GE(model->pageCount(), 12);
    const int page = 10;
    model->jumpToPage(page);
    ASSERT_TRUE(qml.waitFor([&] { return model->currentPageIndex() == page && placeAtTheMiddle().first == page; }, kWait));
    // A third of the way down it, by the keys.
    while (placeAtTheMiddle().first == page && placeAtTheMiddle().second < 0.33)
        qml.keyClick(Qt::Key_Down);
    qml.settle();
    const auto [read, share] = placeAtTheMiddle();
    ASSERT_EQ(read, page);
    const qint64 highest = model->highestPageSeen();
    const QString comicId = model->readerContext() ? model->readerContext()->currentEpisode.comicId : QString();
    ASSERT_FALSE(comicId.isEmpty());
    auto* layout = surface()->findChild<ReaderStripLayout*>();
    ASSERT_TRUE(layout);

    struct Change {
        const char* name;
        std::function<void()> apply;
        QSize expected;
    };
    const Change changes[] = {
        { "1180 → 390 (across the narrow/wide boundary)", [&] { window()->resize(390, 844); }, { 390, 844 } },
        { "390 → 1920", [&] { window()->resize(1920, 1080); }, { 1920, 1080 } },
        { "back to 1180", [&] { window()->resize(1180, 820); }, { 1180, 820 } },
        { "maximised", [&] { window()->showMaximized(); }, {} },
        { "restored", [&] { window()->showNormal(); }, { 1180, 820 } },
        // The offscreen platform has one screen of one ratio: the strip is told of another as a
        // move to such a screen tells it.
        { "pixel ratio 1 → 2", [&] { layout->setDevicePixelRatio(2); }, { 1180, 820 } },
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        const QSize before = window()->size();
        change.apply();
        ASSERT_TRUE(qml.waitFor([&] {
            return (change.expected.isValid() ? window()->size() == change.expected : window()->size() != before)
                && surface()->width() == window()->width() && !layout->isSettling();
        }, kWait));
        qml.settle();
        const auto [now, nowShare] = placeAtTheMiddle();
        EXPECT_EQ(now, page) << "another page at the middle of the window";
        EXPECT_NEAR(nowShare, share, 0.02) << "another place within the page";
        EXPECT_EQ(model->currentPageIndex(), page);
        EXPECT_EQ(model->highestPageSeen(), highest) << "a page passed while the layout settled was taken as read";
        const auto saved = shell->container->readingProgressStore().get(comicId);
        EXPECT_TRUE(!saved || saved->pageIndex <= page) << "saved page " << (saved ? saved->pageIndex : -1);
    }
}

// Tab, then Space: wherever the reader is, Space pages and no advertiser's site opens, whether the
// focus landed on an ad on screen or went past one out of sight.
TEST_F(ReaderOnTheDesktop, TabThenSpaceNeverOpensAnAd)
{
    struct Recorder : UrlHandler {
        bool openUrl(const QUrl& url) override
        {
            opened.append(url);
            return true;
        }
        QList<QUrl> opened;
    } recorder;
    UrlOpener::instance()->setHandler(&recorder);
    const auto restore = qScopeGuard([] { UrlOpener::instance()->setHandler(nullptr); });
    start({ 1180, 820 });
    openEpisode();
    ASSERT_TRUE(model->hasStartAd());
    ASSERT_TRUE(qml.waitFor([&] { return shown(QStringLiteral("readerAdLink")) != nullptr; }));

    for (const char* where : { "at the top, the ad on screen", "further down, the ad out of sight" }) {
        SCOPED_TRACE(where);
        surface()->forceActiveFocus(Qt::TabFocusReason);
        for (int tabs = 1; tabs <= 3; ++tabs) {
            const qreal y = stripY();
            for (int i = 0; i < tabs; ++i)
                qml.keyClick(Qt::Key_Tab);
            QQuickItem* focused = window()->activeFocusItem();
            if (focused && focused->objectName() == QLatin1String("readerAdLink")) {
                EXPECT_TRUE(isOnScreen(focused)) << "an ad out of sight took the focus";
            }
            qml.keyClick(Qt::Key_Space);
            EXPECT_TRUE(recorder.opened.isEmpty()) << "Space opened " << qPrintable(recorder.opened.value(0).toString());
            if (focused && surface()->isAncestorOf(focused)) {
                EXPECT_GT(stripY(), y) << "Space did not page from " << qPrintable(focused->objectName());
            }
            surface()->forceActiveFocus(Qt::TabFocusReason);
        }
        for (int i = 0; i < 3; ++i)
            qml.keyClick(Qt::Key_PageDown);
    }
    // Return on an ad on screen still opens it.
    qml.keyClick(Qt::Key_Home);
    for (int i = 0; i < 20 && stripY() > 0; ++i)
        qml.keyClick(Qt::Key_Up);
    ASSERT_EQ(stripY(), 0);
    QQuickItem* link = shown(QStringLiteral("readerAdLink"));
    ASSERT_TRUE(link);
    link->forceActiveFocus(Qt::TabFocusReason);
    qml.keyClick(Qt::Key_Return);
    EXPECT_EQ(recorder.opened.size(), 1);
}

// The image host fails while the pages come: once it is back, every page in view that failed
// asks again by itself, with no key, click or scroll; meanwhile each says so with Retry in the
// part of it that is on screen, Retry reached by Tab.
TEST_F(ReaderOnTheDesktop, PagesThatFailedInAnOutageComeBackByThemselves)
{
    start({ 1180, 820 });
    ASSERT_TRUE(service.injectFault(QStringLiteral("images"), 503, 100000));
    openEpisode();
    QObject* recovery = surface()->property("pictureRecovery").value<QObject*>();
    ASSERT_TRUE(recovery);
    // The failures hold still while their cards are looked at: asked again on their own, the pages
    // would show their placeholders, not their cards, for as long as each new try takes.
    recovery->setProperty("longestDelay", 600000);
    recovery->setProperty("firstDelay", 600000);
    const int failed = 3; // MorviImageItem.Error
    const int ready = 2;  // MorviImageItem.Ready
    const auto visibleStatuses = [&] {
        QList<int> statuses;
        for (QQuickItem* row : stripRows()) {
            if (!row->property("inView").toBool())
                continue;
            QQuickItem* picture = row->findChild<QQuickItem*>(QStringLiteral("pageImage"));
            statuses.append(picture ? picture->property("status").toInt() : -1);
        }
        return statuses;
    };
    ASSERT_TRUE(qml.waitFor([&] {
        const QList<int> statuses = visibleStatuses();
        return !statuses.isEmpty() && std::all_of(statuses.cbegin(), statuses.cend(), [&](int s) { return s == failed; });
    }, 2 * kWait));
    // A page scrolled so that only part of it is on screen: its card is in that part.
    qml.keyClick(Qt::Key_PageDown);
    qml.settle();
    const QRectF screen(0, 0, window()->width(), window()->height());
    QList<QQuickItem*> cards;
    for (QQuickItem* card : findAllInWindow(window(), QStringLiteral("pageError"))) {
        QQuickItem* row = card;
        while (row && row->objectName() != QLatin1String("pageRow"))
            row = row->parentItem();
        if (row && row->property("inView").toBool() && isShown(card))
            cards.append(card);
    }
    ASSERT_FALSE(cards.isEmpty());
    for (QQuickItem* card : cards)
        EXPECT_TRUE(screen.contains(QmlTestHarness::sceneRect(card))) << "a failure card off screen at " << QmlTestHarness::sceneRect(card).y();
    bool retryReached = false;
    surface()->forceActiveFocus(Qt::TabFocusReason);
    for (int tab = 0; tab < 20 && !retryReached; ++tab) {
        qml.keyClick(Qt::Key_Tab);
        QQuickItem* focused = window()->activeFocusItem();
        retryReached = focused && focused->objectName() == QLatin1String("retryButton") && isOnScreen(focused);
    }
    EXPECT_TRUE(retryReached) << "Retry is not on the Tab path";
    surface()->forceActiveFocus(Qt::TabFocusReason);

    ASSERT_TRUE(service.clearFaults());
    // The waits a test can afford: the measure changes, not the way. The wait under way keeps to it.
    recovery->setProperty("firstDelay", 40);
    recovery->setProperty("longestDelay", 200);
    EXPECT_TRUE(qml.waitFor([&] {
        const QList<int> statuses = visibleStatuses();
        return !statuses.isEmpty() && std::all_of(statuses.cbegin(), statuses.cend(), [&](int s) { return s == ready; });
    }, kWait)) << "the pages in view did not ask again by themselves";
}

// Each button of the bars acts on its first click after the bars appear: Settings opens the sheet,
// Next and Previous Episode open those episodes, Back closes the reader.
TEST_F(ReaderOnTheDesktop, EveryBarButtonActsOnItsFirstClick)
{
    start({ 1180, 820 });
    openEpisode();
    ASSERT_TRUE(qml.waitFor([&] { return model->hasNextEpisode() || model->hasPreviousEpisode(); }, kWait));
    // Away and back again, whichever way the episode first opened allows.
    const bool onward = model->hasNextEpisode();
    const char* away = onward ? "readerNextButton" : "readerPreviousButton";
    const char* back = onward ? "readerPreviousButton" : "readerNextButton";
    const auto clickOnce = [&](const char* name) {
        if (!model->showControls())
            showBarsByKeyboard();
        ASSERT_TRUE(qml.waitFor([&] {
            QQuickItem* top = shown(QStringLiteral("readerTopBar"));
            QQuickItem* bottom = shown(QStringLiteral("readerBottomBar"));
            return top && bottom && top->opacity() == 1 && bottom->opacity() == 1;
        }));
        QQuickItem* button = shown(QString::fromLatin1(name));
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->isEnabled()) << name;
        qml.click(button);
    };
    clickOnce("readerSettingsButton");
    EXPECT_TRUE(qml.waitFor([&] {
        QQuickItem* view = shown(QStringLiteral("readerView"));
        QObject* sheet = view ? view->findChild<QObject*>(QStringLiteral("readerSettingsSheet")) : nullptr;
        return model->showSettings() && sheet && sheet->property("opened").toBool();
    })) << "the first click on Settings";
    qml.click(shown(QStringLiteral("settingsDoneButton")));
    ASSERT_TRUE(qml.waitFor([&] { return !model->showSettings(); }));

    const QString first = model->episodeId();
    clickOnce(away);
    EXPECT_TRUE(qml.waitFor([&] { return model->episodeId() != first && !model->isSwitchingEpisode() && !model->isLoading(); }, kWait))
        << "the first click on " << away;
    ASSERT_TRUE(qml.waitFor([&] { return onward ? model->hasPreviousEpisode() : model->hasNextEpisode(); }, kWait));
    clickOnce(back);
    EXPECT_TRUE(qml.waitFor([&] { return model->episodeId() == first && !model->isSwitchingEpisode() && !model->isLoading(); }, kWait))
        << "the first click on " << back;
    clickOnce("readerBackButton");
    EXPECT_TRUE(qml.waitFor([&] { return shown(QStringLiteral("readerView")) == nullptr; }, kWait)) << "the first click on Back";
}

// A next page of episodes fails at the strip's end, reached by the wheel; its Retry, clicked,
// brings that page with the strip where it was.
TEST_F(ReaderOnTheDesktop, RetryInTheEpisodeStripKeepsItsPlace)
{
    start({ 1180, 820 });
    // A comic with a second page of episodes.
    auto comics = shell->container->comicService()->listComics(6, std::nullopt, std::nullopt, std::nullopt);
    const QList<Comic> listed = await(std::move(comics)).comics;
    QString chosen;
    for (const Comic& comic : listed) {
        // The page asks for episodes twenty at a time.
        auto episodes = shell->container->episodeService()->listEpisodes(comic.id, 20, std::nullopt, QStringLiteral("desc"));
        if (await(std::move(episodes)).nextPageToken) {
            chosen = comic.id;
            break;
        }
    }
    ASSERT_FALSE(chosen.isEmpty()) << "no comic of the stand-in's has more than a page of episodes";
    openComic(chosen);
    ASSERT_TRUE(restingItemStartingWith(qml, QStringLiteral("episodeCard_"))) << "no episode card came to rest";
    QQuickItem* list = shown(QStringLiteral("episodeStrip"));
    ASSERT_TRUE(list);
    const int firstPage = list->property("count").toInt();
    ASSERT_TRUE(service.injectFault(QStringLiteral("episodes"), 500, 1000));
    QQuickItem* retry = nullptr;
    ASSERT_TRUE(qml.waitFor([&] {
        if ((retry = pageRetryOnScreen()))
            return true;
        qml.wheel(list, { -480, 0 }, { -480, 0 });
        return false;
    }, kWait)) << "no Retry at the strip's end";
    ASSERT_TRUE(qml.waitFor([&] { return !list->property("moving").toBool(); }, kWait));
    qml.settle();
    const qreal x = list->property("contentX").toReal();
    const qint64 asked = service.requestCount(QStringLiteral("episodes"));

    ASSERT_TRUE(service.clearFaults());
    qml.click(retry);
    ASSERT_TRUE(qml.waitFor([&] { return list->property("count").toInt() > firstPage; }, kWait)) << "Retry brought no episodes";
    ASSERT_TRUE(qml.waitFor([&] { return !list->property("moving").toBool(); }, kWait));
    qml.settle();
    EXPECT_NEAR(list->property("contentX").toReal(), x, 1) << "Retry moved the strip";
    EXPECT_EQ(service.requestCount(QStringLiteral("episodes")), asked + 1) << "Retry asked for more than the failed page";
}

// The pictures' host presents an expired certificate: each page says so in its place, naming the
// fault rather than a failure to load, and is not asked for again by itself when the service is
// seen to answer, since the same certificate is refused the same way.
class ReaderWithARefusedPictureHost : public ReaderOnTheDesktop {
protected:
    ReaderWithARefusedPictureHost()
        : ReaderOnTheDesktop(StandInService::Transport::Tls,
            { QStringLiteral("--faulty-tls"), QStringLiteral("--faulty-images"), QStringLiteral("expired") })
    {
    }
    void SetUp() override
    {
        ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
        ImageLoader::Options options;
        options.tlsTrust = standInTrust(service);
        options.diskCacheDirectory = cache.path();
        images = std::make_unique<ImageLoader>(options);
        ImageLoader::setShared(images.get());
    }
    void TearDown() override
    {
        ReaderOnTheDesktop::TearDown();
        ImageLoader::setShared(nullptr);
    }

    QTemporaryDir cache;
    std::unique_ptr<ImageLoader> images;
};

TEST_F(ReaderWithARefusedPictureHost, APageSaysWhatIsWrongWithTheCertificateAndIsNotAskedForAgain)
{
    start({ 1180, 820 });
    openEpisode();
    QQuickItem* reader = surface();
    ASSERT_TRUE(reader);
    const int failed = 3; // MorviImageItem.Error
    const auto picture = [&](int page) {
        QQuickItem* row = stripRows().value(page);
        return row ? row->findChild<QQuickItem*>(QStringLiteral("pageImage")) : nullptr;
    };
    ASSERT_TRUE(qml.waitFor([&] { return picture(0) && picture(0)->property("status").toInt() == failed; }, kWait));
    QQuickItem* error = nullptr;
    ASSERT_TRUE(qml.waitFor([&] { return (error = pageErrorOnScreen()) != nullptr; }, kWait)) << "a refused page shows nothing of it";
    QStringList texts;
    QList<QObject*> walk { error };
    for (qsizetype i = 0; i < walk.size(); ++i) {
        walk.append(walk.at(i)->children());
        const QVariant text = walk.at(i)->property("text");
        if (text.isValid())
            texts.append(text.toString());
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("The service's certificate has expired."))) << qPrintable(texts.join(u'|'));

    // Every time page 0's picture is asked for, it is loading again before it fails.
    int asked = 0;
    QQuickItem* first = picture(0);
    auto* firstItem = qobject_cast<ImageItem*>(first);
    ASSERT_TRUE(firstItem);
    QMetaObject::Connection counting = QObject::connect(firstItem, &ImageItem::statusChanged, [&] {
        if (firstItem->status() == ImageItem::Loading)
            ++asked;
    });
    // What the strip does whenever the service is seen to answer (a batch of pages, the episode's
    // context, another page's picture): every missing picture is asked for again, but not this one.
    QMetaObject::invokeMethod(reader, "askAgainForMissingPictures");
    QObject::disconnect(counting);
    EXPECT_EQ(asked, 0) << "a refused picture was asked for again by itself";
    EXPECT_EQ(picture(0), first) << "the row was remade, which this does not show";
}

} // namespace

// A long episode of the stand-in's, read from its first page.
class ReaderOnALongEpisode : public ReaderOnTheDesktop {
protected:
    static constexpr int kPages = 200;
    ReaderOnALongEpisode()
        : ReaderOnTheDesktop(StandInService::Transport::PlainHttp, { QStringLiteral("--long-strip-pages"), QString::number(kPages) })
    {
    }

    /// `laterBatchesFail`: the service fails every batch of pages after the first from the
    /// start, so the records the reader fetches behind the first page fail too.
    void openTheLongEpisode(bool laterBatchesFail = false)
    {
        start({ 1180, 820 });
        // The stand-in gives the first strip comic's first episode that many pages.
        std::optional<Episode> chosen;
        for (int seq = 1; seq <= 6 && !chosen; ++seq) {
            auto asked = shell->container->episodeService()->getEpisode(QStringLiteral("ep-%1-001").arg(seq, 4, 10, QLatin1Char('0')));
            const Episode episode = await(std::move(asked));
            if (episode.pagesCount == kPages)
                chosen = episode;
        }
        ASSERT_TRUE(chosen) << "the stand-in has no episode of " << kPages << " pages";
        // start() opened the first comic's page; another comic's page goes on top of it.
        auto comics = shell->container->comicService()->listComics(1, std::nullopt, std::nullopt, std::nullopt);
        if (await(std::move(comics)).comics.value(0).id != chosen->comicId)
            openComic(chosen->comicId);
        // Its cards come newest first: the list is taken to its end, where the first episode is.
        QQuickItem* list = shownStartingWithInWindow(window(), QStringLiteral("episodeCard_"));
        while (list && list->metaObject()->indexOfMethod("positionViewAtEnd()") < 0)
            list = list->parentItem();
        ASSERT_TRUE(list) << "the episodes are not in a list";
        // Scrolled there as a hand does, the strip in view and turned along by the wheel: its
        // further episodes come only as its end comes into view that way.
        scrollIntoView(list);
        qml.settle();
        ASSERT_TRUE(qml.waitFor([&] {
            if (shownStartingWithInWindow(window(), QStringLiteral("episodeCard_") + chosen->id))
                return true;
            qml.wheel(list, { -480, 0 }, { -480, 0 });
            return false;
        }, kWait)) << "the first episode's card never came into the strip";
        if (laterBatchesFail) {
            StandInService::Fault failing;
            failing.status = 500;
            failing.times = 1000;
            failing.after = 1;
            ASSERT_TRUE(service.injectFault(QStringLiteral("comicPages"), failing));
        }
        openEpisode(chosen->id);
    }
};

// End from the first page goes to the episode's own last page, not to the last of the pages
// loaded so far, loading every batch between; the page is then on screen and is the one read.
TEST_F(ReaderOnALongEpisode, EndFromTheFirstPageReachesTheLastPage)
{
    ASSERT_NO_FATAL_FAILURE(openTheLongEpisode());
    ASSERT_LT(model->pageCount(), kPages) << "the episode should come in batches";
    ASSERT_EQ(model->currentPageIndex(), 0);
    surface()->forceActiveFocus();
    qml.keyClick(Qt::Key_End);
    const QRectF screen(0, 0, window()->width(), window()->height());
    EXPECT_TRUE(qml.waitFor([&] {
        const QMap<int, QQuickItem*> rows = stripRows();
        return model->pageCount() == kPages && model->currentPageIndex() == kPages - 1 && !model->isJumping()
            && rows.contains(kPages - 1) && screen.intersects(QmlTestHarness::sceneRect(rows.value(kPages - 1)));
    }, 2 * kWait)) << "End reached page " << model->currentPageIndex() + 1 << " of " << model->pageCount() << " loaded";
}

// A later batch of pages fails while the reader reads on. With the bars shown, its Retry lies
// clear of the page slider; clicked, it brings the batch with the reader on the same page and at
// the same place.
TEST_F(ReaderOnALongEpisode, RetryAfterAFailedBatchKeepsThePlaceAndNoSliderCoversIt)
{
    ASSERT_NO_FATAL_FAILURE(openTheLongEpisode(true));
    const qint64 before = model->pageCount();
    ASSERT_LT(before, kPages);
    model->jumpToPage(before - 1);
    surface()->forceActiveFocus();
    QQuickItem* retry = nullptr;
    ASSERT_TRUE(qml.waitFor([&] {
        if ((retry = pageRetryOnScreen()))
            return true;
        qml.keyClick(Qt::Key_PageDown);
        return false;
    }, 2 * kWait)) << "no Retry where the missing pages start";
    showBarsByKeyboard();
    if (HasFatalFailure())
        return;
    qml.settle();
    QQuickItem* bar = shown(QStringLiteral("readerBottomBar"));
    ASSERT_TRUE(bar);
    const QRectF retryBox = QmlTestHarness::sceneRect(retry);
    for (QQuickItem* item : { bar, shown(QStringLiteral("readerSliderGroup")) }) {
        if (item) {
            EXPECT_FALSE(QmlTestHarness::sceneRect(item).intersects(retryBox))
                << qPrintable(item->objectName()) << " covers Retry at " << retryBox.y();
        }
    }
    const qint64 page = model->currentPageIndex();
    const qreal y = stripY();

    ASSERT_TRUE(service.clearFaults());
    qml.click(retry);
    ASSERT_TRUE(qml.waitFor([&] { return model->pageCount() > before && !model->isLoadingMorePages(); }, kWait))
        << "Retry brought no pages";
    qml.settle();
    EXPECT_EQ(model->currentPageIndex(), page) << "Retry moved the reader to another page";
    EXPECT_NEAR(stripY(), y, 1) << "Retry moved the strip";
}
