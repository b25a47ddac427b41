/*
 * Serves ads by zone: one route answers with a JSON description of the ad, and the others deliver
 * what its links point to. The zone name ties them together, as it selects the creative, names the
 * JPEG under /media and forms the path of the landing page under /promo. The links are built on
 * ctx.adBaseUrl, so that must lead back to the listener these routes are on. The handlers that
 * need `ctx` keep a reference to it, so it has to outlive the router.
 */
#include "AdMedia.h"
#include "Http.h"
#include "Images.h"
#include "Routes.h"
#include "Server.h"
#include "ServiceContext.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <httplib.h>

namespace {

// set_content copies the bytes into the response, so the local buffer may go away on return. The
// no-store header keeps a cache from replaying an earlier ad reply.
void writeAdJson(httplib::Response& res, const QJsonObject& body)
{
    const QByteArray bytes = QJsonDocument(body).toJson(QJsonDocument::Compact);
    res.status = 200;
    res.set_header("Cache-Control", "no-store");
    res.set_content(bytes.constData(), size_t(bytes.size()), "application/json; charset=utf-8");
}

} // namespace

// The advertising service, on its own listener: no API key, token or signature, and its own
// reply shape ({"data": {"zones": [...]}}, not the API's envelope). Media and landing pages
// are served from the same host.
void registerAdRoutes(Router& router, ServiceContext& ctx)
{
    router.raw("GET", "/get-ad-zones", QStringLiteral("adZones"), [&ctx](RequestContext& rc, httplib::Response& res) {
        const auto zone = rc.queryValue(QStringLiteral("z"));
        if (!zone)
            throw HttpError::badRequest(QStringLiteral("z is required"));
        QJsonArray zones;
        // An unknown zone is not an error: the reply is still 200, with an empty "zones" array.
        // Only a request without `z` gets 400.
        if (const AdCreative* creative = adCreative(*zone)) {
            // A video creative is offered as video only while a video file is available; otherwise
            // the link falls back to the zone's still image. For a zone "top" that is
            // /media/top.jpg.
            const bool video = creative->video && ctx.adMedia.video();
            const QString image = ctx.adBaseUrl + (video ? QStringLiteral("/media/ad-video.mp4") : QStringLiteral("/media/%1.jpg").arg(*zone));
            zones.append(QJsonObject{
                {QStringLiteral("id"), *zone},
                {QStringLiteral("ad"), QJsonObject{
                                           {QStringLiteral("title"), QString::fromUtf8(creative->title)},
                                           {QStringLiteral("link"), QStringLiteral("%1/promo/%2?campaign=%3")
                                                                        .arg(ctx.adBaseUrl, *zone, QLatin1String(creative->campaign))},
                                           {QStringLiteral("image"), image},
                                       }},
            });
        }
        writeAdJson(res, {{QStringLiteral("data"), QJsonObject{{QStringLiteral("zones"), zones}}}});
    });

    // The pattern admits only letters, digits and underscores, so the captured name cannot bring a
    // slash or dot into the image path.
    router.raw("GET", "/media/([A-Za-z0-9_]+)\\.jpg", QStringLiteral("adMedia"), [&ctx](RequestContext& rc, httplib::Response& res) {
        const auto bytes = ctx.images.bytes(QStringLiteral("ads/%1.jpg").arg(rc.pathParam(0)));
        if (!bytes)
            throw HttpError::notFound(QStringLiteral("No such media"));
        res.status = 200;
        res.set_header("Cache-Control", "public, max-age=86400");
        res.set_content(bytes->constData(), size_t(bytes->size()), "image/jpeg");
    });

    router.raw("GET", "/media/ad-video\\.mp4", QStringLiteral("adMedia"), [&ctx](RequestContext&, httplib::Response& res) {
        const auto file = ctx.adMedia.video();
        // QFile needs a name even when there is no video, hence the empty default; the test of
        // `file` comes first, so that name is never opened. The file is looked up again for each
        // request and read whole into memory.
        QFile video(file.value_or(QString()));
        if (!file || !video.open(QIODevice::ReadOnly))
            throw HttpError::notFound(QStringLiteral("No such media"));
        const QByteArray bytes = video.readAll();
        res.status = 200;
        res.set_header("Cache-Control", "public, max-age=86400");
        // httplib answers Range requests from this content, as players ask for them.
        res.set_content(bytes.constData(), size_t(bytes.size()), "video/mp4");
    });

    // Finds the creative by the zone in the path; the `campaign` query value from the ad link is
    // not read.
    router.raw("GET", "/promo/([A-Za-z0-9_]+)", QStringLiteral("adLanding"), [](RequestContext& rc, httplib::Response& res) {
        const AdCreative* creative = adCreative(rc.pathParam(0));
        if (!creative)
            throw HttpError::notFound(QStringLiteral("No such campaign"));
        // The title is escaped because it goes into HTML here, while the JSON reply carries it as
        // it is.
        const QByteArray html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Morvi</title></head><body><h1>"
            + QString::fromUtf8(creative->title).toHtmlEscaped().toUtf8() + "</h1><p>A sponsored page of the local stand-in service.</p></body></html>";
        res.status = 200;
        res.set_content(html.constData(), size_t(html.size()), "text/html; charset=utf-8");
    });
}
