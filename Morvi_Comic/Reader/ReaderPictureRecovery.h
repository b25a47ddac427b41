#pragma once

// When the pictures of a reader that failed on the way (the network, the host's own trouble) ask
// again by themselves. Any sign that the service answers again asks every failed picture at once:
// a reply of its API or a picture from its image host (ServiceAnswers), a picture arriving here,
// the desktop saying the network is back. Each picture also waits a time of its own, doubling
// from `firstDelay` up to `longestDelay` with each failure, after which it asks again whatever
// else happens: a service that comes back unseen is noticed within the longest wait.
//
// A picture that an answer asked again and that failed once more is not asked again by the next
// answer, only once its own wait has ended: an API that answers while the image host keeps
// failing (the reader's positions and page views go on) must not have every failed picture
// asked again at each of its replies.

#include <QHash>
#include <QNetworkInformation>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>

namespace morvi {

class ReaderPictureRecovery : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// In milliseconds.
    Q_PROPERTY(int firstDelay READ firstDelay WRITE setFirstDelay NOTIFY delaysChanged)
    Q_PROPERTY(int longestDelay READ longestDelay WRITE setLongestDelay NOTIFY delaysChanged)
    /// Some failed picture waits for its next ask.
    Q_PROPERTY(bool waiting READ isWaiting NOTIFY waitingChanged)

public:
    using Clock = std::function<std::chrono::milliseconds()>;

    explicit ReaderPictureRecovery(QObject* parent = nullptr);

    int firstDelay() const { return m_firstDelay; }
    void setFirstDelay(int ms);
    int longestDelay() const { return m_longestDelay; }
    void setLongestDelay(int ms);
    bool isWaiting() const;
    /// The time the waits are measured on: a monotonic clock unless a test moves one by hand,
    /// calling askWhatIsDue() after each move.
    void setClock(Clock clock);
    /// How long the picture still waits for its own next ask; negative when it waits for none
    /// (it has not failed, or an ask is on its way).
    std::chrono::milliseconds waitOf(const QString& source) const;

    /// A picture failed in a way asking again may mend: it asks again once its wait ends, or at
    /// the next answer of the service unless an answer asked it this time.
    Q_INVOKABLE void pictureFailed(const QString& source);
    /// A picture arrived: it waits for nothing any more, a page of the same picture that failed
    /// asks again whatever its wait, and the service answers.
    Q_INVOKABLE void pictureArrived(const QString& source = QString());
    /// The service answered: every failed picture not held back asks as soon as the caller is
    /// done (once for any number of answers meanwhile).
    Q_INVOKABLE void serviceAnswered();
    /// The desktop's word on the network, as it changes: back online counts as an answer; any
    /// other state changes nothing.
    void reachabilityChanged(QNetworkInformation::Reachability reachability);
    /// Asks again now every failed picture whose own wait has ended (the timer's call).
    void askWhatIsDue();

Q_SIGNALS:
    void delaysChanged();
    void waitingChanged();
    /// These pictures (their addresses) are to ask again now, where they are still failed.
    void askAgain(const QStringList& sources);

private:
    struct Failure {
        int count = 0;                        // failures since the picture last arrived
        std::chrono::milliseconds failedAt {}; // the last one
        bool asked = false;                   // asked again since, its outcome not known yet
        bool askedByAnswer = false;           // that ask (or the last one) came from an answer
        bool heldBack = false;                // failed again after an answer's ask
    };

    std::chrono::milliseconds now() const;
    std::chrono::milliseconds waitFor(int failures) const;
    void ask(const QStringList& sources);
    void arm();

    int m_firstDelay = 2000;
    int m_longestDelay = 30000;
    QHash<QString, Failure> m_failures;
    QSet<QString> m_arrived; // since the last ask an answer made
    Clock m_clock;
    bool m_answerQueued = false;
    bool m_wasWaiting = false;
    QTimer m_timer;
};

} // namespace morvi
