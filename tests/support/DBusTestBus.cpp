/*
 * Runs a private dbus-daemon from a temporary directory, with a generated config that lets any
 * client own any name, and starts python dbusmock processes on it. DBusTestBus writes the config,
 * launches the daemon, reads its address and opens a control connection. startMock and
 * startTemplate then launch a mock process, wait until its bus name has an owner and return a
 * DBusMock owned by the bus. DBusMock sends blocking calls over that shared control connection to
 * add objects, methods and properties, emit signals and read recorded calls. Failures are logged
 * and come back as false, nullptr, 0 or empty lists.
 */
#include "DBusTestBus.h"

#include "Wait.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QJsonDocument>

// Lets a MockMethod travel in a QVariant, as in QVariant::fromValue(methods) in addObject;
// qDBusRegisterMetaType needs this too.
Q_DECLARE_METATYPE(velk::test::MockMethod)

namespace velk::test {

// Marshals a MockMethod as one D-Bus structure of four fields; operator>> must read them back in
// this same order.
QDBusArgument& operator<<(QDBusArgument& argument, const MockMethod& method) {
    argument.beginStructure();
    argument << method.name << method.inSignature << method.outSignature << method.code;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, MockMethod& method) {
    argument.beginStructure();
    argument >> method.name >> method.inSignature >> method.outSignature >> method.code;
    argument.endStructure();
    return argument;
}

namespace {

// The control interface that dbusmock exposes on its objects; every add, emit and query call below
// targets it, except setProperty.
const QString mockInterface = QStringLiteral("org.freedesktop.DBus.Mock");
// Bounds both the wait for the daemon to print its address and the wait for a mock to claim its
// bus name.
constexpr int appearWithinMs = 20'000;

bool writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    // Returns false when the file can't be opened or fewer bytes than given were written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

QByteArray escaped(const QString& text) {
    // Paths are placed inside XML elements of the bus config, so characters such as & and < are
    // escaped before UTF-8 encoding.
    return text.toHtmlEscaped().toUtf8();
}

} // namespace

DBusMock::DBusMock(QDBusConnection control, QString busName, QString mainPath,
                   std::unique_ptr<TestProcess> process)
    : m_control(std::move(control))
    , m_busName(std::move(busName))
    , m_mainPath(std::move(mainPath))
    , m_process(std::move(process)) {}

DBusMock::~DBusMock() = default;

QDBusMessage DBusMock::call(const QString& path, const QString& interface, const QString& method,
                            const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(m_busName, path, interface, method);
    message.setArguments(arguments);
    // Keeps the bus from trying to activate the destination, so a mock that has gone yields an
    // error reply rather than a start attempt.
    message.setAutoStartService(false);
    // Blocks until a reply or callTimeoutMs; an error or timeout comes back as an error message
    // that succeeded rejects.
    return m_control.call(message, QDBus::Block, callTimeoutMs);
}

bool DBusMock::succeeded(const QDBusMessage& reply) {
    // Only a ReplyMessage counts; any error is logged with the mock's bus name and gives false.
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    qWarning("mock %s: %s: %s", qPrintable(m_busName), qPrintable(reply.errorName()),
             qPrintable(reply.errorMessage()));
    return false;
}

bool DBusMock::addObject(const QString& path, const QString& interface, const QVariantMap& properties,
                         const QList<MockMethod>& methods) {
    // AddObject goes to the mock's main object, which creates the object at path with the given
    // interface, properties and methods.
    return succeeded(call(m_mainPath, mockInterface, QStringLiteral("AddObject"),
                          {path, interface, properties, QVariant::fromValue(methods)}));
}

bool DBusMock::addMethod(const QString& path, const QString& interface, const MockMethod& method) {
    // Unlike addObject, this call goes to the object being extended, not the main one.
    return succeeded(call(path, mockInterface, QStringLiteral("AddMethod"),
                          {interface, method.name, method.inSignature, method.outSignature, method.code}));
}

bool DBusMock::addProperties(const QString& path, const QString& interface, const QVariantMap& properties) {
    return succeeded(call(path, mockInterface, QStringLiteral("AddProperties"), {interface, properties}));
}

bool DBusMock::addProperty(const QString& path, const QString& interface, const QString& name,
                           const QVariant& value) {
    // Wrapped in QDBusVariant so the value is sent as a D-Bus variant whatever its type.
    return succeeded(call(path, mockInterface, QStringLiteral("AddProperty"),
                          {interface, name, QVariant::fromValue(QDBusVariant(value))}));
}

bool DBusMock::setProperty(const QString& path, const QString& interface, const QString& name,
                           const QVariant& value) {
    // Uses the standard Properties.Set on the object instead of the mock interface.
    return succeeded(call(path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
                          {interface, name, QVariant::fromValue(QDBusVariant(value))}));
}

bool DBusMock::emitSignal(const QString& path, const QString& interface, const QString& name,
                          const QString& signature, const QVariantList& arguments) {
    return succeeded(
        call(path, mockInterface, QStringLiteral("EmitSignal"), {interface, name, signature, arguments}));
}

QList<QVariantList> DBusMock::methodCalls(const QString& path, const QString& method) {
    const QDBusMessage reply = call(path, mockInterface, QStringLiteral("GetMethodCalls"), {method});
    QList<QVariantList> calls;
    // Returns an empty list on error and on any reply that doesn't carry exactly one argument.
    if (!succeeded(reply) || reply.arguments().size() != 1)
        return calls;
    // a(tav): a time stamp and the arguments of each call.
    const QDBusArgument argument = reply.arguments().constFirst().value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        quint64 stamp = 0;
        QVariantList arguments;
        argument.beginStructure();
        argument >> stamp >> arguments;
        argument.endStructure();
        // Arguments that arrived as variants are unwrapped, so callers compare plain values.
        for (QVariant& value : arguments) {
            if (value.canConvert<QDBusVariant>())
                value = value.value<QDBusVariant>().variant();
        }
        calls.append(arguments);
    }
    argument.endArray();
    return calls;
}

bool DBusMock::clearCalls(const QString& path) {
    return succeeded(call(path, mockInterface, QStringLiteral("ClearCalls")));
}

void DBusMock::stop() {
    m_process->stop();
}

DBusTestBus::DBusTestBus(Kind kind) {
    qDBusRegisterMetaType<MockMethod>();
    qDBusRegisterMetaType<QList<MockMethod>>();
    // Each early return from here on leaves the bus without an address or control connection.
    if (!m_dir.isValid() || !QDir(m_dir.path()).mkpath(QStringLiteral("services")))
        return;
    const QString socket = m_dir.filePath(QStringLiteral("bus"));
    // The bus type follows kind. The bus listens on a socket file in the temporary directory and
    // reads activation files from its services directory. The default policy allows every send,
    // eavesdropping and ownership of any name.
    const QByteArray config =
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig>\n"
        "  <type>" +
        QByteArray(kind == Kind::system ? "system" : "session") +
        "</type>\n"
        "  <listen>unix:path=" +
        escaped(socket) +
        "</listen>\n"
        "  <servicedir>" +
        escaped(m_dir.filePath(QStringLiteral("services"))) +
        "</servicedir>\n"
        "  <policy context=\"default\">\n"
        "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
        "    <allow eavesdrop=\"true\"/>\n"
        "    <allow own=\"*\"/>\n"
        "  </policy>\n"
        "</busconfig>\n";
    const QString configPath = m_dir.filePath(QStringLiteral("bus.conf"));
    if (!writeFile(configPath, config))
        return;
    // What the bus starts inherits this: both its buses are this one, never the machine's.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("unix:path=") + socket);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + socket);
    // --nofork keeps the daemon as the child that TestProcess manages, and --print-address=1
    // writes its address to standard output for readLine below.
    m_daemon = std::make_unique<TestProcess>(
        QStringLiteral("dbus-daemon"),
        QStringList{QStringLiteral("--config-file=") + configPath, QStringLiteral("--nofork"),
                    QStringLiteral("--nosyslog"), QStringLiteral("--print-address=1")},
        environment);
    if (!m_daemon->waitForStarted()) {
        qWarning("dbus-daemon did not start");
        return;
    }
    // Waits up to appearWithinMs for the address line; if nothing arrives in that time the address
    // stays empty.
    m_address = QString::fromUtf8(m_daemon->readLine(appearWithinMs));
    if (m_address.isEmpty()) {
        qWarning("dbus-daemon gave no address: %s", m_daemon->errors().constData());
        return;
    }
    // The first numbered connection, kept for bus-daemon queries and shared with every DBusMock.
    m_control = connection();
}

DBusTestBus::~DBusTestBus() {
    // Mocks go first, while the bus they run on is still up; the named connections are dropped
    // next, and the daemon stops last.
    m_mocks.clear();
    for (const QString& name : std::as_const(m_connectionNames))
        QDBusConnection::disconnectFromBus(name);
    m_daemon.reset();
}

QDBusConnection DBusTestBus::connection() {
    // Shared by all instances so that every connection name in the process is new; connectToBus
    // given a name already in use returns that existing connection instead of a new one to this
    // bus.
    static int count = 0;
    const QString name = QStringLiteral("velk-test-bus-%1").arg(++count);
    m_connectionNames.append(name);
    return QDBusConnection::connectToBus(m_address, name);
}

bool DBusTestBus::hasOwner(const QString& name) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    message << name;
    const QDBusMessage reply = m_control.call(message, QDBus::Block, DBusMock::callTimeoutMs);
    // False on an error reply as well as when the name has no owner.
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
}

qint64 DBusTestBus::ownerProcessId(const QString& name) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
    message << name;
    const QDBusMessage reply = m_control.call(message, QDBus::Block, DBusMock::callTimeoutMs);
    // Returns 0 when the call fails, for example when the name has no owner.
    return reply.type() == QDBusMessage::ReplyMessage ? qint64(reply.arguments().value(0).toUInt()) : 0;
}

bool DBusTestBus::addActivatableService(const QString& name, const QStringList& command,
                                        const QMap<QString, QString>& environment) {
    QStringList exec;
    // Environment is passed through an /usr/bin/env prefix: {A: 1} with command {prog, -x} gives
    // "Exec=/usr/bin/env A=1 prog -x". Items are joined by single spaces, with no quoting.
    if (!environment.isEmpty()) {
        exec << QStringLiteral("/usr/bin/env");
        for (auto it = environment.cbegin(); it != environment.cend(); ++it)
            exec << it.key() + u'=' + it.value();
    }
    exec << command;
    const QByteArray file =
        "[D-BUS Service]\nName=" + name.toUtf8() + "\nExec=" + exec.join(u' ').toUtf8() + "\n";
    if (!writeFile(m_dir.filePath(QStringLiteral("services/") + name + QStringLiteral(".service")), file))
        return false;
    // ReloadConfig makes the daemon re-read its service directory so it sees the new file.
    const QDBusMessage reply =
        m_control.call(QDBusMessage::createMethodCall(
                           QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                           QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ReloadConfig")),
                       QDBus::Block, DBusMock::callTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

DBusMock* DBusTestBus::startMock(const QString& busName, const QString& mainPath, const QString& interface,
                                 bool objectManager) {
    // --session points dbusmock at the session bus, which startProcess sets to this bus.
    QStringList arguments{QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--session")};
    if (objectManager)
        arguments.append(QStringLiteral("--is-object-manager"));
    arguments << busName << mainPath << interface;
    return startProcess(busName, mainPath, arguments);
}

DBusMock* DBusTestBus::startTemplate(const QString& templateName, const QString& busName,
                                     const QString& mainPath, const QJsonObject& parameters) {
    QStringList arguments{QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"),
                          templateName};
    if (!parameters.isEmpty())
        arguments << QStringLiteral("--parameters")
                  << QString::fromUtf8(QJsonDocument(parameters).toJson(QJsonDocument::Compact));
    return startProcess(busName, mainPath, arguments);
}

DBusMock* DBusTestBus::startProcess(const QString& busName, const QString& mainPath,
                                    const QStringList& arguments) {
    // No mock can start without a running daemon and its address.
    if (!isValid())
        return nullptr;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both roles are this bus, whichever one a template asks for.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_address);
    environment.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
    // Debian's interpreter: the first python3 on PATH may lack Debian's modules.
    const QString log = m_dir.filePath(QStringLiteral("mock-%1.log").arg(m_mocks.size() + 1));
    auto process =
        std::make_unique<TestProcess>(QStringLiteral("/usr/bin/python3"), arguments, environment, log);
    TestProcess* started = process.get();
    // Waits until the name has an owner or the process exits; the last check tells a mock that
    // died apart from one that appeared.
    if (!process->waitForStarted() ||
        !waitUntil([&] { return !started->running() || hasOwner(busName); }, appearWithinMs) ||
        !started->running()) {
        qWarning("dbusmock for %s did not appear: %s", qPrintable(busName), started->errors().constData());
        return nullptr;
    }
    // Ownership stays with m_mocks, so the returned pointer is valid until the bus is destroyed.
    m_mocks.push_back(std::make_unique<DBusMock>(m_control, busName, mainPath, std::move(process)));
    return m_mocks.back().get();
}

} // namespace velk::test
