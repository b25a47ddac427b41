#pragma once

// The loop the screen benchmarks share: a tap on a button of the window opens a screen with every
// reply of the stand-in delayed; the time runs from the tap to the first frame painted (swapped)
// with the screen's content, the screen's component loaded from its file on the way as the shell
// loads it (so a process's first open compiles its QML). Each open follows a control in the same
// round: one request alone, as delayed (one round trip); the opens are reported against the
// controls of the same run. The first open in a process (cold) is reported apart from the later
// ones (warm); for cold opens enough to have a median the bench runs itself again in fresh
// processes that open once each, in turn with its own warm rounds. What a screen is and when it
// counts as shown are each bench's own.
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
#include <QMouseEvent>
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
        // What the user taps: a button over the whole window, under the screen it opens.
        TapTarget button;
        button.setParentItem(window.contentItem());
        button.setSize(window.size());
        QQuickItem* screen = nullptr;
        QElapsedTimer timer;
        button.tapped = [&] { screen = open(currentRound); };

        // The first request of a process opens its connection: a warm-up, not a control.
        control();
        std::vector<double> single;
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
            // The control, right before the open it stands beside.
            const double roundTripMs = control();
            single.push_back(roundTripMs);

            // Every reply of the open waits, however many the screen sends (pictures included).
            service.delayEveryReply(delayMs);
            const qint64 servedBefore = service.requestsServed();
            currentRound = round;
            screen = nullptr;
            bool isDrawn = false;
            // Shown = the first frame painted after the content is there.
            const auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, [&] {
                if (screen && shown(screen))
                    isDrawn = true;
            });
            timer.start();
            tap(button);
            if (!screen) {
                QObject::disconnect(connection);
                return 1;
            }
            screen->setParentItem(window.contentItem());
            screen->setSize(window.size());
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
                coldRoundTrips.push_back(roundTripMs);
            }
            delete screen;
            screen = nullptr;
            service.clearDelays();
        }
        if (coldChild) {
            std::printf("COLD %.3f %.3f\n", colds.front(), coldRoundTrips.front());
            return 0;
        }

        // Each open against the control of its own round, each cold open against its process's.
        std::vector<double> warmOver;
        for (size_t i = 0; i < opens.size(); ++i)
            warmOver.push_back(opens[i] - single[i + 1]);
        const Spread rtt = spreadOf(single);
        const Spread open = spreadOf(opens);
        const Spread warm = spreadOf(warmOver);
        const Spread sent = spreadOf(requests);
        std::printf("%s, from the tap to the painted frame, %d ms added to every reply: median %.1f ms (%.1f - %.1f) over %d opens "
                    "of %.0f (%.0f - %.0f) requests each; the control (one round trip, before each open) %.1f ms (%.1f - %.1f); "
                    "over its round trip %.1f ms (%.1f - %.1f) (goal <= %d)\n",
            what, delayMs, open.median, open.low, open.high, rounds, sent.median, sent.low, sent.high, rtt.median, rtt.low, rtt.high,
            warm.median, warm.low, warm.high, goalOverRoundTripMs);
        std::vector<double> coldOver;
        for (size_t i = 0; i < colds.size(); ++i)
            coldOver.push_back(colds[i] - coldRoundTrips[i]);
        const Spread cold = spreadOf(colds);
        const Spread over = spreadOf(coldOver);
        std::printf("%s, cold (the first open of a process, its screen's QML loaded on the way): median %.1f ms (%.1f - %.1f) over "
                    "%zu processes; over its round trip %.1f ms (%.1f - %.1f) (goal <= %d)\n",
            what, cold.median, cold.low, cold.high, colds.size(), over.median, over.low, over.high, coldGoalOverRoundTripMs);
        const bool warmMet = warm.median <= goalOverRoundTripMs;
        const bool coldMet = over.median <= coldGoalOverRoundTripMs;
        std::printf("goals: warm open over one round trip %s, cold open over one round trip %s; load average after %s\n",
            warmMet ? "met" : "MISSED", coldMet ? "met" : "MISSED", loadAverage().constData());
        return warmMet && coldMet ? 0 : 2;
    }

private:
    /// A plain item taking the pointer: its release opens the screen.
    struct TapTarget : QQuickItem {
        TapTarget() { setAcceptedMouseButtons(Qt::LeftButton); }
        std::function<void()> tapped;
        void mousePressEvent(QMouseEvent* event) override { event->accept(); }
        void mouseReleaseEvent(QMouseEvent* event) override
        {
            event->accept();
            if (tapped)
                tapped();
        }
    };

    /// A press and a release in the middle of the button, through the window as a user's.
    void tap(TapTarget& button)
    {
        const QPointF at(button.width() / 2, button.height() / 2);
        QMouseEvent press(QEvent::MouseButtonPress, at, window.mapToGlobal(at.toPoint()), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, window.mapToGlobal(at.toPoint()), Qt::LeftButton, Qt::NoButton,
            Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &release);
    }

    /// One request alone with every reply delayed, in ms.
    double control()
    {
        service.delayEveryReply(delayMs);
        QElapsedTimer timer;
        timer.start();
        roundTrip();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        service.clearDelays();
        return ms;
    }

    int currentRound = 0;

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
