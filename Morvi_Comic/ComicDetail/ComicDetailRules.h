#pragma once

// The comic page's decisions as pure functions, so each can be checked with a table.

#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Records/Comics.h"
#include "MorviKit/Records/Episodes.h"
#include "MorviKit/Stores/ReadingProgressStore.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace morvi::comicdetail {

/// The stored number for "long ago": what a server position with an unreadable time counts as.
inline constexpr double distantPastTimestamp = -63'113'904'000.0; // about the year 1

/// Where reading continues: the device's position or the service's summary, whichever is newer;
/// equal times go to the service; a summary whose time cannot be read loses to any device
/// position.
std::optional<ReadingProgressStore::Progress> chooseReadingProgress(
    const std::optional<ReadingProgressStore::Progress>& device, const std::optional<UserState>& userState);

/// The comic's two reactions. They exclude each other: giving one takes the other away.
enum class ComicReaction { Like, Tolimo };
/// The one request a reaction tap sends.
enum class ReactionRequest { Like, Unlike, Tolimo, Untolimo };

/// What the page shows of the two reactions.
struct ReactionState {
    bool isLiked = false;
    bool isTolimo = false;
    qint64 totalLikes = 0;
    qint64 totalTolimo = 0;
    bool operator==(const ReactionState&) const = default;
};

struct ReactionChange {
    ReactionState after;
    ReactionRequest request = ReactionRequest::Like;
    bool operator==(const ReactionChange&) const = default;
};

/// A tap on a reaction: the state shown at once and the request sent. Taking a reaction back
/// lowers its count; giving one raises its count and, when the other was given, takes that one
/// away with its count, in the same single request. Counts never go below 0.
ReactionChange toggledReaction(ComicReaction tapped, const ReactionState& before);

/// The line under the cover: the first five categories that are not blank, trimmed, joined by
/// " · ".
QString categoryLine(const QList<QString>& categories);

/// The meta row's date: the update time, else the creation time, as "yyyy-MM-dd" in local time;
/// a text that is not an internet date-time shows as its first ten characters; none gives "".
QString metaDateText(const std::optional<QString>& updatedAt, const std::optional<QString>& createdAt);

/// The tag chips: each tag trimmed, blank ones dropped, order and duplicates kept. Each item is
/// {kind: "tag", title}.
QVariantList comicDetailTagItems(const QList<QString>& tags);

/// The reference a share link ends with: the normalised short code, else the comic's id.
QString shareReference(const Comic& comic);

/// What the reader is opened with for an episode: its id, the page count of the first loaded
/// episode with that id (0 when none is loaded), and the three reader settings, where only the
/// exact stored texts "horizontal", "hd" and "rightToLeft" choose the second option.
QVariantMap readerArguments(const QString& episodeId, const QList<Episode>& loaded, const UserDefaults& defaults);

/// How the cover header is drawn in a pane of this shape. A phone-shaped pane (portrait, narrow
/// enough that the header still shows most of a cover) keeps the tall stretching cover with the
/// title over its foot. Any other pane shows the whole cover at its own shape, low enough that the
/// Read button is on screen without scrolling and to less than half a low pane's height: where the
/// readable column leaves a line's room beside it, in two columns (the cover on the left, the
/// title, facts and actions beside it, no band), otherwise on a band of its blurred colours with the
/// title under the band.
struct HeroLayout {
    bool wide = false;
    double bandHeight = 0;  // the picture's band (the whole header on a phone; none in two columns)
    double coverHeight = 0; // the cover's height (wide only)
    bool twoColumns = false;

    friend bool operator==(const HeroLayout&, const HeroLayout&) = default;
};
/// Resting height of the phone's cover header.
inline constexpr double phoneHeroHeight = 480;
/// The phone's header cuts a 2:3 cover to its own shape; it is kept only while it shows at least
/// this share of the cover's height (a wider pane would show a stretched slice of it).
inline constexpr double phoneHeroLeastCoverShare = 0.75;
/// Beside the cover in two columns the title, facts and actions keep at least this width (a title
/// of the large style and the Read row with its reactions still fit), or the header keeps its band.
inline constexpr double besideCoverLeastWidth = 320;
/// In two columns the cover stands no taller than this: beside a few lines of text a taller one
/// would leave a column of empty ground and be drawn past most covers' own pixels.
inline constexpr double besideCoverLargest = 300;
/// Between the cover and the text beside it.
inline constexpr double besideCoverSpacing = 24;
HeroLayout heroLayout(double paneWidth, double paneHeight);

} // namespace morvi::comicdetail
