// How soon the sound meter hears, on each sound server (PulseAudio, then PipeWire's PulseAudio
// server): starts a private server whose default input hears a sine played in real time, then,
// round by round, times the meter's first level from its start and counts its levels in the first
// 0.8 s (the loudspeaker test's room window), beside the first data of `parec --latency-msec=20`
// on the same input in the same run. The levels of both are printed too, to show the meter still
// hears what parec hears. Each server is measured in a process of its own, as the app meets one
// server in its life. Run it by hand on the release build:
//
//     build/release/bench/audio-latency [ROUNDS]

#include "BenchStats.h"
#include "audio/SoundMeter.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "platform/linux/audio/LinuxAudioSession.h"
#include "platform/linux/audio/PulseConnection.h"
#include "platform/linux/storage/LinuxKeyValueStore.h"
#include "platform/linux/storage/LinuxStorage.h"
#include "platform/linux/system/LinuxClock.h"
#include "results/Environment.h"
#include "results/NetworkClient.h"
#include "results/ResultStore.h"
#include "support/PulseAudioTestServer.h"
#include "support/Wait.h"
#include "ui/FileDialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstring>
#include <utility>
#include <vector>

namespace {

using velk::test::PulseAudioTestServer;
using velk::test::waitUntil;

constexpr qint64 windowMs = 800;

struct Round {
    double firstMs = -1; // -1: nothing within the wait
    int levels = 0;      // within the first 0.8 s
    double level = velk::SoundMeter::silence;
};

double medianLevel(std::vector<double> levels) {
    return levels.empty() ? velk::SoundMeter::silence : velk::bench::median(std::move(levels));
}

// The meter as the speaker cards use it, from its start.
Round meterRound(const velk::Environment& env) {
    velk::SoundMeter meter(env);
    QElapsedTimer clock;
    Round round;
    QObject::connect(&meter, &velk::SoundMeter::liveDbChanged, [&] {
        if (round.firstMs < 0)
            round.firstMs = double(clock.nsecsElapsed()) / 1e6;
        if (clock.elapsed() < windowMs)
            ++round.levels;
    });
    clock.start();
    if (!meter.start(std::nullopt, true))
        return round;
    waitUntil([&] { return clock.elapsed() >= 2 * windowMs; });
    meter.stop();
    round.level = medianLevel(std::vector<double>(meter.samples().begin(), meter.samples().end()));
    return round;
}

// parec at 20 ms on the same input: its first data, and the level of its blocks.
Round parecRound() {
    QProcess parec;
    QByteArray data;
    QElapsedTimer clock;
    Round round;
    QObject::connect(&parec, &QProcess::readyReadStandardOutput, [&] {
        if (round.firstMs < 0)
            round.firstMs = double(clock.nsecsElapsed()) / 1e6;
        data += parec.readAllStandardOutput();
    });
    clock.start();
    parec.start(QStringLiteral("parec"),
                {QStringLiteral("--latency-msec=20"), QStringLiteral("--format=float32le"),
                 QStringLiteral("--channels=1"), QStringLiteral("--rate=44100")});
    waitUntil([&] { return clock.elapsed() >= 2 * windowMs; });
    parec.kill();
    parec.waitForFinished(3'000);

    std::vector<float> samples(std::size_t(data.size()) / sizeof(float));
    std::memcpy(samples.data(), data.constData(), samples.size() * sizeof(float));
    std::vector<double> levels;
    for (std::size_t at = 0; at + velk::SoundMeter::bufferFrames <= samples.size();
         at += velk::SoundMeter::bufferFrames)
        levels.push_back(velk::blockLevel(samples.data() + at, velk::SoundMeter::bufferFrames, 1));
    round.level = medianLevel(std::move(levels));
    return round;
}

// The rounds on one server, in this process.
int measure(PulseAudioTestServer::Kind kind, int rounds) {
    QTextStream out(stdout);
    const PulseAudioTestServer server(kind, PulseAudioTestServer::Input::sine);
    if (!server.isValid()) {
        out << PulseAudioTestServer::kindName(kind) << " did not start\n";
        return 1;
    }
    QTemporaryDir settings;
    velk::Platform platform;
    platform.clock = std::make_unique<velk::LinuxClock>();
    platform.settings =
        std::make_unique<velk::LinuxKeyValueStore>(settings.filePath(QStringLiteral("state.ini")));
    platform.storage = std::make_unique<velk::LinuxStorage>();
    auto pulse = std::make_shared<velk::PulseConnection>();
    platform.audio = std::make_unique<velk::LinuxAudioSession>(pulse);
    if (!waitUntil([&] {
            return pulse->state().source(QString::fromLatin1(PulseAudioTestServer::sineSourceName));
        })) {
        out << "the sound server did not answer\n";
        return 1;
    }
    velk::ResultStore store(platform);
    velk::NetworkClient network(velk::NetworkClient::shared().base());
    velk::QtFileDialogs dialogs;
    velk::AppRuns runs;
    const velk::Environment env{store, platform, network, dialogs, runs, {}};

    std::vector<double> meterFirst, parecFirst, meterLevels, meterDb, parecDb;
    out << "round  meter first level  levels in 0.8 s  meter dBFS   parec first data  parec dBFS\n";
    for (int i = 1; i <= rounds; ++i) {
        const Round meter = meterRound(env);
        const Round parec = parecRound();
        out << qSetFieldWidth(5) << i << qSetFieldWidth(0) << "  " << qSetFieldWidth(14)
            << velk::bench::number(meter.firstMs) << qSetFieldWidth(0) << " ms  " << qSetFieldWidth(15)
            << meter.levels << qSetFieldWidth(0) << "  " << qSetFieldWidth(10)
            << velk::bench::number(meter.level, 2) << qSetFieldWidth(0) << "   " << qSetFieldWidth(13)
            << velk::bench::number(parec.firstMs) << qSetFieldWidth(0) << " ms  " << qSetFieldWidth(10)
            << velk::bench::number(parec.level, 2) << qSetFieldWidth(0) << Qt::endl;
        meterFirst.push_back(meter.firstMs);
        parecFirst.push_back(parec.firstMs);
        meterLevels.push_back(meter.levels);
        meterDb.push_back(meter.level);
        parecDb.push_back(parec.level);
    }
    const double meterMs = velk::bench::median(meterFirst);
    const double parecMs = velk::bench::median(parecFirst);
    out << "\nmedian: meter's first level " << velk::bench::number(meterMs) << " ms (goal: at most 150), "
        << velk::bench::number(velk::bench::median(meterLevels), 0)
        << " levels in the first 0.8 s (goal: 15), " << velk::bench::number(velk::bench::median(meterDb), 2)
        << " dBFS against parec's " << velk::bench::number(velk::bench::median(parecDb), 2) << '\n';
    out << "first level: meter " << velk::bench::number(meterMs) << " ms / parec --latency-msec=20 "
        << velk::bench::number(parecMs)
        << " ms = " << velk::bench::number(parecMs > 0 ? meterMs / parecMs : 0, 2) << "x\n";
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const QString serverOption = QStringLiteral("--server=");
    const bool roundsGiven = !arguments.isEmpty() && !arguments.constLast().startsWith(serverOption);
    const int rounds = roundsGiven ? std::max(1, arguments.constLast().toInt()) : 5;
    if (!arguments.isEmpty() && arguments.constFirst().startsWith(serverOption)) {
        const bool pipeWire = arguments.constFirst().mid(serverOption.size()) == QStringLiteral("pipewire");
        return measure(
            pipeWire ? PulseAudioTestServer::Kind::pipeWire : PulseAudioTestServer::Kind::pulseAudio, rounds);
    }
    QTextStream out(stdout);
    int failed = 0;
    for (const auto& [kind, name] : {std::pair(PulseAudioTestServer::Kind::pulseAudio, "pulseaudio"),
                                     std::pair(PulseAudioTestServer::Kind::pipeWire, "pipewire")}) {
        out << (kind == PulseAudioTestServer::Kind::pipeWire ? "\n== " : "== ")
            << PulseAudioTestServer::kindName(kind) << " ==" << Qt::endl;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(app.applicationFilePath(),
                    {serverOption + QString::fromLatin1(name), QString::number(rounds)});
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            ++failed;
    }
    return failed == 0 ? 0 : 1;
}
