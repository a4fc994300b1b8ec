/*
 * Runs the Bluetooth audio card against a private PulseAudio server. initTestCase starts the
 * server and one PulseConnection that every row shares. Each row loads a null sink named velk_bt
 * with the protocol under test and waits until both PulseAudio and Qt Multimedia list it. It then
 * puts a Linux route picker and session built on that connection into the fake platform, plays the
 * tone and reads the route label. Finally it unloads the sink so the next row can load it again.
 */
#include "connectivity/BluetoothAudioCard.h"
#include "platform/AudioRoutePicker.h"
#include "platform/AudioSession.h"
#include "platform/Platform.h"
#include "platform/linux/audio/LinuxAudioRoutePicker.h"
#include "platform/linux/audio/LinuxAudioSession.h"
#include "platform/linux/audio/PulseConnection.h"
#include "results/ResultStore.h"
#include "support/PulseAudioTestServer.h"
#include "support/SwapIn.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"
#include "support/Wait.h"
#include "ui/Label.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QObject>
#include <algorithm>

using velk::test::PulseAudioTestServer;
using velk::test::waitUntil;

// The Bluetooth-audio card on the Linux platform, end to end: a sink that PulseAudio describes as
// a Bluetooth device (a null sink with the properties a Bluetooth card gives its sinks) is offered
// by the picker, typed from what PulseAudio says of it, and a tone played on it marks test 72.
class TestBluetoothAudioLinux : public QObject {
    Q_OBJECT

    std::unique_ptr<PulseAudioTestServer> m_server;
    // Shared because the picker and the session made in each row both take it.
    std::shared_ptr<velk::PulseConnection> m_pulse;

private slots:
    void initTestCase() {
        m_server = std::make_unique<PulseAudioTestServer>();
        // No row can load a sink unless the server is running.
        QVERIFY(m_server->isValid());
        m_pulse = std::make_shared<velk::PulseConnection>();
    }

    void bluetoothSinkIsTypedAndMarksTheTest_data() {
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<QString>("type");
        // The protocol property goes in and the kind shown in the label comes out, so the typing
        // is judged on that property alone.
        QTest::newRow("le audio") << "bap_sink"
                                  << "Bluetooth LE";
        QTest::newRow("hands-free, as PipeWire spells it") << "headset-head-unit"
                                                           << "Bluetooth HFP";
        QTest::newRow("a2dp") << "a2dp_sink"
                              << "Bluetooth A2DP";
    }
    void bluetoothSinkIsTypedAndMarksTheTest() {
        QFETCH(QString, protocol);
        QFETCH(QString, type);
        // The output of pactl is the index of the loaded module, kept so the module can be
        // unloaded at the end; an empty optional means loading failed.
        const std::optional<QByteArray> module = m_server->pactl(
            {QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
             QStringLiteral("sink_name=velk_bt"),
             QStringLiteral("sink_properties='device.description=Earbuds device.bus=bluetooth "
                            "bluetooth.protocol=") +
                 protocol + QLatin1Char('\'')});
        QVERIFY(module);
        // Waits until PulseAudio's state and Qt's output list both know the sink, so that the
        // picker and the card can find it.
        QVERIFY(waitUntil([&] {
            const auto devices = QMediaDevices::audioOutputs();
            return m_pulse->state().sink(QStringLiteral("velk_bt")) &&
                   std::any_of(devices.begin(), devices.end(),
                               [](const QAudioDevice& device) { return device.id() == "velk_bt"; });
        }));

        velk::TestEnvironment t;
        velk::Platform& platform = t.fake.platform();
        auto picker = std::make_unique<velk::LinuxAudioRoutePicker>(m_pulse);
        // Kept before the unique_ptr is moved away, because the session needs the picker and the
        // test calls it directly.
        velk::LinuxAudioRoutePicker& linuxPicker = *picker;
        const velk::test::SwapIn<velk::AudioRoutePicker> routes(platform.routePicker, std::move(picker));
        const velk::test::SwapIn<velk::AudioSession> audio(
            platform.audio, std::make_unique<velk::LinuxAudioSession>(m_pulse, &linuxPicker));

        const QList<velk::AudioRoutePicker::Route> offered = linuxPicker.routes();
        QVERIFY(offered.contains(
            velk::AudioRoutePicker::Route{QStringLiteral("velk_bt"), QStringLiteral("Earbuds")}));
        // Choosing the sink makes it the route the tone plays on.
        linuxPicker.choose(QStringLiteral("velk_bt"));

        velk::BluetoothAudioCard card(t.env, *velk::catalogueTest(72));
        card.show();
        card.playTone();
        // The name comes from device.description, and the kind in brackets from
        // bluetooth.protocol.
        QCOMPARE(card.routeLabel()->text(),
                 QStringLiteral("Output now: Earbuds (") + type + QLatin1Char(')'));
        QVERIFY(card.viaBT());
        QVERIFY(t.store.ran().contains(72));
        // trimmed drops the whitespace around the module index; the wait that follows lets the
        // next row load velk_bt afresh.
        QVERIFY(m_server->pactl({QStringLiteral("unload-module"), QString::fromLatin1(module->trimmed())}));
        QVERIFY(waitUntil([&] { return !m_pulse->state().sink(QStringLiteral("velk_bt")); }));
    }
};

VELK_TEST_MAIN(TestBluetoothAudioLinux)
#include "TestBluetoothAudioLinux.moc"
