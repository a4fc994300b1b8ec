// The storage check against fio writing the same 64 MiB in 1 MiB blocks with one fsync at the end,
// in the same directory, the two taking turns. Target: the check's MB/s within 0.85 to 1.15 of fio's.
//
//   bench_storage [DIRECTORY] [ROUNDS]    (default: the app's temporary directory, 7 rounds)

#include "BenchStats.h"
#include "auto/StorageChecks.h"
#include "platform/linux/storage/LinuxStorage.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTextStream>
#include <algorithm>
#include <optional>
#include <vector>

namespace {

QTextStream out(stdout);

// The check's own figure: the number before " MB/s" in its text.
std::optional<double> checkSpeed(const QString& directory) {
    const velk::StorageSpeedResult result = velk::storageSpeedTest(directory);
    if (!result.text.contains(QStringLiteral(" MB/s")))
        return std::nullopt;
    return result.text.section(QLatin1Char(' '), 0, 0).toDouble();
}

// fio's write bandwidth in MiB/s, the unit of the check's "MB/s" (64 chunks of 1 MiB per second).
std::optional<double> fioSpeed(const QString& directory) {
    QProcess fio;
    fio.start(QStringLiteral("fio"),
              {QStringLiteral("--name=velk-bench"),
               QStringLiteral("--filename=") + directory + QStringLiteral("/fio-bench.bin"),
               QStringLiteral("--rw=write"), QStringLiteral("--bs=1M"), QStringLiteral("--size=64M"),
               QStringLiteral("--ioengine=psync"), QStringLiteral("--end_fsync=1"),
               QStringLiteral("--unlink=1"), QStringLiteral("--output-format=json")});
    if (!fio.waitForFinished(120'000) || fio.exitStatus() != QProcess::NormalExit || fio.exitCode() != 0)
        return std::nullopt;
    const QJsonObject job = QJsonDocument::fromJson(fio.readAllStandardOutput())
                                .object()
                                .value(QStringLiteral("jobs"))
                                .toArray()
                                .first()
                                .toObject();
    const double bytesPerSecond =
        job.value(QStringLiteral("write")).toObject().value(QStringLiteral("bw_bytes")).toDouble();
    if (bytesPerSecond <= 0)
        return std::nullopt;
    return bytesPerSecond / (1 << 20);
}

} // namespace

using velk::bench::median;
using velk::bench::number;

int main(int argc, char* argv[]) {
    QCoreApplication::setApplicationName(QStringLiteral("velk-diagnostics"));
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const std::optional<QString> chosen =
        arguments.size() > 1 ? std::optional(arguments[1]) : velk::LinuxStorage().temporaryDirectory();
    if (!chosen) {
        out << "no private temporary directory\n";
        return 1;
    }
    const QString directory = *chosen;
    const int rounds = arguments.size() > 2 ? std::max(1, arguments[2].toInt()) : 7;

    out << "directory: " << directory << "\n";
    std::vector<double> check;
    std::vector<double> fio;
    for (int round = 0; round <= rounds; ++round) {
        const std::optional<double> ours = checkSpeed(directory);
        const std::optional<double> theirs = fioSpeed(directory);
        if (!ours || !theirs) {
            out << "round " << round << ": "
                << (ours ? "fio failed (is it installed?)" : "the check cannot write") << "\n";
            return 1;
        }
        // Round 0 warms both up and is not counted.
        out << "round " << round << (round == 0 ? " (warm-up)" : "") << ": check " << number(*ours)
            << " MB/s, fio " << number(*theirs) << " MiB/s\n";
        if (round > 0) {
            check.push_back(*ours);
            fio.push_back(*theirs);
        }
        out.flush();
    }
    const double ratio = median(check) / median(fio);
    out << "median: check " << number(median(check)) << " MB/s, fio " << number(median(fio)) << " MiB/s\n";
    out << "ratio check/fio: " << number(ratio, 3) << " (target 0.85 to 1.15)\n";
    return 0;
}
