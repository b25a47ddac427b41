#pragma once

// SIGTERM and SIGINT (the session ending, a test or a script stopping the app, Ctrl+C in a
// terminal) end the app as closing its window does: the event loop quits, what leaving sets off
// (the last position, the queued reading events) is sent, and everything is torn down in its
// order, so nothing is lost and the process's own exit checks run. Left to their default the
// signals end the process on the spot.
//
// The handler only writes the signal's number to a pipe, which is all a signal handler may safely
// do; the event loop reads it and quits. After the first signal the default comes back, so a
// second one ends an app whose teardown hangs.

#include <QObject>

class QSocketNotifier;

namespace morvi {

// No Q_OBJECT: it has no signals, slots or properties of its own.
class QuitOnSignal final : public QObject {
public:
    /// Takes over SIGTERM and SIGINT for as long as it lives; at most one at a time.
    explicit QuitOnSignal(QObject* parent = nullptr);
    ~QuitOnSignal() override;

    /// False when the signals could not be taken over (they keep their default).
    bool isActive() const { return m_notifier != nullptr; }

private:
    void received();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace morvi
