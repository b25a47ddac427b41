#include "Morvi_Comic/ComicDetail/ComicDetailRules.h"

#include "MorviKit/Records/MorCode.h"
#include "Morvi_Comic/Common/DateFormats.h"
#include "Morvi_Comic/Common/ImageQualitySetting.h"
#include "MorviUI/MorviLayout.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <array>


namespace morvi::comicdetail {

std::optional<ReadingProgressStore::Progress> chooseReadingProgress(
    const std::optional<ReadingProgressStore::Progress>& deviceEntry, const std::optional<UserState>& userState)
{
    // A place still waiting for its episode's order and title is not shown: it would read "EP. 0".
    const std::optional<ReadingProgressStore::Progress> device =
        deviceEntry && !deviceEntry->awaitingContext ? deviceEntry : std::nullopt;
    if (!userState || !userState->readingHistorySummary)
        return device;
    const ReadingHistorySummary& summary = *userState->readingHistorySummary;
    const std::optional<QDateTime> readAt = iso8601::parseInternetDateTime(summary.lastReadAt);
    const ReadingProgressStore::Progress server { summary.comicId, summary.episodeId, summary.episodeOrder,
        summary.episodeTitle, summary.pageIndex, summary.totalPages,
        readAt ? ReadingProgressStore::timestampFrom(*readAt) : distantPastTimestamp };
    if (!device)
        return server;
    return device->timestamp > server.timestamp ? device : std::optional(server);
}

namespace {

// The reaction rules, one row per tap: which reaction, whether it was given, and what follows.
struct ReactionRule {
    ComicReaction tapped;
    bool wasGiven;
    bool givenAfter;
    qint64 countChange;
    bool takesOtherAway; // a given other reaction goes, with one off its count
    ReactionRequest request;
};
constexpr std::array<ReactionRule, 4> kReactionRules { {
    { ComicReaction::Like, false, true, +1, true, ReactionRequest::Like },
    { ComicReaction::Like, true, false, -1, false, ReactionRequest::Unlike },
    { ComicReaction::Tolimo, false, true, +1, true, ReactionRequest::Tolimo },
    { ComicReaction::Tolimo, true, false, -1, false, ReactionRequest::Untolimo },
} };

qint64 notBelowZero(qint64 value) { return std::max<qint64>(value, 0); }

} // namespace

ReactionChange toggledReaction(ComicReaction tapped, const ReactionState& before)
{
    const bool likeTapped = tapped == ComicReaction::Like;
    const bool wasGiven = likeTapped ? before.isLiked : before.isTolimo;
    const ReactionRule& rule = *std::find_if(kReactionRules.cbegin(), kReactionRules.cend(),
        [&](const ReactionRule& r) { return r.tapped == tapped && r.wasGiven == wasGiven; });

    ReactionState after = before;
    (likeTapped ? after.isLiked : after.isTolimo) = rule.givenAfter;
    (likeTapped ? after.totalLikes : after.totalTolimo) += rule.countChange;
    bool& other = likeTapped ? after.isTolimo : after.isLiked;
    if (rule.takesOtherAway && other) {
        other = false;
        (likeTapped ? after.totalTolimo : after.totalLikes) -= 1;
    }
    after.totalLikes = notBelowZero(after.totalLikes);
    after.totalTolimo = notBelowZero(after.totalTolimo);
    return { after, rule.request };
}

namespace {

// White space and line breaks, as the page trims names and codes.
QString trimmedName(const QString& text)
{
    return text.trimmed();
}

} // namespace

QString categoryLine(const QList<QString>& categories)
{
    QStringList kept;
    for (const QString& category : categories) {
        const QString name = trimmedName(category);
        if (name.isEmpty())
            continue;
        kept.append(name);
        if (kept.size() == 5)
            break;
    }
    return kept.join(QStringLiteral(" · "));
}

QString metaDateText(const std::optional<QString>& updatedAt, const std::optional<QString>& createdAt)
{
    const std::optional<QString>& raw = updatedAt ? updatedAt : createdAt;
    if (!raw)
        return {};
    if (const auto parsed = iso8601::parseInternetDateTime(*raw))
        return parsed->toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
    return raw->left(10);
}

QVariantList comicDetailTagItems(const QList<QString>& tags)
{
    QVariantList items;
    for (const QString& tag : tags) {
        const QString title = trimmedName(tag);
        if (!title.isEmpty())
            items.append(QVariantMap { { QStringLiteral("kind"), QStringLiteral("tag") }, { QStringLiteral("title"), title } });
    }
    return items;
}

QString shareReference(const Comic& comic)
{
    return comic.publicComicReference();
}

QVariantMap readerArguments(const QString& episodeId, const QList<Episode>& loaded, const UserDefaults& defaults)
{
    qint64 pages = 0;
    qint64 order = -1; // unknown unless the episode is in the loaded list
    QString title;
    for (const Episode& episode : loaded) {
        if (episode.id == episodeId) {
            pages = episode.pagesCount;
            order = episode.order;
            title = episode.title;
            break;
        }
    }
    const auto choice = [&](const char* key, const char* second, const char* first) {
        const auto stored = defaults.string(QString::fromLatin1(key));
        return stored == QString::fromLatin1(second) ? QString::fromLatin1(second) : QString::fromLatin1(first);
    };
    return {
        { QStringLiteral("episodeId"), episodeId },
        { QStringLiteral("totalPages"), pages },
        { QStringLiteral("episodeOrder"), order },
        { QStringLiteral("episodeTitle"), title },
        { QStringLiteral("readingMode"), choice("morvi_reader_mode", "horizontal", "vertical") },
        { QStringLiteral("imageQuality"), ImageQualitySetting::read(defaults) },
        { QStringLiteral("readingDirection"),
            choice("morvi_horizontal_reading_direction", "rightToLeft", "leftToRight") },
    };
}

HeroLayout heroLayout(double paneWidth, double paneHeight)
{
    // A 2:3 cover as wide as the pane is 1.5 widths high; the header shows the top 480 of it.
    const double coverShare = paneWidth > 0 ? phoneHeroHeight / (paneWidth * 1.5) : 1;
    const bool portrait = paneHeight >= paneWidth;
    if (portrait && coverShare >= phoneHeroLeastCoverShare)
        return { false, phoneHeroHeight, 0 };
    // Under the band: the title (two lines of the title style), the category and meta rows and the
    // action row with its padding, about 230 points; the band takes what is left, within a range
    // where the cover stays a cover and does not outgrow the page's rhythm. On a low window it
    // also keeps to less than half the height, so the page's facts are not a scroll away.
    constexpr double belowBand = 230;
    constexpr double heightShare = 0.45;
    constexpr double smallest = 180;
    constexpr double largest = 420;
    constexpr double coverMargin = 24;
    const double band =
        std::floor(std::clamp(std::min(paneHeight - belowBand, paneHeight * heightShare), smallest, largest));
    const double cover = band - 2 * coverMargin;
    // Beside the cover: what the readable column (less its margins) leaves next to a cover of the
    // usual 2:3 shape.
    const double besideCover = std::min(cover, besideCoverLargest);
    const double column = std::min(paneWidth, MorviLayout::readableWidth) - 2 * MorviLayout::pageMargin;
    if (column - std::ceil(besideCover * 2 / 3) - besideCoverSpacing >= besideCoverLeastWidth)
        return { true, 0, besideCover, true };
    return { true, band, cover };
}

} // namespace morvi::comicdetail
