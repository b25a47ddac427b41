#pragma once

// The jump both sides of the reader benchmark make: from the first page, straight into pages not
// loaded yet (End, and the slider let go three quarters of the way), timed from the input to the
// first frame in which every page in the viewport shows its picture. Qt and the C library alone,
// so that the anchor's process carries nothing of the app's.
//
// A jump is judged by two frames: the first whose pages in view all have their picture drawn
// ("painted", a picture still fading in counts), and the first whose pages all show it fully
// ("shown"). Between the input and "painted" the frames that show no picture at all in the
// viewport are counted too ("dark"): a reader sees those as a window gone black.

#include "ScrollRun.h"

#include <QElapsedTimer>
#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace scrollbench {

// The jumps, each from the first page of a view opened afresh.
enum class Jump { Slider, End };
constexpr Jump kJumps[] = { Jump::Slider, Jump::End };
inline const char* jumpName(Jump jump) { return jump == Jump::End ? "end" : "slider"; }
// Each jump is made in processes of their own (a stand-in of their own too): a reader opened
// again would start where the service says the last one read.
inline std::optional<Jump> jumpNamed(const QString& name)
{
    for (const Jump jump : kJumps)
        if (name == QLatin1String(jumpName(jump)))
            return jump;
    return std::nullopt;
}
// The slider's jump goes three quarters of the way into the episode.
inline int jumpTarget(Jump jump, int pages) { return jump == Jump::End ? pages - 1 : pages * 3 / 4 - 1; }

struct JumpView {
    QQuickWindow* window = nullptr;
    // The view stands at the jump's target page (no request of it still to come).
    std::function<bool(int target)> arrived;
    // The pages in the viewport now, and how much of each one's picture shows (0 to 1).
    std::function<std::vector<QQuickItem*>()> pagesInView;
    std::function<qreal(QQuickItem*)> pictureShown;
};

struct JumpTimes {
    qint64 painted = -1; // ms from the input
    qint64 shown = -1;
    int dark = 0;
    int frames = 0;
};

// Makes the jump by `input` and times it; nothing when the view does not get there in `timeoutMs`.
inline std::optional<JumpTimes> timeJump(JumpView& view, int target, const std::function<void()>& input, int timeoutMs)
{
    JumpTimes times;
    QElapsedTimer clock;
    // What the next frame shows is settled when the scene graph synchronises; it counts once swapped.
    bool allPainted = false;
    bool allShown = false;
    bool dark = false;
    const QMetaObject::Connection settled = QObject::connect(view.window, &QQuickWindow::beforeSynchronizing, view.window, [&] {
        const std::vector<QQuickItem*> pages = view.pagesInView();
        bool any = false;
        allPainted = !pages.empty();
        allShown = !pages.empty();
        for (QQuickItem* page : pages) {
            const qreal shown = view.pictureShown(page);
            any = any || shown > 0;
            allPainted = allPainted && shown > 0;
            allShown = allShown && shown >= 1;
        }
        const bool there = view.arrived(target);
        allPainted = allPainted && there;
        allShown = allShown && there;
        dark = !any;
    }, Qt::DirectConnection);
    const QMetaObject::Connection swapped = QObject::connect(view.window, &QQuickWindow::frameSwapped, view.window, [&] {
        if (!clock.isValid())
            return;
        ++times.frames;
        if (times.painted < 0 && dark)
            ++times.dark;
        if (times.painted < 0 && allPainted)
            times.painted = clock.elapsed();
        if (times.shown < 0 && allShown)
            times.shown = clock.elapsed();
    });
    clock.start();
    deliverInLoop(input);
    // A view can get there with no change left to draw (the last picture came before the view
    // stood still): the frame that shows it is asked for, once what it would show is all there.
    const bool done = waitFor([&] {
        if (times.shown < 0 && view.arrived(target)) {
            const std::vector<QQuickItem*> pages = view.pagesInView();
            if (!pages.empty() && std::all_of(pages.begin(), pages.end(), [&](QQuickItem* page) { return view.pictureShown(page) >= 1; }))
                view.window->update();
        }
        return times.shown >= 0;
    }, timeoutMs);
    QObject::disconnect(settled);
    QObject::disconnect(swapped);
    if (!done)
        return std::nullopt;
    return times;
}

// The "RESULT" fields of one jump: <name>_painted, <name>_shown, <name>_dark, <name>_frames.
inline QString jumpResult(Jump jump, const JumpTimes& times)
{
    const char* name = jumpName(jump);
    return QStringLiteral("%1_painted=%2 %1_shown=%3 %1_dark=%4 %1_frames=%5")
        .arg(QLatin1String(name))
        .arg(times.painted)
        .arg(times.shown)
        .arg(times.dark)
        .arg(times.frames);
}

} // namespace scrollbench
