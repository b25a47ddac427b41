#pragma once

// Start-up settings that must never be literals in the source: where the service lives, the keys
// shared with it and the name of the secure-store entries. Read from a JSON file, then overridden
// by environment variables. Nothing here ever puts a secret's value into a message.

#include "MorviKit/Networking/FetchRule.h"
#include "MorviKit/Networking/SecureNetwork.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <stdexcept>

namespace morvi {

class ConfigurationError : public std::runtime_error {
public:
    ConfigurationError(const QString& setting, const QString& problem);
    QString setting() const { return m_setting; }
    QString message() const { return m_message; }

private:
    QString m_setting;
    QString m_message;
};

struct AppConfiguration {
    QUrl apiBaseUrl;
    QString apiKey;
    // Exactly 64 bytes of valid UTF-8: `signing_key_hex`, or else the XOR of the two 64-byte
    // tables `signing_key_table_a_hex` and `signing_key_table_b_hex`.
    QByteArray signingKey;
    QString keychainService;
    QUrl adHost;
    QUrl shareHost;
    int sizeClassWidth = 700; // window width from which the split layout is used
    // The system's certificate authorities, plus the one in `ca_file` when given (a private
    // service's, such as the local stand-in's), for every host the app talks to.
    TlsTrust tlsTrust;

    /// The file named by MORVI_CONFIG, else `morvi.json` in the app's config location.
    static QString defaultFilePath(const QProcessEnvironment& env);

    /// Reads `filePath` (may be missing when every setting comes from the environment) and
    /// applies the MORVI_* environment overrides. Throws ConfigurationError naming the setting.
    static AppConfiguration load(const QString& filePath, const QProcessEnvironment& env);

    /// The setting names as they appear in the file; the environment uses MORVI_ + upper case.
    static QString environmentName(const QString& setting);

    /// The settings every start needs, by their names in the file, in the order they are checked.
    static QStringList requiredSettings();
};

/// Strict UTF-8: no overlongs, surrogates or code points above U+10FFFF.
bool isValidUtf8(const QByteArray& bytes);

} // namespace morvi
