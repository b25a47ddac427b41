#include "support/QtWarnings.h"

#include <QGuiApplication>
#include <QStandardPaths>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    // Listing the tests (the build does, for CTest) needs no application: without one nothing asks
    // for a runtime folder the build's environment may not have, or leaves one behind in /tmp.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) {
            ::testing::InitGoogleMock(&argc, argv);
            return RUN_ALL_TESTS();
        }
    }
    // Tests never touch the user's settings, cache or keyring.
    QStandardPaths::setTestModeEnabled(true);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's GStreamer media backend crashes here; the app uses FFmpeg too.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    int result = 0;
    {
        QGuiApplication app(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("MorviTests"));
        QCoreApplication::setApplicationName(QStringLiteral("morvi-tests"));
        ::testing::InitGoogleMock(&argc, argv);
        morvi::test::installQtWarningCheck();
        result = RUN_ALL_TESTS();
    }
    // What the tests left behind printed as it went: each run of the suite is one test, so it is
    // that test's fault.
    if (const int late = morvi::test::qtWarningsAfterTests(); late > 0 && result == 0) {
        std::fprintf(stderr, "%d Qt warning(s) after the tests ended (above)\n", late);
        result = 1;
    }
    return result;
}
