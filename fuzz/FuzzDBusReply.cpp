// The reply parsing of the D-Bus clients (ModemManager, fprintd) on replies that really crossed a
// connection: a peer-to-peer D-Bus connection inside this process answers every call with a reply
// built from the input, so the parsers get the demarshalled arguments they get from the bus. Any
// shape of reply is taken or refused without a fault, and what is taken holds no empty or root path.
#include "FuzzCheck.h"
#include "platform/linux/biometrics/FprintdReply.h"
#include "platform/linux/modem/ModemManagerReply.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusServer>
#include <QDBusVirtualObject>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <memory>
#include <mutex>

namespace {

using namespace Qt::StringLiterals;
namespace mm = velk::modemmanager;

// Reads the input a byte at a time; zeros once it is used up.
class Input {
public:
    Input(const uint8_t* data, size_t size)
        : m_at(data)
        , m_end(data + size) {}
    uint8_t byte() { return m_at < m_end ? *m_at++ : 0; }
    quint32 word() {
        return quint32(byte()) | quint32(byte()) << 8 | quint32(byte()) << 16 | quint32(byte()) << 24;
    }
    bool atEnd() const { return m_at >= m_end; }

    // Text of up to 15 characters, without the NUL that D-Bus strings cannot hold.
    QString text() {
        const int length = byte() % 16;
        QByteArray bytes;
        for (int i = 0; i < length; ++i)
            bytes += char(byte() | 1);
        return QString::fromUtf8(bytes);
    }
    // Mostly one of `names`, else a text of its own.
    QString oneOf(const QStringList& names) {
        const int choice = byte() % (names.size() + 1);
        return choice < names.size() ? names[choice] : text();
    }
    QDBusObjectPath path() {
        const int elements = byte() % 4;
        QString path;
        for (int i = 0; i < elements; ++i)
            path += u'/' + QString(QChar(u'a' + byte() % 26));
        return QDBusObjectPath(path.isEmpty() ? u"/"_s : path);
    }

private:
    const uint8_t* m_at;
    const uint8_t* m_end;
};

QVariant value(Input& input, int depth);
velk::modemmanager::ManagedObjects managedObjects(Input& input, int depth);

QVariantMap properties(Input& input, int depth) {
    static const QStringList names = {u"Sim"_s,          u"SimSlots"_s, u"State"_s, u"AccessTechnologies"_s,
                                      u"OperatorName"_s, u"SimType"_s,  u"Eid"_s};
    QVariantMap map;
    for (int count = input.byte() % 6; count > 0; --count)
        map.insert(input.oneOf(names), value(input, depth + 1));
    return map;
}

QVariant value(Input& input, int depth) {
    const uint8_t kind = depth > 4 ? input.byte() % 9 : input.byte() % 16;
    switch (kind) {
    case 0:
        return int(input.word());
    case 1:
        return input.word();
    case 2:
        return bool(input.byte() & 1);
    case 3:
        return double(int(input.word())) / 7;
    case 4:
        return input.text();
    case 5:
        return QVariant::fromValue(input.path());
    case 6:
        return QVariant::fromValue(uchar(input.byte()));
    case 7:
        return QVariant::fromValue(QDBusSignature(input.byte() & 1 ? u"ao"_s : u"s"_s));
    case 8: {
        QStringList list;
        for (int count = input.byte() % 4; count > 0; --count)
            list.append(input.text());
        return list;
    }
    case 9: {
        QList<QDBusObjectPath> paths;
        for (int count = input.byte() % 4; count > 0; --count)
            paths.append(input.path());
        return QVariant::fromValue(paths);
    }
    case 10:
        return properties(input, depth);
    case 11: {
        QVariantList list;
        for (int count = input.byte() % 4; count > 0; --count)
            list.append(QVariant::fromValue(QDBusVariant(value(input, depth + 1))));
        return list;
    }
    case 12:
        return QVariant::fromValue(QDBusVariant(value(input, depth + 1)));
    case 13: {
        QList<int> numbers;
        for (int count = input.byte() % 4; count > 0; --count)
            numbers.append(int(input.word()));
        return QVariant::fromValue(numbers);
    }
    case 14: {
        QByteArray bytes;
        for (int count = input.byte() % 8; count > 0; --count)
            bytes += char(input.byte());
        return bytes;
    }
    default:
        return QVariant::fromValue(managedObjects(input, depth));
    }
}

mm::ManagedObjects managedObjects(Input& input, int depth) {
    static const QStringList interfaces = {mm::modemInterface, mm::modem3gppInterface, mm::simInterface};
    mm::ManagedObjects objects;
    for (int count = input.byte() % 4; count > 0; --count) {
        mm::InterfaceProperties object;
        for (int inner = input.byte() % 3 + 1; inner > 0; --inner)
            object.insert(input.oneOf(interfaces), properties(input, depth + 1));
        objects.insert(input.path(), object);
    }
    return objects;
}

// The input being run and the number of its call; the answer to that call is made from it. A call
// that timed out may be answered late, after its input is gone: the number tells it apart, and the
// lock keeps the input alive while an answer reads it.
std::mutex currentLock;
Input* current = nullptr;
quint64 currentCall = 0;
QDBusMessage replyFromInput(const QDBusMessage& call);

class Answering final : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const std::lock_guard lock(currentLock);
        const QVariantList arguments = message.arguments();
        if (!current || arguments.size() != 1 || arguments.constFirst().toULongLong() != currentCall) {
            connection.send(message.createErrorReply(QDBusError::TimedOut, QString()));
            return true;
        }
        // A value the connection cannot marshal is refused when sent: the caller then gets an error.
        if (!connection.send(replyFromInput(message)))
            connection.send(message.createErrorReply(QDBusError::InvalidArgs, QString()));
        return true;
    }
};

// The answering side runs on a thread of its own, so a call can block until its reply is in.
struct Peer {
    QTemporaryDir directory;
    QThread thread;
    std::unique_ptr<QDBusServer> server;
    std::unique_ptr<Answering> answering;
    QSemaphore connected;
};
Peer* peer = nullptr;
std::optional<QDBusConnection> client;

void checkPaths(const QStringList& paths) {
    for (const QString& path : paths)
        FUZZ_CHECK(!path.isEmpty() && path != u"/"_s);
}

void parse(const QDBusMessage& reply) {
    if (const auto objects = mm::managedObjectsFromReply(reply)) {
        const QList<mm::Modem> modems = mm::modemsFrom(*objects);
        for (const mm::Modem& modem : modems) {
            FUZZ_CHECK(!modem.path.isEmpty() && modem.sim != u"/"_s);
            checkPaths(modem.simSlots);
        }
        const velk::ServiceMap providers = mm::cellularProviders(modems);
        FUZZ_CHECK(providers.size() <= modems.size());
        for (const QString& technology : mm::radioAccessTechnologies(modems))
            FUZZ_CHECK(!technology.isEmpty());
        for (const QString& interface : {mm::voiceInterface, mm::messagingInterface}) {
            const QStringList offering = mm::modemsOffering(*objects, interface);
            checkPaths(offering);
            for (const QString& path : offering)
                FUZZ_CHECK(objects->contains(QDBusObjectPath(path)));
        }
    }
    // A created call or message is only ever taken as a non-empty object path.
    if (const auto path = mm::objectPathFromReply(reply))
        FUZZ_CHECK(!path->isEmpty());
    if (const auto properties = mm::propertiesFromReply(reply))
        mm::simIsEmbedded(*properties);
    const std::optional<QStringList> devices = velk::fprintd::devicesFromReply(reply);
    if (devices)
        checkPaths(*devices);
    const velk::fprintd::EnrolledAnswer fingers = velk::fprintd::enrolledFingersFromReply(reply);
    const velk::fprintd::BiometricReading reading = velk::fprintd::readingFrom({true, devices, {fingers}});
    FUZZ_CHECK(reading.type == velk::BiometryType::none || (devices && !devices->isEmpty()));
}

QDBusMessage replyFromInput(const QDBusMessage& call) {
    Input& input = *current;
    const uint8_t shape = input.byte() % 8;
    switch (shape) {
    case 0:
        return call.createReply(QVariant::fromValue(managedObjects(input, 0)));
    case 1:
        return call.createReply(properties(input, 0));
    case 2:
        return call.createErrorReply(input.oneOf({velk::fprintd::noEnrolledPrints}), input.text());
    case 3:
        return call.createReply();
    case 4:
        return call.createReply(QVariantList{value(input, 0), value(input, 0)});
    default:
        return call.createReply(value(input, 0));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    silenceQtMessages();
    qDBusRegisterMetaType<QList<QDBusObjectPath>>();
    qDBusRegisterMetaType<QList<int>>();
    qDBusRegisterMetaType<mm::InterfaceProperties>();
    qDBusRegisterMetaType<mm::ManagedObjects>();

    // Kept to the end of the process: its thread still runs when the process exits.
    peer = new Peer;
    peer->thread.start();
    QString address;
    QObject context;
    context.moveToThread(&peer->thread);
    QMetaObject::invokeMethod(
        &context,
        [&address] {
            peer->answering = std::make_unique<Answering>();
            peer->server = std::make_unique<QDBusServer>(u"unix:dir="_s + peer->directory.path());
            QObject::connect(peer->server.get(), &QDBusServer::newConnection, [](QDBusConnection connection) {
                connection.registerVirtualObject(u"/"_s, peer->answering.get(), QDBusConnection::SubPath);
                peer->connected.release();
            });
            address = peer->server->address();
        },
        Qt::BlockingQueuedConnection);
    client = QDBusConnection::connectToPeer(address, u"fuzz-client"_s);
    const bool ready = client->isConnected() && peer->connected.tryAcquire(1, 10000);
    // The connection stays up without the listening socket; the peer itself is never destroyed.
    peer->directory.remove();
    return ready ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096)
        return 0;
    Input input(data, size);
    quint64 number = 0;
    {
        const std::lock_guard lock(currentLock);
        current = &input;
        number = ++currentCall;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QString(), u"/"_s, u"org.example.Fuzz"_s, u"Ask"_s);
    call << number;
    const QDBusMessage reply = client->call(call, QDBus::Block, 2000);
    {
        const std::lock_guard lock(currentLock);
        current = nullptr;
    }
    FUZZ_CHECK(reply.type() == QDBusMessage::ReplyMessage || reply.type() == QDBusMessage::ErrorMessage);
    parse(reply);
    return 0;
}
