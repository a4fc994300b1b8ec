#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <memory>

namespace velk::test {

// A helper process a test starts (a bus daemon, a mock service, a sound server). It runs in a
// process group of its own that is killed when this object goes, and it dies with the test
// process even when the test crashes.
class TestProcess {
public:
    // With a `logPath` what it writes goes to that file (a pipe nobody reads would stop it once
    // full); without, its output can be read here.
    TestProcess(const QString& program, const QStringList& arguments,
                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                const QString& logPath = {});
    ~TestProcess();
    TestProcess(const TestProcess&) = delete;
    TestProcess& operator=(const TestProcess&) = delete;

    // Started within `timeoutMs`.
    bool waitForStarted(int timeoutMs = 10'000);
    bool running() const { return m_process.state() == QProcess::Running; }
    qint64 processId() const { return m_process.processId(); }
    // The first line it writes to its standard output within `timeoutMs`; empty when none came.
    QByteArray readLine(int timeoutMs = 10'000);
    // What it wrote to its standard error (or its log) so far, for a failure message.
    QByteArray errors();
    // Ends its whole process group: a polite signal, then a kill after a bounded wait.
    void stop();

private:
    QProcess m_process;
    QString m_logPath;
};

} // namespace velk::test
