#pragma once

// The advertising service's own reply (no API envelope) and the one ad a screen shows.

#include "MorviKit/Core/Json.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

namespace morvi {

enum class AdMediaType { image, video };

inline size_t qHash(AdMediaType type, size_t seed = 0) noexcept
{
    return ::qHash(int(type), seed);
}

struct Ad {
    QString title;
    QString link;  // where a tap leads
    QString image; // a picture or an MP4 video

    /// `link` with "ref=morvi-ios" added after its own query items, which stay byte for byte as
    /// the ad service wrote them (an existing "ref" included); a fragment stays at the end. A
    /// link that is not a valid URL is returned unchanged.
    QString trackingLink() const;

    /// A video when ".mp4" (this case exactly) ends the address or is followed by "?".
    AdMediaType mediaType() const;

    static Ad decode(const json::ObjectReader& r);
    bool operator==(const Ad&) const = default;
};

struct AdZone {
    QString id;
    Ad ad;

    static AdZone decode(const json::ObjectReader& r);
    bool operator==(const AdZone&) const = default;
};

struct AdZonesData {
    QList<AdZone> zones;

    static AdZonesData decode(const json::ObjectReader& r);
    bool operator==(const AdZonesData&) const = default;
};

/// The whole reply body; decode it with json::decodeDocument<AdZonesResponse>.
struct AdZonesResponse {
    AdZonesData data;

    static AdZonesResponse decode(const json::ObjectReader& r);
    bool operator==(const AdZonesResponse&) const = default;
};

} // namespace morvi
