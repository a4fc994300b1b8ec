/*
 * Checks how ModemManager's D-Bus answers become modem records and service maps, using data built
 * in memory instead of a live bus. modemObject and twoModems build the object tree that
 * GetManagedObjects returns, modemsFrom turns that tree into mm::Modem values, and
 * cellularProviders and radioAccessTechnologies turn those values into maps keyed by modem path.
 * Other tests give single property maps to simIsEmbedded and technology bits to
 * radioAccessTechnology. replyWith wraps arguments in a reply message so the reply parsers can be
 * tested without a bus.
 */
#include "platform/linux/modem/ModemManagerReply.h"
#include "support/TestMain.h"

namespace mm = velk::modemmanager;

using ModemList = QList<mm::Modem>;
// Declaring these types lets them be QTest data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(mm::Modem)
Q_DECLARE_METATYPE(mm::ManagedObjects)
Q_DECLARE_METATYPE(velk::ServiceMap)

namespace {

constexpr quint32 lte = 1u << 14;
constexpr quint32 nr = 1u << 15;
constexpr quint32 umts = 1u << 5;

// Wraps text as an object path, the D-Bus type modemsFrom expects for Sim; a plain string in its
// place counts as missing, as the "SIM as text" row shows.
QVariant path(const QString& text) {
    return QVariant::fromValue(QDBusObjectPath(text));
}

// Builds the list-of-paths value that SimSlots carries.
QVariant paths(const QStringList& texts) {
    QList<QDBusObjectPath> list;
    for (const QString& text : texts)
        list.append(QDBusObjectPath(text));
    return QVariant::fromValue(list);
}

// A modem object as ModemManager exports it, with its 3GPP interface.
mm::InterfaceProperties modemObject(const QString& sim, const QStringList& simSlots, int state,
                                    quint32 technologies, const QString& operatorName = {}) {
    // The standard Properties interface is given with no properties. Manufacturer and the 3GPP
    // RegistrationState are set but never appear in the modems the tests expect.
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

const QString modem0 = QStringLiteral("/org/freedesktop/ModemManager1/Modem/0");
const QString modem1 = QStringLiteral("/org/freedesktop/ModemManager1/Modem/1");
const QString sim0 = QStringLiteral("/org/freedesktop/ModemManager1/SIM/0");
const QString sim1 = QStringLiteral("/org/freedesktop/ModemManager1/SIM/1");

// Two modems: one registered on 5G NSA with a physical SIM, one searching with its active slot
// empty and an embedded SIM in its second slot; and a bearer object that is no modem.
mm::ManagedObjects twoModems() {
    // modem1 comes first here, and its Sim is the root path "/". The expected result shows that
    // modemsFrom reads that "/" as no SIM and drops "/" entries from the slot lists. The bearer
    // has no modem interface, so it gives no modem.
    return {
        {QDBusObjectPath(modem1), modemObject("/", {"/", sim1}, 7, 0)},
        {QDBusObjectPath(modem0), modemObject(sim0, {sim0, "/"}, 11, lte | nr, "Vodafone")},
        {QDBusObjectPath("/org/freedesktop/ModemManager1/Bearer/0"),
         {{"org.freedesktop.ModemManager1.Bearer", {{"Connected", true}}}}},
    };
}

// Makes a reply as if to GetManagedObjects on ModemManager's root object, so the reply parsers can
// be given any arguments.
QDBusMessage replyWith(const QVariantList& arguments) {
    return QDBusMessage::createMethodCall(mm::service, mm::rootPath, "org.freedesktop.DBus.ObjectManager",
                                          "GetManagedObjects")
        .createReply(arguments);
}

} // namespace

class TestModemManagerReply : public QObject {
    Q_OBJECT

private slots:
    void modemsAreReadFromTheObjects() {
        // The result lists modem0 before modem1, although twoModems writes modem1 first.
        const ModemList modems = mm::modemsFrom(twoModems());
        QCOMPARE(modems, (ModemList{
                             {modem0, sim0, {sim0}, 11, lte | nr, "Vodafone"},
                             {modem1, {}, {sim1}, 7, 0, {}},
                         }));
    }

    // A property of another type than ModemManager gives it counts as missing.
    void modemPropertiesOfAnotherTypeAreMissing_data() {
        // Each row gives one property a wrong D-Bus type and expects that property's empty or zero
        // value. State must be a signed int, so 11u reads as 0. AccessTechnologies must be
        // unsigned, so int(lte) reads as 0.
        QTest::addColumn<QVariantMap>("modem");
        QTest::addColumn<QVariantMap>("modem3gpp");
        QTest::addColumn<mm::Modem>("read");
        QTest::newRow("state as text")
            << QVariantMap{{"State", "11"}} << QVariantMap{} << mm::Modem{modem0, {}, {}, 0, 0, {}};
        QTest::newRow("state as an unsigned number")
            << QVariantMap{{"State", 11u}} << QVariantMap{} << mm::Modem{modem0, {}, {}, 0, 0, {}};
        QTest::newRow("technologies as text") << QVariantMap{{"State", 11}, {"AccessTechnologies", "16384"}}
                                              << QVariantMap{} << mm::Modem{modem0, {}, {}, 11, 0, {}};
        QTest::newRow("technologies as a signed number")
            << QVariantMap{{"State", 11}, {"AccessTechnologies", int(lte)}} << QVariantMap{}
            << mm::Modem{modem0, {}, {}, 11, 0, {}};
        QTest::newRow("SIM as text") << QVariantMap{{"Sim", sim0}} << QVariantMap{}
                                     << mm::Modem{modem0, {}, {}, 0, 0, {}};
        // The 3GPP OperatorName of 42 is dropped, while the path-typed Sim beside it still reads
        // as sim0, so one bad property does not spoil the others.
        QTest::newRow("operator as a number")
            << QVariantMap{{"Sim", path(sim0)}} << QVariantMap{{"OperatorName", 42}}
            << mm::Modem{modem0, sim0, {}, 0, 0, {}};
        QTest::newRow("every property of its type")
            << QVariantMap{{"Sim", path(sim0)}, {"State", 8}, {"AccessTechnologies", lte}}
            << QVariantMap{{"OperatorName", "O2"}} << mm::Modem{modem0, sim0, {}, 8, lte, "O2"};
    }
    void modemPropertiesOfAnotherTypeAreMissing() {
        QFETCH(QVariantMap, modem);
        QFETCH(QVariantMap, modem3gpp);
        // The object has only the two modem interfaces and no SimSlots, so every expected Modem
        // has an empty slot list.
        const mm::ManagedObjects objects{
            {QDBusObjectPath(modem0), {{mm::modemInterface, modem}, {mm::modem3gppInterface, modem3gpp}}}};
        QFETCH(mm::Modem, read);
        QCOMPARE(mm::modemsFrom(objects), ModemList{read});
    }

    void servicesOfTheModems_data() {
        QTest::addColumn<ModemList>("modems");
        QTest::addColumn<velk::ServiceMap>("providers");
        QTest::addColumn<velk::ServiceMap>("technologies");
        QTest::newRow("no modem") << ModemList{} << velk::ServiceMap{} << velk::ServiceMap{};
        // Only a modem with an active SIM gets a provider. modem1 holds sim1 only in a slot, so
        // just modem0 appears, and lte | nr gives the NSA name.
        QTest::newRow("two modems") << mm::modemsFrom(twoModems()) << velk::ServiceMap{{modem0, "Vodafone"}}
                                    << velk::ServiceMap{{modem0, "CTRadioAccessTechnologyNRNSA"}};
        QTest::newRow("registered on 3G")
            << ModemList{{modem0, sim0, {}, 8, umts, "O2"}} << velk::ServiceMap{{modem0, "O2"}}
            << velk::ServiceMap{{modem0, "CTRadioAccessTechnologyWCDMA"}};
        // State 6 keeps the provider entry, with its empty operator name, but gives no technology
        // even though the LTE bit is set.
        QTest::newRow("enabled, not registered") << ModemList{{modem0, sim0, {}, 6, lte, ""}}
                                                 << velk::ServiceMap{{modem0, ""}} << velk::ServiceMap{};
        // Bit 0 has no technology name, and an empty name leaves the modem out of the technology
        // map.
        QTest::newRow("registered on no radio it names")
            << ModemList{{modem0, sim0, {}, 8, 1u, ""}} << velk::ServiceMap{{modem0, ""}}
            << velk::ServiceMap{};
        // With no SIM the modem has no provider entry, yet at state 8 its technology is still
        // reported.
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
        // When several bits are set, one name wins. UMTS with bit 9 reads as HSDPA, and LTE with
        // NR reads as NRNSA, while NR alone gives the plain NR name. No bits, or bit 0 alone, give
        // an empty name, and bits 1 and 3 share one name.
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
        // A SIM counts as embedded only for an unsigned SimType of 2 or a non-empty text Eid. The
        // same values as text or as signed numbers do not count, nor does an empty Eid or a map
        // with neither key.
        QTest::newRow("physical") << QVariantMap{{"SimType", 1u}, {"Imsi", "234150000000000"}} << false;
        QTest::newRow("embedded by type") << QVariantMap{{"SimType", 2u}} << true;
        QTest::newRow("embedded by its EID")
            << QVariantMap{{"Eid", "89049032000000000000000000000000"}} << true;
        QTest::newRow("older service, no type") << QVariantMap{{"SimIdentifier", "8944"}} << false;
        QTest::newRow("type as text") << QVariantMap{{"SimType", "2"}} << false;
        QTest::newRow("type as a signed number") << QVariantMap{{"SimType", 2}} << false;
        QTest::newRow("EID as a number") << QVariantMap{{"Eid", 8904903}} << false;
        QTest::newRow("empty EID") << QVariantMap{{"SimType", 1u}, {"Eid", ""}} << false;
    }
    void embeddedSims() {
        QFETCH(QVariantMap, properties);
        QTEST(mm::simIsEmbedded(properties), "embedded");
    }

    void repliesOfAnotherShapeGiveNothing() {
        // A map of object maps passes through unchanged.
        QCOMPARE(mm::managedObjectsFromReply(replyWith({QVariant::fromValue(twoModems())})), twoModems());
        // A wrong argument type, no argument at all and an error reply each give an empty result.
        QVERIFY(!mm::managedObjectsFromReply(replyWith({QStringLiteral("not a map")})));
        QVERIFY(!mm::managedObjectsFromReply(replyWith({})));
        QVERIFY(!mm::managedObjectsFromReply(
            replyWith({}).createErrorReply(QDBusError::ServiceUnknown, "no ModemManager")));
        // propertiesFromReply takes only a flat property map, so the nested object map is refused
        // and a plain map comes back as given.
        QVERIFY(!mm::propertiesFromReply(replyWith({QVariant::fromValue(twoModems())})));
        QCOMPARE(mm::propertiesFromReply(replyWith({QVariantMap{{"SimType", 2u}}})),
                 (QVariantMap{{"SimType", 2u}}));
    }
};

VELK_TEST_MAIN(TestModemManagerReply)
#include "TestModemManagerReply.moc"
