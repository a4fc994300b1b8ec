// Time to the first painted window: the app (first-window-app, which starts as the app does)
// against a bare Qt Widgets window of the same size (this program with --bare), each started
// afresh as a process and timed from its start until it says its window was painted, taking turns
// in the same run. The app starts on fresh saved results. Goal: at most 1.4 times the bare window.
// The processor time each used until then is shown too: on a loaded machine the wall time varies
// with what else runs, the processor time much less.
//
//   xvfb-run -a build/release/bench/first-window [ROUNDS]    (default 15 rounds)

#include "BenchStats.h"
#include "FirstWindowReport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <vector>

namespace {

using velk::bench::median;
using velk::bench::number;

constexpr double goal = 1.4;

QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

// A plain window with a line of text: says "painted" after its first paint and ends.
class BareWindow : public QWidget {
public:
    BareWindow() {
        auto* column = new QVBoxLayout(this);
        column->addWidget(new QLabel(QStringLiteral("A bare Qt Widgets window")));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (m_painted)
            return;
        m_painted = true;
        QTimer::singleShot(0, &velk::bench::reportPainted);
    }

private:
    bool m_painted = false;
};

int bare(int argc, char* argv[]) {
    QApplication app(argc, argv);
    BareWindow window;
    window.resize(390, 844);
    window.show();
    return app.exec();
}

struct Start {
    double wallMs = -1; // from the start of the process until it says "painted"; negative: never
    double cpuMs = -1;  // the processor time it says it used until then
};

Start timeToPainted(const QString& program, const QStringList& arguments, const QString& home) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Fresh saved results for every start.
    QTemporaryDir fresh(home + QStringLiteral("/run-XXXXXX"));
    environment.insert(QStringLiteral("HOME"), fresh.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), fresh.path() + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), fresh.path() + QStringLiteral("/data"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    while (process.state() != QProcess::NotRunning || process.canReadLine()) {
        if (!process.canReadLine() && !process.waitForReadyRead(30'000))
            break;
        const QByteArray line = process.canReadLine() ? process.readLine().trimmed() : QByteArray();
        if (line.startsWith("painted")) {
            const double elapsed = timer.nsecsElapsed() / 1e6;
            process.waitForFinished(30'000);
            return {elapsed, line.mid(8).toDouble()};
        }
    }
    process.kill();
    process.waitForFinished();
    return {};
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc > 1 && QByteArray(argv[1]) == "--bare")
        return bare(argc, argv);

    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 15;
    const QString self = QCoreApplication::applicationFilePath();
    const QString appProgram =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("first-window-app"));
    QTemporaryDir home;

    // One start of each first, not counted: the file caches and the font cache warm up.
    timeToPainted(self, {QStringLiteral("--bare")}, home.path());
    timeToPainted(appProgram, {}, home.path());
    std::vector<double> bareTimes, appTimes, bareCpu, appCpu;
    for (int round = 0; round < rounds; ++round) {
        const Start bareStart = timeToPainted(self, {QStringLiteral("--bare")}, home.path());
        const Start appStart = timeToPainted(appProgram, {}, home.path());
        if (bareStart.wallMs < 0 || appStart.wallMs < 0) {
            out() << "A window was not painted (no display? run it under xvfb-run -a)" << Qt::endl;
            return 1;
        }
        bareTimes.push_back(bareStart.wallMs);
        appTimes.push_back(appStart.wallMs);
        bareCpu.push_back(bareStart.cpuMs);
        appCpu.push_back(appStart.cpuMs);
    }
    const double bareMedian = median(bareTimes);
    const double appMedian = median(appTimes);
    out() << "Bare Qt Widgets window, 390 x 844: " << number(bareMedian) << " ms to the first paint, "
          << number(median(bareCpu)) << " ms of processor time (medians of " << rounds << ")" << Qt::endl;
    out() << "The app's first window:             " << number(appMedian) << " ms to the first paint, "
          << number(median(appCpu)) << " ms of processor time (medians of " << rounds << ")" << Qt::endl;
    const double ratio = appMedian / bareMedian;
    out() << "First window " << number(appMedian) << " ms vs bare window " << number(bareMedian)
          << " ms: ratio app/bare = " << number(ratio, 2) << (ratio <= goal ? " (target met)" : " (OVER 1.4)")
          << Qt::endl;
    return 0;
}
