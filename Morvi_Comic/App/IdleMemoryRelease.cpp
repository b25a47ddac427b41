#include "Morvi_Comic/App/IdleMemoryRelease.h"

#include "MorviUI/ImageDecoder.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <QThreadPool>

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
    m_busyRecheck.setSingleShot(true);
    m_busyRecheck.setInterval(busyRecheckMs);
    connect(&m_busyRecheck, &QTimer::timeout, this, &IdleMemoryRelease::release);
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
        m_busyRecheck.stop();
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
    // A screen still loading is no pause: its pictures and rows are about to arrive and be drawn,
    // and what the scene graph dropped now it would build again a moment later.
    if (m_busy && m_busy()) {
        m_busyRecheck.start();
        return;
    }
    ++m_releases;
    // The scene graph lets go of what it can rebuild at its next synchronisation (on the render
    // thread); the allocator is trimmed a moment later, so what that frees is returned too.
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

void IdleMemoryRelease::trimAllocator()
{
    releaseKeptDecodeMemory();
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace morvi
