/*
 * Tests velk::PanicAnalyzer::parse and velk::PanicJson::objectMembers through Qt Test data tables.
 * Small helpers build report files as a one-line compact JSON header, a line feed and an indented
 * JSON body. Other helpers pull each finding's row id or detail out of a report, so whole lists
 * can be compared in order. Each parse call gets a file name, the text, and either no knowledge
 * base or one built by the panictest helpers from rows, sensor and daemon tables. The test then
 * compares the report's panic flag, header fields, findings and sensor entries with the expected
 * values.
 */
#include "PanicTestKB.h"
#include "panic/PanicAnalyzer.h"
#include "panic/PanicJson.h"
#include "support/TestMain.h"

namespace {

using velk::PanicAnalyzer::parse;

// Compact output keeps the whole object on one line, which is the layout these tests give the
// header: everything before the first line feed.
QString header(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString reportFile(const QJsonObject& head, const QJsonObject& body) {
    // The body is indented JSON spread over several lines, so everything after the first line feed
    // has to be read as one document.
    return header(head) + u'\n' + QString::fromUtf8(QJsonDocument(body).toJson());
}

QString panicString(const QString& text) {
    // Bug type 210 as a string marks a panic. The text goes into the body's panicString member,
    // which is then the only text scanned for rows.
    return reportFile({{"bug_type", "210"}}, {{"panicString", text}});
}

// Findings come out in report order, so comparing these lists checks row order and match order as
// well.
QStringList rowIds(const velk::PanicReport& report) {
    QStringList ids;
    for (const auto& finding : report.findings)
        ids.append(finding.rowId);
    return ids;
}

// Empty details stay in the list, so positions line up with rowIds.
QStringList details(const velk::PanicReport& report) {
    QStringList texts;
    for (const auto& finding : report.findings)
        texts.append(finding.detail);
    return texts;
}

// "é" written as e and a combining acute accent: one character, two code units.
QString decomposedE(qsizetype count) {
    // repeated(3) gives six code units but three characters; decomposedE(3993) plus "probe-x" is
    // 4000 characters and 7993 code units.
    return QStringLiteral("e\u0301").repeated(count);
}

// Documents for the JSON reader, with the "product" member expected ("-": no such string member,
// "!": no members at all). Outside the test class: moc skips a class holding such raw strings.
struct JsonCase {
    const char* name;
    QString json;
    QString product;
};

// Each case is read twice in jsonReaderChecksTheWholeDocument, once by the reader and once by
// QJsonDocument, so every expectation here must hold for both.
QList<JsonCase> jsonCases() {
    // Number cases follow double limits: 300 nines fit and 400 overflow. 4.9e-324 is the smallest
    // subnormal, while 2e-324 rounds to zero and is refused, yet 0e999 is exactly zero and
    // accepted.
    return {
        {"plain", R"({"product":"iPhone14,2"})", "iPhone14,2"},
        {"whitespace around", " \r\n\t{ \"product\" : \"p\" }\n ", "p"},
        {"escapes", R"({"product":"a\"b\\c\/d\n\u00e9\ud83d\ude00"})",
         QStringLiteral("a\"b\\c/d\n\u00e9\U0001F600")},
        {"last of a repeated member", R"({"product":"a","product":"b"})", "b"},
        {"member of another type", R"({"product":7})", "-"},
        {"nested member is not top level", R"({"x":{"product":"p"}})", "-"},
        {"every value kind", R"({"a":[1,-2.5e+3,0.0,true,false,null,{},[],""],"product":"p"})", "p"},
        {"top level an array", R"([{"product":"p"}])", "!"},
        {"fragment", R"("product")", "!"},
        {"trailing text", R"({"product":"p"} x)", "!"},
        {"two documents", R"({"product":"p"}{})", "!"},
        {"trailing comma", R"({"product":"p",})", "!"},
        // QJsonDocument takes control characters in strings and any ASCII character escaped.
        {"raw line feed in a string", "{\"product\":\"a\nb\"}", "a\nb"},
        {"raw control characters in a string", QStringLiteral("{\"product\":\"a\u0000\u0001\tb\"}"),
         QStringLiteral("a\u0000\u0001\tb")},
        {"any ASCII character escaped", R"({"product":"\x41\]"})", "x41]"},
        {"non-ASCII character escaped", QStringLiteral("{\"product\":\"\\\u00e9\"}"), "!"},
        {"short unicode escape", R"({"product":"\u12"})", "!"},
        {"leading zero", R"({"a":01,"product":"p"})", "!"},
        {"bare minus", R"({"a":-,"product":"p"})", "!"},
        // Numbers as QJsonDocument reads them: parts may be left out, the value must be a double.
        {"numbers without some digits", R"({"a":[1.,.5,-.5,1.e5,0.],"product":"p"})", "p"},
        {"smallest and largest doubles", R"({"a":[4.9e-324,1.7e308,0e999,-0],"product":"p"})", "p"},
        {"point alone", R"({"a":.,"product":"p"})", "!"},
        {"exponent without digits", R"({"a":1e+,"product":"p"})", "!"},
        {"number beyond a double", R"({"a":1e400,"product":"p"})", "!"},
        {"number that underflows", R"({"a":2e-324,"product":"p"})", "!"},
        {"400 digits", "{\"a\":" + QString(400, u'9') + ",\"product\":\"p\"}", "!"},
        {"300 digits", "{\"a\":" + QString(300, u'9') + ",\"product\":\"p\"}", "p"},
        {"byte order mark first", QStringLiteral("\uFEFF {\"product\":\"p\"}"), "p"},
        {"byte order mark after a blank", QStringLiteral(" \uFEFF{\"product\":\"p\"}"), "!"},
        {"unterminated", R"({"product":"p")", "!"},
        {"empty", "", "!"},
        // The object and 1023 arrays are QJsonDocument's limit of 1024.
        {"nesting 1024 deep", "{\"a\":" + QString(1023, u'[') + QString(1023, u']') + ",\"product\":\"p\"}",
         "p"},
        {"nesting 1025 deep", "{\"a\":" + QString(1024, u'[') + QString(1024, u']') + ",\"product\":\"p\"}",
         "!"},
        {"nesting too deep", "{\"a\":" + QString(100000, u'[') + QString(100000, u']') + "}", "!"},
    };
}

} // namespace

// Each data function fills a QTest table whose row names describe the case, and the matching test
// function runs once per row.
class TestPanicParser : public QObject {
    Q_OBJECT

private slots:
    // An empty expected string means the field was not read.
    void readsHeaderAndBody_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isPanic");
        QTest::addColumn<QString>("when");
        QTest::addColumn<QString>("os");
        QTest::addColumn<QString>("product");

        // The timestamp is cut to 26 characters: "2024-03-01 10:11:12.00 +0000" has 28, so the
        // last "00" goes, leaving "... +00".
        QTest::newRow("bug type 210, long timestamp")
            << "report.ips"
            << reportFile({{"bug_type", "210"},
                           {"timestamp", "2024-03-01 10:11:12.00 +0000"},
                           {"os_version", "iPhone OS 17.3"}},
                          {{"product", "iPhone14,2"}, {"panicString", "panic(cpu 0 caller 0x0): x"}})
            << true << "2024-03-01 10:11:12.00 +00"
            << "iPhone OS 17.3"
            << "iPhone14,2";
        // A numeric bug type counts like its string form, and 110 is a panic type as well as 210.
        QTest::newRow("bug type the number 110")
            << "report.ips" << reportFile({{"bug_type", 110}}, {{"product", "iPhone9,1"}}) << true << ""
            << ""
            << "iPhone9,1";
        QTest::newRow("bug type the number 210")
            << "report.ips" << reportFile({{"bug_type", 210}}, {}) << true << ""
            << ""
            << "";
        // Header and body fields are read whether or not the report is a panic.
        QTest::newRow("bug type 288, not a panic, fields still read")
            << "stacks-2024.ips"
            << reportFile(
                   {{"bug_type", "288"}, {"timestamp", "2024-03-01 10:11"}, {"os_version", "iPhone OS 17.3"}},
                   {{"product", "iPhone14,2"}})
            << false << "2024-03-01 10:11"
            << "iPhone OS 17.3"
            << "iPhone14,2";
        // The bug type is compared as a whole value, so 2100 does not count as 210.
        QTest::newRow("bug type 2100 is not 210")
            << "x.ips" << reportFile({{"bug_type", "2100"}}, {}) << false << ""
            << ""
            << "";
        // Only the header's bug_type decides: a 210 in the body is ignored, while the body's
        // product is still read.
        QTest::newRow("210 in the body only is no bug type")
            << "crash.ips"
            << reportFile({{"bug_type", "309"}}, {{"deployVersion", 210}, {"product", "iPhone14,2"}}) << false
            << ""
            << ""
            << "iPhone14,2";
        // A file name starting with panic marks a panic even when the text is not JSON; the fields
        // stay empty because nothing parses.
        QTest::newRow("name begins with panic-full, not JSON") << "panic-full-2024-03-01.ips"
                                                               << "this is not json\nnor this" << true << ""
                                                               << ""
                                                               << "";
        // The name check ignores case, and the name alone is enough with an empty text.
        QTest::newRow("name begins with PANIC in capitals") << "PANIC-base.ips"
                                                            << "" << true << ""
                                                            << ""
                                                            << "";
        // Empty text with an ordinary name gives an empty, non-panic report rather than a failure.
        QTest::newRow("empty text") << "x.ips"
                                    << "" << false << ""
                                    << ""
                                    << "";
        // product is taken from the body only, so a product in the header is ignored; the os
        // version comes from the header.
        QTest::newRow("header alone, no line feed")
            << "x.ips"
            << header({{"bug_type", "210"}, {"os_version", "iPhone OS 16"}, {"product", "in header"}}) << true
            << ""
            << "iPhone OS 16"
            << "";
        // A numeric timestamp is not converted: when stays empty.
        QTest::newRow("timestamp a number")
            << "x.ips" << reportFile({{"timestamp", 1709287872}}, {}) << false << ""
            << ""
            << "";
        // A header that is not a JSON object yields no fields and no panic flag, even with
        // bug_type 210 inside the array.
        QTest::newRow("header an array") << "x.ips"
                                         << "[{\"bug_type\":\"210\"}]\n{}" << false << ""
                                         << ""
                                         << "";
        // The body must be JSON as a whole, so the object after "not json" is not searched for,
        // while the header's os still comes through.
        QTest::newRow("body after blank lines is not JSON")
            << "x.ips"
            << "{\"os_version\":\"a\"}\nnot json {\"product\":\"p\"}" << false << ""
            << "a"
            << "";
        // The "Panic string" marker anywhere in the text makes a panic despite a non-panic bug
        // type.
        QTest::newRow("panic string marker anywhere")
            << "x.ips"
            << "{\"bug_type\":\"151\"}\nPanic string: something" << true << ""
            << ""
            << "";
        // panic(cpu in any body member also marks a panic when there is no panicString.
        QTest::newRow("panic(cpu in a body without panicString")
            << "reset.ips"
            << reportFile({{"bug_type", "151"}}, {{"string", "panic(cpu 1 caller 0x0): btn_rst"}}) << true
            << ""
            << ""
            << "";
        // Upper-case forms of both markers do not count.
        QTest::newRow("markers are case-sensitive")
            << "x.ips"
            << "{}\nPANIC(CPU 0) Missing Sensor panic STRING" << false << ""
            << ""
            << "";
        // The 26-character cut counts characters: 25 plain ones plus e with its accent make 26
        // characters but 27 code units, and the accent stays.
        QTest::newRow("cut keeps a combining accent with its letter")
            << "x.ips" << header({{"timestamp", "2024-03-01 10:11:12.00 +0" + decomposedE(1) + "0000"}})
            << false << "2024-03-01 10:11:12.00 +0" + decomposedE(1) << ""
            << "";
        // A tail of 200 accented letters is cut after the first of them, keeping both of its code
        // units.
        QTest::newRow("cut of a long timestamp keeps the accent")
            << "x.ips" << header({{"timestamp", "2024-03-01 10:11:12.00 +0" + decomposedE(200)}}) << false
            << "2024-03-01 10:11:12.00 +0" + decomposedE(1) << ""
            << "";
        // The emoji at character 26 is a surrogate pair and is kept whole; the tail after it goes.
        QTest::newRow("cut keeps an emoji whole")
            << "x.ips" << header({{"timestamp", QStringLiteral("2024-03-01 10:11:12.00 +0\U0001F600 tail")}})
            << false << QStringLiteral("2024-03-01 10:11:12.00 +0\U0001F600") << ""
            << "";
        // Only the start of a long version or product is kept: as much as a line shows of it.
        QTest::newRow("long version and product keep what is shown")
            << "x.ips"
            << reportFile({{"os_version", "iPhone OS " + QString(1'000'000, u'7')}},
                          {{"product", QString(301, u'p')}})
            << false << ""
            << "iPhone OS " + QString(289, u'7') + u'\u2026' << QString(299, u'p') + u'\u2026';
        // At exactly 300 characters no ellipsis is added. At 301 the text becomes 299 characters
        // plus U+2026, 300 in all, as in "iPhone OS " (10) plus 289 sevens above.
        QTest::newRow("version and product at the shown length stay whole")
            << "x.ips" << reportFile({{"os_version", QString(300, u'o')}}, {{"product", QString(300, u'p')}})
            << false << "" << QString(300, u'o') << QString(300, u'p');
    }
    // Parsing without a knowledge base never yields findings, and every report gets a non-null id
    // whatever the input.
    void readsHeaderAndBody() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        const velk::PanicReport report = parse(name, text, nullptr);
        QCOMPARE(report.name, name);
        QTEST(report.isPanic, "isPanic");
        QTEST(report.when, "when");
        QTEST(report.os, "os");
        QTEST(report.product, "product");
        QVERIFY(report.findings.isEmpty());
        QVERIFY(!report.id.isNull());
    }

    // The case name becomes the row name, and "!" and "-" travel as the expected product text.
    void jsonReaderChecksTheWholeDocument_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("product");
        for (const JsonCase& c : jsonCases())
            QTest::newRow(c.name) << c.json << c.product;
    }
    void jsonReaderChecksTheWholeDocument() {
        QFETCH(QString, json);
        QFETCH(QString, product);
        // Only the product key is asked for; an empty result means the document as a whole was
        // refused.
        const auto members = velk::PanicJson::objectMembers(json, {QLatin1StringView("product")});
        if (product == "!") {
            QVERIFY(members.isEmpty());
        } else if (product == "-") {
            QVERIFY(!members.contains("product") ||
                    members["product"].type != velk::PanicJson::Member::Type::string);
        } else {
            QCOMPARE(members.value("product").type, velk::PanicJson::Member::Type::string);
            QCOMPARE(members.value("product").text, product);
        }
        // QJsonDocument, which the reader stands in for, reads each document the same way.
        const QJsonDocument reference = QJsonDocument::fromJson(json.toUtf8());
        // The same expectation checked against QJsonDocument: refused documents are not objects,
        // and "-" cases parse but hold no string product.
        if (product == "!")
            QVERIFY(!reference.isObject());
        else if (product == "-")
            QVERIFY(reference.isObject() && !reference["product"].isString());
        else
            QCOMPARE(reference["product"].toString(), product);
    }

    // Numbers equal to 210 or 110 count in any decimal spelling, while a negative value, a
    // fraction and non-numbers do not.
    void bugTypeNumbersInPlainDecimal_data() {
        QTest::addColumn<QString>("bugType");
        QTest::addColumn<bool>("isPanic");
        QTest::newRow("210") << "210" << true;
        QTest::newRow("210.0") << "210.0" << true;
        QTest::newRow("2.1e2") << "2.1e2" << true;
        QTest::newRow("110") << "110" << true;
        QTest::newRow("-210") << "-210" << false;
        QTest::newRow("210.5") << "210.5" << false;
        QTest::newRow("true") << "true" << false;
        QTest::newRow("null") << "null" << false;
    }
    // The header is the whole text here, with no line feed and no body.
    void bugTypeNumbersInPlainDecimal() {
        QFETCH(QString, bugType);
        QTEST(parse("x.ips", "{\"bug_type\":" + bugType + "}", nullptr).isPanic, "isPanic");
    }

    void matchesTheRightText_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("found");

        QTest::newRow("in the panic string") << "x.ips" << panicString("a probe-x here") << true;
        // With panicString present only its text is scanned, so the probe-x in the header is
        // missed.
        QTest::newRow("only in the header, panic string present")
            << "x.ips" << reportFile({{"bug_type", "210"}, {"note", "probe-x"}}, {{"panicString", "nothing"}})
            << false;
        // Without panicString, the panic(cpu marker makes the whole file, header included, the
        // scanned text.
        QTest::newRow("whole file when a marker picks it")
            << "x.ips" << reportFile({{"note", "probe-x"}}, {{"string", "panic(cpu 0): y"}}) << true;
        // A panic known only by name has its first 4000 characters scanned: 1 + 3990 + 7 is 3998,
        // so probe-x is inside.
        QTest::newRow("first 4000 characters of a panic by name")
            << "panic-full.ips"
            << "x" + QString(3990, u' ') + "probe-x" << true;
        // 1 + 3993 + 7 is 4001 characters. The cut leaves "probe-", which the row's probe-[a-z] no
        // longer matches.
        QTest::newRow("past the first 4000 characters") << "panic-full.ips"
                                                        << "x" + QString(3993, u' ') + "probe-x" << false;
        // 3993 two-code-unit characters and "probe-x" are exactly 4000 characters.
        QTest::newRow("4000 characters, not code units")
            << "panic-full.ips" << decomposedE(3993) + "probe-x" << true;
        // Longer texts, cut from a window at their start that must grow for three-unit characters.
        const QString tail = decomposedE(20000);
        // The same 4000 characters followed by 20000 more, so the probe must be found in a cut of
        // a much longer text.
        QTest::newRow("4000 characters of a long text")
            << "panic-full.ips" << decomposedE(3993) + "probe-x" + tail << true;
        // e with two accents is one character of three code units; 3993 of them plus probe-x is
        // 4000 characters and 11986 code units.
        QTest::newRow("three code units a character")
            << "panic-full.ips" << QStringLiteral("e\u0301\u0301").repeated(3993) + "probe-x" + tail << true;
        // 3994 three-unit characters push the final x to character 4001.
        QTest::newRow("three code units a character, one too many")
            << "panic-full.ips" << QStringLiteral("e\u0301\u0301").repeated(3994) + "probe-x" + tail << false;
        // As above with two-unit characters: 3994 plus seven is 4001, so the x is cut.
        QTest::newRow("one character more cuts the probe")
            << "panic-full.ips" << decomposedE(3994) + "probe-x" << false;
        // A report that is not a panic is never scanned, even when a knowledge base is given.
        QTest::newRow("not a panic: never matched")
            << "x.ips" << reportFile({{"bug_type", "309"}}, {{"x", "probe-x"}}) << false;
    }
    void matchesTheRightText() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        // The one row needs a letter after probe-, so a cut that drops that letter turns the match
        // off.
        const velk::PanicKB kb = panictest::kb(panictest::document({panictest::row("probe", "probe-[a-z]")}));
        QTEST(!parse(name, text, &kb).findings.isEmpty(), "found");
    }

    void findingsFollowRowOrderThenMatchOrder() {
        const velk::PanicKB kb = panictest::kb(panictest::document(
            {panictest::row("first", "b(\\d)", "software"), panictest::row("broken", "(unclosed"),
             panictest::row("second", "A", "either")}));
        // first matches b1, b2 and b1 again, yet gives a single finding: all its matches carry the
        // same empty detail and collapse into one. The invalid "(unclosed" row yields nothing and
        // does not stop the rows after it.
        const velk::PanicReport report = parse("x.ips", panicString("a b1 A b2 a b1"), &kb);
        // "second" matches three times without a capture: one finding; "broken" is skipped.
        QCOMPARE(rowIds(report), (QStringList{"first", "second"}));
        const velk::PanicFinding& finding = report.findings.first();
        // Area, explanation, Hindi text and action come from the row as the panictest helpers
        // build it; kind is the row's third argument.
        QCOMPARE(finding.area, QStringLiteral("first area"));
        QCOMPARE(finding.kind, QStringLiteral("software"));
        QCOMPARE(finding.english, QStringLiteral("first explained"));
        QCOMPARE(finding.hindi, QStringLiteral("first hi"));
        QCOMPARE(finding.action, QStringLiteral("first action"));
        QCOMPARE(finding.confidence, QStringLiteral("medium"));
        QCOMPARE(finding.detail, QString()); // ordinary rows carry no detail, capture or not
        // Each finding gets its own id.
        QVERIFY(report.findings[0].id != report.findings[1].id);
    }

    // Daemon names are looked up in lower case: SpringBoard finds the springboard key, while
    // backboardd misses the BackBoardd key and falls back to "a system service".
    void watchdogDetailNamesTheDaemon() {
        const velk::PanicKB kb = panictest::kb(panictest::document(
            {panictest::row("watchdog_daemon", "checkins from (\\w+)", "software")}, {},
            {{"springboard", "home screen"}, {"BackBoardd", "never found: the key is not lower case"}}));
        const velk::PanicReport report = parse(
            "x.ips",
            panicString("checkins from SpringBoard\ncheckins from backboardd\ncheckins from SpringBoard"),
            &kb);
        // The repeated SpringBoard line gives the same detail and adds no finding.
        QCOMPARE(details(report), (QStringList{"SpringBoard: home screen", "backboardd: a system service"}));

        // Without a capture group the daemon name is empty, leaving ": a system service".
        const velk::PanicKB noGroup = panictest::kb(
            panictest::document({panictest::row("watchdog_daemon", "checkins from \\w+", "software")}));
        QCOMPARE(details(parse("x.ips", panicString("checkins from SpringBoard"), &noGroup)),
                 QStringList{": a system service"});
    }

    void reverseDomainDaemonIsLookedUpByItsLastComponent() {
        const velk::PanicKB kb = panictest::kb(panictest::document(
            {panictest::row("watchdog_daemon", "checkins from ([\\w.]+)", "software")}, {},
            {{"backboardd", "touch and buttons"},
             {"springboard", "home screen"},
             {"logd", "the log"},
             {"com.vendor.logd", "the vendor's log"}}));
        const velk::PanicReport report = parse("x.ips",
                                               panicString("checkins from com.vendor.backboardd\n"
                                                           "checkins from com.vendor.SpringBoard\n"
                                                           "checkins from com.vendor.logd\n"
                                                           "checkins from com.vendor.unknownd\n"
                                                           "checkins from backboardd.helper\n"),
                                               &kb);
        // com.vendor.logd is found whole before its last component logd is tried.
        // backboardd.helper is looked up as helper only, so its first part never matches.
        QCOMPARE(
            details(report),
            (QStringList{"com.vendor.backboardd: touch and buttons", "com.vendor.SpringBoard: home screen",
                         "com.vendor.logd: the vendor's log", // the whole name first
                         "com.vendor.unknownd: a system service", "backboardd.helper: a system service"}));
    }

    void missingSensorTokensBecomeSensorEntries() {
        const velk::PanicKB kb = panictest::kb(
            panictest::document({panictest::row("missing_sensor", "missing: ([^\\n]*)")},
                                {{"accel", panictest::sensor("Accelerometer", "high")},
                                 {"gyro", panictest::sensor("Gyroscope", "medium")},
                                 {"Mag", panictest::sensor("never found: the key is not lower case")}}));
        // The capture "'Accel', [Gyro];mag\ttail:" splits at the comma and space, the semicolon
        // and the tab, and the trailing colon is dropped, giving four tokens.
        const velk::PanicReport report =
            parse("x.ips", panicString("missing: 'Accel', [Gyro];mag\ttail:"), &kb);
        QCOMPARE(report.sensors.size(), 4);
        // Entries keep the raw token as their name but are looked up without quotes or brackets
        // and in lower case: 'Accel' finds accel.
        QCOMPARE(report.sensors[0], (velk::PanicSensorEntry{"'Accel'", "Accelerometer", "high"}));
        QCOMPARE(report.sensors[1], (velk::PanicSensorEntry{"[Gyro]", "Gyroscope", "medium"}));
        // mag misses the Mag key and gets a generated part naming the token, with low confidence.
        QCOMPARE(report.sensors[2],
                 (velk::PanicSensorEntry{
                     "mag", "Sensor line 'mag' (not in the table): a flex cable or the board", "low"}));
        QCOMPARE(report.sensors[3].name, QStringLiteral("tail"));
        // The one match gives one finding, its detail the tokens joined by comma and space.
        QCOMPARE(details(report), QStringList{"'Accel', [Gyro], mag, tail"});
    }

    void eachMissingSensorMatchNamesItsOwnTokens() {
        const velk::PanicKB kb =
            panictest::kb(panictest::document({panictest::row("missing_sensor", "missing: (\\w+)")},
                                              {{"mic1", panictest::sensor("Bottom mic")}}));
        // mic1 matches twice and prs0 once; the bare "missing:" at the end has no word to capture
        // and does not match.
        const velk::PanicReport report =
            parse("x.ips", panicString("missing: mic1\nmissing: prs0\nmissing: mic1\nmissing:"), &kb);
        // The repeated match adds its sensor entry again but no second finding.
        QCOMPARE(details(report), (QStringList{"mic1", "prs0"}));
        // Sensor entries are added per match, so mic1 appears twice: three entries for two
        // findings.
        QCOMPARE(report.sensors.size(), 3);
        QCOMPARE(report.sensors[2].part, QStringLiteral("Bottom mic"));
    }

    void noKnowledgeBaseStillTellsPanicsApart() {
        // With no knowledge base the panic flag still comes from the bug type, and no findings or
        // sensor entries are made.
        const velk::PanicReport report = parse("x.ips", panicString("missing: mic1"), nullptr);
        QVERIFY(report.isPanic);
        QVERIFY(report.findings.isEmpty());
        QVERIFY(report.sensors.isEmpty());
    }

    void longPanicTextKeepsRowOrder() {
        // Long enough for the rows to be scanned on several threads.
        const velk::PanicKB kb = panictest::kb(panictest::document(
            {panictest::row("watchdog_daemon", "from (\\w+)", "software"), panictest::row("plain", "beta"),
             panictest::row("missing_sensor", "missing: (\\w+)"), panictest::row("last", "alpha")}));
        // Two paddings of 300 KiB each put over 600,000 characters between the matches.
        const QString padding(300 * 1024, u' ');
        const velk::PanicReport report = parse(
            "x.ips",
            panicString("alpha from b" + padding + "missing: mic1 beta from a" + padding + "missing: prs0"),
            &kb);
        // Findings come out grouped by row in table order, and by position in the text within a
        // row.
        QCOMPARE(rowIds(report), (QStringList{"watchdog_daemon", "watchdog_daemon", "plain", "missing_sensor",
                                              "missing_sensor", "last"}));
        // Ordinary rows give empty details, and the daemons b and a have no table entry, so both
        // fall back.
        QCOMPARE(details(report),
                 (QStringList{"b: a system service", "a: a system service", "", "mic1", "prs0", ""}));
        // Both sensor tokens are recorded even with no sensor table.
        QCOMPARE(report.sensors.size(), 2);
    }

    void aFloodOfMatchesIsBounded() {
        const velk::PanicKB kb =
            panictest::kb(panictest::document({panictest::row("watchdog_daemon", "from (d\\d+)", "software"),
                                               panictest::row("missing_sensor", "missing: ([^\\n]*)")}));
        QString text;
        // 1000 different daemon names and 1000 identical sensor lines.
        for (int i = 0; i < 1000; ++i)
            text += "from d" + QString::number(i) + "\nmissing: a b c\n";
        const velk::PanicReport report = parse("x.ips", panicString(text), &kb);
        // The daemon row stops at maxMatchesPerRow findings, and the sensor row's identical
        // details add just one more.
        QCOMPARE(report.findings.size(), velk::PanicAnalyzer::maxMatchesPerRow + 1);
        // Each sensor match adds three entries, 3000 in all, and the list stops at
        // maxSensorEntries.
        QCOMPARE(report.sensors.size(), velk::PanicAnalyzer::maxSensorEntries);
        QCOMPARE(report.findings.last().detail, QStringLiteral("a, b, c"));
    }
};

VELK_TEST_MAIN(TestPanicParser)
#include "TestPanicParser.moc"
