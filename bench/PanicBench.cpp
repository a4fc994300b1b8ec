// Panic analysis benchmark: generates report files, analyses them as the panic screen does (read,
// parse, diagnose) and compares the time with `grep -P -i -c`, run once per signature pattern of
// the shipped knowledge base over the same files. Two sets: a mix of light reports of every size,
// and many reports dense with findings (each names 100 daemons, 100 sensors and 8 more
// signatures). Goal: at most half of grep's time for each. Also times a few crafted worst cases on
// their own, each of which must stay well under a second, and says how much memory the reports of
// files with a huge version text keep.

#include "PanicReportFiles.h"
#include "panic/PanicAnalyzer.h"
#include "panic/PanicFile.h"
#include "panic/PanicImport.h"
#include "panic/PanicKB.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <limits>
#include <malloc.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int rounds = 5;
constexpr qint64 smallSize = 200 * 1024;
constexpr qint64 largeSize = velk::maxPanicFileSize;
constexpr qint64 nearMissSize = 1024 * 1024;
constexpr int denseCount = 1000;
constexpr double goal = 0.5; // of grep's time

QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

QString ms(double value) {
    return QString::number(value, 'f', 1) + QStringLiteral(" ms");
}

// Text that starts many signatures and completes none of them.
QByteArray nearMissText(qint64 size) {
    static const QByteArray misses[] = {
        "Missing sensor(s) mic1 ",
        "missing sensorz: prs0 ",
        "no successful checkin from SpringBoard ",
        "no successful checkins form x ",
        "i2c0 transfer ................................................ timeout ",
        "nand flash controller ok ......................................... timed out ",
        "nvme queue depth 4 ",
        "baseband ready ",
        "baseband ......................................... crash ",
        "wlan link up ",
        "wi-fi firmware loaded ",
        "bluetooth chip ready ",
        "display on ",
        "dcp ready ",
        "touch panel ready ",
        "multitouch ready ",
        "charger attached ",
        "battery 80% ",
        "gas gauge ok ",
        "pmu ok ",
        "aop ready ",
        "sensor hub ready ",
        "camera on ",
        "face id ok ",
        "audio codec ready ",
        "haptic ok ",
        "cache ok ",
        "dram ok ",
        "cpu 12 responded ",
        "btn_rs ",
        "button rese ",
        "forced reboot ",
        "kernel data abor ",
        "kernel instruction fetch abor ",
        "unexpected serro ",
        "sleep wake ok ",
        "apfs mounted ",
        "file system clean ",
        "thermal nominal ",
        "overtemp warning ",
        "element modified after fre ",
        "double fre ",
        "zone ok ",
        "tag check faul ",
        "zone map exhauste ",
        "zalloc ok ",
        "initproc exite ",
        "launchd exite ",
        "code signing ok ",
        "mobile file integrity ok ",
        "kernel stack overflo ",
        "stack guard pag ",
        "double faul ",
    };
    QByteArray text = "panic(cpu 0 caller 0xfffffff0): near-miss\n";
    for (qsizetype i = 0; text.size() < size; ++i) {
        text += misses[i % std::size(misses)];
        if (i % 7 == 6)
            text += '\n';
    }
    text.truncate(size);
    return text;
}

// Reads, parses and diagnoses the files as the panic screen does; returns the diagnosis kind.
QString analyse(const QStringList& paths) {
    QList<velk::PanicReport> reports;
    for (const QString& path : paths) {
        const velk::PanicFileRead file = velk::readPanicFile(path);
        if (!file.text)
            qFatal("cannot read %s", qPrintable(path));
        reports.append(velk::PanicAnalyzer::parse(QFileInfo(path).fileName(), *file.text));
    }
    return velk::PanicAnalyzer::diagnose(reports).kind;
}

double bestOf(const std::function<void()>& run) {
    double best = std::numeric_limits<double>::max();
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

QString ratio(double ours, double grep) {
    return QString::number(ours / grep, 'f', 3) + (ours <= goal * grep ? " (goal met)" : " (OVER the goal)");
}

void grepOnce(const QString& pattern, const QStringList& paths) {
    QProcess grep;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    grep.setProcessEnvironment(environment);
    grep.setStandardOutputFile(QProcess::nullDevice());
    grep.start(QStringLiteral("grep"), QStringList{"-P", "-i", "-c", "--", pattern} + paths);
    if (!grep.waitForFinished(-1) || grep.exitStatus() != QProcess::NormalExit || grep.exitCode() > 1)
        qFatal("grep failed on %s: %s", qPrintable(pattern), grep.readAllStandardError().constData());
}

// Bytes of heap in use, the large blocks the allocator maps on their own included.
double heapInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

// How much memory `count` imported reports of the file at `path` keep, in KiB.
double keptMemory(const QString& path, int count) {
    const double before = heapInUse();
    QList<velk::PanicReport> reports;
    for (int i = 0; i < count; ++i)
        if (std::optional<velk::PanicReport> report = velk::PanicImport::readReport(path))
            reports.append(std::move(*report));
    if (reports.size() != count)
        qFatal("cannot read %s", qPrintable(path));
    return std::max(0.0, heapInUse() - before) / 1024.0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const velk::PanicKB* kb = velk::PanicKB::shared();
    if (!kb)
        qFatal("the knowledge base did not load");

    // The files go to a fresh temporary directory, or to the directory given, where they are kept.
    QTemporaryDir temporary;
    if (!temporary.isValid())
        qFatal("no temporary directory");
    const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path());
    if (!dir.exists() && !QDir().mkpath(dir.path()))
        qFatal("cannot make %s", argv[1]);
    QRandomGenerator random(20240501);

    out() << "Generating reports in " << dir.path() << Qt::endl;
    QStringList small, large, nearMiss;
    for (int i = 0; i < 20; ++i)
        small.append(velk::bench::writeFile(
            dir, "panic-full-small-" + QString::number(i) + ".ips",
            velk::bench::reportFile(random, i, smallSize, "panicString", velk::bench::panicText(random, i))));
    for (int i = 0; i < 4; ++i) {
        // Two report the panic text as usual; two are forced-reset style, whose whole file is the panic text.
        const QByteArray key = i < 2 ? "panicString" : "string";
        large.append(
            velk::bench::writeFile(dir, "panic-full-large-" + QString::number(i) + ".ips",
                                   velk::bench::reportFile(random, 100 + i, largeSize, key,
                                                           velk::bench::panicText(random, 100 + i))));
    }
    nearMiss.append(velk::bench::writeFile(dir, "panic-full-near-miss.ips",
                                           velk::bench::panicHeaderLine(200) + nearMissText(nearMissSize)));
    const QStringList all = small + large + nearMiss;
    QStringList dense;
    for (int i = 0; i < denseCount; ++i)
        dense.append(velk::bench::writeFile(dir, "panic-full-dense-" + QString::number(i) + ".ips",
                                            velk::bench::craftedReportFile(random, i)));
    ::sync(); // no write-back of the new files while timing

    qint64 totalBytes = 0;
    for (const QString& path : all)
        totalBytes += QFileInfo(path).size();
    out() << "Files: 20 x 200 KiB, 4 x 16 MiB (2 matched on the whole file), 1 x 1 MiB near-miss; "
          << QString::number(totalBytes / 1048576.0, 'f', 1) << " MiB; " << kb->rows.size()
          << " signature rows; " << std::thread::hardware_concurrency() << " hardware threads" << Qt::endl;
    out() << "Diagnosis of all files: " << analyse(all) << Qt::endl;

    const double ourSmall = bestOf([&] { analyse(small); });
    const double ourLarge = bestOf([&] { analyse(large); });
    const double ourNearMiss = bestOf([&] { analyse(nearMiss); });
    const double ours = bestOf([&] { analyse(all); });
    out() << "velk:  200 KiB set " << ms(ourSmall) << ", 16 MiB set " << ms(ourLarge) << ", near-miss "
          << ms(ourNearMiss) << "; all files " << ms(ours) << " (best of " << rounds << ")" << Qt::endl;

    const auto grepAll = [&](const QStringList& paths) {
        return bestOf([&] {
            for (const velk::PanicKB::Row& row : kb->rows)
                grepOnce(row.regex, paths);
        });
    };
    const double grep = grepAll(all);
    out() << "grep:  " << kb->rows.size() << " runs of grep -P -i -c, all files " << ms(grep) << " (best of "
          << rounds << ")" << Qt::endl;

    out() << "Finding-dense set: " << denseCount << " x 46 KB, 118 findings each; diagnosis "
          << analyse(dense) << Qt::endl;
    const double ourDense = bestOf([&] { analyse(dense); });
    const double grepDense = grepAll(dense);
    out() << "velk:  finding-dense set " << ms(ourDense) << "; grep: " << ms(grepDense) << " (best of "
          << rounds << ")" << Qt::endl;

    // Crafted files, each analysed on its own: every one must stay well under a second.
    const QByteArray flood = [&] {
        QByteArray text = "panic(cpu 0 caller 0x0): flood\n";
        for (int i = 0; text.size() < largeSize - 400; ++i)
            text += "no successful checkins from d" + QByteArray::number(i) +
                    "\nMissing sensor(s): a b c d e f\n";
        return text;
    }();
    const QByteArray gaps = [&] {
        QByteArray text = "panic(cpu 0 caller 0x0): gaps\n";
        while (text.size() < largeSize - 400)
            text += "i2c nand battery charger display gpu aop camera zone ";
        return text;
    }();
    const QByteArray marks = [&] {
        // One letter with millions of combining accents: a single character to cut.
        QByteArray text = R"({"timestamp":"a)";
        while (text.size() < largeSize - 200)
            text += "\xcc\x81";
        return text + "\"}\n";
    }();
    const struct {
        const char* what;
        QString path;
    } crafted[] = {
        {"matches flood",
         velk::bench::writeFile(dir, "panic-flood.ips", velk::bench::panicHeaderLine(300) + flood)},
        {"near-miss gaps",
         velk::bench::writeFile(dir, "panic-gaps.ips", velk::bench::panicHeaderLine(301) + gaps)},
        {"one long character", velk::bench::writeFile(dir, "panic-marks.ips", marks)},
        {"near-miss 16 MiB",
         velk::bench::writeFile(dir, "panic-near-16.ips",
                                velk::bench::panicHeaderLine(302) + nearMissText(largeSize - 400))},
    };
    ::sync();
    double worst = 0;
    for (const auto& file : crafted) {
        const double time = bestOf([&] { analyse({file.path}); });
        worst = std::max(worst, time);
        out() << "crafted 16 MiB, " << file.what << ": " << ms(time) << Qt::endl;
    }
    out() << "Slowest crafted file: " << ms(worst) << (worst < 1000 ? " (under 1 s)" : " (OVER 1 s)")
          << Qt::endl;

    // A file whose version text fills it: only what a line shows of it may stay with the report.
    const QString hugeVersion = velk::bench::writeFile(
        dir, "panic-huge-version.ips",
        R"({"bug_type":"210","os_version":")" + QByteArray(largeSize - 200, 'o') +
            "\"}\n{\"product\":\"iPhone14,2\",\"panicString\":\"panic(cpu 0 caller 0x0): x\"}");
    for (const int count : {30, 60})
        out() << "Memory kept by " << count << " reports of a 16 MiB file that is all version text: "
              << QString::number(keptMemory(hugeVersion, count), 'f', 0) << " KiB" << Qt::endl;

    out() << "Panic analysis vs grep -P -i -c, ratio ours/grep: file mix " << ratio(ours, grep)
          << ", finding-dense " << ratio(ourDense, grepDense) << Qt::endl;
    return 0;
}
