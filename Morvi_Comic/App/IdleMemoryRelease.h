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
// none of it is returned by itself. After `idleMs` without input the window drops what its scene
// graph can rebuild, and once that has happened the allocator returns its free pages to the
// system. Once per pause: the next input starts the count again.
class IdleMemoryRelease final : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultIdleMs = 2000;
    static constexpr int trimDelayMs = 250;

    // `release` replaces the allocator's trim (for tests); it runs after the window's resources
    // are released.
    explicit IdleMemoryRelease(QQuickWindow* window, int idleMs = defaultIdleMs,
        std::function<void()> release = {}, QObject* parent = nullptr);

    // How many pauses have given memory back.
    int releases() const { return m_releases; }

    // Sets the allocator up for a long-running GUI process: few arenas (threads share them rather
    // than each keeping freed memory of its own), and large blocks (pictures, textures) always
    // mapped on their own, so freeing one returns it at once. Call first thing in main().
    static void tuneAllocator();
    // Returns the allocator's free pages to the system.
    static void trimAllocator();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void release();

    QPointer<QQuickWindow> m_window;
    QTimer m_idle;
    std::function<void()> m_release;
    QTimer m_trim;
    int m_releases = 0;
};

} // namespace morvi
