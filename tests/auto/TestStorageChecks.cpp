/*
 * Checks the storage write/read-back speed test and the RAM pattern test against real temporary
 * files and this process's own memory, then the two run steps that record their results into a
 * ResultStore over a fake platform. The storage tests drive velk::storageSpeedTest with a scripted
 * clock whose end reading can tamper with the file before read-back, and they check what is left
 * in the directory afterwards. The RAM tests pass a per-page comparison callback, so each test can
 * count, stop or measure the pages being checked. The memory tests at the end show how available
 * memory decides whether the block is touched at all.
 */
#include "auto/RunContext.h"
#include "auto/StorageChecks.h"
#include "platform/linux/system/LinuxMemoryStatus.h"
#include "results/ResultStore.h"
#include "support/FakePlatform.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

using velk::RamPatternOutcome;
using velk::StorageSpeedResult;
using velk::TestMethod;
using velk::TestStatus;

// Registered so QTest data columns and QFETCH can carry these types.
Q_DECLARE_METATYPE(StorageSpeedResult)
Q_DECLARE_METATYPE(RamPatternOutcome)

namespace {

// MiB is a qint64, so products such as 64 * MiB or 320 * MiB are computed in 64 bits.
constexpr qint64 MiB = 1 << 20;

// A clock that reads `start`, then `end`; reading `end` (the end of the timed write) runs `atEnd`,
// so a test can tamper with the file between the write and the read-back.
velk::SecondsClock fixedClock(double start, double end, std::function<void()> atEnd = {}) {
    // Shared so every copy of the clock advances one count; a plain captured int would be const
    // inside this non-mutable lambda.
    auto readings = std::make_shared<int>(0);
    return [=] {
        if ((*readings)++ == 0)
            return start;
        // Runs on every reading after the first, so a clock read three times calls atEnd twice.
        if (atEnd)
            atEnd();
        return end;
    };
}

QStringList entries(const QString& directory) {
    // Hidden and System entries are included so a leftover dotfile or dangling link still makes
    // the listing non-empty.
    return QDir(directory).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    // On failure QVERIFY returns from this helper only, but the failure is still recorded against
    // the running test.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // An unreadable file yields an empty array, so a content comparison fails rather than
    // aborting.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qint64 residentBytes() {
    std::ifstream statm("/proc/self/statm");
    qint64 pages = 0, resident = 0;
    // statm's first field is the total size in pages and the second is the resident size in pages;
    // both stay 0 if the read fails.
    statm >> pages >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

long minorFaults() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Minor faults are pages the kernel supplied without disk I/O, such as the first touch of
    // fresh anonymous memory.
    return usage.ru_minflt;
}

// A step of the run against a fake platform, with the store it records into.
struct StepHarness {
    // Declaration order matters: store and context are built from fake.platform(), so fake must be
    // constructed first.
    velk::FakePlatform fake;
    velk::ResultStore store{fake.platform()};
    QStringList lines;
    // Each line the step prints lands in lines; the step tests expect it to stay empty.
    velk::RunContext context{store, fake.platform(), [this](const QString& line) { lines.append(line); }};
};

} // namespace

class TestStorageChecks : public QObject {
    Q_OBJECT

private slots:
    void chunkFollowsThePattern() {
        const QByteArray chunk = velk::storagePatternChunk();
        QCOMPARE(chunk.size(), MiB);
        // Byte i is (31 * i + 7) % 256, so bytes 0 to 3 are 7, 38, 69 and 100.
        QCOMPARE(chunk.left(4), QByteArray("\x07\x26\x45\x64"));
        // For i = 255: 31 * 255 + 7 = 7912, and 7912 - 30 * 256 = 232 = 0xE8.
        QCOMPARE(quint8(chunk[255]), quint8(0xE8));
        QCOMPARE(quint8(chunk[256]), quint8(0x07)); // wraps every 256 bytes
        QCOMPARE(quint8(chunk[MiB - 1]), quint8((31 * (MiB - 1) + 7) % 256));
    }

    void evaluationOfTheWrite_data() {
        QTest::addColumn<double>("writeSeconds");
        QTest::addColumn<bool>("identical");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("text");
        // Speed is 64 MB divided by the write time, and the text shows it rounded: 64 / (64 / 412)
        // gives 412 MB/s.
        QTest::newRow("fast and identical")
            << 64.0 / 412 << true << true << "412 MB/s write, readback identical";
        QTest::newRow("exactly 15 MB/s") << 64.0 / 15 << true << true << "15 MB/s write, readback identical";
        // 64 / (64 / 14.9) = 14.9 prints as 15 but is below the 15 MB/s pass mark; the pass
        // decision uses the unrounded figure.
        QTest::newRow("14.9 MB/s shows 15 but fails")
            << 64.0 / 14.9 << true << false << "15 MB/s write, readback identical";
        // 64 / 10 = 6.4, which prints as 6 and fails.
        QTest::newRow("slow") << 10.0 << true << false << "6 MB/s write, readback identical";
        // 64 / 0.0004 would be 160000, but the text reads 64000 = 64 / 0.001, so times under a
        // millisecond count as one millisecond; zero does the same.
        QTest::newRow("below the floor") << 0.0004 << true << true << "64000 MB/s write, readback identical";
        QTest::newRow("no time at all") << 0.0 << true << true << "64000 MB/s write, readback identical";
        // A mismatch fails even at 640 MB/s.
        QTest::newRow("fast but mismatched") << 0.1 << false << false << "640 MB/s write, readback MISMATCH";
    }
    void evaluationOfTheWrite() {
        QFETCH(double, writeSeconds);
        QFETCH(bool, identical);
        QFETCH(bool, ok);
        QFETCH(QString, text);
        QCOMPARE(velk::evaluateStorageSpeed(writeSeconds, identical), (StorageSpeedResult{ok, text}));
    }

    void writesAndReadsBackRealFiles_data() {
        QTest::addColumn<double>("end");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("text");
        // The clock reads 100 then 104: 64 MB in 4 s = 16 MB/s. An end of 105 gives 12.8, shown as
        // 13, a failure.
        QTest::newRow("16 MB/s passes") << 104.0 << true << "16 MB/s write, readback identical";
        QTest::newRow("12.8 MB/s fails") << 105.0 << false << "13 MB/s write, readback identical";
    }
    void writesAndReadsBackRealFiles() {
        QFETCH(double, end);
        QFETCH(bool, ok);
        QFETCH(QString, text);
        QTemporaryDir directory;
        // -1 shows that atEnd never ran.
        qint64 sizeAtEnd = -1;
        const QString path = directory.filePath("velk-rw.bin");
        const auto result = velk::storageSpeedTest(
            directory.path(), fixedClock(100.0, end, [&] { sizeAtEnd = QFileInfo(path).size(); }));
        QCOMPARE(result, (StorageSpeedResult{ok, text}));
        QCOMPARE(sizeAtEnd, 64 * MiB); // all 64 chunks written, and closed, when the time is taken
        // The check deletes its file afterwards.
        QVERIFY(entries(directory.path()).isEmpty());
    }

    void unwritablePlaceCannotWrite_data() {
        QTest::addColumn<QString>("place");
        QTest::newRow("missing directory") << "missing/deeper";
        // plain-file is created below, so this place exists but is not a directory.
        QTest::newRow("a file, not a directory") << "plain-file";
    }
    void unwritablePlaceCannotWrite() {
        QFETCH(QString, place);
        QTemporaryDir directory;
        writeFile(directory.filePath("plain-file"), "x");
        const auto result = velk::storageSpeedTest(directory.filePath(place), fixedClock(0, 1));
        QCOMPARE(result, (StorageSpeedResult{false, "cannot write"}));
        // Only the planted file remains; the check created nothing next to it.
        QCOMPARE(entries(directory.path()), QStringList{"plain-file"});
    }

    void writeFailingPartWayCannotWrite() {
        // A file size limit below 64 MiB makes one write come up short and the next fail, as a
        // full disk does.
        QTemporaryDir directory;
        // SIGXFSZ is ignored so that passing the size limit makes write fail with an error instead
        // of killing the test process.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit limited = old;
        // 10 MiB + 12345 is not a multiple of the 1 MiB chunk, so the eleventh chunk's write is
        // partial and the next one fails outright.
        limited.rlim_cur = 10 * MiB + 12345;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        const auto result = velk::storageSpeedTest(directory.path(), fixedClock(0, 1));
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        // Checked only after the limit and handler are restored, because a failed QCOMPARE returns
        // at once and would leave both in place for later tests.
        QCOMPARE(result, (StorageSpeedResult{false, "cannot write"}));
        QVERIFY(entries(directory.path()).isEmpty());
    }

    // The read-back goes through the descriptor that wrote the file: a change to that file shows,
    // while whatever happens to the name (another run taking it, say) changes nothing.
    void tamperedReadBack_data() {
        QTest::addColumn<QString>("tamper");
        QTest::addColumn<StorageSpeedResult>("expected");
        // Truncation and the flipped byte both change the file behind the open descriptor, so
        // read-back sees them; the clock's 0 to 1 gives 64 MB/s.
        QTest::newRow("truncated to 10 MiB")
            << "truncate" << StorageSpeedResult{false, "64 MB/s write, readback MISMATCH"};
        QTest::newRow("one byte changed in chunk 40")
            << "flip" << StorageSpeedResult{false, "64 MB/s write, readback MISMATCH"};
        QTest::newRow("name removed before the read")
            << "remove" << StorageSpeedResult{true, "64 MB/s write, readback identical"};
        QTest::newRow("name taken by another file")
            << "replace" << StorageSpeedResult{true, "64 MB/s write, readback identical"};
    }
    void tamperedReadBack() {
        QFETCH(QString, tamper);
        QFETCH(StorageSpeedResult, expected);
        QTemporaryDir directory;
        const QString path = directory.filePath("velk-rw.bin");
        // 2 MiB of 'z', unlike any pattern file, so a later comparison can tell it apart.
        const QByteArray stranger(2 * MiB, 'z');
        const auto atEnd = [&] {
            if (tamper == "truncate") {
                QVERIFY(QFile::resize(path, 10 * MiB));
            } else if (tamper == "flip") {
                QFile file(path);
                QVERIFY(file.open(QIODevice::ReadWrite));
                // Offset 40 * MiB + 5 is byte 5 of chunk 40; since MiB is a multiple of 256, the
                // pattern there is 31 * 5 + 7 = 162, so writing a zero changes it.
                QVERIFY(file.seek(40 * MiB + 5));
                QVERIFY(file.putChar('\0'));
            } else {
                // Removing the name leaves the open file's data intact, so the read-back still
                // matches.
                QVERIFY(QFile::remove(path));
                if (tamper == "replace")
                    writeFile(path, stranger);
            }
        };
        QCOMPARE(velk::storageSpeedTest(directory.path(), fixedClock(0, 1, atEnd)), expected);
        if (tamper == "replace") {
            // Not ours: left in place.
            QCOMPARE(entries(directory.path()), QStringList{"velk-rw.bin"});
            QCOMPARE(readFile(path), stranger);
        } else {
            QVERIFY(entries(directory.path()).isEmpty());
        }
    }

    void plantedNameIsLeftAlone_data() {
        QTest::addColumn<QString>("planted");
        QTest::newRow("link to a file") << "link";
        QTest::newRow("dangling link") << "dangling";
        QTest::newRow("file of other content") << "file";
        QTest::newRow("second name of a pattern file") << "hardlink";
    }
    void plantedNameIsLeftAlone() {
        QFETCH(QString, planted);
        QTemporaryDir directory;
        QTemporaryDir elsewhere;
        const QString name = directory.filePath("velk-rw.bin");
        const QString target = elsewhere.filePath("target");
        // For the hard link the target holds the pattern's first 100 bytes, so it looks like a
        // file the check itself left behind, yet it must be refused because it has a second name.
        const QByteArray original = planted == "hardlink" ? velk::storagePatternChunk().left(100) : "keep me";
        writeFile(target, original);
        if (planted == "link")
            QVERIFY(QFile::link(target, name));
        else if (planted == "dangling")
            QVERIFY(QFile::link(elsewhere.filePath("nothing"), name));
        else if (planted == "file")
            writeFile(name, original);
        else
            QCOMPARE(::link(QFile::encodeName(target).constData(), QFile::encodeName(name).constData()), 0);

        const auto result = velk::storageSpeedTest(directory.path(), fixedClock(0, 1));
        // Every planted name is refused without being written through or removed.
        QCOMPARE(result, (StorageSpeedResult{false, "cannot write"}));
        QCOMPARE(entries(directory.path()), QStringList{"velk-rw.bin"});
        QCOMPARE(readFile(target), original);
        if (planted == "file")
            QCOMPARE(readFile(name), original);
        QCOMPARE(QFileInfo(name).isSymLink(), planted == "link" || planted == "dangling");
        // The check did not follow the dangling link and create its target.
        QVERIFY(!QFileInfo::exists(elsewhere.filePath("nothing")));
    }

    void fileLeftBehindByAnEarlierTestIsReplaced_data() {
        QTest::addColumn<qint64>("size");
        QTest::newRow("empty") << qint64(0);
        // A pattern file cut off partway through its fourth chunk.
        QTest::newRow("cut off after 3 MiB and a bit") << 3 * MiB + 17;
    }
    void fileLeftBehindByAnEarlierTestIsReplaced() {
        QFETCH(qint64, size);
        QTemporaryDir directory;
        QByteArray leftBehind;
        // Chunks are appended until at least size bytes exist; the left(size) below trims the
        // excess, for example 4 MiB down to 3 MiB + 17.
        while (leftBehind.size() < size)
            leftBehind += velk::storagePatternChunk();
        writeFile(directory.filePath("velk-rw.bin"), leftBehind.left(size));
        const auto result = velk::storageSpeedTest(directory.path(), fixedClock(0, 2));
        // A stale pattern file is overwritten and the run proceeds: 64 MB in 2 s = 32 MB/s.
        QCOMPARE(result, (StorageSpeedResult{true, "32 MB/s write, readback identical"}));
        QVERIFY(entries(directory.path()).isEmpty());
    }

    void storageStepRecordsItsResult() {
        StepHarness run;
        QCoro::waitFor(velk::runStorageSpeedCheck(run.context));
        // Test id 77 holds the storage result.
        const auto result = run.store.result(77);
        QVERIFY(result);
        QVERIFY2(result->value.endsWith(" MB/s write, readback identical"), qPrintable(result->value));
        // The step uses the real clock, so the expected status is derived from the printed speed,
        // its first word, against the 15 MB/s mark.
        const double speed = result->value.section(' ', 0, 0).toDouble();
        QCOMPARE(result->status, speed >= 15 ? TestStatus::pass : TestStatus::fail);
        QCOMPARE(result->observation, QStringLiteral("64 MB written and read back"));
        QCOMPARE(result->method, TestMethod::automated);
        QVERIFY(entries(run.fake.storage.temporaryDirectory().value()).isEmpty());
        QVERIFY(run.lines.isEmpty());
    }

    void storageStepThatCannotWriteKeepsItsObservation_data() {
        QTest::addColumn<bool>("directoryAvailable");
        QTest::newRow("link at the file's name") << true;
        QTest::newRow("no private temporary directory") << false;
    }
    void storageStepThatCannotWriteKeepsItsObservation() {
        QFETCH(bool, directoryAvailable);
        StepHarness run;
        // A dangling link at the file's name makes the write refuse, as in plantedNameIsLeftAlone.
        const QString name = run.fake.storage.temporaryDirectory().value() + "/velk-rw.bin";
        QVERIFY(QFile::link("/nonexistent", name));
        // With false, the fake reports no private temporary directory, and the same failure text
        // is expected.
        run.fake.storage.directoryAvailable = directoryAvailable;
        QCoro::waitFor(velk::runStorageSpeedCheck(run.context));
        QCOMPARE(*run.store.result(77),
                 (velk::TestResult{77, TestStatus::fail, "cannot write", "64 MB written and read back",
                                   TestMethod::automated, run.fake.clock.nowMs()}));
    }

    void patternIsWrittenAndReadPageByPage() {
        QList<std::size_t> pages;
        QList<int> expectedBytes;
        // std::nullopt gives no figure for available memory, and the test runs.
        const auto outcome = velk::ramPatternTest(
            std::nullopt, [&](std::size_t page, unsigned char readBack, unsigned char expected) {
                pages.append(page);
                expectedBytes.append(expected);
                return readBack == expected;
            });
        QCOMPARE(outcome, RamPatternOutcome::verified);
        QCOMPARE(pages.size(), 65'536);
        QCOMPARE(pages.first(), 0u);
        QCOMPARE(pages.last(), 65'535u);
        // The expected byte is the page index modulo 256: page 255 expects 255, page 256 wraps to
        // 0.
        QCOMPARE(expectedBytes[255], 255);
        QCOMPARE(expectedBytes[256], 0);
        QCOMPARE(expectedBytes[65'535], 255);
    }

    void mismatchStopsAtTheFirstDifference() {
        std::size_t lastPage = 0;
        const auto outcome = velk::ramPatternTest(
            std::nullopt, [&](std::size_t page, unsigned char readBack, unsigned char expected) {
                lastPage = page;
                // Returning false at page 300 must end the run, and lastPage shows that no later
                // page was checked.
                return page != 300 && readBack == expected;
            });
        QCOMPARE(outcome, RamPatternOutcome::mismatch);
        QCOMPARE(lastPage, 300u);
    }

    void patternReallyTouchesMemory() {
        // By the time the first byte is compared, every page has been written: the process holds
        // the whole block, and the system had to supply it page by page (or, with huge pages, in
        // 2 MiB pieces). Afterwards the block is given back.
        const qint64 residentBefore = residentBytes();
        const long faultsBefore = minorFaults();
        qint64 residentDuring = 0;
        long faultsDuring = 0;
        const auto outcome = velk::ramPatternTest(
            std::nullopt, [&](std::size_t page, unsigned char readBack, unsigned char expected) {
                // Sampled at the first comparison, when the whole block has been written but not
                // yet freed.
                if (page == 0) {
                    residentDuring = residentBytes();
                    faultsDuring = minorFaults();
                }
                return readBack == expected;
            });
        QCOMPARE(outcome, RamPatternOutcome::verified);
        QVERIFY2(residentDuring - residentBefore >= 250 * MiB,
                 qPrintable(QString::number(residentDuring - residentBefore)));
        // 128 is the fault count that 256 MiB gives in 2 MiB huge pages, the fewest either page
        // size produces.
        QVERIFY2(faultsDuring - faultsBefore >= 128,
                 qPrintable(QString::number(faultsDuring - faultsBefore)));
        // Resident size falls by at least 200 MiB after return, so the block was released.
        QVERIFY(residentDuring - residentBytes() >= 200 * MiB);
    }

    void shortMemoryLeavesTheBlockUntouched_data() {
        QTest::addColumn<quint64>("available");
        QTest::addColumn<RamPatternOutcome>("outcome");
        QTest::newRow("200 MiB") << quint64(200 * MiB) << RamPatternOutcome::notAvailable;
        // 320 MiB is the least available memory for which the test runs; one byte less is refused.
        QTest::newRow("one byte short of block and reserve")
            << quint64(320 * MiB - 1) << RamPatternOutcome::notAvailable;
        QTest::newRow("block and reserve") << quint64(320 * MiB) << RamPatternOutcome::verified;
    }
    void shortMemoryLeavesTheBlockUntouched() {
        QFETCH(quint64, available);
        QFETCH(RamPatternOutcome, outcome);
        int checks = 0;
        QCOMPARE(velk::ramPatternTest(available,
                                      [&](std::size_t, unsigned char r, unsigned char e) {
                                          ++checks;
                                          return r == e;
                                      }),
                 outcome);
        // Pages are compared only when the test runs, so a refusal never touches the block.
        QCOMPARE(checks > 0, outcome == RamPatternOutcome::verified);
    }

    void memoryStepRecordsItsResult() {
        StepHarness run;
        QCoro::waitFor(velk::runMemoryCheck(run.context));
        // Test id 78 holds the memory result.
        QCOMPARE(*run.store.result(78), (velk::TestResult{78, TestStatus::pass, "256 MB", "pattern verified",
                                                          TestMethod::automated, run.fake.clock.nowMs()}));
        QVERIFY(run.lines.isEmpty());
    }

    void shortMachineGetsNotAvailable() {
        // A machine whose control group leaves 100 MiB under its limit, read the way this machine's
        // own figures are read.
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath("proc/self"));
        QVERIFY(QDir(root.path()).mkpath("sys/fs/cgroup/app.slice"));
        // MemAvailable alone, about 6 GB, would be enough; only the control-group figures make
        // this machine short.
        writeFile(root.filePath("proc/meminfo"), "MemTotal: 8000000 kB\nMemAvailable: 6000000 kB\n");
        // A cgroup v2 line: hierarchy 0, no controllers, and the group path under the cgroup
        // mount.
        writeFile(root.filePath("proc/self/cgroup"), "0::/app.slice\n");
        writeFile(root.filePath("sys/fs/cgroup/app.slice/memory.max"), QByteArray::number(1024 * MiB) + "\n");
        writeFile(root.filePath("sys/fs/cgroup/app.slice/memory.current"),
                  QByteArray::number(924 * MiB) + "\n");

        StepHarness run;
        // The fake's memory source is replaced by the Linux reader, which reads the fake root's
        // files.
        run.fake.platform().memory = std::make_unique<velk::LinuxMemoryStatus>(root.path());
        QCoro::waitFor(velk::runMemoryCheck(run.context));
        QCOMPARE(*run.store.result(78),
                 (velk::TestResult{78, TestStatus::inconclusive, "256 MB",
                                   "memory not available: close other apps and run again",
                                   TestMethod::automated, run.fake.clock.nowMs()}));
    }
};

VELK_TEST_MAIN(TestStorageChecks)
#include "TestStorageChecks.moc"
