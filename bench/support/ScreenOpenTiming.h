#pragma once

// The loop the screen benchmarks share: open a screen with every reply of the stand-in delayed,
// wait for the first frame drawn with its content, let what the open started settle, and report
// the median open against one delayed request alone. What a screen is and when it counts as
// shown are each bench's own.
//
//   bench::ScreenOpens opens { "home open -> every rail shown", service, window };
//   opens.roundTrip = [&] { (void)QCoro::waitFor(comics->getComic(id)); };
//   opens.open = [&](int round) { ...; return page; };       // null: could not be made
//   opens.shown = [&](QQuickItem* page) { return ...; };
//   opens.loaded = [&](QQuickItem* page) { return ...; };    // checked once drawn
//   return opens.run();

#include "bench/support/StandInTiming.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>

#include <cstdio>
#include <functional>
#include <vector>

namespace morvi::bench {

struct ScreenOpens {
    ScreenOpens(const char* what, StandInTiming& service, QQuickWindow& window)
        : what(what)
        , service(service)
        , window(window)
    {
    }

    const char* what;
    StandInTiming& service;
    QQuickWindow& window;
    int delayMs = 100;
    int rounds = 15;     // counted; a first round warms up and is not
    int roundTrips = 7;  // single delayed requests for the round trip
    int goalOverRoundTripMs = 60;
    std::function<void()> roundTrip;
    /// Builds the screen for this round (its view model first, as the app does); null on failure.
    std::function<QQuickItem*(int round)> open;
    std::function<bool(QQuickItem* screen)> shown;
    /// Whether the drawn screen has what the open was for.
    std::function<bool(QQuickItem* screen)> loaded;
    /// Optional: called once the screen is drawn, with the time it took.
    std::function<void(QQuickItem* screen, double ms)> drawn;

    /// 0 when the open is within the goal over one round trip, 2 when not, 1 on failure.
    int run()
    {
        std::vector<double> single;
        for (int i = 0; i < roundTrips; ++i) {
            service.delayEveryReply(delayMs);
            QElapsedTimer timer;
            timer.start();
            roundTrip();
            single.push_back(double(timer.nsecsElapsed()) / 1e6);
            service.clearDelays();
        }

        std::vector<double> opens;
        std::vector<double> requests;
        for (int round = 0; round <= rounds; ++round) {
            // Every reply of the open waits, however many the screen sends (pictures included).
            service.delayEveryReply(delayMs);
            const qint64 servedBefore = service.requestsServed();
            QElapsedTimer timer;
            timer.start();
            QQuickItem* screen = open(round);
            if (!screen)
                return 1;
            screen->setParentItem(window.contentItem());
            screen->setSize(window.size());

            // Shown = the first frame drawn after the content is there.
            bool isDrawn = false;
            const auto connection = QObject::connect(&window, &QQuickWindow::afterRendering, [&] {
                if (shown(screen))
                    isDrawn = true;
            });
            while (!isDrawn) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                window.update();
                if (timer.elapsed() > 10000) {
                    std::fprintf(stderr, "%s: never shown\n", what);
                    return 1;
                }
            }
            const double elapsed = double(timer.nsecsElapsed()) / 1e6;
            QObject::disconnect(connection);
            if (drawn)
                drawn(screen, elapsed);
            if (!loaded(screen)) {
                std::fprintf(stderr, "%s: shown without its content\n", what);
                return 1;
            }
            // Let the pictures that started loading finish or be dropped before the next round.
            QElapsedTimer settle;
            settle.start();
            while (settle.elapsed() < 300)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (round > 0) {
                opens.push_back(elapsed);
                requests.push_back(double(service.requestsServed() - servedBefore));
            }
            delete screen;
            service.clearDelays();
        }

        const Spread rtt = spreadOf(single);
        const Spread open = spreadOf(opens);
        const Spread sent = spreadOf(requests);
        std::printf("%s, %d ms added to every reply: median %.1f ms (%.1f - %.1f) over %d opens of %.0f (%.0f - %.0f) requests "
                    "each; one round trip %.1f ms (%.1f - %.1f) over %zu; over one round trip %.1f ms (goal <= %d)\n",
            what, delayMs, open.median, open.low, open.high, rounds, sent.median, sent.low, sent.high, rtt.median, rtt.low, rtt.high,
            single.size(), open.median - rtt.median, goalOverRoundTripMs);
        std::printf("load average after %s\n", loadAverage().constData());
        return open.median - rtt.median <= goalOverRoundTripMs ? 0 : 2;
    }
};

} // namespace morvi::bench
