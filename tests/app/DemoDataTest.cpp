// The demo's stand-in keeps what a reader did from one start to the next and starts afresh only
// when asked: scripts/demo-service.sh, as scripts/run.sh starts it, run three times over one data
// home, with the app's own settings, client and session talking to each run.

#include "Morvi_Comic/App/DependencyContainer.h"

#include "MorviKit/Core/AppConfiguration.h"
#include "MorviKit/Core/UserDefaults.h"
#include "MorviKit/Services/CommentServiceProtocol.h"
#include "MorviKit/Session/AuthManager.h"
#include "MorviKit/Session/InMemoryKeychainService.h"
#include "support/Await.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace morvi;
using namespace morvi::test;

namespace {

const QString kComic = QStringLiteral("comic-0001");

quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

/// One start of the demo's service. The command it runs writes the environment it was given
/// (the app's settings) and waits for its input to close; closing it ends the run.
class DemoRun {
public:
    DemoRun(const QString& dataHome, const QStringList& options)
        : m_settings(m_scratch.filePath(QStringLiteral("settings.env")))
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        env.insert(QStringLiteral("MORVI_DEMO_PORT"), QString::number(freePort()));
        for (const QString& name : env.keys()) {
            // Whatever the test runner was given must not point the demo elsewhere.
            if (name.startsWith(QLatin1String("MORVI_")) && name != QLatin1String("MORVI_DEMO_PORT"))
                env.remove(name);
        }
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments { QStringLiteral(MORVI_SOURCE_DIR "/scripts/demo-service.sh"), QStringLiteral(MORVI_BIN_DIR) };
        arguments << options << QStringLiteral("--") << QStringLiteral("bash") << QStringLiteral("-c")
                  << QStringLiteral(R"(printenv > "$0.part" && mv "$0.part" "$0" && { read -r _ || true; })") << m_settings;
        m_process.start(QStringLiteral("bash"), arguments);
    }

    ~DemoRun() { stop(); }

    /// The app's settings as the run exported them, read the way the app reads them.
    std::optional<AppConfiguration> configuration()
    {
        QElapsedTimer timer;
        timer.start();
        while (!QFile::exists(m_settings)) {
            if (m_process.state() == QProcess::NotRunning || timer.hasExpired(60000))
                return std::nullopt;
            m_process.waitForFinished(100);
        }
        QFile file(m_settings);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        QProcessEnvironment env;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const qsizetype equals = line.indexOf('=');
            if (equals > 0)
                env.insert(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)));
        }
        try {
            return AppConfiguration::load(AppConfiguration::defaultFilePath(env), env);
        } catch (...) {
            return std::nullopt;
        }
    }

    /// Ends the command; the script stops its service. The script's exit code.
    int stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(30000)) {
            m_process.kill();
            m_process.waitForFinished();
            return -1;
        }
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

private:
    QTemporaryDir m_scratch;
    QString m_settings;
    QProcess m_process;
};

/// The app's objects against one run, with the secure store's items carried over from before.
struct AppAgainst {
    explicit AppAgainst(const AppConfiguration& configuration, const QHash<QString, QByteArray>& storedItems = {})
    {
        auto store = std::make_unique<InMemoryKeychainService>();
        keychain = store.get();
        for (auto it = storedItems.begin(); it != storedItems.end(); ++it)
            store->setItem(it.key(), it.value());
        DependencyContainer::Overrides overrides;
        overrides.keychain = std::move(store);
        container = std::make_unique<DependencyContainer>(configuration, defaults, std::move(overrides));
    }

    QStringList commentsOnComic()
    {
        auto task = container->commentService()->listComments(QStringLiteral("comic"), kComic, 50, std::nullopt, std::nullopt);
        QStringList contents;
        for (const Comment& comment : await(std::move(task)).comments)
            contents.append(comment.content);
        return contents;
    }

    InMemoryUserDefaults defaults;
    InMemoryKeychainService* keychain = nullptr;
    std::unique_ptr<DependencyContainer> container;
};

TEST(DemoData, ASecondStartKeepsTheSessionAndTheCommentsAndFreshStartsAfresh)
{
    QTemporaryDir dataHome;
    ASSERT_TRUE(dataHome.isValid());
    const QString posted = QStringLiteral("Left in the first run of the demo");
    QHash<QString, QByteArray> stored;

    {
        DemoRun first(dataHome.path(), {});
        const std::optional<AppConfiguration> configuration = first.configuration();
        ASSERT_TRUE(configuration) << "the first run exported no usable settings";
        AppAgainst app(*configuration);
        await(app.container->authManager().login(QStringLiteral("demo"), QStringLiteral("demo-password"), true));
        auto post = app.container->commentService()->createComment(QStringLiteral("comic"), kComic, posted, std::nullopt);
        await(std::move(post));
        stored = app.keychain->items();
        EXPECT_EQ(first.stop(), 0);
    }
    EXPECT_TRUE(QFile::exists(dataHome.filePath(QStringLiteral("Morvi/morvi-comic/demo-service/morvi-service.sqlite"))));

    {
        // The app starts with the session the first run gave it, and the comment is there.
        DemoRun second(dataHome.path(), {});
        const std::optional<AppConfiguration> configuration = second.configuration();
        ASSERT_TRUE(configuration) << "the second run exported no usable settings";
        AppAgainst app(*configuration, stored);
        await(app.container->authManager().bootstrap());
        EXPECT_TRUE(app.container->authManager().isAuthenticated()) << "the service no longer knows the session";
        EXPECT_TRUE(app.commentsOnComic().contains(posted));
        EXPECT_EQ(second.stop(), 0);
    }

    {
        DemoRun fresh(dataHome.path(), { QStringLiteral("--fresh") });
        const std::optional<AppConfiguration> configuration = fresh.configuration();
        ASSERT_TRUE(configuration) << "the fresh run exported no usable settings";
        AppAgainst app(*configuration, stored);
        await(app.container->authManager().bootstrap());
        EXPECT_FALSE(app.container->authManager().isAuthenticated()) << "a fresh service knows no session";
        await(app.container->authManager().login(QStringLiteral("demo"), QStringLiteral("demo-password"), true));
        EXPECT_FALSE(app.commentsOnComic().contains(posted));
        EXPECT_EQ(fresh.stop(), 0);
    }
}

} // namespace
