/*
 * Tests module lookup and the checks made before loading a module, sleeping and timed calls on
 * both clocks, and grapheme counting. sleeper is a coroutine that sleeps through a list of waits
 * and logs name@time after each one, so its log shows the order and the virtual times in which
 * FakeClock wakes sleepers. ClockUnderTest and bothClocks run each timed-call test twice: once
 * with LinuxClock and once with a FakeClock that moves only when advanced. The module tests build
 * folder trees, or cut copies of a built module, in temporary folders.
 */
#include "platform/Graphemes.h"
#include "platform/ModuleEntry.h"
#include "platform/linux/system/LinuxClock.h"
#include "support/FakeClock.h"
#include "support/TestMain.h"
#include "support/Wait.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

using namespace std::chrono_literals;

namespace {

// name and waits are taken by value, so each coroutine keeps its own copy while suspended; clock
// and log are references and must outlive it.
QCoro::Task<> sleeper(velk::Clock& clock, QStringList& log, QString name, QList<int> waits) {
    for (int ms : waits) {
        co_await clock.sleep(std::chrono::milliseconds(ms));
        log.append(name + QLatin1Char('@') + QString::number(clock.nowMs()));
    }
}

// The app's clock or the test clock, standing still until the test moves it.
struct ClockUnderTest {
    // fake points at the same FakeClock that clock owns, so it is valid only while clock lives,
    // and it stays null for the system clock. Auto-advance is off, so time stands still until the
    // test advances it.
    explicit ClockUnderTest(bool system) {
        if (system) {
            clock = std::make_unique<velk::LinuxClock>();
            return;
        }
        auto testClock = std::make_unique<velk::FakeClock>(0);
        testClock->setAutoAdvance(false);
        fake = testClock.get();
        clock = std::move(testClock);
    }

    std::unique_ptr<velk::Clock> clock;
    velk::FakeClock* fake = nullptr;
};

void bothClocks() {
    QTest::addColumn<bool>("system");
    QTest::newRow("the app's clock") << true;
    QTest::newRow("the test clock") << false;
}

} // namespace

class TestPlatformCore : public QObject {
    Q_OBJECT

private slots:
    // A program in its build tree takes the module the build made; an installed one only the one
    // in its module folder, whatever is at the build machine's path.
    void modulesComeFromTheBuildTreeOnlyForItsOwnPrograms_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("moduleFolder");
        QTest::addColumn<bool>("inBuildTree");
        QTest::addColumn<QString>("installed");
        // The installed candidate is the program folder joined with moduleFolder and the module's
        // file name. For example, opt/velk/libexec/bin plus ../../lib64/velk-diagnostics gives
        // opt/velk/lib64/velk-diagnostics/libvelk_devices.so.
        QTest::newRow("build tree") << "build/bin"
                                    << "../lib/velk-diagnostics" << true
                                    << "build/lib/velk-diagnostics/libvelk_devices.so";
        QTest::newRow("installed, library folder lib")
            << "usr/bin"
            << "../lib/velk-diagnostics" << false << "usr/lib/velk-diagnostics/libvelk_devices.so";
        QTest::newRow("installed, Debian's multiarch library folder")
            << "usr/bin"
            << "../lib/x86_64-linux-gnu/velk-diagnostics" << false
            << "usr/lib/x86_64-linux-gnu/velk-diagnostics/libvelk_devices.so";
        QTest::newRow("installed, program two folders down")
            << "opt/velk/libexec/bin"
            << "../../lib64/velk-diagnostics" << false
            << "opt/velk/lib64/velk-diagnostics/libvelk_devices.so";
        // build-other starts with the same letters as build but is a different folder, so the
        // build tree is matched by folder, not by text prefix.
        QTest::newRow("another build tree")
            << "build-other/bin"
            << "../lib/velk-diagnostics" << false << "build-other/lib/velk-diagnostics/libvelk_devices.so";
    }

    void modulesComeFromTheBuildTreeOnlyForItsOwnPrograms() {
        QFETCH(QString, program);
        QFETCH(QString, moduleFolder);
        QFETCH(bool, inBuildTree);
        QFETCH(QString, installed);
        QTemporaryDir root;
        const QDir dir(root.path());
        // build/bin is always made, so the build folder exists even in rows whose program lies
        // elsewhere.
        QVERIFY(dir.mkpath(program) && dir.mkpath(QStringLiteral("build/bin")));
        const QString build = dir.filePath(QStringLiteral("build"));
        const QString module = dir.filePath(QStringLiteral("build/src/platform/libvelk_devices.so"));
        // A program inside the build tree tries the built module first and the installed path
        // second; other programs get only the installed path.
        QStringList expected{dir.filePath(installed)};
        if (inBuildTree)
            expected.prepend(module);
        QCOMPARE(velk::moduleCandidates(module, build, dir.filePath(program), moduleFolder), expected);
    }

    // A module file cut short (a partial copy, a full disk during an update) is refused before the
    // loader maps it, which would fault on its missing pages; so is a file that is no library.
    void incompleteModulesAreRefusedBeforeLoading_data() {
        QTest::addColumn<QString>("cut");
        QTest::addColumn<QString>("problem");
        // cut says how the copy is damaged: a byte count, half, all but the last byte, or
        // replacement by text. problem is a fragment the message must contain.
        QTest::newRow("empty") << "0"
                               << "is not a shared library of this machine";
        QTest::newRow("its ELF header only") << "64"
                                             << "is cut short (64 bytes of ";
        QTest::newRow("half") << "half"
                              << "is cut short (";
        QTest::newRow("all but its last byte") << "last"
                                               << "is cut short (";
        QTest::newRow("a text file") << "text"
                                     << "is not a shared library of this machine";
    }

    void incompleteModulesAreRefusedBeforeLoading() {
        QFETCH(QString, cut);
        QFETCH(QString, problem);
        // The whole module must show no problem, so any problem found later comes from the cut.
        QFile whole(QStringLiteral(VELK_TEXT_ENGINE_MODULE));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        QByteArray bytes = whole.readAll();
        QCOMPARE(velk::moduleFileProblem(whole.fileName()), QString());
        if (cut == QLatin1String("half"))
            bytes.truncate(bytes.size() / 2);
        else if (cut == QLatin1String("last"))
            bytes.chop(1);
        else if (cut == QLatin1String("text"))
            bytes = QByteArrayLiteral("not a library\n");
        else
            bytes.truncate(cut.toInt());

        QTemporaryDir dir;
        // The copy keeps the module's file name; only its folder changes.
        QFile copy(dir.filePath(QFileInfo(whole.fileName()).fileName()));
        QVERIFY(copy.open(QIODevice::WriteOnly) && copy.write(bytes) == bytes.size());
        copy.close();
        QVERIFY2(velk::moduleFileProblem(copy.fileName()).contains(problem),
                 qPrintable(velk::moduleFileProblem(copy.fileName())));
        QString error;
        // resolveModuleEntry refuses the copy too. Its error starts with the file name and a
        // space, and it carries the same problem text.
        QVERIFY(!velk::resolveModuleEntry(copy.fileName(), "velkMakeTextEngine", &error));
        QVERIFY2(error.startsWith(copy.fileName() + u' ') && error.contains(problem), qPrintable(error));
    }

    void fakeClockRunsSleepsInVirtualTimeAndOrder() {
        velk::FakeClock clock(0);
        QStringList log;
        // Both coroutines start at once. a wakes at 400, 2400 and 4400 and b at 1200 and 1300, and
        // the log merges them by virtual time.
        auto a = sleeper(clock, log, "a", {400, 2000, 2000});
        auto b = sleeper(clock, log, "b", {1200, 100});
        QCoro::waitFor(a);
        QCoro::waitFor(b);
        QCOMPARE(log, (QStringList{"a@400", "b@1200", "b@1300", "a@2400", "a@4400"}));
        // 5700 is the sum of every requested sleep, 400 + 2000 + 2000 + 1200 + 100, not the 4400
        // that passed.
        QCOMPARE(clock.totalSleptMs(), 5700);
    }

    void fakeClockAdvancesByHandWhenAsked() {
        velk::FakeClock clock(0);
        clock.setAutoAdvance(false);
        QStringList log;
        auto a = sleeper(clock, log, "a", {500, 500});
        // With auto-advance off, a stays suspended in its first sleep.
        QCOMPARE(clock.waitingCount(), 1);
        // Advancing by 600 wakes a at its 500 deadline, and the log shows 500, not 600, so the
        // clock reads each deadline as it fires. The next sleep then ends at 1000, which the
        // further 400 reaches.
        clock.advance(600);
        QCOMPARE(log, QStringList{"a@500"});
        QCOMPARE(clock.nowMs(), 600);
        clock.advance(400);
        QCOMPARE(log, (QStringList{"a@500", "a@1000"}));
        QVERIFY(a.isReady());
    }

    void callAfterSkipsAGoneContext() {
        velk::FakeClock clock(0);
        clock.setAutoAdvance(false);
        int calls = 0;
        auto context = std::make_unique<QObject>();
        clock.callAfter(600ms, context.get(), [&] { ++calls; });
        clock.callAfter(600ms, &clock, [&] { calls += 10; });
        // Destroying the context before the time comes drops its call, while the call tied to the
        // clock still runs, so calls is 10, not 11.
        context.reset();
        clock.advance(600);
        QCOMPARE(calls, 10);
    }

    // A timed call ends with its context: once the context has gone, long before the call's time,
    // nothing of it is left waiting and what its action holds is let go.
    void aTimedCallEndsWithItsContext_data() { bothClocks(); }
    void aTimedCallEndsWithItsContext() {
        QFETCH(bool, system);
        ClockUnderTest c(system);
        auto held = std::make_shared<int>(0);
        const std::weak_ptr<int> watch = held;
        auto context = std::make_unique<QObject>();
        // After held.reset() only the lambda's copy keeps the int alive, so watch shows whether
        // the clock still holds the action.
        c.clock->callAfter(30s, context.get(), [held] { ++*held; });
        held.reset();
        QVERIFY(!watch.expired());
        // Destroying the context frees the action at once, 30 seconds before it was due, with
        // either clock.
        context.reset();
        QVERIFY(watch.expired());
        if (c.fake)
            QCOMPARE(c.fake->waitingCount(), 0);
    }

    // A timed call whose context stays runs, and then nothing of it is left.
    void aTimedCallRunsOnceAndEnds_data() { bothClocks(); }
    void aTimedCallRunsOnceAndEnds() {
        QFETCH(bool, system);
        ClockUnderTest c(system);
        auto held = std::make_shared<int>(0);
        const std::weak_ptr<int> watch = held;
        QObject context;
        c.clock->callAfter(1ms, &context, [held] { ++*held; });
        // The fake clock needs a manual step; the system clock fires through the event loop while
        // waitUntil waits.
        if (c.fake)
            c.fake->advance(1);
        QVERIFY(velk::test::waitUntil([&] { return *held == 1; }));
        held.reset();
        // watch expiring after this shows that the action is freed once the call has run.
        velk::test::flushDeletes();
        QVERIFY(watch.expired());
        QVERIFY(context.children().isEmpty());
        if (c.fake)
            QCOMPARE(c.fake->waitingCount(), 0);
    }

    void graphemesCountUserPerceivedCharacters_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("prefix2Length"); // UTF-16 length of the first two characters
        QTest::newRow("ASCII") << "abc" << 3 << 2;
        // The literal is split because a \x escape takes every hex digit that follows it, and "a"
        // is a hex digit; the same holds for "b" below.
        QTest::newRow("combining accent") << QString::fromUtf8("e\xcc\x81"
                                                               "a")
                                          << 2 << 3;
        QTest::newRow("emoji outside the BMP")
            << QString::fromUtf8("\xf0\x9f\x98\x80\xf0\x9f\x98\x80x") << 3 << 4;
        QTest::newRow("flag pair") << QString::fromUtf8("\xf0\x9f\x87\xae\xf0\x9f\x87\xb3"
                                                        "b")
                                   << 2 << 5;
        // A family joined with zero-width joiners (8 units), then a flag (4 units): two characters.
        QTest::newRow("flag after a ZWJ sequence")
            << QString::fromUtf8("\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7"
                                 "\xf0\x9f\x87\xae\xf0\x9f\x87\xb3"
                                 "b")
            << 3 << 12;
        QTest::newRow("empty") << "" << 0 << 0;
    }
    void graphemesCountUserPerceivedCharacters() {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(int, prefix2Length);
        QCOMPARE(velk::graphemeCount(text), count);
        // graphemePrefix counts whole characters, so a prefix of 2 spans prefix2Length UTF-16
        // units. Asking for more characters than exist gives the whole text, and asking for 0
        // gives an empty string.
        QCOMPARE(velk::graphemePrefix(text, 2), text.left(prefix2Length));
        QCOMPARE(velk::graphemePrefix(text, 100), text);
        QCOMPARE(velk::graphemePrefix(text, 0), QString());
    }
};

VELK_TEST_MAIN(TestPlatformCore)
#include "TestPlatformCore.moc"
