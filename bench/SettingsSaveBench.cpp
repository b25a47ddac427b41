// What a save costs the window's thread while the settings writer writes the file. A store of
// 20,000 positions (an ini file of about 1.5 MB, which takes the writer milliseconds to write and
// flush) is changed on this thread; each round times single saves (setValue of one position) for
// 40 ms with no write running, then for 40 ms from the moment the writer starts a write. Goal: the
// saves during a write cost what they cost with none (the window's thread never waits on the
// writer), by their median, 99th percentile and longest.
//
// Each write's own time (QSettings writing and flushing the same file on another store's thread)
// is shown beside them, so it is plain what a save would have waited. The load average is printed
// with the figures.
//
//   SettingsSaveBench [--rounds=N] (default 15)

#include "MorviKit/Core/UserDefaults.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

double micros(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

std::string loadAverage()
{
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

struct Figures {
    double median = 0;
    double p99 = 0;
    double longest = 0;
    size_t saves = 0;
};

Figures figuresOf(std::vector<double> samples)
{
    Figures f;
    if (samples.empty())
        return f;
    std::sort(samples.begin(), samples.end());
    f.saves = samples.size();
    f.median = samples[samples.size() / 2];
    f.p99 = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
    f.longest = samples.back();
    return f;
}

/// Saves one position after another for `span`, each timed.
void saveFor(morvi::SettingsUserDefaults& defaults, Clock::duration span, int& counter, std::vector<double>& samples)
{
    const auto end = Clock::now() + span;
    while (Clock::now() < end) {
        const QString key = QStringLiteral("progress/comic-%1").arg(counter % 20000);
        const QVariant value = QStringLiteral("episode-%1|page-%2").arg(counter).arg(counter % 97);
        const auto start = Clock::now();
        defaults.setValue(key, value);
        samples.push_back(micros(Clock::now() - start));
        ++counter;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int rounds = 15;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rounds=", 9) == 0)
            rounds = std::max(1, std::atoi(argv[i] + 9));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    {
        QSettings seed(path, QSettings::IniFormat);
        for (int i = 0; i < 20000; ++i)
            seed.setValue(QStringLiteral("progress%2Fcomic-%1").arg(i), QStringLiteral("episode-%1|page-12|0.5|1.0e9").arg(i));
    }

    std::atomic<int> writesStarted { 0 };
    morvi::SettingsUserDefaults defaults(path, [&] { writesStarted.fetch_add(1); });
    int counter = 0;
    std::vector<double> idle;
    std::vector<double> duringWrite;
    std::vector<double> writes;
    for (int round = 0; round < rounds; ++round) {
        // No write runs: the last one is over (a write takes far less than the writer's delay).
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        const int before = writesStarted.load();
        saveFor(defaults, std::chrono::milliseconds(40), counter, idle);
        // The saves above start a write a moment later; time saves from its start on.
        while (writesStarted.load() == before)
            std::this_thread::yield();
        saveFor(defaults, std::chrono::milliseconds(40), counter, duringWrite);
    }
    // What a save would have waited: the same file written and flushed by QSettings.
    for (int round = 0; round < std::min(rounds, 5); ++round) {
        QSettings other(path, QSettings::IniFormat);
        other.setValue(QStringLiteral("progress%2Fcomic-0"), QString::number(round));
        const auto start = Clock::now();
        other.sync();
        writes.push_back(micros(Clock::now() - start));
    }

    std::printf("load average: %s\n", loadAverage().c_str());
    std::printf("%-26s %8s %10s %10s %10s\n", "", "saves", "median µs", "p99 µs", "longest µs");
    for (const auto& [name, samples] : { std::pair { "save, no write running", &idle }, { "save during a write", &duringWrite } }) {
        const Figures f = figuresOf(*samples);
        std::printf("%-26s %8zu %10.2f %10.2f %10.1f\n", name, f.saves, f.median, f.p99, f.longest);
    }
    const Figures w = figuresOf(writes);
    std::printf("%-26s %8zu %10.0f %10s %10.0f\n", "a write of the file", w.saves, w.median, "", w.longest);
    return 0;
}
