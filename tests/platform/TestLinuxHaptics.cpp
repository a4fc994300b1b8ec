#include "platform/linux/sensors/LinuxHaptics.h"
#include "support/TestMain.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>

class TestLinuxHaptics : public QObject {
    Q_OBJECT

private slots:
    void noRumbleDeviceVibratesNothing();
};

void TestLinuxHaptics::noRumbleDeviceVibratesNothing() {
    // Neither a missing directory nor files that are no input devices give a motor.
    velk::LinuxHaptics missing(QStringLiteral("/nonexistent/input"));
    QVERIFY(!QCoro::waitFor(missing.hasMotor()));
    missing.vibrate();
    missing.heavyImpact();

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const char* name : {"event0", "event12", "mouse0"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    velk::LinuxHaptics haptics(dir.path());
    QVERIFY(!QCoro::waitFor(haptics.hasMotor()));
    haptics.vibrate();
    haptics.heavyImpact();
    // Nothing was written into the files taken for devices.
    QCOMPARE(QFile(dir.filePath(QStringLiteral("event0"))).size(), 0);
    QCOMPARE(QFile(dir.filePath(QStringLiteral("event12"))).size(), 0);
}

VELK_TEST_MAIN(TestLinuxHaptics)
#include "TestLinuxHaptics.moc"
