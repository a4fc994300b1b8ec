#include "platform/linux/biometrics/FprintdReply.h"
#include "support/TestMain.h"

#include <QDBusObjectPath>

namespace fp = velk::fprintd;

using velk::BiometryType;
using OptionalList = std::optional<QStringList>;
using Answers = QList<std::optional<QStringList>>;
Q_DECLARE_METATYPE(OptionalList)
Q_DECLARE_METATYPE(Answers)
Q_DECLARE_METATYPE(fp::BiometricReading)

namespace {

const QString reader0 = QStringLiteral("/net/reactivated/Fprint/Device/0");
const QString reader1 = QStringLiteral("/net/reactivated/Fprint/Device/1");

QDBusMessage managerCall() {
    return QDBusMessage::createMethodCall(fp::service, fp::managerPath, fp::managerInterface, "GetDevices");
}

QDBusMessage deviceCall() {
    return QDBusMessage::createMethodCall(fp::service, reader0, fp::deviceInterface, "ListEnrolledFingers");
}

QVariant objectPaths(const QStringList& paths) {
    QList<QDBusObjectPath> list;
    for (const QString& path : paths)
        list.append(QDBusObjectPath(path));
    return QVariant::fromValue(list);
}

} // namespace

class TestFprintdReply : public QObject {
    Q_OBJECT

private slots:
    void devices_data() {
        QTest::addColumn<QDBusMessage>("reply");
        QTest::addColumn<OptionalList>("devices");
        QTest::newRow("two readers") << managerCall().createReply(objectPaths({reader0, reader1}))
                                     << OptionalList(QStringList{reader0, reader1});
        QTest::newRow("no reader") << managerCall().createReply(objectPaths({}))
                                   << OptionalList(QStringList{});
        QTest::newRow("the null path is no reader")
            << managerCall().createReply(objectPaths({"/", reader1})) << OptionalList(QStringList{reader1});
        QTest::newRow("service not there")
            << managerCall().createErrorReply("org.freedesktop.DBus.Error.ServiceUnknown", "not provided")
            << OptionalList();
        QTest::newRow("no answer") << QDBusMessage() << OptionalList();
        QTest::newRow("another shape") << managerCall().createReply(QVariant(reader0)) << OptionalList();
    }
    void devices() {
        QFETCH(QDBusMessage, reply);
        QTEST(fp::devicesFromReply(reply), "devices");
    }

    void enrolledFingers_data() {
        QTest::addColumn<QDBusMessage>("reply");
        QTest::addColumn<OptionalList>("fingers");
        QTest::newRow("two fingers") << deviceCall().createReply(
                                            QVariant(QStringList{"right-index-finger", "left-thumb"}))
                                     << OptionalList(QStringList{"right-index-finger", "left-thumb"});
        QTest::newRow("none enrolled")
            << deviceCall().createErrorReply(fp::noEnrolledPrints, "No fingerprints enrolled")
            << OptionalList(QStringList{});
        QTest::newRow("permission refused")
            << deviceCall().createErrorReply("net.reactivated.Fprint.Error.PermissionDenied",
                                             "Not Authorized")
            << OptionalList();
        QTest::newRow("time-out") << deviceCall().createErrorReply("org.freedesktop.DBus.Error.NoReply",
                                                                   "Did not receive a reply")
                                  << OptionalList();
        QTest::newRow("another shape") << deviceCall().createReply(QVariant(3)) << OptionalList();
    }
    void enrolledFingers() {
        QFETCH(QDBusMessage, reply);
        QTEST(fp::enrolledFingersFromReply(reply), "fingers");
    }

    void reading_data() {
        QTest::addColumn<OptionalList>("devices");
        QTest::addColumn<Answers>("enrolled");
        QTest::addColumn<fp::BiometricReading>("reading");
        const fp::BiometricReading none{BiometryType::none, false};
        const fp::BiometricReading present{BiometryType::touchID, false};
        const fp::BiometricReading ready{BiometryType::touchID, true};
        QTest::newRow("no fprintd answer") << OptionalList() << Answers{} << none;
        QTest::newRow("no reader") << OptionalList(QStringList{}) << Answers{} << none;
        QTest::newRow("a reader without fingers")
            << OptionalList(QStringList{reader0}) << Answers{QStringList{}} << present;
        QTest::newRow("a reader that did not say")
            << OptionalList(QStringList{reader0}) << Answers{std::nullopt} << present;
        QTest::newRow("a reader with a finger")
            << OptionalList(QStringList{reader0}) << Answers{QStringList{"right-index-finger"}} << ready;
        QTest::newRow("the second reader has a finger")
            << OptionalList(QStringList{reader0, reader1}) << Answers{std::nullopt, QStringList{"left-thumb"}}
            << ready;
    }
    void reading() {
        QFETCH(OptionalList, devices);
        QFETCH(Answers, enrolled);
        QFETCH(fp::BiometricReading, reading);
        const fp::BiometricReading actual = fp::readingFrom(devices, enrolled);
        QCOMPARE(int(actual.type), int(reading.type));
        QCOMPARE(actual.canEvaluate, reading.canEvaluate);
    }
};

VELK_TEST_MAIN(TestFprintdReply)
#include "TestFprintdReply.moc"
