#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

class QQuickWindow;

namespace morvi {

// Gives memory back once the user pauses. Reading page after page, opening and closing screens
// leaves the allocator holding freed memory (each thread's arena keeps its own, and the renderer's
// textures come and go in large blocks) and the scene graph holding caches for items long gone;
// none of it is returned by itself. After `idleMs` without input the window drops what its scene
// graph can rebuild, and once that has happened the allocator returns its free pages to the
// system. Once per pause: the next input starts the count again.
// A user who goes from screen to screen never pauses that long, so a screen going away (a page
// popped, the reader closed) has the allocator give back what that screen freed, without waiting
// for a pause. The scene graph keeps its caches then: the screen returned to draws with them.
class IdleMemoryRelease final : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultIdleMs = 2000;
    static constexpr int trimDelayMs = 250;
    // Long enough for a closing screen's transition to end and its items to be deleted.
    static constexpr int afterScreenMs = 500;

    // `release` replaces the allocator's trim (for tests) and runs on the GUI thread; the trim
    // itself runs on a worker. Either comes after the window's resources are released.
    explicit IdleMemoryRelease(QQuickWindow* window, int idleMs = defaultIdleMs,
        std::function<void()> release = {}, QObject* parent = nullptr);

    // How many pauses have given memory back.
    int releases() const { return m_releases; }
    // How many pauses have had the window's renderer built anew (on a GPU-backed window).
    int rendererResets() const { return *m_rendererResets; }
    // How many times closed screens have had the allocator give memory back.
    int screenTrims() const { return m_screenTrims; }

    // A screen went away. Screens closing in quick succession (a stack emptied) trim once.
    void screenClosed();

    // Sets the allocator up for a long-running GUI process: few arenas (threads share them rather
    // than each keeping freed memory of its own), and large blocks (pictures, textures) always
    // mapped on their own, so freeing one returns it at once. Call first thing in main().
    static void tuneAllocator();
    // Returns the allocator's free pages to the system, on the calling thread.
    static void trimAllocator();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void release();
    void giveBack(const char* after);

    QPointer<QQuickWindow> m_window;
    QTimer m_idle;
    std::function<void()> m_release;
    QTimer m_trim;
    QTimer m_afterScreen;
    int m_releases = 0;
    // Counted on the render thread, by a job that may outlive this object.
    std::shared_ptr<std::atomic<int>> m_rendererResets = std::make_shared<std::atomic<int>>(0);
    int m_screenTrims = 0;
};

} // namespace morvi
