#include "Morvi_Comic/App/IdleMemoryRelease.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <QRunnable>
#include <QSGRendererInterface>
#include <QThreadPool>

#include <private/qquickitem_p.h>
#include <private/qquickwindow_p.h>
#include <private/qsgrenderer_p.h>

#include <atomic>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace morvi {

// How long each give-back takes (QT_LOGGING_RULES="morvi.memory.debug=true"); the soak bench
// reads it.
Q_LOGGING_CATEGORY(lcMemory, "morvi.memory", QtWarningMsg)

namespace {

// The allocator walks every free block of every arena and returns their pages one call at a time:
// tens to hundreds of milliseconds on a busy machine. Done on the GUI thread that would be a
// screen frozen just as it opened; on a worker the GUI thread waits only if it allocates while
// its own arena is being walked. One at a time: a give-back asked for meanwhile has nothing left
// to do.
void trimInBackground(const char* after)
{
    static std::atomic<bool> running { false };
    if (running.exchange(true))
        return;
    QThreadPool::globalInstance()->start([after] {
        QElapsedTimer clock;
        clock.start();
        IdleMemoryRelease::trimAllocator();
        qCDebug(lcMemory, "released after a %s in %.2f ms", after, double(clock.nsecsElapsed()) / 1e6);
        running = false;
    });
}

// The window's scene-graph renderer pools its batches, and a pooled batch keeps vertex and index
// buffers (and the staging copies of their uploads) at the largest size it has ever held. Reused
// for other content, a batch can only grow, so over an hour of screens coming and going the pool
// creeps up by half a megabyte every few screens and nothing Qt offers gives it back: releasing a
// window's resources leaves a window that is showing alone. Qt frees the pool only with the
// renderer, and builds a renderer at the next synchronisation when the window has none. So at a
// pause the renderer goes, on the render thread just before that synchronisation: the item tree's
// nodes are taken off its root first, so they survive, and the render context keeps the pipelines,
// textures and glyphs, so the new renderer only batches again what is on screen.
// The software renderer keeps no such pool.
void resetRenderer(QQuickWindow* window, std::shared_ptr<std::atomic<int>> resets)
{
    if (!QSGRendererInterface::isApiRhiBased(window->rendererInterface()->graphicsApi()))
        return;
    window->scheduleRenderJob(QRunnable::create([window, resets] {
        QQuickWindowPrivate* d = QQuickWindowPrivate::get(window);
        if (!d->renderer)
            return;
        QSGRootNode* root = d->renderer->rootNode();
        QSGNode* content = QQuickItemPrivate::get(window->contentItem())->itemNode();
        if (root && content && content->parent() == root)
            root->removeChildNode(content);
        delete root;
        delete d->renderer;
        d->renderer = nullptr;
        ++*resets;
        qCDebug(lcMemory, "renderer released");
    }),
        QQuickWindow::BeforeSynchronizingStage);
}

} // namespace

IdleMemoryRelease::IdleMemoryRelease(QQuickWindow* window, int idleMs, std::function<void()> release,
    QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_release(std::move(release))
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(idleMs);
    connect(&m_idle, &QTimer::timeout, this, &IdleMemoryRelease::release);
    m_trim.setSingleShot(true);
    m_trim.setInterval(trimDelayMs);
    connect(&m_trim, &QTimer::timeout, this, [this] { giveBack("pause"); });
    m_afterScreen.setSingleShot(true);
    m_afterScreen.setInterval(afterScreenMs);
    connect(&m_afterScreen, &QTimer::timeout, this, [this] {
        ++m_screenTrims;
        giveBack("screen");
    });
    if (window) {
        window->installEventFilter(this);
        m_idle.start();
    }
}

bool IdleMemoryRelease::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        m_idle.start();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void IdleMemoryRelease::release()
{
    if (!m_window)
        return;
    ++m_releases;
    // The scene graph lets go of its caches and its renderer at its next synchronisation (on the
    // render thread); the allocator is trimmed a moment later, so what that frees is returned too.
    resetRenderer(m_window.data(), m_rendererResets);
    m_window->releaseResources();
    m_window->update();
    m_trim.start();
}

void IdleMemoryRelease::giveBack(const char* after)
{
    if (m_release)
        m_release();
    else
        trimInBackground(after);
}

void IdleMemoryRelease::screenClosed()
{
    if (!m_afterScreen.isActive())
        m_afterScreen.start();
}

void IdleMemoryRelease::tuneAllocator()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 2);
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
#endif
}

void IdleMemoryRelease::trimAllocator()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace morvi
