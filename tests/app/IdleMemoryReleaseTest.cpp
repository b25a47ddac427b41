#include "Morvi_Comic/App/IdleMemoryRelease.h"
#include "MorviUI/ImageDecoder.h"

#include <QBuffer>
#include <QImage>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace morvi {
namespace {

bool shown(QQuickWindow& window)
{
    window.resize(200, 200);
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

// Memory goes back once per pause in the user's input, and only after the window's own caches
// were dropped; input of any kind starts the count again, so nothing is released while the user
// is at work.
TEST(IdleMemoryRelease, ReleasesOncePerPauseAndInputStartsTheCountAgain)
{
    QQuickWindow window;
    ASSERT_TRUE(shown(window));

    int trims = 0;
    IdleMemoryRelease release(&window, 30, [&] { ++trims; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return trims == 1; }, 5000));
    EXPECT_EQ(release.releases(), 1);

    EXPECT_FALSE(release.pauseGiveBackDue()) << "a pause that goes on gives nothing back twice";

    struct Input {
        const char* name;
        std::function<void()> send;
    };
    const Input inputs[] = {
        { "mouse move", [&] { QTest::mouseMove(&window, QPoint(50, 50)); } },
        { "click", [&] { QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(60, 60)); } },
        { "key", [&] { QTest::keyClick(&window, Qt::Key_A); } },
    };
    for (const Input& input : inputs) {
        const int before = trims;
        input.send();
        ASSERT_TRUE(QTest::qWaitFor([&] { return trims == before + 1; }, 5000)) << input.name;
        EXPECT_FALSE(release.pauseGiveBackDue()) << input.name;
    }
}

// A gap in the input while a screen loads is no pause: nothing is given back (the scene graph's
// caches are about to be used) until the loading is over, then once, and not again while the
// pause goes on.
TEST(IdleMemoryRelease, NothingIsGivenBackWhileSomethingLoads)
{
    QQuickWindow window;
    ASSERT_TRUE(shown(window));

    // Each time the pause asks whether something loads it could have given back.
    bool loading = true;
    int asked = 0;
    int trims = 0;
    IdleMemoryRelease release(&window, 30, [&] { ++trims; });
    release.setBusy([&] {
        ++asked;
        return loading;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked >= 4; }, 5000));
    EXPECT_EQ(trims, 0);
    EXPECT_EQ(release.releases(), 0);

    loading = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return trims == 1; }, 5000));
    EXPECT_FALSE(release.pauseGiveBackDue()) << "nothing more while the pause goes on";
    EXPECT_EQ(release.releases(), 1);

    // Input while the next screen loads, then quiet: again nothing until it has loaded.
    loading = true;
    QTest::mouseMove(&window, QPoint(40, 40));
    const int askedBefore = asked;
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked >= askedBefore + 3; }, 5000));
    EXPECT_EQ(trims, 1);
    loading = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return trims == 2; }, 5000));
}

// A screen going away has the allocator give memory back without waiting for a pause (the user
// may never pause), once for screens closing together, and again for the next one; it leaves the
// scene graph's caches to the screen returned to.
TEST(IdleMemoryRelease, ClosedScreensTrimOnceTheyAreGoneWithoutAPause)
{
    QQuickWindow window;
    ASSERT_TRUE(shown(window));

    int trims = 0;
    IdleMemoryRelease release(&window, 600000, [&] { ++trims; });
    for (int i = 0; i < 3; ++i) {
        release.screenClosed(); // a stack emptied at once
        QTest::mouseMove(&window, QPoint(20 + i, 20)); // the user keeps working
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return trims == 1; }, 5000));
    EXPECT_FALSE(release.screenGiveBackDue());
    EXPECT_EQ(release.screenTrims(), 1);
    EXPECT_EQ(release.releases(), 0) << "the scene graph keeps its caches";

    // The next screen's give-back comes after anything the first ones could still have caused.
    release.screenClosed();
    ASSERT_TRUE(QTest::qWaitFor([&] { return trims >= 2; }, 5000));
    EXPECT_EQ(trims, 2);
    EXPECT_EQ(release.screenTrims(), 2);
}

// A pause gives back the block the picture decoder keeps between pages, with the allocator's
// free pages.
TEST(IdleMemoryRelease, TrimmingGivesBackWhatThePictureDecoderKeeps)
{
    QImage page(720, 2600, QImage::Format_RGB32);
    page.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(page.save(&buffer, "JPEG"));
    // A page shown at a phone's width keeps its reduced decode's block for the next one.
    ASSERT_TRUE(decodeImage(jpeg, QSize(390, 0)).ok());
    ASSERT_GT(keptDecodeBytes(), 0);
    IdleMemoryRelease::trimAllocator();
    EXPECT_EQ(keptDecodeBytes(), 0);
}

} // namespace
} // namespace morvi
