/*
 * Checks LinuxBrightness against a backlight tree built in a temporary directory and, where
 * needed, a mock logind on a private bus. Helpers write the sysfs-like files and read the level
 * back. They can make the level file read-only and drop root's permission override, so that a
 * write really fails. They also collect the SetBrightness calls logind receives. The tests cover
 * several paths: direct writes with immediate notification, rounding and clamping of fractions to
 * raw steps for any maximum, and falling back to logind when the file cannot be written. They also
 * cover logging a refusal once and polling the hardware level on a FakeClock only while a listener
 * is connected.
 */
#include "platform/linux/display/LinuxBrightness.h"
#include "support/DBusTestBus.h"
#include "support/FakeClock.h"
#include "support/TestMain.h"
#include "support/Wait.h"

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Relative path below each test root; its last part is the device name that logind receives in
// SetBrightness calls.
const QString device = QStringLiteral("sys/class/backlight/intel_backlight/");

// A backlight of `max` steps at `level`, below `root`.
void writeBacklight(const QString& root, qint64 max, qint64 level) {
    QVERIFY(QDir().mkpath(root + QLatin1Char('/') + device));
    const auto put = [&](const char* name, qint64 value) {
        QFile file(root + QLatin1Char('/') + device + QLatin1String(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::number(value) + '\n');
    };
    put("type", 0);
    put("max_brightness", max);
    put("brightness", level);
    // The requested and the hardware-reported level start equal; setActual later changes only the
    // reported one, which is the one polling reads.
    put("actual_brightness", level);
}

// The level file below `root` becomes read-only (for a user without root's override).
void makeReadOnly(const QString& root) {
    const QString file = root + QLatin1Char('/') + device + QStringLiteral("brightness");
    // Mode 0444 alone does not stop root, which is why the tests that rely on it also hold a
    // WithoutPermissionOverride.
    QVERIFY(::chmod(QFile::encodeName(file).constData(), 0444) == 0);
}

QString readLevel(const QString& root, const char* name = "brightness") {
    QFile file(root + QLatin1Char('/') + device + QLatin1String(name));
    // A missing or unreadable file gives an empty string, which fails a comparison with any level
    // instead of aborting.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

void setActual(const QString& root, qint64 level) {
    QFile file(root + QLatin1Char('/') + device + QStringLiteral("actual_brightness"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray::number(level) + '\n');
}

// A backlight whose maximum is `max` as written (any text), at level 1.
void writeMaximum(const QString& root, const QByteArray& max) {
    // Writes a complete backlight first so every other file exists, then overwrites only the
    // maximum with raw text that may be zero, negative or too large for any integer type.
    writeBacklight(root, 1, 1);
    QFile file(root + QLatin1Char('/') + device + QStringLiteral("max_brightness"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(max + '\n');
}

// logind on a private bus with one session whose SetBrightness runs `code` (python-dbusmock).
struct LogindSession {
    explicit LogindSession(velk::test::DBusTestBus& bus, const QString& code = {}) {
        // Any step that fails returns with `ready` still false; tests check `ready` before using
        // the session.
        logind = bus.startTemplate(QStringLiteral("logind"), QStringLiteral("org.freedesktop.login1"),
                                   QStringLiteral("/org/freedesktop/login1"));
        if (!logind)
            return;
        // The arguments are session id, seat, user id, user name and whether the session is
        // active; the reply carries the new session's object path.
        const QDBusMessage added = logind->call(
            QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.DBus.Mock"),
            QStringLiteral("AddSession"),
            {QStringLiteral("c1"), QStringLiteral("seat0"), quint32(1000), QStringLiteral("operator"), true});
        if (added.type() != QDBusMessage::ReplyMessage)
            return;
        path = added.arguments().value(0).toString();
        // SetBrightness takes two strings and an unsigned level, as backlightCalls shows, and
        // returns nothing; with an empty `code` the mock only records each call.
        ready = logind->addMethod(path, QStringLiteral("org.freedesktop.login1.Session"),
                                  {QStringLiteral("SetBrightness"), QStringLiteral("ssu"), QString(), code});
    }

    QList<QVariantList> calls() const { return logind->methodCalls(path, QStringLiteral("SetBrightness")); }
    // The calls once at least `count` have come (or what came in the time allowed).
    QList<QVariantList> awaitCalls(int count) const {
        QList<QVariantList> seen;
        // waitUntil's result is ignored on purpose: on timeout the calls seen so far are returned,
        // so the caller's QCOMPARE shows what did arrive.
        velk::test::waitUntil([&] {
            seen = calls();
            return seen.size() >= count;
        });
        return seen;
    }

    velk::test::DBusMock* logind = nullptr;
    QString path;
    bool ready = false;
};

// The arguments of SetBrightness calls for the test backlight at `levels`.
QList<QVariantList> backlightCalls(std::initializer_list<quint32> levels) {
    QList<QVariantList> calls;
    for (quint32 level : levels)
        calls.append({QStringLiteral("backlight"), QStringLiteral("intel_backlight"), level});
    return calls;
}

// Serves `connection` until the mock has answered everything sent on it before: a ping to the
// mock comes back after the answers to every earlier call.
bool answeredSoFar(QDBusConnection connection, const QString& service) {
    // Sent asynchronously, so this thread keeps serving the connection while it waits for the
    // ping.
    const QDBusPendingCall ping = connection.asyncCall(QDBusMessage::createMethodCall(
        service, QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")));
    if (!velk::test::waitUntil([&] { return ping.isFinished(); }))
        return false;
    // Delivers replies already queued on this thread, such as an error that LinuxBrightness logs,
    // before the caller checks.
    QCoreApplication::processEvents();
    return true;
}

// A bus connection that is not connected: nothing can be sent over it.
QDBusConnection noBus() {
    // Names a connection that was never opened, so every call on it fails at once.
    return QDBusConnection(QStringLiteral("velk-no-bus"));
}

// Lets a poller whose listeners have gone see that and end, so no sleep outlives the clock.
void stopPolling(velk::FakeClock& clock) {
    // Ten seconds is far more than one poll period, so a poller with no listener left wakes, ends
    // and no longer waits on the clock.
    clock.advance(10'000);
    QCOMPARE(clock.waitingCount(), 0);
}

// While it lives, this thread writes files as an ordinary user would: root's override of file
// permissions is dropped from the effective capabilities (and given back at the end).
class WithoutPermissionOverride {
public:
    WithoutPermissionOverride() {
        // With version 3 the kernel fills two data structs, one for each 32-bit half of the
        // capability sets; if reading them fails, the object changes nothing.
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        // CAP_DAC_OVERRIDE is below 32, so it lives in the first struct. Only the effective set
        // loses it, and the permitted set keeps it, so it can be given back.
        lowered[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        m_lowered = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~WithoutPermissionOverride() {
        // Only restores what was actually lowered.
        if (m_lowered)
            ::syscall(SYS_capset, &m_header, m_saved);
    }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_lowered = false;
};

} // namespace

class TestLinuxBrightness : public QObject {
    Q_OBJECT

private slots:
    void writesTheFileAndNoticesAtOnce() {
        QTemporaryDir root;
        writeBacklight(root.path(), 1000, 400);
        velk::FakeClock clock;
        velk::LinuxBrightness brightness(clock, root.path(), noBus());
        QVERIFY(brightness.isAvailable());
        // 400 of 1000 steps.
        QCOMPARE(brightness.brightness(), 0.4);

        {
            QSignalSpy changes(&brightness, &velk::Brightness::brightnessChanged);
            // 0.25 × 1000 = 250 is written, and it is reported at once without waiting for a poll.
            brightness.setBrightness(0.25);
            QCOMPARE(readLevel(root.path()), QStringLiteral("250"));
            QCOMPARE(changes.count(), 1);
            QCOMPARE(changes.at(0).at(0).toDouble(), 0.25);
        }
        // The spy is gone, so polling can end before the next write is made with no listener
        // attached.
        stopPolling(clock);

        brightness.setBrightness(1.0);
        QCOMPARE(readLevel(root.path()), QStringLiteral("1000"));
    }

    void neverWritesFullyDark() {
        QTemporaryDir root;
        writeBacklight(root.path(), 255, 128);
        velk::FakeClock clock;
        velk::LinuxBrightness brightness(clock, root.path(), noBus());
        // 0.0 and -0.5 give 0 steps, and 0.001 × 255 = 0.255 rounds to 0 too; each is raised to 1.
        // Above 1, the value clamps to the maximum.
        for (double level : {0.0, 0.001, -0.5}) {
            brightness.setBrightness(level);
            QCOMPARE(readLevel(root.path()), QStringLiteral("1"));
        }
        brightness.setBrightness(7.0);
        QCOMPARE(readLevel(root.path()), QStringLiteral("255"));
    }

    void restoresTheRawLevelItFound() {
        // 37 of 937 steps does not survive a trip through 0..1 and back on every scale: the raw
        // value itself is written back.
        QTemporaryDir root;
        writeBacklight(root.path(), 937, 37);
        velk::FakeClock clock;
        velk::LinuxBrightness brightness(clock, root.path(), noBus());
        const std::optional<velk::Brightness::Snapshot> found = brightness.snapshot();
        QVERIFY(found);
        QCOMPARE(found->raw, 37);
        // 0.9 × 937 = 843.3, rounded to 843.
        brightness.setBrightness(0.9);
        QCOMPARE(readLevel(root.path()), QStringLiteral("843"));
        // restore writes found->raw back as it is, not a level recomputed from a fraction.
        brightness.restore(*found);
        QCOMPARE(readLevel(root.path()), QStringLiteral("37"));
    }

    void aFileItMayNotWriteStaysUntouched() {
        QTemporaryDir root;
        writeBacklight(root.path(), 100, 60);
        makeReadOnly(root.path());
        // Created before the write, so the read-only mode holds even when the tests run as root.
        WithoutPermissionOverride asUser;
        velk::FakeClock clock;
        velk::LinuxBrightness brightness(clock, root.path(), noBus());
        {
            QSignalSpy changes(&brightness, &velk::Brightness::brightnessChanged);
            brightness.setBrightness(0.2);
            QCOMPARE(readLevel(root.path()), QStringLiteral("60"));
            // The write would go to logind, but there is no bus: it went nowhere and is not told.
            QCOMPARE(changes.count(), 0);
            // The reported level stays at the 60 of 100 still in the file.
            QCOMPARE(brightness.brightness(), 0.6);
        }
        stopPolling(clock);
    }

    void aFileItMayNotWriteGoesThroughLogind() {
        velk::test::DBusTestBus bus;
        QVERIFY(bus.isValid());
        LogindSession logind(bus);
        QVERIFY(logind.ready);
        const QString session = logind.path;

        QTemporaryDir root;
        writeBacklight(root.path(), 255, 200);
        makeReadOnly(root.path());
        WithoutPermissionOverride asUser;
        velk::FakeClock clock;
        // The session path tells LinuxBrightness which logind session to call when the file
        // refuses.
        velk::LinuxBrightness brightness(clock, root.path(), bus.connection(), session);
        const std::optional<velk::Brightness::Snapshot> found = brightness.snapshot();
        QVERIFY(found);
        // 0.5 × 255 = 127.5 rounds up to 128, 0.0 is raised to 1, and restore sends the raw 200 it
        // found.
        brightness.setBrightness(0.5);
        brightness.setBrightness(0.0);
        brightness.restore(*found);

        QCOMPARE(logind.awaitCalls(3), backlightCalls({128, 1, 200}));
        // The mock only records calls, so the read-only file keeps its level.
        QCOMPARE(readLevel(root.path()), QStringLiteral("200"));
    }

    void levelsHoldForEveryMaximum_data() {
        QTest::addColumn<QByteArray>("max");
        QTest::addColumn<double>("level");
        QTest::addColumn<QString>("written"); // empty: no backlight
        const auto row = [](const char* name, const char* max, double level, const char* written) {
            QTest::newRow(name) << QByteArray(max) << level << QString::fromLatin1(written);
        };
        row("no steps", "0", 1.0, "");
        row("negative", "-5", 1.0, "");
        row("one step, full", "1", 1.0, "1");
        row("one step, dark", "1", 0.0, "1");
        // 0.5 × 2 = 1 step exactly.
        row("two steps, half", "2", 0.5, "1");
        row("two steps, full", "2", 1.0, "2");
        row("beyond float precision, full", "16777217", 1.0, "16777217");
        // 0.5 × 16777217 = 8388608.5, which rounds up to 8388609; a float could not even hold this
        // maximum exactly.
        row("beyond float precision, half", "16777217", 0.5, "8388609");
        row("largest int, full", "2147483647", 1.0, "2147483647");
        // 0.1 × 2147483647 = 214748364.7, which gives 214748365.
        row("largest int, a tenth", "2147483647", 0.1, "214748365");
        row("past int, full", "2147483648", 1.0, "2147483648");
        row("largest 32-bit, full", "4294967295", 1.0, "4294967295");
        // 0.5 × 4294967295 = 2147483647.5, which rounds up to 2147483648, one past the largest
        // int.
        row("largest 32-bit, half", "4294967295", 0.5, "2147483648");
        // 0.9999999999 × 4294967295 ≈ 4294967294.57, which rounds to the full 4294967295.
        row("largest 32-bit, just below full", "4294967295", 0.9999999999, "4294967295");
        row("largest 32-bit, dark", "4294967295", 0.0, "1");
        // Maxima past 32 bits count as no backlight, as do zero and negative ones.
        row("past 32 bits", "4294967296", 1.0, "");
        row("largest 64-bit", "9223372036854775807", 1.0, "");
        row("past 64 bits", "18446744073709551616", 1.0, "");
    }

    void levelsHoldForEveryMaximum() {
        QFETCH(QByteArray, max);
        QFETCH(double, level);
        QFETCH(QString, written);
        QTemporaryDir root;
        writeMaximum(root.path(), max);
        velk::FakeClock clock;
        velk::LinuxBrightness brightness(clock, root.path(), noBus());
        // An empty expected value means the maximum was refused and the backlight is unavailable.
        QCOMPARE(brightness.isAvailable(), !written.isEmpty());
        if (written.isEmpty())
            return;
        brightness.setBrightness(level);
        QCOMPARE(readLevel(root.path()), written);
        const double shown = *brightness.brightness();
        // The reported fraction must stay within 0..1 for every accepted maximum.
        QVERIFY2(shown >= 0 && shown <= 1, qPrintable(QString::number(shown)));
        // It must also equal the written level over the maximum, within 1e-12.
        QVERIFY(qAbs(shown - written.toDouble() / max.toDouble()) < 1e-12);
    }

    void aFileItCannotOpenGoesThroughLogind_data() {
        QTest::addColumn<QString>("kind");
        // Read-only for this user: aFileItMayNotWriteGoesThroughLogind.
        QTest::newRow("a directory in its place") << "directory";
        QTest::newRow("missing") << "missing";
    }

    void aFileItCannotOpenGoesThroughLogind() {
        QFETCH(QString, kind);
        velk::test::DBusTestBus bus;
        QVERIFY(bus.isValid());
        LogindSession session(bus);
        QVERIFY(session.ready);

        QTemporaryDir root;
        writeBacklight(root.path(), 255, 200);
        const QString file = root.path() + QLatin1Char('/') + device + QStringLiteral("brightness");
        // Removing the level file, and for the directory row putting a directory in its place,
        // makes opening it for writing fail.
        QVERIFY(QFile::remove(file));
        if (kind == QLatin1String("directory"))
            QVERIFY(QDir().mkdir(file));
        velk::FakeClock clock;
        velk::LinuxBrightness brightness(clock, root.path(), bus.connection(), session.path);
        // The device still counts as available without a usable level file.
        QVERIFY(brightness.isAvailable());
        {
            QSignalSpy changes(&brightness, &velk::Brightness::brightnessChanged);
            brightness.setBrightness(0.5);
            brightness.setBrightness(1.0);

            // 0.5 × 255 gives 128 and 1.0 gives 255. Unlike the case without a bus, each level
            // sent to logind is reported as a change.
            QCOMPARE(session.awaitCalls(2), backlightCalls({128, 255}));
            QCOMPARE(changes.count(), 2);
            QCOMPARE(changes.at(1).at(0).toDouble(), 1.0);
        }
        stopPolling(clock);
    }

    void aLevelTheDriverRefusesIsNotTold() {
        // The file opens but takes no level (here a device that is always full).
        QTemporaryDir root;
        writeBacklight(root.path(), 100, 60);
        const QString file = root.path() + QLatin1Char('/') + device + QStringLiteral("brightness");
        QVERIFY(QFile::remove(file));
        // The link opens fine, but writes to /dev/full fail, so it is the write itself that is
        // refused.
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), file));
        velk::FakeClock clock;
        velk::LinuxBrightness brightness(clock, root.path(), noBus());
        QVERIFY(brightness.isAvailable());
        {
            QSignalSpy changes(&brightness, &velk::Brightness::brightnessChanged);
            // 0.2 × 100 = 20; the expected warning names that level.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused the level 20")));
            brightness.setBrightness(0.2);
            QCOMPARE(changes.count(), 0);
        }
        stopPolling(clock);
    }

    void aRefusalOfLogindIsLoggedOnce() {
        velk::test::DBusTestBus bus;
        QVERIFY(bus.isValid());
        LogindSession session(bus, QStringLiteral("raise dbus.exceptions.DBusException('Not in control', "
                                                  "name='org.freedesktop.login1.NotInControl')"));
        QVERIFY(session.ready);
        QTemporaryDir root;
        writeBacklight(root.path(), 255, 200);
        makeReadOnly(root.path());
        WithoutPermissionOverride asUser;
        velk::FakeClock clock;
        QDBusConnection connection = bus.connection();
        velk::LinuxBrightness brightness(clock, root.path(), connection, session.path);

        const QRegularExpression refused(QStringLiteral("logind did not set the backlight intel_backlight: "
                                                        "Not in control"));
        // ignoreMessage absorbs exactly one matching warning, and failOnWarning fails the test on
        // any further one, so three refusals must log just once.
        QTest::ignoreMessage(QtWarningMsg, refused);
        QTest::failOnWarning(refused);
        brightness.setBrightness(0.5);
        brightness.setBrightness(0.1);
        brightness.setBrightness(0.9);
        // 0.5, 0.1 and 0.9 of 255 are 127.5, 25.5 and 229.5, which round up to 128, 26 and 230.
        QCOMPARE(session.awaitCalls(3), backlightCalls({128, 26, 230}));
        // Waits until the mock's error replies have been received and handled here, so a second
        // warning would surface before the test ends.
        QVERIFY(answeredSoFar(connection, QStringLiteral("org.freedesktop.login1")));
        // logind refused and the file is read-only, so the level is unchanged.
        QCOMPARE(readLevel(root.path()), QStringLiteral("200"));
    }

    void withoutABacklightReadsAndWritesNothing() {
        QTemporaryDir root;
        QVERIFY(QDir().mkpath(root.path() + QStringLiteral("/sys/class/backlight")));
        velk::FakeClock clock;
        velk::LinuxBrightness brightness(clock, root.path(), noBus());
        QSignalSpy changes(&brightness, &velk::Brightness::brightnessChanged);
        QVERIFY(!brightness.isAvailable());
        QCOMPARE(brightness.brightness(), std::nullopt);
        QVERIFY(!brightness.snapshot());
        brightness.setBrightness(0.5);
        // The snapshot carries a raw 50, which must not be written anywhere.
        brightness.restore({0.5, 50});
        QCOMPARE(changes.count(), 0);
        // No file may have been created below the empty backlight directory.
        QCOMPARE(QDir(root.path() + QStringLiteral("/sys/class/backlight"))
                     .entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList());
        // No poll is waiting even though a spy listens, since there is no device to poll.
        QCOMPARE(clock.waitingCount(), 0);
    }

    void pollsTheHardwareLevelOnlyWhileSomeoneListens() {
        QTemporaryDir root;
        writeBacklight(root.path(), 100, 50);
        velk::FakeClock clock;
        // Time moves only through advance, so the poll period can be checked to the millisecond.
        clock.setAutoAdvance(false);
        velk::LinuxBrightness brightness(clock, root.path(), noBus());
        // Nothing polls until someone listens.
        QCOMPARE(clock.waitingCount(), 0);

        QList<double> seen;
        auto connection = QObject::connect(&brightness, &velk::Brightness::brightnessChanged,
                                           [&](double level) { seen.append(level); });
        // The first poll, at 500 ms, finds the 50 already known and reports nothing.
        clock.advance(500);
        QCOMPARE(seen, QList<double>());
        setActual(root.path(), 80);
        clock.advance(499);
        QCOMPARE(seen, QList<double>());
        // The next poll comes at 1000 ms and sees the hardware's 80 of 100.
        clock.advance(1);
        QCOMPARE(seen, QList<double>{0.8});
        // The level is unchanged, so there is nothing new to report.
        clock.advance(500);
        QCOMPARE(seen, QList<double>{0.8});

        QObject::disconnect(connection);
        setActual(root.path(), 30);
        // Without a listener the poller wakes, finds no one and ends without reporting the new 30.
        clock.advance(500);
        QCOMPARE(seen, QList<double>{0.8});
        QCOMPARE(clock.waitingCount(), 0);
    }
};

VELK_TEST_MAIN(TestLinuxBrightness)
#include "TestLinuxBrightness.moc"
