#include "MorviUI/AdPresentation.h"

#include "MorviUI/ImageLoader.h"
#include "MorviUI/UrlOpener.h"

#include <QCoreApplication>

#include <utility>

namespace morvi {

namespace {

// Qt 6.4 picks the GStreamer media backend on Linux first, and that backend crashes as soon as
// a player is made when the usual GStreamer plugins are missing. The ad videos are played through
// FFmpeg unless the user chose a backend explicitly.
void preferFfmpegMediaBackend()
{
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(preferFfmpegMediaBackend)

AdPresentation::AdPresentation(Ad ad)
    : m_ad(std::move(ad))
    , m_trackingLink(m_ad.trackingLink())
    , m_opensLink(!UrlOpener::webUrl(m_trackingLink).isEmpty())
    , m_isVideo(m_ad.mediaType() == AdMediaType::video)
    , m_mediaLoadable(!ImageLoader::parseSource(m_ad.image).isEmpty())
{
}

AdPresentation AdFactory::make(const QString& title, const QString& link, const QString& image)
{
    return AdPresentation(Ad{title, link, image});
}

} // namespace morvi
