/*
 * Drives PanicAnalysisView end to end: a fake file picker answers the open button with files
 * written to a temporary directory, and the test waits until the view stops reading before it
 * inspects the LazyGroupedList the view fills. Helpers find sections by header or internal name,
 * flatten rows to their line texts and check that nothing is painted past the cards' right edge.
 * AnsweringDialogs hands over several picks in one queued call, so tests can look at the screen
 * between the answer and the background reading. PhoneScreen puts the view in a shown, phone-sized
 * NavigationStack so that the rows in sight are laid out.
 */
#include "panic/PanicAnalysisView.h"
#include "panic/PanicAnalyzer.h"
#include "panic/PanicKB.h"
#include "platform/OutsideText.h"
#include "support/FakeFileDialogs.h"
#include "support/TestMain.h"
#include "support/Wait.h"
#include "ui/LazyGroupedList.h"
#include "ui/NavigationStack.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>

// The panic analysis screen wired to the file picker: what it shows after files were picked,
// and that a Cancel or an unreadable pick does what the operator expects.
namespace {

// Joins a header line and a body with one newline, so reportFile("{a}", "{b}") gives "{a}\n{b}".
QByteArray reportFile(const QByteArray& header, const QByteArray& body) {
    return header + "\n" + body;
}

// A kernel panic whose watchdog names the thermal monitor, which lost the bottom microphone.
const QByteArray kernelPanic = reportFile(
    R"x({"bug_type":"210","timestamp":"2024-05-01 09:00:00.00 +0000","os_version":"iPhone OS 17.4 (21E219)"})x",
    R"({"product":"iPhone12,1","panicString":"panic(cpu 0 caller 0xfffffff0): userspace watchdog timeout: )"
    R"(no successful checkins from thermalmonitord in 180 seconds\nMissing sensor(s): mic1\n"})");
// An analytics file of another type: not a kernel panic.
const QByteArray otherReport = reportFile(
    R"({"bug_type":"288","timestamp":"2024-05-02 10:00:00.00 +0000","os_version":"iPhone OS 17.4"})",
    R"({"product":"iPhone12,1"})");
// A lone continuation byte: not UTF-8.
const QByteArray notUtf8 = "{\"bug_type\":\"210\"}\n\x80 panic(cpu 0)";

// The panic string is spliced in raw, so a JSON escape such as \n must already be escaped by the
// caller, as thousandReportsStayUsable does with "\\n".
QByteArray panicWith(const QByteArray& panicString) {
    return reportFile(R"({"bug_type":"210"})", R"({"panicString":")" + panicString + R"("})");
}

// A kernel panic whose header names the given system version.
QByteArray panicWithOsVersion(const QByteArray& os) {
    // The version is pasted unescaped into the header, so it must contain no quote; the body keeps
    // a product so the Step 1 line still ends with it.
    return reportFile(R"({"bug_type":"210","os_version":")" + os + "\"}",
                      R"({"product":"iPhone12,1","panicString":"x"})");
}

// Step 1 and the Every report section show these names verbatim, and the tests compare against
// them.
const QString kernelPanicName = QStringLiteral("panic-full-2024-05-01.ips");
const QString otherReportName = QStringLiteral("Analytics-2024-05-02.ips");

// The open button is found by this exact text, including the ellipsis character, so the two must
// stay identical.
QString openButtonText() {
    return QStringLiteral("Open report file(s)…");
}

velk::LazyGroupedList* list(const velk::PanicAnalysisView& view) {
    return view.list();
}

// A section by its header or its name; -1 when there is none.
int section(const velk::PanicAnalysisView& view, const QString& headerOrName) {
    // A section matches either by its visible header or by its internal name, so steps are found
    // by their titles and untitled sections such as panicHeadline by name; the first matching
    // index wins.
    for (int i = 0; i < list(view)->sectionCount(); ++i)
        if (list(view)->header(i) == headerOrName || list(view)->sectionNamed(headerOrName) == i)
            return i;
    return -1;
}

// Hidden sections, such as an error line not in use, are skipped, and the indices stay in list
// order.
QList<int> shownSections(const velk::PanicAnalysisView& view) {
    QList<int> shown;
    for (int i = 0; i < list(view)->sectionCount(); ++i)
        if (list(view)->isSectionShown(i))
            shown.append(i);
    return shown;
}

// An untitled shown section contributes an empty string, which is why the expected header lists
// contain QString() entries.
QStringList shownHeaders(const velk::PanicAnalysisView& view) {
    QStringList headers;
    for (int section : shownSections(view))
        headers.append(list(view)->header(section));
    return headers;
}

// The lines of one row, in the order they are shown.
QList<velk::ListLine> rowLines(const velk::PanicAnalysisView& view, int section, qsizetype row) {
    return list(view)->row(section, row).lines;
}

QStringList rowTexts(const velk::PanicAnalysisView& view, int section, qsizetype row) {
    QStringList texts;
    for (const velk::ListLine& line : rowLines(view, section, row))
        texts.append(line.text);
    return texts;
}

// The texts of a section's rows, each row's lines in order.
QStringList texts(const velk::PanicAnalysisView& view, int section) {
    QStringList all;
    // The result is flat: a section with two rows of 1 and 3 lines yields 4 strings.
    for (qsizetype row = 0; row < list(view)->rowCount(section); ++row)
        all.append(rowTexts(view, section, row));
    return all;
}

QStringList texts(const velk::PanicAnalysisView& view, const QString& headerOrName) {
    // Step titles taken from the diagnosis serve directly as the key here, because they are also
    // the section headers.
    return texts(view, section(view, headerOrName));
}

// Everything the screen shows: the shown sections' headers and texts.
QStringList everything(const velk::PanicAnalysisView& view) {
    // Serves as a snapshot: two equal results mean nothing visible changed, headers included.
    QStringList all;
    for (int section : shownSections(view))
        all << list(view)->header(section) << texts(view, section);
    return all;
}

velk::ListLine headline(const velk::PanicAnalysisView& view) {
    // The headline is the first line of row 0 in the section named panicHeadline, and the verdict
    // tests check its text, colour and font.
    return rowLines(view, section(view, QStringLiteral("panicHeadline")), 0).first();
}

velk::ListLine onlyLine(const velk::PanicAnalysisView& view, const QString& name) {
    // Meant for sections that hold a single one-line row, such as panicNote, panicError and
    // panicReading.
    return rowLines(view, section(view, name), 0).first();
}

QAbstractButton* openButton(const velk::PanicAnalysisView& view) {
    // Searches every QAbstractButton below the view, so the button must be a descendant of it;
    // returns nullptr when no button carries the label.
    for (QAbstractButton* button : view.findChildren<QAbstractButton*>())
        if (button->text() == openButtonText())
            return button;
    return nullptr;
}

// Nothing is painted in the list's margin beside the cards: no text runs past the screen's edge.
bool staysWithinTheCards(const velk::PanicAnalysisView& view) {
    // Only the list's viewport is grabbed, and each row of pixels is scanned in a strip from 12 to
    // 5 pixels left of its right edge; for a viewport 390 wide that is x = 378 to 385. rgb()
    // ignores alpha, and any pixel differing from the grouped background counts as spilled text or
    // card.
    const QImage picture = list(view)->viewport()->grab().toImage();
    const QColor background = velk::color(velk::SystemColor::groupedBackground);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = picture.width() - 12; x < picture.width() - 4; ++x)
            if (picture.pixelColor(x, y).rgb() != background.rgb()) {
                qWarning() << "painted in the margin at" << x << y;
                return false;
            }
    return true;
}

// Lets the rows that came into sight be laid out and painted.
void settle() {
    // Several rounds are needed because handling one event can queue another: a row that came into
    // sight is laid out, then painted.
    for (int pass = 0; pass < 5; ++pass)
        QCoreApplication::processEvents();
}

// A picker that gives one or more answers at once, like an operator picking again at once, and then
// lets the test look at the screen before the event loop runs again.
class AnsweringDialogs : public velk::FileDialogs {
public:
    // The entries are passed to the callback in order within one queued call, so with two entries
    // the second pick arrives before the event loop can run anything the first pick started.
    QList<QStringList> answers;
    // Runs right after the last answer, still inside that call, so it sees the screen before the
    // event loop turns again.
    std::function<void()> afterAnswers;

    // These tests never save a file, so the request is ignored and its callback is never called.
    void chooseSaveLocation(QWidget*, const QString&, const QStringList&,
                            std::function<void(const QString&)>) override {}
    void chooseFiles(QWidget* presenter, const QStringList&,
                     std::function<void(const QStringList&)> chosen) override {
        // A zero-time single shot tied to presenter defers the answers like a real dialog and
        // drops them if the presenter is deleted first; the lambda captures this, so the dialogs
        // must outlive the timer.
        QTimer::singleShot(0, presenter, [this, chosen = std::move(chosen)] {
            for (const QStringList& answer : std::as_const(answers))
                chosen(answer);
            if (afterAnswers)
                afterAnswers();
        });
    }
};

// The screen in a phone-sized window on screen, so that the rows in sight are laid out.
struct PhoneScreen {
    // Members are built in declaration order, so the dialogs must come before the view that takes
    // them by reference, and the view before the stack that takes the view.
    velk::FakeFileDialogs dialogs;
    // PhoneScreen never deletes the view itself; it is handed to the stack below.
    velk::PanicAnalysisView* view = new velk::PanicAnalysisView(dialogs);
    velk::NavigationStack stack{view};

    PhoneScreen() {
        // Showing the window is what lets the list lay out the rows in sight; 390 by 844 is the
        // phone-sized area that the margin checks run in.
        stack.resize(390, 844);
        stack.show();
    }
};

QString picturePath(const QString& name) {
    // Screenshots go next to the test executable, outside the temporary directory that holds the
    // inputs.
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

} // namespace

// Each slot builds its own view and dialogs; only m_dir is shared, so written files stay on disk
// for the whole run, and a name written again simply overwrites the earlier file.
class TestPanicAnalysisView : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString writeFile(const QString& name, const QByteArray& bytes) {
        // A failed open or a short write aborts the whole run with qFatal, because every later
        // check would read the wrong input.
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Presses the open button with the picker answering `paths` (none: Cancel) and waits for the
    // answer to arrive and the files it names to be read.
    static void pick(velk::PanicAnalysisView& view, velk::FakeFileDialogs& dialogs,
                     std::optional<QStringList> paths) {
        // nullopt makes the fake answer like Cancel; the request counter is saved first so the
        // check below proves this click opened exactly one picker.
        dialogs.filesAnswer = std::move(paths);
        const int requests = dialogs.openRequests;
        bool answered = false;
        openButton(view)->click();
        QCOMPARE(dialogs.openRequests, requests + 1);
        // The picker must offer report files first and all files as the fallback filter.
        QCOMPARE(dialogs.lastNameFilters, (QStringList{QStringLiteral("Panic reports (*.ips *.txt)"),
                                                       QStringLiteral("All files (*)")}));
        QTimer::singleShot(0, &view, [&answered] { answered = true; }); // queued after the answer
        // The flag is set by a zero-time timer queued after the fake's answer, so once it is true
        // the answer has been handled; only then does a false isReading mean this pick's reading
        // has finished rather than not yet started.
        QVERIFY(velk::test::waitUntil([&answered] { return answered; }));
        QVERIFY(velk::test::waitUntil([&view] { return !view.isReading(); }));
    }

private slots:
    void initTestCase() {
        // Applied once, before any view is built, so every slot sees the same style.
        velk::applyAppStyle(*qApp);
        QVERIFY(m_dir.isValid());
    }

    // A fresh view opens no picker by itself and shows only the how-to section: one text row, the
    // open button as a widget row, and a grey note.
    void firstVisitShowsOnlyTheInstructions() {
        velk::FakeFileDialogs dialogs;
        velk::PanicAnalysisView view(dialogs);
        QCOMPARE(view.title(), QStringLiteral("Panic report analysis"));
        QCOMPARE(dialogs.openRequests, 0); // the importer is not shown
        QVERIFY(view.state().reports().isEmpty());
        QCOMPARE(view.state().opened(), 0);
        QCOMPARE(view.state().error(), QString());

        QCOMPARE(shownHeaders(view),
                 QStringList{QStringLiteral("How to get a panic report from this phone")});
        const int howTo = shownSections(view).first();
        QCOMPARE(list(view)->rowCount(howTo), 3);
        QCOMPARE(rowTexts(view, howTo, 0),
                 QStringList{QStringLiteral(
                     "1. Settings > Privacy & Security > Analytics & Improvements > Analytics Data.\n"
                     "2. Tap a file whose name starts with panic-full (or ResetCounter).\n"
                     "3. Share button > Save to Files.\n"
                     "4. Press the button below and pick the saved file(s).")});
        // The button lives in the list as row 1's widget, which is why openButton can find it
        // among the view's children.
        QCOMPARE(list(view)->row(howTo, 1).widget, openButton(view));
        const velk::ListLine note = rowLines(view, howTo, 2).first();
        QCOMPARE(note.text, QStringLiteral("No panic-full file in Analytics Data means the phone has not "
                                           "stored a kernel panic recently."));
        QCOMPARE(note.colour, velk::color(velk::SystemColor::secondaryLabel));
    }

    void threeFilesPickedTogether() {
        // Three files in one pick: a kernel panic, a report of another type and a non-UTF-8 file;
        // the slot also saves screenshots of the result.
        PhoneScreen screen;
        velk::FakeFileDialogs& dialogs = screen.dialogs;
        velk::PanicAnalysisView* view = screen.view;
        velk::NavigationStack& stack = screen.stack;

        pick(*view, dialogs,
             QStringList{writeFile(kernelPanicName, kernelPanic), writeFile(otherReportName, otherReport),
                         writeFile(QStringLiteral("garbled.ips"), notUtf8)});

        // The unreadable file is passed over without a message.
        QCOMPARE(view->state().opened(), 2);
        // opened counts the files that could be read, 2 of 3 here, and the unreadable one leaves
        // the error section hidden.
        QVERIFY(!list(*view)->isSectionShown(section(*view, QStringLiteral("panicError"))));

        QCOMPARE(headline(*view).text,
                 QStringLiteral("HARDWARE fault suspected: Bottom microphone on the charging-port flex"));
        QCOMPARE(headline(*view).colour, velk::color(velk::SystemColor::red));

        const QStringList headers = shownHeaders(*view);
        // Two shown sections carry no header, and they appear as empty strings here.
        QCOMPARE(headers, (QStringList{QStringLiteral("How to get a panic report from this phone"), QString(),
                                       QStringLiteral("Step 1: What happened"),
                                       QStringLiteral("Step 2: What the report says"),
                                       QStringLiteral("Step 3: Hardware or software?"),
                                       QStringLiteral("Step 4: Part to check first"),
                                       QStringLiteral("Step 5: Repair procedure"),
                                       QStringLiteral("Every report"), QString()}));

        // Each step shows its lines, one text per line, as the diagnosis gives them.
        const velk::PanicDiagnosis diagnosis = velk::PanicAnalyzer::diagnose(view->state().reports());
        QCOMPARE(view->diagnosis()->headline, diagnosis.headline);
        for (const velk::PanicStep& step : diagnosis.steps)
            QCOMPARE(texts(*view, step.title), step.lines);
        // The header's timestamp is shown with its zone cut from +0000 to +00, followed by the
        // version and then the product from the body, separated by two spaces each.
        QCOMPARE(texts(*view, QStringLiteral("Step 1: What happened")),
                 (QStringList{QStringLiteral("1 kernel panic report(s)."),
                              kernelPanicName + QStringLiteral("  2024-05-01 09:00:00.00 +00  "
                                                               "iPhone OS 17.4 (21E219)  iPhone12,1")}));
        const QStringList whatItSays = texts(*view, QStringLiteral("Step 2: What the report says"));
        // Two signature lines, each prefixed with how many reports matched it (1x here), then the
        // mapping of sensor mic1 to its part, with the table's confidence in brackets.
        QCOMPARE(whatItSays.size(), 3);
        QVERIFY(whatItSays[0].startsWith(QStringLiteral("1x Sensor lost by the thermal monitor (mic1): ")));
        QVERIFY(whatItSays[1].startsWith(
            QStringLiteral("1x System service stopped responding (thermalmonitord: ")));
        QCOMPARE(whatItSays[2],
                 QStringLiteral("sensor mic1 -> Bottom microphone on the charging-port flex [high]"));
        QCOMPARE(
            texts(*view, QStringLiteral("Step 3: Hardware or software?")),
            QStringList{QStringLiteral(
                "The signature names a physical part: HARDWARE unless a clean restore makes it disappear.")});
        QCOMPARE(texts(*view, QStringLiteral("Step 4: Part to check first")).size(), 2);
        // Step 5 repeats the shared table's procedure word for word.
        QCOMPARE(texts(*view, QStringLiteral("Step 5: Repair procedure")),
                 velk::PanicKB::shared()->procedure);

        // Every opened file, the one that is no kernel panic with its name alone.
        const int blocks = section(*view, QStringLiteral("Every report"));
        QCOMPARE(list(*view)->rowCount(blocks), 2);
        const QList<velk::ListLine> panicLines = rowLines(*view, blocks, 0);
        QCOMPARE(panicLines.size(), 4);
        QCOMPARE(panicLines[0].text, kernelPanicName);
        QCOMPARE(panicLines[0].font, velk::textFont(velk::TextStyle::footnote, velk::FontWeight::bold));
        QVERIFY(panicLines[1].text.startsWith(QStringLiteral("[hardware, high] Sensor lost by the thermal "
                                                             "monitor: The thermal monitor ")));
        QVERIFY(panicLines[1].text.endsWith(QStringLiteral(" mic1")));
        QVERIFY(panicLines[2].text.startsWith(QStringLiteral("[software, medium] System service stopped "
                                                             "responding: ")));
        QCOMPARE(panicLines[3].text,
                 QStringLiteral("sensor mic1: Bottom microphone on the charging-port flex [high]"));
        QCOMPARE(panicLines[3].font, velk::textFont(velk::TextStyle::caption));
        QCOMPARE(rowTexts(*view, blocks, 1), QStringList{otherReportName});

        const velk::ListLine note = onlyLine(*view, QStringLiteral("panicNote"));
        QCOMPARE(note.text, QStringLiteral("The table is community repair knowledge, not an Apple document. "
                                           "It names the part to inspect first; confirm by testing."));
        QCOMPARE(note.colour, velk::color(velk::SystemColor::secondaryLabel));

        // Pictures for a person to look at: the screen as the phone shows it, and all of it.
        settle();
        // The first picture is the window at phone size; the loop below then grows it until the
        // whole list fits.
        QVERIFY(stack.grab().save(picturePath(QStringLiteral("panic-analysis.png"))));
        for (int pass = 0; pass < 3; ++pass) { // rows seen for the first time may change the height
            // The new height is the list's vertical offset inside the stack plus its content
            // height, so no scrolling is needed to see every row.
            stack.resize(390, list(*view)->mapTo(&stack, QPoint()).y() + int(list(*view)->contentHeight()));
            settle();
        }
        QVERIFY(stack.grab().save(picturePath(QStringLiteral("panic-analysis-full.png"))));
    }

    // Each row is one report whose verdict decides both headline and colour: hardware red,
    // software orange, undetermined and unknown blue, and no panic green with two steps instead of
    // five.
    void verdictColoursTheHeadline_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<velk::SystemColor>("colour");
        QTest::addColumn<int>("steps");

        QTest::newRow("hardware") << panicWith("Missing sensor(s): mic1")
                                  << "HARDWARE fault suspected: Bottom microphone on the charging-port flex"
                                  << velk::SystemColor::red << 5;
        QTest::newRow("software") << panicWith("zone: element modified after free")
                                  << "SOFTWARE cause suspected: restore iOS first"
                                  << velk::SystemColor::orange << 5;
        QTest::newRow("undetermined")
            << panicWith("panic(cpu 1 caller 0x0): btn_rst")
            << "UNDETERMINED: restore iOS, then judge if it returns" << velk::SystemColor::blue << 5;
        QTest::newRow("unknown") << panicWith("panic(cpu 0 caller 0x0): an unheard-of failure")
                                 << "Kernel panic with no known pattern: keep the file and compare after the "
                                    "next panic"
                                 << velk::SystemColor::blue << 5;
        QTest::newRow("none") << otherReport << "No kernel panic in the file(s) you opened"
                              << velk::SystemColor::green << 2;
    }
    void verdictColoursTheHeadline() {
        QFETCH(QByteArray, file);
        QFETCH(int, steps);
        velk::FakeFileDialogs dialogs;
        velk::PanicAnalysisView view(dialogs);
        pick(view, dialogs, QStringList{writeFile(QStringLiteral("report.ips"), file)});
        // QTEST compares against the "headline" column of the current data row.
        QTEST(headline(view).text, "headline");
        QFETCH(velk::SystemColor, colour);
        QCOMPARE(headline(view).colour, velk::color(colour));
        QCOMPARE(headline(view).font, velk::textFont(velk::TextStyle::headline));
        // Only shown headers that start with "Step " are counted, so untitled sections and the
        // how-to and report sections are left out.
        int stepSections = 0;
        for (const QString& header : shownHeaders(view))
            stepSections += header.startsWith(QStringLiteral("Step ")) ? 1 : 0;
        QCOMPARE(stepSections, steps);
    }

    // A Cancel opens the picker once more but leaves the reports, the error and every shown text
    // as they were.
    void cancelKeepsTheEarlierAnalysis() {
        velk::FakeFileDialogs dialogs;
        velk::PanicAnalysisView view(dialogs);
        pick(view, dialogs, QStringList{writeFile(kernelPanicName, kernelPanic)});
        const QStringList before = everything(view);
        QCOMPARE(view.state().opened(), 1);

        pick(view, dialogs, std::nullopt);
        QCOMPARE(dialogs.openRequests, 2);
        QCOMPARE(view.state().opened(), 1);
        QCOMPARE(view.state().error(), QString());
        QCOMPARE(everything(view), before);
    }

    void laterImportReplacesTheAnalysis() {
        // Each later pick replaces the whole analysis: a panic, then no panic, then nothing
        // readable, then a panic again.
        velk::FakeFileDialogs dialogs;
        velk::PanicAnalysisView view(dialogs);
        pick(view, dialogs, QStringList{writeFile(kernelPanicName, kernelPanic)});

        // Two steps now: the three steps of the earlier verdict go.
        pick(view, dialogs, QStringList{writeFile(otherReportName, otherReport)});
        QCOMPARE(shownHeaders(view),
                 (QStringList{QStringLiteral("How to get a panic report from this phone"), QString(),
                              QStringLiteral("Step 1: What was opened"), QStringLiteral("Step 2: What to do"),
                              QStringLiteral("Every report"), QString()}));
        QCOMPARE(texts(view, QStringLiteral("Step 1: What was opened")),
                 QStringList{QStringLiteral("1 file(s), none of them a kernel panic.")});
        QCOMPARE(texts(view, QStringLiteral("Every report")), QStringList{otherReportName});

        // Nothing readable: the error line alone, in red, below the instructions.
        pick(view, dialogs, QStringList{writeFile(QStringLiteral("garbled.ips"), notUtf8)});
        // Unlike a Cancel, a pick with nothing readable drops the earlier analysis as well.
        QCOMPARE(shownHeaders(view),
                 (QStringList{QStringLiteral("How to get a panic report from this phone"), QString()}));
        const velk::ListLine error = onlyLine(view, QStringLiteral("panicError"));
        QCOMPARE(error.text, QStringLiteral("Could not read the file(s)."));
        QCOMPARE(error.colour, velk::color(velk::SystemColor::red));
        QCOMPARE(error.font, velk::textFont(velk::TextStyle::footnote));

        // A readable pick clears the error line again.
        pick(view, dialogs, QStringList{writeFile(kernelPanicName, kernelPanic)});
        // The readable pick hides the error section rather than leaving it shown with empty text.
        QVERIFY(!list(view)->isSectionShown(section(view, QStringLiteral("panicError"))));
        QCOMPARE(view.state().opened(), 1);
    }

    // The files are read on the thread pool: once the picker's answer is handled, before anything
    // was read, the screen says how far the reading is and still shows the earlier analysis.
    void filesAreReadWhileTheScreenSaysHowFar() {
        AnsweringDialogs dialogs;
        velk::PanicAnalysisView view(dialogs);
        // The first pick only sets up an earlier analysis, the no-panic one, which must stay
        // visible during the next reading.
        dialogs.answers = {{writeFile(otherReportName, otherReport)}};
        openButton(view)->click();
        // Both conditions are awaited together, because the answer is queued and reading starts
        // only after it has been handled.
        QVERIFY(velk::test::waitUntil([&view] { return view.state().opened() == 1 && !view.isReading(); }));
        QVERIFY(!list(view)->isSectionShown(section(view, QStringLiteral("panicReading"))));

        QStringList reading;
        QString headlineWhileReading;
        // Two files, one of them unreadable, so the progress line counts picked files: 0 of 2
        // before any is read.
        dialogs.answers = {
            {writeFile(kernelPanicName, kernelPanic), writeFile(QStringLiteral("garbled.ips"), notUtf8)}};
        // Runs inside the answering call, before any reading result can arrive; a failed QVERIFY
        // returns only from this lambda, which is why the captured texts are checked again
        // afterwards.
        dialogs.afterAnswers = [&] {
            QVERIFY(view.isReading());
            QVERIFY(list(view)->isSectionShown(section(view, QStringLiteral("panicReading"))));
            reading = texts(view, QStringLiteral("panicReading"));
            headlineWhileReading = headline(view).text;
        };
        openButton(view)->click();
        // reading is filled only by afterAnswers, so a non-empty list means the queued answer has
        // been handled.
        QVERIFY(velk::test::waitUntil([&reading] { return !reading.isEmpty(); }));
        QCOMPARE(reading, QStringList{QStringLiteral("Reading 0 of 2 reports…")});
        QCOMPARE(onlyLine(view, QStringLiteral("panicReading")).colour,
                 velk::color(velk::SystemColor::secondaryLabel));
        QCOMPARE(headlineWhileReading, QStringLiteral("No kernel panic in the file(s) you opened"));

        QVERIFY(velk::test::waitUntil([&view] { return !view.isReading(); }));
        QVERIFY(!list(view)->isSectionShown(section(view, QStringLiteral("panicReading"))));
        // The unreadable file is left out again, so 1 of 2 is opened.
        QCOMPARE(view.state().opened(), 1);
        QCOMPARE(headline(view).text,
                 QStringLiteral("HARDWARE fault suspected: Bottom microphone on the charging-port flex"));
    }

    // Picked again before the first pick was read: the later pick is what the screen shows.
    void laterPickReplacesOneBeingRead() {
        AnsweringDialogs dialogs;
        velk::PanicAnalysisView view(dialogs);
        // Both answers come in one call, so the second pick starts before the first one's files
        // are read.
        dialogs.answers = {{writeFile(kernelPanicName, kernelPanic)},
                           {writeFile(otherReportName, otherReport)}};
        openButton(view)->click();
        // Either pick alone opens 1 file, so the checks below are what tell which pick the screen
        // shows.
        QVERIFY(velk::test::waitUntil([&view] { return view.state().opened() == 1 && !view.isReading(); }));
        velk::test::settle(); // the first pick's files, read by now, change nothing
        QCOMPARE(texts(view, QStringLiteral("Every report")), QStringList{otherReportName});
        QCOMPARE(view.diagnosis()->kind, QStringLiteral("none"));
    }

    // A pick with fewer steps and reports replaces one whose reports are in sight: the sections
    // above them shrink, rows come into sight before the new rows are set, and none of them reads
    // past the new reports or into the old steps.
    void shorterAnalysisReplacesOneInSight() {
        PhoneScreen screen;
        velk::FakeFileDialogs& dialogs = screen.dialogs;
        velk::PanicAnalysisView* view = screen.view;
        QStringList paths;
        // Forty panics make the list long, so after scrolling to Step 3 the report rows below it
        // are in sight when the new analysis arrives.
        for (int i = 0; i < 40; ++i)
            paths.append(writeFile(QStringLiteral("panic-shorter-%1.ips").arg(i), kernelPanic));
        pick(*view, dialogs, paths);
        list(*view)->scrollToRow(section(*view, QStringLiteral("Step 3: Hardware or software?")), 0);
        settle();

        // The replacement has two steps and a single report, and the checks run after settling so
        // every row laid out during the swap has been painted.
        pick(*view, dialogs, QStringList{writeFile(otherReportName, otherReport)});
        settle();
        QCOMPARE(texts(*view, QStringLiteral("Every report")), QStringList{otherReportName});
        QCOMPARE(view->diagnosis()->kind, QStringLiteral("none"));
    }

    // The screen closed while its files are read: the reading ends without it.
    void closingWhileReading() {
        AnsweringDialogs dialogs;
        // QPointer lets the wait see the view deleted; afterAnswers schedules deleteLater right
        // after the fifty-file answer, while the reading is under way.
        QPointer<velk::PanicAnalysisView> view = new velk::PanicAnalysisView(dialogs);
        QStringList paths;
        for (int i = 0; i < 50; ++i)
            paths.append(writeFile(QStringLiteral("panic-closing-%1.ips").arg(i), kernelPanic));
        dialogs.answers = {paths};
        dialogs.afterAnswers = [&view] { view->deleteLater(); };
        openButton(*view)->click();
        QVERIFY(velk::test::waitUntil([&view] { return view.isNull(); }));
        // Lets reading results that are still queued be delivered with no view left to receive
        // them.
        velk::test::settle();
    }

    void fileTextsAreShownLiterally() {
        // The name and every text in the file carry markup-like characters and entities, which the
        // screen must show unchanged.
        const QString name = QStringLiteral("panic-<b>full<b> &amp; <i>.ips"); // no slash in a file name
        const QByteArray file = reportFile(
            R"({"bug_type":"210","timestamp":"<i>2024</i>","os_version":"<b>iPhone OS</b> &lt;17&gt;"})",
            R"({"product":"<img src=x>iPhone12,1","panicString":"Missing sensor(s): <b>mic9</b>\n"})");
        velk::FakeFileDialogs dialogs;
        velk::PanicAnalysisView view(dialogs);
        pick(view, dialogs, QStringList{writeFile(name, file)});

        // mic9 is not in the shared table, so the part is a generic text quoting the sensor as
        // written, at low confidence.
        const QString part =
            QStringLiteral("Sensor line '<b>mic9</b>' (not in the table): a flex cable or the board");
        QCOMPARE(headline(view).text, QStringLiteral("HARDWARE fault suspected: ") + part);
        QCOMPARE(texts(view, QStringLiteral("Step 1: What happened")).last(),
                 name + QStringLiteral("  <i>2024</i>  <b>iPhone OS</b> &lt;17&gt;  <img src=x>iPhone12,1"));
        const QStringList block = texts(view, QStringLiteral("Every report"));
        QCOMPARE(block.first(), name);
        QVERIFY(block[1].endsWith(QStringLiteral(" <b>mic9</b>")));
        QCOMPARE(block[2], QStringLiteral("sensor <b>mic9</b>: ") + part + QStringLiteral(" [low]"));

        // No label of the screen interprets markup.
        for (const QLabel* label : view.findChildren<QLabel*>())
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    // A 210-character file name and a 119-character sensor token offer no break points; whatever
    // layout they get, nothing may reach the margin.
    void longWordsStayWithinTheScreen() {
        PhoneScreen screen;
        velk::FakeFileDialogs& dialogs = screen.dialogs;
        velk::PanicAnalysisView* view = screen.view;
        const QString name = QStringLiteral("panic-") + QString(200, u'x') + QStringLiteral(".ips");
        pick(*view, dialogs,
             QStringList{writeFile(name, panicWith("Missing sensor(s): " + QByteArray(119, 'm')))});
        settle();
        // The name is kept in full, so only its painting has to stay within bounds.
        QCOMPARE(rowTexts(*view, section(*view, QStringLiteral("Every report")), 0).first(), name);
        list(*view)->scrollToRow(section(*view, QStringLiteral("Every report")), 0);
        settle();
        QVERIFY(staysWithinTheCards(*view));
    }

    // Crafted files: one text far too long to lay out, and a thousand reports at once. Both must
    // leave a usable screen, in a phone-sized window that lays everything out.
    void hugeTextIsCappedBeforeItIsShown() {
        PhoneScreen screen;
        velk::FakeFileDialogs& dialogs = screen.dialogs;
        velk::PanicAnalysisView* view = screen.view;
        // 16 million characters in the version field, which is far too long to lay out.
        const QByteArray os(16'000'000, 'o');
        pick(*view, dialogs, QStringList{writeFile("huge.ips", panicWithOsVersion(os))});
        settle();

        // Only what is shown is kept: a few such files must not hold the whole text each.
        QVERIFY(view->state().reports().first().os.size() <= velk::maxShownTextLength);
        // The Step 1 line built from the capped version stays under 1000 characters, shows an
        // ellipsis after the kept characters and still ends with the product.
        const QString line = texts(*view, QStringLiteral("Step 1: What happened")).last();
        QVERIFY2(line.size() < 1000, qPrintable(QString::number(line.size())));
        QVERIFY(line.contains(QStringLiteral("ooo\u2026")));
        QVERIFY(line.endsWith(QStringLiteral("iPhone12,1")));
    }

    void thousandReportsStayUsable() {
        PhoneScreen screen;
        velk::FakeFileDialogs& dialogs = screen.dialogs;
        velk::PanicAnalysisView* view = screen.view;
        QStringList paths;
        // Every report has the same watchdog and two known sensors plus one numbered unknown
        // sensor, so each block differs and the last one names s999.
        for (int i = 0; i < 1000; ++i)
            paths.append(writeFile(QStringLiteral("panic-%1.ips").arg(i),
                                   panicWith("userspace watchdog timeout: no successful checkins from "
                                             "thermalmonitord\\nMissing sensor(s): mic1 mic2 s" +
                                             QByteArray::number(i))));
        pick(*view, dialogs, paths);
        settle();

        QCOMPARE(view->state().opened(), 1000);
        const QStringList block = texts(*view, QStringLiteral("Every report"));
        QCOMPARE(list(*view)->rowCount(section(*view, QStringLiteral("Every report"))), 1000);
        // The last line of the last block is the unknown sensor's generic part at low confidence.
        QCOMPARE(block.last(),
                 QStringLiteral("sensor s999: Sensor line 's999' (not in the table): a flex cable or "
                                "the board [low]"));
        // Only what is in sight is made: a few widgets, not one per line of every report.
        QVERIFY2(view->findChildren<QWidget*>().size() < 50,
                 qPrintable(QString::number(view->findChildren<QWidget*>().size())));
        // Scrolling to the final report makes the rows at the end be built and painted, and the
        // margin check is repeated there.
        list(*view)->scrollToRow(section(*view, QStringLiteral("Every report")), 999);
        settle();
        QVERIFY(staysWithinTheCards(*view));
    }

    void sharedReportsPickedTogether() {
        // Six shared samples picked at once, three kernel panics and three app crashes; each path
        // is required through VELK_REQUIRE_SHARED_DATA before the pick.
        const QString directory = velk::test::sharedDataDirectory() + QStringLiteral("/panic-reports/");
        QStringList names;
        for (int i = 1; i <= 6; ++i)
            names.append(QStringLiteral("sample-0%1.ips").arg(i));
        QStringList paths;
        for (const QString& name : names) {
            VELK_REQUIRE_SHARED_DATA(directory + name);
            paths.append(directory + name);
        }
        velk::FakeFileDialogs dialogs;
        velk::PanicAnalysisView view(dialogs);
        pick(view, dialogs, paths);

        // Two memory faults caused on purpose and a forced restart: it could be either.
        QCOMPARE(view.state().opened(), 6);
        QCOMPARE(headline(view).text, QStringLiteral("UNDETERMINED: restore iOS, then judge if it returns"));
        QCOMPARE(headline(view).colour, velk::color(velk::SystemColor::blue));
        const QStringList happened = texts(view, QStringLiteral("Step 1: What happened"));
        // Four lines: the count, then one line per kernel panic.
        QCOMPARE(happened.size(), 4);
        QCOMPARE(happened.first(), QStringLiteral("3 kernel panic report(s)."));
        QCOMPARE(
            happened[1],
            QStringLiteral("sample-01.ips  2026-01-13 12:23:35.00 -05  iPhone OS 26.1 (23B85)  iPhone12,5"));

        const int blocks = section(view, QStringLiteral("Every report"));
        // The blocks follow the pick order, one per opened file.
        QCOMPARE(list(view)->rowCount(blocks), 6);
        for (int i = 0; i < 6; ++i)
            QCOMPARE(rowTexts(view, blocks, i).first(), names[i]);
        // The first sample's block lists its signatures after its name.
        QVERIFY(rowTexts(view, blocks, 0).size() > 1);
        QVERIFY(rowTexts(view, blocks, 0)[1].contains(QStringLiteral("Kernel memory corruption (software)")));
        for (int i = 3; i < 6; ++i) // app crashes: their names alone
            QCOMPARE(rowTexts(view, blocks, i).size(), 1);
    }
};

VELK_TEST_MAIN(TestPanicAnalysisView)
#include "TestPanicAnalysisView.moc"
