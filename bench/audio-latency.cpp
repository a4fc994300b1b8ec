// How soon the sound meter hears: starts a private PulseAudio server whose default input is a
// sine source that delivers in real time, then, round by round, times the meter's first level
// from its start and counts its levels in the first 0.8 s (the loudspeaker test's room window),
// beside the first data of `parec --latency-msec=20` on the same input in the same run. The
// levels of both are printed too, to show the meter still hears what parec hears. Run it by
// hand on the release build:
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

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;

    const PulseAudioTestServer server(PulseAudioTestServer::Input::sine);
    if (!server.isValid()) {
        out << "pulseaudio did not start\n";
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
