/*
 * Checks the network steps by running them against a fake platform and comparing each recorded
 * result, flattened to one "status | value | observation" string, with the expected text.
 * NetworkRun wires a FakePlatform, a ResultStore and a RunContext together and logs the id of
 * every result change, so a test sees both what was recorded and in which order. The first test
 * steps the fake clock by hand to pin when the network path is read. The data-driven tests vary
 * the path's interfaces, the telephony maps or the device identifier, and each reads a few result
 * ids. modelNumber is tested on its own against identifier strings.
 */
#include "auto/ModelNumber.h"
#include "auto/NetworkChecks.h"
#include "auto/RunContext.h"
#include "results/ResultStore.h"
#include "support/FakePlatform.h"
#include "support/TestMain.h"

using velk::InterfaceType;
using velk::ServiceMap;

using OptionalServiceMap = std::optional<ServiceMap>;
using OptionalNumber = std::optional<qint64>;
// QFETCH and QTEST need a registered metatype for every column type, so the optional aliases are
// declared here before any row uses them.
Q_DECLARE_METATYPE(OptionalServiceMap)
Q_DECLARE_METATYPE(OptionalNumber)

namespace {

// A row passes only if the check produces these texts character for character, because verdict
// compares whole strings.
const QString joinWifi = QStringLiteral("join a Wi-Fi network and run again (iOS hides radio state)");
const QString noCellularPath =
    QStringLiteral("no cellular path (no SIM, data off, or Wi-Fi only / simulator)");
const QString noSim = QStringLiteral("no SIM seen: insert a SIM (or it is a Wi-Fi only model)");
const QString singleSim = QStringLiteral("single SIM in use (a second line is optional)");
const QString noRegistration = QStringLiteral("no cellular registration (no SIM / no signal)");
// This is appended to the eSIM observation in every row where the eSIM check passes, which is why
// it opens with the full stop that ends the sentence before it.
const QString eidNote = QStringLiteral(". EID is read by the PC over USB.");

// A result as "STATUS | value | observation", which reads well in a failed comparison.
QString verdict(const QString& status, const QString& value, const QString& observation) {
    // An empty observation still keeps the separator, so a pass with no note reads "PASS |
    // connected | " with a trailing space.
    return status + " | " + value + " | " + observation;
}

// `count` services named as ModemManager names its modems, all with `technology`.
ServiceMap services(int count, const QString& technology = QStringLiteral("carrier")) {
    ServiceMap map;
    // Keys differ only in the trailing index, so count 2 gives .../Modem/0 and .../Modem/1 and the
    // map holds exactly count entries; count 0 gives an empty map. The provider maps keep the
    // default value, since no row varies it.
    for (int i = 0; i < count; ++i)
        map.insert(QStringLiteral("/org/freedesktop/ModemManager1/Modem/%1").arg(i), technology);
    return map;
}

// The network steps against a fake platform, with the store they record into.
struct NetworkRun {
    // Members are initialised in declaration order: fake must come before store and context, which
    // both take fake.platform(), and store must come before context, which takes it.
    velk::FakePlatform fake;
    velk::ResultStore store{fake.platform()};
    // Collects every line the checks hand to the context's callback; the first test expects
    // nothing here.
    QStringList lines;
    // Holds one entry per resultChanged emission, so an id that changed twice would appear twice,
    // and the order of emissions is kept.
    QList<qint64> recordedInOrder;
    velk::RunContext context{store, fake.platform(), [this](const QString& line) { lines.append(line); }};

    NetworkRun() {
        // The connection is made in the constructor, before any run, so no change made by the
        // checks is missed. It has no context object and ends when store is destroyed.
        QObject::connect(&store, &velk::ResultStore::resultChanged,
                         [this](qint64 id) { recordedInOrder.append(id); });
    }

    // Blocks until the check coroutine completes. Unlike the first test, this leaves the fake
    // clock's auto-advance as it is.
    void run() { QCoro::waitFor(velk::runNetworkChecks(context)); }

    // A missing id reads as "none" and a result recorded by another method as "not automated". A
    // row that expects a verdict then fails with a readable string instead of dereferencing an
    // empty optional.
    QString verdictOf(qint64 id) const {
        const auto result = store.result(id);
        if (!result)
            return QStringLiteral("none");
        if (result->method != velk::TestMethod::automated)
            return QStringLiteral("not automated");
        // rawValue gives the status as the upper-case text the rows expect, such as PASS or
        // NOT_APPLICABLE.
        return verdict(velk::rawValue(result->status), result->value, result->observation);
    }
};

} // namespace

// Each slot builds its own NetworkRun, so no fake state and no stored result carries over from one
// test or data row to the next.
class TestNetworkChecks : public QObject {
    Q_OBJECT

private slots:
    // With auto-advance off, the task starts the path monitor and then waits. At 1199 ms nothing
    // has been read or recorded. The one extra millisecond to 1200 lets the task read the path
    // once, cancel the monitor, finish, and record all eight results in the listed order.
    void pathIsReadOnceAfterTheMonitorSettlesThenCancelled() {
        NetworkRun run;
        run.fake.clock.setAutoAdvance(false);
        // The task is not passed to waitFor, so the test can step the clock while the coroutine is
        // suspended.
        auto task = velk::runNetworkChecks(run.context);
        QCOMPARE(run.fake.networkPath.events, QStringList{"started"});
        run.fake.clock.advance(1199);
        QCOMPARE(run.fake.networkPath.events, QStringList{"started"});
        QVERIFY(run.recordedInOrder.isEmpty());
        run.fake.clock.advance(1);
        QVERIFY(task.isReady());
        QCOMPARE(run.fake.networkPath.events, (QStringList{"started", "read", "cancelled"}));
        // Exactly 1200 ms is slept in total, so no check sleeps again after the path is read.
        QCOMPARE(run.fake.clock.totalSleptMs(), 1200);
        QCOMPARE(run.recordedInOrder, (QList<qint64>{42, 62, 48, 46, 60, 61, 47, 59}));
        QVERIFY(run.lines.isEmpty());          // the run adds "Wi-Fi and cellular read" itself
        QCOMPARE(run.fake.telephony.reads, 1); // steps 14 to 16 share one reading
    }

    // Each row gives the interfaces the fake path reports, then the expected results for ids 42,
    // 62 and 48. A Wi-Fi interface decides the first two. Cellular anywhere in the list is enough
    // for the third, even next to a cable. A wired interface alone counts as neither.
    void networkPath_data() {
        QTest::addColumn<QList<InterfaceType>>("interfaces");
        QTest::addColumn<QString>("wifi");
        QTest::addColumn<QString>("wifiConnected");
        QTest::addColumn<QString>("mobileData");
        const QString wifiUp = verdict("PASS", "Wi-Fi up", "Wi-Fi radio works");
        const QString connected = verdict("PASS", "connected", "");
        const QString cellular = verdict("PASS", "cellular available", "");
        const QString offWifi = verdict("INCONCLUSIVE", "", joinWifi);
        const QString notOnWifi = verdict("INCONCLUSIVE", "", "not on Wi-Fi");
        const QString noCellular = verdict("INCONCLUSIVE", "", noCellularPath);
        QTest::newRow("Wi-Fi with mobile data on")
            << QList{InterfaceType::wifi, InterfaceType::cellular} << wifiUp << connected << cellular;
        QTest::newRow("Wi-Fi only") << QList{InterfaceType::wifi} << wifiUp << connected << noCellular;
        QTest::newRow("mobile data only")
            << QList{InterfaceType::cellular} << offWifi << notOnWifi << cellular;
        QTest::newRow("cable only") << QList{InterfaceType::wiredEthernet} << offWifi << notOnWifi
                                    << noCellular;
        QTest::newRow("cellular behind a cable")
            << QList{InterfaceType::wiredEthernet, InterfaceType::cellular} << offWifi << notOnWifi
            << cellular;
        // An empty interface list gives INCONCLUSIVE for all three results, never FAIL.
        QTest::newRow("no path") << QList<InterfaceType>{} << offWifi << notOnWifi << noCellular;
    }
    void networkPath() {
        QFETCH(QList<InterfaceType>, interfaces);
        NetworkRun run;
        run.fake.networkPath.setInterfaces(interfaces);
        run.run();
        QTEST(run.verdictOf(42), "wifi");
        QTEST(run.verdictOf(62), "wifiConnected");
        QTEST(run.verdictOf(48), "mobileData");
    }

    // Wi-Fi that is available but not among the interface types the path uses does not count. With
    // only wired Ethernet in use, id 42 is recorded as if no Wi-Fi existed.
    void wifiCountsOnlyWhenThePathUsesIt() {
        NetworkRun run;
        run.fake.networkPath.path.availableInterfaces = {{"wlan0", InterfaceType::wifi}};
        run.fake.networkPath.path.usedInterfaceTypes = {InterfaceType::wiredEthernet};
        run.run();
        QCOMPARE(run.verdictOf(42), verdict("INCONCLUSIVE", "", joinWifi));
    }

    // The expected SIM count follows both maps: one provider with two technologies gives 2, and
    // two providers with no technology map also give 2. A second SIM passes only at 2. The eSIM
    // check passes when embeddedSim is reported, or by model for iPhone11,8 and iPhone14,2 but not
    // iPhone10,3. When two services are seen, "a second line is active" is added to the eSIM note.
    void simServices_data() {
        QTest::addColumn<OptionalServiceMap>("providers");
        QTest::addColumn<OptionalServiceMap>("technologies");
        QTest::addColumn<bool>("embeddedSim");
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("sim");
        QTest::addColumn<QString>("secondSim");
        QTest::addColumn<QString>("esim");

        QTest::newRow("no map at all")
            << OptionalServiceMap() << OptionalServiceMap() << false << "iPhone10,3"
            << verdict("INCONCLUSIVE", "0 SIM service(s) seen", noSim)
            << verdict("NOT_APPLICABLE", "0 SIM service(s)", singleSim)
            << verdict("NOT_APPLICABLE", "", "no eSIM on this model");
        // Maps that are present but empty count like absent ones: 0 services and INCONCLUSIVE.
        QTest::newRow("empty maps on a model with eSIM")
            << OptionalServiceMap(ServiceMap()) << OptionalServiceMap(ServiceMap()) << false << "iPhone11,8"
            << verdict("INCONCLUSIVE", "0 SIM service(s) seen", noSim)
            << verdict("NOT_APPLICABLE", "0 SIM service(s)", singleSim)
            << verdict("PASS", "eSIM supported", "by model iPhone11,8" + eidNote);
        QTest::newRow("one SIM, eSIM reported")
            << OptionalServiceMap(services(1))
            << OptionalServiceMap(services(1, "CTRadioAccessTechnologyLTE")) << true << "x86_64"
            << verdict("PASS", "1 SIM service(s) seen", "")
            << verdict("NOT_APPLICABLE", "1 SIM service(s)", singleSim)
            << verdict("PASS", "eSIM supported", "reported by iOS" + eidNote);
        QTest::newRow("two by technology, one by provider")
            << OptionalServiceMap(services(1))
            << OptionalServiceMap(services(2, "CTRadioAccessTechnologyLTE")) << false << "iPhone14,2"
            << verdict("PASS", "2 SIM service(s) seen", "")
            << verdict("PASS", "2 SIM service(s)", "second SIM / eSIM active")
            << verdict("PASS", "eSIM supported", "by model iPhone14,2; a second line is active" + eidNote);
        QTest::newRow("two providers, no registration, eSIM reported")
            << OptionalServiceMap(services(2)) << OptionalServiceMap() << true << "iPhone9,1"
            << verdict("PASS", "2 SIM service(s) seen", "")
            << verdict("PASS", "2 SIM service(s)", "second SIM / eSIM active")
            << verdict("PASS", "eSIM supported", "reported by iOS; a second line is active" + eidNote);
        QTest::newRow("model 10 without a report")
            << OptionalServiceMap(services(1)) << OptionalServiceMap() << false << "iPhone10,3"
            << verdict("PASS", "1 SIM service(s) seen", "")
            << verdict("NOT_APPLICABLE", "1 SIM service(s)", singleSim)
            << verdict("NOT_APPLICABLE", "", "no eSIM on this model");
        // The 13 in this identifier gives no eSIM by model. modelNumber_data shows this same
        // string yields no number.
        QTest::newRow("another device family")
            << OptionalServiceMap() << OptionalServiceMap() << false << "iPad13,1"
            << verdict("INCONCLUSIVE", "0 SIM service(s) seen", noSim)
            << verdict("NOT_APPLICABLE", "0 SIM service(s)", singleSim)
            << verdict("NOT_APPLICABLE", "", "no eSIM on this model");
    }
    // All four fake fields are set before run(), because the run reads the telephony and system
    // values only while it executes.
    void simServices() {
        QFETCH(OptionalServiceMap, providers);
        QFETCH(OptionalServiceMap, technologies);
        QFETCH(bool, embeddedSim);
        QFETCH(QString, identifier);
        NetworkRun run;
        run.fake.telephony.providers = providers;
        run.fake.telephony.technologies = technologies;
        run.fake.telephony.embeddedSim = embeddedSim;
        run.fake.system.identifier = identifier;
        run.run();
        QTEST(run.verdictOf(46), "sim");
        QTEST(run.verdictOf(60), "secondSim");
        QTEST(run.verdictOf(61), "esim");
    }

    // NR and NRNSA give 5G and LTE gives 4G. Any other string gives 3G or lower. Id 47 passes
    // whenever some technology is present. Only id 59 fails, and only for 3G or lower. An absent
    // or empty map gives INCONCLUSIVE for both.
    void radioTechnology_data() {
        QTest::addColumn<OptionalServiceMap>("technologies");
        QTest::addColumn<QString>("cellular");
        QTest::addColumn<QString>("generation");
        const QString registered = QStringLiteral("registered on a cellular network");
        QTest::newRow("no map") << OptionalServiceMap() << verdict("INCONCLUSIVE", "", noRegistration)
                                << verdict("INCONCLUSIVE", "", noRegistration);
        QTest::newRow("empty map") << OptionalServiceMap(ServiceMap())
                                   << verdict("INCONCLUSIVE", "", noRegistration)
                                   << verdict("INCONCLUSIVE", "", noRegistration);
        QTest::newRow("NR") << OptionalServiceMap(services(1, "CTRadioAccessTechnologyNR"))
                            << verdict("PASS", "5G", registered) << verdict("PASS", "5G", "");
        QTest::newRow("NR non-standalone") << OptionalServiceMap(services(1, "CTRadioAccessTechnologyNRNSA"))
                                           << verdict("PASS", "5G", registered) << verdict("PASS", "5G", "");
        QTest::newRow("LTE") << OptionalServiceMap(services(1, "CTRadioAccessTechnologyLTE"))
                             << verdict("PASS", "4G", registered) << verdict("PASS", "4G", "");
        QTest::newRow("HSDPA") << OptionalServiceMap(services(1, "CTRadioAccessTechnologyHSDPA"))
                               << verdict("PASS", "3G or lower", registered)
                               << verdict("FAIL", "3G or lower", "");
        // The trailing space makes the name unequal to the LTE string. It is compared as it
        // stands, without trimming, and falls through to 3G or lower.
        QTest::newRow("a name compared exactly")
            << OptionalServiceMap(services(1, "CTRadioAccessTechnologyLTE "))
            << verdict("PASS", "3G or lower", registered) << verdict("FAIL", "3G or lower", "");
        // The expected results follow the Edge entry keyed /Modem/0 and ignore the NR entry. No
        // best generation is picked across lines.
        ServiceMap twoLines{{"/Modem/0", "CTRadioAccessTechnologyEdge"},
                            {"/Modem/1", "CTRadioAccessTechnologyNR"}};
        QTest::newRow("two lines: the first in the map decides")
            << OptionalServiceMap(twoLines) << verdict("PASS", "3G or lower", registered)
            << verdict("FAIL", "3G or lower", "");
    }
    void radioTechnology() {
        QFETCH(OptionalServiceMap, technologies);
        NetworkRun run;
        run.fake.telephony.technologies = technologies;
        run.run();
        QTEST(run.verdictOf(47), "cellular");
        QTEST(run.verdictOf(59), "generation");
    }

    // The rows pin the parse. Every case-sensitive "iPhone" is removed and empty pieces before the
    // first comma-separated piece are skipped. That piece must be a whole number in ASCII digits
    // with at most one sign. Anything else gives no number: a space, another family, a bare sign,
    // or a value too large for the type. For example, "iPhone,,15,1" gives 15.
    void modelNumber_data() {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<OptionalNumber>("number");
        QTest::newRow("iPhone14,2") << "iPhone14,2" << OptionalNumber(14);
        QTest::newRow("iPhone9,1") << "iPhone9,1" << OptionalNumber(9);
        QTest::newRow("no comma") << "iPhone12" << OptionalNumber(12);
        QTest::newRow("leading commas dropped") << "iPhone,,15,1" << OptionalNumber(15);
        QTest::newRow("every iPhone removed") << "iPhoneiPhone7,2" << OptionalNumber(7);
        QTest::newRow("plus sign") << "iPhone+12,1" << OptionalNumber(12);
        QTest::newRow("minus sign") << "iPhone-3,1" << OptionalNumber(-3);
        QTest::newRow("another family") << "iPad13,1" << OptionalNumber();
        QTest::newRow("processor name") << "x86_64" << OptionalNumber();
        QTest::newRow("case matters") << "iphone14,2" << OptionalNumber();
        QTest::newRow("space") << "iPhone 14,2" << OptionalNumber();
        QTest::newRow("two signs") << "iPhone+-4,1" << OptionalNumber();
        QTest::newRow("sign alone") << "iPhone-,1" << OptionalNumber();
        QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("iPhone\u0661\u0664,2") << OptionalNumber();
        QTest::newRow("only iPhone") << "iPhone" << OptionalNumber();
        QTest::newRow("only commas") << ",," << OptionalNumber();
        QTest::newRow("empty") << "" << OptionalNumber();
        QTest::newRow("too large") << "iPhone99999999999999999999,1" << OptionalNumber();
    }
    void modelNumber() {
        QFETCH(QString, identifier);
        // QTEST compares the std::optional directly, so "no number" must be an empty optional, not
        // zero.
        QTEST(velk::modelNumber(identifier), "number");
    }
};

VELK_TEST_MAIN(TestNetworkChecks)
#include "TestNetworkChecks.moc"
