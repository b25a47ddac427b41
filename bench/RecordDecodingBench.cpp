// What strict decoding costs on top of parsing: realistic pages of 25 comics and of 100 comments,
// decoded through the envelope, against QJsonDocument::fromJson alone on the same bytes.
// Prints the decode/parse ratio of each page after the usual table; the goal is at most 1.5.

#include "MorviKit/Records/APIResponse.h"
#include "MorviKit/Records/Comics.h"
#include "MorviKit/Records/Comments.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

using namespace morvi;

namespace {

QString text(const char* prefix, int i)
{
    return QStringLiteral("%1 %2").arg(QLatin1String(prefix)).arg(i);
}

QByteArray envelope(const QJsonObject& data)
{
    const QJsonObject root { { QStringLiteral("statusCode"), 200 }, { QStringLiteral("message"), QStringLiteral("Success") },
        { QStringLiteral("data"), data } };
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

QByteArray comicsPage()
{
    QJsonArray comics;
    for (int i = 0; i < 25; ++i) {
        comics.append(QJsonObject {
            { QStringLiteral("id"), QStringLiteral("66f1c2a9e4b0%1").arg(i, 12, 10, QLatin1Char('0')) },
            { QStringLiteral("morCode"), QStringLiteral("MC%1").arg(1000 + i, 7, 10, QLatin1Char('0')) },
            { QStringLiteral("title"), i % 3 ? text("Chợ Đêm Ở Phố Cổ, tập", i) : text("夜市の物語 第", i) },
            { QStringLiteral("authors"), QJsonArray { QStringLiteral("Nguyễn Văn An"), QStringLiteral("Sato Kenji") } },
            { QStringLiteral("description"),
                QStringLiteral("A night market opens only when the rain stops. Every stall sells a memory, and the girl who runs "
                               "the noodle cart has forgotten whose memories she is cooking. Chapter %1 follows her across the river.")
                    .arg(i) },
            { QStringLiteral("translationTeams"), QJsonArray { QStringLiteral("Moonlight Scans") } },
            { QStringLiteral("categories"), QJsonArray { QStringLiteral("Drama"), QStringLiteral("Fantasy"), QStringLiteral("Slice of Life") } },
            { QStringLiteral("tags"), QJsonArray { QStringLiteral("night"), QStringLiteral("food"), QStringLiteral("memory"), QStringLiteral("river") } },
            { QStringLiteral("languages"), QJsonArray { QStringLiteral("vi"), QStringLiteral("en") } },
            { QStringLiteral("finished"), i % 4 == 0 },
            { QStringLiteral("totalEpisodes"), 12 + i },
            { QStringLiteral("totalPages"), 340 + 17 * i },
            { QStringLiteral("totalReads"), 120345 + 1000 * i },
            { QStringLiteral("totalBookmarks"), 2345 + i },
            { QStringLiteral("totalLikes"), 5678 + 3 * i },
            { QStringLiteral("totalTolimo"), 91 + i },
            { QStringLiteral("thumbnailUrl"), QStringLiteral("https://cdn.example.com/covers/66f1c2a9e4b0%1/cover-640.webp").arg(i) },
            { QStringLiteral("createdAt"), QStringLiteral("2024-03-14T09:26:53.589Z") },
            { QStringLiteral("updatedAt"), QStringLiteral("2025-01-02T18:04:11.002Z") },
        });
    }
    return envelope(QJsonObject { { QStringLiteral("comics"), comics },
        { QStringLiteral("nextPageToken"), QStringLiteral("eyJvZmZzZXQiOjI1LCJzb3J0IjoibGF0ZXN0In0") },
        { QStringLiteral("totalCount"), 1234 } });
}

QJsonObject commentJson(int i, const QJsonValue& replies)
{
    QJsonObject o {
        { QStringLiteral("id"), QStringLiteral("c0mm3nt%1").arg(i, 8, 10, QLatin1Char('0')) },
        { QStringLiteral("targetType"), QStringLiteral("comic") },
        { QStringLiteral("targetId"), QStringLiteral("66f1c2a9e4b0000000000007") },
        { QStringLiteral("user"),
            QJsonObject { { QStringLiteral("id"), QStringLiteral("u53r%1").arg(i % 17, 6, 10, QLatin1Char('0')) },
                { QStringLiteral("displayName"), i % 2 ? QStringLiteral("Trần Thị Bình") : QStringLiteral("night_reader") },
                { QStringLiteral("username"), QStringLiteral("reader%1").arg(i % 17) },
                { QStringLiteral("bio"), i % 3 ? QString() : QStringLiteral("Reads everything with a cat on the keyboard.") },
                { QStringLiteral("avatarUrl"), QStringLiteral("https://cdn.example.com/avatars/%1.jpg").arg(i % 17) },
                { QStringLiteral("createdAt"), QStringLiteral("2023-11-05T12:00:00Z") } } },
        { QStringLiteral("content"),
            i % 4 ? QStringLiteral("Loved this chapter, the noodle cart scene got me. Anyone else reading MC0001007 too?")
                  : QStringLiteral("Tuyệt vời! Chờ tập tiếp theo 😭") },
        { QStringLiteral("createdAt"), QStringLiteral("2025-01-02T18:04:11.002Z") },
        { QStringLiteral("updatedAt"), QStringLiteral("2025-01-02T18:04:11.002Z") },
        { QStringLiteral("totalLikes"), i * 3 % 41 },
        { QStringLiteral("totalReplies"), replies.isArray() ? replies.toArray().size() : 0 },
        { QStringLiteral("latestReplies"), replies },
        { QStringLiteral("isLiked"), i % 5 == 0 },
        { QStringLiteral("isTolimo"), false },
        { QStringLiteral("totalTolimo"), i % 7 },
    };
    if (!replies.isArray())
        o.insert(QStringLiteral("parentId"), QStringLiteral("c0mm3nt%1").arg(i / 100, 8, 10, QLatin1Char('0')));
    return o;
}

QByteArray commentsPage()
{
    QJsonArray comments;
    for (int i = 0; i < 100; ++i) {
        // Every fifth comment previews two replies; the rest carry an empty preview.
        QJsonArray replies;
        if (i % 5 == 0) {
            replies.append(commentJson(1000 + i, QJsonValue::Null));
            replies.append(commentJson(2000 + i, QJsonValue::Null));
        }
        comments.append(commentJson(i, replies));
    }
    return envelope(QJsonObject { { QStringLiteral("comments"), comments },
        { QStringLiteral("nextPageToken"), QStringLiteral("eyJvZmZzZXQiOjEwMH0") }, { QStringLiteral("totalCount"), 482 } });
}

template <QByteArray (*Fixture)()>
void parseOnly(benchmark::State& state)
{
    const QByteArray bytes = Fixture();
    for (auto _ : state) {
        QJsonDocument document = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * bytes.size());
}

template <typename P, QByteArray (*Fixture)()>
void decode(benchmark::State& state)
{
    const QByteArray bytes = Fixture();
    for (auto _ : state) {
        APIResponse<P> reply = decodeEnvelope<P>(bytes);
        benchmark::DoNotOptimize(reply);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * bytes.size());
}

BENCHMARK(parseOnly<comicsPage>)->Name("Parse/Comics25")->Unit(benchmark::kMicrosecond);
BENCHMARK(decode<ComicsListData, comicsPage>)->Name("Decode/Comics25")->Unit(benchmark::kMicrosecond);
BENCHMARK(parseOnly<commentsPage>)->Name("Parse/Comments100")->Unit(benchmark::kMicrosecond);
BENCHMARK(decode<CommentsListData, commentsPage>)->Name("Decode/Comments100")->Unit(benchmark::kMicrosecond);

/// The console table, plus the decode/parse ratio per page once both have run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With repetitions, the median stands for the benchmark; otherwise the single run.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || !(median || run.run_type == Run::RT_Iteration))
                continue;
            const std::string name = run.run_name.str();
            const auto slash = name.find('/');
            if (slash != std::string::npos)
                m_times[name.substr(slash + 1)][name.substr(0, slash)] = run.GetAdjustedRealTime();
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        bool allMet = !m_times.empty();
        for (const auto& [page, times] : m_times) {
            const auto parse = times.find("Parse");
            const auto decoded = times.find("Decode");
            if (parse == times.end() || decoded == times.end() || parse->second <= 0)
                continue;
            const double ratio = decoded->second / parse->second;
            allMet = allMet && ratio <= 1.5;
            std::printf("%-12s parse %8.1f us   decode %8.1f us   ratio %.2f (goal <= 1.50)%s\n", page.c_str(),
                parse->second, decoded->second, ratio, ratio <= 1.5 ? "" : "  MISSED");
        }
        std::printf("%s\n", allMet ? "decode/parse goal met" : "decode/parse goal missed");
    }

private:
    std::map<std::string, std::map<std::string, double>> m_times;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
