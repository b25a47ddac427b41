#pragma once

// The once-per-launch question "is there a newer build?". The root gate starts the check when the
// main interface first shows; a forced update then replaces the interface for the rest of the
// process, an optional one is offered until the reader puts it off (in memory only, so the next
// launch offers it again). A check that fails for any reason means "no update".

#include "MorviKit/Core/Guard.h"
#include "MorviKit/Records/AppUpdate.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace morvi {

class AppUpdateServiceProtocol;
class LocaleManager;

class AppUpdateState {
    Q_GADGET
public:
    enum class Kind { OptionalUpdate, ForceUpdate, Error, Idle, Checking, NoUpdate };
    Q_ENUM(Kind)

    static AppUpdateState optionalUpdate(AppUpdateInfo info) { return { Kind::OptionalUpdate, std::move(info), {} }; }
    static AppUpdateState forceUpdate(AppUpdateInfo info) { return { Kind::ForceUpdate, std::move(info), {} }; }
    static AppUpdateState error(QString message) { return { Kind::Error, std::nullopt, std::move(message) }; }
    static AppUpdateState idle() { return { Kind::Idle, std::nullopt, {} }; }
    static AppUpdateState checking() { return { Kind::Checking, std::nullopt, {} }; }
    static AppUpdateState noUpdate() { return { Kind::NoUpdate, std::nullopt, {} }; }

    AppUpdateState() = default;
    Kind kind() const { return m_kind; }
    /// The update of an optional or forced state.
    const std::optional<AppUpdateInfo>& info() const { return m_info; }
    QString message() const { return m_message; }

    /// Two updates of the same kind are the same state when their release ids agree (both absent
    /// counts as agreeing), whatever else they say.
    friend bool operator==(const AppUpdateState& a, const AppUpdateState& b);

private:
    AppUpdateState(Kind kind, std::optional<AppUpdateInfo> info, QString message)
        : m_kind(kind), m_info(std::move(info)), m_message(std::move(message)) { }

    Kind m_kind = Kind::Idle;
    std::optional<AppUpdateInfo> m_info;
    QString m_message;
};

class AppUpdateViewModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app creates the one AppUpdateViewModel")
    Q_PROPERTY(morvi::AppUpdateState::Kind state READ stateKind NOTIFY stateChanged)
    Q_PROPERTY(bool optionalDismissed READ optionalDismissed WRITE setOptionalDismissed NOTIFY optionalDismissedChanged)

public:
    static inline const QString appCode = QStringLiteral("morvicomic_ios_app");
    static inline const QString channel = QStringLiteral("stable");

    /// What the build says about itself, as text: the build number and the version name.
    struct BuildInfo {
        std::optional<QString> buildVersion;
        std::optional<QString> shortVersion;
        static BuildInfo current();
    };
    /// The machine's identifier for this installation; empty when there is none.
    using VendorId = std::function<QByteArray()>;

    AppUpdateViewModel(std::shared_ptr<AppUpdateServiceProtocol> service, LocaleManager& localeManager,
        BuildInfo buildInfo = BuildInfo::current(), VendorId vendorId = {}, QObject* parent = nullptr);
    ~AppUpdateViewModel() override;

    /// Runs the check once: from idle only, so a second start (while checking or after an
    /// answer) sends nothing. Never fails.
    QCoro::Task<> checkForUpdates();
    /// The same, started without waiting.
    Q_INVOKABLE void startCheck();

    const AppUpdateState& state() const { return m_state; }
    AppUpdateState::Kind stateKind() const { return m_state.kind(); }
    bool optionalDismissed() const { return m_optionalDismissed; }
    void setOptionalDismissed(bool dismissed);

    // The values of the request.
    qint64 buildNumber() const { return parseBuildNumber(m_buildInfo.buildVersion); }
    QString versionName() const { return m_buildInfo.shortVersion.value_or(QString()); }
    QString deviceIdHash() const;
    QString updateLocaleCode() const;

    /// A whole decimal number: an optional sign, then ASCII digits only, within 64 bits; anything
    /// else (missing, empty, a dot, a letter, a space, overflow) is 0.
    static qint64 parseBuildNumber(const std::optional<QString>& text);
    /// The machine id as a UUID: 32 hex digits (the Linux machine id) or a UUID's text form.
    static std::optional<QUuid> vendorUuid(const QByteArray& machineId);
    /// SHA-256 of the UUID's upper-case text (36 characters), as 64 lower-case hex digits.
    static QString hashDeviceIdentifier(const QUuid& uuid);
    /// "zh-Hant" for Chinese in traditional script, "zh-Hans" for other Chinese, else "en".
    static QString localeCode(const QLocale& locale);

Q_SIGNALS:
    void stateChanged();
    void optionalDismissedChanged();

private:
    void setState(AppUpdateState state);

    std::shared_ptr<AppUpdateServiceProtocol> m_service;
    LocaleManager& m_localeManager;
    BuildInfo m_buildInfo;
    VendorId m_vendorId;
    AppUpdateState m_state;
    bool m_optionalDismissed = false;
    Generation m_generation;
};

/// What the two update screens show of an update.
struct AppUpdatePresentation {
    /// The version name when present, else the build text; empty: no version line (an empty
    /// version name does not fall back to the build).
    QString versionText;
    bool hasReleaseNotes = false;
    /// The service's heading, shown as it is; empty: the catalogue's own heading.
    QString releaseNotesTitle;
    QString releaseNotesContent;
    /// Only with a download address.
    bool canUpdate = false;

    static AppUpdatePresentation of(const AppUpdateInfo& info);
    bool operator==(const AppUpdatePresentation&) const = default;
};

} // namespace morvi
