/*
 * Checks PanicKB::fromJson, which decodes a knowledge base document into rows with compiled
 * case-insensitive expressions plus sensor, daemon and procedure tables, and checks the shipped
 * base returned by PanicKB::shared. The shipped rows are first checked for structure, then used
 * end to end: PanicAnalyzer::parse turns a generated report file into findings, and diagnose turns
 * those into a kind and a headline. Documents are built with the panictest helpers, whose row
 * helper fills every row member from an id and a pattern.
 */
#include "PanicTestKB.h"
#include "panic/PanicAnalyzer.h"
#include "support/TestMain.h"

#include <QSet>

namespace {

// Serialises compactly; the truncated case removes the last character, the closing brace, from
// this output.
QByteArray json(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A minimal valid document with one entry in each part: row r1 with pattern "abc", sensor mic1,
// daemon springboard and a two-line procedure.
QJsonObject completeDocument() {
    return panictest::document({panictest::row("r1", "abc")}, {{"mic1", panictest::sensor("Bottom mic")}},
                               {{"springboard", "home screen"}}, {"one", "two"});
}

// A kernel panic report file with the given panic text.
QString panicFile(const QString& panicString) {
    // The body is written in QJsonDocument's default indented format, so after the one-line header
    // it spans several lines.
    const QJsonObject body{{"product", "iPhone12,1"}, {"panicString", panicString}};
    return QStringLiteral(
               R"({"bug_type":"210","timestamp":"2024-05-01 09:00:00.00 +0000","os_version":"iPhone OS 17.4"})") +
           u'\n' + QString::fromUtf8(QJsonDocument(body).toJson());
}

} // namespace

class TestPanicKB : public QObject {
    Q_OBJECT

private slots:
    // The row helper gives r1 the hindi text "r1 hi" and the confidence "medium". The compiled
    // expression must be valid and carry the case-insensitive option.
    void decodesACompleteDocument() {
        const auto kb = velk::PanicKB::fromJson(json(completeDocument()));
        QVERIFY(kb);
        QCOMPARE(kb->rows.size(), 1);
        const velk::PanicKB::Row& row = kb->rows.first();
        QCOMPARE(row.id, QStringLiteral("r1"));
        QCOMPARE(row.hindi, QStringLiteral("r1 hi"));
        QCOMPARE(row.confidence, QStringLiteral("medium"));
        QVERIFY(row.expression.isValid());
        QVERIFY(row.expression.patternOptions() & QRegularExpression::CaseInsensitiveOption);
        QCOMPARE(kb->sensors.value("mic1").part, QStringLiteral("Bottom mic"));
        QCOMPARE(kb->daemons.value("springboard"), QStringLiteral("home screen"));
        QCOMPARE(kb->procedure, (QStringList{"one", "two"}));
    }

    // Each row gives a document and whether fromJson should return a value. Extra members are
    // ignored at every level and an empty rows array is accepted, but a required member that is
    // absent, null or of the wrong type rejects the whole document.
    void everyMemberIsRequired_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<bool>("present");

        const QJsonObject complete = completeDocument();
        QTest::newRow("complete") << json(complete) << true;

        QJsonObject extra = complete;
        extra.insert("version", 3);
        QJsonObject rowWithExtra = panictest::row("r1", "abc");
        rowWithExtra.insert("comment", "x");
        QJsonObject sensorWithExtra = panictest::sensor("p");
        sensorWithExtra.insert("comment", "x");
        extra.insert("rows", QJsonArray{rowWithExtra});
        extra.insert("sensors", QJsonObject{{"mic1", sensorWithExtra}});
        QTest::newRow("extra members anywhere") << json(extra) << true;

        QJsonObject emptyRows = complete;
        emptyRows.insert("rows", QJsonArray());
        QTest::newRow("empty rows") << json(emptyRows) << true;

        for (const char* key : {"rows", "sensors", "daemons", "procedure"}) {
            QJsonObject missing = complete;
            missing.remove(key);
            QTest::newRow(qPrintable(QStringLiteral("no ") + key)) << json(missing) << false;
            QJsonObject null = complete;
            null.insert(key, QJsonValue::Null);
            QTest::newRow(qPrintable(QStringLiteral("null ") + key)) << json(null) << false;
        }

        // The broken row comes second, after a valid r0, so a bad row is not simply dropped: it
        // rejects the entire document.
        for (const char* key :
             {"id", "regex", "area", "severity", "kind", "english", "hindi", "action", "confidence"}) {
            QJsonObject row = panictest::row("r1", "abc");
            row.remove(key);
            QJsonObject document = complete;
            document.insert("rows", QJsonArray{panictest::row("r0", "x"), row});
            QTest::newRow(qPrintable(QStringLiteral("row without ") + key)) << json(document) << false;
        }

        QJsonObject numberId = panictest::row("r1", "abc");
        numberId.insert("id", 7);
        QJsonObject withNumberId = complete;
        withNumberId.insert("rows", QJsonArray{numberId});
        QTest::newRow("row id a number") << json(withNumberId) << false;

        QJsonObject nullKind = panictest::row("r1", "abc");
        nullKind.insert("kind", QJsonValue::Null);
        QJsonObject withNullKind = complete;
        withNullKind.insert("rows", QJsonArray{nullKind});
        QTest::newRow("row kind null") << json(withNullKind) << false;

        // A sensor entry needs part, confidence and note; leaving out the note alone is enough to
        // reject the document.
        QJsonObject sensorWithoutNote = complete;
        sensorWithoutNote.insert("sensors",
                                 QJsonObject{{"mic1", QJsonObject{{"part", "p"}, {"confidence", "c"}}}});
        QTest::newRow("sensor without note") << json(sensorWithoutNote) << false;

        QJsonObject sensorAsText = complete;
        sensorAsText.insert("sensors", QJsonObject{{"mic1", "Bottom mic"}});
        QTest::newRow("sensor entry a string") << json(sensorAsText) << false;

        QJsonObject daemonNumber = complete;
        daemonNumber.insert("daemons", QJsonObject{{"springboard", 1}});
        QTest::newRow("daemon description a number") << json(daemonNumber) << false;

        QJsonObject procedureNumber = complete;
        procedureNumber.insert("procedure", QJsonArray{"one", 2});
        QTest::newRow("procedure line a number") << json(procedureNumber) << false;

        QJsonObject rowsObject = complete;
        rowsObject.insert("rows", QJsonObject());
        QTest::newRow("rows an object") << json(rowsObject) << false;

        // Input that is not an object at the top, is not JSON, is cut short or is empty also gives
        // no value.
        QTest::newRow("top level an array") << QByteArray("[]") << false;
        QTest::newRow("not JSON") << QByteArray("rows: none") << false;
        QTest::newRow("truncated") << json(complete).chopped(1) << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    // Only whether a value exists is compared here; decoded content is checked in the complete
    // case above.
    void everyMemberIsRequired() {
        QFETCH(QByteArray, document);
        QFETCH(bool, present);
        QCOMPARE(velk::PanicKB::fromJson(document).has_value(), present);
    }

    // A pattern that does not compile is no decoding error: the row stays, with an invalid
    // expression. The validity of patterns is checked separately on the shipped base below.
    void rowThatDoesNotCompileIsKeptButInvalid() {
        const auto kb =
            velk::PanicKB::fromJson(json(panictest::document({panictest::row("bad", "(unclosed")})));
        QVERIFY(kb);
        QCOMPARE(kb->rows.size(), 1);
        QVERIFY(!kb->rows.first().expression.isValid());
    }

    // A second call returns the same pointer as the first.
    void sharedIsLoadedOnceAndKept() {
        const velk::PanicKB* first = velk::PanicKB::shared();
        QVERIFY(first);
        QCOMPARE(velk::PanicKB::shared(), first);
    }

    // Rules the shipped base must keep: unique ids without a colon, valid expressions, non-empty
    // area, english and action, and kinds drawn from exactly hardware, software and either.
    void shippedKnowledgeBaseIsWellFormed() {
        const velk::PanicKB* kb = velk::PanicKB::shared();
        QVERIFY(kb);
        QSet<QString> ids;
        QSet<QString> kinds;
        for (const velk::PanicKB::Row& row : kb->rows) {
            QVERIFY2(!ids.contains(row.id), qPrintable(row.id));
            ids.insert(row.id);
            // A ":" would cut the row id short where a signature is split into id and detail.
            QVERIFY2(!row.id.contains(u':'), qPrintable(row.id));
            QVERIFY2(row.expression.isValid(), qPrintable(row.id + ": " + row.expression.errorString()));
            // An expression that matches empty text would report its row for every panic, whatever
            // the text says.
            QVERIFY2(!row.expression.match(QString()).hasMatch(), qPrintable(row.id));
            QVERIFY2(!row.area.isEmpty() && !row.english.isEmpty() && !row.action.isEmpty(),
                     qPrintable(row.id));
            kinds.insert(row.kind);
        }
        // Kinds are all lower case; the diagnosis cases show that a capitalised kind is not read
        // as hardware.
        QCOMPARE(kinds, (QSet<QString>{"hardware", "software", "either"}));
        QVERIFY(ids.contains("missing_sensor"));
        QVERIFY(ids.contains("watchdog_daemon"));
        // missing_sensor and watchdog_daemon need a capture group, which supplies the sensor
        // tokens and the daemon name used in the finding detail.
        for (const velk::PanicKB::Row& row : kb->rows)
            if (row.id == "missing_sensor" || row.id == "watchdog_daemon")
                QVERIFY2(row.expression.captureCount() >= 1, qPrintable(row.id));

        // Sensor and daemon keys are stored in lower case; the TG0B case below shows an upper-case
        // token in the panic text still finding its entry.
        QVERIFY(!kb->sensors.isEmpty());
        for (auto it = kb->sensors.cbegin(); it != kb->sensors.cend(); ++it)
            QCOMPARE(it.key(), it.key().toLower());
        QVERIFY(!kb->daemons.isEmpty());
        for (auto it = kb->daemons.cbegin(); it != kb->daemons.cend(); ++it)
            QCOMPARE(it.key(), it.key().toLower());
        QVERIFY(!kb->procedure.isEmpty());
    }

    void shippedPatternsKeyOnNeutralWords() {
        // Driver bundle names list every part of the phone in every report, so no pattern may key on them.
        for (const velk::PanicKB::Row& row : velk::PanicKB::shared()->rows) {
            QVERIFY2(!row.regex.contains("apple", Qt::CaseInsensitive), qPrintable(row.id));
            QVERIFY2(!row.regex.contains("com\\.", Qt::CaseInsensitive), qPrintable(row.id));
        }
    }

    // Each row gives a panic text and the verdict kind and headline that the shipped base should
    // produce. Some rows combine signatures: a service hang with a missing sensor ends in hardware
    // and names only the sensor's part, while a service hang with a data abort ends in
    // undetermined.
    void shippedSignaturesReachTheirVerdicts_data() {
        QTest::addColumn<QString>("panicString");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("headline");

        // The thermalmonitord watchdog alone would be software, but the missing microphone makes
        // the verdict hardware, and only the sensor part reaches the headline.
        QTest::newRow("missing microphone sensor")
            << "panic(cpu 2 caller 0xfffffff01c1e9f4c): userspace watchdog timeout: no successful checkins "
               "from "
               "thermalmonitord in 180 seconds\nMissing sensor(s): mic1\n"
            << "hardware"
            << "HARDWARE fault suspected: Bottom microphone on the charging-port flex";
        // The trailing space after prs0 must not add an empty token, and TG0B, upper case in the
        // text, must still find its lower-case table entry.
        QTest::newRow("missing battery and pressure sensors")
            << "panic(cpu 0 caller 0x0): thermalmonitord: Missing sensor(s): TG0B prs0 \n"
            << "hardware"
            << "HARDWARE fault suspected: Battery temperature sensor (battery or battery connector); "
               "Barometric "
               "pressure sensor (on the charging-port flex on many models)";
        // A token that is not in the sensor table still names a part, through a fallback text
        // built around the token.
        QTest::newRow("unknown sensor token")
            << "panic(cpu 0 caller 0x0): Missing sensor(s): XQ9Z\n"
            << "hardware"
            << "HARDWARE fault suspected: Sensor line 'XQ9Z' (not in the table): a flex cable or the board";
        QTest::newRow("i2c bus timeout")
            << "panic(cpu 1 caller 0x0): i2c3::_checkTransferStatus: transfer timed out, device 0x72\n"
            << "hardware"
            << "HARDWARE fault suspected: I2C bus: a flex cable or a chip on it";
        QTest::newRow("storage controller")
            << "panic(cpu 0 caller 0x0): ANS2 Recoverable Panic - assert failed\n"
            << "hardware"
            << "HARDWARE fault suspected: Storage chip (NAND) or its controller";
        QTest::newRow("modem") << "panic(cpu 3 caller 0x0): baseband firmware is not responding after reset\n"
                               << "hardware"
                               << "HARDWARE fault suspected: Cellular modem on the board";
        QTest::newRow("charging circuit")
            << "panic(cpu 0 caller 0x0): charger input overcurrent detected\n"
            << "hardware"
            << "HARDWARE fault suspected: Charging port flex and charging circuit";
        // The always-on processor's own software crashes as often as a sensor on it fails.
        QTest::newRow("always-on processor") << "panic(cpu 4 caller 0x0): AOP PANIC - watchdog expired\n"
                                             << "undetermined"
                                             << "UNDETERMINED: restore iOS, then judge if it returns";
        // A service that fails to check in, with nothing else in the text, gives software.
        QTest::newRow("service hang") << "panic(cpu 5 caller 0x0): userspace watchdog timeout: no successful "
                                         "checkins from SpringBoard in 180 "
                                         "seconds\n"
                                      << "software"
                                      << "SOFTWARE cause suspected: restore iOS first";
        QTest::newRow("use after free")
            << "panic(cpu 4 caller 0x0): [kalloc.64]: element modified after free (off:8)\n"
            << "software"
            << "SOFTWARE cause suspected: restore iOS first";
        QTest::newRow("memory exhausted") << "panic(cpu 0 caller 0x0): zalloc: zone map exhausted while "
                                             "allocating from zone [data.kalloc.16]\n"
                                          << "software"
                                          << "SOFTWARE cause suspected: restore iOS first";
        QTest::newRow("first process exited")
            << "panic(cpu 0 caller 0x0): initproc exited -- exit reason namespace 2 subcode 0x4\n"
            << "software"
            << "SOFTWARE cause suspected: restore iOS first";
        // A data abort alone leaves the cause undetermined.
        QTest::newRow("data abort")
            << "panic(cpu 1 caller 0x0): Kernel data abort. at pc 0xfffffff0, lr 0xfffffff0\n"
            << "undetermined"
            << "UNDETERMINED: restore iOS, then judge if it returns";
        QTest::newRow("service hang with a data abort")
            << "panic(cpu 1 caller 0x0): Kernel data abort.\nno successful checkins from backboardd\n"
            << "undetermined"
            << "UNDETERMINED: restore iOS, then judge if it returns";
        QTest::newRow("forced restart") << "panic(cpu 1 caller 0x0): btn_rst\n"
                                        << "undetermined"
                                        << "UNDETERMINED: restore iOS, then judge if it returns";
        QTest::newRow("service hang with a missing sensor")
            << "panic(cpu 0 caller 0x0): no successful checkins from thermalmonitord\nMissing sensor(s): "
               "mic2\n"
            << "hardware"
            << "HARDWARE fault suspected: Top microphone on the front sensor or earpiece flex";
        // Text that matches no row gives unknown and the matching headline.
        QTest::newRow("no known pattern")
            << "panic(cpu 0 caller 0x0): something nobody has seen before\n"
            << "unknown"
            << "Kernel panic with no known pattern: keep the file and compare after the next panic";
        // A list of loaded drivers names every part of the phone; it is no evidence of a fault.
        QTest::newRow("driver names alone")
            << "panic(cpu 0 caller 0x0): nothing known\nloaded kexts:\ncom.vendor.driver.BatteryManager\t1\n"
               "com.vendor.driver.Charger\t1.0.1\ncom.vendor.driver.TouchController\t2\ncom.vendor.iokit."
               "GPUFamily\t129\n"
               "com.vendor.driver.I2CController\t1.0.0d2\ncom.vendor.driver.CameraInterface\t22.0.1\n"
            << "unknown"
            << "Kernel panic with no known pattern: keep the file and compare after the next panic";
    }
    // Each text is wrapped as a full report file and parsed. diagnose, called without a base, is
    // expected to use the shared one, since step five must equal its procedure.
    void shippedSignaturesReachTheirVerdicts() {
        QFETCH(QString, panicString);
        QFETCH(QString, kind);
        QFETCH(QString, headline);
        const velk::PanicReport report =
            velk::PanicAnalyzer::parse("panic-full-2024-05-01.ips", panicFile(panicString));
        QVERIFY(report.isPanic);
        const velk::PanicDiagnosis diagnosis = velk::PanicAnalyzer::diagnose({report});
        QCOMPARE(diagnosis.kind, kind);
        QCOMPARE(diagnosis.headline, headline);
        QCOMPARE(diagnosis.steps.size(), 5);
        QCOMPARE(diagnosis.steps[4].lines, velk::PanicKB::shared()->procedure);
    }

    // Other wordings of the same faults. Each must give exactly one finding, from the named row:
    // no other row may match as well, and the same row may not match twice.
    void shippedRowsKnowTheWordingsOfEachFault_data() {
        QTest::addColumn<QString>("panicString");
        QTest::addColumn<QString>("row");

        QTest::newRow("watchdog without successful")
            << "userspace watchdog timeout: no checkins from logd in 180 seconds"
            << "watchdog_daemon";
        QTest::newRow("hardware watchdog debugger message") << "Debugger message: WDT timeout\nMemory ID: 0x6"
                                                            << "hardware_watchdog";
        QTest::newRow("hardware watchdog in words") << "hardware watchdog timed out on cpu 2"
                                                    << "hardware_watchdog";
        QTest::newRow("i2c error interrupt naming the device")
            << "I2CController::_checkTransferStatus: i2c2 error interrupt 0x4 for device 0x72"
            << "i2c_bus";
        QTest::newRow("i2c nak") << "i2c0: transaction to device 0x36 NAKed"
                                 << "i2c_bus";
        QTest::newRow("i2c arbitration") << "i2c3::_doTransfer arbitration lost"
                                         << "i2c_bus";
        QTest::newRow("freed element modified")
            << "a freed zone element has been modified in zone kalloc.64: expected 0xdeadbeef but found 0x0"
            << "memory_corruption";
        QTest::newRow("zone bound checks")
            << "zone bound checks: buffer 0xffffffe0 of length 64 overflows object 0xffffffe0 of size 32"
            << "memory_corruption";
        QTest::newRow("secure enclave panic") << "SEP Panic: :skg /skgs : 0x0004f8b1 0x00047eb4"
                                              << "secure_enclave";
        QTest::newRow("secure enclave boot") << "SEP/OS failed to boot at stage 2"
                                             << "secure_enclave";
        QTest::newRow("always-on processor assert") << "AOP PANIC - assert: <0x41b53c0> main(5)"
                                                    << "sensor_hub";
        QTest::newRow("storage controller") << "ANS2 Recoverable Panic - assert failed @ans.c:512"
                                            << "storage_chip";
        QTest::newRow("system management controller") << "SMC PANIC - ASSERTION FAILED in pmu.c"
                                                      << "system_controller";
        QTest::newRow("unhandled exception level") << "Unhandled exception from EL2, esr 0x96000010"
                                                   << "unexpected_exception";
        QTest::newRow("abort on the interrupt stack") << "Unexpected abort while on interrupt stack."
                                                      << "unexpected_exception";
    }
    void shippedRowsKnowTheWordingsOfEachFault() {
        QFETCH(QString, panicString);
        QFETCH(QString, row);
        // The wording is put after the usual panic prefix and ended with a newline before parsing.
        const velk::PanicReport report = velk::PanicAnalyzer::parse(
            "panic-full.ips", panicFile("panic(cpu 0 caller 0xfffffff0): " + panicString + "\n"));
        QStringList rows;
        for (const velk::PanicFinding& finding : report.findings)
            rows.append(finding.rowId);
        QCOMPARE(rows, QStringList{row});
    }

    // The captured daemon name is looked up in the shipped daemon table, and the detail joins the
    // name and its description with a colon and a space.
    void watchdogNamesTheDaemonFromTheTable() {
        const velk::PanicReport report = velk::PanicAnalyzer::parse(
            "panic-full.ips", panicFile("no successful checkins from backboardd in 180 seconds"));
        QCOMPARE(report.findings.size(), 1);
        QCOMPARE(report.findings.first().detail,
                 "backboardd: " + velk::PanicKB::shared()->daemons.value("backboardd"));
    }
};

VELK_TEST_MAIN(TestPanicKB)
#include "TestPanicKB.moc"
