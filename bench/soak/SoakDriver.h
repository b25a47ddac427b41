#pragma once

#include <QStringList>

#include <functional>

class QQuickWindow;

namespace morvi::bench {

// Bench builds only (MORVI_BUILD_BENCH): drives the app's own window through a reader's loop with
// synthesised mouse, wheel and key events, and prints the resident size after each loop. Started
// by `morvi-comic-soak [options]`; the app quits when the run ends (exit 1 when it got stuck).
// Options: --soak-loops N, --soak-idle-every N, --soak-idle-seconds S, --soak-user NAME:PASSWORD,
// --soak-maximised (the window as large as the screen). `pauseGiveBacks` is the app's own count of
// pauses that gave memory back; each loop's line says how many it added.
void startSoak(QQuickWindow* window, const QStringList& arguments, std::function<int()> pauseGiveBacks);

} // namespace morvi::bench
