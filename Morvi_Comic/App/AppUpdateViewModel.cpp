/*
 * Asks the update service once whether a newer build exists and turns the answer into the state
 * that observers follow. startCheck launches checkForUpdates, which moves from idle to checking,
 * gathers the request from the build, the machine id and the current locale, and settles on a
 * forced, an optional or no update. The static helpers parse, hash and choose codes without
 * touching the object, and the presentation at the end reduces an update to display values.
 */
#include "Morvi_Comic/App/AppUpdateViewModel.h"

#include "MorviKit/Services/AppUpdateServiceProtocol.h"
#include "Morvi_Comic/App/LocaleManager.h"

#include <QCryptographicHash>
#include <QSysInfo>

#include <limits>

#ifndef MORVI_BUILD_NUMBER
#define MORVI_BUILD_NUMBER "0"
#endif
#ifndef MORVI_VERSION_NAME
#define MORVI_VERSION_NAME ""
#endif

namespace morvi {

bool operator==(const AppUpdateState& a, const AppUpdateState& b)
{
    if (a.m_kind != b.m_kind)
        return false;
    switch (a.m_kind) {
    case AppUpdateState::Kind::OptionalUpdate:
    case AppUpdateState::Kind::ForceUpdate:
        // Only the two update factories produce these kinds, and both fill in the info, so it can
        // be dereferenced here.
        return a.m_info->releaseId == b.m_info->releaseId;
    case AppUpdateState::Kind::Error:
        return a.m_message == b.m_message;
    default:
        return true;
    }
}

AppUpdateViewModel::BuildInfo AppUpdateViewModel::BuildInfo::current()
{
    return { QStringLiteral(MORVI_BUILD_NUMBER), QStringLiteral(MORVI_VERSION_NAME) };
}

// An empty vendorId function is replaced by Qt's machine id, so deviceIdHash can call the member
// without checking it.
AppUpdateViewModel::AppUpdateViewModel(std::shared_ptr<AppUpdateServiceProtocol> service, LocaleManager& localeManager,
    BuildInfo buildInfo, VendorId vendorId, QObject* parent)
    : QObject(parent)
    , m_service(std::move(service))
    , m_localeManager(localeManager)
    , m_buildInfo(std::move(buildInfo))
    , m_vendorId(vendorId ? std::move(vendorId) : VendorId([] { return QSysInfo::machineUniqueId(); }))
{
}

AppUpdateViewModel::~AppUpdateViewModel() = default;

QCoro::Task<> AppUpdateViewModel::checkForUpdates()
{
    if (m_state.kind() != AppUpdateState::Kind::Idle)
        co_return;
    // Set before the first suspension, so a second call made while the request is out no longer
    // finds idle and returns.
    setState(AppUpdateState::checking());

    const qint64 build = buildNumber();
    const QString version = versionName();
    const QString deviceHash = deviceIdHash();
    const QString locale = updateLocaleCode();
    // The coroutine's own reference keeps the service alive while it is suspended, even if this
    // object goes.
    const std::shared_ptr<AppUpdateServiceProtocol> service = m_service;
    const Ticket ticket = m_generation.current();

    std::optional<AppUpdateInfo> info;
    try {
        // Named locals live in the coroutine frame, so the arguments stay valid across the await
        // even if the service takes them by reference.
        const QString code = appCode;
        const std::optional<QString> channelValue = channel;
        const std::optional<QString> localeValue = locale;
        auto checking = service->checkForUpdate(code, build, version, deviceHash, channelValue, localeValue);
        auto answer = co_await guarded(ticket, std::move(checking));
        // Without an answer the coroutine ends here, before it touches a member again.
        if (!answer)
            co_return;
        info = std::move(*answer);
    } catch (...) {
        // Whatever went wrong, the reader simply sees no update.
        info.reset();
    }
    if (info && info->hasUpdate && info->updateType == AppUpdateType::force)
        setState(AppUpdateState::forceUpdate(*info));
    else if (info && info->hasUpdate && info->updateType == AppUpdateType::optional)
        setState(AppUpdateState::optionalUpdate(*info));
    else
        setState(AppUpdateState::noUpdate());
}

void AppUpdateViewModel::startCheck()
{
    // The object is passed as a parameter, not captured: the lambda itself is gone after this
    // statement, while the coroutine frame keeps its parameters.
    [](AppUpdateViewModel* self) -> QCoro::Task<> {
        try {
            co_await self->checkForUpdates();
        } catch (...) {
        }
    }(this);
}

void AppUpdateViewModel::setState(AppUpdateState state)
{
    // Compared before the move. An equal state is still stored, so newer details of the same
    // release replace the old ones, but no signal is sent.
    const bool changed = !(state == m_state);
    m_state = std::move(state);
    if (changed)
        Q_EMIT stateChanged();
}

void AppUpdateViewModel::setOptionalDismissed(bool dismissed)
{
    if (dismissed == m_optionalDismissed)
        return;
    m_optionalDismissed = dismissed;
    Q_EMIT optionalDismissedChanged();
}

QString AppUpdateViewModel::deviceIdHash() const
{
    // Without an identifier a random one stands in, so the hash then differs from launch to launch.
    return hashDeviceIdentifier(vendorUuid(m_vendorId()).value_or(QUuid::createUuid()));
}

QString AppUpdateViewModel::updateLocaleCode() const
{
    return localeCode(m_localeManager.effectiveLocale());
}

qint64 AppUpdateViewModel::parseBuildNumber(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return 0;
    const QString& s = *text;
    qsizetype i = 0;
    bool negative = false;
    if (s.at(0) == QLatin1Char('+') || s.at(0) == QLatin1Char('-')) {
        negative = s.at(0) == QLatin1Char('-');
        i = 1;
    }
    if (i == s.size())
        return 0;
    // Accumulated as a negative number, which reaches the minimum without overflowing.
    qint64 value = 0;
    constexpr qint64 minimum = std::numeric_limits<qint64>::min();
    for (; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        if (c < u'0' || c > u'9')
            return 0;
        const int digit = c - u'0';
        // Asks whether value * 10 - digit would fall below the minimum, rearranged so that the
        // test cannot overflow. At value -922337203685477580, a digit 8 gives exactly that bound
        // and passes, reaching the minimum; a digit 9 gives a bound ending in 579 and is refused.
        if (value < (minimum + digit) / 10)
            return 0;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // The minimum has no positive counterpart, so "9223372036854775808" is 0, while the same
    // digits after a minus are accepted.
    if (value == minimum)
        return 0;
    return -value;
}

std::optional<QUuid> AppUpdateViewModel::vendorUuid(const QByteArray& machineId)
{
    const QByteArray id = machineId.trimmed();
    if (id.size() == 32) {
        const QByteArray bytes = QByteArray::fromHex(id);
        // fromHex skips characters that are not hex digits, so 31 digits and one stray character
        // still give 16 bytes. Converting back exposes the difference.
        if (bytes.size() == 16 && bytes.toHex() == id.toLower()) {
            const QUuid uuid = QUuid::fromRfc4122(bytes);
            if (!uuid.isNull())
                return uuid;
        }
    }
    const QUuid uuid = QUuid::fromString(QLatin1String(id));
    if (!uuid.isNull())
        return uuid;
    return std::nullopt;
}

QString AppUpdateViewModel::hashDeviceIdentifier(const QUuid& uuid)
{
    // Letter case changes the hash, and toString gives lower case, so the conversion to upper case
    // must stay for a machine to keep its hash.
    const QByteArray text = uuid.toString(QUuid::WithoutBraces).toUpper().toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

QString AppUpdateViewModel::localeCode(const QLocale& locale)
{
    if (locale.language() != QLocale::Chinese)
        return QStringLiteral("en");
    return locale.script() == QLocale::TraditionalHanScript ? QStringLiteral("zh-Hant") : QStringLiteral("zh-Hans");
}

AppUpdatePresentation AppUpdatePresentation::of(const AppUpdateInfo& info)
{
    AppUpdatePresentation out;
    if (info.versionName)
        out.versionText = *info.versionName;
    else if (info.iosBuild)
        out.versionText = *info.iosBuild;
    // A localization with empty texts still counts as release notes.
    if (info.localization) {
        out.hasReleaseNotes = true;
        out.releaseNotesTitle = info.localization->title;
        out.releaseNotesContent = info.localization->content;
    }
    out.canUpdate = info.downloadUrl && !info.downloadUrl->isEmpty();
    return out;
}

} // namespace morvi
