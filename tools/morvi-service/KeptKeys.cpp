/*
 * Reads and writes a small JSON file that carries the API key, the signing key and the ad port
 * from one run to the next. useKeptKeys fills the gaps in a config, and keepKeys later stores the
 * values in use, so both must agree on the three JSON names. Reading is all or nothing: one
 * unusable value leaves the config untouched.
 */
#include "KeptKeys.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

QString keptKeysPath(const QString& dataDir)
{
    return dataDir + QStringLiteral("/service-keys.json");
}

void useKeptKeys(const QString& dataDir, ServiceConfig& config, QString* problem)
{
    QFile file(keptKeysPath(dataDir));
    // No file is the normal first start, so problem stays unset.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString());
        return;
    }
    // A few hundred bytes; anything much larger is not ours.
    const QByteArray bytes = file.read(64 * 1024);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        *problem = QStringLiteral("%1 is not a JSON object").arg(file.fileName());
        return;
    }
    const QJsonObject kept = document.object();
    const QString apiKey = kept.value(QStringLiteral("apiKey")).toString();
    const std::optional<QByteArray> signingKey = signingKeyFromHex(kept.value(QStringLiteral("signingKeyHex")).toString());
    const QJsonValue adPort = kept.value(QStringLiteral("adPort"));
    // toInt gives 0 for a fraction, so 8081.5 fails the comparison, as 0 and 65536 fail the range.
    // A port equal to config.port is refused too.
    const bool adPortUsable = adPort.isDouble() && adPort.toDouble() == double(adPort.toInt()) && adPort.toInt() > 0
        && adPort.toInt() <= 65535 && quint16(adPort.toInt()) != config.port;
    if (apiKey.isEmpty() || !signingKey || !adPortUsable) {
        *problem = QStringLiteral("%1 holds no usable apiKey, signingKeyHex and adPort").arg(file.fileName());
        return;
    }
    if (!config.apiKeyGiven)
        config.apiKey = apiKey;
    if (!config.signingKeyGiven)
        config.signingKey = *signingKey;
    if (!config.adPortGiven)
        config.adPort = quint16(adPort.toInt());
}

// Takes the port separately from config, whose adPort may differ from the one actually bound.
bool keepKeys(const QString& dataDir, const ServiceConfig& config, quint16 adPort, QString* error)
{
    const QJsonObject kept {
        { QStringLiteral("apiKey"), config.apiKey },
        { QStringLiteral("signingKeyHex"), QString::fromLatin1(config.signingKey.toHex()) },
        { QStringLiteral("adPort"), int(adPort) },
    };
    QSaveFile file(keptKeysPath(dataDir));
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    // Secrets: never readable by anyone else, not even for a moment.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The result needs no check here: QSaveFile remembers a failed write, and commit then returns
    // false and leaves the previous file in place.
    file.write(QJsonDocument(kept).toJson(QJsonDocument::Compact));
    if (!file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    return true;
}
