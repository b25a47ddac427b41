#include "Morvi_Comic/App/IdleMemoryRelease.h"

#include <QEvent>
#include <QQuickWindow>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace morvi {

IdleMemoryRelease::IdleMemoryRelease(QQuickWindow* window, int idleMs, std::function<void()> release,
    QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_release(release ? std::move(release) : std::function<void()>(&IdleMemoryRelease::trimAllocator))
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(idleMs);
    connect(&m_idle, &QTimer::timeout, this, &IdleMemoryRelease::release);
    m_trim.setSingleShot(true);
    m_trim.setInterval(trimDelayMs);
    connect(&m_trim, &QTimer::timeout, this, [this] { m_release(); });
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
    // The scene graph lets go of its caches at its next synchronisation (on the render thread); the
    // allocator is trimmed a moment later, so what that frees is returned too.
    m_window->releaseResources();
    m_window->update();
    m_trim.start();
}

void IdleMemoryRelease::tuneAllocator()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 2);
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

void IdleMemoryRelease::trimAllocator()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace morvi
