#include "biometrics/BiometricKind.h"
#include "biometrics/BiometricsTestView.h"
#include "biometrics/ManualRowForced.h"
#include "platform/linux/biometrics/LinuxBiometrics.h"
#include "results/ResultStore.h"
#include "support/DBusTestBus.h"
#include "support/ListOutline.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"
#include "support/Wait.h"
#include "ui/Button.h"
#include "ui/InsetGroupedList.h"
#include "ui/Label.h"
#include "ui/ListSection.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

using velk::BiometryType;
using velk::TestMethod;
using velk::TestStatus;
using velk::test::DBusMock;
using velk::test::DBusTestBus;

namespace {

const QString fprintService = QStringLiteral("net.reactivated.Fprint");
const QString fprintManager = QStringLiteral("/net/reactivated/Fprint/Manager");
const QString fprintDevice = QStringLiteral("/net/reactivated/Fprint/Device/0");
const QString deviceInterface = QStringLiteral("net.reactivated.Fprint.Device");

// The production limits; they run on the test's clock, which stands still unless moved.
const velk::LinuxBiometrics::Limits limits;
const std::chrono::milliseconds verifyTimeout = limits.verify;

// The screen's sections as the operator reads them: per section its header, then its visible rows
// ("button Run ...", "forced 39 Fingerprint sensor", or a label's text).
QList<QStringList> describe(velk::BiometricsTestView& view) {
    return velk::test::listOutline(view, [](QWidget* row) -> std::optional<QString> {
        if (row->isHidden())
            return std::nullopt;
        if (auto* forced = qobject_cast<velk::ManualRowForced*>(row))
            return QStringLiteral("forced %1 %2").arg(forced->testId()).arg(forced->name());
        if (auto* button = qobject_cast<velk::Button*>(row))
            return QStringLiteral("button ") + button->text();
        if (auto* label = qobject_cast<velk::Label*>(row))
            return label->text();
        return QStringLiteral("other");
    });
}

const QString realAttemptNote = QStringLiteral(
    "This runs a REAL authentication attempt - the actual pass/fail Face ID or Touch ID gives, not a guess.");
const QString noHardwareNote = QStringLiteral("No biometric hardware detected, or none enrolled "
                                              "(Settings > Face ID & Passcode / Touch ID & Passcode).");

QList<QStringList> detectedLayout(const QString& detected, const QString& absent) {
    return {{"Hardware detected: " + detected, realAttemptNote, "button Run real authentication test"},
            {"Not present on this device", absent}};
}

const QList<QStringList> noHardwareLayout{
    {"", noHardwareNote, "forced 39 Fingerprint sensor", "forced 40 Face authentication hardware"}};

const QList<QStringList> checkingLayout{{"", "Checking for a fingerprint reader…"}};

// A result as its fields read: status, value, observation, method.
QStringList fields(const velk::ResultStore& store, qint64 testId) {
    const std::optional<velk::TestResult> result = store.result(testId);
    if (!result)
        return {};
    return {velk::rawValue(result->status), result->value, result->observation,
            velk::rawValue(result->method)};
}

QStringList notApplicable(const QString& observation) {
    return {"NOT_APPLICABLE", "", observation, "apk-automated"};
}

velk::Button* runButton(velk::BiometricsTestView& view) {
    for (velk::Button* button : view.findChildren<velk::Button*>()) {
        if (button->text() == QLatin1String("Run real authentication test"))
            return button;
    }
    return nullptr;
}

// Waits until the screen's hardware is known and its forced rows have come on screen.
bool settle(velk::BiometricsTestView& view, int timeoutMs = 10'000) {
    const bool detected = velk::test::waitUntil([&] { return !view.detecting(); }, timeoutMs);
    QCoreApplication::processEvents();
    return detected;
}

bool showAndSettle(velk::BiometricsTestView& view) {
    view.resize(390, 844);
    view.show();
    return settle(view);
}

// fprintd with one reader: `devices` and `fingers` are the Python code of GetDevices and
// ListEnrolledFingers; `claim` that of Claim. The verification's statuses come from the test.
DBusMock* startFprintd(DBusTestBus& bus, const QString& devices, const QString& fingers,
                       const QString& claim = QString()) {
    DBusMock* mock = bus.startMock(fprintService, fprintManager, "net.reactivated.Fprint.Manager");
    if (!mock || !mock->addMethod(fprintManager, "", {"GetDevices", "", "ao", devices}) ||
        !mock->addObject(fprintDevice, deviceInterface, {},
                         {{"ListEnrolledFingers", "s", "as", fingers},
                          {"Claim", "s", "", claim},
                          {"VerifyStart", "s", "", ""},
                          {"VerifyStop", "", "", ""},
                          {"Release", "", "", ""}}))
        return nullptr;
    return mock;
}

const QString oneReader = QStringLiteral("ret = ['/net/reactivated/Fprint/Device/0']");
const QString oneFinger = QStringLiteral("ret = ['right-index-finger']");

// The screen on the Linux biometrics over a private bus, on the test's virtual clock.
struct BusScreen {
    BusScreen() {
        t.fake.clock.setAutoAdvance(false);
        t.fake.platform().biometrics = std::make_unique<velk::LinuxBiometrics>(client, t.fake.clock);
    }
    ~BusScreen() {
        // Lets the verification's time limit run out, so nothing waits on the clock after the test.
        t.fake.clock.advance(verifyTimeout.count());
    }

    QList<QVariantList> calls(const QString& method) {
        return mock ? mock->methodCalls(fprintDevice, method) : QList<QVariantList>();
    }
    bool verifyStarted() {
        return velk::test::waitUntil([&] { return !calls("VerifyStart").isEmpty(); });
    }
    // Every answer the mock has sent the screen so far has reached it: the mock answers in order,
    // so the answer to a ping sent now comes after them.
    void roundTrip() {
        client.call(
            QDBusMessage::createMethodCall(fprintService, fprintManager, "org.freedesktop.DBus.Peer", "Ping"),
            QDBus::Block, 10'000);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // The attempt has ended: its result is the last thing it writes.
    bool recorded(qint64 testId) {
        return velk::test::waitUntil([&] { return t.store.result(testId).has_value(); });
    }

    DBusTestBus bus;
    QDBusConnection client = bus.connection();
    DBusMock* mock = nullptr;
    velk::TestEnvironment t;
};

using Statuses = QList<QPair<QString, bool>>;

// The system's prompt of the verification under way, when it shows.
QDialog* shownPrompt() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("fingerprintPrompt") && window->isVisible())
            return qobject_cast<QDialog*>(window);
    }
    return nullptr;
}

// fprintd as the bus starts it on demand: a template the bus runs, which takes `startMs` to take
// its name, with one reader and one enrolled finger.
bool makeFprintdStartable(DBusTestBus& bus, const QString& directory, int startMs) {
    const QString path = directory + QStringLiteral("/slow_fprintd.py");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QStringLiteral("import time\n"
                              "BUS_NAME = 'net.reactivated.Fprint'\n"
                              "MAIN_OBJ = '/net/reactivated/Fprint/Manager'\n"
                              "MAIN_IFACE = 'net.reactivated.Fprint.Manager'\n"
                              "SYSTEM_BUS = False\n"
                              "time.sleep(%1)\n"
                              "def load(mock, parameters):\n"
                              "    mock.AddMethod(MAIN_IFACE, 'GetDevices', '', 'ao', \"%2\")\n"
                              "    mock.AddObject('%3', 'net.reactivated.Fprint.Device', {}, [\n"
                              "        ('ListEnrolledFingers', 's', 'as', \"%4\")])\n")
                   .arg(startMs / 1000.0)
                   .arg(oneReader, fprintDevice, oneFinger)
                   .toUtf8());
    file.close();
    return bus.addActivatableService(fprintService,
                                     {"/usr/bin/python3", "-m", "dbusmock", "--session", "--template", path});
}

QStringList labelTexts(QWidget* widget) {
    QStringList texts;
    for (QLabel* label : widget->findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

} // namespace

Q_DECLARE_METATYPE(BiometryType)
Q_DECLARE_METATYPE(Statuses)
Q_DECLARE_METATYPE(velk::BiometricAuthentication)

class TestBiometricsScreen : public QObject {
    Q_OBJECT

private slots:
    void hardwareDecidesTheLayoutAndTheForcedRows_data() {
        QTest::addColumn<BiometryType>("type");
        QTest::addColumn<bool>("canEvaluate");
        QTest::addColumn<QList<QStringList>>("layout");
        QTest::addColumn<QStringList>("fingerprint");
        QTest::addColumn<QStringList>("face");
        QTest::newRow("face enrolled")
            << BiometryType::faceID << true
            << detectedLayout("Face authentication hardware", "forced 39 Fingerprint sensor")
            << notApplicable("hardware not present") << QStringList();
        QTest::newRow("fingerprint enrolled")
            << BiometryType::touchID << true
            << detectedLayout("Fingerprint sensor", "forced 40 Face authentication hardware") << QStringList()
            << notApplicable("hardware not present");
        QTest::newRow("fingerprint reader, nothing enrolled")
            << BiometryType::touchID << false << noHardwareLayout << notApplicable("not detected/enrolled")
            << notApplicable("not detected/enrolled");
        QTest::newRow("another kind of hardware")
            << BiometryType::none << true << noHardwareLayout << notApplicable("not detected/enrolled")
            << notApplicable("not detected/enrolled");
    }
    void hardwareDecidesTheLayoutAndTheForcedRows() {
        QFETCH(BiometryType, type);
        QFETCH(bool, canEvaluate);
        velk::TestEnvironment t;
        t.fake.biometrics.type = type;
        t.fake.biometrics.canEvaluate = canEvaluate;
        velk::BiometricsTestView view(t.env);
        QCOMPARE(view.title(), QStringLiteral("Biometrics"));
        QCOMPARE(t.fake.biometrics.evaluationsAsked, 0); // constructing asks nothing
        QVERIFY(showAndSettle(view));
        QTEST(describe(view), "layout");
        QTEST(fields(t.store, 39), "fingerprint");
        QTEST(fields(t.store, 40), "face");
    }

    void forcedRowsWriteOnlyWhileTheTestHasNoResult() {
        velk::TestEnvironment t;
        t.store.record(40, TestStatus::fail, "seen elsewhere", "", TestMethod::operatorConfirmed);
        const velk::TestResult earlier = *t.store.result(40);
        velk::BiometricsTestView view(t.env);
        QVERIFY(showAndSettle(view));
        QCOMPARE(*t.store.result(40), earlier);
        QCOMPARE(fields(t.store, 39), notApplicable("not detected/enrolled"));

        // Shown again (uncovered on the stack): the hardware is not asked again, the rows are not
        // added again, and a result that is there is not written again.
        QSignalSpy written(&t.store, &velk::ResultStore::resultChanged);
        view.hide();
        view.show();
        QCoreApplication::processEvents();
        QCOMPARE(written.count(), 0);
        QCOMPARE(t.fake.biometrics.evaluationsAsked, 1);
        QCOMPARE(t.fake.biometrics.contextsMade, 1);
        QCOMPARE(describe(view), noHardwareLayout);

        // Once cleared, the next time the row comes on screen writes it again.
        t.store.clear(39);
        view.hide();
        view.show();
        QCoreApplication::processEvents();
        QCOMPARE(fields(t.store, 39), notApplicable("not detected/enrolled"));
        QCOMPARE(*t.store.result(40), earlier);
    }

    void realAuthenticationRecordsItsOutcome_data() {
        QTest::addColumn<BiometryType>("type");
        QTest::addColumn<velk::BiometricAuthentication>("outcome");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("resultText");
        QTest::addColumn<qint64>("testId");
        QTest::addColumn<QStringList>("recorded");
        const QString face = "QC test: confirm Face authentication hardware works";
        QTest::newRow("face matched")
            << BiometryType::faceID << velk::BiometricAuthentication{true, std::nullopt} << face
            << "PASS - authentication succeeded" << qint64(40)
            << QStringList{"PASS", "real auth succeeded", "", "apk-automated"};
        QTest::newRow("prompt cancelled")
            << BiometryType::faceID << velk::BiometricAuthentication{false, "Canceled by user."} << face
            << "FAIL - Canceled by user." << qint64(40)
            << QStringList{"FAIL", "", "Canceled by user.", "apk-automated"};
        QTest::newRow("failure without an error")
            << BiometryType::touchID << velk::BiometricAuthentication{false, std::nullopt}
            << "QC test: confirm Fingerprint sensor works"
            << "FAIL - authentication did not succeed" << qint64(39)
            << QStringList{"FAIL", "", "", "apk-automated"};
    }
    void realAuthenticationRecordsItsOutcome() {
        QFETCH(BiometryType, type);
        QFETCH(velk::BiometricAuthentication, outcome);
        QFETCH(qint64, testId);
        velk::TestEnvironment t;
        t.fake.biometrics.type = type;
        t.fake.biometrics.canEvaluate = true;
        t.fake.biometrics.authentication = outcome;
        velk::BiometricsTestView view(t.env);
        QVERIFY(showAndSettle(view));
        QCOMPARE(view.resultText(), QString());

        QTest::mouseClick(runButton(view), Qt::LeftButton);
        QVERIFY(velk::test::waitUntil([&] { return t.store.result(testId).has_value(); }));
        QTEST(fields(t.store, testId), "recorded");
        QTEST(view.resultText(), "resultText");
        QTEST(describe(view).constFirst().constLast(), "resultText");
        QTEST(t.fake.biometrics.reasons.join('|'), "reason");
        QCOMPARE(t.fake.biometrics.contextsMade, 2); // the screen's own, and one for the attempt
    }

    void eachAttemptReplacesTheLineAndTheResult() {
        velk::TestEnvironment t;
        t.fake.biometrics.type = BiometryType::faceID;
        t.fake.biometrics.canEvaluate = true;
        t.fake.biometrics.authentication = {false, QStringLiteral("Face not recognized.")};
        velk::BiometricsTestView view(t.env);
        QVERIFY(showAndSettle(view));
        QTest::mouseClick(runButton(view), Qt::LeftButton);
        QVERIFY(velk::test::waitUntil([&] { return t.store.status(40) == TestStatus::fail; }));
        t.fake.biometrics.authentication = {true, std::nullopt};
        QTest::mouseClick(runButton(view), Qt::LeftButton);
        QVERIFY(velk::test::waitUntil([&] { return t.store.status(40) == TestStatus::pass; }));
        QCOMPARE(view.resultText(), QStringLiteral("PASS - authentication succeeded"));
        QCOMPARE(t.fake.biometrics.contextsMade, 3);
    }

    void anAttemptEndingAfterTheScreenStillRecords() {
        velk::TestEnvironment t;
        t.fake.biometrics.type = BiometryType::touchID;
        t.fake.biometrics.canEvaluate = true;
        t.fake.biometrics.holdAuthentications = true;
        t.fake.biometrics.authentication = {true, std::nullopt};
        auto view = std::make_unique<velk::BiometricsTestView>(t.env);
        QVERIFY(showAndSettle(*view));
        QTest::mouseClick(runButton(*view), Qt::LeftButton);
        view.reset();
        QVERIFY(!t.store.result(39));
        t.fake.biometrics.releaseAuthentications();
        QVERIFY(velk::test::waitUntil([&] { return t.store.status(39) == TestStatus::pass; }));
    }

    void aDetectionEndingAfterTheScreenIsDropped() {
        BusScreen s;
        s.mock = startFprintd(s.bus, oneReader, oneFinger);
        QVERIFY(s.mock);
        auto view = std::make_unique<velk::BiometricsTestView>(s.t.env);
        view->show(); // the question goes out over the bus
        view.reset();
        QVERIFY(s.t.store.results().isEmpty());
        // A second screen asks over the same connection, so its answer comes after the first's.
        velk::BiometricsTestView second(s.t.env);
        QVERIFY(showAndSettle(second));
        QCOMPARE(s.mock->methodCalls(fprintDevice, "ListEnrolledFingers").size(), 2);
        QCOMPARE(fields(s.t.store, 40), notApplicable("hardware not present"));
    }

    void fprintdVerification_data() {
        QTest::addColumn<Statuses>("statuses");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QStringList>("recorded");
        QTest::addColumn<QString>("resultText");
        QTest::newRow("match after a retry")
            << Statuses{{"verify-retry-scan", false}, {"verify-match", true}} << false
            << QStringList{"PASS", "real auth succeeded", "", "apk-automated"}
            << "PASS - authentication succeeded";
        QTest::newRow("no match") << Statuses{{"verify-no-match", true}} << false
                                  << QStringList{"FAIL", "", "Fingerprint not recognized.", "apk-automated"}
                                  << "FAIL - Fingerprint not recognized.";
        QTest::newRow("reader disconnected")
            << Statuses{{"verify-disconnected", true}} << false
            << QStringList{"FAIL", "", "The fingerprint reader was disconnected.", "apk-automated"}
            << "FAIL - The fingerprint reader was disconnected.";
        QTest::newRow("cancelled at the prompt")
            << Statuses{} << true << QStringList{"FAIL", "", "Authentication was cancelled.", "apk-automated"}
            << "FAIL - Authentication was cancelled.";
    }
    void fprintdVerification() {
        QFETCH(Statuses, statuses);
        QFETCH(bool, cancel);
        BusScreen s;
        s.mock = startFprintd(s.bus, oneReader, oneFinger);
        QVERIFY(s.mock);
        velk::BiometricsTestView view(s.t.env);
        QVERIFY(showAndSettle(view));
        QCOMPARE(describe(view),
                 detectedLayout("Fingerprint sensor", "forced 40 Face authentication hardware"));
        QCOMPARE(fields(s.t.store, 40), notApplicable("hardware not present"));

        QTest::mouseClick(runButton(view), Qt::LeftButton);
        QVERIFY(s.verifyStarted());
        QCOMPARE(s.calls("Claim"), QList<QVariantList>{{QString()}}); // the calling user
        QCOMPARE(s.calls("VerifyStart"), QList<QVariantList>{{QStringLiteral("any")}});
        QDialog* prompt = shownPrompt();
        QVERIFY(prompt);
        QVERIFY(prompt->isModal());
        QCOMPARE(labelTexts(prompt),
                 (QStringList{"QC test: confirm Fingerprint sensor works", "Touch the fingerprint reader."}));
        if (cancel)
            QTest::mouseClick(prompt->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel),
                              Qt::LeftButton);
        for (const auto& [result, done] : statuses)
            QVERIFY(s.mock->emitSignal(fprintDevice, deviceInterface, "VerifyStatus", "sb", {result, done}));
        QVERIFY(s.recorded(39));
        QTEST(fields(s.t.store, 39), "recorded");
        QTEST(view.resultText(), "resultText");
        QVERIFY(!shownPrompt());
        QCOMPARE(s.calls("VerifyStop").size(), 1);
        QCOMPARE(s.calls("Release").size(), 1);
        QCOMPARE(fields(s.t.store, 40), notApplicable("hardware not present"));
    }

    void fprintdThatNeverAnswersTimesOutOnTheClock() {
        BusScreen s;
        s.mock = startFprintd(s.bus, oneReader, oneFinger);
        QVERIFY(s.mock);
        velk::BiometricsTestView view(s.t.env);
        QVERIFY(showAndSettle(view));
        QTest::mouseClick(runButton(view), Qt::LeftButton);
        QVERIFY(s.verifyStarted());
        s.roundTrip(); // VerifyStart's answer is in: only the verification's own limit runs now
        s.t.fake.clock.advance(verifyTimeout.count() - 1);
        QVERIFY(!velk::test::waitUntil([&] { return s.t.store.result(39).has_value(); }, 100));
        s.t.fake.clock.advance(1);
        QVERIFY(s.recorded(39));
        QCOMPARE(fields(s.t.store, 39),
                 (QStringList{"FAIL", "", "Authentication timed out.", "apk-automated"}));
        QCOMPARE(s.calls("VerifyStop").size(), 1);
    }

    void fprintdLeavingTheBusEndsTheAuthentication() {
        BusScreen s;
        s.mock = startFprintd(s.bus, oneReader, oneFinger);
        QVERIFY(s.mock);
        velk::BiometricsTestView view(s.t.env);
        QVERIFY(showAndSettle(view));
        QTest::mouseClick(runButton(view), Qt::LeftButton);
        QVERIFY(s.verifyStarted());
        s.mock->stop();
        QVERIFY(s.recorded(39));
        QCOMPARE(fields(s.t.store, 39),
                 (QStringList{"FAIL", "", "The fingerprint service stopped.", "apk-automated"}));
        QCOMPARE(view.resultText(), QStringLiteral("FAIL - The fingerprint service stopped."));
    }

    void aReaderThatCannotBeClaimedFailsWithItsText() {
        BusScreen s;
        s.mock = startFprintd(s.bus, oneReader, oneFinger,
                              "raise dbus.exceptions.DBusException('Device was already claimed', "
                              "name='net.reactivated.Fprint.Error.AlreadyInUse')");
        QVERIFY(s.mock);
        velk::BiometricsTestView view(s.t.env);
        QVERIFY(showAndSettle(view));
        QTest::mouseClick(runButton(view), Qt::LeftButton);
        QVERIFY(s.recorded(39));
        QCOMPARE(fields(s.t.store, 39),
                 (QStringList{"FAIL", "", "Device was already claimed", "apk-automated"}));
        QVERIFY(s.calls("VerifyStart").isEmpty());
        QVERIFY(s.calls("Release").isEmpty());
    }

    void oneAttemptAtATime() {
        velk::TestEnvironment t;
        t.fake.biometrics.type = BiometryType::touchID;
        t.fake.biometrics.canEvaluate = true;
        t.fake.biometrics.holdAuthentications = true;
        t.fake.biometrics.authentication = {true, std::nullopt};
        velk::BiometricsTestView view(t.env);
        QVERIFY(showAndSettle(view));
        velk::Button* run = view.runButton();
        QVERIFY(run->isEnabled());
        QTest::mouseClick(run, Qt::LeftButton);
        QVERIFY(!run->isEnabled());
        // A second tap while the attempt runs starts nothing (it would find the reader claimed).
        QTest::mouseClick(run, Qt::LeftButton);
        QCOMPARE(t.fake.biometrics.reasons.size(), 1);
        t.fake.biometrics.releaseAuthentications();
        QVERIFY(velk::test::waitUntil([&] { return t.store.status(39) == TestStatus::pass; }));
        QVERIFY(run->isEnabled());
    }

    void slowStartOfFprintdIsWaitedFor_data() {
        QTest::addColumn<qint64>("startedAfterMs");
        QTest::addColumn<QList<QStringList>>("layout");
        QTest::addColumn<QStringList>("fingerprint");
        QTest::addColumn<QStringList>("face");
        QTest::newRow("answered within the 10 s of a start")
            << qint64(limits.activation.count() - 1)
            << detectedLayout("Fingerprint sensor", "forced 40 Face authentication hardware") << QStringList()
            << notApplicable("hardware not present");
        QTest::newRow("not answered within them")
            << qint64(limits.activation.count()) << noHardwareLayout << notApplicable("not detected/enrolled")
            << notApplicable("not detected/enrolled");
    }
    void slowStartOfFprintdIsWaitedFor() {
        QFETCH(qint64, startedAfterMs);
        BusScreen s;
        QTemporaryDir directory;
        QVERIFY(makeFprintdStartable(s.bus, directory.path(), 2000));
        velk::BiometricsTestView view(s.t.env);
        view.show();
        QCOMPARE(describe(view), checkingLayout);
        // The call that starts fprintd is out; the clock moves while the service still starts.
        QVERIFY(velk::test::waitUntil([&] { return s.t.fake.clock.waitingCount() == 1; }));
        s.t.fake.clock.advance(startedAfterMs);
        QVERIFY(settle(view, 30'000));
        QTEST(describe(view), "layout");
        QTEST(fields(s.t.store, 39), "fingerprint");
        QTEST(fields(s.t.store, 40), "face");
    }

    void silentReadersShareOneDeadline() {
        BusScreen s;
        QStringList paths;
        for (int i = 0; i < 20; ++i)
            paths << QStringLiteral("'/net/reactivated/Fprint/Device/%1'").arg(i);
        s.mock = s.bus.startMock(fprintService, fprintManager, "net.reactivated.Fprint.Manager");
        QVERIFY(s.mock);
        // GetDevices answers after a second of real time, so that the test's clock can move first.
        QVERIFY(s.mock->addMethod(
            fprintManager, "",
            {"GetDevices", "", "ao", "import time\ntime.sleep(1)\nret = [" + paths.join(',') + "]"}));
        for (int i = 0; i < 20; ++i)
            QVERIFY(s.mock->addObject(
                QStringLiteral("/net/reactivated/Fprint/Device/%1").arg(i), deviceInterface, {},
                {{"ListEnrolledFingers", "s", "as", "import time\ntime.sleep(60)\nret = []"}}));
        velk::BiometricsTestView view(s.t.env);
        view.show();
        velk::FakeClock& clock = s.t.fake.clock;
        const qint64 call = limits.call.count();
        // GetDevices is out and answers within its limit, 1 s of the detection gone.
        QVERIFY(velk::test::waitUntil([&] { return clock.waitingCount() == 1; }));
        clock.advance(1000);
        // The first reader's question is out, then the second's.
        QVERIFY(velk::test::waitUntil([&] { return clock.totalSleptMs() == 2 * call; }));
        clock.advance(call);
        // The detection's one deadline, not each reader's own limit, ends it.
        const qint64 left = limits.detection.count() - 1000 - call;
        QVERIFY(velk::test::waitUntil([&] { return clock.totalSleptMs() == 2 * call + left; }));
        clock.advance(left - 1);
        QVERIFY(!settle(view, 200));
        QCOMPARE(describe(view), checkingLayout);
        clock.advance(1);
        QVERIFY(settle(view));
        QCOMPARE(describe(view), noHardwareLayout);
        QCOMPARE(fields(s.t.store, 39), notApplicable("not detected/enrolled"));
    }

    void noReaderOverTheBus_data() {
        QTest::addColumn<bool>("service");
        QTest::newRow("fprintd without a reader") << true;
        QTest::newRow("no fprintd") << false;
    }
    void noReaderOverTheBus() {
        QFETCH(bool, service);
        BusScreen s;
        if (service) {
            s.mock = startFprintd(s.bus, "ret = []", oneFinger);
            QVERIFY(s.mock);
        }
        velk::BiometricsTestView view(s.t.env);
        QVERIFY(showAndSettle(view));
        QCOMPARE(describe(view), noHardwareLayout);
        QCOMPARE(fields(s.t.store, 39), notApplicable("not detected/enrolled"));
        QCOMPARE(fields(s.t.store, 40), notApplicable("not detected/enrolled"));
        QVERIFY(!runButton(view));
    }
};

VELK_TEST_MAIN(TestBiometricsScreen)
#include "TestBiometricsScreen.moc"
