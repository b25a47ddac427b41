// The reader as a keyboard and a screen reader drive it: the strip's paging keys, the names of the
// pages, and the settings sheet's choices made by every action a screen reader offers.

#include "ReaderViewFixture.h"
#include "support/AccessibilityWalker.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

using namespace morvi;
using namespace morvi::test;
using Mode = ReaderViewModel::ReaderMode;

namespace {

class ReaderAccessibilityTest : public ReaderViewFixture {
protected:
    /// The reader screen in the given mode, with 25 of the episode's 30 pages loaded.
    QQuickItem* openScreen(Mode mode, std::optional<QString> next = std::nullopt)
    {
        viewModel->setReaderMode(mode);
        episodes->getReaderContextCalls.answer(makeContext(QStringLiteral("ep-1"), 30, std::nullopt, next));
        // The whole episode: its foot (the way to the next episode) follows its last page.
        episodes->getComicPagesCalls.answer(offline(makeBatch(0, 25)));
        QQuickItem* screen = qml.load(QStringLiteral("import MorviComic.Reader\nReaderView {}"), { 400, 800 },
            { { QStringLiteral("viewModel"), QVariant::fromValue(viewModel.get()) } });
        qml.waitFor([&] { return !viewModel->isLoading(); });
        qml.settle();
        return screen;
    }

    qreal stripY() { return qml.find(QStringLiteral("verticalStrip"))->property("contentY").toReal(); }

    /// Every item below `root` (popups' content included) that is a button.
    static QList<QQuickItem*> buttonsIn(QQuickItem* root)
    {
        QList<QQuickItem*> found;
        QList<QQuickItem*> queue { root };
        while (!queue.isEmpty()) {
            QQuickItem* item = queue.takeFirst();
            if (item != root && item->inherits("QQuickAbstractButton"))
                found.append(item);
            queue << item->childItems();
        }
        return found;
    }
};

// In the strip PageDown and PageUp move by a screen (a strip of the last one stays in view),
// Space forward and Shift+Space back, Home and End to the first and the last loaded page.
TEST_F(ReaderAccessibilityTest, TheStripPagesByScreenAndGoesToItsEnds)
{
    ASSERT_TRUE(openScreen(Mode::Vertical));
    ASSERT_EQ(stripY(), 0);
    const qreal screen = 800 * 0.9;
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        qreal y;
    } steps[] = {
        { Qt::Key_PageDown, Qt::NoModifier, screen },
        { Qt::Key_PageDown, Qt::NoModifier, 2 * screen },
        { Qt::Key_PageUp, Qt::NoModifier, screen },
        { Qt::Key_Space, Qt::ShiftModifier, 0 },
        { Qt::Key_Space, Qt::NoModifier, screen },
        { Qt::Key_PageUp, Qt::NoModifier, 0 },
        { Qt::Key_PageUp, Qt::NoModifier, 0 },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(QKeySequence(step.key | step.modifiers).toString().toStdString());
        qml.keyClick(step.key, step.modifiers);
        qml.settle();
        EXPECT_EQ(stripY(), step.y);
    }
    qml.keyClick(Qt::Key_End);
    qml.settle();
    EXPECT_EQ(viewModel->currentPageIndex(), 24) << "End shows the last loaded page";
    qml.keyClick(Qt::Key_Home);
    qml.settle();
    EXPECT_EQ(stripY(), 0);
    EXPECT_EQ(viewModel->currentPageIndex(), 0);
}

// A page is named by its place in the whole episode, not among the pages loaded so far, in both
// reading modes.
TEST_F(ReaderAccessibilityTest, PagesAreNamedOutOfTheEpisodesLength)
{
    for (const Mode mode : { Mode::Vertical, Mode::Horizontal }) {
        SCOPED_TRACE(int(mode));
        ASSERT_TRUE(openScreen(mode));
        QStringList names;
        QList<QQuickItem*> queue { qml.window()->contentItem() };
        while (!queue.isEmpty()) {
            QQuickItem* item = queue.takeFirst();
            QAccessibleInterface* iface = accessibleOf(item);
            if (iface && iface->role() == QAccessible::Graphic && iface->text(QAccessible::Name).startsWith(u"Page "))
                names.append(iface->text(QAccessible::Name));
            queue << item->childItems();
        }
        ASSERT_FALSE(names.isEmpty());
        EXPECT_TRUE(names.contains(QStringLiteral("Page 1 of 30"))) << qPrintable(names.join(u", "));
        for (const QString& name : names)
            EXPECT_TRUE(name.endsWith(u" of 30")) << qPrintable(name);
    }
}

// "Horizontal" and "Vertical" in the settings are chosen by whatever a reader uses: a screen
// reader's Toggle (the action it offers first for a choice) and Press, a click, Space and Enter.
// Each switches the reader at once, and exactly one choice says it is checked; choosing the
// chosen one again changes nothing.
TEST_F(ReaderAccessibilityTest, EveryWayOfChoosingAModeSwitchesTheReaderAndOneChoiceIsChecked)
{
    ASSERT_TRUE(openScreen(Mode::Vertical));
    qml.keyClick(Qt::Key_Return); // the bars
    ASSERT_TRUE(qml.waitFor([&] { return qml.find(QStringLiteral("readerTopBar"))->opacity() == 1; }));
    ASSERT_TRUE(accessiblePress(qml.find(QStringLiteral("readerSettingsButton"))));
    QQuickItem* picker = nullptr;
    ASSERT_TRUE(qml.waitFor([&] {
        picker = nullptr;
        QList<QQuickItem*> queue { qml.window()->contentItem() };
        while (!queue.isEmpty() && !picker) {
            QQuickItem* item = queue.takeFirst();
            if (item->objectName() == QLatin1String("modePicker"))
                picker = item;
            queue << item->childItems();
        }
        return picker && picker->isVisible();
    }));
    // Once the sheet has slid in.
    ASSERT_TRUE(qml.waitFor([&] {
        return QRectF(QPointF(), QSizeF(qml.window()->size())).contains(QmlTestHarness::sceneRect(picker));
    }));
    const QList<QQuickItem*> options = buttonsIn(picker);
    ASSERT_EQ(options.size(), 2);
    QQuickItem* vertical = options.at(0);
    QQuickItem* horizontal = options.at(1);

    auto checkedNames = [&] {
        QStringList names;
        for (QQuickItem* option : options) {
            QAccessibleInterface* iface = accessibleOf(option);
            if (iface && iface->state().checked)
                names.append(iface->text(QAccessible::Name));
        }
        return names;
    };
    auto shownSurface = [&] {
        QQuickItem* surface = qml.find(QStringLiteral("readerSurface"));
        auto* item = qvariant_cast<QQuickItem*>(surface->property("item"));
        return item ? QString::fromLatin1(item->metaObject()->className()) : QString();
    };
    ASSERT_EQ(checkedNames(), QStringList { QStringLiteral("Vertical") });

    enum class Way { Toggle, Press, Click, Space, Enter };
    auto choose = [&](QQuickItem* option, Way way) {
        switch (way) {
        case Way::Toggle:
        case Way::Press: {
            QAccessibleInterface* iface = accessibleOf(option);
            ASSERT_TRUE(iface && iface->actionInterface());
            const QString action = way == Way::Toggle ? QAccessibleActionInterface::toggleAction()
                                                      : QAccessibleActionInterface::pressAction();
            ASSERT_TRUE(iface->actionInterface()->actionNames().contains(action)) << qPrintable(action);
            iface->actionInterface()->doAction(action);
            break;
        }
        case Way::Click:
            qml.click(option);
            break;
        case Way::Space:
        case Way::Enter:
            option->forceActiveFocus(Qt::TabFocusReason);
            qml.keyClick(way == Way::Space ? Qt::Key_Space : Qt::Key_Return);
            break;
        }
        qml.settle();
    };

    for (const Way way : { Way::Toggle, Way::Press, Way::Click, Way::Space, Way::Enter }) {
        SCOPED_TRACE(int(way));
        choose(horizontal, way);
        EXPECT_EQ(viewModel->readerMode(), Mode::Horizontal);
        EXPECT_EQ(checkedNames(), QStringList { QStringLiteral("Horizontal") });
        EXPECT_TRUE(shownSurface().startsWith(u"HorizontalReaderView")) << qPrintable(shownSurface());
        choose(horizontal, way);
        EXPECT_EQ(viewModel->readerMode(), Mode::Horizontal);
        EXPECT_EQ(checkedNames(), QStringList { QStringLiteral("Horizontal") }) << "chosen again";
        choose(vertical, way);
        EXPECT_EQ(viewModel->readerMode(), Mode::Vertical);
        EXPECT_EQ(checkedNames(), QStringList { QStringLiteral("Vertical") });
        EXPECT_TRUE(shownSurface().startsWith(u"VerticalReaderView")) << qPrintable(shownSurface());
    }
}

// The page slider counts pages as the reader sees them, in both modes: a screen reader hears 1 on
// the first of 30 pages, is told the range runs to 30, and its Increase and Decrease turn one page;
// a value it sets directly turns to that page.
TEST_F(ReaderAccessibilityTest, ThePageSliderSaysThePageAReaderSees)
{
    for (const Mode mode : { Mode::Vertical, Mode::Horizontal }) {
        SCOPED_TRACE(int(mode));
        ASSERT_TRUE(openScreen(mode));
        if (!viewModel->showControls())
            qml.keyClick(Qt::Key_Return); // the bars
        ASSERT_TRUE(qml.waitFor([&] { return qml.find(QStringLiteral("readerBottomBar"))->opacity() == 1; }));
        QAccessibleInterface* slider = accessibleOf(qml.find(QStringLiteral("readerPageSlider")));
        ASSERT_TRUE(slider && slider->valueInterface() && slider->actionInterface());
        EXPECT_EQ(slider->text(QAccessible::Name), QStringLiteral("Page"));
        EXPECT_EQ(slider->valueInterface()->currentValue().toInt(), 1);
        EXPECT_EQ(slider->valueInterface()->minimumValue().toInt(), 1);
        EXPECT_EQ(slider->valueInterface()->maximumValue().toInt(), 30);
        slider->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
        EXPECT_TRUE(qml.waitFor([&] { return viewModel->currentPageIndex() == 1; })) << "Increase turns to the second page";
        EXPECT_EQ(slider->valueInterface()->currentValue().toInt(), 2);
        slider->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
        EXPECT_TRUE(qml.waitFor([&] { return viewModel->currentPageIndex() == 0; })) << "Decrease turns back";
        EXPECT_EQ(slider->valueInterface()->currentValue().toInt(), 1);
        slider->valueInterface()->setCurrentValue(7);
        EXPECT_TRUE(qml.waitFor([&] { return viewModel->currentPageIndex() == 6; })) << "a value set by a screen reader turns there";
        EXPECT_EQ(slider->valueInterface()->currentValue().toInt(), 7);
    }
}

// The next episode by keyboard: from the strip, End then Tab reach the footer's Next Episode and
// bring it into view; Return and a screen reader's press each open the next episode, as a click does.
TEST_F(ReaderAccessibilityTest, TabReachesTheNextEpisodeAtTheStripsFootAndItsKeyAndActionOpenIt)
{
    for (const bool byAction : { false, true }) {
        SCOPED_TRACE(byAction ? "press action" : "Return");
        ASSERT_TRUE(openScreen(Mode::Vertical, QStringLiteral("ep-2")));
        QQuickItem* strip = qml.find(QStringLiteral("verticalStrip"));
        QQuickItem* next = qml.find(QStringLiteral("nextEpisodeButton"));
        ASSERT_TRUE(strip && next);
        ASSERT_TRUE(next->isVisible());
        qml.keyClick(Qt::Key_End);
        qml.keyClick(Qt::Key_Tab);
        qml.settle();
        ASSERT_TRUE(next->hasActiveFocus()) << "the first Tab stop after the last page";
        const QRectF shownAt = next->mapRectToItem(strip, QRectF(0, 0, next->width(), next->height()));
        EXPECT_TRUE(QRectF(0, 0, strip->width(), strip->height()).contains(shownAt))
            << "the focused button is in view: " << shownAt.y() << " of " << strip->height();
        QAccessibleInterface* access = accessibleOf(next);
        ASSERT_TRUE(access && access->actionInterface());
        EXPECT_EQ(access->role(), QAccessible::Button);
        EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("Next Episode"));

        const qsizetype asked = episodes->getReaderContextCalls.count();
        if (byAction)
            access->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        else
            qml.keyClick(Qt::Key_Return);
        ASSERT_TRUE(qml.waitFor([&] { return episodes->getReaderContextCalls.count() > asked; }));
        EXPECT_EQ(std::get<0>(episodes->getReaderContextCalls.lastArguments()), QStringLiteral("ep-2"));
        // The stand-in answers at once; the next round starts once that episode has opened.
        qml.waitFor([&] { return !viewModel->isLoading(); });
        qml.settle();
    }
}

} // namespace
