// The profile screen with its view model (fake user service), and the avatar upload end to end
// against the stand-in: the picked picture shows at once and the served address replaces it once
// the probe sees it.

#include "LibraryTestSupport.h"

#include "Morvi_Comic/App/DependencyContainer.h"
#include "Morvi_Comic/Library/AvatarProbe.h"
#include "Morvi_Comic/Library/ProfileViewModel.h"
#include "fakes/FakeServices.h"
#include "support/AccessibilityWalker.h"
#include "support/Await.h"
#include "support/BoundedTextBox.h"
#include "support/QmlTestHarness.h"
#include "support/StandInService.h"

#include "MorviKit/Networking/APIError.h"
#include "MorviKit/Services/UserServiceProtocol.h"
#include "MorviKit/Stores/Outbox.h"

#include <QAccessible>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QImage>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace morvi;
using namespace morvi::test;

namespace {

// The picture is encoded in memory, with the buffer writing straight into `out`, so a test can
// hand the bytes to an upload or damage them first without needing a picture file of its own.
QByteArray pngOf(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

/// A shown item anywhere in the window, the dialogs in the overlay included.
QQuickItem* shownAnywhere(QmlTestHarness& qml, const QString& objectName)
{
    // Breadth first from the window's content item, because a dialog in the overlay is not a child
    // of the loaded view and a search from the view's root would miss it.
    QList<QQuickItem*> queue { qml.window()->contentItem() };
    while (!queue.isEmpty()) {
        QQuickItem* item = queue.takeFirst();
        // A hidden item of the right name does not end the search: its children are queued like
        // any other's, and a shown item of the same name further on is still found.
        if (item->objectName() == objectName && item->isVisible())
            return item;
        queue.append(item->childItems());
    }
    // Null is an ordinary answer here. The callers poll with it inside waitFor until the dialog
    // has opened.
    return nullptr;
}

} // namespace

// Log Out with a change the service has not heard of: after the confirmation the sheet asks
// whether to keep it or drop it, and either answer signs out.
TEST(ProfileScreen, LogOutAsksWhetherToKeepOrDropWhatHasNotReachedTheService)
{
    // Each answer runs with its own session, outbox and view, since the first one ends signed out.
    for (const char* answer : { "unsentKeep", "unsentDrop" }) {
        SCOPED_TRACE(answer);
        Session session;
        QNetworkAccessManager network;
        AvatarProbe probe(session.auth, &network);
        ProfileViewModel vm(session.auth, std::make_shared<FakeUserService>(), session.defaults, probe);
        // The outbox is opened for the id of the signed-in user and shares the session's defaults.
        // One write goes in, which is why the question must start with "1 change".
        auto outbox = std::make_shared<Outbox>(session.defaults, session.auth.currentUserId());
        outbox->add({ QStringLiteral("likeComic"), QStringLiteral("c-1"), {}, {}, {} });
        vm.setOutbox(outbox);
        // Declared after the view model, so the harness and its QML are destroyed first and no
        // binding is left reading a view model that is gone.
        QmlTestHarness qml;
        ASSERT_TRUE(qml.load(QStringLiteral("import MorviComic.Library\nProfileView {}"), { 390, 900 },
            { { "viewModel", QVariant::fromValue<QObject*>(&vm) } }));

        qml.click(qml.find(QStringLiteral("logoutButton")));
        QQuickItem* confirm = nullptr;
        // The condition both stores the item and tests it, so `confirm` holds the shown button
        // once the wait succeeds. The dialog is not expected to be there directly after the click.
        ASSERT_TRUE(qml.waitFor([&] { return (confirm = shownAnywhere(qml, QStringLiteral("logoutConfirm"))) != nullptr; }));
        qml.click(confirm);
        QQuickItem* choice = nullptr;
        ASSERT_TRUE(qml.waitFor([&] { return (choice = shownAnywhere(qml, QString::fromLatin1(answer))) != nullptr; }))
            << "nothing asked about the unsent change";
        // The first confirmation must not sign out while the question is open, otherwise the
        // reader's answer would come too late to matter.
        EXPECT_TRUE(session.auth.isAuthenticated());
        const QQuickItem* message = shownAnywhere(qml, QStringLiteral("unsentMessage"));
        ASSERT_TRUE(message);
        EXPECT_TRUE(message->property("text").toString().startsWith(QStringLiteral("1 change")))
            << qPrintable(message->property("text").toString());
        qml.click(choice);
        ASSERT_TRUE(qml.waitFor([&] { return !session.auth.isAuthenticated(); }));
        // qstrcmp gives 0 for equal strings, so "unsentKeep" expects the one write to be left and
        // "unsentDrop" expects none.
        EXPECT_EQ(outbox->writes().size(), qstrcmp(answer, "unsentKeep") == 0 ? 1 : 0);
    }
}

// Goes through one editing session in order: display, over-long typing, blank save, cancel, then
// Log Out. The fake user service counts the calls, so the blank save can be shown to have sent
// nothing.
TEST(ProfileScreen, EditsTheBioWithinTheLimitAndShowsErrors)
{
    Session session;
    QNetworkAccessManager network;
    AvatarProbe probe(session.auth, &network);
    auto users = std::make_shared<FakeUserService>();
    ProfileViewModel vm(session.auth, users, session.defaults, probe, { QStringLiteral("1.0"), QStringLiteral("7") });

    QmlTestHarness qml;
    ASSERT_TRUE(qml.load(QStringLiteral("import MorviComic.Library\nProfileView {}"), { 390, 900 },
        { { "viewModel", QVariant::fromValue<QObject*>(&vm) } }));
    EXPECT_TRUE(qml.find(QStringLiteral("profileDisplay"))->isVisible());
    EXPECT_FALSE(qml.find(QStringLiteral("profileEdit"))->isVisible());

    // Editing is started on the view model rather than by a click. settle() then lets the view
    // catch up before the editor's text is read.
    vm.startEditing();
    qml.settle();
    auto* editor = qml.find(QStringLiteral("bioEditor"));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->property("text").toString(), QStringLiteral("old bio"));

    // Typing past the limit keeps the first 1000 characters.
    editor->setProperty("text", QString(999, QLatin1Char('a')));
    // With 999 characters in the box, "b" makes 1000 and is kept, while "c" would make 1001 and is
    // dropped.
    qml.typeText(editor, QStringLiteral("bc"));
    EXPECT_EQ(vm.editBio().size(), 1000);
    // The box and the draft must agree after the cut. If only the draft were shortened, the reader
    // would see a character that is never saved.
    EXPECT_EQ(editor->property("text").toString(), vm.editBio());
    // The counter already shows as an error at exactly 1000, a length that is still allowed, so
    // the error colour does not mean the text was refused.
    EXPECT_TRUE(vm.editBioCountIsError());

    // A blank draft reports its error between the counter and the buttons.
    editor->setProperty("text", QStringLiteral("   "));
    qml.click(qml.find(QStringLiteral("bioSaveButton")));
    EXPECT_TRUE(qml.waitFor([&] { return qml.find(QStringLiteral("profileEditError"))->isVisible(); }));
    // Three spaces count as blank, so the refusal comes from the view model and the service is
    // never asked.
    EXPECT_EQ(users->updateBioCalls.count(), 0);

    qml.click(qml.find(QStringLiteral("bioCancelButton")));
    EXPECT_FALSE(vm.isEditing());

    // Log out only after the confirmation.
    qml.click(qml.find(QStringLiteral("logoutButton")));
    // The click only opens the confirmation, so the session must still be signed in.
    EXPECT_TRUE(vm.showLogoutConfirmation());
    EXPECT_TRUE(session.auth.isAuthenticated());
}

// By keyboard: Tab leaves the bio box (a bio holds no tab), and Save puts the keys on the bio as
// saved, a Tab stop named by its words, rather than on the Save button that goes with the form.
TEST(ProfileScreen, TabLeavesTheBioAndSavingPutsTheKeysOnTheSavedBio)
{
    Session session;
    QNetworkAccessManager network;
    AvatarProbe probe(session.auth, &network);
    auto users = std::make_shared<FakeUserService>();
    ProfileViewModel vm(session.auth, users, session.defaults, probe);
    QmlTestHarness qml;
    ASSERT_TRUE(qml.load(QStringLiteral("import MorviComic.Library\nProfileView {}"), { 390, 900 },
        { { "viewModel", QVariant::fromValue<QObject*>(&vm) } }));
    // Calls the view's own startEditing function instead of the view model's, so whatever the view
    // does on entering the form is part of the test.
    ASSERT_TRUE(QMetaObject::invokeMethod(qml.rootObject(), "startEditing"));
    qml.settle();
    QQuickItem* editor = qml.find(QStringLiteral("bioEditor"));
    ASSERT_TRUE(editor);
    // The focus is set by hand so that the Tab below is known to start from the bio box.
    editor->forceActiveFocus();
    qml.typeText(editor, QStringLiteral("new"));
    qml.keyClick(Qt::Key_Tab);
    EXPECT_FALSE(editor->property("text").toString().contains(QLatin1Char('\t')));
    EXPECT_FALSE(editor->hasActiveFocus()) << "Tab went on from the box";

    qml.click(qml.find(QStringLiteral("bioSaveButton")));
    // The save is held at the service here. Releasing it lets the save go on to fetch the user,
    // and that second call is held as well, so the form stays open until both are answered.
    ASSERT_EQ(users->updateBioCalls.pendingCount(), 1);
    users->updateBioCalls.release(BioUpdateData { QStringLiteral("saved words") });
    ASSERT_EQ(users->getCurrentUserCalls.pendingCount(), 1);
    // The refetched user carries the bio the display must show and announce. The typed "new" is
    // deliberately different from "saved words".
    users->getCurrentUserCalls.release(makeUser(QStringLiteral("u1"), QStringLiteral("saved words")));
    QQuickItem* bio = qml.find(QStringLiteral("profileBio"));
    ASSERT_TRUE(bio);
    // The focus can move only when the form has given way to the display, hence a wait instead of
    // a direct check.
    ASSERT_TRUE(qml.waitFor([&] { return bio->hasActiveFocus(); }));
    EXPECT_TRUE(bio->isVisible());
    // Having the focus once is not enough: the bio must also be reachable by Tab later, and a
    // screen reader must find the bio's own words as its name.
    EXPECT_TRUE(bio->property("activeFocusOnTab").toBool());
    QAccessibleInterface* access = accessibleOf(bio);
    ASSERT_TRUE(access);
    EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("saved words"));
}

// The limit is checked at the box itself, not after the fact in the draft. The shared helper gets
// the box, the limit of 1000 and a way to read the view model's draft.
TEST(ProfileScreen, TheBioBoxDropsWhatIsTypedOrPastedPastTheLimitWhereItGoesIn)
{
    Session session;
    QNetworkAccessManager network;
    AvatarProbe probe(session.auth, &network);
    ProfileViewModel vm(session.auth, std::make_shared<FakeUserService>(), session.defaults, probe);
    QmlTestHarness qml;
    ASSERT_TRUE(qml.load(QStringLiteral("import MorviComic.Library\nProfileView {}"), { 390, 900 },
        { { "viewModel", QVariant::fromValue<QObject*>(&vm) } }));
    vm.startEditing();
    qml.settle();
    expectBoxBoundedBeforeInsertion(qml, qml.find(QStringLiteral("bioEditor")), 1000, [&] { return vm.editBio(); });
}

// Picked pictures through the crop dialog: a sound one is uploaded with the reader's Choose; one
// whose header is sound but whose body is damaged (the dialog can draw nothing of it) closes the
// dialog with "Failed to upload avatar." and sends nothing.
TEST(ProfileScreen, TheCropDialogUploadsASoundPictureAndSaysSoOfADamagedOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray sound = pngOf({ 600, 400 }, Qt::darkCyan);
    QByteArray damaged = sound;
    // In a PNG the chunk type "IDAT" stands directly before the compressed pixel data. The search
    // returns -1 when it is missing, which the next check stops on before the loop could write at
    // a wrong place.
    const qsizetype idat = damaged.indexOf("IDAT");
    ASSERT_GT(idat, 0);
    // Starting 8 bytes on keeps the type and the first four data bytes. Stopping 16 before the end
    // keeps the 12-byte IEND chunk and the four checksum bytes ahead of it. XOR with a non-zero
    // value changes each byte in between.
    for (qsizetype i = idat + 8; i < damaged.size() - 16; ++i)
        damaged[i] = char(damaged[i] ^ 0x5A); // the pixel data and its checksum, not the header
    struct Case {
        const char* name;
        QByteArray bytes;
        bool uploaded;
    };
    const Case cases[] = {
        { "sound picture", sound, true },
        { "damaged body", damaged, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session session;
        QNetworkAccessManager network;
        AvatarProbe probe(session.auth, &network);
        // The check fails and the waits return at once, so the probe that follows the sound
        // picture's upload runs out quickly and touches no network.
        probe.setCheck([](QUrl) -> QCoro::Task<bool> { co_return false; });
        probe.setSleep([](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; });
        auto users = std::make_shared<FakeUserService>();
        // The upload is held so that its count and the error state can be read before the service
        // has answered.
        users->uploadAvatarCalls.gate();
        ProfileViewModel vm(session.auth, users, session.defaults, probe);
        QmlTestHarness qml;
        ASSERT_TRUE(qml.load(QStringLiteral("import MorviComic.Library\nProfileView {}"), { 390, 900 },
            { { "viewModel", QVariant::fromValue<QObject*>(&vm) } }));
        vm.startEditing();
        qml.settle();

        // The flag becomes the file name, giving 1.png for the sound picture and 0.png for the
        // damaged one, so the second case does not overwrite the first.
        QFile file(dir.filePath(QStringLiteral("%1.png").arg(int(c.uploaded))));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        // Closed before the view model gets the address, so the buffered bytes are on disk when
        // the picture is read.
        file.close();
        // Announced before the picture is picked, because the decoder's warning can come as soon
        // as the dialog tries to draw it.
        if (!c.uploaded)
            qml.expectWarning(QStringLiteral("Unable to read image data"));
        vm.pickAvatar(QUrl::fromLocalFile(file.fileName()));
        ASSERT_FALSE(vm.hasEditError()) << "the header alone looks sound";
        QQuickItem* choose = nullptr;
        // Unlike shownAnywhere, this also finds a hidden button. Each call searches afresh, so no
        // pointer is kept to an item that the closing dialog may have deleted.
        const auto findChoose = [&] {
            QList<QQuickItem*> queue { qml.window()->contentItem() };
            while (!queue.isEmpty()) {
                QQuickItem* item = queue.takeFirst();
                if (item->objectName() == QLatin1String("cropChoose"))
                    return item;
                queue << item->childItems();
            }
            // The cast gives both return statements the same type, which a lambda without a
            // written return type needs.
            return static_cast<QQuickItem*>(nullptr);
        };
        if (c.uploaded) {
            ASSERT_TRUE(qml.waitFor([&] { return (choose = findChoose()) && choose->isVisible(); }));
            // The condition is never true, so this simply runs the event loop for the full time.
            // Its result is of no interest.
            qml.waitFor([] { return false; }, 300); // the preview draws
            qml.click(choose);
            ASSERT_TRUE(qml.waitFor([&] { return users->uploadAvatarCalls.count() == 1; }, 10000));
            EXPECT_FALSE(vm.hasEditError());
            users->uploadAvatarCalls.release(AvatarUpdateData { QStringLiteral("https://img.example/new.png"), {} });
        } else {
            ASSERT_TRUE(qml.waitFor([&] { return vm.hasEditError(); }, 10000)) << "the dialog said nothing";
            EXPECT_EQ(vm.editError(), QStringLiteral("Failed to upload avatar."));
            // The dialog counts as closed whether its button was removed from the window or merely
            // hidden.
            ASSERT_TRUE(qml.waitFor([&] { return !(choose = findChoose()) || !choose->isVisible(); }));
            EXPECT_TRUE(qml.waitFor([&] { return qml.find(QStringLiteral("profileEditError"))->isVisible(); }));
            EXPECT_EQ(users->uploadAvatarCalls.count(), 0);
        }
    }
}

// Runs the real container, networking and probe against a local service process. Only the
// keychain, the defaults and the probe's waits are replaced.
TEST(ProfileEndToEnd, UploadedAvatarAppearsAfterTheProbe)
{
    StandInService service({ QStringLiteral("--demo-user"), QStringLiteral("demo:demo-password") });
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    // The service holds the new picture back for 1500 on its own clock. Probe waits of 500 and
    // 1000 add up to that by the third attempt.
    ASSERT_TRUE(service.setAvatarDelay(1500));

    AppConfiguration configuration;
    configuration.apiBaseUrl = service.baseUrl();
    configuration.apiKey = service.apiKey();
    configuration.signingKey = service.signingKey();
    configuration.keychainService = QStringLiteral("morvi.library-tests");
    configuration.adHost = service.adHost();
    // The .invalid ending is reserved and never resolves, so a stray request to the share host
    // could not reach anyone.
    configuration.shareHost = QUrl(QStringLiteral("https://share.morvi.invalid"));
    InMemoryUserDefaults defaults;
    DependencyContainer::Overrides overrides;
    // Sign-in tokens stay in memory, so the run neither reads nor changes the keychain of the
    // machine it runs on.
    overrides.keychain = std::make_unique<InMemoryKeychainService>();
    DependencyContainer container(configuration, defaults, std::move(overrides));
    AuthManager& auth = container.authManager();
    await(auth.login(QStringLiteral("demo"), QStringLiteral("demo-password"), false));
    ASSERT_TRUE(auth.isAuthenticated());
    const QString oldAvatar = auth.currentUserAvatarUrl();

    // The probe's waits pass on the service's clock, not the test's.
    AvatarProbe& probe = container.avatarProbe();
    probe.setSleep([&service](std::chrono::milliseconds wait) -> QCoro::Task<void> {
        service.advanceClock(wait.count());
        co_return;
    });
    QList<bool> outcomes;
    // Connected before the upload starts, so that a probe that ends early is still recorded.
    QObject::connect(&probe, &AvatarProbe::finished, [&](bool confirmed) { outcomes.append(confirmed); });

    ProfileViewModel vm(auth, container.userService(), defaults, probe);
    await(vm.prepareAndUpload(pngOf({ 900, 600 }, Qt::darkCyan), std::nullopt));
    EXPECT_FALSE(vm.hasEditError()) << qPrintable(vm.editError());
    // The awaited task ends with the service's answer, not with the probe's, so at this point the
    // picked picture is still the one shown.
    EXPECT_TRUE(auth.hasAvatarPreview());

    QEventLoop loop;
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    QObject::connect(&probe, &AvatarProbe::finished, &loop, &QEventLoop::quit);
    // The probe may have finished before the loop was connected to it. Entering the loop then
    // would sit out the whole 10 seconds, so the recorded outcomes are looked at first.
    if (outcomes.isEmpty())
        loop.exec();
    ASSERT_EQ(outcomes, QList<bool> { true });
    const QUrl avatar(auth.currentUserAvatarUrl());
    EXPECT_NE(auth.currentUserAvatarUrl(), oldAvatar);
    // The stored address is the one the probe confirmed, with its cache-busting `cb` parameter
    // still on it.
    EXPECT_TRUE(avatar.query().contains(QStringLiteral("cb=")));
    EXPECT_FALSE(auth.hasAvatarPreview());
    // More than one attempt: the first came before the service served the picture.
    EXPECT_GT(service.lastRequests(50, QStringLiteral("images")).size(), 1);

    // The address is the one the service now has for the user, and it serves the picture.
    auto fetching = container.userService()->getCurrentUser();
    const User fresh = await(std::move(fetching));
    // Only the paths are compared, because the session's address carries the extra `cb` parameter
    // and the service's does not.
    EXPECT_EQ(QUrl(fresh.avatarUrl).path(), avatar.path());
}

// The sheet closes while the upload is on its way: the service stores the picture, and the app
// still shows it, from the picked bytes until the probe confirms the served address.
TEST(ProfileEndToEnd, ClosingTheSheetDuringTheUploadKeepsTheNewAvatar)
{
    StandInService service({ QStringLiteral("--demo-user"), QStringLiteral("demo:demo-password") });
    ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
    // The picture is served without delay, so the slow part of this test is the upload's answer
    // alone.
    ASSERT_TRUE(service.setAvatarDelay(0));

    AppConfiguration configuration;
    configuration.apiBaseUrl = service.baseUrl();
    configuration.apiKey = service.apiKey();
    configuration.signingKey = service.signingKey();
    configuration.keychainService = QStringLiteral("morvi.library-tests");
    configuration.adHost = service.adHost();
    configuration.shareHost = QUrl(QStringLiteral("https://share.morvi.invalid"));
    InMemoryUserDefaults defaults;
    DependencyContainer::Overrides overrides;
    overrides.keychain = std::make_unique<InMemoryKeychainService>();
    DependencyContainer container(configuration, defaults, std::move(overrides));
    AuthManager& auth = container.authManager();
    await(auth.login(QStringLiteral("demo"), QStringLiteral("demo-password"), false));
    ASSERT_TRUE(auth.isAuthenticated());
    const QString oldAvatar = auth.currentUserAvatarUrl();
    AvatarProbe& probe = container.avatarProbe();
    QList<bool> outcomes;
    QObject::connect(&probe, &AvatarProbe::finished, [&](bool confirmed) { outcomes.append(confirmed); });

    // The service takes its time to answer the upload.
    StandInService::Fault slow;
    // The delay keeps the request open long enough to destroy the view model between sending and
    // answer.
    slow.delayMs = 1500;
    ASSERT_TRUE(service.injectFault(QStringLiteral("uploadAvatar"), slow));
    auto sheet = std::make_unique<ProfileViewModel>(auth, container.userService(), defaults, probe);
    // The task is kept and not awaited: awaiting it would return only after the answer, when there
    // is nothing left to interrupt.
    auto preparing = sheet->prepareAndUpload(pngOf({ 900, 600 }, Qt::darkCyan), std::nullopt);
    const QDeadlineTimer sent(10000);
    // Processing events here is what lets the upload get out at all, and the deadline keeps a
    // request that never comes from hanging the test.
    while (service.requestCount(QStringLiteral("uploadAvatar")) == 0 && !sent.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(service.requestCount(QStringLiteral("uploadAvatar")), 1);
    ASSERT_TRUE(sheet->isUploadingAvatar()) << "the answer is still on its way";
    // Kept as a copy to compare with after the sheet is gone, when it must be these same bytes
    // that are shown.
    const QByteArray picked = auth.avatarPreviewBytes();
    ASSERT_FALSE(picked.isEmpty());

    sheet.reset(); // the sheet closes
    EXPECT_EQ(auth.avatarPreviewBytes(), picked) << "the picked picture stays up while the upload runs";

    const QDeadlineTimer deadline(15000);
    // The upload and the probe now run without a view model, so the probe's finished signal is
    // what tells the test that everything is over.
    while (outcomes.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(outcomes, QList<bool> { true });
    EXPECT_NE(auth.currentUserAvatarUrl(), oldAvatar);
    EXPECT_FALSE(auth.hasAvatarPreview());
    EXPECT_FALSE(probe.isUploading());
    auto fetching = container.userService()->getCurrentUser();
    const User fresh = await(std::move(fetching));
    EXPECT_EQ(QUrl(fresh.avatarUrl).path(), QUrl(auth.currentUserAvatarUrl()).path());
}
