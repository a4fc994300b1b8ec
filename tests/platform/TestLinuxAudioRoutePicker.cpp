#include "platform/linux/LinuxAudioRoutePicker.h"
#include "platform/linux/LinuxAudioSession.h"
#include "platform/linux/PulseConnection.h"
#include "support/PulseAudioTestServer.h"
#include "support/TestMain.h"
#include "support/Wait.h"

#include <QAudioDevice>
#include <QMap>
#include <QMediaDevices>
#include <algorithm>
#include <memory>

// The route picker against a sound server of the test's own, with two outputs.
class TestLinuxAudioRoutePicker : public QObject {
    Q_OBJECT

    std::unique_ptr<velk::test::PulseAudioTestServer> m_server;
    std::shared_ptr<velk::PulseConnection> m_pulse;

    static bool offers(const velk::LinuxAudioRoutePicker& picker, const QString& id) {
        const auto routes = picker.routes();
        return std::any_of(routes.begin(), routes.end(), [&](const auto& route) { return route.id == id; });
    }

    // The sinks that hold a playing stream, by name.
    QList<QByteArray> sinksPlaying() {
        QMap<QByteArray, QByteArray> names; // index -> name
        const auto sinks =
            m_server->pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")});
        for (const QByteArray& line : sinks.value_or(QByteArray()).split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() > 1)
                names.insert(fields[0], fields[1]);
        }
        QList<QByteArray> playing;
        const auto inputs =
            m_server->pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
        for (const QByteArray& line : inputs.value_or(QByteArray()).split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() > 1)
                playing << names.value(fields[1]);
        }
        return playing;
    }

private slots:
    void initTestCase() {
        // Before the first use of Qt Multimedia, which reads PULSE_SERVER once.
        m_server = std::make_unique<velk::test::PulseAudioTestServer>();
        QVERIFY(m_server->isValid());
        QVERIFY(m_server->pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                 QStringLiteral("sink_name=velk_second"),
                                 QStringLiteral("sink_properties=device.description=Second")}));
        m_pulse = std::make_shared<velk::PulseConnection>();
    }

    void choosesAnOutputForTheAppOnly() {
        velk::LinuxAudioRoutePicker picker(m_pulse);
        QVERIFY(velk::test::waitUntil([&] { return offers(picker, QStringLiteral("velk_second")); }));
        QVERIFY(offers(picker, QString::fromLatin1(velk::test::PulseAudioTestServer::sinkName)));
        QCOMPARE(picker.chosen(), QString());

        picker.choose(QStringLiteral("no-such-sink"));
        QCOMPARE(picker.chosen(), QString());

        picker.choose(QStringLiteral("velk_second"));
        QCOMPARE(picker.chosen(), QStringLiteral("velk_second"));
        // The system's default output stays where it was.
        const auto defaultSink = m_server->pactl({QStringLiteral("get-default-sink")});
        QVERIFY(defaultSink);
        QCOMPARE(defaultSink->trimmed(), QByteArray(velk::test::PulseAudioTestServer::sinkName));
    }

    void theAppsSoundGoesToTheChosenOutput() {
        velk::LinuxAudioRoutePicker picker(m_pulse);
        velk::LinuxAudioSession session(m_pulse, &picker);
        QVERIFY(velk::test::waitUntil([&] {
            const auto devices = QMediaDevices::audioOutputs();
            return offers(picker, QStringLiteral("velk_second")) &&
                   std::any_of(devices.begin(), devices.end(),
                               [](const QAudioDevice& device) { return device.id() == "velk_second"; });
        }));
        QCOMPARE(session.currentOutputs().value(0).name, QStringLiteral("Null Output"));

        picker.choose(QStringLiteral("velk_second"));
        QCOMPARE(session.currentOutputs().size(), 1);
        QCOMPARE(session.currentOutputs().value(0).name, QStringLiteral("Second"));

        velk::StereoBuffer tone;
        tone.left.assign(44'100 * 5, 0.25f);
        tone.right = tone.left;
        auto playback = session.playTone(tone);
        QVERIFY(playback);
        QVERIFY(velk::test::waitUntil([&] { return sinksPlaying() == QList<QByteArray>{"velk_second"}; }));
        playback->stop();
    }
};

VELK_TEST_MAIN(TestLinuxAudioRoutePicker)
#include "TestLinuxAudioRoutePicker.moc"
