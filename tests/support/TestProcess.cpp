/*
 * Wraps a QProcess for a helper a test starts: before the program runs, the child gets a process
 * group of its own and is bound to die with its parent, so stopping can signal the whole group.
 * Its output either goes to a log file or stays in the pipe, where readLine and errors read it.
 */
#include "TestProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <algorithm>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace velk::test {

TestProcess::TestProcess(const QString& program, const QStringList& arguments,
                         const QProcessEnvironment& environment, const QString& logPath)
    : m_logPath(logPath) {
    m_process.setProcessEnvironment(environment);
    if (!logPath.isEmpty()) {
        m_process.setStandardOutputFile(logPath);
        // Both streams share one file; standard error opens it to append, so it does not cut away
        // what standard output already wrote.
        m_process.setStandardErrorFile(logPath, QIODevice::Append);
    }
    m_process.setChildProcessModifier([] {
        // Its own group, so its children end with it; and killed if the test dies first.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
    m_process.start(program, arguments);
}

TestProcess::~TestProcess() {
    stop();
}

bool TestProcess::waitForStarted(int timeoutMs) {
    return m_process.waitForStarted(timeoutMs);
}

QByteArray TestProcess::readLine(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!m_process.canReadLine()) {
        if (deadline.hasExpired() || m_process.state() != QProcess::Running)
            return {};
        // Waits for what is left of the deadline but at least 1 ms, so a spent or endless deadline
        // never becomes a wait of 0 or of -1, which never times out.
        m_process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    }
    return m_process.readLine().trimmed();
}

QByteArray TestProcess::errors() {
    if (m_logPath.isEmpty())
        return m_process.readAllStandardError();
    QFile log(m_logPath);
    // From a log only its last 4096 bytes are kept, enough for a failure message.
    return log.open(QIODevice::ReadOnly) ? log.readAll().right(4096) : QByteArray();
}

void TestProcess::stop() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Since the child called setpgid(0, 0), its pid is also its group id; kill on the negative id
    // reaches it and every child it made.
    const pid_t group = pid_t(m_process.processId());
    if (group > 0)
        ::kill(-group, SIGTERM);
    if (!m_process.waitForFinished(3'000)) {
        if (group > 0)
            ::kill(-group, SIGKILL);
        m_process.waitForFinished(3'000);
    }
}

} // namespace velk::test
