/*
 * Builds a private system bus in a temporary folder and starts polkit from the bus's polkitd
 * template, allowing fprintd's two actions. It then registers fprintd as an activatable service,
 * so the daemon starts on the first call to it. The client connection subscribes to the reader's
 * PropertiesChanged and EnrollStatus signals, which feed m_fingerNeeded and m_enrollStatuses.
 * enrol, waitForFingerNeeded and killDaemon read and reset that state. Reader method calls block
 * for at most answerWithinMs. touchReader bypasses the bus and writes to the virtual reader's
 * socket directly.
 */
#include "FprintdTestService.h"

#include "Wait.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QLocalSocket>
#include <csignal>

namespace velk::test {

namespace {

const QString fprintService = QStringLiteral("net.reactivated.Fprint");
const QString managerPath = QStringLiteral("/net/reactivated/Fprint/Manager");
const QString managerInterface = QStringLiteral("net.reactivated.Fprint.Manager");
const QString deviceInterface = QStringLiteral("net.reactivated.Fprint.Device");
const QString polkitService = QStringLiteral("org.freedesktop.PolicyKit1");
const QString polkitPath = QStringLiteral("/org/freedesktop/PolicyKit1/Authority");
// SetAllowed receives this list to allow both actions, or an empty list to refuse them all.
const QStringList fprintActions{QStringLiteral("net.reactivated.fprint.device.verify"),
                                QStringLiteral("net.reactivated.fprint.device.enroll")};

} // namespace

// The fixed path of the first device; the signal subscriptions and every reader call use it.
const QString FprintdTestService::readerPath = QStringLiteral("/net/reactivated/Fprint/Device/0");

// Each step returns early on failure, leaving m_valid false, so isValid() reports whether every
// step succeeded.
FprintdTestService::FprintdTestService(Reader reader) {
    if (!m_dir.isValid() || !m_bus.isValid() || !QDir(m_dir.path()).mkpath(QStringLiteral("prints")))
        return;
    m_polkit = m_bus.startTemplate(QStringLiteral("polkitd"), polkitService, polkitPath);
    if (!m_polkit || !setAuthorised(true))
        return;
    // The prints go to the test's folder (fprintd stores below STATE_DIRECTORY), the reader is
    // the virtual one alone; without its socket's name there is no reader at all.
    QMap<QString, QString> environment{
        {QStringLiteral("STATE_DIRECTORY"), m_dir.filePath(QStringLiteral("prints"))},
        {QStringLiteral("FP_DRIVERS_WHITELIST"), QStringLiteral("virtual_device")}};
    if (reader == Reader::virtualReader)
        environment.insert(QStringLiteral("FP_VIRTUAL_DEVICE"), m_dir.filePath(QStringLiteral("reader")));
    if (!m_bus.addActivatableService(fprintService, {QStringLiteral("/usr/libexec/fprintd")}, environment))
        return;
    m_client = m_bus.connection();
    m_client.connect(fprintService, readerPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                     QStringLiteral("PropertiesChanged"), this,
                     SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    m_client.connect(fprintService, readerPath, deviceInterface, QStringLiteral("EnrollStatus"), this,
                     SLOT(enrollStatus(QString, bool)));
    // Only a connected client marks the service valid.
    m_valid = m_client.isConnected();
}

FprintdTestService::~FprintdTestService() {
    // fprintd was started by the bus, not by this object: end it by its own id before the bus goes.
    killDaemon();
}

// QDBus::Block waits without running the event loop, so signals sent during the call are delivered
// only afterwards.
QDBusMessage FprintdTestService::callReader(const QString& method, const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(fprintService, readerPath, deviceInterface, method);
    message.setArguments(arguments);
    return m_client.call(message, QDBus::Block, answerWithinMs);
}

// False when polkit was never started or the mock answered with an error.
bool FprintdTestService::setAuthorised(bool authorised) {
    const QString mock = QStringLiteral("org.freedesktop.DBus.Mock");
    return m_polkit && m_polkit->call(polkitPath, mock, QStringLiteral("SetAllowed"),
                                      {authorised ? fprintActions : QStringList()})
                               .type() == QDBusMessage::ReplyMessage;
}

// Keys other than finger-needed are ignored; the flag keeps its last value until a later change, a
// release in enrol or killDaemon resets it.
void FprintdTestService::propertiesChanged(const QString& interface, const QVariantMap& changed,
                                           const QStringList&) {
    if (interface != deviceInterface)
        return;
    const auto needed = changed.constFind(QStringLiteral("finger-needed"));
    if (needed != changed.cend())
        m_fingerNeeded = needed->toBool();
}

// Statuses are kept in arrival order; enrol clears the list before starting so only its own
// enrolment is judged.
void FprintdTestService::enrollStatus(const QString& result, bool) {
    m_enrollStatuses.append(result);
}

// Delegates to waitUntil with the flag set by propertiesChanged as its condition.
bool FprintdTestService::waitForFingerNeeded(int timeoutMs) {
    return waitUntil([this] { return m_fingerNeeded; }, timeoutMs);
}

bool FprintdTestService::touchReader(const QByteArray& command) {
    QLocalSocket socket;
    socket.connectToServer(m_dir.filePath(QStringLiteral("reader")));
    if (!socket.waitForConnected(answerWithinMs)) {
        qWarning("the virtual reader does not listen: %s", qPrintable(socket.errorString()));
        return false;
    }
    socket.write(command);
    // The reader closes the connection once it has taken the command; a command sent before
    // would be dropped by the next connection.
    return socket.waitForBytesWritten(answerWithinMs) &&
           (socket.state() == QLocalSocket::UnconnectedState || socket.waitForDisconnected(answerWithinMs));
}

bool FprintdTestService::enrol(const QString& finger) {
    if (callReader(QStringLiteral("Claim"), {QString()}).type() != QDBusMessage::ReplyMessage)
        return false;
    // Properties.Get answers with a variant wrapping the number of scans one enrolment needs.
    const QDBusMessage stages =
        m_client.call(QDBusMessage::createMethodCall(fprintService, readerPath,
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("Get"))
                          << deviceInterface << QStringLiteral("num-enroll-stages"),
                      QDBus::Block, answerWithinMs);
    // On an error reply the argument list is empty, the value converts to 0, enrolment is skipped
    // and the reader is still released.
    const int stageCount = stages.arguments().value(0).value<QDBusVariant>().variant().toInt();
    m_enrollStatuses.clear();
    bool enrolled = false;
    if (stageCount > 0 &&
        callReader(QStringLiteral("EnrollStart"), {finger}).type() == QDBusMessage::ReplyMessage) {
        bool scanned = true;
        // For stageCount 5, five "SCAN <finger>" lines are written, stopping at the first one the
        // reader does not take.
        for (int stage = 0; stage < stageCount && scanned; ++stage)
            scanned = touchReader("SCAN " + finger.toUtf8());
        // Waits until the latest status is something other than enroll-stage-passed; the enrolment
        // succeeds only if that status is enroll-completed.
        enrolled = scanned &&
                   waitUntil(
                       [this] {
                           return !m_enrollStatuses.isEmpty() &&
                                  m_enrollStatuses.constLast() != QLatin1String("enroll-stage-passed");
                       },
                       answerWithinMs) &&
                   m_enrollStatuses.constLast() == QLatin1String("enroll-completed");
        // Stopped whether or not the enrolment succeeded, so the reader can then be released.
        callReader(QStringLiteral("EnrollStop"));
    }
    callReader(QStringLiteral("Release"));
    // A released reader asks for no finger.
    m_fingerNeeded = false;
    // The statuses are joined with spaces, so the log shows the whole sequence that ended the
    // attempt.
    if (!enrolled)
        qWarning("enrolment ended with %s", qPrintable(m_enrollStatuses.join(u' ')));
    return enrolled;
}

bool FprintdTestService::claimReader() {
    return callReader(QStringLiteral("Claim"), {QString()}).type() == QDBusMessage::ReplyMessage;
}

bool FprintdTestService::releaseReader() {
    return callReader(QStringLiteral("Release")).type() == QDBusMessage::ReplyMessage;
}

// Reads the bus's name owner, so this never starts the daemon itself.
bool FprintdTestService::running() {
    return m_bus.isValid() && m_bus.hasOwner(fprintService);
}

// True when nothing runs; false when the owner's process id is unknown or the signal cannot be
// sent.
bool FprintdTestService::killDaemon() {
    if (!running())
        return true;
    const qint64 pid = m_bus.ownerProcessId(fprintService);
    if (pid <= 0 || ::kill(pid_t(pid), SIGKILL) != 0)
        return false;
    // A dead reader asks for nothing, and says no more that it stopped asking.
    m_fingerNeeded = false;
    // Waits for the name to leave the bus, so a later call starts a fresh daemon.
    return waitUntil([this] { return !running(); }, answerWithinMs);
}

// An error reply yields an empty list rather than a failure.
QStringList FprintdTestService::readers() {
    QDBusMessage message = QDBusMessage::createMethodCall(fprintService, managerPath, managerInterface,
                                                          QStringLiteral("GetDevices"));
    const QDBusMessage reply = m_client.call(message, QDBus::Block, answerWithinMs);
    QStringList paths;
    if (reply.type() != QDBusMessage::ReplyMessage)
        return paths;
    // The first argument is demarshalled as a list of object paths and only the path strings are
    // kept.
    const QDBusArgument argument = reply.arguments().value(0).value<QDBusArgument>();
    for (const QDBusObjectPath& path : qdbus_cast<QList<QDBusObjectPath>>(argument))
        paths.append(path.path());
    return paths;
}

} // namespace velk::test
