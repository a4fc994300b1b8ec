/*
 * Checks the panic analyzer against a folder of real report files and against generated ordinary
 * logs. A table pairs each report file with the verdict kind and the distinct knowledge-base rows
 * it should produce. One test checks that the folder and the table list the same files. A
 * data-driven test parses each file and compares its panic flag, rows and diagnosed kind. Other
 * tests run every row of the shared knowledge base over the non-panic files and over generated
 * system, kernel and application logs, and expect no match. When the folder is absent, the tests
 * that need it skip locally and fail under CI.
 */
#include "panic/PanicAnalyzer.h"
#include "panic/PanicFile.h"
#include "panic/PanicKB.h"
#include "support/TestMain.h"

#include <QDir>
#include <QRandomGenerator>
#include <QSet>

namespace {

// What the shipped knowledge base makes of each report in the shared folder of public reports,
// from what is known of each report's cause. A use-after-free or exploit set off on purpose is
// software or undetermined, never hardware; a file that is no kernel panic gives no verdict.
struct ExpectedReport {
    // Name inside the reports folder; it must equal a folder entry exactly, since
    // everyReportFileIsInTheTable compares the two as sets of strings.
    const char* file;
    // The kind diagnose must return. "none" also means parse must report isPanic false, and it
    // selects the files used by noRowFiresOnFilesThatAreNoPanic.
    const char* kind;
    QStringList rows; // the distinct rows that fire on it, in knowledge-base order
};

// A function-local static, so the table is built once on first use and shared by every test and
// data function that reads it.
const QList<ExpectedReport>& expectedReports() {
    static const QList<ExpectedReport> table = {
        {"sample-01.ips", "software", {"memory_corruption"}},
        {"sample-02.ips", "software", {"tag_check"}},
        // A restart forced with the buttons; its text holds "panic(cpu", so it is read as a panic.
        {"sample-03.ips", "undetermined", {"forced_reset"}},
        {"sample-04.ips", "none", {}},
        {"sample-05.ips", "none", {}},
        {"sample-06.ips", "none", {}},
        {"dev-01.ips", "undetermined", {"secure_enclave"}},
        // Its dump counts an I2C controller error, but the panic is the always-on processor's.
        {"dev-02.ips", "undetermined", {"sensor_hub"}},
        {"dev-03.ips", "undetermined", {"data_abort"}},
        {"dev-04.ips", "software", {"tag_check"}},
        {"dev-05.ips", "undetermined", {"hardware_watchdog"}},
        {"dev-06.ips", "software", {"watchdog_daemon"}},
        {"dev-07.ips", "software", {"watchdog_daemon"}},
        {"dev-08.ips", "software", {"system_files"}},
        {"dev-09.ips", "software", {"system_files"}},
        {"dev-10.ips", "software", {"system_files"}},
        {"dev-11.ips", "software", {"page_tables"}},
        {"dev-12.ips", "software", {"page_tables"}},
        {"dev-13.ips", "software", {"page_tables"}},
        {"dev-14.ips", "software", {"memory_corruption"}},
        {"dev-15.ips", "undetermined", {"instruction_abort"}},
        {"dev-16.ips", "software", {"driver_interface"}},
        {"dev-17.ips", "undetermined", {"data_abort"}},
        {"dev-18.ips", "undetermined", {"unexpected_exception"}},
        {"dev-19.ips", "software", {"watchdog_daemon"}},
        {"dev-20.ips", "undetermined", {"system_controller"}},
        {"dev-21.ips", "undetermined", {"secure_enclave"}},
        {"dev-22.ips", "undetermined", {"secure_enclave"}},
        // An emulated storage controller that reports a fatal error; no cause is known.
        {"dev-23.ips", "hardware", {"storage_chip"}},
        {"dev-24.ips", "undetermined", {"missing_driver"}},
        {"dev-25.ips", "undetermined", {"memory_lockdown"}},
        {"dev-26.ips", "software", {"system_files"}},
    };
    return table;
}

// Every helper and the folder check below derive the path from this one function, so moving the
// folder means changing only this line.
QString reportsDirectory() {
    return velk::test::sharedDataDirectory() + QStringLiteral("/panic-reports");
}

// The report folder is needed: without it a test is skipped on a developer's machine and fails on CI.
#define REQUIRE_REPORTS_DIRECTORY()                                                                          \
    do {                                                                                                     \
        if (!QDir(reportsDirectory()).exists()) {                                                            \
            const QByteArray message = "panic report folder not found: " + reportsDirectory().toUtf8();      \
            if (qEnvironmentVariableIsSet("CI"))                                                             \
                QFAIL(message.constData());                                                                  \
            QSKIP(message.constData());                                                                      \
        }                                                                                                    \
    } while (false)

// Yields an empty string when readPanicFile returns no text, so callers treat isEmpty as "cannot
// read" rather than parsing nothing.
QString readReport(const QString& file) {
    const velk::PanicFileRead read = velk::readPanicFile(reportsDirectory() + u'/' + file);
    return read.text.value_or(QString());
}

// Keeps the first occurrence of each row id in findings order, so a row that fires twice counts
// once: findings A, B, A give {A, B}. The table lists rows in knowledge-base order, so the
// comparison also depends on findings coming out in that order.
QStringList distinctRows(const velk::PanicReport& report) {
    QStringList rows;
    for (const velk::PanicFinding& finding : report.findings)
        if (!rows.contains(finding.rowId))
            rows.append(finding.rowId);
    return rows;
}

// The rows of the shipped knowledge base that match somewhere in `text`, each with its first match.
QStringList firingRows(const QString& text) {
    // Each entry reads "id on "matched text"", so a failing QCOMPARE shows which words set the row
    // off; an empty list is the passing result.
    QStringList rows;
    for (const velk::PanicKB::Row& row : velk::PanicKB::shared()->rows) {
        // Runs each row's expression over the whole text on its own, without the analyzer's
        // parsing, so a match anywhere in the file counts.
        const QRegularExpressionMatch match = row.expression.match(text);
        if (match.hasMatch())
            rows.append(row.id + QStringLiteral(" on \"") + match.captured(0) + u'"');
    }
    return rows;
}

// About `size` characters of ordinary log lines of one kind, made of the templates with their
// numbers varied. Nothing in them reports a fault of the phone's parts.
QString ordinaryLog(const QStringList& templates, qsizetype size, quint32 seed) {
    // A fixed seed makes every run produce the same log, so a failing row can be reproduced from
    // the same text.
    QRandomGenerator random(seed);
    QString text;
    // The extra 256 leaves room for the last line, which may push the text past size.
    text.reserve(size + 256);
    int second = 0;
    // Stops after the first line that brings the length to at least size, so the result is size
    // plus at most one line.
    while (text.size() < size) {
        // bounded(n) returns 0 to n-1, a valid index; templates must not be empty.
        QString line = templates[random.bounded(int(templates.size()))];
        // %T becomes minutes and seconds from the running counter, zero-padded to two digits;
        // second 125 gives "Dec 16 09:02:05", and the minutes wrap after 59.
        line.replace(QStringLiteral("%T"), QStringLiteral("Dec 16 09:%1:%2")
                                               .arg((second / 60) % 60, 2, 10, QChar(u'0'))
                                               .arg(second % 60, 2, 10, QChar(u'0')));
        // bounded(1, 40000) returns 1 to 39999. replace changes every %N in the line, so all of
        // them get the same number.
        line.replace(QStringLiteral("%N"), QString::number(random.bounded(1, 40000)));
        // A random 32-bit value in lowercase hex, with no leading zeros.
        line.replace(QStringLiteral("%X"), QString::number(random.generate(), 16));
        text += line + u'\n';
        // Advances 0, 1 or 2 seconds per line, so neighbouring lines can share a timestamp.
        second += random.bounded(3);
    }
    return text;
}

// System log templates that use words a loosely written row could catch (watchdog, battery low,
// failed, SMART, thermal, sleep) in harmless contexts; any row that fires on them fails the test.
const QStringList syslogLines = {
    "%T host systemd[1]: Started Session %N of User operator.",
    "%T host systemd[1]: Starting Daily apt upgrade and clean activities...",
    "%T host systemd[1]: logrotate.service: Deactivated successfully.",
    "%T host CRON[%N]: (root) CMD (command -v debian-sa1 > /dev/null && debian-sa1 1 1)",
    "%T host sshd[%N]: Accepted publickey for operator from 192.168.1.%N port %N ssh2",
    "%T host sshd[%N]: pam_unix(sshd:session): session opened for user operator(uid=1000)",
    "%T host NetworkManager[%N]: <info>  [%N.4513] device (wlan0): state change: config -> ip-config",
    "%T host NetworkManager[%N]: <info>  [%N.1022] dhcp4 (wlan0): state changed new lease, address=10.0.0.%N",
    "%T host wpa_supplicant[%N]: wlan0: CTRL-EVENT-CONNECTED - Connection to 3c:84:6a:%N completed",
    "%T host wpa_supplicant[%N]: wlan0: WPA: Group rekeying completed with 3c:84:6a:%N [GTK=CCMP]",
    "%T host upowerd[%N]: battery BAT0 is now charging, %N minutes to full",
    "%T host gsd-power[%N]: display idle timeout set to 300 seconds",
    "%T host gsd-power[%N]: battery low warning dismissed by the user",
    "%T host gnome-shell[%N]: Display configuration changed: 1 monitor, 2560x1440@60",
    "%T host bluetoothd[%N]: Endpoint registered: sender=:1.%N path=/MediaEndpoint/A2DPSink/sbc",
    "%T host bluetoothd[%N]: Bluetooth daemon 5.66 started; firmware loaded",
    "%T host pulseaudio[%N]: Failed to load module \"module-x11-publish\" (argument: \"\"): initialization "
    "failed.",
    "%T host dbus-daemon[%N]: [session uid=1000 pid=%N] Successfully activated service "
    "'org.freedesktop.Tracker3'",
    "%T host systemd-timesyncd[%N]: Initial clock synchronization to Wed 2026-12-16 09:00:%N UTC.",
    "%T host thermald[%N]: sensor id 3 temperature 47000 below the first trip point",
    "%T host smartd[%N]: Device: /dev/nvme0, SMART Health Status: OK",
    "%T host smartd[%N]: Device: /dev/sda [SAT], no SMART errors logged, temperature 34 Celsius",
    "%T host cupsd[%N]: REQUEST localhost - - \"POST / HTTP/1.1\" 200 %N Create-Printer-Subscriptions "
    "successful-ok",
    "%T host polkitd[%N]: Registered Authentication Agent for unix-session:%N",
    "%T host ModemManager[%N]: <info>  modem #0 state changed (registered -> connected)",
    "%T host watchdog[%N]: ping interval 10 s, last keep-alive %N ms ago",
    "%T host systemd-sleep[%N]: Entering sleep state 'suspend'...",
    "%T host systemd-logind[%N]: Lid opened.",
    "%T host gnome-shell[%N]: JS ERROR: TypeError: this._monitor is null",
    "%T host sudo[%N]: operator : TTY=pts/0 ; PWD=/home/operator ; USER=root ; COMMAND=/usr/bin/apt update",
};

// Kernel log templates naming i2c, nvme, the NMI watchdog, a CPU going offline, suspend and
// firmware loading, all in ordinary boot and power messages.
const QStringList kernelLines = {
    "[%N.%N] usb 1-2: new high-speed USB device number %N using xhci_hcd",
    "[%N.%N] usb 1-2: Product: USB2.0 Hub",
    "[%N.%N] i2c_hid_acpi i2c-ELAN0001:00: supply vdd not found, using dummy regulator",
    "[%N.%N] i2c i2c-%N: Successfully instantiated SPD at 0x50",
    "[%N.%N] input: ELAN0001:00 04F3:3140 Touchpad as "
    "/devices/pci0000:00/0000:00:15.0/i2c_designware.0/input",
    "[%N.%N] nvme nvme0: 8/0/0 default/read/poll queues",
    "[%N.%N] nvme0n1: p1 p2 p3",
    "[%N.%N] EXT4-fs (nvme0n1p2): mounted filesystem with ordered data mode. Quota mode: none.",
    "[%N.%N] ACPI: battery: Slot [BAT0] (battery present)",
    "[%N.%N] ACPI: AC: AC Adapter [AC] (on-line)",
    "[%N.%N] thermal LNXTHERM:00: registered as thermal_zone%N",
    "[%N.%N] Memory: 16250012K/16648684K available (14336K kernel code, 2340K rwdata)",
    "[%N.%N] On node 0, zone DMA32: 1024 pages in unavailable ranges",
    "[%N.%N] Built 1 zonelists, mobility grouping on.  Total pages: %N",
    "[%N.%N] smpboot: Allowing 8 CPUs, 0 hotplug CPUs",
    "[%N.%N] smpboot: CPU 3 is now offline",
    "[%N.%N] NMI watchdog: Enabled. Permanently consumes one hw-PMU counter.",
    "[%N.%N] iwlwifi 0000:00:14.3: loaded firmware version 72.daa05125.0 so-a0-gf-a0-72.ucode op_mode iwlmvm",
    "[%N.%N] Bluetooth: hci0: Firmware revision 0.1 build 19 week 44 2021",
    "[%N.%N] wlan0: authenticated; associate with 3c:84:6a:%N (try 1/3)",
    "[%N.%N] snd_hda_intel 0000:00:1f.3: bound 0000:00:02.0 (ops i915_audio_component_bind_ops)",
    "[%N.%N] i915 0000:00:02.0: [drm] Finished loading DMC firmware i915/adlp_dmc.bin (v2.16)",
    "[%N.%N] uvcvideo: Found UVC 1.00 device Integrated Camera (04f2:b6ea)",
    "[%N.%N] audit: type=1400 audit(%N.%N:%N): apparmor=\"STATUS\" operation=\"profile_load\"",
    "[%N.%N] EDAC MC0: Giving out device to module igen6_edac controller Intel_client_SoC",
    "[%N.%N] PM: suspend entry (deep)",
    "[%N.%N] PM: suspend exit",
    "[%N.%N] Freezing user space processes completed (elapsed 0.001 seconds)",
    "[%N.%N] random: crng init done",
    "[%N.%N] Spectre V2 : Mitigation: Enhanced / Automatic IBRS",
    "[%N.%N] zswap: loaded using pool lzo/zbud",
    "[%N.%N] mce: CPU0: Thermal monitoring enabled (TM1)",
    "[%N.%N] x86/fpu: Supporting XSAVE feature 0x001: 'x87 floating point registers'",
    "[%N.%N] ACPI: button: Power Button [PWRF]",
};

// Application log templates with errors, exceptions, retries and hardware words such as camera,
// touch panel, storage and thermal, none of them a kernel fault.
const QStringList appLines = {
    "2026-12-16T09:00:00.%NZ INFO  http GET /api/v1/devices/%N 200 in %N ms",
    "2026-12-16T09:00:00.%NZ INFO  http POST /api/v1/checkins 201 in %N ms",
    "2026-12-16T09:00:00.%NZ DEBUG cache hit ratio 0.93 for zone eu-west-1",
    "2026-12-16T09:00:00.%NZ WARN  camera preview dropped %N frames at 30 fps",
    "2026-12-16T09:00:00.%NZ INFO  display brightness set to %N percent",
    "2026-12-16T09:00:00.%NZ INFO  battery level %N, charging over USB",
    "2026-12-16T09:00:00.%NZ DEBUG touch panel calibration loaded from /etc/touch.conf",
    "2026-12-16T09:00:00.%NZ INFO  storage free space %N MB on /data",
    "2026-12-16T09:00:00.%NZ WARN  retrying upload of report %X after a network error (attempt 2 of 5)",
    "2026-12-16T09:00:00.%NZ INFO  session %X closed by the client",
    "2026-12-16T09:00:00.%NZ DEBUG worker pool: %N tasks queued, 8 threads busy",
    "2026-12-16T09:00:00.%NZ INFO  scheduler: next sync at 09:%N, heartbeat ok",
    "2026-12-16T09:00:00.%NZ ERROR payment gateway answered 502, will retry in 30 s",
    "2026-12-16T09:00:00.%NZ INFO  user 0x%X logged in from the kiosk",
    "2026-12-16T09:00:00.%NZ DEBUG freed 12 cached elements from the thumbnail pool",
    "2026-12-16T09:00:00.%NZ INFO  audio output routed to the speaker at volume %N",
    "2026-12-16T09:00:00.%NZ INFO  Bluetooth headset paired, codec AAC",
    "2026-12-16T09:00:00.%NZ INFO  firmware update check: version 4.2.%N is current",
    "2026-12-16T09:00:00.%NZ ERROR uncaught exception in worker thread, request %X aborted",
    "2026-12-16T09:00:00.%NZ INFO  sleep/wake cycle completed in %N ms",
    "2026-12-16T09:00:00.%NZ INFO  thermal state nominal, fan at %N rpm",
    "2026-12-16T09:00:00.%NZ INFO  code signing of build %X verified",
};

} // namespace

// QtTest runs the private slots in declaration order, and each slot ending in _data fills the rows
// for the slot of the same name without the suffix.
class TestPanicReports : public QObject {
    Q_OBJECT

private slots:
    // Checks both directions, so a new file without a verdict and a table entry whose file is gone
    // both fail. SOURCES.md is the one non-report file allowed in the folder.
    void everyReportFileIsInTheTable() {
        REQUIRE_REPORTS_DIRECTORY();
        QSet<QString> inTable;
        for (const ExpectedReport& expected : expectedReports())
            inTable.insert(QString::fromLatin1(expected.file));
        QSet<QString> inFolder;
        // QDir::Files lists plain files only, so subfolders are neither required nor reported.
        for (const QString& file : QDir(reportsDirectory()).entryList(QDir::Files))
            if (file != QLatin1String("SOURCES.md"))
                inFolder.insert(file);
        for (const QString& file : inFolder)
            QVERIFY2(inTable.contains(file), qPrintable("no expected verdict for " + file));
        for (const QString& file : inTable)
            QVERIFY2(inFolder.contains(file), qPrintable("not in the folder: " + file));
    }

    // One row per table entry, named after its file, so a failure names the report.
    void reportReachesItsVerdict_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("rows");
        for (const ExpectedReport& expected : expectedReports())
            QTest::newRow(expected.file)
                << QString::fromLatin1(expected.file) << QString::fromLatin1(expected.kind) << expected.rows;
    }
    void reportReachesItsVerdict() {
        REQUIRE_REPORTS_DIRECTORY();
        QFETCH(QString, file);
        QFETCH(QString, kind);
        QFETCH(QStringList, rows);
        const QString text = readReport(file);
        // Stops here on an unreadable or empty file, so a read failure is not reported as a wrong
        // verdict.
        QVERIFY2(!text.isEmpty(), qPrintable("cannot read " + file));
        const velk::PanicReport report = velk::PanicAnalyzer::parse(file, text);
        // Every kind other than "none", "undetermined" included, expects parse to see a panic.
        QCOMPARE(report.isPanic, kind != QLatin1String("none"));
        // QStringList equality compares order as well as content.
        QCOMPARE(distinctRows(report), rows);
        // diagnose takes a list of reports; a list of one makes the verdict depend on this file
        // alone.
        QCOMPARE(velk::PanicAnalyzer::diagnose({report}).kind, kind);
    }

    // Expects one finding whose detail keeps the full prefixed process name but appends the
    // description stored under the bare name. The analyzer must therefore strip the prefix for the
    // lookup and keep it in the text.
    void watchdogNamesTheDaemonBehindAVendorPrefix() {
        REQUIRE_REPORTS_DIRECTORY();
        const velk::PanicReport report = velk::PanicAnalyzer::parse("dev-06.ips", readReport("dev-06.ips"));
        QCOMPARE(report.findings.size(), 1);
        QCOMPARE(report.findings.first().detail,
                 "com.apple.backboardd: " + velk::PanicKB::shared()->daemons.value("backboardd"));
    }

    // Only files whose expected kind is "none" become rows.
    void noRowFiresOnFilesThatAreNoPanic_data() {
        QTest::addColumn<QString>("file");
        for (const ExpectedReport& expected : expectedReports())
            if (QLatin1String(expected.kind) == QLatin1String("none"))
                QTest::newRow(expected.file) << QString::fromLatin1(expected.file);
    }
    // Uses firingRows rather than parse, so each row's raw expression is tried on the whole file,
    // not only on what parse chooses to read.
    void noRowFiresOnFilesThatAreNoPanic() {
        REQUIRE_REPORTS_DIRECTORY();
        QFETCH(QString, file);
        const QString text = readReport(file);
        QVERIFY2(!text.isEmpty(), qPrintable("cannot read " + file));
        QCOMPARE(firingRows(text), QStringList());
    }

    // 400 KiB per kind and 600 KiB mixed, each with its own seed so the streams differ. These rows
    // are generated, so the reports folder is not needed.
    void noRowFiresOnOrdinaryLogs_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("system log") << ordinaryLog(syslogLines, 400 * 1024, 1);
        QTest::newRow("kernel log") << ordinaryLog(kernelLines, 400 * 1024, 2);
        QTest::newRow("app log") << ordinaryLog(appLines, 400 * 1024, 3);
        // The three template lists are concatenated, so each line is drawn from all templates with
        // equal weight.
        QTest::newRow("all three mixed") << ordinaryLog(syslogLines + kernelLines + appLines, 600 * 1024, 4);
    }
    void noRowFiresOnOrdinaryLogs() {
        QFETCH(QString, text);
        QCOMPARE(firingRows(text), QStringList());
    }
};

// The class is declared in this .cpp, so its moc output is included below for the Q_OBJECT slots
// to be registered.
VELK_TEST_MAIN(TestPanicReports)
#include "TestPanicReports.moc"
