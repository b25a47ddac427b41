// Arbitrary bytes through the reader and every decoder of the search, account, ad, update,
// catalogue, recommendation and engagement records (see FuzzReply.h), and through the short-code
// finder as UTF-8 text.
// A DecodingError is the expected answer to bad input; any other exception, a crash or a broken
// invariant is a finding.

#include "FuzzReply.h"

#include "MorviKit/Records/APIResponse.h"
#include "MorviKit/Records/Ads.h"
#include "MorviKit/Records/AppUpdate.h"
#include "MorviKit/Records/Auth.h"
#include "MorviKit/Records/Categories.h"
#include "MorviKit/Records/Engagement.h"
#include "MorviKit/Records/MorCode.h"
#include "MorviKit/Records/ProfileUpdates.h"
#include "MorviKit/Records/Recommendations.h"
#include "MorviKit/Records/Search.h"
#include "MorviKit/Records/Tags.h"
#include "MorviKit/Records/Users.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

using morvi::fuzzing::check;
using morvi::fuzzing::envelope;

void adLinks(const morvi::Ad& ad)
{
    const QString link = ad.trackingLink();
    check(link == ad.link || link.contains(QLatin1String("ref=morvi-ios")));
    (void)ad.mediaType();
}

void codes(const QString& text)
{
    for (const morvi::MorCodeReference& ref : morvi::MorCode::references(text)) {
        check(ref.range.start >= 0 && ref.range.start < ref.range.end && ref.range.end <= text.size());
        check(text.sliced(ref.range.start, ref.range.length()) == ref.matchedText);
        check(morvi::MorCode::normalize(ref.matchedText) == ref.normalizedCode);
    }
    if (const std::optional<QString> code = morvi::MorCode::normalize(text)) {
        check(code->startsWith(QLatin1String("MC")));
        check(morvi::MorCode::normalize(*code) == code);
    }
}

} // namespace

// Users compare by id in the app; here every field counts.
template <>
bool morvi::fuzzing::same(const morvi::User& a, const morvi::User& b)
{
    return a.id == b.id && a.displayName == b.displayName && a.username == b.username && a.bio == b.bio
        && a.avatarUrl == b.avatarUrl && a.createdAt == b.createdAt;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    using namespace morvi;
    const fuzzing::Body body = fuzzing::readBody(bytes);

    envelope<SearchResultsData>(body);
    envelope<AutocompleteData>(body);
    envelope<FiltersData>(body);
    envelope<User>(body);
    envelope<LoginData>(body);
    envelope<RefreshTokenData>(body);
    envelope<RegisterData>(body);
    envelope<AvatarUpdateData>(body);
    envelope<BioUpdateData>(body);
    envelope<AppUpdateInfo>(body, [](const AppUpdateInfo& info) { check(!(info.isForce() && info.isOptional())); });
    envelope<CategoriesListData>(body);
    envelope<TagsListData>(body);
    envelope<HomeRecommendationsData>(body);
    envelope<EngagementIngestResponse>(body);
    envelope<EngagementEventsPayload>(body, [](const EngagementEventsPayload& payload) {
        // Anything read from JSON is finite, so it must write back without an encoding error.
        const QJsonObject written = payload.toJson();
        check(written.value(QLatin1String("events")).toArray().size() == payload.events.size());
    });

    try {
        const AdZonesResponse reply = json::decodeDocument<AdZonesResponse>(bytes);
        for (const AdZone& zone : reply.data.zones)
            adLinks(zone.ad);
    } catch (const DecodingError&) {
    }

    const QString text = QString::fromUtf8(bytes);
    codes(text);
    adLinks(Ad { QString(), text, text });
    return 0;
}
