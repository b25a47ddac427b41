/*
 * Runs a separate probe program, one of its tests per run, and judges it by exit code and output.
 * A Qt warning or critical message must fail the probe's test unless it was expected, and an
 * expectation that is never met must fail it too. The child process keeps these intended failures
 * out of this binary's own result.
 */
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

namespace {

// Runs one test of the probe binary (tests/support/WarningProbe.cpp), which is built on the shared
// test main as every test binary is.
struct ProbeRun {
    // Stays -1 when the probe does not finish in time or does not exit normally.
    int exitCode = -1;
    QString output;
};

ProbeRun runProbe(const char* test)
{
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QStringLiteral(MORVI_BIN_DIR "/morvi_warning_probe"),
        {QStringLiteral("--gtest_filter=Probe.%1").arg(QLatin1String(test))});
    if (!probe.waitForFinished(60000))
        return {};
    return {probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -1, QString::fromUtf8(probe.readAll())};
}

struct Case {
    const char* test;
    bool fails;
    const char* says; // in the run's output when it fails
};

class QtWarningCheckTest : public ::testing::TestWithParam<Case> {};

TEST_P(QtWarningCheckTest, AWarningFailsTheTestThatPrintedItUnlessExpected)
{
    const Case c = GetParam();
    const ProbeRun run = runProbe(c.test);
    // Without this stop, -1 would count as nonzero and pass for an expected failure.
    ASSERT_NE(run.exitCode, -1) << qPrintable(run.output);
    EXPECT_EQ(run.exitCode != 0, c.fails) << qPrintable(run.output);
    // A filter that matches no test also exits with 0, so a passing run must report one passed
    // test as well.
    if (c.fails)
        EXPECT_TRUE(run.output.contains(QLatin1String(c.says))) << qPrintable(run.output);
    else
        EXPECT_TRUE(run.output.contains(QLatin1String("[  PASSED  ] 1 test"))) << qPrintable(run.output);
}

INSTANTIATE_TEST_SUITE_P(, QtWarningCheckTest,
    ::testing::Values(
        Case{"WarningOnTheMainThread", true, "Qt warning: probe: main thread"},
        Case{"CriticalOnTheMainThread", true, "Qt warning: probe: critical"},
        Case{"WarningOnAnotherThread", true, "Qt warning on another thread (Probe.WarningOnAnotherThread): probe: worker thread"},
        Case{"ExpectedWarningOnEitherThread", false, ""},
        Case{"ExpectationMetOnlyOnce", true, "Qt warning: probe: twice"},
        Case{"ExpectationNeverMet", true, "expected a Qt warning containing: never printed"},
        Case{"DebugAndInfoPass", false, ""},
        Case{"WarningAsTheApplicationGoes", true, "after the tests ended"}),
    [](const auto& info) { return std::string(info.param.test); });

} // namespace
