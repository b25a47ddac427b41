#pragma once

#include <QString>
#include <QStringList>

namespace morvi::test {

// Every test binary fails a test on any warning Qt prints while it runs (qWarning, qCritical, QML
// errors, binding loops, type errors), unless the test said it expects it. A warning printed on the
// main thread fails the test at once, where it happened; one printed on another thread fails the
// test that was running when it was printed, as the test ends. Warnings printed after the last
// test (while the application is torn down) fail the run. Debug and info messages pass.

// The next warning containing this text, in the current test, is expected: it does not fail the
// test. An expectation nothing met fails the test as it ends (or when the harness that declared it
// goes; see QmlTestHarness::expectWarning).
void expectQtWarning(const QString& containing);

// How many warnings the current test has printed so far, expected ones included.
qsizetype qtWarningCount();
// The warnings the current test printed from the `from`th on, expected ones included.
QStringList qtWarningsSince(qsizetype from);
// Forgets the expectations nobody met and returns them, for whoever declared them to report.
QStringList takeUnmetQtWarnings();

// Installed once by the shared test main, before the application starts; returns the number of
// warnings printed after the last test ended, once the application is gone.
void installQtWarningCheck();
int qtWarningsAfterTests();

} // namespace morvi::test
