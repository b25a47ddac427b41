/*
 * Serves a user's own record, bio change and avatar upload, and the profile of a user given by id.
 * The /users/me handlers act on rc.userId, which the router fills in during its guard checks, and
 * not on an id from the request. Refusals are thrown as HttpError, which the router turns into the
 * error reply.
 */
#include "Http.h"
#include "Multipart.h"
#include "Records.h"
#include "Routes.h"
#include "Server.h"
#include "ServiceContext.h"
#include "Store.h"
#include "Uploads.h"

#include <QTextBoundaryFinder>

#include <httplib.h>

namespace {

// What the client lets a reader write: 1000 user-perceived characters.
constexpr int kMaxBioLength = 1000;

// Starts at position 0 and counts the boundaries after it; at the end toNextBoundary() gives -1,
// which ends the loop. An "e" followed by a combining accent is two QChars but counts as 1, and an
// empty text gives 0.
int graphemes(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

} // namespace

void registerUserRoutes(Router& router, ServiceContext& ctx)
{
    const RouteGuards bearer{true, false, true};

    // The /users/me routes come before /users/{id}: the first match wins.
    router.json("GET", "/users/me", QStringLiteral("currentUser"), bearer, [&ctx](RequestContext& rc) {
        const auto user = ctx.store.run([&](QSqlDatabase& db) { return records::user(db, ctx, rc.userId); });
        if (!user)
            throw HttpError::notFound(QStringLiteral("User not found"));
        return Reply{*user};
    });

    // Stored as written: line breaks and spaces are the user's.
    router.json("PATCH", "/users/me/bio", QStringLiteral("updateBio"), bearer, [&ctx](RequestContext& rc) {
        const QString bio = RequestContext::requiredString(rc.jsonBody(), QStringLiteral("bio"));
        if (graphemes(bio) > kMaxBioLength)
            throw HttpError::badRequest(QStringLiteral("Bio must be at most %1 characters").arg(kMaxBioLength));
        ctx.store.run([&](QSqlDatabase& db) { sql::exec(db, QStringLiteral("UPDATE users SET bio = ? WHERE id = ?"), {bio, rc.userId}); });
        return Reply{QJsonObject{{QStringLiteral("bio"), bio}}, 200, QStringLiteral("Bio updated")};
    });

    // One part named "file" carrying the picture; other fields are ignored.
    router.json("POST", "/users/me/avatar", QStringLiteral("uploadAvatar"), bearer, [&ctx](RequestContext& rc) {
        // `file` will point into this list, so the list must stay alive and unchanged until the
        // upload is saved.
        const QList<FormPart> parts = parseMultipartForm(rc.contentType(), QByteArray::fromStdString(rc.request().body));
        const FormPart* file = nullptr;
        for (const FormPart& part : parts) {
            if (part.name != "file")
                continue;
            // Two candidates are refused rather than silently picking one.
            if (file)
                throw HttpError::badRequest(QStringLiteral("More than one part named file"));
            file = &part;
        }
        // A plain form field can also be named "file"; only a part with a filename is taken as an
        // upload.
        if (!file || !file->filename)
            throw HttpError::badRequest(QStringLiteral("A file part named file is required"));
        // A part without a content type is passed on with an empty one.
        const AvatarUploads::Stored stored = ctx.uploads.save(rc.userId, file->body, file->contentType.value_or(QByteArray()));
        return Reply{QJsonObject{
                         {QStringLiteral("avatarUrl"), ctx.imageUrl(stored.path)},
                         {QStringLiteral("avatarObjectKey"), stored.objectKey},
                     },
                     200, QStringLiteral("Avatar uploaded")};
    });

    router.json("GET", "/users/([^/]+)", QStringLiteral("userProfile"), bearer, [&ctx](RequestContext& rc) {
        const auto user = ctx.store.run([&](QSqlDatabase& db) { return records::user(db, ctx, rc.pathParam(0)); });
        if (!user)
            throw HttpError::notFound(QStringLiteral("User not found"));
        return Reply{*user};
    });
}
