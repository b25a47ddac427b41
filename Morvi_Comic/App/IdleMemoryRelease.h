#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QQuickWindow;

namespace morvi {

// Gives memory back once the user pauses. Reading page after page, opening and closing screens
// leaves the allocator holding freed memory (each thread's arena keeps its own, and the renderer's
// textures come and go in large blocks) and the scene graph holding caches for items long gone;
// none of it is returned by itself. After `idleMs` without input, and once nothing is loading, the
// window drops what its scene graph can rebuild, and once that has happened the allocator returns
// its free pages to the system. Once per pause: the next input starts the count again.
// A user who goes from screen to screen never pauses that long, so a screen going away (a page
// popped, the reader closed) has the allocator give back what that screen freed, without waiting
// for a pause. The scene graph keeps its caches then: the screen returned to draws with them.
class IdleMemoryRelease final : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultIdleMs = 2000;
    static constexpr int trimDelayMs = 250;
    // How often a pause that began while something was loading looks again.
    static constexpr int busyRecheckMs = 250;
    // Long enough for a closing screen's transition to end and its items to be deleted.
    static constexpr int afterScreenMs = 500;

    // `release` replaces the allocator's trim (for tests) and runs on the GUI thread; the trim
    // itself runs on a worker. Either comes after the window's resources are released.
    explicit IdleMemoryRelease(QQuickWindow* window, int idleMs = defaultIdleMs,
        std::function<void()> release = {}, QObject* parent = nullptr);

    // How many pauses have given memory back.
    int releases() const { return m_releases; }
    // How many times closed screens have had the allocator give memory back.
    int screenTrims() const { return m_screenTrims; }
    // Whether the pause under way will still give memory back without further input: false once
    // it has, so a pause that goes on gives back nothing more.
    bool pauseGiveBackDue() const { return m_idle.isActive() || m_busyRecheck.isActive() || m_trim.isActive(); }
    // Whether screens that went away are still to have the allocator give back.
    bool screenGiveBackDue() const { return m_afterScreen.isActive(); }

    // Whether the app is still loading something (requests or pictures on their way); a pause
    // gives back only once it is not.
    void setBusy(std::function<bool()> busy) { m_busy = std::move(busy); }

    // A screen went away. Screens closing in quick succession (a stack emptied) trim once.
    void screenClosed();

    // Returns the allocator's free pages, and the memory the picture decoder keeps between
    // decodes, to the system, on the calling thread.
    static void trimAllocator();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void release();
    void giveBack(const char* after);

    QPointer<QQuickWindow> m_window;
    QTimer m_idle;
    std::function<void()> m_release;
    std::function<bool()> m_busy;
    QTimer m_busyRecheck;
    QTimer m_trim;
    QTimer m_afterScreen;
    int m_releases = 0;
    int m_screenTrims = 0;
};

} // namespace morvi
