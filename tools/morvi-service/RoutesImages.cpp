/*
 * Serves image bytes by path, either from the uploads or from the service's own images, and lets
 * clients cache them for a day (86400 seconds).
 */
#include "Http.h"
#include "Images.h"
#include "Routes.h"
#include "Server.h"
#include "ServiceContext.h"
#include "Uploads.h"

#include <httplib.h>

// Images are public like a CDN's: the image loader sends no API key or token.
void registerImageRoutes(Router& router, ServiceContext& ctx)
{
    router.raw("GET", "/images/(.+)", QStringLiteral("images"), [&ctx](RequestContext& rc, httplib::Response& res) {
        // This test has to come first: an upload carries its own content type, while everything
        // past this branch is sent as image/jpeg.
        if (rc.pathParam(0).startsWith(QLatin1String("uploads/"))) {
            const auto upload = ctx.uploads.serve(rc.pathParam(0));
            if (!upload)
                throw HttpError::notFound(QStringLiteral("No such image"));
            res.status = 200;
            res.set_header("Cache-Control", "public, max-age=86400");
            // The length is passed explicitly because image data may contain zero bytes.
            res.set_content(upload->bytes.constData(), size_t(upload->bytes.size()), upload->contentType.toStdString());
            return;
        }
        const auto bytes = ctx.images.bytes(rc.pathParam(0));
        if (!bytes)
            throw HttpError::notFound(QStringLiteral("No such image"));
        res.status = 200;
        res.set_header("Cache-Control", "public, max-age=86400");
        res.set_content(bytes->constData(), size_t(bytes->size()), "image/jpeg");
    });
}
