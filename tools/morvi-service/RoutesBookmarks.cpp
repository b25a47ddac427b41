/*
 * Serves a user's bookmarks and the folders that hold them. Handlers that write do their checks
 * and changes inside one store transaction, so that rows, folder links and the bookmark counter of
 * the comic move together. The lists first fetch the ids of one page and then let records build
 * each entry. Page tokens are tied to a scope text, which has to be the same when a token is read
 * and when the next one is made. Queries are limited to rc.userId, or follow a check that the
 * folder belongs to that user.
 */
#include "Clock.h"
#include "Http.h"
#include "Paging.h"
#include "Records.h"
#include "Routes.h"
#include "Server.h"
#include "ServiceContext.h"
#include "Settings.h"
#include "Store.h"

#include <QJsonArray>
#include <QTextBoundaryFinder>
#include <QUuid>

namespace {

// Counted in characters as a reader sees them, not in QChar units.
constexpr int kMaxFolderName = 50;
// The default folder counts too, so a user can add 99 of their own.
constexpr qint64 kMaxFolders = 100;
const QString kDefaultFolderName = QStringLiteral("Default Folder");

// Id128 gives 32 hex digits without braces or hyphens, and the first 16 are kept: "fld-" leads to
// an id of 20 characters.
QString newId(const char* prefix)
{
    return QLatin1String(prefix) + QUuid::createUuid().toString(QUuid::Id128).left(16);
}

// Every user has one default folder, made on first use; it takes the bookmarks made without
// a folder and those of deleted folders, and cannot itself be deleted.
QString defaultFolder(QSqlDatabase& db, const QString& userId, qint64 now)
{
    // Call this inside a transaction, as the routes below do. The lookup and the insert belong
    // together; otherwise two requests could both find nothing and each make a default folder.
    const QVariant existing = sql::scalar(db, QStringLiteral("SELECT id FROM bookmark_folders WHERE user_id = ? AND is_default = 1"), {userId});
    if (existing.isValid())
        return existing.toString();
    const QString id = newId("fld-");
    sql::exec(db,
              QStringLiteral("INSERT INTO bookmark_folders (id, user_id, name, is_default, created_at_ms, updated_at_ms) VALUES (?, ?, ?, 1, ?, ?)"),
              {id, userId, kDefaultFolderName, now, now});
    return id;
}

// Another user's folder gets the same 404 as one that does not exist, so the answer does not
// reveal that it is there.
void requireFolder(QSqlDatabase& db, const QString& userId, const QString& folderId)
{
    if (!sql::scalar(db, QStringLiteral("SELECT 1 FROM bookmark_folders WHERE user_id = ? AND id = ?"), {userId, folderId}).isValid())
        throw HttpError::notFound(QStringLiteral("Folder not found"));
}

// One line of 1 to 50 characters after trimming; unique per user without regard to case.
QString folderName(QSqlDatabase& db, const QString& userId, const QString& raw, const QString& exceptFolder)
{
    const QString name = raw.trimmed();
    // Counts grapheme clusters, so an "e" followed by a combining accent is one character.
    // toNextBoundary gives -1 at the end, which stops the loop; an empty name leaves the length at
    // 0 and is refused below.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    int length = 0;
    while (finder.toNextBoundary() > 0)
        ++length;
    if (length < 1 || length > kMaxFolderName)
        throw HttpError::badRequest(QStringLiteral("Folder name must be 1 to %1 characters").arg(kMaxFolderName));
    // This runs on the trimmed name: a newline at the end is already gone, while one in the middle
    // is refused. Tabs are control characters and are refused as well.
    for (QChar c : name)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            throw HttpError::badRequest(QStringLiteral("Folder name must be one line"));
    // Names are compared here and not in SQL so that Qt's case rules apply, which also cover
    // letters outside ASCII such as "Đ" and "đ". Skipping exceptFolder lets a rename keep the
    // folder's own name or change only its case; a new folder passes an empty id, which matches no
    // id made by newId.
    QSqlQuery rows = sql::exec(db, QStringLiteral("SELECT id, name FROM bookmark_folders WHERE user_id = ?"), {userId});
    while (rows.next())
        if (rows.value(0).toString() != exceptFolder && rows.value(1).toString().compare(name, Qt::CaseInsensitive) == 0)
            throw HttpError::conflict(QStringLiteral("A folder with this name already exists"));
    return name;
}

// The real service sometimes sends these two counts as JSON text; so does this one, on every
// other page unless the admin interface says always or never.
QJsonValue count(const ServiceContext& ctx, const PageRequest& page, qint64 total)
{
    const CountAsText mode = ctx.settings.countAsText();
    // offset / size is the page index from 0. With a size of 20, offset 0 is page 0 and gives a
    // number, offset 20 is page 1 and gives text, offset 40 gives a number again. The size must
    // not be 0.
    const bool text = mode == CountAsText::Always || (mode == CountAsText::Alternate && (page.offset / page.size) % 2 == 1);
    return text ? QJsonValue(QString::number(total)) : QJsonValue(total);
}

QJsonObject success()
{
    return {{QStringLiteral("success"), true}};
}

} // namespace

void registerBookmarkRoutes(Router& router, ServiceContext& ctx)
{
    const RouteGuards bearer{true, false, true};

    router.json("POST", "/bookmarks", QStringLiteral("createBookmark"), bearer, [&ctx](RequestContext& rc) {
        const QJsonObject body = rc.jsonBody();
        const QString comicId = RequestContext::requiredString(body, QStringLiteral("comicId"));
        const auto folderId = RequestContext::optionalString(body, QStringLiteral("folderId"));
        const qint64 now = ctx.clock.nowMs();
        return ctx.store.transaction([&](QSqlDatabase& db) {
            if (!sql::scalar(db, QStringLiteral("SELECT 1 FROM comics WHERE id = ?"), {comicId}).isValid())
                throw HttpError::notFound(QStringLiteral("Comic not found"));
            if (folderId)
                requireFolder(db, rc.userId, *folderId);
            // The default folder is looked up, and made if need be, only when the request names no
            // folder.
            const QString target = folderId ? *folderId : defaultFolder(db, rc.userId, now);
            // A comic can be bookmarked once per user, whatever the folder. Saving it again into a
            // second folder is a conflict; the move route is the way to do that.
            if (sql::scalar(db, QStringLiteral("SELECT 1 FROM bookmarks WHERE user_id = ? AND comic_id = ?"), {rc.userId, comicId}).isValid())
                throw HttpError::conflict(QStringLiteral("The comic is already bookmarked"));
            sql::exec(db,
                      QStringLiteral("INSERT INTO bookmarks (id, user_id, comic_id, folder_id, created_at_ms, updated_at_ms) VALUES (?, ?, ?, ?, ?, ?)"),
                      {newId("bm-"), rc.userId, comicId, target, now, now});
            // Reached only after the insert, so the counter rises once per new bookmark. The
            // delete route takes it down again.
            sql::exec(db, QStringLiteral("UPDATE comics SET total_bookmarks = total_bookmarks + 1 WHERE id = ?"), {comicId});
            // The row was inserted in this same transaction, so the record is there to be
            // dereferenced.
            return Reply{*records::bookmark(db, ctx, rc.userId, comicId), 201, QStringLiteral("Bookmarked")};
        });
    });

    router.json("DELETE", "/bookmarks/([^/]+)", QStringLiteral("deleteBookmark"), bearer, [&ctx](RequestContext& rc) {
        const QString comicId = rc.pathParam(0);
        ctx.store.transaction([&](QSqlDatabase& db) {
            // The path holds the comic's id, not the bookmark's. The number of deleted rows
            // doubles as the existence check, and throwing here keeps the counter below untouched.
            if (sql::exec(db, QStringLiteral("DELETE FROM bookmarks WHERE user_id = ? AND comic_id = ?"), {rc.userId, comicId}).numRowsAffected() != 1)
                throw HttpError::notFound(QStringLiteral("Bookmark not found"));
            // MAX keeps a counter that is already 0 from going negative.
            sql::exec(db, QStringLiteral("UPDATE comics SET total_bookmarks = MAX(0, total_bookmarks - 1) WHERE id = ?"), {comicId});
        });
        return Reply{success()};
    });

    router.json("PATCH", "/bookmarks/([^/]+)/move", QStringLiteral("moveBookmark"), bearer, [&ctx](RequestContext& rc) {
        const QString toFolder = RequestContext::requiredString(rc.jsonBody(), QStringLiteral("toFolderId"));
        ctx.store.transaction([&](QSqlDatabase& db) {
            // The update below does not look at who owns the target folder, so this check is what
            // keeps a bookmark out of another user's folder.
            requireFolder(db, rc.userId, toFolder);
            // The new updated_at_ms is what brings a moved bookmark to the top of the list.
            const int moved = sql::exec(db, QStringLiteral("UPDATE bookmarks SET folder_id = ?, updated_at_ms = ? WHERE user_id = ? AND comic_id = ?"),
                                        {toFolder, ctx.clock.nowMs(), rc.userId, rc.pathParam(0)})
                                  .numRowsAffected();
            if (moved != 1)
                throw HttpError::notFound(QStringLiteral("Bookmark not found"));
        });
        return Reply{success()};
    });

    // All bookmarks, or one folder's; the most recently saved or moved first.
    router.json("GET", "/bookmarks", QStringLiteral("listBookmarks"), bearer, [&ctx](RequestContext& rc) {
        const auto folderId = rc.queryValue(QStringLiteral("folderId"));
        // The scope names the user and the folder, with "*" for all folders, so that a page token
        // from one list is not taken for a place in another. The \x1f separator keeps the parts
        // apart.
        const QString scope = QStringLiteral("bookmarks\x1f") + rc.userId + QLatin1Char('\x1f') + folderId.value_or(QStringLiteral("*"));
        const PageRequest page = readPageRequest(rc, ctx.pageTokens, scope);
        return ctx.store.run([&](QSqlDatabase& db) {
            QString where = QStringLiteral("user_id = ?");
            // The condition and its values grow together and in the same order, because the
            // placeholders are positional. The count and the page query share both, so the total
            // fits the list.
            QVariantList binds{rc.userId};
            if (folderId) {
                requireFolder(db, rc.userId, *folderId);
                where += QStringLiteral(" AND folder_id = ?");
                binds << *folderId;
            }
            const qint64 total = sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM bookmarks WHERE ") + where, binds).toLongLong();
            // The id settles ties. Bookmarks moved by a folder deletion all get the same time, and
            // without a fixed order they could repeat or go missing between pages.
            QSqlQuery rows = sql::exec(db,
                                       QStringLiteral("SELECT comic_id FROM bookmarks WHERE %1 ORDER BY updated_at_ms DESC, id LIMIT ? OFFSET ?").arg(where),
                                       binds + QVariantList{page.size, page.offset});
            QStringList comics;
            while (rows.next())
                comics << rows.value(0).toString();
            QJsonArray bookmarks;
            // A bookmark whose record cannot be built is left out, so a page may be shorter than
            // its size while the total still counts it.
            for (const QString& comicId : comics)
                if (const auto bookmark = records::bookmark(db, ctx, rc.userId, comicId))
                    bookmarks.append(*bookmark);
            const QJsonObject list{{QStringLiteral("bookmarks"), bookmarks}, {QStringLiteral("totalCount"), count(ctx, page, total)}};
            return Reply{withNextToken(list, ctx.pageTokens, scope, page, total)};
        });
    });

    // The default folder first, then the others in the order they were made.
    router.json("GET", "/bookmark-folders", QStringLiteral("listFolders"), bearer, [&ctx](RequestContext& rc) {
        const QString scope = QStringLiteral("folders\x1f") + rc.userId;
        const PageRequest page = readPageRequest(rc, ctx.pageTokens, scope);
        // A transaction even though this is a GET, since the default folder may be inserted. A new
        // user therefore sees one folder and not an empty list.
        return ctx.store.transaction([&](QSqlDatabase& db) {
            defaultFolder(db, rc.userId, ctx.clock.nowMs());
            const qint64 total = sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM bookmark_folders WHERE user_id = ?"), {rc.userId}).toLongLong();
            // The rowid settles the order of folders made in the same millisecond.
            QSqlQuery rows = sql::exec(db,
                                       QStringLiteral("SELECT id FROM bookmark_folders WHERE user_id = ?"
                                                      " ORDER BY is_default DESC, created_at_ms, rowid LIMIT ? OFFSET ?"),
                                       {rc.userId, page.size, page.offset});
            QStringList ids;
            while (rows.next())
                ids << rows.value(0).toString();
            QJsonArray folders;
            for (const QString& id : ids)
                folders.append(*records::folder(db, rc.userId, id));
            const QJsonObject list{{QStringLiteral("folders"), folders}, {QStringLiteral("totalCount"), count(ctx, page, total)}};
            return Reply{withNextToken(list, ctx.pageTokens, scope, page, total)};
        });
    });

    router.json("POST", "/bookmark-folders", QStringLiteral("createFolder"), bearer, [&ctx](RequestContext& rc) {
        const QString raw = RequestContext::requiredString(rc.jsonBody(), QStringLiteral("name"));
        const qint64 now = ctx.clock.nowMs();
        return ctx.store.transaction([&](QSqlDatabase& db) {
            // Made before the name and limit checks, so that its name is already taken and it is
            // included in the count.
            defaultFolder(db, rc.userId, now);
            const QString name = folderName(db, rc.userId, raw, {});
            // With 99 folders the insert still goes ahead and makes 100; with 100 it is refused.
            if (sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM bookmark_folders WHERE user_id = ?"), {rc.userId}).toLongLong() >= kMaxFolders)
                throw HttpError::badRequest(QStringLiteral("At most %1 folders").arg(kMaxFolders));
            const QString id = newId("fld-");
            sql::exec(db,
                      QStringLiteral("INSERT INTO bookmark_folders (id, user_id, name, is_default, created_at_ms, updated_at_ms) VALUES (?, ?, ?, 0, ?, ?)"),
                      {id, rc.userId, name, now, now});
            return Reply{*records::folder(db, rc.userId, id), 201, QStringLiteral("Folder created")};
        });
    });

    router.json("PATCH", "/bookmark-folders/([^/]+)", QStringLiteral("renameFolder"), bearer, [&ctx](RequestContext& rc) {
        const QString raw = RequestContext::requiredString(rc.jsonBody(), QStringLiteral("name"));
        const QString folderId = rc.pathParam(0);
        ctx.store.transaction([&](QSqlDatabase& db) {
            // The update below selects by folder id alone and relies on this check for ownership.
            requireFolder(db, rc.userId, folderId);
            // The default folder may be renamed as well, because it is found by its is_default
            // flag and not by its name.
            const QString name = folderName(db, rc.userId, raw, folderId);
            sql::exec(db, QStringLiteral("UPDATE bookmark_folders SET name = ?, updated_at_ms = ? WHERE id = ?"), {name, ctx.clock.nowMs(), folderId});
        });
        return Reply{success()};
    });

    router.json("DELETE", "/bookmark-folders/([^/]+)", QStringLiteral("deleteFolder"), bearer, [&ctx](RequestContext& rc) {
        const QString folderId = rc.pathParam(0);
        const qint64 now = ctx.clock.nowMs();
        const qint64 moved = ctx.store.transaction([&](QSqlDatabase& db) {
            requireFolder(db, rc.userId, folderId);
            // Fetched before the comparison because it serves twice: to refuse deleting the
            // default folder and as the new home of the bookmarks.
            const QString fallback = defaultFolder(db, rc.userId, now);
            if (fallback == folderId)
                throw HttpError::badRequest(QStringLiteral("The default folder cannot be deleted"));
            // The bookmarks move before their folder is deleted, so none is left pointing to a
            // missing folder. The count is 0 for an empty folder and is reported as
            // movedBookmarks.
            const qint64 count = sql::exec(db, QStringLiteral("UPDATE bookmarks SET folder_id = ?, updated_at_ms = ? WHERE user_id = ? AND folder_id = ?"),
                                           {fallback, now, rc.userId, folderId})
                                     .numRowsAffected();
            sql::exec(db, QStringLiteral("DELETE FROM bookmark_folders WHERE id = ?"), {folderId});
            return count;
        });
        return Reply{QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("movedBookmarks"), moved}}};
    });
}
