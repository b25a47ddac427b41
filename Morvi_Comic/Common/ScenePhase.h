#pragma once

// One source of the app's scene phase (active, inactive, background), fed by the application's
// state, the window being minimised or closed, and the app quitting. Observers hear of a phase
// only when it changes.
//
// Work started because the app leaves (a reading position on its way to the service) is kept
// here, so that quitting can wait for it, for a bounded time, before the process ends.

#include <QObject>
#include <QPointer>
#include <QWindow>

#include <QCoroTask>

#include <chrono>
#include <memory>

namespace morvi {

class ScenePhaseSource final : public QObject {
    Q_OBJECT
public:
    enum class Phase { Active, Inactive, Background };
    Q_ENUM(Phase)

    /// Starts from, and follows, the application's own state.
    explicit ScenePhaseSource(QObject* parent = nullptr);

    /// Follows the window's minimising, restoring and closing.
    void watchWindow(QWindow* window);

    Phase phase() const { return m_phase; }

    // The inputs, public so that tests can drive them.
    void setApplicationState(Qt::ApplicationState state);
    void setWindowVisibility(QWindow::Visibility visibility);
    void setWindowClosing();
    void setQuitting();

    /// Counts `work` as in flight until it ends, whatever became of whoever started it.
    void keepUntilDone(QCoro::Task<> work);
    int backgroundWorkInFlight() const { return *m_inFlight; }
    /// Runs the event loop until no kept work is left, at most `limit`. True when none is left.
    bool waitForBackgroundWork(std::chrono::milliseconds limit);

Q_SIGNALS:
    void phaseChanged(morvi::ScenePhaseSource::Phase phase);
    void backgroundWorkFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();

    Qt::ApplicationState m_applicationState;
    bool m_minimised = false;
    bool m_closed = false;
    bool m_quitting = false;
    Phase m_phase;
    QPointer<QWindow> m_window;
    // Shared with the work it counts, which may end after this source is gone.
    std::shared_ptr<int> m_inFlight = std::make_shared<int>(0);
};

} // namespace morvi
