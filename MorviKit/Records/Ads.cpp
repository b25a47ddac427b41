#include "MorviKit/Records/Ads.h"

#include <QUrl>

namespace morvi {

namespace {

// The line terminators before which a regular expression's "$" also matches at the very end.
bool isFinalLineBreak(QStringView rest)
{
    if (rest == u"\r\n")
        return true;
    if (rest.size() != 1)
        return false;
    switch (rest.front().unicode()) {
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

} // namespace

QString Ad::trackingLink() const
{
    // Validate strictly, but add the item to the text itself: rebuilding the query through a URL
    // or query object would decode and re-encode the ad service's own items (a "%2B" becomes a
    // "+", which servers read as a space).
    if (link.isEmpty() || !QUrl(link, QUrl::StrictMode).isValid())
        return link;
    for (const QChar c : link) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7F)
            return link; // never a valid reference; refuse rather than guess where it ends
    }

    // In a valid URL the first "#" starts the fragment and the first "?" before it the query.
    const qsizetype hash = link.indexOf(u'#');
    const QStringView beforeFragment = QStringView(link).first(hash < 0 ? link.size() : hash);
    const QStringView fragment = hash < 0 ? QStringView() : QStringView(link).sliced(hash);
    const qsizetype question = beforeFragment.indexOf(u'?');

    QString out;
    out.reserve(link.size() + 16);
    out.append(beforeFragment);
    if (question < 0)
        out.append(u'?');
    else if (question + 1 < beforeFragment.size())
        out.append(u'&'); // "?" with nothing after it is an empty query: no separator needed
    out.append(u"ref=morvi-ios");
    out.append(fragment);
    return out;
}

AdMediaType Ad::mediaType() const
{
    const QStringView text(image);
    for (qsizetype at = text.indexOf(u".mp4"); at >= 0; at = text.indexOf(u".mp4", at + 1)) {
        const QStringView rest = text.sliced(at + 4);
        if (rest.isEmpty() || rest.front() == u'?' || isFinalLineBreak(rest))
            return AdMediaType::video;
    }
    return AdMediaType::image;
}

Ad Ad::decode(const json::ObjectReader& r)
{
    Ad out;
    out.title = r.required<QString>("title");
    out.link = r.required<QString>("link");
    out.image = r.required<QString>("image");
    return out;
}

AdZone AdZone::decode(const json::ObjectReader& r)
{
    AdZone out;
    out.id = r.required<QString>("id");
    out.ad = r.required<Ad>("ad");
    return out;
}

AdZonesData AdZonesData::decode(const json::ObjectReader& r)
{
    AdZonesData out;
    out.zones = r.required<QList<AdZone>>("zones");
    return out;
}

AdZonesResponse AdZonesResponse::decode(const json::ObjectReader& r)
{
    AdZonesResponse out;
    out.data = r.required<AdZonesData>("data");
    return out;
}

} // namespace morvi
