// The once-per-launch update check: which answers become which state, that it runs once, what
// it sends, how the build number, device hash and locale code are made, and the two screens.

#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Networking/APIError.h"
#include "Morvi_Comic/App/AppUpdateViewModel.h"
#include "Morvi_Comic/App/LocaleManager.h"
#include "fakes/FakeServices.h"
#include "support/Await.h"
#include "support/QmlTestHarness.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <limits>

using namespace morvi;
using morvi::test::FakeAppUpdateService;
using Kind = AppUpdateState::Kind;

namespace {

// Sets only the fields the update decision turns on; the rest keep their defaults, and a test that
// needs a version name or link fills it in on the result.
AppUpdateInfo updateInfo(bool hasUpdate, AppUpdateType type, std::optional<QString> releaseId = std::nullopt)
{
    AppUpdateInfo out;
    out.hasUpdate = hasUpdate;
    out.updateType = type;
    out.releaseId = std::move(releaseId);
    return out;
}

// The same 32 hex digits as the UUID below, without dashes or capitals. The expected hash is of
// the dashed upper-case form, so these bytes have to be put into that form before hashing.
const QByteArray kMachineId = QByteArrayLiteral("0123456789abcdef0123456789abcdef");
// SHA-256 of "01234567-89AB-CDEF-0123-456789ABCDEF".
const QString kMachineHash = QStringLiteral("7e07c7f349acfdc0fb282af3f288ff05e140bfe61d87a7a94f8e356ecdc512a1");

// Members are built in this order and the later ones lean on the earlier: the locale manager takes
// the defaults, the view model takes the service and the locale manager. The desktop lambda holds
// this and reads the member at each call, so a test may change desktop after construction, but a
// Fixture must not be copied or moved.
struct Fixture {
    InMemoryUserDefaults defaults;
    QLocale desktop { QLocale::English };
    LocaleManager locale { defaults, [this] { return desktop; } };
    std::shared_ptr<FakeAppUpdateService> service = std::make_shared<FakeAppUpdateService>();
    AppUpdateViewModel viewModel { service, locale, { QStringLiteral("42"), QStringLiteral("1.4.0") },
        [] { return kMachineId; } };
};

// One row of the table below. The name becomes the suffix of the test's name, so it must be unique
// and hold only letters, digits and underscores.
struct AnswerCase {
    const char* name;
    std::optional<AppUpdateInfo> answer; // none: the request fails
    Kind state;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of the
// struct's raw bytes.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class UpdateAnswerTest : public ::testing::TestWithParam<AnswerCase> { };

TEST_P(UpdateAnswerTest, EndsInTheStateTheAnswerCallsFor)
{
    const AnswerCase& c = GetParam();
    Fixture f;
    // Attached before the check starts, because the change to Checking is one of the two signals
    // counted at the end.
    QSignalSpy changed(&f.viewModel, &AppUpdateViewModel::stateChanged);
    // The task is held, not awaited: a QCoro task runs at once up to its first suspension, here
    // the unanswered request. Awaiting it on this line would wait for an answer that is only given
    // further down.
    QCoro::Task<> check = f.viewModel.checkForUpdates();
    EXPECT_EQ(f.viewModel.stateKind(), Kind::Checking);
    // An assertion that stops the test, since release and fail below need a pending request to act
    // on.
    ASSERT_EQ(f.service->checkForUpdateCalls.pendingCount(), 1);

    // Asked again while checking, and again once answered: nothing more is sent.
    test::await(f.viewModel.checkForUpdates());
    if (c.answer)
        f.service->checkForUpdateCalls.release(*c.answer);
    else
        f.service->checkForUpdateCalls.fail(APIError::serverError());
    // The first check can finish only now that its request is answered; the state is read after
    // this.
    test::await(std::move(check));
    test::await(f.viewModel.checkForUpdates());

    EXPECT_EQ(f.viewModel.stateKind(), c.state);
    // One request for three calls to checkForUpdates: the first sends it, the second finds a check
    // running, and the third finds one already done, even when the request failed.
    EXPECT_EQ(f.service->checkForUpdateCalls.count(), 1);
    EXPECT_EQ(changed.count(), 2) << "checking, then the outcome";
}

// Both fields must agree before a screen is shown: hasUpdate false gives NoUpdate even with type
// force, and hasUpdate true with type none gives NoUpdate too.
INSTANTIATE_TEST_SUITE_P(AppUpdate, UpdateAnswerTest,
    ::testing::Values(AnswerCase { "force", updateInfo(true, AppUpdateType::force), Kind::ForceUpdate },
        AnswerCase { "optional", updateInfo(true, AppUpdateType::optional), Kind::OptionalUpdate },
        AnswerCase { "update_of_type_none", updateInfo(true, AppUpdateType::none), Kind::NoUpdate },
        AnswerCase { "no_update_though_forced_type", updateInfo(false, AppUpdateType::force), Kind::NoUpdate },
        AnswerCase { "no_update_though_optional_type", updateInfo(false, AppUpdateType::optional), Kind::NoUpdate },
        AnswerCase { "failure_is_no_update_never_error", std::nullopt, Kind::NoUpdate }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AppUpdate, SendsTheAppsValuesInOrder)
{
    Fixture f;
    // The answer is set up beforehand, so the check can be awaited in one go without a release.
    f.service->checkForUpdateCalls.answer(updateInfo(false, AppUpdateType::none));
    // Differs from the fixture's English desktop, so the code seen below must come from the chosen
    // language.
    f.locale.setLocale(LocaleManager::AppLocale::ZhHant);
    test::await(f.viewModel.checkForUpdates());
    ASSERT_EQ(f.service->checkForUpdateCalls.count(), 1);
    // The bindings go by position: if the service's parameters are reordered, these names must be
    // reordered with them.
    const auto& [appCode, build, version, deviceHash, channel, locale] = f.service->checkForUpdateCalls.arguments(0);
    EXPECT_EQ(appCode, QStringLiteral("morvicomic_ios_app"));
    EXPECT_EQ(build, 42);
    EXPECT_EQ(version, QStringLiteral("1.4.0"));
    EXPECT_EQ(deviceHash, kMachineHash);
    EXPECT_EQ(channel, QStringLiteral("stable"));
    EXPECT_EQ(locale, QStringLiteral("zh-Hant"));
}

TEST(AppUpdate, DeviceHashIsStableForAMachineAndRandomWithoutOne)
{
    // vendorUuid returns an optional, and dereferencing it relies on kMachineId being a
    // well-formed id.
    EXPECT_EQ(AppUpdateViewModel::hashDeviceIdentifier(*AppUpdateViewModel::vendorUuid(kMachineId)), kMachineHash);
    // The same machine written as a UUID, in either case, hashes the same.
    EXPECT_EQ(AppUpdateViewModel::vendorUuid("01234567-89AB-CDEF-0123-456789ABCDEF"),
        AppUpdateViewModel::vendorUuid(kMachineId));
    EXPECT_EQ(AppUpdateViewModel::vendorUuid("{01234567-89ab-cdef-0123-456789abcdef}"),
        AppUpdateViewModel::vendorUuid(kMachineId));
    // Empty, malformed, and of the right length but not hex: 32 characters alone are not enough.
    for (const QByteArray& unusable : { QByteArray(), QByteArrayLiteral("not-an-id"), QByteArray(32, 'z') })
        EXPECT_FALSE(AppUpdateViewModel::vendorUuid(unusable)) << unusable.constData();

    InMemoryUserDefaults defaults;
    LocaleManager locale(defaults);
    // Built by hand because Fixture always supplies a machine id; this source returns an empty
    // one.
    AppUpdateViewModel withoutId(std::make_shared<FakeAppUpdateService>(), locale, {}, [] { return QByteArray(); });
    const QString first = withoutId.deviceIdHash();
    // A SHA-256 digest is 32 bytes, written as two hex digits each.
    EXPECT_EQ(first.size(), 64);
    EXPECT_EQ(first, first.toLower());
    // Both calls go to the same view model, so the random replacement is not kept between calls.
    EXPECT_NE(first, withoutId.deviceIdHash()) << "a missing id is replaced by a fresh random one";
}

TEST(AppUpdate, BuildNumberIsAWholeDecimalNumberOrZero)
{
    // The limits of qint64 are the edge: 9223372036854775807 is kept, while one more gives 0
    // instead of wrapping or stopping at the maximum. A sign and leading zeros are accepted, but a
    // space, a fraction or trailing letters make the whole text 0, not just the part after the
    // digits.
    const struct {
        std::optional<QString> text;
        qint64 number;
    } cases[] = {
        { QStringLiteral("42"), 42 },
        { QStringLiteral("+7"), 7 },
        { QStringLiteral("-3"), -3 },
        { QStringLiteral("007"), 7 },
        { QStringLiteral("9223372036854775807"), std::numeric_limits<qint64>::max() },
        { QStringLiteral("-9223372036854775808"), std::numeric_limits<qint64>::min() },
        { QStringLiteral("9223372036854775808"), 0 },
        { QStringLiteral("1.0"), 0 },
        { QStringLiteral("12a"), 0 },
        { QStringLiteral(" 1"), 0 },
        { QStringLiteral("+"), 0 },
        { QString::fromUtf8("١٢"), 0 }, // digits, but not ASCII ones
        { QString(), 0 },
        { std::nullopt, 0 },
    };
    for (const auto& c : cases) {
        // A missing text has nothing to print, so a marker stands in for it and tells it apart
        // from the empty one.
        SCOPED_TRACE(c.text.value_or(QStringLiteral("<missing>")).toStdString());
        EXPECT_EQ(AppUpdateViewModel::parseBuildNumber(c.text), c.number);
    }
}

TEST(AppUpdate, LocaleCodeFollowsTheInterfaceLanguage)
{
    using AppLocale = LocaleManager::AppLocale;
    // With System the desktop decides: zh_TW names no script yet gives zh-Hant, bare zh gives
    // zh-Hans, and a language other than Chinese falls back to en. An explicit choice wins over
    // the desktop, as in the last three rows.
    const struct {
        AppLocale choice;
        const char* desktop;
        const char* code;
    } cases[] = {
        { AppLocale::System, "zh_Hant_TW", "zh-Hant" },
        { AppLocale::System, "zh_TW", "zh-Hant" },
        { AppLocale::System, "zh", "zh-Hans" },
        { AppLocale::System, "zh_CN", "zh-Hans" },
        { AppLocale::System, "ja_JP", "en" },
        { AppLocale::System, "C", "en" },
        { AppLocale::ZhHant, "ja_JP", "zh-Hant" },
        { AppLocale::ZhHans, "zh_TW", "zh-Hans" },
        { AppLocale::En, "zh_CN", "en" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.desktop) + " " + LocaleManager::rawValue(c.choice).toStdString());
        // A fresh fixture for each row, so the language chosen in one is not still stored for the
        // next.
        Fixture f;
        // Takes effect although the locale manager already exists, because its lambda returns the
        // member's current value.
        f.desktop = QLocale(QString::fromLatin1(c.desktop));
        f.locale.setLocale(c.choice);
        EXPECT_EQ(f.viewModel.updateLocaleCode(), QString::fromLatin1(c.code));
    }
}

TEST(AppUpdate, StatesOfTheSameReleaseAreEqualAndDismissalNotifiesOnce)
{
    // Update states compare by kind and release id, not by the rest of the answer: the first pair
    // shares r1 and is equal though hasUpdate and the type differ. Two missing ids match, a
    // missing one does not match r1, and the same r1 under optional and force is unequal. Errors
    // compare by message.
    const struct {
        AppUpdateState a;
        AppUpdateState b;
        bool equal;
    } cases[] = {
        { AppUpdateState::optionalUpdate(updateInfo(true, AppUpdateType::optional, QStringLiteral("r1"))),
            AppUpdateState::optionalUpdate(updateInfo(false, AppUpdateType::none, QStringLiteral("r1"))), true },
        { AppUpdateState::optionalUpdate(updateInfo(true, AppUpdateType::optional)),
            AppUpdateState::optionalUpdate(updateInfo(true, AppUpdateType::optional)), true },
        { AppUpdateState::optionalUpdate(updateInfo(true, AppUpdateType::optional, QStringLiteral("r1"))),
            AppUpdateState::optionalUpdate(updateInfo(true, AppUpdateType::optional)), false },
        { AppUpdateState::optionalUpdate(updateInfo(true, AppUpdateType::optional, QStringLiteral("r1"))),
            AppUpdateState::forceUpdate(updateInfo(true, AppUpdateType::optional, QStringLiteral("r1"))), false },
        { AppUpdateState::error(QStringLiteral("a")), AppUpdateState::error(QStringLiteral("a")), true },
        { AppUpdateState::error(QStringLiteral("a")), AppUpdateState::error(QStringLiteral("b")), false },
        { AppUpdateState::idle(), AppUpdateState::noUpdate(), false },
        { AppUpdateState::checking(), AppUpdateState::checking(), true },
    };
    for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i) {
        SCOPED_TRACE(i);
        // Compares the result of == with the expected bool, so unequal pairs are tested as well;
        // the index traced above tells which row failed.
        EXPECT_EQ(cases[i].a == cases[i].b, cases[i].equal);
    }

    Fixture f;
    QSignalSpy dismissed(&f.viewModel, &AppUpdateViewModel::optionalDismissedChanged);
    f.viewModel.setOptionalDismissed(true);
    // Setting the value it already has emits nothing, which keeps the count at one.
    f.viewModel.setOptionalDismissed(true);
    EXPECT_EQ(dismissed.count(), 1);
}

TEST(AppUpdate, ScreensShowTheVersionNotesAndUpdateAsTheUpdateAllows)
{
    // Present but with empty title and content: the row using it shows that notes count as
    // existing by the localization being there, not by its text.
    AppUpdateLocalization notes { QStringLiteral("en"), QString(), QString() };
    // The build number stands in only when the version name is missing; one that is present but
    // empty still wins and leaves the line blank. The update flag, last in each expected value, is
    // false for a missing or empty link but true for a single space, as the link is not trimmed.
    // Markup in a title comes through unchanged.
    const struct {
        const char* name;
        std::optional<QString> versionName;
        std::optional<QString> iosBuild;
        std::optional<AppUpdateLocalization> localization;
        std::optional<QString> downloadUrl;
        AppUpdatePresentation shown;
    } cases[] = {
        { "version_name", QStringLiteral("2.1"), QStringLiteral("210"), std::nullopt, QStringLiteral("https://x"),
            { QStringLiteral("2.1"), false, {}, {}, true } },
        { "empty_version_name_hides_the_line", QString(), QStringLiteral("210"), std::nullopt, std::nullopt,
            { {}, false, {}, {}, false } },
        { "build_when_no_version_name", std::nullopt, QStringLiteral("210"), std::nullopt, QString(),
            { QStringLiteral("210"), false, {}, {}, false } },
        { "notes_with_empty_title_and_content", std::nullopt, std::nullopt, notes, QStringLiteral(" "),
            { {}, true, {}, {}, true } },
        { "notes_with_title", std::nullopt, std::nullopt,
            AppUpdateLocalization { QStringLiteral("en"), QStringLiteral("<b>Big</b>"), QStringLiteral("Fixes") },
            std::nullopt, { {}, true, QStringLiteral("<b>Big</b>"), QStringLiteral("Fixes"), false } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from a new update, so no field is left over from the row before.
        AppUpdateInfo update = updateInfo(true, AppUpdateType::optional);
        update.versionName = c.versionName;
        update.iosBuild = c.iosBuild;
        update.localization = c.localization;
        update.downloadUrl = c.downloadUrl;
        EXPECT_EQ(AppUpdatePresentation::of(update), c.shown);
    }
}

} // namespace
