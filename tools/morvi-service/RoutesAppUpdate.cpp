/*
 * Answers the app's update check with one GET route. The handler first checks the query, then
 * reads the update mode from the settings and replies with either a short "none" object or the
 * full description of one fixed release. The release notes come from a small table, chosen by the
 * locale in the query. The reported build number is checked for presence and range but not
 * compared with the latest build.
 */
#include "Http.h"
#include "Routes.h"
#include "Server.h"
#include "ServiceContext.h"
#include "Settings.h"

#include <QRegularExpression>

namespace {

// Sent twice in the reply, as the text "4200" in iosBuild and as the number 4200 in
// iosBuildNumber.
constexpr qint64 kLatestBuild = 4200;
const QString kLatestVersion = QStringLiteral("4.2.0");

struct Notes
{
    const char* locale;
    const char* title;
    const char* content;
};

// The first row must stay English, since localization falls back to it. Locales are written in
// lower case because the language asked for is lower-cased before it is compared.
const Notes kNotes[] = {
    {"en", "Morvi Comic 4.2 is here", "Faster page loading, a calmer reader and many small fixes."},
    {"vi", "Đã có Morvi Comic 4.2", "Tải trang nhanh hơn, trình đọc mượt hơn và nhiều sửa lỗi nhỏ."},
    {"ja", "Morvi Comic 4.2 を公開しました", "ページの読み込みが速くなり、リーダーも快適になりました。"},
};

// Release notes in the language asked for ("vi", "vi-VN", "vi_VN"), English otherwise.
QJsonObject localization(const std::optional<QString>& locale)
{
    // "vi-VN" and "VI_vn" both become "vi"; a missing locale becomes empty text, which matches no
    // row.
    const QString language = locale.value_or(QString()).section(QRegularExpression(QStringLiteral("[-_]")), 0, 0).toLower();
    const Notes* chosen = &kNotes[0];
    for (const Notes& notes : kNotes)
        if (language == QLatin1String(notes.locale))
            chosen = &notes;
    return {
        {QStringLiteral("locale"), QString::fromUtf8(chosen->locale)},
        {QStringLiteral("title"), QString::fromUtf8(chosen->title)},
        {QStringLiteral("content"), QString::fromUtf8(chosen->content)},
    };
}

} // namespace

void registerAppUpdateRoutes(Router& router, ServiceContext& ctx)
{
    // API key, no token: the check runs before anyone signs in. What it answers is set with
    // --app-update or the admin interface, whatever build the client reports.
    router.json("GET", "/app-updates/check", QStringLiteral("checkAppUpdate"), RouteGuards{true, false, false}, [&ctx](RequestContext& rc) {
        // These calls are made for their checks alone; the values are not used.
        for (const char* name : {"appCode", "versionName", "deviceIdHash"})
            rc.requiredQuery(QLatin1String(name));
        if (rc.requiredQuery(QStringLiteral("platform")) != QLatin1String("ios"))
            throw HttpError::badRequest(QStringLiteral("platform must be ios"));
        if (!rc.queryInt(QStringLiteral("buildNumber"), 0, 999999999))
            throw HttpError::badRequest(QStringLiteral("buildNumber is required"));
        rc.queryValue(QStringLiteral("channel")); // single-valued when given
        const auto locale = rc.queryValue(QStringLiteral("locale"));

        const AppUpdateMode mode = ctx.settings.appUpdate();
        if (mode == AppUpdateMode::None)
            return Reply{QJsonObject{{QStringLiteral("hasUpdate"), false}, {QStringLiteral("updateType"), QStringLiteral("none")}}};
        // Modes other than None share this reply and differ only in updateType.
        return Reply{QJsonObject{
            {QStringLiteral("hasUpdate"), true},
            {QStringLiteral("updateType"), appUpdateModeName(mode)},
            {QStringLiteral("versionName"), kLatestVersion},
            {QStringLiteral("iosBuild"), QString::number(kLatestBuild)},
            {QStringLiteral("iosBuildNumber"), kLatestBuild},
            {QStringLiteral("localization"), localization(locale)},
            {QStringLiteral("downloadUrl"), QStringLiteral("https://apps.apple.com/app/id6450000042")},
            {QStringLiteral("releaseId"), QStringLiteral("rel-") + kLatestVersion},
        }};
    });
}
