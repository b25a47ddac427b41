#pragma once

// The loop the screen benchmarks share: open a screen with every reply of the stand-in delayed,
// wait for the first frame drawn with its content, let what the open started settle, and report
// the median open against one delayed request alone. The first open in a process (cold: its QML
// compiled and its types made for the first time) is reported apart from the later ones (warm);
// for cold opens enough to have a median the bench runs itself again in fresh processes that open
// once each, in turn with its own warm rounds. What a screen is and when it counts as shown are
// each bench's own.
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
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>

#include <cstdio>
#include <functional>
#include <optional>
#include <utility>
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
    int coldGoalOverRoundTripMs = 150;
    int coldProcesses = 5; // fresh processes opening once each, beside this one's first open
    std::function<void()> roundTrip;
    /// Builds the screen for this round (its view model first, as the app does); null on failure.
    std::function<QQuickItem*(int round)> open;
    std::function<bool(QQuickItem* screen)> shown;
    /// Whether the drawn screen has what the open was for.
    std::function<bool(QQuickItem* screen)> loaded;
    /// Optional: called once the screen is drawn, with the time it took.
    std::function<void(QQuickItem* screen, double ms)> drawn;

    /// 0 when the opens are within their goals over one round trip, 2 when not, 1 on failure.
    int run()
    {
        // A process started by the loop below: one cold open, printed for the parent.
        const bool coldChild = QCoreApplication::arguments().contains(QStringLiteral("--cold-open"));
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
        std::vector<double> colds;
        std::vector<double> coldRoundTrips;
        std::vector<double> requests;
        for (int round = 0; round <= (coldChild ? 0 : rounds); ++round) {
            if (!coldChild && round > 0 && round <= coldProcesses) {
                const std::optional<std::pair<double, double>> cold = openInFreshProcess();
                if (!cold)
                    return 1;
                colds.push_back(cold->first);
                coldRoundTrips.push_back(cold->second);
            }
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
            } else {
                colds.push_back(elapsed);
                coldRoundTrips.push_back(spreadOf(single).median);
            }
            delete screen;
            service.clearDelays();
        }
        if (coldChild) {
            std::printf("COLD %.3f %.3f\n", colds.front(), coldRoundTrips.front());
            return 0;
        }

        const Spread rtt = spreadOf(single);
        const Spread open = spreadOf(opens);
        const Spread sent = spreadOf(requests);
        std::printf("%s, %d ms added to every reply: median %.1f ms (%.1f - %.1f) over %d opens of %.0f (%.0f - %.0f) requests "
                    "each; one round trip %.1f ms (%.1f - %.1f) over %zu; over one round trip %.1f ms (goal <= %d)\n",
            what, delayMs, open.median, open.low, open.high, rounds, sent.median, sent.low, sent.high, rtt.median, rtt.low, rtt.high,
            single.size(), open.median - rtt.median, goalOverRoundTripMs);
        // Each cold open against the round trip of its own process.
        std::vector<double> coldOver;
        for (size_t i = 0; i < colds.size(); ++i)
            coldOver.push_back(colds[i] - coldRoundTrips[i]);
        const Spread cold = spreadOf(colds);
        const Spread over = spreadOf(coldOver);
        std::printf("%s, cold (the first open of a process): median %.1f ms (%.1f - %.1f) over %zu processes; over its round trip "
                    "%.1f ms (%.1f - %.1f) (goal <= %d)\n",
            what, cold.median, cold.low, cold.high, colds.size(), over.median, over.low, over.high, coldGoalOverRoundTripMs);
        std::printf("load average after %s\n", loadAverage().constData());
        return open.median - rtt.median <= goalOverRoundTripMs && over.median <= coldGoalOverRoundTripMs ? 0 : 2;
    }

private:
    /// Runs this bench again with --cold-open: its one open and its round trip, in ms.
    std::optional<std::pair<double, double>> openInFreshProcess()
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--cold-open") });
        if (!child.waitForFinished(120'000) || child.exitCode() != 0) {
            std::fprintf(stderr, "%s: a cold open failed\n", what);
            return std::nullopt;
        }
        for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() == 3 && fields[0] == "COLD")
                return std::make_pair(fields[1].toDouble(), fields[2].toDouble());
        }
        std::fprintf(stderr, "%s: a cold open printed nothing\n", what);
        return std::nullopt;
    }
};

} // namespace morvi::bench
