// Arbitrary bytes through every decoder of the search, account, ad, update, catalogue,
// recommendation and engagement records, and through the short-code finder as UTF-8 text.
// A DecodingError is the expected answer to bad input; any other exception, a crash or a broken
// invariant is a finding.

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

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

template <typename P, typename Use>
void envelope(const QByteArray& bytes, Use use)
{
    try {
        const morvi::APIResponse<P> reply = morvi::decodeEnvelope<P>(bytes);
        if (reply.data)
            use(*reply.data);
    } catch (const morvi::DecodingError&) {
    }
}

template <typename P>
void envelope(const QByteArray& bytes)
{
    envelope<P>(bytes, [](const P&) {});
}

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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    using namespace morvi;

    envelope<SearchResultsData>(bytes);
    envelope<AutocompleteData>(bytes);
    envelope<FiltersData>(bytes);
    envelope<User>(bytes);
    envelope<LoginData>(bytes);
    envelope<RefreshTokenData>(bytes);
    envelope<RegisterData>(bytes);
    envelope<AvatarUpdateData>(bytes);
    envelope<BioUpdateData>(bytes);
    envelope<AppUpdateInfo>(bytes, [](const AppUpdateInfo& info) { check(!(info.isForce() && info.isOptional())); });
    envelope<CategoriesListData>(bytes);
    envelope<TagsListData>(bytes);
    envelope<HomeRecommendationsData>(bytes);
    envelope<EngagementIngestResponse>(bytes);
    envelope<EngagementEventsPayload>(bytes, [](const EngagementEventsPayload& payload) {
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
