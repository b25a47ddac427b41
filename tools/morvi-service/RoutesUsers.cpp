#include "Http.h"
#include "Records.h"
#include "Routes.h"
#include "Server.h"
#include "ServiceContext.h"
#include "Store.h"

void registerUserRoutes(Router& router, ServiceContext& ctx)
{
    router.json("GET", "/users/me", QStringLiteral("currentUser"), RouteGuards{true, false, true}, [&ctx](RequestContext& rc) {
        const auto user = ctx.store.run([&](QSqlDatabase& db) { return records::user(db, ctx, rc.userId); });
        if (!user)
            throw HttpError::notFound(QStringLiteral("User not found"));
        return Reply{*user};
    });
}
