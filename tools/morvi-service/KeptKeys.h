#pragma once

// The settings a client needs that the service makes up when not told them (the API key, the
// request-signing key, the ad service's port), kept in a lasting data directory so the service,
// started again on it, answers the clients it served before: the demo's app keeps working across
// a restart of the stand-in. What the command line names wins, and is kept in turn.

#include "Config.h"

#include <QString>

// Fills in from `dataDir`'s kept file what `config` has not from the command line. A file that
// cannot be read or holds something unusable is left out and reported in `problem` (the keys
// are then made up afresh, and the file replaced once the service runs).
void useKeptKeys(const QString& dataDir, ServiceConfig& config, QString* problem);

// Keeps the settings in use, `adPort` the one bound, readable by this user only. False, with
// `error`, when the file could not be written.
bool keepKeys(const QString& dataDir, const ServiceConfig& config, quint16 adPort, QString* error);

// The kept file's name inside the data directory.
QString keptKeysPath(const QString& dataDir);
