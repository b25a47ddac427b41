#include "support/QtWarnings.h"

#include <QMutex>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

namespace morvi::test {

namespace {

enum class Phase { BeforeTests, InTest, BetweenTests, AfterTests };

struct Printed {
    QString message;
    std::string during; // the test that was running, or where the run was
};

struct State {
    QMutex mutex;
    Phase phase = Phase::BeforeTests;
    std::string test;
    QStringList seen;
    QStringList expected;
    QList<Printed> fromOtherThreads;
    int afterTests = 0;
    QtMessageHandler previous = nullptr;
    std::thread::id mainThread;
};

// Never destroyed: threads and static destructors may still print after main returns.
State& state()
{
    static State* s = new State;
    return *s;
}

// Qt's own chatter on the offscreen platform and in the test sandbox, which says nothing about the
// code under test and which nothing in it can change.
bool isPlatformNoise(const QString& message)
{
    // The platform's paths when run by hand outside the sandbox of scripts/test.sh (no or a shared
    // XDG_RUNTIME_DIR).
    return message.startsWith(QLatin1String("QStandardPaths:"))
        // The offscreen platform has no window manager to tell a window's size limits to.
        || message.contains(QLatin1String("propagateSizeHints"))
        // Qt 6.4 prints this when a reply is aborted (the avatar probe stops once it has the status
        // and type; the picture loader drops a download nobody waits for) while the server closes
        // the connection: the closing reaches the aborted reply as a second error. The reply still
        // ends once, cancelled. Later Qt keeps quiet about an error after a cancel; a reply that
        // is not aborted never prints it (reproduced with a server that closes mid-body).
        || message.startsWith(QLatin1String("QNetworkReplyImplPrivate::error: Internal problem, this method must only be called once"))
        // Qt 6.8's multimedia connects to PulseAudio for the sound devices even for a silent
        // player, and says so when no sound server runs, as in the test sandbox.
        || message.startsWith(QLatin1String("PulseAudioService: pa_context_connect() failed"));
}

void forward(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    State& s = state();
    if (s.previous) {
        s.previous(type, context, message);
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

std::string describe(const QMessageLogContext& context, const QString& message)
{
    std::string out = message.toStdString();
    if (context.category && qstrcmp(context.category, "default") != 0)
        out = std::string(context.category) + ": " + out;
    return out;
}

void check(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtDebugMsg || type == QtInfoMsg || isPlatformNoise(message)) {
        forward(type, context, message);
        return;
    }
    State& s = state();
    const bool onMainThread = std::this_thread::get_id() == s.mainThread;
    Phase phase;
    {
        QMutexLocker lock(&s.mutex);
        phase = s.phase;
        if (phase == Phase::InTest) {
            s.seen << message;
            for (qsizetype i = 0; i < s.expected.size(); ++i) {
                if (message.contains(s.expected.at(i))) {
                    s.expected.removeAt(i);
                    return;
                }
            }
        }
        if (phase == Phase::AfterTests)
            ++s.afterTests;
        if (!onMainThread && (phase == Phase::InTest || phase == Phase::BetweenTests)) {
            // A gtest failure raised off the main thread could land in whichever test runs by
            // then; the test that was running takes it as it ends.
            s.fromOtherThreads.append({message, phase == Phase::InTest ? s.test : std::string("between tests")});
            return;
        }
    }
    switch (phase) {
    case Phase::BeforeTests:
        // The application and its platform starting: nothing of a test has run yet.
        forward(type, context, message);
        break;
    case Phase::AfterTests:
        forward(type, context, message);
        break;
    case Phase::InTest:
    case Phase::BetweenTests:
        ADD_FAILURE() << "Qt warning: " << describe(context, message);
        break;
    }
}

class WarningListener final : public ::testing::EmptyTestEventListener
{
    void OnTestProgramStart(const ::testing::UnitTest&) override
    {
        QMutexLocker lock(&state().mutex);
        state().phase = Phase::BetweenTests;
    }

    void OnTestStart(const ::testing::TestInfo& info) override
    {
        State& s = state();
        QMutexLocker lock(&s.mutex);
        s.phase = Phase::InTest;
        s.test = std::string(info.test_suite_name()) + "." + info.name();
        s.seen.clear();
        s.expected.clear();
    }

    // Runs before the result printer's (end events go to listeners in reverse order), so a failure
    // raised here is the test's own and printed with it.
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        State& s = state();
        QList<Printed> printed;
        QStringList unmet;
        {
            QMutexLocker lock(&s.mutex);
            printed.swap(s.fromOtherThreads);
            unmet.swap(s.expected);
            s.phase = Phase::BetweenTests;
        }
        for (const Printed& p : std::as_const(printed))
            ADD_FAILURE() << "Qt warning on another thread (" << p.during << "): " << p.message.toStdString();
        for (const QString& missing : std::as_const(unmet))
            ADD_FAILURE() << "expected a Qt warning containing: " << missing.toStdString();
    }

    void OnTestProgramEnd(const ::testing::UnitTest&) override
    {
        State& s = state();
        QMutexLocker lock(&s.mutex);
        s.phase = Phase::AfterTests;
        for (const Printed& p : std::as_const(s.fromOtherThreads)) {
            std::fprintf(stderr, "Qt warning on another thread (%s): %s\n", p.during.c_str(), qPrintable(p.message));
            ++s.afterTests;
        }
        s.fromOtherThreads.clear();
    }
};

} // namespace

void expectQtWarning(const QString& containing)
{
    QMutexLocker lock(&state().mutex);
    state().expected << containing;
}

qsizetype qtWarningCount()
{
    QMutexLocker lock(&state().mutex);
    return state().seen.size();
}

QStringList qtWarningsSince(qsizetype from)
{
    QMutexLocker lock(&state().mutex);
    return state().seen.mid(from);
}

QStringList takeUnmetQtWarnings()
{
    QMutexLocker lock(&state().mutex);
    QStringList unmet;
    unmet.swap(state().expected);
    return unmet;
}

void installQtWarningCheck()
{
    State& s = state();
    s.mainThread = std::this_thread::get_id();
    s.previous = qInstallMessageHandler(check);
    ::testing::UnitTest::GetInstance()->listeners().Append(new WarningListener);
}

int qtWarningsAfterTests()
{
    QMutexLocker lock(&state().mutex);
    return state().afterTests;
}

} // namespace morvi::test
