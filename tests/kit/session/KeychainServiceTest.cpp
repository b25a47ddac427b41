#include "MorviKit/Session/InMemoryKeychainService.h"
#include "MorviKit/Session/KeychainService.h"
#include "MorviKit/Session/SecretStoreWarmUp.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QtCore/qtestsupport_core.h>
#include <QCoroTask>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace morvi {
// Readable failures: found by gtest through the argument's namespace.
static void PrintTo(const KeychainError& error, std::ostream* os) { *os << error.what() << '(' << error.status() << ')'; }
} // namespace morvi

QT_BEGIN_NAMESPACE
static void PrintTo(const QByteArray& bytes, std::ostream* os) { *os << '"' << bytes.toPercentEncoding(" ").constData() << '"'; }
QT_END_NAMESPACE

using namespace morvi;
using Operation = InMemoryKeychainService::Operation;

namespace {

// The real store runs against the Secret Service of the test session (scripts/test.sh). Without
// one these tests fail; MORVI_NO_KEYRING=1 skips them for a run by hand outside that session.
bool keyringWaived()
{
    return qEnvironmentVariable("MORVI_NO_KEYRING") == QLatin1String("1");
}

// QCoro::waitFor never returns when the awaited task throws, so the error is caught inside.
struct Caught {
    std::exception_ptr error;
};

QCoro::Task<Caught> caught(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        co_return Caught { std::current_exception() };
    }
    co_return Caught {};
}

template <typename T>
QCoro::Task<Caught> caught(QCoro::Task<T> task, std::optional<T>& out)
{
    try {
        out = co_await std::move(task);
    } catch (...) {
        co_return Caught { std::current_exception() };
    }
    co_return Caught {};
}

/// Waits for a store call and rethrows its error. A store that never answers (a prompt nobody
/// sees) fails the run instead of hanging it.
template <typename T>
T await(QCoro::Task<T>&& task)
{
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout,
        [] { qFatal("The secret store did not answer within 30 s"); });
    watchdog.start(30'000);
    if constexpr (std::is_void_v<T>) {
        if (const std::exception_ptr error = QCoro::waitFor(caught(std::move(task))).error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> out;
        if (const std::exception_ptr error = QCoro::waitFor(caught(std::move(task), out)).error)
            std::rethrow_exception(error);
        return std::move(*out);
    }
}

template <typename T>
std::optional<KeychainError> errorOf(QCoro::Task<T>&& task)
{
    try {
        await(std::move(task));
    } catch (const KeychainError& error) {
        return error;
    }
    return std::nullopt;
}

QString uniqueName(const char* prefix)
{
    return QLatin1String(prefix) + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

/// Items the Secret Service holds for one key of one service, counted with libsecret's own tool
/// (QtKeychain files them under the attributes "server" and "user").
int secretServiceItemCount(const QString& serviceName, const QString& key)
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"),
        { QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("server"), serviceName,
            QStringLiteral("user"), key });
    if (!tool.waitForFinished(30'000) || tool.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "secret-tool did not run";
        return -1;
    }
    int count = 0;
    for (const QByteArray& line : tool.readAllStandardOutput().split('\n'))
        count += line.startsWith('[');
    return count;
}

struct Implementation {
    const char* name;
    bool real;
    std::function<std::unique_ptr<KeychainServiceProtocol>(const QString& serviceName)> make;
};

void PrintTo(const Implementation& implementation, std::ostream* os) { *os << implementation.name; }

// The same behaviour is asked of the real store and of the stand-in the session's tests use.
class KeychainContract : public ::testing::TestWithParam<Implementation> {
protected:
    void SetUp() override
    {
        if (GetParam().real && keyringWaived())
            GTEST_SKIP() << "MORVI_NO_KEYRING=1";
        serviceName = uniqueName("morvi.test.");
        store = GetParam().make(serviceName);
    }

    void TearDown() override
    {
        // Leave nothing behind in a keyring that outlives the test (a developer's own).
        if (store) {
            for (const QString& key : std::as_const(usedKeys))
                errorOf(store->remove(key)); // best effort: the test has reported any failure
        }
    }

    QString key(const char* name)
    {
        usedKeys.append(QLatin1String(name));
        return usedKeys.last();
    }

    QString serviceName;
    std::unique_ptr<KeychainServiceProtocol> store;
    QStringList usedKeys;
};

TEST_P(KeychainContract, SaveOverwritesAndDeleteRemoves)
{
    const QString k = key("access_token");
    await(store->save(k, "first"));
    await(store->save(k, "second"));
    EXPECT_EQ(await(store->read(k)), QByteArray("second"));
    if (GetParam().real) {
        EXPECT_EQ(secretServiceItemCount(serviceName, k), 1);
    }

    await(store->remove(k));
    EXPECT_EQ(await(store->read(k)), std::nullopt) << "one delete must leave no value behind";
}

TEST_P(KeychainContract, MissingKeyReadsNothingAndDeletesWithoutError)
{
    const QString k = key("refresh_token");
    EXPECT_EQ(await(store->read(k)), std::nullopt);
    EXPECT_EQ(errorOf(store->remove(k)), std::nullopt);
}

TEST_P(KeychainContract, StoresBytesUnchanged)
{
    const struct {
        const char* name;
        QByteArray data;
    } cases[] = {
        { "token text", "eyJhbGciOiJIUzI1NiJ9.e30.c2lnbmF0dXJl" },
        { "not UTF-8", QByteArray("\xff\xfe\x80 tail", 8) },
        { "embedded zero", QByteArray("a\0b", 3) },
        { "non-ASCII text", QString::fromUtf8("t\xc3\xb6ken \xe2\x9c\x93").toUtf8() },
    };
    const QString k = key("bytes");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        await(store->save(k, c.data));
        EXPECT_EQ(await(store->read(k)), c.data);
    }
}

TEST_P(KeychainContract, ServiceNamesKeepItemsApart)
{
    const QString k = key("access_token");
    const std::unique_ptr<KeychainServiceProtocol> other = GetParam().make(uniqueName("morvi.other."));
    await(store->save(k, "mine"));
    EXPECT_EQ(await(other->read(k)), std::nullopt);

    await(other->save(k, "theirs"));
    await(other->remove(k));
    EXPECT_EQ(await(store->read(k)), QByteArray("mine"));
}

INSTANTIATE_TEST_SUITE_P(Stores, KeychainContract,
    ::testing::Values(
        Implementation { "SecretService", true,
            [](const QString& serviceName) { return std::make_unique<KeychainService>(serviceName); } },
        Implementation { "InMemory", false,
            [](const QString&) { return std::make_unique<InMemoryKeychainService>(); } }),
    [](const auto& info) { return std::string(info.param.name); });

// A store that cannot be reached is an error, never "no token": reading it as nothing would
// look like a signed-out user. The bus is cut in a child process, where this test runs alone.
TEST(KeychainServiceUnavailable, FailsInsteadOfReadingNothing)
{
    if (qEnvironmentVariable("MORVI_KEYCHAIN_CHILD") != QLatin1String("1")) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MORVI_KEYCHAIN_CHILD"), QStringLiteral("1"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
        env.remove(QStringLiteral("DISPLAY")); // no bus may be autolaunched either
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_filter=KeychainServiceUnavailable.*") });
        ASSERT_TRUE(child.waitForFinished(60'000));
        const QByteArray output = child.readAll();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.toStdString();
        return;
    }
    KeychainService store(QStringLiteral("morvi.test.unreachable"));
    const QString k = QStringLiteral("access_token");

    const std::optional<KeychainError> read = errorOf(store.read(k));
    ASSERT_TRUE(read.has_value()) << "read of an unreachable store reported no item";
    EXPECT_EQ(read->kind(), KeychainError::Kind::ReadFailed);
    EXPECT_NE(read->status(), 0);
    // What the reader is told: the store did not answer, not that it is missing or locked.
    EXPECT_EQ(read->cause(), KeychainError::Cause::NotAnswering) << read->status();

    const std::optional<KeychainError> save = errorOf(store.save(k, "token"));
    ASSERT_TRUE(save.has_value());
    EXPECT_EQ(save->kind(), KeychainError::Kind::DeleteFailed) << "a save starts with the delete";
    EXPECT_EQ(save->cause(), KeychainError::Cause::NotAnswering) << save->status();

    const std::optional<KeychainError> removed = errorOf(store.remove(k));
    ASSERT_TRUE(removed.has_value());
    EXPECT_EQ(removed->kind(), KeychainError::Kind::DeleteFailed);
}

// Getting the store ready ahead changes nothing the store holds or answers, whether the app quits
// before the warm-up is done or after.
TEST(SecretStoreWarmUp, LeavesTheStoreAnsweringAsBefore)
{
    const struct {
        const char* name;
        bool readDuringWarmUp;
    } cases[] = {
        { "dropped at once", false },
        { "a read while it runs", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString service = uniqueName("morvi.test.warm.");
        KeychainService store(service);
        const QString k = QStringLiteral("access_token");
        {
            SecretStoreWarmUp warmUp;
            EXPECT_TRUE(warmUp.started()) << "the test session names its bus";
            if (c.readDuringWarmUp) {
                await(store.save(k, "kept"));
                EXPECT_EQ(await(store.read(k)), QByteArray("kept"));
            }
        }
        await(store.save(k, "after"));
        EXPECT_EQ(await(store.read(k)), QByteArray("after"));
        await(store.remove(k));
        EXPECT_EQ(await(store.read(k)), std::nullopt);
    }
}

// A bus that takes the connection and then says nothing must not keep the app from quitting: the
// warm-up is cancelled. In a child process, which has no bus of its own yet.
TEST(SecretStoreWarmUp, ASilentBusDoesNotHoldUpQuitting)
{
    if (qEnvironmentVariable("MORVI_WARMUP_CHILD") == QLatin1String("1")) {
        SecretStoreWarmUp warmUp;
        ASSERT_TRUE(warmUp.started());
        // The bus has the first bytes of the handshake, which it never answers.
        const QString heard = qEnvironmentVariable("MORVI_WARMUP_HEARD");
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(heard); }, 30'000));
        return; // the destructor must come back
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QLocalServer silent;
    const QString path = dir.filePath(QStringLiteral("bus"));
    ASSERT_TRUE(silent.listen(path));
    QList<QLocalSocket*> held;
    const QString heard = dir.filePath(QStringLiteral("heard"));
    QObject::connect(&silent, &QLocalServer::newConnection, [&] {
        while (QLocalSocket* socket = silent.nextPendingConnection()) {
            held.append(socket); // answer nothing
            QObject::connect(socket, &QLocalSocket::readyRead, [&heard] { QFile(heard).open(QIODevice::WriteOnly); });
        }
    });

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MORVI_WARMUP_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("MORVI_WARMUP_HEARD"), heard);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + path);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_filter=SecretStoreWarmUp.ASilentBusDoesNotHoldUpQuitting") });
    ASSERT_TRUE(child.waitForStarted());
    // The server answers connections from this thread's event loop while the child runs.
    QElapsedTimer waited;
    waited.start();
    while (child.state() != QProcess::NotRunning && waited.elapsed() < 60'000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        child.waitForFinished(50);
    }
    ASSERT_EQ(child.state(), QProcess::NotRunning) << "the warm-up held the child up";
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.toStdString();
    EXPECT_FALSE(held.isEmpty()) << "the warm-up never reached the bus";
    qDeleteAll(held);
}

// The stand-in's injected failures, which the session's tests rely on to reach their error paths.
TEST(InMemoryKeychainService, InjectedFailuresLeaveTheStoreAsTheRealOneWould)
{
    const struct {
        const char* name;
        Operation failing;
        std::optional<QString> failingKey;
        Operation call;
        const char* key;
        std::optional<KeychainError> expected;
        std::optional<QByteArray> itemAfter; // under `key`, which holds "old" before the call
    } cases[] = {
        { "failed delete inside save keeps the old item", Operation::Delete, std::nullopt,
            Operation::Save, "a", KeychainError::deleteFailed(-25299), QByteArray("old") },
        { "failed add leaves no item", Operation::Save, std::nullopt,
            Operation::Save, "a", KeychainError::saveFailed(-61), std::nullopt },
        { "failed read", Operation::Read, std::nullopt,
            Operation::Read, "a", KeychainError::readFailed(-25308), QByteArray("old") },
        { "failed delete", Operation::Delete, std::nullopt,
            Operation::Delete, "a", KeychainError::deleteFailed(-34018), QByteArray("old") },
        { "a failure for one key spares another", Operation::Save, QStringLiteral("b"),
            Operation::Save, "a", std::nullopt, QByteArray("new") },
        { "a failure for one key hits it", Operation::Save, QStringLiteral("a"),
            Operation::Save, "a", KeychainError::saveFailed(7), std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InMemoryKeychainService store;
        const QString k = QLatin1String(c.key);
        store.setItem(k, "old");
        store.failOn(c.failing, c.expected ? c.expected->status() : 1, c.failingKey);

        std::optional<KeychainError> error;
        switch (c.call) {
        case Operation::Save: error = errorOf(store.save(k, "new")); break;
        case Operation::Read: error = errorOf(store.read(k)); break;
        case Operation::Delete: error = errorOf(store.remove(k)); break;
        }
        EXPECT_EQ(error, c.expected);
        EXPECT_EQ(store.item(k), c.itemAfter);
        EXPECT_EQ(store.calls(), (QList<InMemoryKeychainService::Call> { { c.call, k } }));
    }
}

} // namespace
