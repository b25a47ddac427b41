/*
 * Drives the profile view model and the avatar probe without a window, mostly through a fixture
 * whose session, user service, probe checks, waits and clock are under the test's control. A
 * service call is either held until the test releases it or answered with a reply set beforehand,
 * so the state between two steps can be examined. A bio save updates first and refetches the user
 * afterwards. An upload goes through the user service to the probe, which tries the new address
 * until a check confirms it and then writes it to the session both share. Towards the end the
 * probe's own request is tried against a loopback server.
 */
#include "LibraryTestSupport.h"

#include "Morvi_Comic/Library/AvatarProbe.h"
#include "Morvi_Comic/Library/ProfileViewModel.h"
#include "fakes/FakeServices.h"
#include "support/Await.h"
#include "support/FakeHttpServer.h"

#include "MorviKit/Networking/APIError.h"
#include "MorviKit/Stores/Outbox.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QSignalSpy>
#include <QUrlQuery>

#include "support/HeldSleeps.h"

#include <gtest/gtest.h>

using namespace morvi;
using namespace morvi::test;
using namespace std::chrono_literals;

namespace {

// A probe whose attempts and sleeps the test answers: nothing goes to the network, no real time
// passes.
struct ProfileFixture {
    // The order of the members matters: the probe and the view model hold on to the session, so it
    // is built before them and destroyed after them. The view model comes last and can be reset
    // early to stand for a closing sheet.
    Session session;
    QNetworkAccessManager network;
    AvatarProbe probe { session.auth, &network };
    // Each attempt of the probe lands here with its address and waits until the test releases it,
    // unless an answer was set beforehand.
    RecordedCall<bool(QUrl)> checks;
    QList<std::chrono::milliseconds> sleeps;
    // A fixed start makes the `cb` values predictable. Each reading adds one, so the first attempt
    // carries 1700000000000 and the second 1700000000001.
    qint64 now = 1'700'000'000'000;
    std::shared_ptr<FakeUserService> users = std::make_shared<FakeUserService>();
    std::unique_ptr<ProfileViewModel> vm;

    // The hooks capture `this`, so the fixture has to stay where it was built. They are in place
    // before the view model exists, so no attempt can reach the network.
    ProfileFixture()
    {
        probe.setCheck([this](QUrl url) { return checks(std::move(url)); });
        // The wait is recorded and returns at once, which lets a test compare the whole series of
        // pauses without sitting through it.
        probe.setSleep([this](std::chrono::milliseconds wait) -> QCoro::Task<void> {
            sleeps.append(wait);
            co_return;
        });
        probe.setClock([this] { return now++; });
        vm = std::make_unique<ProfileViewModel>(session.auth, users, session.defaults, probe,
            ProfileViewModel::VersionInfo { QStringLiteral("1.2"), QStringLiteral("34") });
    }

    QString avatarUrl() const { return session.auth.currentUserAvatarUrl(); }
    bool hasPreview() const { return session.auth.hasAvatarPreview(); }

    /// Starts an upload and answers it with `url`.
    void uploadAndAnswer(const QString& url, const QByteArray& bytes = "picture")
    {
        // The gate is set before the upload starts, so the call is still held when the release
        // below looks for it.
        users->uploadAvatarCalls.gate();
        // The same bytes serve as the file to send and as the preview. The returned task is not
        // awaited, because it cannot end before the release on the next line.
        vm->uploadAvatar(bytes, QStringLiteral("avatar.png"), QStringLiteral("image/png"), bytes);
        users->uploadAvatarCalls.release(AvatarUpdateData { url, QStringLiteral("key") });
    }
};

} // namespace

// Log Out, confirmed while changes of the reader's have not reached the service, asks about them
// before signing out: kept, they stay on the device under the account for its next sign-in;
// dropped, they are gone. With none, it asks nothing more.
TEST(ProfileLogout, UnsentChangesAreAskedAboutThenKeptOrDroppedAsTheReaderSays)
{
    // The `left` column is what storage must hold after signing out: both of two changes when
    // kept, none when dropped.
    const struct {
        const char* answer;
        qsizetype unsent; // before Log Out
        bool drop;
        qsizetype left;
    } cases[] = {
        { "keep", 2, false, 2 },
        { "drop", 2, true, 0 },
        { "nothing unsent", 0, false, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        ProfileFixture f;
        // Uses the id of the fixture's signed-in user and the session's defaults, so what is
        // written here can be read back through a second outbox at the end.
        auto outbox = std::make_shared<Outbox>(f.session.defaults, QStringLiteral("u1"));
        for (qsizetype i = 0; i < c.unsent; ++i)
            outbox->add({ QStringLiteral("likeComic"), QStringLiteral("c-%1").arg(i), {}, {}, {} });
        f.vm->setOutbox(outbox);
        f.vm->confirmLogout();
        // Without unsent changes confirmLogout has to sign out by itself, so that row goes
        // straight to the wait below.
        if (c.unsent > 0) {
            EXPECT_TRUE(f.vm->showUnsentQuestion());
            EXPECT_EQ(f.vm->unsentChanges(), c.unsent);
            EXPECT_TRUE(f.session.auth.isAuthenticated()) << "signed out before the reader answered";
            if (c.drop)
                f.vm->logOutDroppingUnsent();
            else
                f.vm->logOutKeepingUnsent();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !f.session.auth.isAuthenticated(); }, 5000));
        EXPECT_FALSE(f.vm->showUnsentQuestion());
        // A new outbox is opened over the same defaults, so the count comes from what was stored
        // and not from the memory of the first object.
        EXPECT_EQ(Outbox(f.session.defaults, QStringLiteral("u1")).writes().size(), c.left);
    }
}

TEST(ProfileBio, BlankDraftIsRefusedWithoutSending)
{
    // Covers both an empty draft and one made of spaces, a tab and line breaks, which is empty
    // once trimmed.
    for (const QString& draft : { QString(), QStringLiteral("  \n\t \n") }) {
        ProfileFixture f;
        f.vm->startEditing();
        f.vm->setEditBio(draft);
        QSignalSpy saving(f.vm.get(), &ProfileViewModel::isSavingBioChanged);
        await(f.vm->saveBioTask());
        EXPECT_EQ(f.vm->editError(), QStringLiteral("Bio cannot be empty."));
        EXPECT_EQ(f.users->updateBioCalls.count(), 0);
        // The saving flag must not even flicker: a blank draft is refused before the save counts
        // as begun.
        EXPECT_EQ(saving.count(), 0);
        EXPECT_TRUE(f.vm->isEditing());
    }
}

TEST(ProfileBio, SavesTrimmedTextThenRefetchesStoresAndCloses)
{
    ProfileFixture f;
    f.vm->startEditing();
    EXPECT_EQ(f.vm->editBio(), QStringLiteral("old bio"));
    f.vm->setEditBio(QStringLiteral("  word\n"));
    // Uses the form that returns at once, as the button does. Awaiting saveBioTask would block
    // here, because the update is held until the test releases it.
    f.vm->saveBio();
    ASSERT_EQ(f.users->updateBioCalls.pendingCount(), 1);
    EXPECT_EQ(std::get<0>(f.users->updateBioCalls.lastArguments()), QStringLiteral("word"));
    // Trimming applies to what is sent. The draft in the editor keeps its spaces, so the text does
    // not jump under the reader's cursor during the save.
    EXPECT_EQ(f.vm->editBio(), QStringLiteral("  word\n"));
    EXPECT_TRUE(f.vm->isSavingBio());
    EXPECT_EQ(f.users->getCurrentUserCalls.count(), 0); // strictly after the update

    f.users->updateBioCalls.release(BioUpdateData { QStringLiteral("word") });
    ASSERT_EQ(f.users->getCurrentUserCalls.pendingCount(), 1);

    // When the editor closes, the session already holds the fetched user.
    QString bioWhenClosed;
    // The slot reads the session at the moment the editor closes. If the editor closed before the
    // user was stored, it would catch "old bio" here.
    QObject::connect(f.vm.get(), &ProfileViewModel::isEditingChanged, [&] { bioWhenClosed = f.session.auth.currentUserBio(); });
    // The fetched text differs from the sent one on purpose, which shows that the service's
    // version is stored and not the draft.
    f.users->getCurrentUserCalls.release(makeUser(QStringLiteral("u1"), QStringLiteral("word from server")));
    EXPECT_EQ(bioWhenClosed, QStringLiteral("word from server"));
    EXPECT_FALSE(f.vm->isEditing());
    EXPECT_FALSE(f.vm->isSavingBio());
    EXPECT_FALSE(f.vm->hasEditError());
}

// Each block has its own fixture. A failed update keeps the editor open with a message, while a
// failed refetch after a good update counts as saved.
TEST(ProfileBio, FailuresOfTheUpdateAndOfTheRefetchAreTreatedApart)
{
    {
        ProfileFixture f; // the update itself fails: the editor stays open with the message
        f.vm->startEditing();
        f.vm->setEditBio(QStringLiteral("new"));
        f.users->updateBioCalls.failWith(APIError::serverError());
        await(f.vm->saveBioTask());
        EXPECT_EQ(f.vm->editError(), QStringLiteral("Failed to update bio."));
        EXPECT_TRUE(f.vm->isEditing());
        EXPECT_FALSE(f.vm->isSavingBio());
        // The refetch depends on the update. After a failed one there is nothing new to fetch, and
        // the session keeps its old bio.
        EXPECT_EQ(f.users->getCurrentUserCalls.count(), 0);
        EXPECT_EQ(f.session.auth.currentUserBio(), QStringLiteral("old bio"));
    }
    {
        // A refusal adds the service's reason under the app's text; other failures have none.
        const struct {
            // The reason is added on a new line for a bad request with text in it. A blank reason
            // adds no empty line, and the conflict's text is not shown.
            APIError error;
            QString shown;
        } refusals[] = {
            { APIError::badRequest(QStringLiteral("Bio must be at most 1000 characters")),
                QStringLiteral("Failed to update bio.\nBio must be at most 1000 characters") },
            { APIError::badRequest(QStringLiteral(" ")), QStringLiteral("Failed to update bio.") },
            { APIError::conflict(QStringLiteral("Conflict")), QStringLiteral("Failed to update bio.") },
        };
        for (const auto& refusal : refusals) {
            SCOPED_TRACE(refusal.shown.toStdString());
            ProfileFixture f;
            f.vm->startEditing();
            f.vm->setEditBio(QStringLiteral("new"));
            f.users->updateBioCalls.failWith(refusal.error);
            await(f.vm->saveBioTask());
            EXPECT_EQ(f.vm->editError(), refusal.shown);
            EXPECT_TRUE(f.vm->isEditing());
            // The draft survives the refusal, so the reader can shorten or correct it instead of
            // typing it again.
            EXPECT_EQ(f.vm->editBio(), QStringLiteral("new"));
        }
    }
    {
        ProfileFixture f; // saved, only the refetch fails: not a failure, the sent text is shown
        f.vm->startEditing();
        f.vm->setEditBio(QStringLiteral(" new \n"));
        // The update is answered and the refetch fails, so the save has to finish with what it
        // already knows, the trimmed text it sent.
        f.users->updateBioCalls.answer(BioUpdateData { QStringLiteral("new") });
        f.users->getCurrentUserCalls.failWith(APIError::networkError(QStringLiteral("offline")));
        await(f.vm->saveBioTask());
        EXPECT_FALSE(f.vm->hasEditError());
        EXPECT_FALSE(f.vm->isEditing());
        EXPECT_FALSE(f.vm->isSavingBio());
        EXPECT_EQ(f.session.auth.currentUserBio(), QStringLiteral("new"));
        // Filling in the bio by hand must leave the rest of the user alone, the avatar address
        // included.
        EXPECT_EQ(f.session.auth.currentUserAvatarUrl(), QStringLiteral("https://img.example/old.png"));
    }
}

// A save whose answer never came is not called failed: it is not confirmed yet, the editor stays
// with the draft, and the service's user is asked until it holds the new bio; nothing is sent
// again.
TEST(ProfileBio, ASaveWhoseAnswerNeverCameIsNotConfirmedYetUntilTheServiceHoldsIt)
{
    HeldSleeps sleeps; // outlives the view model
    ProfileFixture f;
    // The pauses between two looks at the service's user are held by the test, so it decides when
    // the next look happens.
    f.vm->unconfirmedWrites().setSleep(sleeps.function());
    f.vm->startEditing();
    f.vm->setEditBio(QStringLiteral("new"));
    // A network error leaves open whether the bio arrived, unlike the server error in the test
    // above, which is reported as a failure straight away.
    f.users->updateBioCalls.failWith(APIError::networkError(QStringLiteral("timed out")));
    f.users->getCurrentUserCalls.answer(makeUser(QStringLiteral("u1"), QStringLiteral("old bio")));
    await(f.vm->saveBioTask());
    EXPECT_EQ(f.vm->editError(), QStringLiteral("Not confirmed yet — checking"));
    EXPECT_TRUE(f.vm->isEditing());
    EXPECT_FALSE(f.vm->isSavingBio());
    ASSERT_EQ(sleeps.waiting(), 1) << "the first look found the old bio: asked again after a pause";

    // The new answer is set before the pause is let go, because the next look happens as soon as
    // it ends.
    f.users->getCurrentUserCalls.answer(makeUser(QStringLiteral("u1"), QStringLiteral("new")));
    ASSERT_TRUE(sleeps.pass());
    EXPECT_FALSE(f.vm->hasEditError());
    EXPECT_FALSE(f.vm->isEditing());
    EXPECT_EQ(f.session.auth.currentUserBio(), QStringLiteral("new"));
    // Still the one update from the start: the later looks read the user and do not send the bio
    // again.
    EXPECT_EQ(f.users->updateBioCalls.count(), 1);
}

TEST(ProfileBio, EditingWhileSignedOutStartsEmptyAndCancelClearsEverything)
{
    ProfileFixture f;
    // This view model belongs to a signed-out session of its own. With no user there is no stored
    // bio to copy into the draft.
    Session signedOut(false);
    ProfileViewModel vm(signedOut.auth, f.users, signedOut.defaults, f.probe);
    // A message left over from earlier has to go when editing starts, or it would seem to be about
    // the new draft.
    vm.setEditError(QStringLiteral("old message"));
    vm.startEditing();
    EXPECT_TRUE(vm.isEditing());
    EXPECT_EQ(vm.editBio(), QString());
    EXPECT_FALSE(vm.hasEditError());

    f.vm->startEditing();
    f.vm->setEditError(QStringLiteral("x"));
    f.vm->cancelEditing();
    EXPECT_FALSE(f.vm->isEditing());
    // Cancelling throws the draft away, so an abandoned text cannot turn up again the next time.
    EXPECT_EQ(f.vm->editBio(), QString());
    EXPECT_FALSE(f.vm->hasEditError());
}

TEST(ProfileBio, WithoutUserServiceNothingHappens)
{
    Session session;
    QNetworkAccessManager network;
    AvatarProbe probe(session.auth, &network);
    ProfileViewModel vm(session.auth, nullptr, session.defaults, probe);
    vm.startEditing();
    // With a service this empty draft would give "Bio cannot be empty.". No error here means the
    // missing service is noticed before the draft is judged.
    vm.setEditBio(QString());
    await(vm.saveBioTask());
    EXPECT_FALSE(vm.hasEditError());
    // The same goes for an upload: no preview may be put up for a picture that can never be sent.
    await(vm.uploadAvatar("x", QStringLiteral("avatar.png"), QStringLiteral("image/png"), "x"));
    EXPECT_FALSE(session.auth.hasAvatarPreview());
}

TEST(ProfileSettings, ImageQualityReadsOnlyExactHdAndWritesOnEverySet)
{
    // The comparison is exact, so "HD" in capitals and the unknown "ultra" both read as standard,
    // just like a value that was never stored.
    const std::pair<std::optional<QString>, QString> cases[] = {
        { std::nullopt, QStringLiteral("standard") },
        { QStringLiteral("hd"), QStringLiteral("hd") },
        { QStringLiteral("HD"), QStringLiteral("standard") },
        { QStringLiteral("ultra"), QStringLiteral("standard") },
    };
    for (const auto& [stored, expected] : cases) {
        Session session;
        QNetworkAccessManager network;
        AvatarProbe probe(session.auth, &network);
        if (stored)
            session.defaults.setValue(ProfileViewModel::imageQualityKey, *stored);
        ProfileViewModel vm(session.auth, nullptr, session.defaults, probe);
        EXPECT_EQ(vm.imageQuality(), expected);
        // `stored` is optional, so this also proves that a missing key is still missing after the
        // view model has read it.
        EXPECT_EQ(session.defaults.string(ProfileViewModel::imageQualityKey), stored); // reading writes nothing
    }

    Session session;
    QNetworkAccessManager network;
    AvatarProbe probe(session.auth, &network);
    ProfileViewModel vm(session.auth, nullptr, session.defaults, probe);
    QSignalSpy changed(&vm, &ProfileViewModel::imageQualityChanged);
    vm.setImageQuality(QStringLiteral("standard")); // the same value is still written
    EXPECT_EQ(session.defaults.string(ProfileViewModel::imageQualityKey), QStringLiteral("standard"));
    // Writing and signalling are separate: setting the value it already has stores it but reports
    // no change. The switch to "hd" below does both.
    EXPECT_EQ(changed.count(), 0);
    vm.setImageQuality(QStringLiteral("hd"));
    EXPECT_EQ(session.defaults.string(ProfileViewModel::imageQualityKey), QStringLiteral("hd"));
    EXPECT_EQ(changed.count(), 1);
}

TEST(ProfileSettings, VersionFooterUsesQuestionMarksForMissingValues)
{
    Session session;
    QNetworkAccessManager network;
    AvatarProbe probe(session.auth, &network);
    EXPECT_EQ(ProfileViewModel(session.auth, nullptr, session.defaults, probe, { QStringLiteral("1.2"), QStringLiteral("34") })
                  .versionText(),
        QStringLiteral("v1.2 (34)"));
    // Without version details each part falls back on its own question mark, and the frame of the
    // text stays the same.
    EXPECT_EQ(ProfileViewModel(session.auth, nullptr, session.defaults, probe).versionText(), QStringLiteral("v? (?)"));
}

// ---- the avatar ----

TEST(AvatarProbeRules, ProbeAddressCarriesOneFreshCacheBuster)
{
    // In the first row both old `cb` values go, `size=2` stays, and `cb=42` is added at the end.
    // The encoded `%2B` must come through as it is, since decoding it would change the meaning of
    // the parameter. Text that is not an address comes back unchanged.
    const std::pair<QString, QString> cases[] = {
        { QStringLiteral("https://img.example/a.png?size=2&cb=1&cb=2"), QStringLiteral("https://img.example/a.png?size=2&cb=42") },
        { QStringLiteral("https://img.example/a.png"), QStringLiteral("https://img.example/a.png?cb=42") },
        { QStringLiteral("https://img.example/a.png?cb=1&x=a%2Bb"), QStringLiteral("https://img.example/a.png?x=a%2Bb&cb=42") },
        { QStringLiteral("not an address"), QStringLiteral("not an address") },
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(AvatarProbe::probeUrl(in, 42), out) << in.toStdString();
}

TEST(AvatarProbeRules, OnlyImageRepliesWithSuccessStatusConfirm)
{
    struct Case {
        int status;
        QString type;
        bool confirms;
    };
    // The status has to be in the 200s, as 299 passes and 304 does not. The type is compared
    // without regard to case and may carry parameters. A missing type does not confirm, because an
    // error page could also come with status 200.
    const Case cases[] = {
        { 200, QStringLiteral("image/png"), true },
        { 200, QStringLiteral("IMAGE/PNG"), true },
        { 299, QStringLiteral("image/jpeg; charset=binary"), true },
        { 200, QStringLiteral("text/html"), false },
        { 304, QStringLiteral("image/png"), false },
        { 404, QStringLiteral("image/png"), false },
        { 200, QString(), false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(AvatarProbe::confirms(c.status, c.type), c.confirms) << c.status << " " << c.type.toStdString();
}

TEST(AvatarProbeRules, OnlyHttpsOrLoopbackHttpAddressesAreProbed)
{
    // Plain http is accepted for the loopback names and addresses alone. An address with a user
    // name and password in it is refused even over https, and so are schemes that do not lead to a
    // web server.
    const std::pair<QString, bool> cases[] = {
        { QStringLiteral("https://img.example/a.png"), true },
        { QStringLiteral("http://127.0.0.1:8080/a.png"), true },
        { QStringLiteral("http://localhost/a.png"), true },
        { QStringLiteral("http://[::1]/a.png"), true },
        { QStringLiteral("http://img.example/a.png"), false },
        { QStringLiteral("https://user:pw@img.example/a.png"), false },
        { QStringLiteral("file:///etc/passwd"), false },
        { QStringLiteral("javascript:alert(1)"), false },
    };
    for (const auto& [url, accepted] : cases)
        EXPECT_EQ(AvatarProbe::isAcceptedAvatarUrl(QUrl(url)), accepted) << url.toStdString();
}

TEST(AvatarUpload, ConfirmedAvatarReplacesTheAddressThenClearsThePreview)
{
    ProfileFixture f;
    f.uploadAndAnswer(QStringLiteral("https://img.example/new.png?v=1"));
    // Uploading ends with the service's answer. The probe goes on in the background, so the sheet
    // is free again while the preview still stands in.
    EXPECT_FALSE(f.vm->isUploadingAvatar());
    EXPECT_TRUE(f.hasPreview()); // still shown while the probe runs
    ASSERT_EQ(f.checks.pendingCount(), 1);
    // The existing `v=1` is kept and the first clock reading is added, so the attempt cannot be
    // met by a cached copy.
    EXPECT_EQ(f.checks.lastArguments(), std::tuple(QUrl(QStringLiteral("https://img.example/new.png?v=1&cb=1700000000000"))));

    // A failed check leads to the 500 ms wait, which returns at once here, so the second attempt
    // is already pending on the next line.
    f.checks.release(false);
    ASSERT_EQ(f.checks.pendingCount(), 1);
    QString urlWhenPreviewCleared;
    // Notes the address at the moment the preview goes. With the order reversed, the old avatar
    // would show for an instant between the two.
    QObject::connect(&f.session.auth, &AuthManager::avatarPreviewDataChanged, [&] { urlWhenPreviewCleared = f.avatarUrl(); });
    f.checks.release(true);
    // The number ends in 1 because the second attempt was the one that succeeded, and the session
    // gets exactly the address that was seen to work.
    EXPECT_EQ(f.avatarUrl(), QStringLiteral("https://img.example/new.png?v=1&cb=1700000000001"));
    EXPECT_EQ(urlWhenPreviewCleared, f.avatarUrl());
    EXPECT_FALSE(f.hasPreview());
    EXPECT_EQ(f.sleeps, (QList<std::chrono::milliseconds> { 500ms }));
}

TEST(AvatarUpload, SixFailedAttemptsKeepPreviewAndAddress)
{
    ProfileFixture f;
    // One answer set for all attempts, so the whole probe runs to its end inside uploadAndAnswer.
    // That is why the spy is connected before it.
    f.checks.answer(false);
    QSignalSpy finished(&f.probe, &AvatarProbe::finished);
    f.uploadAndAnswer(QStringLiteral("https://img.example/new.png"));
    ASSERT_EQ(finished.count(), 1);
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_EQ(f.checks.count(), 6);
    // Five waits lie between six attempts, each twice the one before, 15.5 seconds in all. There
    // is none after the last attempt, when nothing is left to wait for.
    EXPECT_EQ(f.sleeps, (QList<std::chrono::milliseconds> { 500ms, 1000ms, 2000ms, 4000ms, 8000ms }));
    // The upload itself succeeded, so the reader goes on seeing the new picture, but an address
    // that was never confirmed is not stored.
    EXPECT_TRUE(f.hasPreview());
    EXPECT_EQ(f.avatarUrl(), QStringLiteral("https://img.example/old.png"));
}

TEST(AvatarUpload, ARefusedCertificateEndsTheProbeAtOnce)
{
    // The same certificate is refused the same way at every later attempt: no retries, no waits.
    ProfileFixture f;
    // Here the check throws instead of returning false. An ordinary false would lead to five more
    // attempts.
    f.checks.failWith(APIError::insecureConnection(TlsFault::Expired));
    QSignalSpy finished(&f.probe, &AvatarProbe::finished);
    f.uploadAndAnswer(QStringLiteral("https://img.example/new.png"));
    ASSERT_EQ(finished.count(), 1);
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_EQ(f.checks.count(), 1);
    EXPECT_TRUE(f.sleeps.isEmpty());
    EXPECT_EQ(f.avatarUrl(), QStringLiteral("https://img.example/old.png"));
}

TEST(AvatarUpload, AnAddressThatIsNotHttpsIsNeverProbedOrStored)
{
    ProfileFixture f;
    // A check would succeed if one were made, so the zero count and the unchanged address show
    // that the address was turned down before that.
    f.checks.answer(true);
    f.uploadAndAnswer(QStringLiteral("http://img.example/new.png"));
    EXPECT_EQ(f.checks.count(), 0);
    EXPECT_EQ(f.avatarUrl(), QStringLiteral("https://img.example/old.png"));
}

TEST(AvatarUpload, FailedUploadClearsPreviewAndReports)
{
    ProfileFixture f;
    f.users->uploadAvatarCalls.gate();
    f.vm->uploadAvatar("bytes", QStringLiteral("avatar.jpg"), QStringLiteral("image/jpeg"), "bytes");
    EXPECT_TRUE(f.vm->isUploadingAvatar());
    // The preview is up while the service has not yet answered, so the reader sees the picked
    // picture straight away.
    EXPECT_EQ(f.session.auth.avatarPreviewBytes(), QByteArray("bytes"));
    EXPECT_EQ(f.users->uploadAvatarCalls.lastArguments(),
        std::tuple(QByteArray("bytes"), QStringLiteral("avatar.jpg"), QStringLiteral("image/jpeg")));
    // A server error is a definite no, so the preview is taken back and no probe is started.
    f.users->uploadAvatarCalls.fail(APIError::serverError());
    EXPECT_EQ(f.vm->editError(), QStringLiteral("Failed to upload avatar."));
    EXPECT_FALSE(f.hasPreview());
    EXPECT_FALSE(f.vm->isUploadingAvatar());
    EXPECT_EQ(f.checks.count(), 0);
}

// An upload whose answer never came is neither called failed nor taken back: the picked picture
// stays, not confirmed yet, until the service's user shows whether its avatar changed; nothing is
// sent again.
TEST(AvatarUpload, AnUploadWhoseAnswerNeverCameIsSettledByTheServicesUser)
{
    // Both rows start alike, with the answer lost and the old avatar found at the first look. They
    // part only in what the later looks find.
    const struct {
        const char* name;
        bool landed;
    } cases[] = { { "it landed", true }, { "the service never took it", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeldSleeps sleeps; // outlives the probe
        ProfileFixture f;
        // The upload's open question is held by the probe and not by the view model, so this is
        // where the pauses have to be replaced.
        f.probe.unconfirmedWrites().setSleep(sleeps.function());
        // Lets the probe confirm on its first attempt once the landed address is known, so that
        // the row needs no further releases.
        f.checks.answer(true);
        f.users->uploadAvatarCalls.failWith(APIError::networkError(QStringLiteral("timed out")));
        f.users->getCurrentUserCalls.answer(makeUser(QStringLiteral("u1"))); // the old avatar, so far
        await(f.vm->uploadAvatar("bytes", QStringLiteral("avatar.jpg"), QStringLiteral("image/jpeg"), "bytes"));
        EXPECT_EQ(f.vm->editError(), QStringLiteral("Not confirmed yet — checking"));
        EXPECT_TRUE(f.hasPreview());
        EXPECT_FALSE(f.vm->isUploadingAvatar());
        ASSERT_EQ(sleeps.waiting(), 1) << "the first look found the old avatar: asked again after a pause";

        if (c.landed) {
            User user = makeUser(QStringLiteral("u1"));
            user.avatarUrl = QStringLiteral("https://img.example/new.png");
            f.users->getCurrentUserCalls.answer(user);
            ASSERT_TRUE(sleeps.pass());
            // The first clock reading is in the address, so no attempt was made before the
            // service's user showed the new avatar.
            EXPECT_EQ(f.avatarUrl(), QStringLiteral("https://img.example/new.png?cb=1700000000000"));
            EXPECT_FALSE(f.vm->hasEditError()) << qPrintable(f.vm->editError());
        } else {
            // Lets go of one pause after another until none is waiting, which is when the looking
            // has been given up.
            while (sleeps.pass()) {
            }
            EXPECT_EQ(f.avatarUrl(), QStringLiteral("https://img.example/old.png"));
            EXPECT_EQ(f.vm->editError(), QStringLiteral("Your change was not saved."));
        }
        // Both outcomes end without the preview: either the served address has taken its place, or
        // the old avatar is back.
        EXPECT_FALSE(f.hasPreview());
        EXPECT_EQ(f.users->uploadAvatarCalls.count(), 1);
    }
}

TEST(AvatarUpload, SecondUploadCancelsTheFirstProbesEffect)
{
    ProfileFixture f;
    f.uploadAndAnswer(QStringLiteral("https://img.example/first.png"), "first");
    // The first upload has been answered and its probe is waiting for its check, so the second one
    // starts in the middle of it.
    ASSERT_EQ(f.checks.pendingCount(), 1);

    f.users->uploadAvatarCalls.gate();
    f.vm->uploadAvatar("second", QStringLiteral("avatar.png"), QStringLiteral("image/png"), "second");
    f.checks.release(true); // the first probe succeeds only now: too late
    EXPECT_EQ(f.avatarUrl(), QStringLiteral("https://img.example/old.png"));
    // The late success of the first probe must not clear the preview either, since that picture
    // now belongs to the second upload.
    EXPECT_EQ(f.session.auth.avatarPreviewBytes(), QByteArray("second"));

    f.users->uploadAvatarCalls.release(AvatarUpdateData { QStringLiteral("https://img.example/second.png"), {} });
    // One check pending means that the second probe alone is running and the first has not gone on
    // to another attempt.
    ASSERT_EQ(f.checks.pendingCount(), 1);
    f.checks.release(true);
    // Only the start is compared, because the number after `cb=` depends on how often the clock
    // was read before.
    EXPECT_TRUE(f.avatarUrl().startsWith(QStringLiteral("https://img.example/second.png?cb=")));
    EXPECT_FALSE(f.hasPreview());
}

TEST(AvatarUpload, ProbeOutlivesTheSheetButNotTheSession)
{
    {
        ProfileFixture f; // the sheet closes: the probe still confirms
        f.uploadAndAnswer(QStringLiteral("https://img.example/new.png"));
        // Destroying the view model stands for closing the sheet. The probe belongs to the fixture
        // and keeps its pending check.
        f.vm.reset();
        f.checks.release(true);
        EXPECT_TRUE(f.avatarUrl().startsWith(QStringLiteral("https://img.example/new.png?cb=")));
    }
    {
        ProfileFixture f; // sign-out: the preview goes at once, the probe writes nothing
        f.uploadAndAnswer(QStringLiteral("https://img.example/new.png"));
        await(f.session.auth.logout());
        EXPECT_FALSE(f.hasPreview());
        // The check succeeds after the sign-out, so the probe itself has to notice that its user
        // is gone before it writes.
        f.checks.release(true);
        EXPECT_FALSE(f.session.auth.isAuthenticated());
    }
    {
        ProfileFixture f; // another user signs in meanwhile: nothing of the old upload reaches them
        f.uploadAndAnswer(QStringLiteral("https://img.example/new.png"));
        // A different user id is enough to count as another account, even though the session was
        // not signed out in between.
        f.session.auth.updateUser(makeUser(QStringLiteral("u2")));
        EXPECT_FALSE(f.hasPreview());
        f.checks.release(true);
        EXPECT_EQ(f.session.auth.currentUserId(), QStringLiteral("u2"));
        // The second user's own address is still there. A probe that looked only at whether
        // someone is signed in would have overwritten it.
        EXPECT_EQ(f.avatarUrl(), QStringLiteral("https://img.example/old.png"));
    }
}

TEST(AvatarUpload, AWaitBetweenAttemptsEndsWithTheProbe)
{
    // The probe's own timer, not the test's: when the probe goes between two attempts (the app
    // ends), the waiting probe ends with it rather than staying suspended to the process's end.
    // The address is on the heap, so the running probe's frame holds a share of it while it lives.
    Session session;
    QNetworkAccessManager network;
    // Built at run time on purpose: a QStringLiteral lies in static data and has no count of its
    // holders that could be watched.
    const QString url = QString::fromLatin1("https://img.example/new.png");
    {
        // The inner scope ends the probe while its wait is running. The string and the session
        // outlive it, so the string can be examined afterwards.
        AvatarProbe probe { session.auth, &network };
        int attempts = 0;
        probe.setCheck([&attempts](QUrl) -> QCoro::Task<bool> {
            ++attempts;
            co_return false;
        });
        // The start runs up to the first real suspension. The check fails without suspending, so
        // one attempt is already made when the call returns.
        probe.start(url);
        ASSERT_EQ(attempts, 1); // now waiting half a second for the second attempt
        // Proves that the running probe does hold a share. Without this the check after the scope
        // could pass for the wrong reason.
        ASSERT_TRUE(url.data_ptr()->isShared());
    }
    EXPECT_FALSE(url.data_ptr()->isShared()) << "the waiting probe outlived its owner";
}

// The JPEG counterpart to a picked photo, encoded in memory in a single colour. Callers write it
// to a file or cut it short.
QByteArray jpegOf(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return out;
}

TEST(AvatarUpload, UnpreparablePictureReportsAndSendsNothing)
{
    const QByteArray jpeg = jpegOf({ 600, 400 });
    const std::pair<const char*, QByteArray> cases[] = {
        { "not a picture", QByteArray("definitely not a picture") },
        { "zero bytes", QByteArray() },
        { "JPEG cut short", jpeg.left(jpeg.size() / 2) },
    };
    for (const auto& [name, bytes] : cases) {
        ProfileFixture f;
        f.vm->startEditing();
        // No crop rectangle is given, so the refusal is about the bytes alone.
        await(f.vm->prepareAndUpload(bytes, std::nullopt));
        EXPECT_EQ(f.vm->editError(), QStringLiteral("Failed to upload avatar.")) << name;
        EXPECT_EQ(f.users->uploadAvatarCalls.count(), 0) << name;
        // The preview must not have been put up for a picture that could not be prepared, and
        // editing stays open so that another can be picked.
        EXPECT_FALSE(f.hasPreview()) << name;
        EXPECT_FALSE(f.vm->isUploadingAvatar()) << name;
        EXPECT_TRUE(f.vm->isEditing()) << name;
    }
}

// The sheet closes while the chosen picture is still being prepared: it is finished and uploaded
// all the same, and shows as the avatar; a sign-out meanwhile drops it.
TEST(AvatarUpload, APictureStillBeingPreparedWhenTheSheetClosesIsUploaded)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Written in a scope of its own, so the file is closed and complete before the view model
        // reads it.
        file.write(jpegOf({ 3000, 2000 }));
    }
    struct Case {
        const char* name;
        bool signOut;
    };
    for (const Case c : { Case { "sheet closed", false }, Case { "signed out too", true } }) {
        ProfileFixture f;
        f.users->uploadAvatarCalls.gate();
        f.vm->chooseAvatar(QUrl::fromLocalFile(path), QRectF(0.25, 0.25, 0.5, 0.5));
        EXPECT_TRUE(f.vm->isUploadingAvatar()) << c.name << ": preparing counts as uploading";
        // Comes directly after chooseAvatar, with no events processed in between, so the prepared
        // picture cannot have been delivered to the view model yet.
        f.vm.reset(); // the sheet closes before the preparation ends
        if (c.signOut)
            await(f.session.auth.logout());
        // Waiting for an upload that must not happen would prove nothing, so the signed-out case
        // waits for the probe to stop being busy and counts afterwards.
        if (c.signOut) {
            // The preparation has ended: an upload of it would have started by then.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !f.probe.isUploading(); }, 10000)) << c.name;
            EXPECT_EQ(f.users->uploadAvatarCalls.count(), 0) << c.name;
            continue;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.users->uploadAvatarCalls.count() > 0; }, 10000)) << c.name;
        EXPECT_EQ(std::get<1>(f.users->uploadAvatarCalls.lastArguments()), QStringLiteral("avatar.jpg"));
        // A 3000 by 2000 photo arrives at the service as a 512 by 512 picture, so the preparation
        // was finished and not skipped.
        EXPECT_EQ(QImage::fromData(std::get<0>(f.users->uploadAvatarCalls.lastArguments())).size(), QSize(512, 512));
        EXPECT_TRUE(f.hasPreview()) << "the new picture shows while it uploads";
        // The answer starts the probe, whose check is then already pending for the release on the
        // next line.
        f.users->uploadAvatarCalls.release(AvatarUpdateData { QStringLiteral("https://img.example/new.png"), {} });
        f.checks.release(true);
        EXPECT_TRUE(f.avatarUrl().startsWith(QStringLiteral("https://img.example/new.png?cb="))) << c.name;
        EXPECT_FALSE(f.probe.isUploading());
    }
}

// A picked file the crop dialog could show nothing of never opens it: the failure text shows at
// once. A picture opens it.
TEST(AvatarUpload, OnlyAPictureOpensTheCropDialog)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        // EXPECT and not ASSERT, because ASSERT returns without a value and the lambda has to
        // return an address.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return QUrl::fromLocalFile(file.fileName());
    };
    struct Case {
        const char* name;
        QUrl file;
        bool opens;
    };
    // The content decides, not the name: the text file is called .jpg and is refused all the same.
    // The missing file was never written.
    const Case cases[] = {
        { "zero bytes", write(QStringLiteral("empty.jpg"), QByteArray()), false },
        { "text renamed .jpg", write(QStringLiteral("notes.jpg"), QByteArray("shopping list\nmilk\n")), false },
        { "missing file", QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone.jpg"))), false },
        { "a photo", write(QStringLiteral("photo.jpg"), jpegOf({ 640, 480 })), true },
    };
    for (const Case& c : cases) {
        ProfileFixture f;
        f.vm->startEditing();
        // The signal is what opens the dialog, so counting it stands in for the dialog itself.
        QSignalSpy crop(f.vm.get(), &ProfileViewModel::cropRequested);
        f.vm->pickAvatar(c.file);
        EXPECT_EQ(crop.count(), c.opens ? 1 : 0) << c.name;
        // The two outcomes exclude each other: either the crop dialog is asked for or there is an
        // error text, not both and not neither.
        EXPECT_EQ(f.vm->hasEditError(), !c.opens) << c.name;
        if (!c.opens) {
            EXPECT_EQ(f.vm->editError(), QStringLiteral("Failed to upload avatar.")) << c.name;
        }
        EXPECT_EQ(f.users->uploadAvatarCalls.count(), 0) << c.name;
    }
}

// The real attempt, over loopback HTTP: no token, API key or cookie, and no cached copy.
TEST(AvatarProbeNetwork, PlainRequestDecidesByStatusAndType)
{
    Session session;
    QNetworkAccessManager network;
    FakeHttpServer server;
    const QUrl base = server.baseUrl();
    // Puts a cookie in the jar for exactly this server. Without one, the check below that no
    // cookie is sent would pass whatever the probe did.
    network.cookieJar()->setCookiesFromUrl({ QNetworkCookie("session", "secret") }, base);
    // The check is left as it is here, so the attempts are real requests through the network
    // manager.
    AvatarProbe probe(session.auth, &network);

    struct Case {
        FakeHttpServer::Reply reply;
        bool confirmed;
    };
    // Only the first row has both a good status and an image type. The others each lack one of
    // these, or the reply altogether.
    const Case cases[] = {
        { { 200, QByteArray(20000, 'x'), { { "Content-Type", "image/png" } } }, true },
        { { 200, "<html/>", { { "Content-Type", "text/html" } } }, false },
        { { 200, "x", {} }, false },
        { { 500, "x", { { "Content-Type", "image/png" } } }, false },
        { { 200, {}, {}, 0, true }, false },
    };
    // The waits between attempts are skipped, otherwise each refused row would take 15.5 seconds.
    probe.setSleep([](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; });
    for (const Case& c : cases) {
        // Requests of the row before are forgotten, so the counts and header checks below concern
        // this row alone.
        server.clear();
        server.setFallback(c.reply);
        QSignalSpy finished(&probe, &AvatarProbe::finished);
        // Taken anew for each row, since the first one is confirmed and changes the session's
        // address for those after it.
        const QString before = session.auth.currentUserAvatarUrl();
        await(probe.run(base.resolved(QUrl(QStringLiteral("/avatars/a.png?size=2"))).toString()));
        ASSERT_EQ(finished.count(), 1);
        EXPECT_EQ(finished.at(0).at(0).toBool(), c.confirmed);
        // A dropped connection may be retried once by the network stack; a GET is safe to repeat.
        EXPECT_GE(server.requests().size(), c.confirmed ? 1 : 6);
        // A confirmed address takes exactly one request. A refused one takes six attempts, or up
        // to twelve requests if each is repeated once.
        EXPECT_LE(server.requests().size(), c.confirmed ? 1 : 12);
        for (const auto& request : server.requests()) {
            EXPECT_FALSE(request.hasHeader("authorization"));
            EXPECT_FALSE(request.hasHeader("x-api-key"));
            EXPECT_FALSE(request.hasHeader("cookie"));
            // The `size` parameter is still there and `cb` comes after it, so the request asks for
            // the same picture under an address no cache has seen.
            EXPECT_TRUE(request.target.startsWith("/avatars/a.png?size=2&cb="));
        }
        if (!c.confirmed) {
            EXPECT_EQ(session.auth.currentUserAvatarUrl(), before);
        }
    }
}

TEST(ProfileBio, LimitAppliesToEditsOnlyAndCounterTurnsRedFrom951)
{
    ProfileFixture f;
    // A stored bio can be longer than the limit, so opening the editor must not cut it before the
    // reader has changed anything.
    f.session.auth.updateUser(makeUser(QStringLiteral("u1"), QString(1500, QLatin1Char('x'))));
    f.vm->startEditing();
    EXPECT_EQ(f.vm->editBio().size(), 1500); // a stored long bio opens uncut
    EXPECT_EQ(f.vm->editBioCount(), 1500);
    EXPECT_TRUE(f.vm->editBioCountIsError());
    // 1501 characters go in and 1000 come back. The return value is the text the box should then
    // show.
    EXPECT_EQ(f.vm->editBioEdited(f.vm->editBio() + QLatin1Char('y')).size(), 1000); // the first edit cuts it

    // The edge lies between 950 and 951: with fewer than 50 characters left the counter counts as
    // an error, while typing can go on up to 1000.
    const std::pair<int, bool> counts[] = { { 0, false }, { 950, false }, { 951, true }, { 1000, true } };
    for (const auto& [count, red] : counts) {
        f.vm->editBioEdited(QString(count, QLatin1Char('a')));
        EXPECT_EQ(f.vm->editBioCount(), count);
        EXPECT_EQ(f.vm->editBioCountIsError(), red) << count;
    }
}
