/*
 * Checks, without a bus, the functions that turn fprintd's D-Bus replies into the app's biometric
 * state; replies are built locally from method-call messages. devicesFromReply reads the reader
 * paths, and enrolledFingersFromReply turns a reader's reply or error into fingers or a problem.
 * readingFrom and enrolledReader combine the per-reader answers into one reading and the reader to
 * use. callFailure and noReaderFailure turn errors into the text shown to the user, each check
 * being driven by a QTest data table.
 */
#include "platform/linux/biometrics/FprintdReply.h"
#include "support/TestMain.h"

#include <QDBusObjectPath>

namespace fp = velk::fprintd;

using velk::BiometricProblem;
using velk::BiometryType;
using OptionalList = std::optional<QStringList>;
using OptionalString = std::optional<QString>;
// Registered so these types can be QTest data columns and be compared by QTEST.
Q_DECLARE_METATYPE(OptionalList)
Q_DECLARE_METATYPE(OptionalString)
Q_DECLARE_METATYPE(fp::EnrolledAnswer)
Q_DECLARE_METATYPE(fp::ReadersAnswer)
Q_DECLARE_METATYPE(fp::BiometricReading)

namespace {

// Two reader object paths; only their text is compared.
const QString reader0 = QStringLiteral("/net/reactivated/Fprint/Device/0");
const QString reader1 = QStringLiteral("/net/reactivated/Fprint/Device/1");

// The method calls only serve to build replies through createReply and createErrorReply; they are
// never sent.
QDBusMessage managerCall() {
    return QDBusMessage::createMethodCall(fp::service, fp::managerPath, fp::managerInterface, "GetDevices");
}

QDBusMessage deviceCall() {
    return QDBusMessage::createMethodCall(fp::service, reader0, fp::deviceInterface, "ListEnrolledFingers");
}

// Wraps the paths as a list of QDBusObjectPath, the shape devicesFromReply accepts; a plain string
// reply is rejected in the "another shape" row.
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
        // The root path "/" in the list is skipped, so only reader1 remains.
        QTest::newRow("the null path is no reader")
            << managerCall().createReply(objectPaths({"/", reader1})) << OptionalList(QStringList{reader1});
        // An error reply, an empty message or another shape gives nullopt, which differs from the
        // empty list of the "no reader" row.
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

    // An error naming no enrolled prints means zero fingers rather than a failure; a refusal, a
    // time-out and a vanished service each map to their problem, and any other error or reply
    // shape leaves the fingers unknown with no problem.
    void enrolledFingers_data() {
        QTest::addColumn<QDBusMessage>("reply");
        QTest::addColumn<fp::EnrolledAnswer>("answer");
        const auto error = [](const QString& name) { return deviceCall().createErrorReply(name, "message"); };
        const auto unread = [](BiometricProblem problem) {
            return fp::EnrolledAnswer{std::nullopt, problem};
        };
        QTest::newRow("two fingers") << deviceCall().createReply(
                                            QVariant(QStringList{"right-index-finger", "left-thumb"}))
                                     << fp::EnrolledAnswer{QStringList{"right-index-finger", "left-thumb"}};
        QTest::newRow("none enrolled") << error(fp::noEnrolledPrints) << fp::EnrolledAnswer{QStringList{}};
        QTest::newRow("permission refused") << error("net.reactivated.Fprint.Error.PermissionDenied")
                                            << unread(BiometricProblem::accessRefused);
        QTest::newRow("time-out") << error("org.freedesktop.DBus.Error.NoReply")
                                  << unread(BiometricProblem::serviceNotAnswering);
        QTest::newRow("fprintd gone") << error("org.freedesktop.DBus.Error.ServiceUnknown")
                                      << unread(BiometricProblem::serviceNotAnswering);
        QTest::newRow("another error")
            << error("net.reactivated.Fprint.Error.Internal") << unread(BiometricProblem::none);
        QTest::newRow("another shape")
            << deviceCall().createReply(QVariant(3)) << unread(BiometricProblem::none);
    }
    void enrolledFingers() {
        QFETCH(QDBusMessage, reply);
        QTEST(fp::enrolledFingersFromReply(reply), "answer");
    }

    // Each ReadersAnswer gives a flag that is false only in the "no fprintd" row, the reader paths
    // (nullopt when unknown), and one enrolled answer per path in the same order.
    void reading_data() {
        QTest::addColumn<fp::ReadersAnswer>("answer");
        QTest::addColumn<fp::BiometricReading>("reading");
        QTest::addColumn<OptionalString>("reader");
        const fp::EnrolledAnswer noFingers{QStringList{}};
        const fp::EnrolledAnswer aFinger{QStringList{"right-index-finger"}};
        const fp::EnrolledAnswer refused{std::nullopt, BiometricProblem::accessRefused};
        const fp::EnrolledAnswer silent{std::nullopt, BiometricProblem::serviceNotAnswering};
        const fp::EnrolledAnswer failed{std::nullopt, BiometricProblem::none};
        // A reader exists but cannot be used: type touchID, not ready, with the problem that says
        // why.
        const auto present = [](BiometricProblem problem) {
            return fp::BiometricReading{BiometryType::touchID, false, problem};
        };
        const fp::BiometricReading ready{BiometryType::touchID, true};
        const QStringList one{reader0};
        const QStringList two{reader0, reader1};
        // Without fprintd nothing is reported; with fprintd but an unknown reader list the type is
        // none with serviceNotAnswering, while an empty list gives the default reading.
        QTest::newRow("no fprintd") << fp::ReadersAnswer{} << fp::BiometricReading{} << OptionalString();
        QTest::newRow("fprintd without an answer")
            << fp::ReadersAnswer{true, std::nullopt, {}}
            << fp::BiometricReading{BiometryType::none, false, BiometricProblem::serviceNotAnswering}
            << OptionalString();
        QTest::newRow("no reader") << fp::ReadersAnswer{true, QStringList{}, {}} << fp::BiometricReading{}
                                   << OptionalString();
        QTest::newRow("a reader without fingers") << fp::ReadersAnswer{true, one, {noFingers}}
                                                  << present(BiometricProblem::none) << OptionalString();
        // A reader whose fingers are unknown with no problem reads like one without fingers.
        QTest::newRow("a reader that failed to say")
            << fp::ReadersAnswer{true, one, {failed}} << present(BiometricProblem::none) << OptionalString();
        QTest::newRow("a reader with a finger")
            << fp::ReadersAnswer{true, one, {aFinger}} << ready << OptionalString(reader0);
        // Readers are tried in order and the first with an enrolled finger wins, so a refusal on
        // reader0 does not stop reader1 from being used.
        QTest::newRow("the second reader has a finger")
            << fp::ReadersAnswer{true, two, {refused, aFinger}} << ready << OptionalString(reader1);
        QTest::newRow("a silent reader")
            << fp::ReadersAnswer{true, one, {silent}} << present(BiometricProblem::serviceNotAnswering)
            << OptionalString();
        // With no finger on any reader, the refusal is reported over the earlier silence.
        QTest::newRow("a refusal before a silence")
            << fp::ReadersAnswer{true, two, {silent, refused}} << present(BiometricProblem::accessRefused)
            << OptionalString();
    }
    void reading() {
        QFETCH(fp::ReadersAnswer, answer);
        QTEST(fp::readingFrom(answer), "reading");
        QTEST(fp::enrolledReader(answer), "reader");
    }

    // Known errors map to fixed sentences, other errors pass fprintd's message through, and an
    // empty message falls back to a general sentence; in every row the authentication fails.
    void failures_data() {
        QTest::addColumn<QDBusMessage>("reply");
        QTest::addColumn<QString>("text");
        const auto error = [](const QString& name, const QString& message) {
            return deviceCall().createErrorReply(name, message);
        };
        QTest::newRow("no answer in time") << error("org.freedesktop.DBus.Error.NoReply", "no answer")
                                           << "The fingerprint service did not answer.";
        QTest::newRow("fprintd gone") << error("org.freedesktop.DBus.Error.ServiceUnknown", "not provided")
                                      << "The fingerprint service stopped.";
        QTest::newRow("polkit refused") << error("net.reactivated.Fprint.Error.PermissionDenied",
                                                 "Not Authorized: net.reactivated.fprint.device.verify")
                                        << "Access to the fingerprint reader was refused.";
        QTest::newRow("fprintd's own words")
            << error("net.reactivated.Fprint.Error.AlreadyInUse", "Device was already claimed")
            << "Device was already claimed";
        QTest::newRow("an error without words") << error("net.reactivated.Fprint.Error.Internal", "")
                                                << "The fingerprint reader could not be used.";
    }
    void failures() {
        QFETCH(QDBusMessage, reply);
        QFETCH(QString, text);
        QCOMPARE(fp::callFailure(reply), (velk::BiometricAuthentication{false, text}));
    }

    // noReaderFailure explains a not-ready reading by its problem; problem none stands for a
    // reader without an enrolled finger.
    void aFailedDetectionSaysWhy_data() {
        QTest::addColumn<BiometricProblem>("problem");
        QTest::addColumn<QString>("text");
        QTest::newRow("no enrolled reader")
            << BiometricProblem::none << "No fingerprint is enrolled on this reader.";
        QTest::newRow("no answer") << BiometricProblem::serviceNotAnswering
                                   << "The fingerprint service did not answer.";
        QTest::newRow("refused") << BiometricProblem::accessRefused
                                 << "Access to the fingerprint reader was refused.";
    }
    void aFailedDetectionSaysWhy() {
        QFETCH(BiometricProblem, problem);
        QFETCH(QString, text);
        QCOMPARE(fp::noReaderFailure({BiometryType::touchID, false, problem}),
                 (velk::BiometricAuthentication{false, text}));
    }
};

VELK_TEST_MAIN(TestFprintdReply)
#include "TestFprintdReply.moc"
