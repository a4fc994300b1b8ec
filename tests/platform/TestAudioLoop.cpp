#include "support/PulseAudioTestServer.h"
#include "support/TestMain.h"
#include "support/Wait.h"

#include <QAudioSink>
#include <QAudioSource>
#include <QBuffer>
#include <QMediaDevices>
#include <cmath>
#include <numbers>

namespace {

constexpr int sampleRate = 48'000;
constexpr double amplitude = 0.5;

QByteArray sine(double frequency, double seconds) {
    const int count = int(sampleRate * seconds);
    QByteArray data(count * qsizetype(sizeof(qint16)), Qt::Uninitialized);
    auto* samples = reinterpret_cast<qint16*>(data.data());
    for (int i = 0; i < count; ++i)
        samples[i] = qint16(
            std::lround(amplitude * 32767.0 * std::sin(2 * std::numbers::pi * frequency * i / sampleRate)));
    return data;
}

double decibels(double level) {
    return 20.0 * std::log10(level);
}

} // namespace

// The sound server of the tests: what a one-channel stream plays into its null sink comes back on
// the default input at the level it was played (PulseAudio) or 3 dB louder (PipeWire's mix).
class TestAudioLoop : public QObject {
    Q_OBJECT

    std::unique_ptr<velk::test::PulseAudioTestServer> m_server;

private slots:
    void initTestCase() {
        // Before the first use of Qt Multimedia, which reads PULSE_SERVER once.
        m_server = std::make_unique<velk::test::PulseAudioTestServer>();
        QVERIFY(m_server->isValid());
    }

    void toneComesBackOnTheMonitorAtItsLevel() {
        QAudioFormat format;
        format.setSampleRate(sampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        const QAudioDevice output = QMediaDevices::defaultAudioOutput();
        const QAudioDevice input = QMediaDevices::defaultAudioInput();
        QCOMPARE(output.id(), QByteArray(velk::test::PulseAudioTestServer::sinkName));
        QCOMPARE(input.id(), QByteArray(velk::test::PulseAudioTestServer::sourceName));

        QAudioSource source(input, format);
        QByteArray captured;
        QIODevice* capture = source.start();
        QVERIFY(capture);
        QObject::connect(capture, &QIODevice::readyRead, [&] { captured += capture->readAll(); });

        QByteArray tone = sine(1000, 1.5);
        QBuffer toneBuffer(&tone);
        QVERIFY(toneBuffer.open(QIODevice::ReadOnly));
        QAudioSink sink(output, format);
        sink.start(&toneBuffer);
        // Played out in real time: a bounded wait for the stream to run dry.
        QVERIFY(velk::test::waitUntil(
            [&] { return sink.state() == QAudio::IdleState || sink.state() == QAudio::StoppedState; },
            20'000));
        sink.stop();
        captured += capture->readAll();
        source.stop();

        const auto* samples = reinterpret_cast<const qint16*>(captured.constData());
        const qsizetype count = captured.size() / qsizetype(sizeof(qint16));
        // The loudest 100 ms window is where the tone came back whole.
        constexpr int window = sampleRate / 10;
        QVERIFY2(count > 3 * window, qPrintable(QString::number(count)));
        double peak = 0;
        double bestRms = 0;
        for (qsizetype start = 0; start + window <= count; start += window / 4) {
            double sum = 0;
            for (qsizetype i = start; i < start + window; ++i) {
                const double value = samples[i] / 32768.0;
                sum += value * value;
                peak = std::max(peak, std::abs(value));
            }
            bestRms = std::max(bestRms, std::sqrt(sum / window));
        }
        const double gain = m_server->monoMixGainDb();
        const double expectedRms = decibels(amplitude / std::sqrt(2.0)) + gain; // -9.03 dBFS + gain
        QVERIFY2(std::abs(decibels(bestRms) - expectedRms) < 1.0,
                 qPrintable(QString::number(decibels(bestRms))));
        QVERIFY2(std::abs(decibels(peak) - (decibels(amplitude) + gain)) < 1.0,
                 qPrintable(QString::number(peak)));
    }
};

VELK_TEST_MAIN(TestAudioLoop)
#include "TestAudioLoop.moc"
