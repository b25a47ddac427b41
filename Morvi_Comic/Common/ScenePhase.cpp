/*
 * Folds the application state, the window's events and quitting into a single phase: the setters
 * store their input and update() derives the result. Apart from that, it counts coroutines handed
 * over to be kept, using a counter that the running work shares. waitForBackgroundWork() spins a
 * local event loop until that counter is zero or the time is up.
 */
#include "Morvi_Comic/Common/ScenePhase.h"

#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>

namespace morvi {

namespace {

ScenePhaseSource::Phase phaseOf(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive: return ScenePhaseSource::Phase::Active;
    case Qt::ApplicationInactive: return ScenePhaseSource::Phase::Inactive;
    case Qt::ApplicationHidden:
    case Qt::ApplicationSuspended: return ScenePhaseSource::Phase::Background;
    }
    return ScenePhaseSource::Phase::Inactive;
}

} // namespace

// m_phase is computed from m_applicationState, so that member must stay declared before it in the
// header. The starting phase is not signalled; read it with phase().
ScenePhaseSource::ScenePhaseSource(QObject* parent)
    : QObject(parent)
    , m_applicationState(QGuiApplication::applicationState())
    , m_phase(phaseOf(m_applicationState))
{
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &ScenePhaseSource::setApplicationState);
}

void ScenePhaseSource::watchWindow(QWindow* window)
{
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (!window)
        return;
    connect(window, &QWindow::visibilityChanged, this, &ScenePhaseSource::setWindowVisibility);
    // The close event reaches the window before it hides; a close that is accepted takes the app
    // to the background.
    window->installEventFilter(this);
}

bool ScenePhaseSource::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Close)
        setWindowClosing();
    // The base class returns false, so the close event is only observed and still reaches the
    // window.
    return QObject::eventFilter(watched, event);
}

void ScenePhaseSource::setApplicationState(Qt::ApplicationState state)
{
    m_applicationState = state;
    update();
}

void ScenePhaseSource::setWindowVisibility(QWindow::Visibility visibility)
{
    if (visibility == QWindow::Hidden)
        return; // hiding is how a close ends; the close itself already counts
    // Restoring to any other shown state clears the flag, and the phase follows the application
    // state again.
    m_minimised = visibility == QWindow::Minimized;
    update();
}

void ScenePhaseSource::setWindowClosing()
{
    m_closed = true;
    update();
}

void ScenePhaseSource::setQuitting()
{
    m_quitting = true;
    update();
}

void ScenePhaseSource::update()
{
    // The flags outrank the application state: a minimised window means Background even while the
    // application is Active.
    const Phase phase = (m_quitting || m_closed || m_minimised) ? Phase::Background : phaseOf(m_applicationState);
    if (phase == m_phase)
        return;
    m_phase = phase;
    Q_EMIT phaseChanged(phase);
}

void ScenePhaseSource::keepUntilDone(QCoro::Task<> work)
{
    // Counted before run() is called, because the task starts at once and may finish, and count
    // down, within that call.
    ++*m_inFlight;
    // Everything is passed as a parameter, which the coroutine frame keeps; captures would die
    // with the lambda while the work is suspended.
    auto run = [](QPointer<ScenePhaseSource> source, std::shared_ptr<int> inFlight, QCoro::Task<> kept) -> QCoro::Task<> {
        try {
            co_await std::move(kept);
        } catch (...) {
            // The work reports its own failures; here it only has to end.
        }
        --*inFlight;
        if (source && *inFlight == 0)
            Q_EMIT source->backgroundWorkFinished();
    };
    (void)run(QPointer<ScenePhaseSource>(this), m_inFlight, std::move(work));
}

bool ScenePhaseSource::waitForBackgroundWork(std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    // Checked again after every wake-up, since new work may have been added meanwhile; the
    // deadline stays the same.
    while (*m_inFlight > 0 && !deadline.hasExpired()) {
        QEventLoop loop;
        connect(this, &ScenePhaseSource::backgroundWorkFinished, &loop, &QEventLoop::quit);
        // At least 1 ms, as the remaining time may have dropped to 0 since the check. With the
        // loop as context, the timer cannot fire after it is gone.
        QTimer::singleShot(std::max<qint64>(1, deadline.remainingTime()), &loop, &QEventLoop::quit);
        loop.exec();
    }
    return *m_inFlight == 0;
}

} // namespace morvi
