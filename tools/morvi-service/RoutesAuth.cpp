/*
 * Connects the account endpoints to ctx.accounts: each handler takes its fields from the JSON
 * body, makes one account call and wraps the outcome in a Reply. Login and refresh hand out a
 * token pair, and the refresh token in it is what refresh and logout take. Registration hands out
 * recovery codes, which the forgotten password route takes in place of the old password. The
 * handlers keep a reference to ctx, so it must outlive the router.
 */
#include "Auth.h"
#include "Routes.h"
#include "Server.h"
#include "ServiceContext.h"

#include <QJsonArray>

namespace {

// Login and refresh share this shape, so a client can read both answers alike. The lifetime is in
// seconds.
QJsonObject tokens(const TokenPair& pair)
{
    return {
        {QStringLiteral("accessToken"), pair.accessToken},
        {QStringLiteral("refreshToken"), pair.refreshToken},
        {QStringLiteral("tokenType"), QStringLiteral("Bearer")},
        {QStringLiteral("expiresIn"), pair.expiresInSec},
    };
}

// Body for the routes that have no data to give back: logout and the two password routes.
QJsonObject success()
{
    return {{QStringLiteral("success"), true}};
}

} // namespace

void registerAuthRoutes(Router& router, ServiceContext& ctx)
{
    // The flags stand for API key, signature and bearer token, in that order. These routes serve
    // callers who may have no usable access token.
    const RouteGuards signedPublic{true, true, false};

    router.json("POST", "/auth/login", QStringLiteral("login"), signedPublic, [&ctx](RequestContext& rc) {
        const QJsonObject body = rc.jsonBody();
        const QString username = RequestContext::requiredString(body, QStringLiteral("username"));
        const QString password = RequestContext::requiredString(body, QStringLiteral("password"));
        return Reply{tokens(ctx.accounts.login(username, password)), 200, QStringLiteral("Login successful")};
    });

    router.json("POST", "/auth/register", QStringLiteral("register"), signedPublic, [&ctx](RequestContext& rc) {
        const QJsonObject body = rc.jsonBody();
        const Registration created = ctx.accounts.registerUser(RequestContext::requiredString(body, QStringLiteral("username")),
                                                               RequestContext::requiredString(body, QStringLiteral("password")),
                                                               RequestContext::requiredString(body, QStringLiteral("displayName")));
        const QString message = QStringLiteral("Account created. Keep your recovery codes somewhere safe.");
        // The message goes out twice, once inside the body and once as the message of the Reply.
        return Reply{QJsonObject{{QStringLiteral("userId"), created.userId},
                                 {QStringLiteral("message"), message},
                                 {QStringLiteral("recoveryCodes"), QJsonArray::fromStringList(created.recoveryCodes)}},
                     201, message};
    });

    router.json("POST", "/auth/refresh", QStringLiteral("refreshToken"), signedPublic, [&ctx](RequestContext& rc) {
        const QJsonObject body = rc.jsonBody();
        // No bearer token is asked for, because the access token may already have expired when a
        // client refreshes.
        return Reply{tokens(ctx.accounts.refresh(RequestContext::requiredString(body, QStringLiteral("refreshToken"))))};
    });

    // Not signed and without bearer token: the refresh token in the body is
    // the credential.
    router.json("POST", "/auth/logout", QStringLiteral("logout"), RouteGuards{}, [&ctx](RequestContext& rc) {
        const QJsonObject body = rc.jsonBody();
        ctx.accounts.logout(RequestContext::requiredString(body, QStringLiteral("refreshToken")));
        return Reply{success(), 200, QStringLiteral("Logged out")};
    });

    router.json("POST", "/auth/forgot", QStringLiteral("forgotPassword"), signedPublic, [&ctx](RequestContext& rc) {
        const QJsonObject body = rc.jsonBody();
        ctx.accounts.forgotPassword(RequestContext::requiredString(body, QStringLiteral("username")),
                                    RequestContext::requiredString(body, QStringLiteral("recoveryCode")),
                                    RequestContext::requiredString(body, QStringLiteral("newPassword")));
        return Reply{success(), 200, QStringLiteral("Password has been reset")};
    });

    router.json("PATCH", "/auth/password", QStringLiteral("changePassword"), RouteGuards{true, false, true}, [&ctx](RequestContext& rc) {
        const QJsonObject body = rc.jsonBody();
        // The account comes from rc.userId and not from the body, so a caller cannot name another
        // user's account here.
        ctx.accounts.changePassword(rc.userId, RequestContext::requiredString(body, QStringLiteral("currentPassword")),
                                    RequestContext::requiredString(body, QStringLiteral("newPassword")));
        return Reply{success(), 200, QStringLiteral("Password changed")};
    });
}
