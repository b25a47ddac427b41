/*
 * Interface for checking for an app update, so that callers need not know the concrete service.
 */
#pragma once

#include "MorviKit/Records/AppUpdate.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace morvi {

class AppUpdateServiceProtocol {
public:
    virtual ~AppUpdateServiceProtocol() = default;

    // channel and locale may be absent; the other four are mandatory.
    virtual QCoro::Task<AppUpdateInfo> checkForUpdate(QString appCode, qint64 buildNumber, QString versionName,
        QString deviceIdHash, std::optional<QString> channel, std::optional<QString> locale)
        = 0;
};

} // namespace morvi
