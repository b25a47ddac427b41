// The reader's picture recovery and the desktop's word on the network: back online, the pictures
// that failed ask again at once, not after the wait under way; and a recovery made where the
// desktop tells of the network listens to it.

#include "Morvi_Comic/Reader/ReaderPictureRecovery.h"

#include <QCoreApplication>
#include <QNetworkInformation>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace morvi;
using Reachability = QNetworkInformation::Reachability;

namespace {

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
        ReaderPictureRecovery recovery;
        // A wait far longer than the test: an ask can only come from the network's word.
        recovery.setFirstDelay(600000);
        recovery.setLongestDelay(600000);
        QSignalSpy asks(&recovery, &ReaderPictureRecovery::askAgain);
        recovery.pictureFailed();
        ASSERT_TRUE(recovery.isWaiting());

        recovery.reachabilityChanged(row.reachability);
        if (row.asks) {
            EXPECT_TRUE(asks.wait(5000)) << "the failed pictures were not asked again";
            EXPECT_FALSE(recovery.isWaiting()) << "the wait under way goes on";
        } else {
            QCoreApplication::processEvents();
            EXPECT_EQ(asks.count(), 0);
            EXPECT_TRUE(recovery.isWaiting());
        }
    }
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
