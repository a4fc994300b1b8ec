/*
 * Checks the report screen and the functions behind it. reportSummary, countChips and the section
 * functions turn a result store into the summary, count chips and lists of open, failed and
 * undecided tests. ReportView shows these inside a NavigationStack, follows later changes to the
 * store, writes and shares the PDF, and takes a pairing code typed or scanned from a QR code.
 * Submission runs against a local HTTPS test server. The tests check that the submitted flag is
 * saved before the request and rolled back on any failure, redirect or timeout, even once the
 * screen is gone. A new screen cannot start a second send while one is still running.
 */
#include "components/TestLinks.h"
#include "components/TestRowFiller.h"
#include "report/ReportSummary.h"
#include "report/ReportView.h"
#include "results/ResultStore.h"
#include "results/SaveFailureLine.h"
#include "results/SubmitError.h"
#include "support/HttpsTestServer.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"
#include "support/Wait.h"
#include "ui/Button.h"
#include "ui/FormControls.h"
#include "ui/InsetGroupedList.h"
#include "ui/Label.h"
#include "ui/ListSection.h"
#include "ui/NavigationStack.h"
#include "ui/ShareLink.h"
#include "ui/Sheet.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QPointer>

using velk::CountChip;
using velk::SystemColor;
using velk::TestStatus;
using velk::test::HttpsTestServer;

namespace {

// Records statuses from a recipe such as "all:pass 3:fail 7:na": "all" gives every catalogue test
// that status first, a number names one test.
void recordRecipe(velk::ResultStore& store, const QString& recipe) {
    // Maps the names used in a recipe to statuses; steps are applied left to right, so a later
    // step overrides an earlier one, as in "all:pass 1:na", which leaves 1 not applicable.
    const QMap<QString, TestStatus> statuses{{"pass", TestStatus::pass},
                                             {"fail", TestStatus::fail},
                                             {"na", TestStatus::na},
                                             {"unsupported", TestStatus::unsupported},
                                             {"inconclusive", TestStatus::inconclusive},
                                             {"blocked", TestStatus::blocked}};
    // Each step is "target:status", split at the colon; empty pieces between spaces are skipped,
    // so an empty recipe records nothing.
    for (const QString& step : recipe.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = step.split(QLatin1Char(':'));
        const TestStatus status = statuses.value(parts[1]);
        if (parts[0] == QLatin1String("all")) {
            for (const velk::QTest& test : velk::catalogue())
                store.record(test.id, status);
        } else {
            // Numbered targets are recorded as given, even ids the catalogue does not hold, such
            // as 1000.
            store.record(parts[0].toLongLong(), status);
        }
    }
}

QList<qint64> ids(const QList<velk::QTest>& tests) {
    QList<qint64> list;
    for (const velk::QTest& test : tests)
        list.append(test.id);
    return list;
}

// The store as the next start of the app would load it.
std::unique_ptr<velk::ResultStore> savedState(velk::TestEnvironment& t) {
    // A fresh store on the same fake platform loads only what was saved, which tells saved state
    // apart from what the live store holds in memory.
    return std::make_unique<velk::ResultStore>(t.fake.platform());
}

// Returns the first section whose header matches exactly, or nullptr when none does.
velk::ListSection* sectionHeaded(const QWidget& view, const QString& header) {
    for (velk::ListSection* section : view.findChildren<velk::ListSection*>())
        if (section->header() == header)
            return section;
    return nullptr;
}

QStringList shownHeaders(const QWidget& view) {
    QStringList headers;
    // Counts only sections visible within the view and with a header, so empty attention sections
    // that are hidden drop out.
    for (velk::ListSection* section : view.findChildren<velk::ListSection*>())
        if (section->isVisibleTo(&view) && !section->header().isEmpty())
            headers.append(section->header());
    return headers;
}

QList<qint64> rowIds(const velk::ListSection* section) {
    QList<qint64> list;
    for (QWidget* row : section->rows())
        if (auto* link = qobject_cast<velk::TestRowLink*>(row))
            list.append(link->test().id);
    return list;
}

QString chipCount(const QWidget& view, const QString& label) {
    // Each chip is found by the object name "countChip." plus its label; the first Label inside
    // holds the number, and a missing chip gives an empty string.
    const QWidget* chip = view.findChild<QWidget*>(QStringLiteral("countChip.") + label);
    return chip ? chip->findChildren<velk::Label*>().value(0)->text() : QString();
}

velk::Button* buttonTitled(const QWidget& view, const QString& title) {
    for (velk::Button* button : view.findChildren<velk::Button*>())
        if (button->text() == title)
            return button;
    return nullptr;
}

// A phone-sized window showing the report on top of a home page.
struct Screen {
    // home is declared before stack, so the page exists when the stack is built on it; the 390 ×
    // 844 size is phone-sized.
    explicit Screen(velk::TestEnvironment& t)
        : home(new velk::Page)
        , stack(home) {
        stack.resize(390, 844);
        stack.show();
        view = new velk::ReportView(t.env);
        stack.push(view);
    }
    velk::Page* home;
    velk::NavigationStack stack;
    // A QPointer, so the member becomes null once the view is deleted, which the closing-screen
    // test checks.
    QPointer<velk::ReportView> view;
};

// The test rows come from the event loop, a few a turn and each turn laid out and painted: a
// sanitizer build on a loaded machine can take over ten seconds for all of them.
bool rowsMade(const velk::ReportView& view) {
    const auto* rows = view.findChild<velk::TestRowFiller*>();
    // Gives false at once when the view has no filler, and otherwise waits up to 60 seconds for it
    // to finish.
    return rows && velk::test::waitUntil([rows] { return rows->isComplete(); }, 60'000);
}

std::unique_ptr<velk::NetworkClient> clientOf(const HttpsTestServer& server) {
    // The client trusts the test server's own CA certificate, so the TLS connection to it can
    // succeed.
    return std::make_unique<velk::NetworkClient>(server.url(), QList{server.caCertificate()});
}

} // namespace

class TestReportView : public QObject {
    Q_OBJECT

private slots:
    // Applies the app style once before any test builds a widget.
    void initTestCase() { velk::applyAppStyle(*qApp); }

    void summaryAndCountsFollowTheResults_data() {
        QTest::addColumn<QString>("recipe");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<int>("colour");
        QTest::addColumn<QList<int>>("counts"); // PASS FAIL CHECK N/A TODO
        QTest::newRow("no results") << ""
                                    << "INCOMPLETE: 78 test(s) not done yet" << int(SystemColor::orange)
                                    << QList<int>{0, 0, 0, 0, 78};
        QTest::newRow("a failure outranks open tests")
            << "4:fail 9:pass"
            << "ATTENTION: 1 test(s) failed" << int(SystemColor::red) << QList<int>{1, 1, 0, 0, 76};
        // 78 − 5 = 73 pass; CHECK counts inconclusive and blocked (1 + 2 = 3); N/A counts not
        // applicable and unsupported (2); nothing is left to do.
        QTest::newRow("all done, some not applicable or undecided")
            << "all:pass 1:na 2:unsupported 3:inconclusive 5:blocked 6:blocked"
            << "ALL TESTS DONE: no failures" << int(SystemColor::green) << QList<int>{73, 0, 3, 2, 0};
        QTest::newRow("all done with failures")
            << "all:pass 30:fail 31:fail"
            << "ATTENTION: 2 test(s) failed" << int(SystemColor::red) << QList<int>{76, 2, 0, 0, 0};
        // This row expects 29 and 53 to lie outside the catalogue, like 1000, so all 78 tests stay
        // to do.
        QTest::newRow("ids outside the catalogue count nowhere")
            << "29:fail 53:pass 1000:blocked"
            << "INCOMPLETE: 78 test(s) not done yet" << int(SystemColor::orange)
            << QList<int>{0, 0, 0, 0, 78};
    }
    void summaryAndCountsFollowTheResults() {
        QFETCH(QString, recipe);
        QFETCH(QString, summary);
        QFETCH(int, colour);
        QFETCH(QList<int>, counts);
        velk::TestEnvironment t;
        recordRecipe(t.store, recipe);
        // The summary colour follows the state: orange while tests remain with no failure, red for
        // any failure even with tests open, green when all are done without failures.
        QCOMPARE(velk::reportSummary(t.store), (velk::ReportSummary{summary, SystemColor(colour)}));
        const QList<CountChip> expected{{"PASS", counts[0], SystemColor::green},
                                        {"FAIL", counts[1], SystemColor::red},
                                        {"CHECK", counts[2], SystemColor::blue},
                                        {"N/A", counts[3], SystemColor::orange},
                                        {"TODO", counts[4], SystemColor::gray}};
        QCOMPARE(velk::countChips(t.store), expected);
    }

    void attentionSectionsHoldOpenFailedAndUndecidedTests() {
        velk::TestEnvironment t;
        QCOMPARE(velk::openTestsSection(t.store).header,
                 QStringLiteral("Open tests (78): not done or skipped"));
        // With no results, the open list holds the whole catalogue, in catalogue order.
        QCOMPARE(velk::openTestsSection(t.store).tests, velk::catalogue());
        QVERIFY(!velk::failedTestsSection(t.store).isShown());
        QVERIFY(!velk::checkTestsSection(t.store).isShown());

        // Catalogue order, not the order of recording; N/A and unsupported need nothing more.
        recordRecipe(t.store, "40:fail 3:fail 7:blocked 5:inconclusive 8:na 10:unsupported 11:pass");
        const velk::TestSection open = velk::openTestsSection(t.store);
        // Seven tests were recorded, so 78 − 7 = 71 stay open.
        QCOMPARE(open.header, QStringLiteral("Open tests (71): not done or skipped"));
        for (qint64 id : {40, 3, 7, 5, 8, 10, 11})
            QVERIFY(!ids(open.tests).contains(id));
        const velk::TestSection failed = velk::failedTestsSection(t.store);
        QCOMPARE(failed.header, QStringLiteral("Failed tests (2): tap one to test it again"));
        // Failures are listed in catalogue order, 3 before 40, although 40 was recorded first.
        QCOMPARE(ids(failed.tests), (QList<qint64>{3, 40}));
        const velk::TestSection check = velk::checkTestsSection(t.store);
        QCOMPARE(check.header, QStringLiteral("CHECK (2): tap one to finish it"));
        // CHECK takes both blocked and inconclusive tests, 5 and 7, and again in catalogue order.
        QCOMPARE(ids(check.tests), (QList<qint64>{5, 7}));

        recordRecipe(t.store, "all:pass");
        QVERIFY(!velk::openTestsSection(t.store).isShown());
        QVERIFY(!velk::failedTestsSection(t.store).isShown());
        QVERIFY(!velk::checkTestsSection(t.store).isShown());
    }

    void operatorAndConditionLines() {
        velk::TestEnvironment t;
        // An empty store shows "not set" and "-" here, where the PDF header leaves the values
        // blank.
        QCOMPARE(velk::operatorLine(t.store), QStringLiteral("Operator: not set   Shop: -"));
        QCOMPARE(velk::conditionLine(t.store), QStringLiteral("Phone condition: NOT filled in yet"));
        t.store.setOperatorName(QStringLiteral("Ana"));
        t.store.setShopId(QStringLiteral("S-12"));
        t.store.setLcd(QStringLiteral("Aftermarket"));
        t.store.setConditionDone(true);
        QCOMPARE(velk::operatorLine(t.store), QStringLiteral("Operator: Ana   Shop: S-12"));
        QCOMPARE(velk::conditionLine(t.store),
                 QStringLiteral("Phone condition saved (display: Aftermarket)"));
    }

    void screenShowsTheStoreAndFollowsIt() {
        velk::TestEnvironment t;
        Screen screen(t);
        velk::ReportView& view = *screen.view;
        QCOMPARE(view.title(), QStringLiteral("Report"));
        QCOMPARE(view.summaryLabel()->text(), QStringLiteral("INCOMPLETE: 78 test(s) not done yet"));
        QCOMPARE(view.summaryLabel()->textColor(), velk::color(SystemColor::orange));
        QCOMPARE(chipCount(view, "TODO"), QStringLiteral("78"));
        QCOMPARE(chipCount(view, "FAIL"), QStringLiteral("0"));
        QVERIFY(!view.sendButton()->isEnabled());

        // Visible headers in order: the open list, Share, Submit to the network host, then each
        // catalogue group; empty failed and CHECK sections are not shown.
        QStringList expected{"Open tests (78): not done or skipped", "Share",
                             "Submit to " + t.env.network.host()};
        expected += velk::catalogueGroups();
        QCOMPARE(shownHeaders(view), expected);
        // The rows arrive over several event-loop turns, so they are waited for before they are
        // compared.
        QVERIFY(rowsMade(view));
        QCOMPARE(rowIds(sectionHeaded(view, expected[0])), ids(velk::catalogue()));
        for (const QString& group : velk::catalogueGroups())
            QCOMPARE(rowIds(sectionHeaded(view, group)), ids(velk::testsInGroup(group)));

        // A failure elsewhere: the summary, the chips, the lists and the send button follow.
        t.store.setOperatorName(QStringLiteral("Ana"));
        // Changes go to the store, not the view; the assertions below show that the view follows
        // them with no call on it.
        recordRecipe(t.store, "4:fail 9:inconclusive 12:na");
        QCOMPARE(view.summaryLabel()->text(), QStringLiteral("ATTENTION: 1 test(s) failed"));
        QCOMPARE(view.summaryLabel()->textColor(), velk::color(SystemColor::red));
        QCOMPARE(chipCount(view, "FAIL"), QStringLiteral("1"));
        QCOMPARE(chipCount(view, "CHECK"), QStringLiteral("1"));
        QCOMPARE(chipCount(view, "N/A"), QStringLiteral("1"));
        QCOMPARE(chipCount(view, "TODO"), QStringLiteral("75"));
        QVERIFY(sectionHeaded(view, "Open tests (75): not done or skipped")->isVisibleTo(&view));
        // The lists are refilled after the change, so the rows must be waited for again.
        QVERIFY(rowsMade(view));
        QCOMPARE(rowIds(sectionHeaded(view, "Failed tests (1): tap one to test it again")), QList<qint64>{4});
        QCOMPARE(rowIds(sectionHeaded(view, "CHECK (1): tap one to finish it")), QList<qint64>{9});
        // The send button is off for the untouched store and on after results are recorded;
        // resetAll turns it off again below.
        QVERIFY(view.sendButton()->isEnabled());

        bool operatorShown = false;
        // Any label in the view may carry the operator line, so all of them are searched.
        for (velk::Label* label : view.findChildren<velk::Label*>())
            operatorShown |= label->text() == QLatin1String("Operator: Ana   Shop: -");
        QVERIFY(operatorShown);

        t.store.resetAll();
        QCOMPARE(shownHeaders(view), expected);
        QVERIFY(!view.sendButton()->isEnabled());
    }

    void typedCodeGoesIntoTheStoreWithoutASave() {
        velk::TestEnvironment t;
        t.store.setPairingCode(QStringLiteral("OLD1"));
        t.store.save();
        Screen screen(t);
        velk::TextField* field = screen.view->codeField();
        QCOMPARE(field->text(), QStringLiteral("OLD1"));
        QCOMPARE(field->placeholderText(), QStringLiteral("6-character code from the PC (Pair phone)"));

        field->clear();
        // Empties the store too, so that the typed characters below build the whole code.
        t.store.setPairingCode(QString());
        QTest::keyClicks(field, QStringLiteral("ab1"));
        QCOMPARE(field->text(), QStringLiteral("AB1")); // capitals as typed
        QCOMPARE(t.store.pairingCode(), QStringLiteral("AB1"));
        // Typing updates the live store at once, but the saved state still has the last saved
        // code.
        QCOMPARE(savedState(t)->pairingCode(), QStringLiteral("OLD1"));

        // A result recorded meanwhile leaves the field alone: same widget, same text, same cursor.
        field->setCursorPosition(1);
        t.store.record(1, TestStatus::pass);
        QCOMPARE(screen.view->codeField(), field);
        QCOMPARE(field->text(), QStringLiteral("AB1"));
        QCOMPARE(field->cursorPosition(), 1);
        QTest::keyClicks(field, QStringLiteral("2c"));
        // "2c" goes in at position 1 and is capitalised: "A" + "2C" + "B1" = "A2CB1", leaving the
        // cursor at 3.
        QCOMPARE(t.store.pairingCode(), QStringLiteral("A2CB1"));
        QCOMPARE(field->cursorPosition(), 3);
    }

    void pdfIsWrittenAndOfferedForSharing() {
        velk::TestEnvironment t;
        Screen screen(t);
        velk::ReportView& view = *screen.view;
        // The share link stays hidden until a PDF has been written.
        QVERIFY(!view.shareLink()->isVisibleTo(&view));
        velk::Button* create = buttonTitled(view, "Create PDF report");
        QVERIFY(create);

        create->click();
        const std::optional<QString> first = view.pdfFile();
        QVERIFY(first && QFileInfo(*first).isFile());
        QVERIFY(view.shareLink()->isVisibleTo(&view));
        QCOMPARE(view.shareLink()->text(), QStringLiteral("Share / save the PDF"));
        QCOMPARE(view.shareLink()->file(), *first);

        // Moves the fake clock on one second so that the second PDF gets a new name and the first
        // file stays.
        t.fake.clock.setNow(t.fake.clock.nowMs() + 1000);
        create->click();
        QVERIFY(view.pdfFile() && *view.pdfFile() != *first);
        QCOMPARE(view.shareLink()->file(), *view.pdfFile());
        QVERIFY(QFileInfo::exists(*first));

        // A write that fails takes the share link away.
        QVERIFY(QDir(t.fake.storage.temporaryDirectory().value()).removeRecursively());
        create->click();
        QCOMPARE(view.pdfFile(), std::nullopt);
        QVERIFY(!view.shareLink()->isVisibleTo(&view));
    }

    void scannedCodeReplacesTheFieldIsSavedAndClosesTheSheet() {
        velk::TestEnvironment t;
        Screen screen(t);
        velk::ReportView& view = *screen.view;
        QTest::keyClicks(view.codeField(), QStringLiteral("typed"));

        buttonTitled(view, "Scan QR code from the PC")->click();
        velk::Sheet* sheet = view.scannerSheet();
        QVERIFY(sheet);
        velk::FakeCodeScanner* scanner = t.fake.scanners.latest();
        QVERIFY(scanner && scanner->isScanning());
        // The scanned QR code holds a pairing URL; its code parameter replaces whatever was typed
        // and is capitalised.
        QVERIFY(scanner->pushAdded({velk::ScannedItem::barcode(
            QStringLiteral("https://pc.example/pair?code=zz99"), QStringLiteral("QRCode"))}));

        QCOMPARE(view.codeField()->text(), QStringLiteral("ZZ99"));
        QCOMPARE(t.store.pairingCode(), QStringLiteral("ZZ99"));
        // A scanned code is saved at once, unlike a typed one.
        QCOMPARE(savedState(t)->pairingCode(), QStringLiteral("ZZ99"));
        QVERIFY(!view.scannerSheet());
        QVERIFY(!scanner->isScanning());

        // Closed without a code: nothing changes, and it can be opened again.
        buttonTitled(view, "Scan QR code from the PC")->click();
        QVERIFY(view.scannerSheet());
        // Opening the sheet again creates a new scanner rather than reusing the stopped one.
        QCOMPARE(t.fake.scanners.createdCount(), 2);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Escape closes the sheet with no scan, which must leave the code as it was.
        QCoreApplication::sendEvent(view.scannerSheet(), &escape);
        QVERIFY(!view.scannerSheet());
        QCOMPARE(t.store.pairingCode(), QStringLiteral("ZZ99"));
    }

    void successfulSendIsShownInGreenAndStaysSubmitted() {
        const std::unique_ptr<HttpsTestServer> server = HttpsTestServer::start();
        QVERIFY(server);
        velk::TestEnvironment t(clientOf(*server));
        t.store.record(1, TestStatus::pass);
        Screen screen(t);
        velk::ReportView& view = *screen.view;
        // The section header names the host of the client's URL, here the local test server.
        QCOMPARE(sectionHeaded(view, "Submit to 127.0.0.1") != nullptr, true);
        QTest::keyClicks(view.codeField(), QStringLiteral("ab12cd"));

        view.sendButton()->click();
        // While the request is out, the button reads "Sending…" and is disabled, and any old
        // message is hidden.
        QCOMPARE(view.sendButton()->text(), QStringLiteral("Sending\u2026"));
        QVERIFY(!view.sendButton()->isEnabled());
        QVERIFY(!view.messageLabel()->isVisibleTo(&view));
        // Saved before the request goes out, with the code typed by hand.
        QVERIFY(savedState(t)->submitted());
        QCOMPARE(savedState(t)->pairingCode(), QStringLiteral("AB12CD"));

        QVERIFY(velk::test::waitUntil([&] { return !view.isSending(); }));
        QCOMPARE(
            view.messageLabel()->text(),
            QStringLiteral(
                "Sent. The PC will pick this up on its next sync. You can keep testing and send again."));
        QCOMPARE(view.messageLabel()->textColor(), velk::color(SystemColor::green));
        QVERIFY(view.messageLabel()->isVisibleTo(&view));
        QCOMPARE(view.sendButton()->text(), QStringLiteral("Send results now"));
        QVERIFY(view.sendButton()->isEnabled());
        QVERIFY(t.store.submitted());
        QVERIFY(savedState(t)->submitted());

        QCOMPARE(server->requests().size(), 1);
        // The request body is JSON carrying the code and the submitted flag.
        const QJsonObject sent = QJsonDocument::fromJson(server->requests().first().body).object();
        QCOMPARE(sent.value("code").toString(), QStringLiteral("AB12CD"));
        QCOMPARE(sent.value("submitted").toBool(), true);

        // Sending again is allowed; the message is cleared while it runs.
        view.sendButton()->click();
        QVERIFY(!view.messageLabel()->isVisibleTo(&view));
        QVERIFY(velk::test::waitUntil([&] { return !view.isSending(); }));
        QCOMPARE(server->requests().size(), 2);
    }

    void failedSendIsShownInRedAndRolledBack_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("requests");
        // A code that is too short or empty is refused before any request, so the server sees
        // none.
        QTest::newRow("code too short")
            << "AB1" << 200 << velk::SubmitError::badCode("127.0.0.1").description() << 0;
        QTest::newRow("empty code") << "" << 200 << velk::SubmitError::badCode("127.0.0.1").description()
                                    << 0;
        // Server errors are shown as "host said status: detail", with the detail taken from the
        // JSON reply.
        QTest::newRow("server error") << "AB12CD" << 500 << "127.0.0.1 said 500: results store down" << 1;
        QTest::newRow("code refused") << "AB12CD" << 404 << "127.0.0.1 said 404: results store down" << 1;
    }
    void failedSendIsShownInRedAndRolledBack() {
        QFETCH(QString, code);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(int, requests);
        const std::unique_ptr<HttpsTestServer> server = HttpsTestServer::start();
        QVERIFY(server);
        server->setReply(status, R"({"detail":"results store down"})");
        velk::TestEnvironment t(clientOf(*server));
        t.store.record(1, TestStatus::pass);
        Screen screen(t);
        velk::ReportView& view = *screen.view;
        QTest::keyClicks(view.codeField(), code);

        view.sendButton()->click();
        QVERIFY(velk::test::waitUntil([&] { return !view.isSending(); }));
        QCOMPARE(view.messageLabel()->text(), message);
        // Plain text, so whatever the server sent is never read as rich text markup.
        QCOMPARE(view.messageLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(view.messageLabel()->textColor(), velk::color(SystemColor::red));
        QVERIFY(view.messageLabel()->isVisibleTo(&view));
        QVERIFY(view.sendButton()->isEnabled());
        // On failure the submitted flag is undone both in memory and in the saved state.
        QVERIFY(!t.store.submitted());
        QVERIFY(!savedState(t)->submitted());
        QCOMPARE(server->requests().size(), requests);
    }

    // The complaint about the code speaks of the code that was there: it goes once one that can be
    // sent is typed. What the server said stays while the code is edited.
    void codeComplaintGoesOnceASendableCodeIsTyped() {
        const std::unique_ptr<HttpsTestServer> server = HttpsTestServer::start();
        QVERIFY(server);
        server->setReply(500, R"({"detail":"results store down"})");
        velk::TestEnvironment t(clientOf(*server));
        t.store.record(1, TestStatus::pass);
        Screen screen(t);
        velk::ReportView& view = *screen.view;
        QTest::keyClicks(view.codeField(), QStringLiteral("ab1"));
        view.sendButton()->click();
        QVERIFY(velk::test::waitUntil([&] { return !view.isSending(); }));
        QCOMPARE(view.messageLabel()->text(), velk::SubmitError::badCode("127.0.0.1").description());

        // The field now reads "AB12"; the bad-code message hides as soon as that is typed, before
        // any send.
        QTest::keyClicks(view.codeField(), QStringLiteral("2"));
        QVERIFY(!view.messageLabel()->isVisibleTo(&view));

        // AB12 is sent this time, as the server's 500 message below shows, and editing the code
        // afterwards leaves that message in place.
        view.sendButton()->click();
        QVERIFY(velk::test::waitUntil([&] { return !view.isSending(); }));
        QTest::keyClicks(view.codeField(), QStringLiteral("c"));
        QCOMPARE(view.messageLabel()->text(), QStringLiteral("127.0.0.1 said 500: results store down"));
        QVERIFY(view.messageLabel()->isVisibleTo(&view));
    }

    // The server moved the page on its own origin to one that answers 200: still not sent.
    void redirectedSendIsAFailure() {
        const std::unique_ptr<HttpsTestServer> server = HttpsTestServer::start();
        QVERIFY(server);
        // The first reply is a 302 to another path on the same server, and every later reply is
        // 200.
        server->queueReply(302, {}, {{"Location", (server->url() + "/api/v1/mobile/sent").toUtf8()}});
        server->setReply(200);
        velk::TestEnvironment t(clientOf(*server));
        t.store.record(1, TestStatus::pass);
        Screen screen(t);
        velk::ReportView& view = *screen.view;
        QTest::keyClicks(view.codeField(), QStringLiteral("AB12CD"));

        view.sendButton()->click();
        QVERIFY(velk::test::waitUntil([&] { return !view.isSending(); }));
        // The redirect is not followed: one request only, and with no detail in the reply the
        // message falls back to "unknown error".
        QCOMPARE(view.messageLabel()->text(), QStringLiteral("127.0.0.1 said 302: unknown error"));
        QCOMPARE(view.messageLabel()->textColor(), velk::color(SystemColor::red));
        QVERIFY(!t.store.submitted());
        QVERIFY(!savedState(t)->submitted());
        QCOMPARE(server->requests().size(), 1);
    }

    void sendGoesOnWhenTheScreenCloses() {
        const std::unique_ptr<HttpsTestServer> server = HttpsTestServer::start();
        QVERIFY(server);
        server->setReply(500, R"({"detail":"later"})");
        velk::TestEnvironment t(clientOf(*server));
        t.store.record(1, TestStatus::pass);
        t.store.setPairingCode(QStringLiteral("AB12CD"));
        auto screen = std::make_unique<Screen>(t);
        screen->view->sendButton()->click();
        QVERIFY(t.store.submitted());

        // Pops the report while its request is out; posting the deferred deletes destroys the
        // view, which the QPointer then shows as null.
        screen->stack.pop(); // Back while the request is out
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!screen->view);
        screen.reset();

        // The 500 reply still arrives with no screen open and rolls the submitted flag back, in
        // memory and in the saved state.
        QVERIFY(velk::test::waitUntil([&] { return !t.store.submitted(); }));
        QVERIFY(!savedState(t)->submitted());
        QCOMPARE(server->requests().size(), 1);
    }

    // A report screen closed while its send runs, and a new one: the new one cannot start a second
    // send while the first runs, so no late answer of the first undoes what the second shows.
    void newScreenWaitsForTheSendStillRunning() {
        const std::unique_ptr<HttpsTestServer> server = HttpsTestServer::start();
        QVERIFY(server);
        // The first request gets no answer, so it ends only when the client's 2-second timeout
        // runs out; later requests get 200.
        server->queueSilence();
        server->setReply(200);
        velk::TestEnvironment t(std::make_unique<velk::NetworkClient>(
            server->url(), QList{server->caCertificate()}, std::chrono::milliseconds(2'000)));
        t.store.record(1, TestStatus::pass);
        t.store.setPairingCode(QStringLiteral("AB12CD"));
        auto first = std::make_unique<Screen>(t);
        first->view->sendButton()->click();
        // Waits until the server has the request, so that the first screen closes while the send
        // is in flight.
        QVERIFY(velk::test::waitUntil([&] { return server->requests().size() == 1; }));
        first.reset();
        velk::test::flushDeletes();

        Screen second(t);
        velk::ReportView& view = *second.view;
        // A new screen picks up the running send and shows it as sending, with its button
        // disabled.
        QCOMPARE(view.sendButton()->text(), QStringLiteral("Sending\u2026"));
        QVERIFY(!view.sendButton()->isEnabled());
        // This click must not start a second request while the first is out.
        view.sendButton()->click();

        // The first send's failure is this screen's to show.
        QVERIFY(velk::test::waitUntil([&] { return !view.isSending(); }));
        // Still a single request: the click during the running send started nothing.
        QCOMPARE(server->requests().size(), 1);
        QCOMPARE(view.messageLabel()->textColor(), velk::color(SystemColor::red));
        QVERIFY(!savedState(t)->submitted());
        QVERIFY(view.sendButton()->isEnabled());

        // Once the first send has failed, a new click sends again and the 200 reply marks the
        // results as submitted.
        view.sendButton()->click();
        QVERIFY(velk::test::waitUntil([&] { return !view.isSending(); }));
        QCOMPARE(server->requests().size(), 2);
        QVERIFY(view.messageLabel()->text().startsWith(QStringLiteral("Sent.")));
        QVERIFY(savedState(t)->submitted());
    }

    void failedSavesAreShownUntilSavingWorksAgain() {
        velk::TestEnvironment t;
        Screen screen(t);
        velk::ReportView& view = *screen.view;
        QVERIFY(!view.saveFailureLine()->isVisibleTo(&view));

        // Makes every following settings sync fail with this message, so the save after the next
        // record fails.
        t.fake.settings.setSyncFailure(QStringLiteral("No space left on device"));
        t.store.record(1, TestStatus::pass);
        QVERIFY(view.saveFailureLine()->isVisibleTo(&view));
        QCOMPARE(
            view.saveFailureLine()->text(),
            QStringLiteral("These results could not be saved: No space left on device. They are kept only "
                           "until the app closes."));
        QCOMPARE(view.saveFailureLine()->textColor(), velk::color(SystemColor::red));
        QCOMPARE(view.saveFailureLine()->textFormat(), Qt::PlainText);

        // Clearing the failure lets the next save succeed, and the line goes away with the next
        // recorded result.
        t.fake.settings.setSyncFailure(std::nullopt);
        t.store.record(2, TestStatus::pass);
        QVERIFY(!view.saveFailureLine()->isVisibleTo(&view));
    }

    // A picture of the screen beside the test, for a reader to look at.
};

VELK_TEST_MAIN(TestReportView)
#include "TestReportView.moc"
