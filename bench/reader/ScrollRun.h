#pragma once

// The scroll both sides of the reader benchmark run: the reader in a process with the app's
// libraries, the anchor list in one that links only Qt. Qt and the C library alone, so that the
// anchor's process carries nothing of the app's.
//
// A frame's unshown share is how much of the viewport its pages leave without their picture: each
// row in view counts by the part of the viewport it covers, times what of its picture is missing
// (all of it without a picture, 1 - opacity while one fades in).

#include <QCoreApplication>
#include <QImage>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <malloc.h>
#include <map>
#include <vector>

namespace scrollbench {

constexpr int kTickMs = 16; // one input event per display frame
// A display's frame period: a wall-clock gap longer than two of them is a frame the eye misses.
constexpr double kFramePeriodMs = 1000.0 / 60;
// The phases' stops: a notched wheel to kNotchStop, a touchpad's wheel to kWheelStop, the arrow
// keys kBackPages back and down again, then a fling's pace to the end. Resident memory is read at
// each of kMemoryMarks the scroll passes on its way down, whichever phase passes it.
constexpr int kNotchStop = 12;
constexpr int kWheelStop = 40;
constexpr int kBackPages = 20;
constexpr int kMemoryMarks[] = { 10, 200, 300 };

// Waits in an event loop of its own, looking every 2 ms: spinning would take a core from the
// decoders and the stand-in, and only a running loop deletes what was handed to deleteLater().
inline bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    if (done())
        return true;
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    bool ok = false;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        ok = done();
        if (ok || timer.elapsed() > timeoutMs)
            loop.quit();
    });
    tick.start(2);
    loop.exec();
    return ok;
}

// Delivers input from inside the event loop, as a platform's input arrives. A view lets go of
// the rows it no longer shows with deleteLater(), and Qt frees those only in a loop shallower
// than the handler that let them go: input sent from this bench's own pacing code, outside any
// loop, would leave the rows it scrolled away alive until some later loop happened to free them.
inline void deliverInLoop(const std::function<void()>& deliver)
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        deliver();
        loop.quit();
    });
    loop.exec();
}

// Runs the event loop until `deadline` on `clock`, sleeping in between (no polling).
inline void runUntil(const QElapsedTimer& clock, qint64 deadline)
{
    const qint64 left = deadline - clock.elapsed();
    if (left <= 0) {
        QCoreApplication::processEvents();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(int(left), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

inline qint64 procStatusKb(const char* field)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

inline qint64 monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

inline qint64 threadCpuNs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

inline QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "?";
    return file.readAll().split(' ').mid(0, 3).join(' ');
}

// The value at fraction `p` of the sorted values (nearest rank); the median of an even count is
// the mean of the middle two.
inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    if (p == 0.5 && values.size() % 2 == 0)
        return (values[values.size() / 2 - 1] + values[values.size() / 2]) / 2;
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}


// What one view offers the scroll: which page is read, the rows in view and how much of each
// one's picture is on screen.
struct ViewUnderTest {
    QQuickItem* flickable = nullptr;
    std::function<int()> pageInView;
    std::function<int()> loadedPages;
    // Rows intersecting the viewport.
    std::function<std::vector<QQuickItem*>()> rowsInView;
    // 0 without a picture, 1 with one fully shown, between while it fades in.
    std::function<qreal(QQuickItem* row)> pictureOpacity;
    std::function<void()> onTick; // the anchor's paging
    // Moves the view by a touchpad's pixels itself, when its own wheel handling would not follow
    // them one to one: both views then move at the pace of the same inputs.
    std::function<void(qreal pixels)> scrollPixels;
    std::function<bool()> idle;   // nothing on its way for the rows in view
    // Pictures fetched from the network and decoded so far; -1 when not known.
    std::function<qint64()> fetches;
    std::function<qint64()> decodes;
};

inline bool intersectsViewport(QQuickItem* row, QQuickItem* viewport)
{
    const QRectF rect = row->mapRectToItem(viewport, QRectF(0, 0, row->width(), row->height()));
    return rect.bottom() > 0.5 && rect.top() < viewport->height() - 0.5 && rect.height() > 0;
}

// The share of the viewport's height the row covers, 0 to 1.
inline qreal viewportShare(QQuickItem* row, QQuickItem* viewport)
{
    const QRectF rect = row->mapRectToItem(viewport, QRectF(0, 0, row->width(), row->height()));
    const qreal height = viewport->height();
    if (height <= 0)
        return 0;
    return std::max<qreal>(0, std::min(rect.bottom(), height) - std::max<qreal>(rect.top(), 0)) / height;
}

// A pixel read-back of what the window showed: every kPixelEvery-th measured frame the scene it
// showed is drawn again into an image (its cost is the bench's, not the frame's) and read down two
// pixel columns just inside each row in view, where a page has only its paper and header band.
// A pixel row darker than kHalfShown counts as unshown (a row without its picture shows the black
// ground; one fading in is darker by what is still missing), so the pixels give the unshown share
// on their own; a pixel row darker than kSeam inside a row whose picture is fully shown is the
// ground showing between two pages: a seam. Over the whole page column (from the left edge of
// the rows in view to their right edge, the viewport's height) the read-back also counts the
// pixels that are plain black, the bare ground (kPlainBlack or darker, every fourth pixel either
// way): where a page is, a view means to show its picture, or a placeholder until it is there,
// never nothing.
constexpr int kPixelEvery = 6;
constexpr int kHalfShown = 88;
constexpr int kSeam = 110;
constexpr int kPlainBlack = 4;

inline int brightness(QRgb pixel)
{
    return std::max({ qRed(pixel), qGreen(pixel), qBlue(pixel) });
}

struct FrameStats {
    std::vector<double> cost;    // GUI-thread CPU ms from one swapped frame to the next
    // Wall ms from the tick an input was due (not when the thread got round to sending it) to the
    // frame that showed it: a thread that falls behind makes the wait longer, as the hand feels it.
    std::vector<double> latency;
    std::vector<double> gaps; // wall ms from one presented frame to the next, as the eye sees them
    // Of those frames, the ones a 60 Hz screen could show: offscreen nothing waits for the
    // screen, so a view may present two frames in one display period, and the screen shows one.
    qint64 displayed = 0;
    qint64 lateInputs = 0;    // inputs sent a tick or more after they were due
    qint64 skippedInputs = 0; // inputs never sent: the pace fell ten ticks behind and started again
    // How far the view went and how long it took: two views given the same inputs can still
    // move at different paces, and a slower one has an easier time showing its pictures.
    double travelled = 0;
    qint64 scrollMs = 0;
    qint64 frames = 0;
    qint64 blank = 0;      // a row in view without any picture
    qint64 fading = 0;     // a row in view with its picture fading in
    double unshown = 0;    // the frames' unshown shares added up
    qint64 unshown25 = 0;  // frames leaving a quarter of the viewport or more unshown
    qint64 pixelFrames = 0;    // frames read back
    double pixelUnshown = 0;   // their unshown shares by the pixels, added up
    double counterUnshown = 0; // the same frames' unshown shares by the counters, added up
    double pixelBlack = 0;     // their plain black shares of the page column, added up
    qint64 seams = 0;          // read-back frames with the ground between two pages
};

// Scrolls `view` in `window` through the whole episode of `longPages` pages (a notched mouse wheel
// over the first pages, a touchpad's wheel on to kWheelStop, keys back kBackPages pages and down
// again, a touchpad's wheel five times as fast to the end) and prints the figures as one
// "RESULT name=value ..." line; each phase, as it ends, is told on the error stream under `label`.
// Returns the process's exit code; a view that does not move under the wheel fails the run.
inline int scrollRun(QQuickWindow* window, ViewUnderTest& view, int longPages, qreal step, const QString& label)
{
    const bool heapReport = qEnvironmentVariableIsSet("MORVI_BENCH_HEAP");
    const bool unshownReport = qEnvironmentVariableIsSet("MORVI_BENCH_UNSHOWN");
    // MORVI_BENCH_FRAMES=path writes every measured frame (phase, the monotonic clock at the swap
    // before it and at its own swap in ns, its cost in ms) to path-<pid>, one file for each view's
    // process, to line a profile's samples up with the frames that cost most.
    const QString frameLogPath = qEnvironmentVariable("MORVI_BENCH_FRAMES");
    QByteArray frameLog;
    const char* phaseName = "";
    qint64 lastSwapAt = -1;
    qint64 lastPeriod = -1; // the display period of the last frame presented, counted or not
    QQuickItem* flickable = view.flickable;
    // The ground both views leave where a picture is missing, for the read-back.
    window->setColor(Qt::black);
    const auto shown = [&view](QQuickItem* row) { return view.pictureOpacity(row) > 0; };
    flickable->forceActiveFocus();
    // The scroll starts from a first screen fully shown: a page that arrives in view fades in, as
    // it should at the open, and that fade is the open's, not the scroll's.
    if (!waitFor([&] {
            const std::vector<QQuickItem*> rows = view.rowsInView();
            return !rows.empty() && std::all_of(rows.begin(), rows.end(), [&view](QQuickItem* row) { return view.pictureOpacity(row) >= 1; });
        }, 30'000)) {
        std::fprintf(stderr, "bench_reader: the first page never showed\n");
        return 1;
    }
    if (heapReport)
        std::fprintf(stderr, "first page shown: RSS %lld kB (peak so far %lld kB)\n", procStatusKb("VmRSS:"), procStatusKb("VmHWM:"));

    // ---- the frames ----
    QElapsedTimer clock;
    clock.start();
    FrameStats* stats = nullptr;
    qint64 bookkeepingNs = 0; // the bench's own work on the GUI thread, taken off the frame cost
    qint64 lastSwapCpu = -1;
    qint64 inputAt = -1;
    bool pendingBlank = false;
    bool pendingFading = false;
    double pendingUnshown = 0;
    bool grabbing = false;
    double grabCounterUnshown = 0;
    std::vector<std::pair<QRectF, qreal>> grabRows; // scene rect and picture opacity, at the read-back's sync
    qint64 framesSinceGrab = 0;
    bool skipLatency = false;
    bool skipGap = false;
    bool seamReported = false;
    QObject::connect(window, &QQuickWindow::beforeSynchronizing, window, [&] {
        if (grabbing) {
            // The read-back draws the scene as it stands: what the counters say of that same scene.
            grabCounterUnshown = 0;
            grabRows.clear();
            for (QQuickItem* row : view.rowsInView()) {
                const qreal opacity = std::clamp<qreal>(view.pictureOpacity(row), 0, 1);
                grabCounterUnshown += viewportShare(row, view.flickable) * (1 - opacity);
                grabRows.emplace_back(row->mapRectToScene(QRectF(0, 0, row->width(), row->height())), opacity);
            }
            grabCounterUnshown = std::min(1.0, grabCounterUnshown);
            return;
        }
        const qint64 start = threadCpuNs();
        pendingBlank = false;
        pendingFading = false;
        pendingUnshown = 0;
        for (QQuickItem* row : view.rowsInView()) {
            const qreal opacity = std::clamp<qreal>(view.pictureOpacity(row), 0, 1);
            if (opacity <= 0)
                pendingBlank = true;
            else if (opacity < 1)
                pendingFading = true;
            pendingUnshown += viewportShare(row, view.flickable) * (1 - opacity);
        }
        pendingUnshown = std::min(1.0, pendingUnshown);
        // MORVI_BENCH_UNSHOWN lists every measured frame that leaves part of the view unshown,
        // with the page in view and each row's picture opacity, to find where they come from.
        if (unshownReport && stats && pendingUnshown > 0) {
            std::fprintf(stderr, "unshown %.4f at page %d:", pendingUnshown, view.pageInView());
            for (QQuickItem* row : view.rowsInView())
                std::fprintf(stderr, " %.2f@%.2f", view.pictureOpacity(row), viewportShare(row, view.flickable));
            std::fprintf(stderr, "\n");
        }
        bookkeepingNs += threadCpuNs() - start;
    }, Qt::DirectConnection);
    // Reads back the scene the last frame showed, into `into`.
    const auto readBack = [&](FrameStats* into) {
        const qint64 start = threadCpuNs();
        const qint64 startedAt = monotonicNs();
        grabbing = true;
        QImage frame = window->grabWindow();
        grabbing = false;
        if (!frame.isNull() && into) {
            const qreal ratio = frame.devicePixelRatio();
            const QRectF viewport = view.flickable->mapRectToScene(QRectF(0, 0, view.flickable->width(), view.flickable->height()));
            const int viewTop = int(std::ceil(viewport.top() * ratio));
            const int viewBottom = std::min(int(std::floor(viewport.bottom() * ratio)), frame.height());
            qint64 unshownRows = 0;
            bool seam = false;
            for (const auto& [rect, opacity] : grabRows) {
                const int top = std::max(viewTop, int(std::ceil(rect.top() * ratio)));
                const int bottom = std::min(viewBottom, int(std::floor(rect.bottom() * ratio)));
                const int left = std::clamp(int(std::ceil(rect.left() * ratio)) + 3, 0, frame.width() - 1);
                const int right = std::clamp(int(std::floor(rect.right() * ratio)) - 4, 0, frame.width() - 1);
                for (int y = top; y < bottom; ++y) {
                    const int shown = std::min(brightness(frame.pixel(left, y)), brightness(frame.pixel(right, y)));
                    unshownRows += shown < kHalfShown ? 1 : 0;
                    if (opacity >= 1 && shown < kSeam && !seam) {
                        seam = true;
                        if (!seamReported) {
                            seamReported = true;
                            std::fprintf(stderr, "scroll bench: a seam at pixel row %d of a row at %.2f–%.2f (ratio %.2f)\n", y,
                                rect.top(), rect.bottom(), ratio);
                        }
                    }
                }
            }
            // The page column: the rows' horizontal span, or the whole viewport with no row in it.
            qreal columnLeft = viewport.left();
            qreal columnRight = viewport.right();
            if (!grabRows.empty()) {
                columnLeft = viewport.right();
                columnRight = viewport.left();
                for (const auto& [rect, opacity] : grabRows) {
                    columnLeft = std::min(columnLeft, rect.left());
                    columnRight = std::max(columnRight, rect.right());
                }
            }
            const int blackLeft = std::clamp(int(std::ceil(columnLeft * ratio)) + 3, 0, frame.width());
            const int blackRight = std::clamp(int(std::floor(columnRight * ratio)) - 3, 0, frame.width());
            qint64 black = 0;
            qint64 read = 0;
            for (int y = std::max(viewTop, 0); y < viewBottom; y += 4) {
                for (int x = blackLeft; x < blackRight; x += 4) {
                    ++read;
                    black += brightness(frame.pixel(x, y)) <= kPlainBlack ? 1 : 0;
                }
            }
            ++into->pixelFrames;
            into->pixelBlack += read > 0 ? double(black) / double(read) : 0;
            into->pixelUnshown += std::min(1.0, double(unshownRows) / std::max(1, viewBottom - viewTop));
            into->counterUnshown += grabCounterUnshown;
            into->seams += seam ? 1 : 0;
        }
        // Let go of before the read-back's time is taken: giving a window's worth of pixels back
        // (a mapping of its own under the app's allocator setting) is the read-back's cost, not
        // the next frame's.
        frame = QImage();
        bookkeepingNs += threadCpuNs() - start;
        if (!frameLogPath.isEmpty())
            frameLog += "readback " + QByteArray::number(startedAt) + ' ' + QByteArray::number(monotonicNs()) + " 0\n";
        skipLatency = true; // the next input waited for this
        skipGap = true;     // and the frame after it: the read-back is the bench's, not the view's
    };
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (grabbing)
            return;
        const qint64 cpu = threadCpuNs();
        if (stats && lastSwapCpu >= 0 && ++framesSinceGrab >= kPixelEvery) {
            framesSinceGrab = 0;
            FrameStats* into = stats;
            QTimer::singleShot(0, window, [&readBack, into] { readBack(into); });
        }
        const qint64 swapAt = monotonicNs();
        if (stats && lastSwapCpu >= 0 && !frameLogPath.isEmpty())
            frameLog += QByteArray(phaseName) + ' ' + QByteArray::number(lastSwapAt) + ' ' + QByteArray::number(swapAt) + ' '
                + QByteArray::number(double(cpu - lastSwapCpu - bookkeepingNs) / 1e6, 'f', 3) + '\n';
        const auto period = qint64(double(swapAt) / (kFramePeriodMs * 1e6));
        if (stats && lastSwapCpu >= 0 && !skipGap) {
            stats->gaps.push_back(double(swapAt - lastSwapAt) / 1e6);
            stats->displayed += period != lastPeriod ? 1 : 0;
        }
        lastPeriod = period;
        skipGap = false;
        lastSwapAt = swapAt;
        if (stats && lastSwapCpu >= 0) {
            stats->cost.push_back(double(cpu - lastSwapCpu - bookkeepingNs) / 1e6);
            ++stats->frames;
            stats->blank += pendingBlank ? 1 : 0;
            stats->fading += pendingFading ? 1 : 0;
            stats->unshown += pendingUnshown;
            stats->unshown25 += pendingUnshown >= 0.25 ? 1 : 0;
            if (inputAt >= 0 && !skipLatency)
                stats->latency.push_back(double(clock.nsecsElapsed() - inputAt) / 1e6);
            if (inputAt >= 0)
                skipLatency = false;
        }
        inputAt = -1;
        lastSwapCpu = threadCpuNs();
        bookkeepingNs = 0;
    });

    const auto centre = [&] { return QPointF(flickable->width() / 2, flickable->height() / 2); };
    const auto sendWheel = [&](qreal pixels, Qt::ScrollPhase phase) {
        // A touchpad's wheel events: pixel deltas, as fine as the scroll asks for.
        if (view.scrollPixels && phase == Qt::ScrollUpdate) {
            deliverInLoop([&] { view.scrollPixels(pixels); });
            return;
        }
        const QPointF at = flickable->mapToScene(centre());
        QWheelEvent event(at, window->mapToGlobal(at.toPoint()), QPoint(0, int(-pixels)), QPoint(0, int(-pixels)), Qt::NoButton,
            Qt::NoModifier, phase, false, Qt::MouseEventSynthesizedByApplication);
        deliverInLoop([&] { QCoreApplication::sendEvent(window, &event); });
    };
    const auto sendNotch = [&] {
        // An ordinary mouse wheel's notch: an angle of 120 eighths of a degree, no pixels, no
        // phase, stamped as a hand turns it (a view that measures a turn's speed by its time
        // stamp sees one a tick after the last).
        static ulong stamp = 0;
        stamp += kTickMs;
        const QPointF at = flickable->mapToScene(centre());
        QWheelEvent event(at, window->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        event.setTimestamp(stamp);
        deliverInLoop([&] { QCoreApplication::sendEvent(window, &event); });
    };
    const auto sendKey = [&](int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        deliverInLoop([&] {
            QCoreApplication::sendEvent(window, &press);
            QCoreApplication::sendEvent(window, &release);
        });
    };
    qint64 peakTo300 = 0;
    std::map<int, qint64> rssAt; // page → kB, measured once the view has settled there
    const auto settleAndMeasure = [&](int page) {
        stats = nullptr;
        waitFor([&] {
            const std::vector<QQuickItem*> rows = view.rowsInView();
            return view.idle() && std::all_of(rows.begin(), rows.end(), shown);
        }, 10'000);
        runUntil(clock, clock.elapsed() + 300);
        rssAt[page] = procStatusKb("VmRSS:");
        if (heapReport) {
            const struct mallinfo2 heap = mallinfo2();
            std::fprintf(stderr, "page %d: RSS %lld kB (peak so far %lld kB); malloc in use %zu kB, free in arenas %zu kB, mmapped %zu kB\n",
                page, rssAt[page], procStatusKb("VmHWM:"), heap.uordblks / 1024, heap.fordblks / 1024, heap.hblkhd / 1024);
            // Where the rest lies: resident kB by mapping (libraries, heap, anonymous).
            QFile maps(QStringLiteral("/proc/self/smaps"));
            if (maps.open(QIODevice::ReadOnly)) {
                std::map<QByteArray, qint64> byName;
                QByteArray name;
                for (const QByteArray& line : maps.readAll().split('\n')) {
                    const QList<QByteArray> fields = line.simplified().split(' ');
                    if (fields.size() >= 5 && fields[0].contains('-') && !fields[0].endsWith(':'))
                        name = fields.size() >= 6 ? fields[5].mid(fields[5].lastIndexOf('/') + 1) : QByteArray("[anonymous]");
                    else if (fields.size() >= 2 && fields[0] == "Rss:")
                        byName[name] += fields[1].toLongLong();
                }
                std::vector<std::pair<qint64, QByteArray>> sorted;
                for (const auto& [mapping, kb] : byName)
                    sorted.emplace_back(kb, mapping);
                std::sort(sorted.rbegin(), sorted.rend());
                // MORVI_BENCH_HEAP=all lists every mapping of 64 kB or more, to set two views side by side.
                const bool all = qgetenv("MORVI_BENCH_HEAP") == "all";
                for (size_t i = 0; i < sorted.size() && (all ? sorted[i].first >= 64 : i < 12); ++i)
                    std::fprintf(stderr, "   %8lld kB %s\n", sorted[i].first, sorted[i].second.constData());
            }
        }
    };
    // Scrolls until the page in view reaches `target`, one input event a tick.
    const auto scroll = [&](int target, FrameStats* into, const std::function<void()>& input,
                            const std::function<void()>& restart = {}) {
        // A phase starts from a view at rest: the wait from the last frame it drew while settling
        // to the first of the new scroll is no frame the eye misses, nor any frame's cost.
        if (stats != into)
            lastSwapCpu = -1;
        stats = into;
        qint64 due = clock.elapsed();
        qint64 stuckSince = -1;
        qreal lastY = flickable->property("contentY").toReal();
        qint64 pausedMs = 0;
        const qint64 startedAt = clock.elapsed();
        while (true) {
            const int page = view.pageInView();
            const bool down = target > page;
            if (page == target) {
                into->scrollMs += clock.elapsed() - startedAt - pausedMs;
                return true;
            }
            for (const int mark : kMemoryMarks) {
                if (down && page >= mark && !rssAt.count(mark)) {
                    const qint64 start = threadCpuNs();
                    if (mark == 300)
                        peakTo300 = procStatusKb("VmHWM:");
                    const qint64 pauseStart = clock.elapsed();
                    settleAndMeasure(mark);
                    pausedMs += clock.elapsed() - pauseStart;
                    stats = into;
                    bookkeepingNs += threadCpuNs() - start;
                    lastSwapCpu = -1; // the pause is no frame's cost
                    due = clock.elapsed();
                }
            }
            if (view.onTick)
                view.onTick();
            // An input is timed from its tick; the frame that shows it answers every input before it.
            if (inputAt < 0)
                inputAt = due * 1'000'000;
            if (clock.elapsed() >= due + kTickMs)
                ++into->lateInputs;
            input();
            const qreal y = flickable->property("contentY").toReal();
            into->travelled += std::abs(y - lastY);
            if (y == lastY) {
                // At the end of what is loaded: the next batch is on its way.
                if (stuckSince < 0)
                    stuckSince = clock.elapsed();
                if (clock.elapsed() - stuckSince > 15'000) {
                    std::fprintf(stderr, "bench_reader: the scroll stopped at page %d of %d loaded (at %.0f of %.0f)\n", page,
                        view.loadedPages(), y, flickable->property("contentHeight").toReal());
                    return false;
                }
                if (restart && (clock.elapsed() - stuckSince) % 500 < kTickMs)
                    restart(); // a new gesture: one that hit the end of the content is over
            } else {
                stuckSince = -1;
            }
            lastY = y;
            due += kTickMs;
            runUntil(clock, due);
            if (clock.elapsed() > due + 10 * kTickMs) {
                // Far behind: the pace restarts rather than bursting, and the inputs it leaves out
                // are counted; the first of them still times the next frame.
                into->skippedInputs += (clock.elapsed() - due) / kTickMs;
                due = clock.elapsed();
            }
        }
    };

    FrameStats notchStats;
    FrameStats wheelStats;
    FrameStats keyStats;
    FrameStats fastStats;
    // Each phase, as it ends, on the error stream: where a slow run stands.
    const auto told = [&](const char* phase, int from, const FrameStats& s, qint64 startedAt) {
        std::fprintf(stderr, "bench_reader: %s %-5s pages %d → %d, %lld frames in %.1f s\n", qPrintable(label), phase, from,
            view.pageInView(), s.frames, double(clock.elapsed() - startedAt) / 1000);
    };

    // A notched wheel first: every notch must move the view. Ten notches that leave it where it
    // was fail the run at once (the scroll below waits for batches, far longer).
    qint64 phaseStart = clock.elapsed();
    int phaseFrom = view.pageInView();
    phaseName = "notch";
    {
        const qreal before = flickable->property("contentY").toReal();
        stats = &notchStats;
        for (int notch = 0; notch < 10; ++notch) {
            sendNotch();
            runUntil(clock, clock.elapsed() + kTickMs);
        }
        waitFor([&] { return flickable->property("contentY").toReal() != before; }, 2'000);
        if (flickable->property("contentY").toReal() == before) {
            std::fprintf(stderr, "bench_reader: ten notches of a mouse wheel left the view where it was\n");
            return 1;
        }
    }
    const int notchStop = std::min(kNotchStop, longPages - 1);
    if (view.pageInView() < notchStop && !scroll(notchStop, &notchStats, sendNotch))
        return 1;
    told("notch", phaseFrom, notchStats, phaseStart);

    phaseStart = clock.elapsed();
    phaseFrom = view.pageInView();
    phaseName = "wheel";
    sendWheel(0, Qt::ScrollBegin);
    // Far enough for the keys to go back kBackPages and for a fling after them.
    const int wheelStop = std::min(std::max(kWheelStop, notchStop + kBackPages), longPages - 1);
    const auto newGesture = [&] {
        sendWheel(0, Qt::ScrollEnd);
        sendWheel(0, Qt::ScrollBegin);
    };
    if (!scroll(wheelStop, &wheelStats, [&] { sendWheel(step, Qt::ScrollUpdate); }, newGesture))
        return 1;
    sendWheel(0, Qt::ScrollEnd);
    settleAndMeasure(wheelStop);
    told("wheel", phaseFrom, wheelStats, phaseStart);

    // Back and forth with the arrow keys: what comes back from memory, what is decoded again and
    // what is fetched again.
    phaseStart = clock.elapsed();
    phaseFrom = view.pageInView();
    const qint64 fetchesBefore = view.fetches ? view.fetches() : -1;
    const qint64 decodesBefore = view.decodes ? view.decodes() : -1;
    const int back = std::max(0, wheelStop - kBackPages);
    phaseName = "keys";
    if (!scroll(back, &keyStats, [&] { sendKey(Qt::Key_Up); }) || !scroll(wheelStop, &keyStats, [&] { sendKey(Qt::Key_Down); }))
        return 1;
    settleAndMeasure(wheelStop);
    const qint64 refetches = fetchesBefore < 0 ? -1 : view.fetches() - fetchesBefore;
    const qint64 redecodes = decodesBefore < 0 ? -1 : view.decodes() - decodesBefore;
    told("keys", phaseFrom, keyStats, phaseStart);

    // The rest of the episode, five times as fast: a fling's pace, frames and memory alike.
    phaseStart = clock.elapsed();
    phaseFrom = view.pageInView();
    phaseName = "fast";
    sendWheel(0, Qt::ScrollBegin);
    if (!scroll(longPages - 1, &fastStats, [&] { sendWheel(step * 5, Qt::ScrollUpdate); }, newGesture))
        return 1;
    sendWheel(0, Qt::ScrollEnd);
    settleAndMeasure(longPages - 1);
    const qint64 peak = procStatusKb("VmHWM:");
    // A mark on the last page is read where the scroll stopped.
    for (const int mark : kMemoryMarks) {
        if (mark == longPages - 1)
            rssAt[mark] = rssAt[longPages - 1];
    }
    if (!rssAt.count(300) || longPages - 1 == 300)
        peakTo300 = peak;
    told("fast", phaseFrom, fastStats, phaseStart);
    if (!frameLogPath.isEmpty()) {
        QFile file(frameLogPath + QLatin1Char('-') + QString::number(QCoreApplication::applicationPid()));
        if (file.open(QIODevice::WriteOnly))
            file.write(frameLog);
    }

    const auto frames = [](const char* name, const FrameStats& s) {
        std::printf(" %s_frames=%lld %s_blank=%lld %s_fading=%lld %s_unshown=%.3f %s_unshown25=%lld %s_cost50=%.3f %s_cost99=%.3f "
                    "%s_costmax=%.3f %s_lat50=%.2f %s_lat99=%.2f",
            name, s.frames, name, s.blank, name, s.fading, name, s.frames > 0 ? 100 * s.unshown / double(s.frames) : 0.0, name,
            s.unshown25, name, percentile(s.cost, 0.5), name, percentile(s.cost, 0.99), name, percentile(s.cost, 1.0), name,
            percentile(s.latency, 0.5), name, percentile(s.latency, 0.99));
        // What the eye sees: frames a second a 60 Hz screen shows over the phase's frames, the gaps
        // between them, and the share of gaps longer than two frame periods (a frame missed).
        double gapTotal = 0;
        qint64 slow = 0;
        for (const double gap : s.gaps) {
            gapTotal += gap;
            slow += gap > 2 * kFramePeriodMs ? 1 : 0;
        }
        std::printf(" %s_pace=%.0f", name, s.scrollMs > 0 ? 1000 * s.travelled / double(s.scrollMs) : 0.0);
        std::printf(" %s_fps=%.2f %s_gap50=%.2f %s_gap99=%.2f %s_gapmax=%.1f %s_slow=%.3f %s_slowcount=%lld %s_late=%lld %s_skipped=%lld",
            name, gapTotal > 0 ? 1000 * double(s.displayed) / gapTotal : 0.0, name, percentile(s.gaps, 0.5), name,
            percentile(s.gaps, 0.99), name, percentile(s.gaps, 1.0), name,
            s.gaps.empty() ? 0.0 : 100 * double(slow) / double(s.gaps.size()), name, slow, name, s.lateInputs, name, s.skippedInputs);
        const double read = double(std::max<qint64>(1, s.pixelFrames));
        std::printf(" %s_pxframes=%lld %s_pxunshown=%.3f %s_pxcounted=%.3f %s_seams=%lld %s_pxblack=%.3f", name, s.pixelFrames, name,
            100 * s.pixelUnshown / read, name, 100 * s.counterUnshown / read, name, s.seams, name, 100 * s.pixelBlack / read);
    };
    std::printf("RESULT rss10=%lld rss200=%lld rss300=%lld rss999=%lld peak300=%lld peak=%lld refetches=%lld redecodes=%lld", rssAt[10],
        rssAt[200], rssAt[300], rssAt[longPages - 1], peakTo300, peak, refetches, redecodes);
    frames("notch", notchStats);
    frames("wheel", wheelStats);
    frames("keys", keyStats);
    frames("fast", fastStats);
    std::printf("\n");
    return 0;
}

} // namespace scrollbench
