#include "biometrics/BiometricKind.h"
#include "biometrics/BiometricsTestView.h"
#include "biometrics/ManualRowForced.h"
#include "platform/linux/biometrics/LinuxBiometrics.h"
#include "results/ResultStore.h"
#include "support/DBusTestBus.h"
#include "support/FprintdTestService.h"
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

using velk::BiometricProblem;
using velk::BiometryType;
using velk::TestMethod;
using velk::TestStatus;
using velk::test::DBusMock;
using velk::test::DBusTestBus;
using velk::test::FprintdTestService;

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
const QList<QStringList> notAnsweringLayout{{"", "The fingerprint service did not answer."}};
const QList<QStringList> refusedLayout{{"", "Access to the fingerprint reader was refused."}};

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

const QString oneReader = QStringLiteral("ret = ['/net/reactivated/Fprint/Device/0']");
const QString oneFinger = QStringLiteral("ret = ['right-index-finger']");
const QString enrolledFinger = QStringLiteral("right-index-finger");

// The screen on the Linux biometrics over `bus`, on the test's virtual clock.
struct LinuxScreen {
    explicit LinuxScreen(QDBusConnection bus)
        : client(std::move(bus)) {
        t.fake.clock.setAutoAdvance(false);
        t.fake.platform().biometrics = std::make_unique<velk::LinuxBiometrics>(client, t.fake.clock);
    }
    ~LinuxScreen() {
        // Lets the verification's time limit run out, so nothing waits on the clock after the test.
        t.fake.clock.advance(verifyTimeout.count());
    }

    // The attempt has ended: its result is the last thing it writes.
    bool recorded(qint64 testId) {
        return velk::test::waitUntil([&] { return t.store.result(testId).has_value(); },
                                     FprintdTestService::answerWithinMs);
    }

    QDBusConnection client;
    velk::TestEnvironment t;
};

// The screen over fprintd as the test's hand-written mock plays it, for what the real daemon
// cannot be made to do: start slowly, answer late or not at all.
struct MockScreen {
    DBusTestBus bus;
    DBusMock* mock = nullptr;
    LinuxScreen screen{bus.connection()};
    velk::TestEnvironment& t = screen.t;
};

// The screen over the real fprintd with its virtual reader.
struct FprintdScreen {
    explicit FprintdScreen(FprintdTestService::Reader reader = FprintdTestService::Reader::virtualReader)
        : fprintd(reader) {}

    // Every answer fprintd has sent the screen so far has reached it: fprintd answers one call at a
    // time, in order, so its answer to a call made now comes after them.
    void roundTrip() {
        screen.client.call(QDBusMessage::createMethodCall(fprintService, fprintManager,
                                                          "net.reactivated.Fprint.Manager", "GetDevices"),
                           QDBus::Block, FprintdTestService::answerWithinMs);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // Nobody holds the reader any more: another client can claim it.
    bool released() { return fprintd.claimReader() && fprintd.releaseReader(); }

    FprintdTestService fprintd;
    LinuxScreen screen{fprintd.connection()};
    velk::TestEnvironment& t = screen.t;
};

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
Q_DECLARE_METATYPE(BiometricProblem)
Q_DECLARE_METATYPE(velk::BiometricAuthentication)

class TestBiometricsScreen : public QObject {
    Q_OBJECT

private slots:
    void hardwareDecidesTheLayoutAndTheForcedRows_data() {
        QTest::addColumn<BiometryType>("type");
        QTest::addColumn<bool>("canEvaluate");
        QTest::addColumn<BiometricProblem>("problem");
        QTest::addColumn<QList<QStringList>>("layout");
        QTest::addColumn<QStringList>("fingerprint");
        QTest::addColumn<QStringList>("face");
        const BiometricProblem none = BiometricProblem::none;
        QTest::newRow("face enrolled")
            << BiometryType::faceID << true << none
            << detectedLayout("Face authentication hardware", "forced 39 Fingerprint sensor")
            << notApplicable("hardware not present") << QStringList();
        QTest::newRow("fingerprint enrolled")
            << BiometryType::touchID << true << none
            << detectedLayout("Fingerprint sensor", "forced 40 Face authentication hardware") << QStringList()
            << notApplicable("hardware not present");
        QTest::newRow("fingerprint reader, nothing enrolled")
            << BiometryType::touchID << false << none << noHardwareLayout
            << notApplicable("not detected/enrolled") << notApplicable("not detected/enrolled");
        QTest::newRow("another kind of hardware")
            << BiometryType::none << true << none << noHardwareLayout
            << notApplicable("not detected/enrolled") << notApplicable("not detected/enrolled");
        // Hardware that could not be read is not absent: the screen says why and records nothing.
        QTest::newRow("service did not answer")
            << BiometryType::none << false << BiometricProblem::serviceNotAnswering << notAnsweringLayout
            << QStringList() << QStringList();
        QTest::newRow("access refused") << BiometryType::touchID << false << BiometricProblem::accessRefused
                                        << refusedLayout << QStringList() << QStringList();
    }
    void hardwareDecidesTheLayoutAndTheForcedRows() {
        QFETCH(BiometryType, type);
        QFETCH(bool, canEvaluate);
        QFETCH(BiometricProblem, problem);
        velk::TestEnvironment t;
        t.fake.biometrics.type = type;
        t.fake.biometrics.canEvaluate = canEvaluate;
        t.fake.biometrics.problem = problem;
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
        FprintdScreen s;
        QVERIFY(s.fprintd.isValid());
        QVERIFY(s.fprintd.enrol(enrolledFinger));
        auto view = std::make_unique<velk::BiometricsTestView>(s.t.env);
        view->show(); // the question goes out over the bus
        view.reset();
        QVERIFY(s.t.store.results().isEmpty());
        // A second screen asks over the same connection, so its answer comes after the first's.
        velk::BiometricsTestView second(s.t.env);
        QVERIFY(showAndSettle(second));
        QCOMPARE(describe(second),
                 detectedLayout("Fingerprint sensor", "forced 40 Face authentication hardware"));
        QCOMPARE(s.t.store.results().size(), 1);
        QCOMPARE(fields(s.t.store, 40), notApplicable("hardware not present"));
    }

    // What the reader does once it asks for a finger (lines written to it), against the real fprintd.
    void fprintdVerification_data() {
        QTest::addColumn<QByteArrayList>("touches");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QStringList>("recorded");
        QTest::addColumn<bool>("readerStays");
        const auto failed = [](const QString& observation) {
            return QStringList{"FAIL", "", observation, "apk-automated"};
        };
        const QStringList passed{"PASS", "real auth succeeded", "", "apk-automated"};
        QTest::newRow("the enrolled finger")
            << QByteArrayList{"SCAN right-index-finger"} << false << passed << true;
        QTest::newRow("a match after a retry")
            << QByteArrayList{"RETRY 0", "SCAN right-index-finger"} << false << passed << true;
        QTest::newRow("another finger")
            << QByteArrayList{"SCAN left-thumb"} << false << failed("Fingerprint not recognized.") << true;
        QTest::newRow("the reader fails")
            << QByteArrayList{"ERROR 0"} << false << failed("The fingerprint reader failed.") << true;
        // fprintd's own word for a reader that lost its link; an unplugged one it calls an unknown
        // error, and the reader then leaves its list.
        QTest::newRow("the reader loses its link")
            << QByteArrayList{"ERROR 5"} << false << failed("The fingerprint reader was disconnected.")
            << true;
        QTest::newRow("the reader is unplugged")
            << QByteArrayList{"UNPLUG"} << false << failed("The fingerprint reader was disconnected.")
            << false;
        QTest::newRow("cancelled at the prompt")
            << QByteArrayList{} << true << failed("Authentication was cancelled.") << true;
    }
    void fprintdVerification() {
        QFETCH(QByteArrayList, touches);
        QFETCH(bool, cancel);
        QFETCH(QStringList, recorded);
        FprintdScreen s;
        QVERIFY(s.fprintd.isValid());
        QVERIFY(s.fprintd.enrol(enrolledFinger));
        velk::BiometricsTestView view(s.t.env);
        QVERIFY(showAndSettle(view));
        QCOMPARE(describe(view),
                 detectedLayout("Fingerprint sensor", "forced 40 Face authentication hardware"));
        QCOMPARE(fields(s.t.store, 40), notApplicable("hardware not present"));

        QTest::mouseClick(runButton(view), Qt::LeftButton);
        QVERIFY(s.fprintd.waitForFingerNeeded());
        QDialog* prompt = shownPrompt();
        QVERIFY(prompt);
        QVERIFY(prompt->isModal());
        QCOMPARE(labelTexts(prompt),
                 (QStringList{"QC test: confirm Fingerprint sensor works", "Touch the fingerprint reader."}));
        if (cancel)
            QTest::mouseClick(prompt->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel),
                              Qt::LeftButton);
        for (const QByteArray& touch : std::as_const(touches))
            QVERIFY(s.fprintd.touchReader(touch));
        QVERIFY(s.screen.recorded(39));
        QCOMPARE(fields(s.t.store, 39), recorded);
        QCOMPARE(view.resultText(), recorded.value(0) == "PASS"
                                        ? QStringLiteral("PASS - authentication succeeded")
                                        : "FAIL - " + recorded.value(2));
        QVERIFY(!shownPrompt());
        QCOMPARE(fields(s.t.store, 40), notApplicable("hardware not present"));
        // The screen let go of the reader, or the reader has gone.
        QTEST(s.fprintd.readers() == QStringList{FprintdTestService::readerPath}, "readerStays");
        if (s.fprintd.readers().size() == 1)
            QVERIFY(s.released());
        // The attempt's time limits, the verification's own included, ended with it.
        QCOMPARE(s.t.fake.clock.waitingCount(), 0);
    }

    void aReaderNobodyTouchesTimesOutOnTheClock() {
        FprintdScreen s;
        QVERIFY(s.fprintd.isValid());
        QVERIFY(s.fprintd.enrol(enrolledFinger));
        velk::BiometricsTestView view(s.t.env);
        QVERIFY(showAndSettle(view));
        QTest::mouseClick(runButton(view), Qt::LeftButton);
        QVERIFY(s.fprintd.waitForFingerNeeded());
        s.roundTrip(); // VerifyStart's answer is in: only the verification's own limit runs now
        s.t.fake.clock.advance(verifyTimeout.count() - 1);
        s.roundTrip();
        QVERIFY(!s.t.store.result(39));
        s.t.fake.clock.advance(1);
        QVERIFY(s.screen.recorded(39));
        QCOMPARE(fields(s.t.store, 39),
                 (QStringList{"FAIL", "", "Authentication timed out.", "apk-automated"}));
        QVERIFY(s.released());
    }

    // fprintd dies mid-verification; the bus starts it again for the next attempt, which finds
    // the enrolled finger again (fprintd keeps its prints in the test's folder).
    void fprintdKilledAndStartedAgain() {
        FprintdScreen s;
        QVERIFY(s.fprintd.isValid());
        QVERIFY(s.fprintd.enrol(enrolledFinger));
        velk::BiometricsTestView view(s.t.env);
        QVERIFY(showAndSettle(view));
        QTest::mouseClick(runButton(view), Qt::LeftButton);
        QVERIFY(s.fprintd.waitForFingerNeeded());
        QVERIFY(s.fprintd.killDaemon());
        QVERIFY(s.screen.recorded(39));
        QCOMPARE(fields(s.t.store, 39),
                 (QStringList{"FAIL", "", "The fingerprint service stopped.", "apk-automated"}));
        QCOMPARE(view.resultText(), QStringLiteral("FAIL - The fingerprint service stopped."));
        QVERIFY(!shownPrompt());

        QVERIFY(velk::test::waitUntil([&] { return view.runButton()->isEnabled(); }));
        QTest::mouseClick(runButton(view), Qt::LeftButton);
        QVERIFY(s.fprintd.waitForFingerNeeded());
        QVERIFY(s.fprintd.running());
        QVERIFY(s.fprintd.touchReader("SCAN right-index-finger"));
        QVERIFY(velk::test::waitUntil([&] { return s.t.store.status(39) == TestStatus::pass; },
                                      FprintdTestService::answerWithinMs));
        QVERIFY(s.released());
    }

    void aReaderHeldByAnotherClientFailsWithFprintdsText() {
        FprintdScreen s;
        QVERIFY(s.fprintd.isValid());
        QVERIFY(s.fprintd.enrol(enrolledFinger));
        velk::BiometricsTestView view(s.t.env);
        QVERIFY(showAndSettle(view));
        QVERIFY(s.fprintd.claimReader());
        QTest::mouseClick(runButton(view), Qt::LeftButton);
        QVERIFY(s.screen.recorded(39));
        QCOMPARE(fields(s.t.store, 39),
                 (QStringList{"FAIL", "", "Device was already claimed", "apk-automated"}));
        QVERIFY(!shownPrompt());
        QVERIFY(s.fprintd.releaseReader());
    }

    // Outside an active session polkit refuses fprintd's callers: the reader and its finger are
    // there, but cannot be read. Nothing is marked absent.
    void aRefusalByPolkitMarksNothingAbsent() {
        FprintdScreen s;
        QVERIFY(s.fprintd.isValid());
        QVERIFY(s.fprintd.enrol(enrolledFinger));
        QVERIFY(s.fprintd.setAuthorised(false));
        velk::BiometricsTestView view(s.t.env);
        QVERIFY(showAndSettle(view));
        QCOMPARE(describe(view), refusedLayout);
        QVERIFY(s.t.store.results().isEmpty());
        QVERIFY(!runButton(view));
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
        // A service that does not start in time did not answer: nothing is marked absent.
        QTest::newRow("not answered within them")
            << qint64(limits.activation.count()) << notAnsweringLayout << QStringList() << QStringList();
    }
    void slowStartOfFprintdIsWaitedFor() {
        QFETCH(qint64, startedAfterMs);
        MockScreen s;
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

    // A running fprintd that answers after a call's limit (a loaded machine) did not answer: the
    // screen says so and marks nothing absent. An answer just inside the limit is heard.
    void aLateAnswerIsNoAnswer_data() {
        QTest::addColumn<bool>("slowReaders");
        QTest::addColumn<qint64>("answeredAfterMs");
        QTest::addColumn<QList<QStringList>>("layout");
        QTest::addColumn<QStringList>("face");
        const qint64 call = limits.call.count();
        QTest::newRow("readers listed just inside the limit")
            << true << call - 1
            << detectedLayout("Fingerprint sensor", "forced 40 Face authentication hardware")
            << notApplicable("hardware not present");
        QTest::newRow("readers listed after the limit")
            << true << call << notAnsweringLayout << QStringList();
        QTest::newRow("fingers listed after the limit")
            << false << call << notAnsweringLayout << QStringList();
    }
    void aLateAnswerIsNoAnswer() {
        QFETCH(bool, slowReaders);
        QFETCH(qint64, answeredAfterMs);
        MockScreen s;
        s.mock = s.bus.startMock(fprintService, fprintManager, "net.reactivated.Fprint.Manager");
        QVERIFY(s.mock);
        // The slow answer comes after a second of real time, so that the test's clock can move first.
        const QString late = QStringLiteral("import time\ntime.sleep(1)\n");
        QVERIFY(s.mock->addMethod(fprintManager, "",
                                  {"GetDevices", "", "ao", (slowReaders ? late : QString()) + oneReader}));
        QVERIFY(s.mock->addObject(
            fprintDevice, deviceInterface, {},
            {{"ListEnrolledFingers", "s", "as", (slowReaders ? QString() : late) + oneFinger}}));
        velk::BiometricsTestView view(s.t.env);
        view.show();
        velk::FakeClock& clock = s.t.fake.clock;
        // The slow question is out: the first, or the second after the first was answered.
        const qint64 asked = (slowReaders ? 1 : 2) * limits.call.count();
        QVERIFY(velk::test::waitUntil([&] { return clock.totalSleptMs() == asked; }));
        clock.advance(answeredAfterMs);
        QVERIFY(settle(view, 30'000));
        QTEST(describe(view), "layout");
        QVERIFY(!s.t.store.result(39));
        QTEST(fields(s.t.store, 40), "face");
    }

    void silentReadersShareOneDeadline() {
        MockScreen s;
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
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QVERIFY(view.detecting());
        QCOMPARE(describe(view), checkingLayout);
        clock.advance(1);
        QVERIFY(settle(view));
        // Readers that never said whether a finger is enrolled are not readers without one.
        QCOMPARE(describe(view), notAnsweringLayout);
        QVERIFY(s.t.store.results().isEmpty());
    }

    void noReaderOverTheBus_data() {
        QTest::addColumn<bool>("service");
        QTest::newRow("fprintd without a reader") << true;
        QTest::newRow("no fprintd") << false;
    }
    void noReaderOverTheBus() {
        QFETCH(bool, service);
        // fprintd is started by the screen's question; without one the bus has none to start.
        std::unique_ptr<FprintdScreen> withService;
        std::unique_ptr<MockScreen> without;
        if (service)
            withService = std::make_unique<FprintdScreen>(FprintdTestService::Reader::none);
        else
            without = std::make_unique<MockScreen>();
        QVERIFY(!withService || withService->fprintd.isValid());
        velk::TestEnvironment& t = withService ? withService->t : without->t;
        velk::BiometricsTestView view(t.env);
        QVERIFY(showAndSettle(view));
        QCOMPARE(describe(view), noHardwareLayout);
        QCOMPARE(fields(t.store, 39), notApplicable("not detected/enrolled"));
        QCOMPARE(fields(t.store, 40), notApplicable("not detected/enrolled"));
        QVERIFY(!runButton(view));
        QVERIFY(!withService || withService->fprintd.running());
    }
};

VELK_TEST_MAIN(TestBiometricsScreen)
#include "TestBiometricsScreen.moc"
