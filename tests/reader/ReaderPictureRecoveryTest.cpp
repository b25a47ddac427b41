// The reader's picture recovery: any answer of the service (its API, its image host, a picture
// arriving) and the desktop's word that the network is back ask the failed pictures again at
// once, not after the wait under way; a picture that fails again after such an ask waits its own
// doubling time, whatever else answers; and a recovery made where the desktop tells of the
// network listens to it. Time is a clock the test moves.

#include "MorviKit/Networking/ServiceAnswers.h"
#include "Morvi_Comic/Reader/ReaderPictureRecovery.h"

#include <QCoreApplication>
#include <QNetworkInformation>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace morvi;
using namespace std::chrono_literals;
using Reachability = QNetworkInformation::Reachability;

namespace {

const QString kPage = QStringLiteral("https://images.test/p1.jpg");
const QString kOther = QStringLiteral("https://images.test/p2.jpg");

// A recovery on a clock the test moves, and the pictures each of its asks names.
struct Recovery {
    Recovery()
    {
        recovery.setClock([this] { return now; });
        QObject::connect(&recovery, &ReaderPictureRecovery::askAgain, [this](const QStringList& sources) { asked.append(sources); });
    }
    /// The asks queued until now are made.
    QStringList drained()
    {
        QCoreApplication::processEvents();
        return std::exchange(asked, {});
    }
    void advance(std::chrono::milliseconds by)
    {
        now += by;
        recovery.askWhatIsDue();
    }

    std::chrono::milliseconds now { 1000 };
    QStringList asked;
    ReaderPictureRecovery recovery;
};

TEST(ReaderPictureRecovery, OnlyTheNetworkComingBackAsksTheFailedPicturesAtOnce)
{
    const struct {
        const char* name;
        Reachability reachability;
        bool asks;
    } table[] = {
        { "offline", Reachability::Disconnected, false },
        { "a local network only", Reachability::Local, false },
        { "a site's network only", Reachability::Site, false },
        { "not known", Reachability::Unknown, false },
        { "online", Reachability::Online, true },
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        Recovery r;
        r.recovery.pictureFailed(kPage);
        ASSERT_TRUE(r.recovery.isWaiting());

        r.recovery.reachabilityChanged(row.reachability);
        if (row.asks) {
            EXPECT_EQ(r.drained(), QStringList { kPage }) << "the failed picture was not asked again";
            EXPECT_FALSE(r.recovery.isWaiting()) << "the wait under way goes on";
        } else {
            EXPECT_TRUE(r.drained().isEmpty());
            EXPECT_TRUE(r.recovery.isWaiting());
        }
    }
}

// Whatever answers first (a reply of the API or a picture of the image host, as ServiceAnswers
// tells them, or a picture of this reader arriving), every failed picture asks at once, in one
// ask for any number of answers meanwhile.
TEST(ReaderPictureRecovery, TheFirstAnswerOfAnyKindAsksEveryFailedPictureAtOnce)
{
    const struct {
        const char* name;
        std::function<void(ReaderPictureRecovery&)> answer;
    } table[] = {
        { "the API or the image host", [](ReaderPictureRecovery&) { ServiceAnswers::tell(); ServiceAnswers::tell(); } },
        // Another page's picture, which a page of the same picture that failed takes from memory.
        { "a picture of this reader", [](ReaderPictureRecovery& recovery) { recovery.pictureArrived(kOther); } },
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        Recovery r;
        r.recovery.pictureFailed(kPage);
        r.recovery.pictureFailed(kOther);
        r.recovery.pictureFailed(kPage); // its wait is now twice as long
        r.advance(1s);
        ASSERT_TRUE(r.drained().isEmpty()) << "asked before its wait ended";

        row.answer(r.recovery);
        QStringList asked = r.drained();
        asked.sort();
        QStringList expected { kPage, kOther };
        expected.sort();
        EXPECT_EQ(asked, expected);
        EXPECT_TRUE(r.drained().isEmpty()) << "asked twice";
    }
}

// A picture that fails again after an answer asked it waits its own time, doubling, however often
// the service answers meanwhile; once that time has passed it asks again, and a later answer
// may ask it again. Arrived, it waits for nothing and its next failure starts the waits over.
TEST(ReaderPictureRecovery, APictureFailingAgainAfterAnAnswerWaitsItsOwnDoublingTime)
{
    Recovery r;
    r.recovery.setFirstDelay(2000);
    r.recovery.setLongestDelay(30000);
    r.recovery.pictureFailed(kPage);
    EXPECT_EQ(r.recovery.waitOf(kPage), 2000ms);
    r.advance(2s);
    EXPECT_EQ(r.drained(), QStringList { kPage }) << "its own wait ended";
    r.recovery.pictureFailed(kPage);
    EXPECT_EQ(r.recovery.waitOf(kPage), 4000ms);

    ServiceAnswers::tell();
    EXPECT_EQ(r.drained(), QStringList { kPage }) << "an answer asks at once";
    r.recovery.pictureFailed(kPage);
    EXPECT_EQ(r.recovery.waitOf(kPage), 8000ms);
    for (int answer = 0; answer < 5; ++answer) {
        ServiceAnswers::tell();
        r.advance(1s);
        EXPECT_TRUE(r.drained().isEmpty()) << "asked again by answer " << answer << " within its own wait";
    }
    r.advance(3s);
    EXPECT_EQ(r.drained(), QStringList { kPage }) << "its own wait of 8 s ended";
    r.recovery.pictureFailed(kPage);
    ServiceAnswers::tell();
    EXPECT_EQ(r.drained(), QStringList { kPage }) << "an answer after a failure of its own wait's ask";

    // The waits stop at the longest.
    for (int failure = 0; failure < 6; ++failure)
        r.recovery.pictureFailed(kPage);
    EXPECT_EQ(r.recovery.waitOf(kPage), 30000ms);

    r.recovery.pictureArrived(kPage);
    EXPECT_EQ(r.drained(), QStringList { kPage }) << "a page of the same picture that failed takes it, held back or not";
    EXPECT_LT(r.recovery.waitOf(kPage).count(), 0);
    EXPECT_FALSE(r.recovery.isWaiting());
    r.recovery.pictureFailed(kPage);
    EXPECT_EQ(r.recovery.waitOf(kPage), 2000ms) << "the waits start over once it arrived";
}

TEST(ReaderPictureRecovery, ListensToTheDesktopsNetworkState)
{
    // Qt's own network library ships the backend (glib), so its absence is a broken install.
    ASSERT_TRUE(QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        << "no backend for the desktop's network state";
    ReaderPictureRecovery recovery;
    EXPECT_TRUE(QObject::disconnect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, &recovery,
        &ReaderPictureRecovery::reachabilityChanged))
        << "the recovery does not hear the network change";
}

} // namespace
