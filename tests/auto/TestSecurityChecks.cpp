/*
 * Checks the security checks: the iOS version verdict, the jailbreak trace search and write probe,
 * NFC, and biometrics. Most rows drive a check through RunHarness fakes and compare the recorded
 * CheckRecords. The trace search and write probe also run against a LinuxFileSystem rooted in a
 * temporary directory, where real files, directories and symbolic links stand in for the phone's.
 * The last test puts LinuxBiometrics on a test D-Bus with a mock fprintd whose answer is held
 * back. It steps the fake clock to the call limit to show that a late answer is recorded as no
 * answer.
 */
#include "CheckRecordText.h"
#include "RunHarness.h"
#include "auto/SecurityChecks.h"
#include "platform/linux/biometrics/LinuxBiometrics.h"
#include "platform/linux/storage/LinuxFileSystem.h"
#include "support/DBusTestBus.h"
#include "support/TestMain.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using velk::BiometricProblem;
using velk::BiometryType;
using velk::CheckRecord;
using velk::TestStatus;

// The record, biometry kind and problem types are used as data columns, so they need metatypes.
Q_DECLARE_METATYPE(CheckRecord)
Q_DECLARE_METATYPE(BiometryType)
Q_DECLARE_METATYPE(BiometricProblem)

namespace {

// Shared by the inconclusive and fail rows; only the status tells them apart.
const QString oldIos =
    QStringLiteral("old iOS: updates may be missing, check Settings > General > Software Update");
const QString canWrite = QStringLiteral("can write outside the app sandbox");
const QString noBiometrics = QStringLiteral("no biometric hardware reported");
const QString notAnswering = QStringLiteral("the fingerprint service did not answer");

// Missing parent directories are created first. The result is true only if the open succeeds and
// every byte is written. The file is closed when QFile goes out of scope.
bool writeFile(const QString& path, const QByteArray& contents) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// A file that cannot be opened reads as "(unreadable)", so a failed comparison shows that marker
// instead of an empty value.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

} // namespace

class TestSecurityChecks : public QObject {
    Q_OBJECT

private slots:
    // The major version decides: 17 and up pass, 15 and 16 are inconclusive, and anything lower or
    // unparsable fails. Empty pieces before the first number are skipped, so "..17.2" passes. A
    // piece with letters, a number too large to parse, or an empty string all fail.
    void systemVersion_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<TestStatus>("status");
        QTest::addColumn<QString>("observation");
        const QString recent = QStringLiteral("recent iOS: security patches current");
        QTest::newRow("17.0") << "17.0" << TestStatus::pass << recent;
        QTest::newRow("18.1.1") << "18.1.1" << TestStatus::pass << recent;
        QTest::newRow("16.7.2") << "16.7.2" << TestStatus::inconclusive << oldIos;
        QTest::newRow("15") << "15" << TestStatus::inconclusive << oldIos;
        QTest::newRow("14.8") << "14.8" << TestStatus::fail << oldIos;
        QTest::newRow("empty pieces skipped") << "..17.2" << TestStatus::pass << recent;
        QTest::newRow("not a number") << "abc" << TestStatus::fail << oldIos;
        QTest::newRow("number with letters") << "17a.1" << TestStatus::fail << oldIos;
        QTest::newRow("out of range") << "99999999999999999999.1" << TestStatus::fail << oldIos;
        QTest::newRow("empty") << "" << TestStatus::fail << oldIos;
    }
    void systemVersion() {
        QFETCH(QString, version);
        QFETCH(TestStatus, status);
        QFETCH(QString, observation);
        velk::test::RunHarness run;
        run.fake.system.version = version;
        // The check is called without waitFor, and its record is read straight after it returns.
        velk::runVersionCheck(run.context);
        // The value is "iOS " plus the raw version string in every row, even when that string does
        // not parse.
        QCOMPARE(run.recorded(), (QList<CheckRecord>{{68, status, "iOS " + version, observation}}));
        QVERIFY(run.allAutomated());
    }

    // Found traces are joined by ", " in the order of jailbreakTracePaths(), not in the order they
    // were set up, with the probe's note last. /usr/bin/ssh exists in one row but is not reported,
    // so it is not among the paths searched. Removal of the probe is asked for only when the probe
    // itself wrote, even if that removal fails.
    void jailbreakTraces_data() {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<bool>("removalFails");
        QTest::addColumn<CheckRecord>("verdict");
        QTest::addColumn<QStringList>("removed");
        const CheckRecord clean{57, TestStatus::pass, "no jailbreak traces", ""};
        const QString probe = velk::jailbreakProbePath;
        QTest::newRow("untouched phone") << QStringList{} << false << false << clean << QStringList{};
        QTest::newRow("two paths, in list order")
            << QStringList{"/var/jb", "/bin/bash", "/usr/bin/ssh"} << false << false
            << CheckRecord{57, TestStatus::fail, "jailbreak traces", "/bin/bash, /var/jb"} << QStringList{};
        QTest::newRow("the probe writes")
            << QStringList{} << true << false
            << CheckRecord{57, TestStatus::fail, "jailbreak traces", canWrite} << QStringList{probe};
        QTest::newRow("the probe writes, its removal fails")
            << QStringList{} << true << true
            << CheckRecord{57, TestStatus::fail, "jailbreak traces", canWrite} << QStringList{probe};
        QTest::newRow("every trace and the probe")
            << velk::jailbreakTracePaths() << true << false
            << CheckRecord{57, TestStatus::fail, "jailbreak traces",
                           velk::jailbreakTracePaths().join(", ") + ", " + canWrite}
            << QStringList{probe};
        // Something else's file at the probe path proves nothing and is left alone.
        QTest::newRow("a file already at the probe path")
            << QStringList{probe} << true << false << clean << QStringList{};
    }
    // Every row expects exactly one creation attempt at the probe path. The probe file may remain
    // only when its removal failed. The set of existing traces must end unchanged, so the check
    // never deletes anything it finds.
    void jailbreakTraces() {
        QFETCH(QStringList, existing);
        velk::test::RunHarness run;
        velk::FakeFileSystem& files = run.fake.fileSystem;
        files.existing = QSet<QString>(existing.cbegin(), existing.cend());
        QFETCH(bool, writable);
        files.writable = writable;
        QFETCH(bool, removalFails);
        files.removalFails = removalFails;
        QFETCH(CheckRecord, verdict);

        velk::runJailbreakCheck(run.context);

        QCOMPARE(run.recorded(), QList{verdict});
        QCOMPARE(files.createCalls, QStringList{velk::jailbreakProbePath});
        QTEST(files.removeCalls, "removed");
        QCOMPARE(files.files.contains(velk::jailbreakProbePath), removalFails);
        QCOMPARE(files.existing, QSet<QString>(existing.cbegin(), existing.cend()));
    }

    void tracesOnARealFileSystem() {
        QTemporaryDir root;
        QVERIFY(writeFile(root.filePath("bin/bash"), "#!"));
        QVERIFY(QDir(root.path()).mkpath("var/jb"));
        QVERIFY(QDir(root.path()).mkpath("private/var/lib/apt"));
        QVERIFY(QDir(root.path()).mkpath("etc"));
        // A link counts by what it points to: here nothing.
        QVERIFY(QDir(root.path()).mkpath("Applications"));
        QVERIFY(QFile::link(root.filePath("nowhere"), root.filePath("Applications/Cydia.app")));
        // The file system is rooted at the temporary directory, so the trace "/bin/bash" is looked
        // up as root/bin/bash.
        velk::LinuxFileSystem fileSystem(root.path());
        // The apt directory is reported with a trailing slash, and the results come in list order.
        // etc exists but is not a trace. The dangling Cydia.app link counts as absent.
        QCOMPARE(velk::findJailbreakTraces(fileSystem),
                 (QStringList{"/bin/bash", "/private/var/lib/apt/", "/var/jb"}));
    }

    void probeLeavesWhatItFindsAsItWas_data() {
        QTest::addColumn<QString>("setup"); // what stands at the probe path beforehand
        QTest::newRow("a file") << "file";
        QTest::newRow("a link to a file") << "link";
        QTest::newRow("a link to nothing") << "dangling link";
        QTest::newRow("a directory") << "directory";
    }
    // Whatever stands at the probe path beforehand makes the probe report no write. The probe
    // leaves it the same kind, with the same content, modification time and link target. For the
    // dangling link, nothing is created through it at the missing target.
    void probeLeavesWhatItFindsAsItWas() {
        QFETCH(QString, setup);
        QTemporaryDir root;
        const QString probe = root.path() + velk::jailbreakProbePath;
        const QString target = root.filePath("elsewhere.txt");
        QVERIFY(QDir(root.path()).mkpath("private"));
        if (setup == "file") {
            QVERIFY(writeFile(probe, "someone else's"));
        } else if (setup == "link") {
            QVERIFY(writeFile(target, "target"));
            QVERIFY(QFile::link(target, probe));
        } else if (setup == "dangling link") {
            QVERIFY(QFile::link(target, probe));
        } else {
            QVERIFY(QDir().mkdir(probe));
        }
        const QFileInfo before(probe);
        // The time is read now, before the probe runs, so the later comparison shows whether the
        // file was touched.
        const QDateTime modified = QFileInfo(probe).lastModified();

        velk::LinuxFileSystem fileSystem(root.path());
        QVERIFY(!velk::probeSandboxWrite(fileSystem));

        const QFileInfo after(probe);
        QCOMPARE(after.isSymLink(), before.isSymLink());
        QCOMPARE(after.isDir(), before.isDir());
        if (setup == "file") {
            QCOMPARE(readFile(probe), QByteArray("someone else's"));
            QCOMPARE(after.lastModified(), modified);
        } else if (setup == "link") {
            QCOMPARE(after.symLinkTarget(), target);
            QCOMPARE(readFile(target), QByteArray("target"));
        } else if (setup == "dangling link") {
            QCOMPARE(after.symLinkTarget(), target);
            QVERIFY(!QFileInfo::exists(target)); // nothing was created through the link
        }
    }

    // With root/private present, the probe can write, returns true and leaves private empty again.
    void probeRemovesTheFileItWrote() {
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath("private"));
        velk::LinuxFileSystem fileSystem(root.path());
        QVERIFY(velk::probeSandboxWrite(fileSystem));
        QVERIFY(QDir(root.filePath("private")).isEmpty());

        // Without the directory the write is refused, as in the sandbox.
        QTemporaryDir bare;
        // In a bare root with no private directory, the write fails and nothing is created, not
        // even the directory.
        velk::LinuxFileSystem sandboxed(bare.path());
        QVERIFY(!velk::probeSandboxWrite(sandboxed));
        QVERIFY(QDir(bare.path()).isEmpty());
    }

    // An available reader passes whatever the model, as iPhone6,1 shows. Without one, identifiers
    // from iPhone9 upward are inconclusive with the chip present by model. iPhone8 and identifiers
    // without a leading number, such as "iPad,9" or "x86_64", are not applicable.
    void nfc_data() {
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<CheckRecord>("verdict");
        const CheckRecord byModel{
            45, TestStatus::inconclusive, "chip present by model",
            "this app cannot power the NFC chip (needs an Apple permission): test it with "
            "Apple Pay / a tap on an NFC tag"};
        const CheckRecord none{45, TestStatus::na, "", "no NFC on this model"};
        QTest::newRow("reader available")
            << true << "iPhone6,1" << CheckRecord{45, TestStatus::pass, "NFC reader available", ""};
        QTest::newRow("unavailable, model 9") << false << "iPhone9,1" << byModel;
        QTest::newRow("unavailable, model 14") << false << "iPhone14,2" << byModel;
        QTest::newRow("unavailable, model 8") << false << "iPhone8,4" << none;
        QTest::newRow("no number before the comma") << false << "iPad,9" << none;
        QTest::newRow("this machine's identifier") << false << "x86_64" << none;
    }
    void nfc() {
        QFETCH(bool, available);
        QFETCH(QString, identifier);
        QFETCH(CheckRecord, verdict);
        velk::test::RunHarness run;
        run.fake.nfc.available = available;
        run.fake.system.identifier = identifier;
        velk::runNfcCheck(run.context);
        QCOMPARE(run.recorded(), QList{verdict});
        // The fake's availability question must be asked exactly once per check.
        QCOMPARE(run.fake.nfc.questions, 1);
    }

    // The present kind's id comes first: 40 for Face ID, 39 for Touch ID. The other kind's id
    // follows as not applicable. A present but unenrolled sensor still passes, with the setup
    // note. With no hardware, both ids are not applicable in the order 39, 40. A service problem
    // makes the known kind's id, or both ids when no kind is known, inconclusive.
    void biometrics_data() {
        QTest::addColumn<BiometryType>("type");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<BiometricProblem>("problem");
        QTest::addColumn<QList<CheckRecord>>("verdicts");
        const QString notSetUp = QStringLiteral("not set up: enrol in Settings");
        const CheckRecord notTouch{39, TestStatus::na, "", "this model has Face ID, not Touch ID"};
        const CheckRecord notFace{40, TestStatus::na, "", "this model has Touch ID, not Face ID"};
        const BiometricProblem none = BiometricProblem::none;
        QTest::newRow("Face ID with a face enrolled")
            << BiometryType::faceID << true << none
            << QList<CheckRecord>{{40, TestStatus::pass, "Face ID ready", ""}, notTouch};
        QTest::newRow("Face ID not set up")
            << BiometryType::faceID << false << none
            << QList<CheckRecord>{{40, TestStatus::pass, "Face ID present", notSetUp}, notTouch};
        QTest::newRow("Touch ID with a finger enrolled")
            << BiometryType::touchID << true << none
            << QList<CheckRecord>{{39, TestStatus::pass, "Touch ID ready", ""}, notFace};
        QTest::newRow("Touch ID without an enrolled finger")
            << BiometryType::touchID << false << none
            << QList<CheckRecord>{{39, TestStatus::pass, "Touch ID present", notSetUp}, notFace};
        QTest::newRow("no hardware") << BiometryType::none << false << none
                                     << QList<CheckRecord>{{39, TestStatus::na, "", noBiometrics},
                                                           {40, TestStatus::na, "", noBiometrics}};
        // Hardware the platform could not read is not known, never absent.
        QTest::newRow("service did not answer")
            << BiometryType::none << false << BiometricProblem::serviceNotAnswering
            << QList<CheckRecord>{{39, TestStatus::inconclusive, "", notAnswering},
                                  {40, TestStatus::inconclusive, "", notAnswering}};
        QTest::newRow("a reader whose fingers were not told")
            << BiometryType::touchID << false << BiometricProblem::serviceNotAnswering
            << QList<CheckRecord>{{39, TestStatus::inconclusive, "Touch ID present", notAnswering}, notFace};
        QTest::newRow("access to the reader refused")
            << BiometryType::touchID << false << BiometricProblem::accessRefused
            << QList<CheckRecord>{{39, TestStatus::inconclusive, "Touch ID present",
                                   "access to the fingerprint reader was refused"},
                                  notFace};
    }
    void biometrics() {
        QFETCH(BiometryType, type);
        QFETCH(bool, ready);
        QFETCH(BiometricProblem, problem);
        velk::test::RunHarness run;
        // The fake, like the phone, tells the kind only after the question whether it can evaluate.
        run.fake.biometrics.type = type;
        run.fake.biometrics.canEvaluate = ready;
        run.fake.biometrics.problem = problem;
        QCoro::waitFor(velk::runBiometricCheck(run.context));
        QTEST(run.recorded(), "verdicts");
        QVERIFY(run.allAutomated());
        // One context per check run, even though the kind is read after the evaluation question.
        QCOMPARE(run.fake.biometrics.contextsMade, 1);
    }

    // A running fprintd that answers after the call's limit, over the bus (fprintd played by a
    // mock, since the real one cannot be slowed): the pass records that it did not answer.
    void biometricsOfAnFprintdThatAnswersLate_data() {
        // When slowReaders is true, GetDevices answers late, so no reader is known and both ids
        // are inconclusive. When it is false, ListEnrolledFingers answers late instead, so the
        // reader is known as Touch ID and only id 39 is inconclusive.
        QTest::addColumn<bool>("slowReaders");
        QTest::addColumn<QList<CheckRecord>>("verdicts");
        QTest::newRow("readers listed late")
            << true
            << QList<CheckRecord>{{39, TestStatus::inconclusive, "", notAnswering},
                                  {40, TestStatus::inconclusive, "", notAnswering}};
        QTest::newRow("fingers listed late")
            << false
            << QList<CheckRecord>{{39, TestStatus::inconclusive, "Touch ID present", notAnswering},
                                  {40, TestStatus::na, "", "this model has Touch ID, not Face ID"}};
    }
    void biometricsOfAnFprintdThatAnswersLate() {
        QFETCH(bool, slowReaders);
        const QString fprintService = QStringLiteral("net.reactivated.Fprint");
        const QString manager = QStringLiteral("/net/reactivated/Fprint/Manager");
        const QString reader = QStringLiteral("/net/reactivated/Fprint/Device/0");
        velk::test::DBusTestBus bus;
        velk::test::DBusMock* mock = bus.startMock(fprintService, manager, "net.reactivated.Fprint.Manager");
        QVERIFY(mock);
        // Answers long after the limit (the mock is ended with the test).
        const QString late = QStringLiteral("import time\ntime.sleep(60)\n");
        // The method body is Python text run by the mock. Prefixing late makes it sleep before
        // setting ret, which is an object-path array holding the one reader.
        QVERIFY(mock->addMethod(
            manager, "",
            {"GetDevices", "", "ao", (slowReaders ? late : QString()) + "ret = ['" + reader + "']"}));
        QVERIFY(mock->addObject(reader, "net.reactivated.Fprint.Device", {},
                                {{"ListEnrolledFingers", "s", "as",
                                  (slowReaders ? QString() : late) + "ret = ['right-index-finger']"}}));
        velk::test::RunHarness run;
        velk::FakeClock& clock = run.fake.clock;
        clock.setAutoAdvance(false);
        // LinuxBiometrics talks to the test bus and times its calls on the fake clock. With
        // auto-advance off, a call's limit runs out only when the test steps the clock.
        run.fake.platform().biometrics = std::make_unique<velk::LinuxBiometrics>(bus.connection(), clock);
        bool done = false;
        const auto check = [&]() -> QCoro::Task<> {
            co_await velk::runBiometricCheck(run.context);
            done = true;
        };
        // The task is kept in a variable so the coroutine lives until done. The test does not
        // block in waitFor, which leaves it free to watch the clock and step it while the check
        // waits on the bus.
        QCoro::Task<> running = check();
        // The limit is read from LinuxBiometrics itself, so the test follows whatever value it
        // uses.
        const qint64 call = velk::LinuxBiometrics::Limits().call.count();
        // The slow question is out: the first, or the second once the first was answered.
        QVERIFY(velk::test::waitUntil([&] { return clock.totalSleptMs() == (slowReaders ? 1 : 2) * call; }));
        // One more limit lets the slow call's wait run out while the mock is still sleeping, so
        // the check must record that the fingerprint service did not answer.
        clock.advance(call);
        QVERIFY(velk::test::waitUntil([&] { return done; }));
        QTEST(run.recorded(), "verdicts");
    }
};

VELK_TEST_MAIN(TestSecurityChecks)
#include "TestSecurityChecks.moc"
