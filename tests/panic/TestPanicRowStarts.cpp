/*
 * Tests the start index the analyzer uses so that rows are tried only where they can match.
 * matchStarts reads the literal starts of a pattern, lowercased, or gives none when no literal
 * must begin every match. PanicRowStarts::find then locates every start of every row in one pass,
 * sets flags for rows with no starts or too many places, and refuses text with lone surrogates.
 * The analyzer using the index is compared against a copy of the knowledge base with the index
 * cleared, on generated dense text and on the shared reports. Captures, findings and sensors must
 * all come out identical.
 */
#include "panic/PanicAnalyzer.h"
#include "panic/PanicFile.h"
#include "panic/PanicKB.h"
#include "panic/PanicRowStarts.h"
#include "support/TestMain.h"

#include <QDir>
#include <QRegularExpression>

namespace {

using Places = velk::PanicRowStarts::Places;

// Every code point but the surrogates, each once, in order.
QString everyCodePoint() {
    // Code points from 0x10000 up take two UTF-16 units, so twice 0x110000 covers the whole text.
    QString text;
    text.reserve(0x110000 * 2);
    // Starts at 1, leaving out NUL. D800 to DFFF are left out because they are not characters on
    // their own; in the text they appear only as the halves of pairs for code points from 0x10000
    // up.
    for (char32_t c = 1; c < 0x110000; ++c)
        if (c < 0xd800 || c > 0xdfff)
            text += QString::fromUcs4(&c, 1);
    return text;
}

// A panic text full of findings, with the signatures written in several cases and with look-alike
// letters, and near misses of most rows between them.
QString denseText() {
    // Opens with a panic header, then repeats one finding many times with different daemon names
    // so a row fires at many places.
    QString text = QStringLiteral("panic(cpu 0 caller 0xfffffff0): dense\n");
    for (int i = 0; i < 120; ++i)
        text +=
            QStringLiteral("userspace watchdog timeout: no successful checkins from d%1.vendor in 180 s\n")
                .arg(i);
    for (int line = 0; line < 12; ++line)
        text += QStringLiteral("Missing sensor(s): s%1a s%1b, s%1c;\n").arg(line);
    text += QStringLiteral(
        "MISSING SENSORS: TG0B prs0\nno check-ins from backboardd\nno checkins from\n"
        "i2c2::_checkTransferStatus: timed out waiting\ni2c ok i2c3 NAKed i2c4 arbitration lost\n"
        "\u212Aernel data abort at pc\nkernel Data Abort\nbaseband firmware is not responding\n"
        "btn_rst BUTTON RESET forced restart forced reboot\n[kalloc.48]: element modified after free\n"
        "tag check fault\nkernel \u017Ftack overflow\nthermal shutdown\nwdt timeout; hardware watchdog "
        "fired\n"
        "nand read timed out; nvme fatal error; ans2: recoverable panic; ANS assertion failed\n"
        "display controller link failed; dcp crash; display pipe underrun\n"
        "SMC: key BNum out of range; smc-panic\ncpu 12 failed to respond\npmap_enter: invalid mapping\n"
        "IOUserClient::externalMethod cannot find the IOService\nunable to find io80211\n"
        "amcc_lock.c: not locked; ktrr: fail\nunexpected synchronous exception at el1\nel1 exception "
        "unhandled\n"
        "zone map exhausted; zalloc: zone exhausted\ninitproc exited\ncode signing error\nsleep/wake hang\n");
    // Register-dump lines packed with start words (el, zone, i2c, cpu, core, no) that begin no
    // full match, so many candidate places are tried and rejected. The hex field is 8 digits,
    // zero-padded: i = 1 gives 7919 = "00001eef".
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("\t\t  lr: 0xfffffff0%1  fp: 0xfffffe00%1 el kernel zone i2c cpu core no \n")
                    .arg(i * 7919, 8, 16, QLatin1Char('0'));
    return text;
}

// Takes the knowledge base by value and clears its start index, giving a copy whose rows scan the
// whole text. The shared instance is not changed.
velk::PanicKB withoutStarts(velk::PanicKB kb) {
    kb.rowStarts = velk::PanicRowStarts();
    return kb;
}

// The defaulted == lets QCOMPARE compare whole lists of findings.
struct Finding {
    QString rowId;
    QString detail;
    friend bool operator==(const Finding&, const Finding&) = default;
};

// Keeps only rowId and detail, so the comparison ignores every other field of PanicFinding.
QList<Finding> findings(const velk::PanicReport& report) {
    QList<Finding> list;
    for (const velk::PanicFinding& finding : report.findings)
        list.append({finding.rowId, finding.detail});
    return list;
}

} // namespace

class TestPanicRowStarts : public QObject {
    Q_OBJECT

private slots:
    // Expected starts are lowercased and listed in sorted order. An empty list means no literal is
    // known to begin every match, whether because a branch can start with anything or because the
    // pattern uses syntax the reader does not handle.
    void readsTheStartsOfAPattern_data() {
        QTest::addColumn<QString>("regex");
        QTest::addColumn<QStringList>("starts");

        const QStringList none;
        QTest::newRow("plain text, lowered") << "Kernel Data Abort" << QStringList{"kernel data abort"};
        QTest::newRow("branches and a group of words")
            << "btn_rst|button reset|forced (?:reset|restart)"
            << QStringList{"btn_rst", "button reset", "forced reset", "forced restart"};
        // \b consumes nothing, so the word after the group still joins each start.
        QTest::newRow("word boundaries consume nothing")
            << R"(\bwdt (?:timeout|expired)\b)" << QStringList{"wdt expired", "wdt timeout"};
        QTest::newRow("ends at a class") << R"(i2c[^\r\n]{0,80}?timeout)" << QStringList{"i2c"};
        QTest::newRow("ends before an optional group") << "no (?:successful )?checkins" << QStringList{"no "};
        QTest::newRow("ends before an optional letter") << "check-?ins" << QStringList{"check"};
        QTest::newRow("ends before a repeated letter") << "ab+c" << QStringList{"a"};
        QTest::newRow("ends before counted repeats") << "ab{2}c" << QStringList{"a"};
        QTest::newRow("a brace of its own ends it") << "a{b" << QStringList{"a"};
        QTest::newRow("escaped punctuation") << R"(userclient::\(x\))" << QStringList{"userclient::(x)"};
        QTest::newRow("group that goes on in a class")
            << "(?:cpu|core) [0-9]" << QStringList{"core ", "cpu "};
        QTest::newRow("capturing group") << "(ab|cd)e" << QStringList{"abe", "cde"};
        QTest::newRow("group with an empty branch") << "(?:|ab)cd" << QStringList{"abcd", "cd"};
        // "display controller" is dropped because every place it occurs is already a place of
        // "display".
        QTest::newRow("a start inside another") << "display|display controller" << QStringList{"display"};
        // An empty branch can match anywhere, so no start can stand for the pattern.
        QTest::newRow("empty branch") << "abc|" << none;
        QTest::newRow("class first") << "[a-z]+x" << none;
        QTest::newRow("optional group first") << "(?:ab)?c" << none;
        QTest::newRow("any character first") << ".abc" << none;
        QTest::newRow("anchor first") << "^abc" << none;
        QTest::newRow("digit class first") << R"(\d+abc)" << none;
        QTest::newRow("look-ahead") << "(?=ab)abc" << none;
        // (?x) changes how later spaces are read, so the whole pattern gives no starts.
        QTest::newRow("options later on") << "abc(?x)d|e f" << none;
        QTest::newRow("quoting") << R"(\Qa|b\E)" << none;
        QTest::newRow("back reference") << R"(a(b)\1)" << none;
        QTest::newRow("match start reset") << R"(ab\Kc)" << none;
        QTest::newRow("verb") << "(*UTF)abc" << none;
        QTest::newRow("beyond ASCII") << QString::fromUtf8("\xc3\xa9t\xc3\xa9") << none;
        // 9 × 8 = 72 two-letter branches, more starts than matchStarts keeps, so it gives none.
        QStringList words;
        for (char a = 'a'; a <= 'i'; ++a)
            for (char b = 'a'; b <= 'h'; ++b)
                words.append(QString(QChar(a)) + QChar(b));
        QTest::newRow("too many starts") << words.join(u'|') << none;
    }
    void readsTheStartsOfAPattern() {
        QFETCH(QString, regex);
        // Checks that the pattern is valid first, so a bad data row is not mistaken for a
        // matchStarts result.
        QVERIFY(QRegularExpression(regex).isValid());
        QTEST(velk::matchStarts(regex), "starts");
    }

    // The one pass is only worth it when each shipped row is tried at its starts.
    void everyShippedRowHasStarts() {
        // Every shipped row must have at least one start, so that each row is tried only at its
        // starts.
        for (const velk::PanicKB::Row& row : velk::PanicKB::shared()->rows)
            QVERIFY2(!row.starts.isEmpty(), qPrintable(row.id));
    }

    // A start matches what the case-insensitive expressions match, look-alike letters included.
    void startsMatchAsTheExpressionsDo() {
        // One row per printable ASCII character from 0x20 to 0x7e. Each row's start is the
        // lowercased character, and its reference is the escaped character as a case-insensitive
        // expression.
        QList<QStringList> starts;
        QList<QRegularExpression> expressions;
        for (char16_t c = 0x20; c < 0x7f; ++c) {
            starts.append({QString(QChar(c)).toLower()});
            expressions.append(QRegularExpression(QRegularExpression::escape(QString(QChar(c))),
                                                  QRegularExpression::CaseInsensitiveOption));
        }
        const QString text = everyCodePoint();
        // The limit equals the text length, so no row can overflow it. Offsets are UTF-16 indices,
        // the same units as capturedStart, so they compare directly.
        const auto places = velk::PanicRowStarts(starts).find(text, text.size());
        // find returns an optional; an empty one means the text was refused.
        QVERIFY(places);
        for (qsizetype row = 0; row < starts.size(); ++row) {
            QList<qsizetype> matched;
            auto matches = expressions[row].globalMatch(text);
            while (matches.hasNext())
                matched.append(matches.next().capturedStart());
            QCOMPARE((*places)[row].offsets, matched);
        }
    }

    void findsEveryPlaceOfEveryRow() {
        // In "ABCabcxbcdcab", "abc" begins at 0 and 3, "bc" at 1, 4 and 7, "xbcd" at 6, and "cab"
        // at 2 and 10; the third row has no starts and is marked anywhere.
        const velk::PanicRowStarts rowStarts({{"abc"}, {"bc", "xbcd"}, {}, {"cab"}, {"zz"}});
        const auto places = rowStarts.find(u"ABCabcxbcdcab", 100);
        QVERIFY(places);
        QCOMPARE(places->size(), 5);
        QCOMPARE((*places)[0].offsets, (QList<qsizetype>{0, 3}));
        QCOMPARE((*places)[1].offsets,
                 (QList<qsizetype>{1, 4, 6, 7})); // in order, though found at their ends
        QVERIFY((*places)[2].anywhere);
        QCOMPARE((*places)[3].offsets, (QList<qsizetype>{2, 10}));
        QVERIFY((*places)[4].offsets.isEmpty());
        QVERIFY(!(*places)[4].anywhere && !(*places)[4].many);
    }

    // With a limit of 2, row 0 has four places ("cbbbd" at 0, "b" at 1, 2 and 3), so it is marked
    // many and keeps only the first, 0. Row 1's one place, 4, stays within the limit.
    void tooManyPlacesKeepTheFirst() {
        // The long start ends last but begins first.
        const velk::PanicRowStarts rowStarts({{"b", "cbbbd"}, {"d"}});
        const auto places = rowStarts.find(u"cbbbd", 2);
        QVERIFY(places);
        QVERIFY((*places)[0].many);
        QCOMPARE((*places)[0].offsets, QList<qsizetype>{0});
        QVERIFY(!(*places)[1].many);
        QCOMPARE((*places)[1].offsets, QList<qsizetype>{4});
    }

    // An unpaired high or low surrogate makes find refuse the text; the pair after "ab" in the
    // last check is accepted.
    void loneSurrogateFindsNothing_data() {
        QTest::addColumn<QString>("text");
        const QString ab = QStringLiteral("ab");
        QTest::newRow("high alone") << ab + QChar(0xd83d) + u'c';
        QTest::newRow("high at the end") << ab + QChar(0xd83d);
        QTest::newRow("low alone") << ab + QChar(0xde00) + u'c';
    }
    void loneSurrogateFindsNothing() {
        QFETCH(QString, text);
        QVERIFY(!velk::PanicRowStarts({{"ab"}}).find(text, 100));
        QVERIFY(velk::PanicRowStarts({{"ab"}}).find(u"ab\U0001F600", 100));
    }

    // Trying the rows only at their places finds what scanning the whole text with each row finds.
    void placesFindWhatAWholeScanFinds_data() {
        // Each text must give the same results with and without the index.
        QTest::addColumn<QString>("text");
        QTest::newRow("dense") << denseText();
        QTest::newRow("dense in capitals") << denseText().toUpper();
        QTest::newRow("dense, many times over") << denseText().repeated(40);
        QTest::newRow("starts and nothing more")
            << QStringLiteral("no i2c nand cpu core zone el ").repeated(5000);
        // find refuses text with a lone surrogate, as loneSurrogateFindsNothing shows, yet the
        // analyzer's results must still equal the whole scan.
        QTest::newRow("a lone surrogate") << denseText() + QChar(0xd800);
        QTest::newRow("empty") << QString();
    }
    void placesFindWhatAWholeScanFinds() {
        QFETCH(QString, text);
        const velk::PanicKB& kb = *velk::PanicKB::shared();
        const velk::PanicKB scanned = withoutStarts(kb);
        // Compares the raw captures first, then the findings and sensors that parse builds from
        // them.
        const QList<QStringList> captures = velk::PanicAnalyzer::captures(kb, text);
        QCOMPARE(captures, velk::PanicAnalyzer::captures(scanned, text));

        // Prefixes a JSON header line and "Panic string: " so parse reads the text as a panic
        // report.
        const QString file = QStringLiteral("{\"bug_type\":\"210\"}\nPanic string: ") + text;
        const velk::PanicReport report = velk::PanicAnalyzer::parse("panic-full.ips", file, &kb);
        const velk::PanicReport expected = velk::PanicAnalyzer::parse("panic-full.ips", file, &scanned);
        QCOMPARE(findings(report), findings(expected));
        QCOMPARE(report.sensors, expected.sensors);
    }

    void placesFindWhatAWholeScanFindsInTheSharedReports() {
        const QString directory = velk::test::sharedDataDirectory() + QStringLiteral("/panic-reports");
        VELK_REQUIRE_SHARED_DATA(directory);
        const velk::PanicKB& kb = *velk::PanicKB::shared();
        const velk::PanicKB scanned = withoutStarts(kb);
        const QStringList names = QDir(directory).entryList({QStringLiteral("*.ips")}, QDir::Files);
        // Requires at least 30 reports so a near-empty folder cannot make the comparisons pass
        // trivially.
        QVERIFY(names.size() >= 30);
        int findingCount = 0;
        for (const QString& name : names) {
            const velk::PanicFileRead file = velk::readPanicFile(directory + u'/' + name);
            QVERIFY2(file.text, qPrintable(name));
            // The whole file as the text, which holds far more than a panic text does.
            QCOMPARE(velk::PanicAnalyzer::captures(kb, *file.text),
                     velk::PanicAnalyzer::captures(scanned, *file.text));
            const velk::PanicReport report = velk::PanicAnalyzer::parse(name, *file.text, &kb);
            const velk::PanicReport expected = velk::PanicAnalyzer::parse(name, *file.text, &scanned);
            QCOMPARE(findings(report), findings(expected));
            QCOMPARE(report.sensors, expected.sensors);
            findingCount += int(report.findings.size());
        }
        // At least one finding across all files, so equal results are not just two empty lists.
        QVERIFY(findingCount > 0);
    }
};

// The class is declared in this .cpp, so its moc output is included below for the Q_OBJECT slots
// to be registered.
VELK_TEST_MAIN(TestPanicRowStarts)
#include "TestPanicRowStarts.moc"
