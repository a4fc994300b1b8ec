#include "platform/linux/LinuxTelephony.h"
#include "platform/linux/ModemManagerReply.h"
#include "support/TestMain.h"
#include "support/Wait.h"

#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusServer>
#include <QDBusVirtualObject>
#include <QThread>
#include <atomic>

namespace mm = velk::modemmanager;

using ModemList = QList<mm::Modem>;
Q_DECLARE_METATYPE(mm::ManagedObjects)
Q_DECLARE_METATYPE(velk::ServiceMap)

namespace {

constexpr quint32 lte = 1u << 14;
constexpr quint32 nr = 1u << 15;
constexpr quint32 umts = 1u << 5;

QVariant path(const QString& text) {
    return QVariant::fromValue(QDBusObjectPath(text));
}

QVariant paths(const QStringList& texts) {
    QList<QDBusObjectPath> list;
    for (const QString& text : texts)
        list.append(QDBusObjectPath(text));
    return QVariant::fromValue(list);
}

// A modem object as ModemManager exports it, with its 3GPP interface.
mm::InterfaceProperties modemObject(const QString& sim, const QStringList& simSlots, int state,
                                    quint32 technologies, const QString& operatorName = {}) {
    return {
        {mm::modemInterface,
         {{"Sim", path(sim)},
          {"SimSlots", paths(simSlots)},
          {"State", state},
          {"AccessTechnologies", technologies},
          {"Manufacturer", "Quectel"}}},
        {mm::modem3gppInterface, {{"OperatorName", operatorName}, {"RegistrationState", 1u}}},
        {"org.freedesktop.DBus.Properties", {}},
    };
}

// The fake answers at once; the bound only keeps a loaded machine from failing the test.
constexpr int answerWithinMs = 20'000;

const QString modem0 = QStringLiteral("/org/freedesktop/ModemManager1/Modem/0");
const QString modem1 = QStringLiteral("/org/freedesktop/ModemManager1/Modem/1");
const QString sim0 = QStringLiteral("/org/freedesktop/ModemManager1/SIM/0");
const QString sim1 = QStringLiteral("/org/freedesktop/ModemManager1/SIM/1");

// Two modems: one registered on 5G NSA with a physical SIM, one searching with its active slot
// empty and an embedded SIM in its second slot; and a bearer object that is no modem.
mm::ManagedObjects twoModems() {
    return {
        {QDBusObjectPath(modem1), modemObject("/", {"/", sim1}, 7, 0)},
        {QDBusObjectPath(modem0), modemObject(sim0, {sim0, "/"}, 11, lte | nr, "Vodafone")},
        {QDBusObjectPath("/org/freedesktop/ModemManager1/Bearer/0"),
         {{"org.freedesktop.ModemManager1.Bearer", {{"Connected", true}}}}},
    };
}

QDBusMessage replyWith(const QVariantList& arguments) {
    return QDBusMessage::createMethodCall(mm::service, mm::rootPath, "org.freedesktop.DBus.ObjectManager",
                                          "GetManagedObjects")
        .createReply(arguments);
}

// ModemManager as seen on a private connection: answers the bus's NameHasOwner, the object
// manager and the SIMs' properties. Lives in a thread of its own, since the telephony service
// blocks the main thread while it waits for an answer.
class FakeModemManager final : public QDBusVirtualObject {
public:
    FakeModemManager(mm::ManagedObjects objects, QMap<QString, QVariantMap> sims, bool running)
        : m_objects(std::move(objects))
        , m_sims(std::move(sims))
        , m_running(running) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        QDBusMessage reply;
        const QString member = message.member();
        if (member == "NameHasOwner" && message.arguments().value(0).toString() == mm::service)
            reply = message.createReply(QVariantList{m_running});
        else if (member == "GetManagedObjects" && message.path() == mm::rootPath)
            reply = message.createReply(QVariantList{QVariant::fromValue(m_objects)});
        else if (member == "GetAll" && m_sims.contains(message.path()) &&
                 message.arguments().value(0).toString() == mm::simInterface)
            reply = message.createReply(QVariantList{m_sims.value(message.path())});
        else
            reply = message.createErrorReply(QDBusError::UnknownMethod, member);
        asked.fetch_add(1);
        return QDBusConnection(connection).send(reply);
    }

    std::atomic<int> asked{0};

private:
    mm::ManagedObjects m_objects;
    QMap<QString, QVariantMap> m_sims;
    bool m_running;
};

// A private D-Bus connection to a fake ModemManager; no bus daemon needed.
class PeerBus {
public:
    explicit PeerBus(FakeModemManager& service)
        : m_service(service)
        , m_server(QStringLiteral("unix:tmpdir=") + QDir::tempPath())
        , m_name(QStringLiteral("peer-%1").arg(++s_count)) {
        qDBusRegisterMetaType<mm::InterfaceProperties>();
        qDBusRegisterMetaType<mm::ManagedObjects>();
        m_thread.start();
        m_service.moveToThread(&m_thread);
        m_server.setAnonymousAuthenticationAllowed(true);
        // Runs in the service's thread, whichever thread announces the connection.
        QObject::connect(&m_server, &QDBusServer::newConnection, &m_service,
                         [this](const QDBusConnection& connection) {
                             // The server's end of the connection lives only while someone holds it.
                             m_serverEnd = std::make_unique<QDBusConnection>(connection);
                             m_serverEnd->registerVirtualObject("/", &m_service, QDBusConnection::SubPath);
                             m_ready = true;
                         });
        m_client =
            std::make_unique<QDBusConnection>(QDBusConnection::connectToPeer(m_server.address(), m_name));
    }
    ~PeerBus() {
        QDBusConnection::disconnectFromPeer(m_name);
        m_thread.quit();
        m_thread.wait();
    }

    // Connected, and answering: the server's end dispatches only once the main thread has run
    // the server's queued start, so one question is answered here before any blocking call.
    bool ready() {
        if (!m_client->isConnected() || !velk::test::waitUntil([this] { return m_ready.load(); }))
            return false;
        QDBusPendingCall ping =
            m_client->asyncCall(QDBusMessage::createMethodCall("x.ping", "/", "x.ping", "Ping"));
        return velk::test::waitUntil([&] { return ping.isFinished(); });
    }
    QDBusConnection connection() const { return *m_client; }

private:
    static inline int s_count = 0;
    FakeModemManager& m_service;
    QThread m_thread;
    QDBusServer m_server;
    QString m_name;
    std::unique_ptr<QDBusConnection> m_serverEnd;
    std::unique_ptr<QDBusConnection> m_client;
    std::atomic<bool> m_ready{false};
};

} // namespace

class TestModemManagerReply : public QObject {
    Q_OBJECT

private slots:
    void modemsAreReadFromTheObjects() {
        const ModemList modems = mm::modemsFrom(twoModems());
        QCOMPARE(modems, (ModemList{
                             {modem0, sim0, {sim0}, 11, lte | nr, "Vodafone"},
                             {modem1, {}, {sim1}, 7, 0, {}},
                         }));
    }

    void servicesOfTheModems_data() {
        QTest::addColumn<ModemList>("modems");
        QTest::addColumn<velk::ServiceMap>("providers");
        QTest::addColumn<velk::ServiceMap>("technologies");
        QTest::newRow("no modem") << ModemList{} << velk::ServiceMap{} << velk::ServiceMap{};
        QTest::newRow("two modems") << mm::modemsFrom(twoModems()) << velk::ServiceMap{{modem0, "Vodafone"}}
                                    << velk::ServiceMap{{modem0, "CTRadioAccessTechnologyNRNSA"}};
        QTest::newRow("registered on 3G")
            << ModemList{{modem0, sim0, {}, 8, umts, "O2"}} << velk::ServiceMap{{modem0, "O2"}}
            << velk::ServiceMap{{modem0, "CTRadioAccessTechnologyWCDMA"}};
        QTest::newRow("enabled, not registered") << ModemList{{modem0, sim0, {}, 6, lte, ""}}
                                                 << velk::ServiceMap{{modem0, ""}} << velk::ServiceMap{};
        QTest::newRow("registered on no radio it names")
            << ModemList{{modem0, sim0, {}, 8, 1u, ""}} << velk::ServiceMap{{modem0, ""}}
            << velk::ServiceMap{};
        QTest::newRow("emergency registration without a SIM")
            << ModemList{{modem0, {}, {}, 8, lte, ""}} << velk::ServiceMap{}
            << velk::ServiceMap{{modem0, "CTRadioAccessTechnologyLTE"}};
    }
    void servicesOfTheModems() {
        QFETCH(ModemList, modems);
        QTEST(mm::cellularProviders(modems), "providers");
        QTEST(mm::radioAccessTechnologies(modems), "technologies");
    }

    void technologyNames_data() {
        QTest::addColumn<quint32>("bits");
        QTest::addColumn<QString>("name");
        QTest::newRow("none") << 0u << "";
        QTest::newRow("telephone line only") << 1u << "";
        QTest::newRow("GSM") << (1u << 1) << "CTRadioAccessTechnologyGPRS";
        QTest::newRow("GPRS") << (1u << 3) << "CTRadioAccessTechnologyGPRS";
        QTest::newRow("EDGE") << (1u << 4) << "CTRadioAccessTechnologyEdge";
        QTest::newRow("UMTS") << umts << "CTRadioAccessTechnologyWCDMA";
        QTest::newRow("HSPA+") << (1u << 9 | umts) << "CTRadioAccessTechnologyHSDPA";
        QTest::newRow("HSUPA") << (1u << 7) << "CTRadioAccessTechnologyHSUPA";
        QTest::newRow("1xRTT") << (1u << 10) << "CTRadioAccessTechnologyCDMA1x";
        QTest::newRow("EV-DO rev. A") << (1u << 12) << "CTRadioAccessTechnologyCDMAEVDORevA";
        QTest::newRow("LTE") << lte << "CTRadioAccessTechnologyLTE";
        QTest::newRow("LTE Cat-M") << (1u << 16) << "CTRadioAccessTechnologyLTE";
        QTest::newRow("LTE with 5G NR") << (lte | nr) << "CTRadioAccessTechnologyNRNSA";
        QTest::newRow("5G NR alone") << nr << "CTRadioAccessTechnologyNR";
    }
    void technologyNames() {
        QFETCH(quint32, bits);
        QTEST(mm::radioAccessTechnology(bits), "name");
    }

    void embeddedSims_data() {
        QTest::addColumn<QVariantMap>("properties");
        QTest::addColumn<bool>("embedded");
        QTest::newRow("physical") << QVariantMap{{"SimType", 1u}, {"Imsi", "234150000000000"}} << false;
        QTest::newRow("embedded by type") << QVariantMap{{"SimType", 2u}} << true;
        QTest::newRow("embedded by its EID")
            << QVariantMap{{"Eid", "89049032000000000000000000000000"}} << true;
        QTest::newRow("older service, no type") << QVariantMap{{"SimIdentifier", "8944"}} << false;
    }
    void embeddedSims() {
        QFETCH(QVariantMap, properties);
        QTEST(mm::simIsEmbedded(properties), "embedded");
    }

    void repliesOfAnotherShapeGiveNothing() {
        QCOMPARE(mm::managedObjectsFromReply(replyWith({QVariant::fromValue(twoModems())})), twoModems());
        QVERIFY(!mm::managedObjectsFromReply(replyWith({QStringLiteral("not a map")})));
        QVERIFY(!mm::managedObjectsFromReply(replyWith({})));
        QVERIFY(!mm::managedObjectsFromReply(
            replyWith({}).createErrorReply(QDBusError::ServiceUnknown, "no ModemManager")));
        QVERIFY(!mm::propertiesFromReply(replyWith({QVariant::fromValue(twoModems())})));
        QCOMPARE(mm::propertiesFromReply(replyWith({QVariantMap{{"SimType", 2u}}})),
                 (QVariantMap{{"SimType", 2u}}));
    }

    void telephonyReadsModemManagerOverTheBus() {
        // Over a real connection the values arrive marshalled ("ao" as a D-Bus argument).
        FakeModemManager service(twoModems(), {{sim0, {{"SimType", 1u}}}, {sim1, {{"SimType", 2u}}}}, true);
        PeerBus bus(service);
        QVERIFY(bus.ready());
        velk::LinuxTelephony telephony(bus.connection(), answerWithinMs);
        const auto info = telephony.makeNetworkInfo();
        QCOMPARE(info->serviceSubscriberCellularProviders(), velk::ServiceMap({{modem0, "Vodafone"}}));
        QCOMPARE(info->serviceCurrentRadioAccessTechnology(),
                 velk::ServiceMap({{modem0, "CTRadioAccessTechnologyNRNSA"}}));
        QVERIFY(telephony.supportsEmbeddedSIM());
    }

    void telephonyWithoutModemManagerHasNoService() {
        FakeModemManager service(twoModems(), {{sim1, {{"SimType", 2u}}}}, false);
        PeerBus bus(service);
        QVERIFY(bus.ready());
        const int askedBefore = service.asked.load();
        velk::LinuxTelephony telephony(bus.connection(), answerWithinMs);
        QCOMPARE(telephony.makeNetworkInfo()->serviceSubscriberCellularProviders(), std::nullopt);
        QCOMPARE(telephony.makeNetworkInfo()->serviceCurrentRadioAccessTechnology(), std::nullopt);
        QVERIFY(!telephony.supportsEmbeddedSIM());
        QCOMPARE(service.asked.load() - askedBefore, 3); // only ever asked whether the service runs
    }

    void telephonyWithoutABusHasNoService() {
        velk::LinuxTelephony telephony(QDBusConnection(QStringLiteral("never connected")));
        QCOMPARE(telephony.makeNetworkInfo()->serviceSubscriberCellularProviders(), std::nullopt);
        QCOMPARE(telephony.makeNetworkInfo()->serviceCurrentRadioAccessTechnology(), std::nullopt);
        QVERIFY(!telephony.supportsEmbeddedSIM());
    }
};

VELK_TEST_MAIN(TestModemManagerReply)
#include "TestModemManagerReply.moc"
