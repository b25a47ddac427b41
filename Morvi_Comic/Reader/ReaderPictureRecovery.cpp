#include "Morvi_Comic/Reader/ReaderPictureRecovery.h"

#include "MorviKit/Networking/ServiceAnswers.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace morvi {

using std::chrono::milliseconds;

ReaderPictureRecovery::ReaderPictureRecovery(QObject* parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ReaderPictureRecovery::askWhatIsDue);
    // The network coming back is a sign the service may answer again, as a reply is.
    // Only listened to: whether the desktop is asked about the network at all is the app's call,
    // made at start, before any reader is opened.
    if (QNetworkInformation* network = QNetworkInformation::instance())
        connect(network, &QNetworkInformation::reachabilityChanged, this, &ReaderPictureRecovery::reachabilityChanged);
    connect(ServiceAnswers::shared(), &ServiceAnswers::answered, this, &ReaderPictureRecovery::serviceAnswered);
}

void ReaderPictureRecovery::setClock(Clock clock)
{
    m_clock = std::move(clock);
    arm();
}

milliseconds ReaderPictureRecovery::now() const
{
    if (m_clock)
        return m_clock();
    return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

milliseconds ReaderPictureRecovery::waitFor(int failures) const
{
    qint64 wait = std::max(1, m_firstDelay);
    for (int i = 1; i < failures && wait < m_longestDelay; ++i)
        wait *= 2;
    return milliseconds(std::min<qint64>(wait, std::max(m_longestDelay, 1)));
}

void ReaderPictureRecovery::setFirstDelay(int ms)
{
    if (m_firstDelay == ms)
        return;
    m_firstDelay = ms;
    // The waits under way keep to the new measure, counted from their failures.
    arm();
    Q_EMIT delaysChanged();
}

void ReaderPictureRecovery::setLongestDelay(int ms)
{
    if (m_longestDelay == ms)
        return;
    m_longestDelay = ms;
    arm();
    Q_EMIT delaysChanged();
}

bool ReaderPictureRecovery::isWaiting() const
{
    return std::any_of(m_failures.cbegin(), m_failures.cend(), [](const Failure& failure) { return !failure.asked; });
}

milliseconds ReaderPictureRecovery::waitOf(const QString& source) const
{
    const auto found = m_failures.constFind(source);
    if (found == m_failures.cend() || found->asked)
        return milliseconds(-1);
    return std::max(milliseconds(0), found->failedAt + waitFor(found->count) - now());
}

void ReaderPictureRecovery::reachabilityChanged(QNetworkInformation::Reachability reachability)
{
    if (reachability == QNetworkInformation::Reachability::Online)
        serviceAnswered();
}

void ReaderPictureRecovery::pictureFailed(const QString& source)
{
    if (source.isEmpty())
        return;
    Failure& failure = m_failures[source];
    failure.count += 1;
    failure.failedAt = now();
    failure.heldBack = failure.asked && failure.askedByAnswer;
    failure.asked = false;
    arm();
}

void ReaderPictureRecovery::pictureArrived(const QString& source)
{
    // Another page of the same picture that failed takes it now, held back or not: it is in
    // memory, nothing is asked of the host.
    if (!source.isEmpty())
        m_arrived.insert(source);
    serviceAnswered();
}

void ReaderPictureRecovery::serviceAnswered()
{
    // Once the caller is done, and once for every answer meanwhile: a failed picture asked again
    // may arrive at once from memory, inside its own ask, and that arrival must not raise the ask
    // it is being told about (a binding loop in the pager, a nested walk of the strip).
    if (std::exchange(m_answerQueued, true))
        return;
    QMetaObject::invokeMethod(this, [this] {
        m_answerQueued = false;
        QStringList sources;
        for (auto it = m_failures.begin(); it != m_failures.end();) {
            if (m_arrived.contains(it.key())) {
                sources.append(it.key());
                it = m_failures.erase(it);
                continue;
            }
            if (!it->asked && !it->heldBack) {
                it->asked = true;
                it->askedByAnswer = true;
                sources.append(it.key());
            }
            ++it;
        }
        m_arrived.clear();
        arm();
        if (!sources.isEmpty())
            Q_EMIT askAgain(sources);
    }, Qt::QueuedConnection);
}

void ReaderPictureRecovery::askWhatIsDue()
{
    const milliseconds at = now();
    QStringList sources;
    for (auto it = m_failures.begin(); it != m_failures.end(); ++it) {
        if (it->asked || it->failedAt + waitFor(it->count) > at)
            continue;
        it->asked = true;
        it->askedByAnswer = false;
        it->heldBack = false;
        sources.append(it.key());
    }
    arm();
    if (!sources.isEmpty())
        Q_EMIT askAgain(sources);
}

void ReaderPictureRecovery::arm()
{
    std::optional<milliseconds> due;
    for (const Failure& failure : std::as_const(m_failures)) {
        if (!failure.asked)
            due = std::min(due.value_or(milliseconds::max()), failure.failedAt + waitFor(failure.count));
    }
    if (due)
        m_timer.start(int(std::clamp<qint64>((*due - now()).count(), 0, 24 * 3600 * 1000)));
    else
        m_timer.stop();
    const bool waiting = due.has_value();
    if (std::exchange(m_wasWaiting, waiting) != waiting)
        Q_EMIT waitingChanged();
}

} // namespace morvi
