#include "Morvi_Comic/Reader/ReaderPictureRecovery.h"

#include <algorithm>
#include <utility>

namespace morvi {

ReaderPictureRecovery::ReaderPictureRecovery(QObject* parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ReaderPictureRecovery::fire);
    // The network coming back is a sign the service may answer again, as a picture arriving is.
    // Only listened to: whether the desktop is asked about the network at all is the app's call,
    // made at start, before any reader is opened.
    if (QNetworkInformation* network = QNetworkInformation::instance())
        connect(network, &QNetworkInformation::reachabilityChanged, this, &ReaderPictureRecovery::reachabilityChanged);
}

void ReaderPictureRecovery::reachabilityChanged(QNetworkInformation::Reachability reachability)
{
    if (reachability == QNetworkInformation::Reachability::Online)
        askSoon();
}

void ReaderPictureRecovery::setFirstDelay(int ms)
{
    if (m_firstDelay == ms)
        return;
    m_firstDelay = ms;
    m_delay = ms;
    // A wait under way keeps to the new measure.
    if (m_timer.isActive())
        m_timer.start(m_delay);
    Q_EMIT delaysChanged();
}

void ReaderPictureRecovery::setLongestDelay(int ms)
{
    if (m_longestDelay == ms)
        return;
    m_longestDelay = ms;
    m_delay = std::min(m_delay, ms);
    Q_EMIT delaysChanged();
}

void ReaderPictureRecovery::pictureFailed()
{
    if (m_timer.isActive())
        return;
    m_timer.start(m_delay);
    Q_EMIT waitingChanged();
}

void ReaderPictureRecovery::pictureArrived()
{
    askSoon();
}

void ReaderPictureRecovery::askSoon()
{
    m_delay = m_firstDelay;
    if (m_timer.isActive()) {
        m_timer.stop();
        Q_EMIT waitingChanged();
    }
    // Once the caller is done, and once for every picture arriving meanwhile: a failed picture
    // asked again may arrive at once from memory, inside its own ask, and that arrival must not
    // raise the ask it is being told about (a binding loop in the pager, a nested walk of the strip).
    if (std::exchange(m_askQueued, true))
        return;
    QMetaObject::invokeMethod(this, [this] {
        m_askQueued = false;
        Q_EMIT askAgain();
    }, Qt::QueuedConnection);
}

void ReaderPictureRecovery::fire()
{
    // Each ask that fails again waits twice as long, up to the longest.
    m_delay = std::min(m_longestDelay, std::max(1, m_delay) * 2);
    Q_EMIT waitingChanged();
    Q_EMIT askAgain();
}

} // namespace morvi
