// Change Avatar in the app's window signed in to the stand-in, on the tests' offscreen platform:
// no desktop offers a native file dialog there, so Qt builds its own from QML, as on a bare X
// server or the run command's VNC desktop. With a module that dialog is built from missing, the
// profile says which and nothing opens. With all of them there, the dialog opens, the reader picks
// a picture in it and opens it, chooses its square, and the upload reaches the service and the
// profile shows the new avatar.

#include "Morvi_Comic/App/AppScreens.h"
#include "Morvi_Comic/Common/ScreenFactory.h"
#include "ShellTestSupport.h"
#include "support/QmlTestHarness.h"
#include "support/StandInService.h"

#include <QImage>
#include <QQuickItem>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace morvi;
using namespace morvi::test;

namespace {

const int kWait = 15000;

class ChangeAvatar : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.isRunning()) << qPrintable(service.errorString());
        shell = std::make_unique<Shell>(false, configurationFor(service), false);
        factory = std::make_unique<ScreenFactory>(screenServicesOf(*shell->container));
        registerAppScreens(*factory);
        ScreenFactory::provide(&qml.engine(), factory.get());
        // Wide enough for Qt's own dialog, which is 600 px at least.
        ASSERT_TRUE(signInThroughTheWindow(qml, *shell, { 1024, 1100 }, kWait)) << "Log In did not sign in";
    }
    void TearDown() override
    {
        qml.load(QStringLiteral("Item {}"));
        factory.reset();
        shell.reset();
    }

    QQuickItem* shown(const char* name) const { return shownInWindow(qml.window(), QString::fromLatin1(name)); }
    /// The first shown item in the window that matches, breadth first.
    QQuickItem* shownWhere(const std::function<bool(QQuickItem*)>& matches) const
    {
        QList<QQuickItem*> queue { qml.window()->contentItem() };
        while (!queue.isEmpty()) {
            QQuickItem* item = queue.takeFirst();
            if (isShown(item) && matches(item))
                return item;
            queue.append(item->childItems());
        }
        return nullptr;
    }
    void tap(const char* name)
    {
        QQuickItem* item = nullptr;
        ASSERT_TRUE(qml.waitFor([&] { return (item = shown(name)) && isOnScreen(item); }, kWait)) << name;
        qml.click(item);
    }

    StandInService service { { QStringLiteral("--demo-user"), QStringLiteral("demo:demo-password"),
        QStringLiteral("--avatar-delay-ms"), QStringLiteral("0") } };
    std::unique_ptr<Shell> shell;
    std::unique_ptr<ScreenFactory> factory;
    QmlTestHarness qml;
};

TEST_F(ChangeAvatar, QtsOwnFileDialogPicksAPictureThatIsUploadedAndShown)
{
    const QString oldAvatar = shell->auth().currentUserAvatarUrl();
    tap("profileButton");
    tap("profileEditButton");
    QQuickItem* chooser = findInWindow(qml.window(), QStringLiteral("avatarFileDialog"));
    ASSERT_TRUE(chooser);

    // A module of the dialog's missing: said in the profile's notice, and no dialog is made.
    const QVariant modules = chooser->property("modules");
    chooser->setProperty("modules", QStringList { QStringLiteral("QtQuick.Dialogs"), QStringLiteral("Morvi.NotInstalled") });
    tap("avatarButton");
    QQuickItem* notice = nullptr;
    ASSERT_TRUE(qml.waitFor([&] { return (notice = shown("fileDialogNotice")); }, kWait)) << "nothing was said";
    EXPECT_EQ(notice->property("text").toString(),
        QStringLiteral("Files can't be chosen here: the Qt module Morvi.NotInstalled is not installed."));
    EXPECT_EQ(chooser->property("dialog").value<QObject*>(), nullptr);
    qml.click(notice->findChild<QQuickItem*>(QStringLiteral("actionNoticeClose")));
    EXPECT_FALSE(isShown(notice));

    // All of them there: Qt's own dialog, in the folder the picture is in.
    chooser->setProperty("modules", modules);
    QTemporaryDir folder;
    QImage picture(120, 90, QImage::Format_RGB32);
    picture.fill(Qt::darkMagenta);
    ASSERT_TRUE(picture.save(folder.filePath(QStringLiteral("portrait.png"))));
    tap("avatarButton");
    QObject* dialog = chooser->property("dialog").value<QObject*>();
    ASSERT_TRUE(dialog);
    dialog->setProperty("currentFolder", QUrl::fromLocalFile(folder.path()));
    QQuickItem* file = nullptr;
    ASSERT_TRUE(qml.waitFor([&] {
        return (file = shownWhere([](QQuickItem* item) {
            return item->objectName().startsWith(QLatin1String("fileDialogDelegate"))
                && item->property("fileName").toString() == QLatin1String("portrait.png");
        }));
    }, kWait)) << "the dialog does not list the folder";
    qml.click(file);
    QQuickItem* openButton = shownWhere([](QQuickItem* item) {
        return item->inherits("QQuickAbstractButton")
            && item->property("text").toString().remove(QLatin1Char('&')) == QLatin1String("Open");
    });
    ASSERT_TRUE(openButton);
    qml.click(openButton);

    tap("cropChoose");
    ASSERT_TRUE(qml.waitFor([&] { return service.requestCount(QStringLiteral("uploadAvatar")) == 1; }, kWait));
    ASSERT_TRUE(qml.waitFor([&] {
        const QString now = shell->auth().currentUserAvatarUrl();
        return !now.isEmpty() && now != oldAvatar;
    }, kWait)) << "the avatar never changed";
    const QString newAvatar = shell->auth().currentUserAvatarUrl();
    EXPECT_TRUE(qml.waitFor([&] {
        return shownWhere([&](QQuickItem* item) {
            return item->objectName() == QLatin1String("avatarPicture") && item->property("ready").toBool()
                && item->property("source").toString() == newAvatar;
        }) != nullptr;
    }, kWait)) << "the profile does not show the new avatar";
    EXPECT_EQ(service.requestCount(QStringLiteral("uploadAvatar")), 1);
}

} // namespace
