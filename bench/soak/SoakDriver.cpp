#include "bench/soak/SoakDriver.h"

#include "MorviUI/ImageLoader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

namespace morvi::bench {
namespace {

struct Options {
    int loops = 100;
    int idleEvery = 25;
    int idleSeconds = 40;
    QString user = QStringLiteral("demo");
    QString password = QStringLiteral("demo-password");
    bool exitHard = false;
    // The window as large as the screen allows (a desktop reader's maximised window).
    bool maximised = false;
};

Options parse(const QStringList& arguments)
{
    Options options;
    options.exitHard = arguments.contains(QStringLiteral("--soak-exit-hard"));
    options.maximised = arguments.contains(QStringLiteral("--soak-maximised"));
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        const QString& name = arguments.at(i);
        const QString& value = arguments.at(i + 1);
        if (name == QStringLiteral("--soak-loops"))
            options.loops = value.toInt();
        else if (name == QStringLiteral("--soak-idle-every"))
            options.idleEvery = value.toInt();
        else if (name == QStringLiteral("--soak-idle-seconds"))
            options.idleSeconds = value.toInt();
        else if (name == QStringLiteral("--soak-user")) {
            options.user = value.section(QLatin1Char(':'), 0, 0);
            options.password = value.section(QLatin1Char(':'), 1);
        }
    }
    return options;
}

// Resident size and what the allocator holds, in MB.
struct Memory {
    double rss = 0, anon = 0, file = 0, heapUsed = 0, heapFree = 0;
};

Memory memoryNow()
{
    Memory m;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            const auto kb = [&line] { return line.simplified().split(' ').value(1).toDouble() / 1024.0; };
            if (line.startsWith("VmRSS:"))
                m.rss = kb();
            else if (line.startsWith("RssAnon:"))
                m.anon = kb();
            else if (line.startsWith("RssFile:"))
                m.file = kb();
        }
    }
    const struct mallinfo2 info = mallinfo2();
    m.heapUsed = double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
    m.heapFree = double(info.fordblks) / (1024.0 * 1024.0);
    return m;
}

// Where the allocator's memory is, per arena: what each holds from the system and how much of that
// is free (malloc_info), and what is resident in the main heap, in the threads' arena heaps and in
// the other anonymous mappings (the blocks mapped on their own, the renderer's buffers, stacks).
// Freed memory that an arena keeps shows as free there; memory still in use as held minus free.
struct Arena {
    int nr = 0;
    double held = 0, free = 0;
};

struct Arenas {
    QList<Arena> arenas;
    double mapped = 0; // blocks with mappings of their own
    double brkResident = 0, heapsResident = 0, otherAnonResident = 0;
    int threads = 0;
};

double attribute(const QByteArray& line, const char* name)
{
    const QByteArray key = QByteArray(name) + "=\"";
    const qsizetype at = line.indexOf(key);
    if (at < 0)
        return 0;
    const qsizetype from = at + key.size();
    return line.mid(from, line.indexOf('"', from) - from).toDouble();
}

Arenas arenasNow()
{
    Arenas result;
    char* text = nullptr;
    size_t size = 0;
    if (FILE* out = open_memstream(&text, &size)) {
        malloc_info(0, out);
        std::fclose(out);
        Arena* current = nullptr;
        for (const QByteArray& raw : QByteArray(text, qsizetype(size)).split('\n')) {
            const QByteArray line = raw.trimmed();
            constexpr double mb = 1024.0 * 1024.0;
            if (line.startsWith("<heap nr=")) {
                result.arenas.append(Arena { int(attribute(line, "nr")) });
                current = &result.arenas.last();
            } else if (line.startsWith("</heap>")) {
                current = nullptr;
            } else if (current && line.startsWith("<total type=\"fast\"")) {
                current->free += attribute(line, "size") / mb;
            } else if (current && line.startsWith("<total type=\"rest\"")) {
                current->free += attribute(line, "size") / mb;
            } else if (current && line.startsWith("<system type=\"current\"")) {
                current->held = attribute(line, "size") / mb;
            } else if (!current && line.startsWith("<total type=\"mmap\"")) {
                result.mapped = attribute(line, "size") / mb;
            }
        }
    }
    std::free(text);

    // A thread's arena lives in heaps of 64 MB reserved at 64 MB boundaries, the part in use
    // readable, the rest not.
    constexpr quint64 arenaHeap = quint64(64) << 20;
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (smaps.open(QIODevice::ReadOnly)) {
        double* into = nullptr;
        for (const QByteArray& line : smaps.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            // A mapping's header ("start-end perms offset device inode [name]"), or one of its fields.
            const QByteArray first = line.left(line.indexOf(' '));
            if (!first.endsWith(':') && first.contains('-')) {
                const QList<QByteArray> fields = line.simplified().split(' ');
                const quint64 start = fields.value(0).split('-').value(0).toULongLong(nullptr, 16);
                const bool anonymous = fields.value(4) == "0";
                const QByteArray name = fields.value(5);
                if (name == "[heap]")
                    into = &result.brkResident;
                else if (anonymous && name.isEmpty())
                    into = start % arenaHeap == 0 && fields.value(1).startsWith("rw") ? &result.heapsResident
                                                                                        : &result.otherAnonResident;
                else
                    into = nullptr;
            } else if (into && line.startsWith("Rss:")) {
                *into += line.simplified().split(' ').value(1).toDouble() / 1024.0;
            }
        }
    }
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Threads:"))
                result.threads = line.simplified().split(' ').value(1).toInt();
        }
    }
    return result;
}

QString describe(const Arenas& a)
{
    double threadHeld = 0, threadFree = 0;
    for (const Arena& arena : a.arenas) {
        if (arena.nr != 0) {
            threadHeld += arena.held;
            threadFree += arena.free;
        }
    }
    const Arena main = a.arenas.value(0);
    return QStringLiteral("threads=%1 arenas=%2 main_arena_mb=%3/%4 thread_arenas_mb=%5/%6 mapped_blocks_mb=%7 "
                          "rss_brk_mb=%8 rss_arena_heaps_mb=%9 rss_other_anon_mb=%10")
        .arg(a.threads).arg(a.arenas.size()).arg(main.held, 0, 'f', 1).arg(main.free, 0, 'f', 1)
        .arg(threadHeld, 0, 'f', 1).arg(threadFree, 0, 'f', 1).arg(a.mapped, 0, 'f', 1)
        .arg(a.brkResident, 0, 'f', 1).arg(a.heapsResident, 0, 'f', 1).arg(a.otherAnonResident, 0, 'f', 1);
}

// Each arena on its own (held/free MB), largest first.
QString eachArena(const Arenas& a)
{
    QList<Arena> sorted = a.arenas;
    std::sort(sorted.begin(), sorted.end(), [](const Arena& l, const Arena& r) { return l.held > r.held; });
    QStringList parts;
    for (const Arena& arena : sorted)
        parts.append(QStringLiteral("#%1=%2/%3").arg(arena.nr).arg(arena.held, 0, 'f', 1).arg(arena.free, 0, 'f', 1));
    return parts.join(QLatin1Char(' '));
}

QString describe(const Memory& m)
{
    return QStringLiteral("rss_mb=%1 anon_mb=%2 file_mb=%3 heap_used_mb=%4 heap_free_mb=%5")
        .arg(m.rss, 0, 'f', 1).arg(m.anon, 0, 'f', 1).arg(m.file, 0, 'f', 1)
        .arg(m.heapUsed, 0, 'f', 1).arg(m.heapFree, 0, 'f', 1);
}

// What the picture caches hold (their own counts) and the machine's load, beside each figure.
QString caches()
{
    ImageLoader* loader = ImageLoader::shared();
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    const QByteArray load = loadavg.open(QIODevice::ReadOnly) ? loadavg.readAll().split(' ').value(0) : QByteArray("?");
    return QStringLiteral("pictures_mb=%1 pages_mb=%2 decodes=%3 load=%4")
        .arg(double(loader->memoryCacheCost()) / (1024.0 * 1024.0), 0, 'f', 1)
        .arg(double(loader->pageMemoryCacheCost()) / (1024.0 * 1024.0), 0, 'f', 1)
        .arg(loader->decodesStarted()).arg(QString::fromLatin1(load));
}

// The peak resident size since the last reset: the kernel's high-water mark, which writing 5 to
// clear_refs brings down to the size now. In MB; 0 when the kernel does not say.
double peakSinceReset()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return line.simplified().split(' ').value(1).toDouble() / 1024.0;
        }
    }
    return 0;
}

void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

void say(const QString& line)
{
    std::fprintf(stdout, "soak %s\n", qPrintable(line));
    std::fflush(stdout);
}

QCoro::Task<> pause(int ms)
{
    const std::chrono::milliseconds duration(ms);
    co_await QCoro::sleepFor(duration);
}

// Thrown when a step cannot go on; the loop says which and starts over from the home screen.
struct Stuck {
    QString what;
};

class Driver
{
public:
    Driver(QQuickWindow* window, Options options, std::function<int()> giveBacks)
        : m_window(window)
        , m_options(std::move(options))
        , m_giveBacks(std::move(giveBacks))
    {
        m_clock.start();
        // The longest the GUI thread went without running its timers, per loop: what a user
        // would feel as a stall, the driver's own walks of the item tree included.
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(10);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            const qint64 now = m_clock.elapsed();
            if (m_lastTick >= 0)
                m_longestGap = std::max(m_longestGap, now - m_lastTick - 10);
            m_lastTick = now;
        });
        m_tick.start();
    }

    QCoro::Task<> run();

private:
    QQuickItem* root() const { return m_window ? m_window->contentItem() : nullptr; }

    // Items in the window's tree, shown or not: a screen or popup that outlives its closing stays
    // counted here, which the memory figures alone would not tell apart from a cache.
    static int itemCount(const QQuickItem* item)
    {
        if (!item)
            return 0;
        int count = 1;
        for (const QQuickItem* child : item->childItems())
            count += itemCount(child);
        return count;
    }

    // Whether the item and all its ancestors are shown (visible and not transparent).
    static bool shown(const QQuickItem* item)
    {
        for (const QQuickItem* at = item; at; at = at->parentItem()) {
            if (!at->isVisible() || at->opacity() <= 0.01)
                return false;
        }
        return true;
    }

    QRectF sceneRect(const QQuickItem* item) const
    {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    }

    // The area of the window where the item can be seen: inside the window and every clipping
    // ancestor.
    QRectF visibleRect(const QQuickItem* item) const
    {
        QRectF area = sceneRect(item).intersected(QRectF(0, 0, m_window->width(), m_window->height()));
        for (const QQuickItem* at = item->parentItem(); at; at = at->parentItem()) {
            if (at->clip())
                area = area.intersected(sceneRect(at));
        }
        return area;
    }

    bool onScreen(const QQuickItem* item) const
    {
        const QRectF area = visibleRect(item);
        return shown(item) && area.width() >= 4 && area.height() >= 4;
    }

    // Every shown item below `under` (the window when null) whose objectName is `name` (or starts
    // with it when `prefix`), in paint order.
    QList<QQuickItem*> findAll(const QString& name, QQuickItem* under = nullptr, bool prefix = false) const
    {
        QList<QQuickItem*> found;
        const std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (!item->isVisible() || item->opacity() <= 0.01)
                return;
            const QString own = item->objectName();
            if (prefix ? own.startsWith(name) : own == name)
                found.append(item);
            for (QQuickItem* child : item->childItems())
                walk(child);
        };
        if (QQuickItem* start = under ? under : root())
            walk(start);
        return found;
    }

    // The topmost shown item of that name (the last in paint order), or null.
    QQuickItem* find(const QString& name, QQuickItem* under = nullptr) const
    {
        const QList<QQuickItem*> all = findAll(name, under);
        return all.isEmpty() ? nullptr : all.constLast();
    }

    // Names are plain C strings: a QString temporary in a coroutine call inside `co_await` is
    // destroyed twice by GCC 12.
    // Waits until an item of that name is on screen (or only shown, when `anywhere`: one further
    // down a scroll view).
    QCoro::Task<QQuickItem*> waitFor(const char* objectName, QQuickItem* under = nullptr, int timeoutMs = 15000,
        bool anywhere = false)
    {
        const QString name = QString::fromLatin1(objectName);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            if (QQuickItem* item = find(name, under); item && (anywhere || onScreen(item)))
                co_return item;
            co_await pause(50);
        }
        throw Stuck { QStringLiteral("%1 never appeared").arg(name) };
    }

    QCoro::Task<> waitGone(const char* objectName, int timeoutMs = 15000)
    {
        const QString name = QString::fromLatin1(objectName);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            if (!find(name))
                co_return;
            co_await pause(50);
        }
        throw Stuck { QStringLiteral("%1 never went away").arg(name) };
    }

    // The names of everything on screen, for a report when a step gets stuck.
    QStringList onScreenNames() const
    {
        QStringList names;
        for (QQuickItem* item : findAll(QString(), nullptr, true)) {
            if (!item->objectName().isEmpty() && onScreen(item))
                names.append(item->objectName());
        }
        return names;
    }

    // Waits while a navigation stack moves a page in or out: it takes no input meanwhile.
    QCoro::Task<> settle()
    {
        for (int i = 0; i < 100; ++i) {
            const QList<QQuickItem*> all = findAll(QString(), nullptr, true);
            if (std::none_of(all.cbegin(), all.cend(), [](QQuickItem* item) {
                    return item->inherits("QQuickStackView") && item->property("busy").toBool();
                }))
                break;
            co_await pause(50);
        }
        co_await pause(100);
    }

    QPoint centreOf(const QQuickItem* item) const { return visibleRect(item).center().toPoint(); }

    void click(QPoint at) { QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, at); }
    void click(const QQuickItem* item) { click(centreOf(item)); }

    void wheel(QPoint at, int angle)
    {
        QWheelEvent event(QPointF(at), m_window->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, angle), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        // Scroll views reckon speed from the events' times, as a real wheel's carry.
        event.setTimestamp(ulong(m_clock.elapsed()) + 1);
        QCoreApplication::sendEvent(m_window, &event);
    }

    void key(Qt::Key key) { QTest::keyClick(m_window, key); }
    void type(const QString& text)
    {
        for (const QChar c : text)
            QTest::keyClick(m_window, c.toLatin1());
    }

    static QQuickItem* flickableOf(QQuickItem* item)
    {
        for (QQuickItem* at = item->parentItem(); at; at = at->parentItem()) {
            if (at->inherits("QQuickFlickable"))
                return at;
        }
        return nullptr;
    }

    // A point of the scroll view's visible area where the wheel reaches it, not a scroll view
    // inside it (a sideways strip takes the wheel for itself).
    QPoint wheelPoint(QQuickItem* flickable) const
    {
        const QRectF view = visibleRect(flickable);
        QList<QRectF> inner;
        for (QQuickItem* item : findAll(QString(), flickable, true)) {
            if (item != flickable && item->inherits("QQuickFlickable") && onScreen(item))
                inner.append(visibleRect(item));
        }
        for (qreal y = view.center().y(), step = 0; step < view.height(); step += 16) {
            for (const qreal at : { y + step / 2, y - step / 2 }) {
                const QPointF point(view.center().x(), at);
                if (!view.contains(point))
                    continue;
                if (std::none_of(inner.cbegin(), inner.cend(), [&](const QRectF& r) { return r.contains(point); }))
                    return point.toPoint();
            }
        }
        return view.center().toPoint();
    }

    QString underPoint(QPoint point) const
    {
        QStringList chain;
        for (QQuickItem* item : findAll(QString(), nullptr, true)) {
            if (visibleRect(item).contains(point))
                chain.append(QString::fromLatin1(item->metaObject()->className()) + QLatin1Char('/') + item->objectName());
        }
        return QStringLiteral("(%1,%2) ").arg(point.x()).arg(point.y()) + chain.mid(chain.size() - 6).join(QLatin1Char(' '));
    }

    // Wheels the item's scroll view until the item is wholly on screen.
    QCoro::Task<> scrollTo(QQuickItem* item)
    {
        QPointer<QQuickItem> target(item);
        QQuickItem* flickable = flickableOf(item);
        if (!flickable)
            throw Stuck { QStringLiteral("%1 is in no scroll view").arg(item->objectName()) };
        for (int turn = 0; turn < 60 && target; ++turn) {
            const QRectF view = visibleRect(flickable);
            const QRectF own = sceneRect(target);
            if (own.top() >= view.top() && own.bottom() <= view.bottom() && onScreen(target))
                co_return;
            wheel(wheelPoint(flickable), own.top() < view.top() ? 240 : -240);
            co_await pause(60);
        }
        const QRectF own = target ? sceneRect(target) : QRectF();
        throw Stuck { QStringLiteral("could not scroll to %1 (at %2,%3 %4x%5; view %6 contentY %7)")
                          .arg(target ? target->objectName() : QString()).arg(own.x()).arg(own.y()).arg(own.width())
                          .arg(own.height()).arg(flickable->objectName()).arg(flickable->property("contentY").toReal()) + QStringLiteral(" under the wheel: %1").arg(underPoint(wheelPoint(flickable))) };
    }

    QCoro::Task<> open(const char* name)
    {
        const QString destination = QString::fromLatin1(name);
        co_await settle();
        const QString sidebar = QStringLiteral("sidebarRow_") + destination;
        const QString tab = QStringLiteral("tab_") + destination;
        QQuickItem* button = find(sidebar);
        if (!button || !onScreen(button))
            button = find(tab);
        if (!button || !onScreen(button))
            throw Stuck { QStringLiteral("no way to %1").arg(destination) };
        click(button);
        co_await pause(100);
    }

    QCoro::Task<> signIn();
    QCoro::Task<> readerLoop(int loop);
    QCoro::Task<> readPages(int pages);
    QCoro::Task<> toHome();

    QPointer<QQuickWindow> m_window;
    Options m_options;
    // The app's own count of pauses that gave memory back: what a loop or a pause adds to it.
    std::function<int()> m_giveBacks;
    int m_giveBacksSeen = 0;
    int giveBacksSinceLastAsked()
    {
        const int now = m_giveBacks ? m_giveBacks() : 0;
        return now - std::exchange(m_giveBacksSeen, now);
    }
    QElapsedTimer m_clock;
    QTimer m_tick;
    qint64 m_lastTick = -1;
    qint64 m_longestGap = 0;
    int m_pagesRead = 0;
};

QCoro::Task<> Driver::signIn()
{
    QQuickItem* user = co_await waitFor("usernameField", nullptr, 120000);
    click(user);
    type(m_options.user);
    QQuickItem* password = co_await waitFor("passwordField");
    click(password);
    type(m_options.password);
    QQuickItem* login = co_await waitFor("loginButton");
    click(login);
    QQuickItem* home = co_await waitFor("homeView", nullptr, 120000);
    co_await waitFor("forYouRail", home, 30000, true);
}

QCoro::Task<> Driver::toHome()
{
    // Whatever is open closes the way a user would leave it: Escape, then another destination and
    // home, which starts home's stack afresh.
    for (int i = 0; i < 3; ++i) {
        key(Qt::Key_Escape);
        co_await pause(300);
    }
    co_await open("library");
    co_await pause(500);
    co_await open("home");
    co_await waitFor("homeView");
}

QCoro::Task<> Driver::readPages(int pages)
{
    QQuickItem* reader = co_await waitFor("readerView");
    QPointer<QObject> model = reader->property("viewModel").value<QObject*>();
    QElapsedTimer clock;
    clock.start();
    while (model && model->property("isLoading").toBool() && clock.elapsed() < 15000)
        co_await pause(50);
    co_await pause(600); // the cover's opening
    int stalled = 0;
    int last = -1;
    qreal lastY = -1;
    bool leftEdge = false;
    bool flipped = false;
    for (int turn = 0; model && stalled < 4 && turn < 400; ++turn) {
        const int page = model->property("currentPageIndex").toInt();
        m_pagesRead = page + 1;
        if (page + 1 >= pages)
            break;
        QQuickItem* strip = find(QStringLiteral("verticalStrip"), reader);
        // A strip page can be several windows tall at a wide window's width: the strip moving
        // is progress even while the same page is current.
        const qreal y = strip ? strip->property("contentY").toReal() : -1;
        stalled = page == last && std::abs(y - lastY) < 1 ? stalled + 1 : 0;
        if (page != last)
            flipped = false;
        last = page;
        lastY = y;
        if (strip) {
            // A drag up the strip, as a finger or a held mouse button scrolls it.
            const QRectF area = visibleRect(strip);
            const QPoint from(int(area.center().x()), int(area.top() + area.height() * 0.85));
            QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, from);
            for (int step = 1; step <= 7; ++step)
                QTest::mouseMove(m_window, from - QPoint(0, int(area.height() * 0.1 * step)));
            QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, from - QPoint(0, int(area.height() * 0.7)));
            co_await pause(250);
        } else if (QQuickItem* pager = find(QStringLiteral("horizontalPager"), reader)) {
            // The outer quarters turn pages; which one goes forward depends on the direction.
            const QRectF area = visibleRect(pager);
            if (stalled >= 3) {
                if (flipped)
                    break; // neither edge turns: the last page
                flipped = true;
                leftEdge = !leftEdge;
                stalled = 0;
            }
            click(QPoint(int(area.left() + area.width() * (leftEdge ? 0.08 : 0.92)), int(area.center().y())));
            co_await pause(450);
        } else {
            co_await pause(100);
            ++stalled;
        }
    }
    const int pageCount = model ? model->property("pageCount").toInt() : -1;
    if (m_pagesRead < std::min(pages, pageCount)) {
        // Fewer pages than asked: say what the reader showed, so a short read is explained.
        say(QStringLiteral("reader stopped at page %1 of %2 (strip %3, pager %4, loading %5, error %6); on screen: %7")
                .arg(m_pagesRead).arg(pageCount)
                .arg(find(QStringLiteral("verticalStrip"), reader) ? 1 : 0)
                .arg(find(QStringLiteral("horizontalPager"), reader) ? 1 : 0)
                .arg(model ? model->property("isLoading").toBool() : false)
                .arg(model ? model->property("hasError").toBool() : false)
                .arg(onScreenNames().join(QLatin1Char(' '))));
    }
    // Out through the bars' back button: a tap shows them.
    QQuickItem* back = find(QStringLiteral("readerBackButton"), reader);
    if (!back || !onScreen(back)) {
        const QRectF area = visibleRect(reader);
        click(area.center().toPoint());
        co_await pause(700);
        back = find(QStringLiteral("readerBackButton"), reader);
    }
    if (back && onScreen(back))
        click(back);
    else
        key(Qt::Key_Escape);
    co_await waitGone("readerView");
}

QCoro::Task<> Driver::readerLoop(int loop)
{
    static const QStringList queries = { QStringLiteral("the"), QStringLiteral("love"), QStringLiteral("night"),
        QStringLiteral("a"), QStringLiteral("sky") };

    // A comic from home, a different one each loop.
    // Recommendations leave out what the user has read, so after a hundred or so loops the For
    // You rail is empty; the latest updates serve from then on.
    QQuickItem* home = co_await waitFor("homeView");
    QList<QQuickItem*> cards;
    for (const char* name : { "forYouRail", "latestUpdatesRail" }) {
        QQuickItem* rail = co_await waitFor(name, home, 15000, true);
        co_await scrollTo(rail);
        for (QQuickItem* card : findAll(QStringLiteral("card_"), rail, true)) {
            if (onScreen(card))
                cards.append(card);
        }
        if (!cards.isEmpty())
            break;
    }
    if (cards.isEmpty())
        throw Stuck { QStringLiteral("no comic on home") };
    click(cards.at(loop % cards.size()));

    // Its comments, and back.
    QQuickItem* detail = co_await waitFor("comicDetailView");
    co_await settle();
    co_await waitFor("readButton", detail);
    co_await pause(800);
    QQuickItem* comments = co_await waitFor("commentsHeader", detail, 15000, true);
    co_await scrollTo(comments);
    click(comments);
    QQuickItem* list = co_await waitFor("commentListView");
    co_await settle();
    co_await pause(1000);
    click(co_await waitFor("backButton", list));
    co_await waitGone("commentListView");

    // About twenty pages of an episode, then close the reader: every other loop the one the read
    // button opens, between them a later one from the list (their pages are others, with other
    // sizes, and the reader opens somewhere in the comic as readers do).
    detail = co_await waitFor("comicDetailView");
    co_await settle();
    QQuickItem* read = co_await waitFor("readButton", detail, 15000, true);
    co_await pause(300);
    co_await scrollTo(read);
    QQuickItem* episode = read;
    if (loop % 2 == 0) {
        // One of the episode cards in view (their strip scrolls sideways, which scrollTo() does
        // not do), not the first.
        QList<QQuickItem*> cards;
        for (QQuickItem* card : findAll(QStringLiteral("episodeCard_"), detail, true)) {
            if (onScreen(card) && visibleRect(card).size() == sceneRect(card).size())
                cards.append(card);
        }
        if (cards.size() > 1)
            episode = cards.at(1 + (loop / 2) % (cards.size() - 1));
        else if (!cards.isEmpty())
            episode = cards.first();
    }
    click(episode);
    co_await readPages(20);
    co_await pause(300);

    // Back home, then the rankings, the library and a search.
    detail = co_await waitFor("comicDetailView");
    co_await settle();
    click(co_await waitFor("backButton", detail));
    home = co_await waitFor("homeView");
    co_await settle();
    // Once the feed has been scrolled to the latest updates, the header with the shortcut is above
    // the view: find it anywhere, then scroll back up to it.
    QQuickItem* rankings = co_await waitFor("rankingsShortcut", home, 15000, true);
    co_await scrollTo(rankings);
    click(rankings);
    co_await waitFor("rankingRow_0");
    co_await pause(1200);

    co_await open("library");
    co_await waitFor("libraryView");
    co_await pause(1200);

    co_await open("search");
    QQuickItem* field = co_await waitFor("searchField");
    click(field);
    type(queries.at(loop % queries.size()));
    key(Qt::Key_Return);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000 && findAll(QStringLiteral("result_"), nullptr, true).isEmpty()) {
        if (QQuickItem* none = find(QStringLiteral("noResults")); none && onScreen(none))
            break;
        co_await pause(50);
    }
    co_await pause(1000);
    QQuickItem* cancel = find(QStringLiteral("searchCancel"));
    if (cancel && onScreen(cancel))
        click(cancel);
    co_await pause(200);

    co_await open("home");
    co_await waitFor("homeView");
    co_await settle();
    co_await pause(1000);
}

QCoro::Task<> Driver::run()
{
    try {
        co_await signIn();
    } catch (const Stuck& stuck) {
        say(QStringLiteral("error: signing in: ") + stuck.what);
        QCoreApplication::exit(1);
        co_return;
    }
    co_await pause(3000); // the home feed's pictures
    say(QStringLiteral("signed-in ") + describe(memoryNow()));
    giveBacksSinceLastAsked(); // the wait for home's pictures above is no loop's

    int failures = 0;
    QElapsedTimer clock;
    for (int loop = 1; loop <= m_options.loops && m_window; ++loop) {
        clock.start();
        // The loop's own peak: the figure after it is taken once a tab switch has trimmed the
        // allocator, and the peak within it is what the machine must have.
        resetPeak();
        bool failed = false;
        QString why;
        try {
            co_await readerLoop(loop);
        } catch (const Stuck& stuck) {
            failed = true;
            why = stuck.what;
        }
        if (failed) {
            say(QStringLiteral("loop %1 stuck: %2; back to home; on screen: %3").arg(loop).arg(why)
                    .arg(onScreenNames().join(QLatin1Char(' '))));
            if (++failures > 5) {
                say(QStringLiteral("error: stuck too often"));
                QCoreApplication::exit(1);
                co_return;
            }
            bool home = true;
            try {
                co_await toHome();
            } catch (const Stuck& stuck) {
                home = false;
                why = stuck.what;
            }
            if (!home) {
                say(QStringLiteral("error: cannot get back to home (%1); on screen: %2").arg(why)
                        .arg(onScreenNames().join(QLatin1Char(' '))));
                QCoreApplication::exit(1);
                co_return;
            }
        }
        say(QStringLiteral("loop %1 seconds=%2 pages=%3 %4 peak_mb=%5 gui_stall_ms=%6 items=%7 objects=%8 %9 pause_givebacks=%10")
                .arg(loop)
                .arg(double(clock.elapsed()) / 1000.0, 0, 'f', 1).arg(m_pagesRead).arg(describe(memoryNow()))
                .arg(peakSinceReset(), 0, 'f', 1)
                .arg(m_longestGap).arg(itemCount(root())).arg(m_window->findChildren<QObject*>().size())
                .arg(caches()).arg(giveBacksSinceLastAsked()));
        const Arenas arenas = arenasNow();
        say(QStringLiteral("allocator after loop %1 %2").arg(loop).arg(describe(arenas)));
        if (loop % 10 == 0)
            say(QStringLiteral("arenas after loop %1 (held/free MB): %2").arg(loop).arg(eachArena(arenas)));
        m_pagesRead = 0;
        m_longestGap = 0;
        if (m_options.idleEvery > 0 && loop % m_options.idleEvery == 0 && loop < m_options.loops) {
            co_await pause(m_options.idleSeconds * 1000);
            say(QStringLiteral("idle %1 s after loop %2 %3 %4 pause_givebacks=%5").arg(m_options.idleSeconds).arg(loop)
                    .arg(describe(memoryNow())).arg(caches()).arg(giveBacksSinceLastAsked()));
            say(QStringLiteral("allocator after the pause at loop %1 %2").arg(loop).arg(describe(arenasNow())));
        }
    }
    say(QStringLiteral("done"));
    if (m_options.exitHard)
        std::_Exit(0); // what is live now stays unfreed, for a heap profiler's view of it
    QCoreApplication::quit();
}

} // namespace

void startSoak(QQuickWindow* window, const QStringList& arguments, std::function<int()> pauseGiveBacks)
{
    const Options options = parse(arguments);
    if (options.maximised && window) {
        // Without a window manager (the soak's X server has none) a maximise request alone does
        // nothing: the window takes the screen's free area itself.
        window->showMaximized();
        if (window->screen())
            window->setGeometry(window->screen()->availableGeometry());
    }
    auto* driver = new Driver(window, options, std::move(pauseGiveBacks));
    QTimer::singleShot(0, window, [driver] { driver->run(); });
}

} // namespace morvi::bench
