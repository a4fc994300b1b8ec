#include "platform/Graphemes.h"
#include "platform/ModuleEntry.h"
#include "support/FakeClock.h"
#include "support/TestMain.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QTemporaryDir>

using namespace std::chrono_literals;

namespace {

QCoro::Task<> sleeper(velk::Clock& clock, QStringList& log, QString name, QList<int> waits) {
    for (int ms : waits) {
        co_await clock.sleep(std::chrono::milliseconds(ms));
        log.append(name + QLatin1Char('@') + QString::number(clock.nowMs()));
    }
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
        QVERIFY(dir.mkpath(program) && dir.mkpath(QStringLiteral("build/bin")));
        const QString build = dir.filePath(QStringLiteral("build"));
        const QString module = dir.filePath(QStringLiteral("build/src/platform/libvelk_devices.so"));
        QStringList expected{dir.filePath(installed)};
        if (inBuildTree)
            expected.prepend(module);
        QCOMPARE(velk::moduleCandidates(module, build, dir.filePath(program), moduleFolder), expected);
    }

    void fakeClockRunsSleepsInVirtualTimeAndOrder() {
        velk::FakeClock clock(0);
        QStringList log;
        auto a = sleeper(clock, log, "a", {400, 2000, 2000});
        auto b = sleeper(clock, log, "b", {1200, 100});
        QCoro::waitFor(a);
        QCoro::waitFor(b);
        QCOMPARE(log, (QStringList{"a@400", "b@1200", "b@1300", "a@2400", "a@4400"}));
        QCOMPARE(clock.totalSleptMs(), 5700);
    }

    void fakeClockAdvancesByHandWhenAsked() {
        velk::FakeClock clock(0);
        clock.setAutoAdvance(false);
        QStringList log;
        auto a = sleeper(clock, log, "a", {500, 500});
        QCOMPARE(clock.waitingCount(), 1);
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
        context.reset();
        clock.advance(600);
        QCOMPARE(calls, 10);
    }

    void graphemesCountUserPerceivedCharacters_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("prefix2Length"); // UTF-16 length of the first two characters
        QTest::newRow("ASCII") << "abc" << 3 << 2;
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
        QCOMPARE(velk::graphemePrefix(text, 2), text.left(prefix2Length));
        QCOMPARE(velk::graphemePrefix(text, 100), text);
        QCOMPARE(velk::graphemePrefix(text, 0), QString());
    }
};

VELK_TEST_MAIN(TestPlatformCore)
#include "TestPlatformCore.moc"
