#include "platform/linux/LinuxAudioRoutePicker.h"
#include "support/PulseAudioTestServer.h"
#include "support/TestMain.h"
#include "support/Wait.h"

#include <algorithm>
#include <memory>

// The route picker against a sound server of the test's own, with two outputs.
class TestLinuxAudioRoutePicker : public QObject {
    Q_OBJECT

    std::unique_ptr<velk::test::PulseAudioTestServer> m_server;

    static bool offers(const velk::LinuxAudioRoutePicker& picker, const QString& id) {
        const auto routes = picker.routes();
        return std::any_of(routes.begin(), routes.end(), [&](const auto& route) { return route.id == id; });
    }

private slots:
    void initTestCase() {
        // Before the first use of Qt Multimedia, which reads PULSE_SERVER once.
        m_server = std::make_unique<velk::test::PulseAudioTestServer>();
        QVERIFY(m_server->isValid());
        QVERIFY(m_server->pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                 QStringLiteral("sink_name=velk_second")}));
    }

    void choosesAnOutputForTheAppOnly() {
        velk::LinuxAudioRoutePicker picker;
        QVERIFY(velk::test::waitUntil([&] { return offers(picker, QStringLiteral("velk_second")); }));
        QVERIFY(offers(picker, QString::fromLatin1(velk::test::PulseAudioTestServer::sinkName)));
        QCOMPARE(picker.chosen(), QString());
        QCOMPARE(picker.chosenDevice().id(), QByteArray(velk::test::PulseAudioTestServer::sinkName));

        picker.choose(QStringLiteral("no-such-sink"));
        QCOMPARE(picker.chosen(), QString());

        picker.choose(QStringLiteral("velk_second"));
        QCOMPARE(picker.chosen(), QStringLiteral("velk_second"));
        QCOMPARE(picker.chosenDevice().id(), QByteArray("velk_second"));
        // The system's default output stays where it was.
        const auto defaultSink = m_server->pactl({QStringLiteral("get-default-sink")});
        QVERIFY(defaultSink);
        QCOMPARE(defaultSink->trimmed(), QByteArray(velk::test::PulseAudioTestServer::sinkName));
    }
};

VELK_TEST_MAIN(TestLinuxAudioRoutePicker)
#include "TestLinuxAudioRoutePicker.moc"
