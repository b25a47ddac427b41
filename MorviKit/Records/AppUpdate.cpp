/*
 * Turns the JSON of an update check into plain records. AppUpdateInfo pulls in its nested
 * localization through the same reader, and the envelope decoder for the whole payload is compiled
 * at the end.
 */
#include "MorviKit/Records/AppUpdate.h"

namespace morvi {

AppUpdateLocalization AppUpdateLocalization::decode(const json::ObjectReader& r)
{
    AppUpdateLocalization out;
    out.locale = r.required<QString>("locale");
    out.title = r.required<QString>("title");
    out.content = r.required<QString>("content");
    return out;
}

AppUpdateInfo AppUpdateInfo::decode(const json::ObjectReader& r)
{
    AppUpdateInfo out;
    out.hasUpdate = r.required<bool>("hasUpdate");
    // Read independently of hasUpdate: a reply with hasUpdate false and updateType "force" decodes
    // as it stands, and isForce() is then true.
    out.updateType = r.required<AppUpdateType>("updateType");
    out.versionName = r.optional<QString>("versionName");
    out.iosBuild = r.optional<QString>("iosBuild");
    out.iosBuildNumber = r.optional<qint64>("iosBuildNumber");
    // Release notes may be absent, but once present they need locale, title and content.
    out.localization = r.optional<AppUpdateLocalization>("localization");
    out.downloadUrl = r.optional<QString>("downloadUrl");
    out.releaseId = r.optional<QString>("releaseId");
    return out;
}

MORVI_INSTANTIATE_PAYLOAD(AppUpdateInfo)

} // namespace morvi
