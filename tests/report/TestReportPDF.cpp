/*
 * Checks the PDF report and the text lines it is built from. Phone pairs a fake platform with a
 * result store and calls reportLines or ReportPDF::make on them. The helpers read finished PDFs
 * back through the poppler command-line tools pdfinfo, pdftotext and pdftoppm. Page tests compare
 * each page's text with the matching 67-line slice of reportLines, after both sides are simplified
 * the same way. Other tests cover the file name taken from the fake clock's second, isolation of
 * typed right-to-left text, cutting of long lines, replacement of a planted symbolic link, and
 * that each failed write leaves no report file behind.
 */
#include "report/ReportPDF.h"
#include "results/Catalogue.h"
#include "results/ResultStore.h"
#include "support/FakePlatform.h"
#include "support/FileSizeLimit.h"
#include "support/TestMain.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <unistd.h>

using velk::TestStatus;

namespace {

// Report lines per A4 page; the page count is the ceiling of lines over 67, so 106 lines give (106
// + 66) / 67 = 2 pages.
constexpr int linesPerPage = 67;

// The output of a poppler tool run on `pdf`; empty (and a failed check) when it fails.
QString poppler(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    // A tool that times out after 60 seconds, crashes or exits non-zero yields an empty string, so
    // pageCount then finds no match and pageText returns no lines.
    if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning() << tool << "failed:" << process.readAllStandardError();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pageCount(const QString& pdf) {
    // pdfinfo prints one "Pages: N" line among others; the multiline option lets ^ and $ match at
    // each line instead of the whole output.
    const QRegularExpressionMatch pages =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption)
            .match(poppler(QStringLiteral("pdfinfo"), {pdf}));
    // -1 stands for "unknown" and never equals a real expected page count, so a failed tool fails
    // the comparison.
    return pages.hasMatch() ? pages.captured(1).toInt() : -1;
}

// The non-empty lines of one page as the PDF holds them, each with its white space simplified (the
// text tool reads runs of spaces inside a line as one).
QStringList pageText(const QString& pdf, int page) {
    const QString number = QString::number(page);
    // Giving the same page to -f and -l limits the output to that one page, -layout keeps each
    // printed line on its own output line, and "-" sends the text to standard output.
    const QString text =
        poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), number,
                                              QStringLiteral("-l"), number, pdf, QStringLiteral("-")});
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // simplified() trims the ends and collapses inner runs of white space, so blank and
        // space-only lines are dropped.
        if (!line.simplified().isEmpty())
            lines.append(line.simplified());
    }
    return lines;
}

// The report lines as pageText reads them back.
QStringList simplifiedNonEmpty(const QStringList& lines) {
    // Applies exactly the filtering that pageText applies, so an expected slice of report lines
    // and the text read from the PDF compare equal line by line.
    QStringList kept;
    for (const QString& line : lines)
        if (!line.simplified().isEmpty())
            kept.append(line.simplified());
    return kept;
}

// The lines that start with `prefix`.
QStringList linesStartingWith(const QStringList& lines, const QString& prefix) {
    QStringList found;
    for (const QString& line : lines)
        if (line.startsWith(prefix))
            found.append(line);
    return found;
}

// The store is built from fake.platform(), so fake must stay declared before store: members are
// initialised in declaration order.
struct Phone {
    velk::FakePlatform fake;
    velk::ResultStore store{fake.platform()};

    // The default summary is the text an untouched store summarises to, 78 tests not done.
    QStringList lines(const QString& summary = QStringLiteral("INCOMPLETE: 78 test(s) not done yet")) {
        return velk::reportLines(store, summary, fake.platform());
    }
    std::optional<QString>
    make(const QString& summary = QStringLiteral("INCOMPLETE: 78 test(s) not done yet")) {
        return velk::ReportPDF::make(store, summary, fake.platform());
    }
    // Whole seconds come from integer division of the fake clock's milliseconds, so
    // 1'765'893'900'999 ms names the file VELK-report-1765893900.pdf.
    QString expectedPath() const {
        return QDir(fake.storage.temporaryDirectory().value())
            .filePath(QStringLiteral("VELK-report-%1.pdf").arg(fake.clock.nowMs() / 1000));
    }
};

} // namespace

class TestReportPDF : public QObject {
    Q_OBJECT

private slots:
    void fileIsNamedAfterTheCurrentSecondInTheTemporaryDirectory() {
        Phone phone;
        // The 999 ms part is dropped from the name, which the expected path below shows.
        phone.fake.clock.setNow(1'765'893'900'999);
        const std::optional<QString> first = phone.make();
        QCOMPARE(
            first,
            QDir(phone.fake.storage.temporaryDirectory().value()).filePath("VELK-report-1765893900.pdf"));
        QVERIFY(QFileInfo(*first).isFile());

        // Within the same second the second report replaces the first; a second later it is a new file.
        phone.fake.clock.setNow(1'765'893'900'000);
        phone.store.setOperatorName(QStringLiteral("Second"));
        QCOMPARE(phone.make(), first);
        // The page now carries the second operator, so the file was rewritten and not left as it
        // was.
        QVERIFY(pageText(*first, 1).contains(QStringLiteral("Operator: Second Shop:")));
        // One second later the name changes, and the earlier file must remain next to the new one.
        phone.fake.clock.setNow(1'765'893'901'000);
        const std::optional<QString> later = phone.make();
        QVERIFY(later && *later != *first);
        QVERIFY(QFileInfo::exists(*first) && QFileInfo::exists(*later));
    }

    void headerTellsThePhoneTheOperatorAndTheDate() {
        Phone phone;
        phone.fake.system.identifier = QStringLiteral("iPhone15,3");
        phone.fake.system.version = QStringLiteral("17.5.1");
        phone.store.setOperatorName(QStringLiteral("Ana"));
        phone.store.setShopId(QStringLiteral("S-12"));
        phone.store.setLcd(QStringLiteral("Original"));
        const QStringList lines = phone.lines(QStringLiteral("ATTENTION: 2 test(s) failed"));
        // The first five lines: title, a blank, the summary passed in, the phone with its
        // identifier and system version, and operator and shop separated by three spaces.
        QCOMPARE(lines.mid(0, 5),
                 (QStringList{"VELK QC REPORT", "", "ATTENTION: 2 test(s) failed",
                              "Phone: Apple iPhone15,3  iOS 17.5.1", "Operator: Ana   Shop: S-12"}));
        // The date line has a day of one or two digits, a three-letter month, a four-digit year
        // and a 24-hour time, as in "5 Mar 2025, 14:07".
        QVERIFY2(QRegularExpression(QStringLiteral("^Date: \\d{1,2} [A-Z][a-z]{2} \\d{4}, \\d\\d:\\d\\d$"))
                     .match(lines[5])
                     .hasMatch(),
                 qPrintable(lines[5]));
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(phone.fake.clock.nowMs());
        // The time must be the fake clock's time in local time, not the real time of the test run.
        QVERIFY(lines[5].endsWith(now.toString(QStringLiteral("HH:mm"))));
        // The display panel line is followed by two blank lines, and the first group, AUDIO,
        // starts at index 9 when there are no defects.
        QCOMPARE(lines.mid(6, 3), (QStringList{"Display panel: Original", "", ""}));
        QCOMPARE(lines[9], QStringLiteral("AUDIO"));

        // Nothing typed yet: the labels stand alone.
        Phone blank;
        // With empty fields, "Operator: " + "" + "   Shop: " leaves four spaces after the first
        // colon.
        QCOMPARE(blank.lines()[4], QStringLiteral("Operator:    Shop: "));
    }

    // A right-to-left override typed into the name reorders only the name, not the rest of its line.
    void typedTextCannotReorderItsLine() {
        Phone phone;
        phone.store.setOperatorName(QStringLiteral("\u202eBob"));
        phone.store.setShopId(QStringLiteral("SHOP-42"));
        phone.store.record(40, velk::TestStatus::fail, QStringLiteral("\u202edead zone"),
                           QStringLiteral("\u05e9\u05dd 3"));

        const QStringList lines = phone.lines();
        // In the report line the typed name is wrapped in the Unicode first-strong-isolate and
        // pop-directional-isolate marks, so its override ends with the name.
        QCOMPARE(lines[4], QStringLiteral("Operator: \u2068\u202eBob\u2069   Shop: SHOP-42"));
        QCOMPARE(phone.store.operatorName(), QStringLiteral("\u202eBob")); // stored as typed
        QCOMPARE(phone.store.payload().value("operator").toString(), QStringLiteral("\u202eBob"));

        const std::optional<QString> pdf = phone.make();
        QVERIFY(pdf);
        const QStringList page = pageText(*pdf, 1);
        // Read back from the PDF, the operator line must still end with the shop, which an
        // unisolated override would have moved.
        const QStringList operatorLine = linesStartingWith(page, QStringLiteral("Operator: "));
        QCOMPARE(operatorLine.size(), 1);
        QVERIFY2(operatorLine.first().endsWith(QStringLiteral("Shop: SHOP-42")),
                 qPrintable(operatorLine.first()));
        const QStringList testLine = linesStartingWith(page, QStringLiteral("#40 "));
        QCOMPARE(testLine.size(), 1);
        // The override in the result's detail must not move the status text of test 40's line
        // either.
        QVERIFY2(testLine.first().contains(QStringLiteral(": FAIL - ")), qPrintable(testLine.first()));
    }

    void defectsAreListedInStoredOrder() {
        Phone phone;
        // Each item holds part, defect, severity and a fourth field; only the first three are
        // printed, as "  Part: Defect (Severity)".
        phone.store.setCosmetic(
            {{"Back", "Scratch", "Minor", "not printed"}, {"Frame", "Dent", "Major", ""}});
        const QStringList lines = phone.lines();
        // Defects add a blank line, a "DEFECTS" heading and one line per item before the two blank
        // lines that close the header.
        QCOMPARE(lines.mid(7, 6),
                 (QStringList{"", "DEFECTS", "  Back: Scratch (Minor)", "  Frame: Dent (Major)", "", ""}));
        QVERIFY(!lines.join('\n').contains(QStringLiteral("not printed")));
    }

    void testsComeByGroupInAlphabeticalOrderWithTheirResults() {
        Phone phone;
        phone.store.record(2, TestStatus::fail, QStringLiteral("3 dead zones"),
                           QStringLiteral("top left\ncorner"));
        phone.store.record(1, TestStatus::na);
        phone.store.record(9, TestStatus::pass, QString(), QStringLiteral("loud\r\nand clear"));
        const QStringList lines = phone.lines();

        // A group heading is a line that follows a blank line and does not start with a space; the
        // search starts at index 9 to skip the report header.
        QStringList groups;
        for (int i = 9; i < lines.size(); ++i)
            if (lines[i - 1].isEmpty() && !lines[i].startsWith(QLatin1Char(' ')))
                groups.append(lines[i]);
        QCOMPARE(groups, (QStringList{"AUDIO", "BATTERY & PORTS", "BIOMETRICS", "CAMERA", "CONNECTIVITY",
                                      "COSMETIC", "DISPLAY", "SECURITY", "SENSORS", "STORAGE & IDENTITY"}));

        const QString touch = velk::catalogueTest(2)->name;
        // A test line reads "  #id name: STATUS", followed by " - detail" when a detail was
        // recorded.
        const qsizetype at = lines.indexOf("  #2 " + touch + ": FAIL - 3 dead zones");
        QVERIFY(at > 0);
        // An observation goes on the next line with seven spaces of indent, and its line breaks
        // ("\n" and "\r\n" alike) become single spaces.
        QCOMPARE(lines[at + 1], QStringLiteral("       top left corner"));
        // Test 1 comes right before test 2 in its group, and not-applicable is printed as
        // NOT_APPLICABLE.
        QCOMPARE(lines[at - 1], "  #1 " + velk::catalogueTest(1)->name + ": NOT_APPLICABLE");
        const qsizetype speaker = lines.indexOf("  #9 " + velk::catalogueTest(9)->name + ": PASS");
        QVERIFY(speaker > 0);
        QCOMPARE(lines[speaker + 1], QStringLiteral("       loud and clear"));

        // No observation, no line of its own: 8 header lines, 2 per group, one per test and two observations.
        QCOMPARE(lines.size(), 8 + 2 * 10 + 78 + 2);
        QCOMPARE(linesStartingWith(lines, QStringLiteral("  #")).size(), 78);
        // All 78 tests get a line, and the 75 that were not recorded read NOT DONE.
        QCOMPARE(linesStartingWith(lines, QStringLiteral("  #")).filter(QStringLiteral(": NOT DONE")).size(),
                 75);
    }

    // The lines that the PDF holds, page by page: 67 a page, the 68th line first on the second.
    void pagesHoldSixtySevenLinesEach_data() {
        QTest::addColumn<int>("observations"); // tests with an observation
        QTest::addColumn<int>("defects");
        QTest::addColumn<int>("pages");
        // Worked counts: 106 lines with no results; each observation adds 1 line, so 78 give 184;
        // defects add 2 + n, so 40 give 226; 28 observations give 134 = 2 × 67; one more defect
        // adds 3 lines, making 137 and a third page.
        QTest::newRow("no results") << 0 << 0 << 2;                    // 106 lines
        QTest::newRow("every test observed") << 78 << 0 << 3;          // 184 lines
        QTest::newRow("observed, with many defects") << 78 << 40 << 4; // 226 lines
        QTest::newRow("exactly two full pages") << 28 << 0 << 2;       // 134 lines
        QTest::newRow("one line onto a third page") << 28 << 1 << 3;   // 137 lines
    }
    void pagesHoldSixtySevenLinesEach() {
        QFETCH(int, observations);
        QFETCH(int, defects);
        QFETCH(int, pages);
        Phone phone;
        // Observes the first N catalogue tests, each with a distinct "seen id" text so lines
        // cannot be mistaken for one another.
        for (const velk::QTest& test : velk::catalogue().mid(0, observations))
            phone.store.record(test.id, TestStatus::pass, QString(), "seen " + QString::number(test.id));
        QList<velk::CosmeticItem> items;
        for (int i = 0; i < defects; ++i)
            items.append({"Back", "Scratch " + QString::number(i), "Minor", ""});
        phone.store.setCosmetic(items);

        const QStringList lines = phone.lines(QStringLiteral("Summary"));
        const std::optional<QString> pdf = phone.make(QStringLiteral("Summary"));
        QVERIFY(pdf);
        QCOMPARE(pageCount(*pdf), pages);
        // Cross-checks the PDF's page count against the ceiling division of the line count by 67.
        QCOMPARE((lines.size() + linesPerPage - 1) / linesPerPage, pages);
        // Blank lines still take up space on a page, but they are left out on both sides of the
        // comparison.
        for (int page = 1; page <= pages; ++page)
            QCOMPARE(pageText(*pdf, page),
                     simplifiedNonEmpty(lines.mid((page - 1) * linesPerPage, linesPerPage)));
        const QString info = poppler(QStringLiteral("pdfinfo"), {*pdf});
        // 595 × 842 points is the A4 page size.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595 x 842 pts"))),
                 qPrintable(info));
    }

    // Long lines are cut to 105 user-perceived characters; nothing is added.
    void longLinesAreCutToTheirFirst105Characters() {
        Phone phone;
        // With the seven-space indent of an observation line, 98 characters make a line of exactly
        // 105, which must survive whole.
        const QString exact(105 - 7, QLatin1Char('e'));
        // 98 + 7 = 105 characters fill the line limit, so the "CUT-OFF" tail lies past the cut,
        // and none of it may appear.
        const QString longer = QString(105 - 7, QLatin1Char('l')) + QStringLiteral("CUT-OFF");
        phone.store.record(1, TestStatus::pass, QString(), exact);
        phone.store.record(2, TestStatus::pass, QString(), longer);
        const std::optional<QString> pdf = phone.make();
        QVERIFY(pdf);
        // Both pages are read, because the observed tests may fall on either page.
        const QStringList text = pageText(*pdf, 1) + pageText(*pdf, 2);
        QVERIFY(text.contains(exact));
        QVERIFY(text.contains(QString(98, QLatin1Char('l'))));
        QVERIFY(!text.join('\n').contains(QStringLiteral("CUT")));
    }

    void linkPlantedAtTheNameIsReplacedNotFollowed() {
        Phone phone;
        QTemporaryDir elsewhere;
        const QString victim = elsewhere.filePath(QStringLiteral("victim.txt"));
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep me");
        file.close();
        // Plants a symbolic link at the exact report name, pointing at a file outside the
        // temporary directory.
        QVERIFY(QFile::link(victim, phone.expectedPath()));

        QCOMPARE(phone.make(), phone.expectedPath());
        const QFileInfo written(phone.expectedPath());
        // The written name must now be a regular file, not the link, and the link's target must
        // still hold its old bytes.
        QVERIFY(!written.isSymLink());
        QVERIFY(written.isFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("keep me"));
        // An untouched store makes 106 lines, hence two pages.
        QCOMPARE(pageCount(phone.expectedPath()), 2);
    }

    void failedWriteGivesNoFile_data() {
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("a directory at the name") << "directory";
        QTest::newRow("temporary directory gone") << "gone";
        QTest::newRow("temporary directory read-only") << "read-only";
        QTest::newRow("no private temporary directory") << "not private";
        QTest::newRow("disk full part way") << "full";
    }
    void failedWriteGivesNoFile() {
        QFETCH(QString, obstacle);
        Phone phone;
        const QString directory = phone.fake.storage.temporaryDirectory().value();
        if (obstacle == QLatin1String("directory")) {
            QVERIFY(QDir().mkpath(phone.expectedPath()));
        } else if (obstacle == QLatin1String("gone")) {
            QVERIFY(QDir(directory).removeRecursively());
        } else if (obstacle == QLatin1String("not private")) {
            phone.fake.storage.directoryAvailable = false;
        } else if (obstacle == QLatin1String("read-only")) {
            // The superuser ignores permission bits, so the read-only case cannot fail there.
            if (geteuid() == 0)
                QSKIP("root writes into read-only directories");
            // Owner read and execute without write, so no new entry can be created in the
            // directory.
            QVERIFY(QFile::setPermissions(directory, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
        if (obstacle == QLatin1String("full")) {
            // The limit exists only inside this block, so it applies to the make call alone.
            const velk::test::FileSizeLimit full{1024};
            QCOMPARE(phone.make(), std::nullopt);
        } else {
            QCOMPARE(phone.make(), std::nullopt);
        }
        if (obstacle == QLatin1String("read-only"))
            QFile::setPermissions(directory,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The pattern and the Hidden flag also catch names that only contain the report name, such
        // as a hidden partial file; for a removed directory the listing is empty as well.
        QVERIFY(QDir(directory)
                    .entryList({QStringLiteral("*VELK-report-*")}, QDir::Files | QDir::Hidden)
                    .isEmpty());
    }

    // A picture of the first page beside the test, for a reader to look at.
    void firstPageRendersToAPicture() {
        Phone phone;
        phone.store.setOperatorName(QStringLiteral("Ana"));
        phone.store.setShopId(QStringLiteral("S-12"));
        phone.store.setLcd(QStringLiteral("Original"));
        phone.store.setCosmetic({{"Back", "Scratch", "Minor", ""}});
        phone.store.record(9, TestStatus::pass, QStringLiteral("92 dB"));
        phone.store.record(10, TestStatus::fail, QString(), QStringLiteral("crackles at full volume"));
        const std::optional<QString> pdf = phone.make(QStringLiteral("ATTENTION: 1 test(s) failed"));
        QVERIFY(pdf);
        // The picture is written next to the test executable; -singlefile drops the page-number
        // suffix, so the file is the prefix plus ".png".
        const QString prefix = QCoreApplication::applicationDirPath() + QStringLiteral("/report-pdf-page1");
        poppler(QStringLiteral("pdftoppm"),
                {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-f"),
                 QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                 QStringLiteral("-singlefile"), *pdf, prefix});
        const QImage page(prefix + QStringLiteral(".png"));
        QVERIFY(!page.isNull());
        // 595 pt × 96 / 72 = 793.3 rounds to 794 pixels, and 842 pt gives 1122.7, which rounds to
        // 1123.
        QCOMPARE(page.size(), QSize(794, 1123)); // A4 at 96 dpi
    }
};

VELK_TEST_MAIN(TestReportPDF)
#include "TestReportPDF.moc"
