#pragma once

#include "TestProcess.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QVariantMap>
#include <memory>
#include <vector>

namespace velk::test {

// One method of a mock object: its name, argument and reply signatures, and the Python code
// that runs when it is called (see python-dbusmock's AddMethod).
struct MockMethod {
    QString name;
    QString inSignature;
    QString outSignature;
    QString code;
};

// A python-dbusmock service on a test bus, driven through its control interface
// (org.freedesktop.DBus.Mock) on any of its objects. Every call waits for the mock's answer, at
// most `callTimeoutMs`; each says whether the mock took it.
class DBusMock {
public:
    static constexpr int callTimeoutMs = 10'000;

    DBusMock(QDBusConnection control, QString busName, QString mainPath,
             std::unique_ptr<TestProcess> process);
    ~DBusMock();

    const QString& busName() const { return m_busName; }
    const QString& mainPath() const { return m_mainPath; }

    // A new object with its main interface, properties and methods.
    bool addObject(const QString& path, const QString& interface, const QVariantMap& properties,
                   const QList<MockMethod>& methods = {});
    bool addMethod(const QString& path, const QString& interface, const MockMethod& method);
    // Properties of another interface of an existing object.
    bool addProperties(const QString& path, const QString& interface, const QVariantMap& properties);
    bool addProperty(const QString& path, const QString& interface, const QString& name,
                     const QVariant& value);
    // Changes a property through org.freedesktop.DBus.Properties.Set; the mock announces it.
    bool setProperty(const QString& path, const QString& interface, const QString& name,
                     const QVariant& value);
    bool emitSignal(const QString& path, const QString& interface, const QString& name,
                    const QString& signature, const QVariantList& arguments);
    // The arguments of every call of `method` on the object at `path` since the last `clearCalls`.
    QList<QVariantList> methodCalls(const QString& path, const QString& method);
    bool clearCalls(const QString& path);

    // Any call to the mock; the reply (an error reply when it failed or timed out).
    QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments = {});

    // Ends the mock's process now; its name leaves the bus.
    void stop();

private:
    bool succeeded(const QDBusMessage& reply);

    QDBusConnection m_control;
    QString m_busName;
    QString m_mainPath;
    std::unique_ptr<TestProcess> m_process;
};

// A private D-Bus daemon for one test (session type, or system type where the services expect
// one; its configuration and socket in a temporary directory of its own), with python-dbusmock
// services on it. The code under test gets a connection to it (`connection()`) in place of the
// system or the session bus; services the bus starts find it as their system bus too.
// Everything it starts ends with it.
class DBusTestBus {
public:
    enum class Kind { session, system };

    explicit DBusTestBus(Kind kind = Kind::session);
    ~DBusTestBus();
    DBusTestBus(const DBusTestBus&) = delete;
    DBusTestBus& operator=(const DBusTestBus&) = delete;

    // The daemon runs and answers.
    bool isValid() const { return m_control.isConnected(); }
    QString address() const { return m_address; }

    // A connection of its own to the bus, for the code under test.
    QDBusConnection connection();

    // A bare mock owning `busName`, its main object at `mainPath` with `interface`; with
    // `objectManager` the main object also answers GetManagedObjects for the objects below it.
    // Null (with a warning) when it did not appear on the bus in time.
    DBusMock* startMock(const QString& busName, const QString& mainPath, const QString& interface,
                        bool objectManager = false);
    // A mock from one of python-dbusmock's templates (e.g. "logind", "upower"), which owns
    // `busName` with its main object at `mainPath`.
    DBusMock* startTemplate(const QString& templateName, const QString& busName, const QString& mainPath,
                            const QJsonObject& parameters = {});

    // Whether `name` has an owner on the bus now.
    bool hasOwner(const QString& name);
    // Makes `name` activatable: the bus runs `command` (a program and its arguments, no shell)
    // when a call asks it to start the service, with `environment` added to its own.
    bool addActivatableService(const QString& name, const QStringList& command,
                               const QMap<QString, QString>& environment = {});
    // The process that owns `name` now; 0 when none does.
    qint64 ownerProcessId(const QString& name);

private:
    DBusMock* startProcess(const QString& busName, const QString& mainPath, const QStringList& arguments);

    QTemporaryDir m_dir;
    std::unique_ptr<TestProcess> m_daemon;
    QString m_address;
    QDBusConnection m_control{QString()};
    QStringList m_connectionNames;
    std::vector<std::unique_ptr<DBusMock>> m_mocks;
};

} // namespace velk::test
