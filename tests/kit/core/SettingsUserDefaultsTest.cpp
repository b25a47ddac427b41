#include "MorviKit/Core/UserDefaults.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <condition_variable>
#include <memory>
#include <mutex>

using namespace morvi;

namespace {

QByteArray fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The file is written away from the caller's thread: a change must still be read back at once,
// reach the file without anyone asking, and never be lost when the defaults go right after it
// (the app quitting a moment after a reader saved its place).
TEST(SettingsUserDefaults, AChangeIsReadAtOnceAndReachesTheFileEvenWhenTheDefaultsGoRightAfter)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("defaults.ini"));

    auto defaults = std::make_unique<SettingsUserDefaults>(path);
    defaults->setValue(QStringLiteral("progress/a"), QStringLiteral("page 3"));
    defaults->setValue(QStringLiteral("read"), QStringLiteral("ep-1"));
    EXPECT_EQ(defaults->string(QStringLiteral("progress/a")), QStringLiteral("page 3"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return fileText(path).contains("page 3") && fileText(path).contains("ep-1"); }, 10'000))
        << fileText(path).toStdString();

    // Changed, removed, and gone before any write was due.
    defaults->setValue(QStringLiteral("progress/a"), QStringLiteral("page 9"));
    defaults->remove(QStringLiteral("read"));
    defaults.reset();
    const QByteArray written = fileText(path);
    EXPECT_TRUE(written.contains("page 9")) << written.toStdString();
    EXPECT_FALSE(written.contains("page 3")) << written.toStdString();
    EXPECT_FALSE(written.contains("ep-1")) << written.toStdString();

    SettingsUserDefaults reopened(path);
    EXPECT_EQ(reopened.string(QStringLiteral("progress/a")), QStringLiteral("page 9"));
    EXPECT_EQ(reopened.string(QStringLiteral("read")), std::nullopt);
}

// The caller's thread (the window's) neither writes the file nor waits for the writer: with the
// writer held just before a write, the caller reads and changes values and turns its event loop
// (where QSettings would write) and the file stays unwritten. Once released, what was changed
// last is written by the writer as the store goes, right after.
TEST(SettingsUserDefaults, TheCallersThreadNeverWritesNorWaitsAndTheLastChangeIsWrittenAtTheEnd)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("defaults.ini"));

    std::mutex mutex;
    std::condition_variable changed;
    bool writing = false;
    bool released = false;
    const auto holdTheWrite = [&] {
        std::unique_lock lock(mutex);
        writing = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
    };
    const auto release = [&] {
        const std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    };

    auto defaults = std::make_unique<SettingsUserDefaults>(path, holdTheWrite);
    defaults->setValue(QStringLiteral("progress/a"), QStringLiteral("page 1"));
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return writing; })) << "no write began";
    }

    defaults->setValue(QStringLiteral("read"), QStringLiteral("ep-1"));
    defaults->remove(QStringLiteral("progress/a"));
    defaults->setValue(QStringLiteral("progress/a"), QStringLiteral("page 9"));
    EXPECT_EQ(defaults->string(QStringLiteral("progress/a")), QStringLiteral("page 9"));
    EXPECT_EQ(defaults->string(QStringLiteral("read")), QStringLiteral("ep-1"));
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(QFile::exists(path)) << "the file was written on the caller's thread";

    release();
    defaults.reset();
    const QByteArray written = fileText(path);
    EXPECT_TRUE(written.contains("page 9")) << written.toStdString();
    EXPECT_TRUE(written.contains("ep-1")) << written.toStdString();

    SettingsUserDefaults reopened(path);
    EXPECT_EQ(reopened.string(QStringLiteral("progress/a")), QStringLiteral("page 9"));
    EXPECT_EQ(reopened.string(QStringLiteral("read")), QStringLiteral("ep-1"));
}
