#pragma once

// When the pictures of a reader that failed ask again by themselves. A picture that failed on the
// way (the network, the host's own trouble) is asked for again as soon as the service is seen to
// answer (another picture arrives) or the desktop says the network is back, and otherwise after a
// wait that doubles from `firstDelay` up to `longestDelay` while the failures go on: a service
// that comes back is noticed within the longest wait, without a reader's Retry, and one that stays
// away is not asked every moment. The waits start again from the first once a picture arrives.

#include <QNetworkInformation>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace morvi {

class ReaderPictureRecovery : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// In milliseconds.
    Q_PROPERTY(int firstDelay READ firstDelay WRITE setFirstDelay NOTIFY delaysChanged)
    Q_PROPERTY(int longestDelay READ longestDelay WRITE setLongestDelay NOTIFY delaysChanged)
    /// A failure waits for its next ask.
    Q_PROPERTY(bool waiting READ isWaiting NOTIFY waitingChanged)

public:
    explicit ReaderPictureRecovery(QObject* parent = nullptr);

    int firstDelay() const { return m_firstDelay; }
    void setFirstDelay(int ms);
    int longestDelay() const { return m_longestDelay; }
    void setLongestDelay(int ms);
    bool isWaiting() const { return m_timer.isActive(); }
    /// The wait the next failure starts.
    int nextDelay() const { return m_delay; }

    /// A picture failed in a way asking again may mend: the next ask is armed, unless it is already.
    Q_INVOKABLE void pictureFailed();
    /// A picture arrived: the service answers, so the failed ones ask as soon as the caller is
    /// done (once for any number of arrivals meanwhile) and the waits start over.
    Q_INVOKABLE void pictureArrived();
    /// The desktop's word on the network, as it changes: back online, the failed pictures ask as
    /// a picture arriving makes them; any other state changes nothing.
    void reachabilityChanged(QNetworkInformation::Reachability reachability);

Q_SIGNALS:
    void delaysChanged();
    void waitingChanged();
    /// Every failed picture near the view is to ask again now.
    void askAgain();

private:
    /// The service may answer again: the failed pictures ask soon, and the waits start over.
    void askSoon();
    void fire();

    int m_firstDelay = 2000;
    int m_longestDelay = 30000;
    int m_delay = 2000;
    bool m_askQueued = false;
    QTimer m_timer;
};

} // namespace morvi
