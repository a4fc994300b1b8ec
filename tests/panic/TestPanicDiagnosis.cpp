/*
 * Checks how PanicAnalyzer::diagnose turns a list of reports into a verdict kind, a headline and
 * numbered steps, and how findingLine and sensorLine print single entries. The reports and
 * findings are built by hand with the helpers below instead of being parsed, so each expected
 * string can be traced to a field set here. Every diagnosis uses one knowledge base with no rows,
 * sensors or daemons and a two-line procedure, except one case that passes none at all.
 */
#include "PanicTestKB.h"
#include "panic/PanicAnalyzer.h"
#include "support/TestMain.h"

namespace {

using velk::PanicAnalyzer::diagnose;

// Builds a finding whose confidence is always "high" and whose english text is the row id plus "
// explained", so a row id of "sep" reads "sep explained" in step two.
velk::PanicFinding finding(const QString& rowId, const QString& kind, const QString& area = QString(),
                           const QString& detail = QString(), const QString& action = QString()) {
    velk::PanicFinding f;
    f.id = velk::newPanicId();
    f.rowId = rowId;
    f.kind = kind;
    // An empty area falls back to the row id, e.g. "gpu" becomes "gpu area"; several expected
    // headlines and step two lines rely on this derived name.
    f.area = area.isEmpty() ? rowId + QStringLiteral(" area") : area;
    f.english = rowId + QStringLiteral(" explained");
    // Only a null action gets the default. Passing "" gives an empty but non-null string, which is
    // kept as is and shows up as an empty line among the step four actions.
    f.action = action.isNull() ? rowId + QStringLiteral(" action") : action;
    f.confidence = QStringLiteral("high");
    f.detail = detail;
    return f;
}

// Builds a kernel-panic report with fixed time, system version and model strings, so the step one
// listing lines are predictable; findings and sensor entries go in as given.
velk::PanicReport panic(const QString& name, const QList<velk::PanicFinding>& findings = {},
                        const QList<velk::PanicSensorEntry>& sensors = {}) {
    velk::PanicReport report;
    report.id = velk::newPanicId();
    report.name = name;
    report.when = QStringLiteral("2024-03-01 10:11:12.00 +00");
    report.os = QStringLiteral("iPhone OS 17.3");
    report.product = QStringLiteral("iPhone14,2");
    report.isPanic = true;
    report.findings = findings;
    report.sensors = sensors;
    return report;
}

// Builds a report with only an id and a name, leaving isPanic at its default, so diagnose counts
// the file as opened but not as a kernel panic.
velk::PanicReport notPanic(const QString& name) {
    velk::PanicReport report;
    report.id = velk::newPanicId();
    report.name = name;
    return report;
}

// Collects the step titles in order, so a whole step layout can be compared in one go.
QStringList titles(const velk::PanicDiagnosis& diagnosis) {
    QStringList texts;
    for (const auto& step : diagnosis.steps)
        texts.append(step.title);
    return texts;
}

// Built once on first use with empty rows, sensor and daemon tables and a procedure of "Restore."
// and "Reseat.", which step five is expected to copy unchanged.
const velk::PanicKB& procedureKB() {
    static const velk::PanicKB kb = panictest::kb(panictest::document({}, {}, {}, {"Restore.", "Reseat."}));
    return kb;
}

} // namespace

class TestPanicDiagnosis : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the kinds of the findings, the expected verdict kind and the headline.
    // Together they show the rule: any hardware finding wins and names only the hardware rows'
    // areas, all-software gives software, an either finding among non-hardware ones gives
    // undetermined, and no findings at all gives unknown.
    void verdictFollowsTheKinds_data() {
        QTest::addColumn<QStringList>("kinds"); // one finding per kind, each in a report of its own
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("headline");

        const QString software = QStringLiteral("SOFTWARE cause suspected: restore iOS first");
        const QString undetermined = QStringLiteral("UNDETERMINED: restore iOS, then judge if it returns");
        QTest::newRow("hardware") << QStringList{"hardware"} << "hardware"
                                  << "HARDWARE fault suspected: r0 area";
        QTest::newRow("software") << QStringList{"software"} << "software" << software;
        QTest::newRow("either") << QStringList{"either"} << "undetermined" << undetermined;
        QTest::newRow("software and either")
            << QStringList{"software", "either"} << "undetermined" << undetermined;
        // The software row r0 gives no part, so only the hardware row r1 reaches the headline,
        // under its default area name.
        QTest::newRow("software then hardware") << QStringList{"software", "hardware"} << "hardware"
                                                << "HARDWARE fault suspected: r1 area";
        // Kinds are compared with their case: "Hardware" is not taken as hardware, and the
        // unrecognised kind ends in undetermined instead of being ignored.
        QTest::newRow("Hardware with a capital") << QStringList{"Hardware"} << "undetermined" << undetermined;
        QTest::newRow("no findings")
            << QStringList{} << "unknown"
            << "Kernel panic with no known pattern: keep the file and compare after the next "
               "panic";
    }
    void verdictFollowsTheKinds() {
        QFETCH(QStringList, kinds);
        // The first report is a panic with no findings, followed by one report per kind with row
        // ids r0, r1 and so on.
        QList<velk::PanicReport> reports{panic("panic-full-0.ips")};
        for (qsizetype i = 0; i < kinds.size(); ++i)
            reports.append(panic("panic-full-" + QString::number(i + 1) + ".ips",
                                 {finding("r" + QString::number(i), kinds[i])}));
        const velk::PanicDiagnosis diagnosis = diagnose(reports, &procedureKB());
        QTEST(diagnosis.kind, "kind");
        QTEST(diagnosis.headline, "headline");
        // All five step titles appear whatever the verdict, even when no report has a finding.
        QCOMPARE(titles(diagnosis), (QStringList{"Step 1: What happened", "Step 2: What the report says",
                                                 "Step 3: Hardware or software?",
                                                 "Step 4: Part to check first", "Step 5: Repair procedure"}));
    }

    void noKernelPanicGivesTwoSteps_data() {
        QTest::addColumn<int>("files");
        QTest::newRow("two files") << 2;
        QTest::newRow("no file") << 0;
    }
    // Files of which none is a kernel panic, or no files at all, give two steps and kind "none";
    // the count in step one is the number of files passed, zero included.
    void noKernelPanicGivesTwoSteps() {
        QFETCH(int, files);
        QList<velk::PanicReport> reports;
        for (int i = 0; i < files; ++i)
            reports.append(notPanic("crash-" + QString::number(i) + ".ips"));
        const velk::PanicDiagnosis diagnosis = diagnose(reports, &procedureKB());
        QCOMPARE(diagnosis.kind, QStringLiteral("none"));
        QCOMPARE(diagnosis.headline, QStringLiteral("No kernel panic in the file(s) you opened"));
        QCOMPARE(diagnosis.steps.size(), 2);
        QCOMPARE(diagnosis.steps[0].title, QStringLiteral("Step 1: What was opened"));
        QCOMPARE(diagnosis.steps[0].lines,
                 QStringList{QString::number(files) + " file(s), none of them a kernel panic."});
        QCOMPARE(diagnosis.steps[1].title, QStringLiteral("Step 2: What to do"));
        QCOMPARE(diagnosis.steps[1].lines,
                 QStringList{
                     "Open the panic-full file itself (name starts with panic-full) from Analytics Data, or "
                     "read the phone on the PC."});
    }

    // One non-panic file and two panic reports, traced through every step. Report a holds a
    // software watchdog_daemon finding and a hardware missing_sensor finding with two sensor
    // entries. Report b repeats the watchdog finding and adds an i2c finding with an empty detail
    // and an empty action.
    void everyStepSaysWhatItShould() {
        const QList<velk::PanicReport> reports{
            notPanic("crash.ips"),
            panic("panic-full-a.ips",
                  {finding("watchdog_daemon", "software", "Service hang", "backboardd: a system service",
                           "Restore."),
                   finding("missing_sensor", "hardware", "Sensor lost", "mic1, XQ9", "Reseat the flex.")},
                  {{"mic1", "Bottom microphone", "high"},
                   {"XQ9", "Sensor line 'XQ9' (not in the table): a flex cable or the board", "low"}}),
            panic("panic-full-b.ips", {finding("watchdog_daemon", "software", "Service hang",
                                               "backboardd: a system service", "Restore."),
                                       finding("i2c", "hardware", "I2C bus", "", "")}),
        };
        const velk::PanicDiagnosis diagnosis = diagnose(reports, &procedureKB());
        // One hardware finding makes the whole verdict hardware, although both watchdog findings
        // are software.
        QCOMPARE(diagnosis.kind, QStringLiteral("hardware"));
        // The missing-sensor row's own area is no part; its sensor entries' parts are.
        QCOMPARE(diagnosis.headline,
                 QStringLiteral(
                     "HARDWARE fault suspected: Bottom microphone; Sensor line 'XQ9' (not in the table): a "
                     "flex cable or the board; I2C bus"));
        // Step one counts only the panic reports, 2 of the 3 files, and then lists each as name,
        // time, system version and model joined by two spaces.
        QCOMPARE(diagnosis.steps[0].lines,
                 (QStringList{"2 kernel panic report(s).",
                              "panic-full-a.ips  2024-03-01 10:11:12.00 +00  iPhone OS 17.3  iPhone14,2",
                              "panic-full-b.ips  2024-03-01 10:11:12.00 +00  iPhone OS 17.3  iPhone14,2"}));
        // Equal signatures are merged with a count, so the watchdog finding of both reports
        // becomes one "2x" line. An empty detail drops the parentheses, as in the I2C line. Sensor
        // entries follow the findings as token, arrow, part and confidence.
        QCOMPARE(diagnosis.steps[1].lines,
                 (QStringList{
                     "2x Service hang (backboardd: a system service): watchdog_daemon explained",
                     "1x Sensor lost (mic1, XQ9): missing_sensor explained", "1x I2C bus: i2c explained",
                     "sensor mic1 -> Bottom microphone [high]",
                     "sensor XQ9 -> Sensor line 'XQ9' (not in the table): a flex cable or the board [low]"}));
        // The explanation for a hardware verdict comes first; the second line is there only
        // because one signature was seen twice.
        QCOMPARE(
            diagnosis.steps[2].lines,
            (QStringList{
                "The signature names a physical part: HARDWARE unless a clean restore makes it disappear.",
                "The same signature appeared 2 times: a repeating signature is much more likely "
                "hardware."}));
        // Distinct actions in the order first met; an empty action is one of them.
        QCOMPARE(diagnosis.steps[3].lines, (QStringList{"Restore.", "Reseat the flex.", ""}));
        // Step five is the knowledge base procedure copied as is, separate from the finding
        // actions listed in step four.
        QCOMPARE(diagnosis.steps[4].lines, (QStringList{"Restore.", "Reseat."}));
    }

    void headlineNamesTheFirstThreeParts() {
        QList<velk::PanicFinding> findings;
        // Six hardware findings with five distinct areas: the repeated Battery counts once, so the
        // headline stops after Battery, Display and Camera and leaves out Charging port and
        // Speaker.
        for (const char* area : {"Battery", "Display", "Battery", "Camera", "Charging port", "Speaker"})
            findings.append(finding(QString("row-") + area, "hardware", area));
        const velk::PanicDiagnosis diagnosis = diagnose({panic("panic-full.ips", findings)}, &procedureKB());
        QCOMPARE(diagnosis.headline, QStringLiteral("HARDWARE fault suspected: Battery; Display; Camera"));

        // A missing_sensor row names no part of its own, and with no sensor entries there is no
        // part at all, so the headline falls back to pointing at the findings.
        const velk::PanicDiagnosis noParts =
            diagnose({panic("panic-full.ips", {finding("missing_sensor", "hardware", "Sensor lost")})},
                     &procedureKB());
        QCOMPARE(noParts.headline, QStringLiteral("HARDWARE fault suspected: see the findings"));
    }

    // The sensor entry's part joins the headline although the missing_sensor row has kind either;
    // the verdict is hardware because of the disk row.
    void sensorPartsJoinWhateverTheRowKind() {
        const velk::PanicDiagnosis diagnosis =
            diagnose({panic("panic-full.ips",
                            {finding("missing_sensor", "either"), finding("disk", "hardware", "Storage")},
                            {{"prs0", "Pressure sensor", "high"}})},
                     &procedureKB());
        // Storage, the area of a finding, comes before the sensor part, even though the
        // missing_sensor finding is listed first.
        QCOMPARE(diagnosis.headline, QStringLiteral("HARDWARE fault suspected: Storage; Pressure sensor"));
    }

    // The sep finding is in all three reports, so its signature counts three and adds the repeat
    // line; gpu is seen once. When every signature is seen once, step three holds only the
    // explanation for either.
    void repeatLineOnlyForARepeatedSignature() {
        const velk::PanicFinding sep = finding("sep", "either", "Secure chip");
        const velk::PanicDiagnosis thrice = diagnose(
            {panic("a.ips", {sep}), panic("b.ips", {sep, finding("gpu", "either")}), panic("c.ips", {sep})},
            &procedureKB());
        QCOMPARE(thrice.steps[1].lines.first(), QStringLiteral("3x Secure chip: sep explained"));
        QCOMPARE(
            thrice.steps[2].lines,
            (QStringList{"Could be either. Do the restore test to decide.",
                         "The same signature appeared 3 times: a repeating signature is much more likely "
                         "hardware."}));

        const velk::PanicDiagnosis once =
            diagnose({panic("a.ips", {sep}), panic("b.ips", {finding("gpu", "either")})}, &procedureKB());
        QCOMPARE(once.steps[1].lines,
                 (QStringList{"1x Secure chip: sep explained", "1x gpu area: gpu explained"}));
        QCOMPARE(once.steps[2].lines, QStringList{"Could be either. Do the restore test to decide."});
    }

    void signaturesOfOneRowShareItsFirstArea() {
        // Same row, different details: two signatures, both described by the row's first finding.
        const velk::PanicDiagnosis diagnosis = diagnose(
            {panic("a.ips", {finding("watchdog_daemon", "software", "First area", "SpringBoard: home screen"),
                             finding("watchdog_daemon", "software", "Second area", "wifid: Wi-Fi")}),
             panic("b.ips", {finding("watchdog_daemon", "software", "Second area", "wifid: Wi-Fi")})},
            &procedureKB());
        // The wifid signature, seen twice, is listed before the other one, which was seen once but
        // met first.
        QCOMPARE(diagnosis.steps[1].lines,
                 (QStringList{"2x First area (wifid: Wi-Fi): watchdog_daemon explained",
                              "1x First area (SpringBoard: home screen): watchdog_daemon explained"}));
    }

    // Seven panics alternate with seven app crashes. Step one counts all seven panics but lists
    // only the first six, so it has seven lines and the last one listed is panic-6.
    void stepOneListsSixKernelPanics() {
        QList<velk::PanicReport> reports;
        for (int i = 1; i <= 7; ++i) {
            reports.append(panic("panic-" + QString::number(i) + ".ips"));
            reports.append(notPanic("crash-" + QString::number(i) + ".ips"));
        }
        const QStringList lines = diagnose(reports, &procedureKB()).steps[0].lines;
        QCOMPARE(lines.size(), 7);
        QCOMPARE(lines.first(), QStringLiteral("7 kernel panic report(s)."));
        QVERIFY(lines.last().startsWith("panic-6.ips  "));

        // A panic report with empty time, system version and model still gets its three two-space
        // separators, so its line is the name followed by six spaces.
        velk::PanicReport bare = notPanic("bare.ips");
        bare.isPanic = true;
        QCOMPARE(diagnose({bare}, &procedureKB()).steps[0].lines.last(), QStringLiteral("bare.ips      "));
    }

    // With no knowledge base, each step after the first holds a fixed placeholder line, and step
    // five, which copies the procedure, is empty.
    void withoutKnowledgeBase() {
        const velk::PanicDiagnosis diagnosis = diagnose({panic("panic-full.ips")}, nullptr);
        QCOMPARE(diagnosis.kind, QStringLiteral("unknown"));
        QCOMPARE(diagnosis.steps[1].lines, QStringList{"No known pattern in the panic text."});
        QCOMPARE(diagnosis.steps[2].lines, QStringList{"Cannot tell from this file."});
        QCOMPARE(diagnosis.steps[3].lines, QStringList{"No specific part could be named."});
        QCOMPARE(diagnosis.steps[4].lines, QStringList());
    }

    // A software-only verdict has its own explanation line in step three, and no repeat line,
    // because the signature occurs once.
    void softwareExplanation() {
        const velk::PanicDiagnosis diagnosis =
            diagnose({panic("panic-full.ips", {finding("hang", "software")})}, &procedureKB());
        QCOMPARE(diagnosis.steps[2].lines,
                 QStringList{"A service hang or memory problem: SOFTWARE until proven otherwise."});
    }

    // findingLine prints kind and confidence in brackets, then area, english text and detail, with
    // a space before the detail. An empty detail leaves a trailing space, as the I2C case shows.
    // sensorLine uses a colon where step two uses an arrow.
    void reportListLines() {
        QCOMPARE(velk::PanicAnalyzer::findingLine(finding("i2c", "hardware", "I2C bus")),
                 QStringLiteral("[hardware, high] I2C bus: i2c explained "));
        QCOMPARE(
            velk::PanicAnalyzer::findingLine(finding("watchdog_daemon", "software", "Hang", "wifid: Wi-Fi")),
            QStringLiteral("[software, high] Hang: watchdog_daemon explained wifid: Wi-Fi"));
        QCOMPARE(velk::PanicAnalyzer::sensorLine({"mic1", "Bottom microphone", "high"}),
                 QStringLiteral("sensor mic1: Bottom microphone [high]"));
    }
};

// The moc output is included here because the Q_OBJECT class is declared in this source file.
VELK_TEST_MAIN(TestPanicDiagnosis)
#include "TestPanicDiagnosis.moc"
