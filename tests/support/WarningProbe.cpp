// Tests that break the warning rule on purpose, one way each, run one at a time by
// tests/kit/QtWarningCheckTest.cpp through the shared test main; never part of the suite.
#include "support/QtWarnings.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <gtest/gtest.h>

using morvi::test::expectQtWarning;

TEST(Probe, WarningOnTheMainThread)
{
    qWarning("probe: main thread");
}

TEST(Probe, CriticalOnTheMainThread)
{
    qCritical("probe: critical");
}

TEST(Probe, WarningOnAnotherThread)
{
    QThread* thread = QThread::create([] { qWarning("probe: worker thread"); });
    thread->start();
    thread->wait();
    delete thread;
}

TEST(Probe, ExpectedWarningOnEitherThread)
{
    expectQtWarning(QStringLiteral("main thread"));
    expectQtWarning(QStringLiteral("worker thread"));
    qWarning("probe: main thread");
    QThread* thread = QThread::create([] { qWarning("probe: worker thread"); });
    thread->start();
    thread->wait();
    delete thread;
}

TEST(Probe, ExpectationMetOnlyOnce)
{
    expectQtWarning(QStringLiteral("twice"));
    qWarning("probe: twice");
    qWarning("probe: twice");
}

TEST(Probe, ExpectationNeverMet)
{
    expectQtWarning(QStringLiteral("never printed"));
}

TEST(Probe, DebugAndInfoPass)
{
    qDebug("probe: debug");
    qInfo("probe: info");
}

TEST(Probe, WarningAsTheApplicationGoes)
{
    auto* late = new QObject(QCoreApplication::instance());
    QObject::connect(late, &QObject::destroyed, [] { qWarning("probe: at exit"); });
}
