#pragma once

// One source of the app's scene phase (active, inactive, background), fed by the application's
// state, the window being minimised or closed, and the app quitting. Observers hear of a phase
// only when it changes.

#include <QObject>
#include <QPointer>
#include <QWindow>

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

Q_SIGNALS:
    void phaseChanged(morvi::ScenePhaseSource::Phase phase);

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
};

} // namespace morvi
