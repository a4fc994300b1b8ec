/*
 * Tests the checklist home screen and its helpers against a TestEnvironment's store. It covers
 * progress and needs-attention counts, group counters, row reuse in the attention section, group
 * links, sending results to an HTTPS test server, save failures and QR scanning. Each slot builds
 * its own environment, records results straight into the store and checks what the view shows in
 * response. It waits with waitUntil where the view fills rows or sends through the event loop.
 */
#include "app/AppScreens.h"
#include "app/Checklist.h"
#include "app/ChecklistView.h"
#include "app/ManualChecklistView.h"
#include "components/ManualRow.h"
#include "components/TestLinks.h"
#include "components/TestRowFiller.h"
#include "report/SendResults.h"
#include "results/SaveFailureLine.h"
#include "support/HttpsTestServer.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"
#include "support/Wait.h"
#include "ui/Button.h"
#include "ui/FormControls.h"
#include "ui/Label.h"
#include "ui/LinkRow.h"
#include "ui/ListSection.h"
#include "ui/NavigationStack.h"

#include <QJsonDocument>

using velk::TestStatus;

namespace {

// The rows of the tests that need attention come from the event loop.
bool rowsMade(const velk::ChecklistView& home) {
    // A missing filler, or one that never completes, makes this false, which the callers turn into
    // a failure.
    const auto* rows = home.findChild<velk::TestRowFiller*>();
    return rows && velk::test::waitUntil([rows] { return rows->isComplete(); });
}

} // namespace

class TestChecklist : public QObject {
    Q_OBJECT

private slots:
    void progressAndAttentionFollowTheResults() {
        velk::TestEnvironment t;
        // The catalogue holds 78 tests, and every count in these slots is out of 78.
        QCOMPARE(velk::progressLine(t.store), QStringLiteral("0 of 78 tests recorded"));
        QVERIFY(!velk::showsNeedsAttention(t.store)); // every test is open, yet nothing is recorded

        t.store.record(1, TestStatus::pass);
        QCOMPARE(velk::progressLine(t.store), QStringLiteral("1 of 78 tests recorded"));
        // With only test 1 passed, the other 77 are open and need attention.
        QCOMPARE(velk::needsAttention(t.store).size(), 77);
        QCOMPARE(velk::needsAttentionHeader(77),
                 QStringLiteral("Needs attention (77): open, CHECK or failed. Tap to test"));

        t.store.record(2, TestStatus::na);
        t.store.record(3, TestStatus::unsupported);
        t.store.record(4, TestStatus::inconclusive);
        t.store.record(5, TestStatus::blocked);
        t.store.record(6, TestStatus::fail);
        // Of ids 1 to 6, pass, N/A and unsupported leave the list, while inconclusive, blocked and
        // fail stay in it.
        QList<qint64> ids;
        for (const velk::QTest& test : velk::needsAttention(t.store))
            ids.append(test.id);
        QVERIFY(!ids.contains(1) && !ids.contains(2) && !ids.contains(3));
        QVERIFY(ids.contains(4) && ids.contains(5) && ids.contains(6));
        QCOMPARE(ids.first(), 4); // catalogue order

        // A result outside the catalogue counts in the progress line only.
        t.store.record(99, TestStatus::pass);
        // Six catalogue results plus id 99 make 7.
        QCOMPARE(velk::progressLine(t.store), QStringLiteral("7 of 78 tests recorded"));
        // 78 minus the settled ids 1, 2 and 3; id 99 changes nothing here.
        QCOMPARE(velk::needsAttention(t.store).size(), 78 - 3);
    }

    void groupsShowTheirProgress() {
        velk::TestEnvironment t;
        velk::ChecklistView home(t.env);
        // Before the first result the section is hidden, and holds no rows either.
        QVERIFY(rowsMade(home));
        QCOMPARE(home.attentionSection()->rowCount(), 0);
        // Display holds 12 tests; a group with none recorded shows its count in the secondary
        // colour.
        QCOMPARE(home.groupCount(QStringLiteral("Display"))->text(), QStringLiteral("0/12"));
        QCOMPARE(home.groupCount(QStringLiteral("Display"))->textColor(),
                 velk::color(velk::SystemColor::secondaryLabel));
        // Ids 39 and 40 make up the two Biometrics tests, as the 2/2 below shows; any verdict,
        // Fail or N/A, counts toward the group.
        t.store.record(39, TestStatus::fail);
        t.store.record(40, TestStatus::na);
        QCOMPARE(home.groupCount(QStringLiteral("Biometrics"))->text(), QStringLiteral("2/2"));
        // A full group turns green even though one of its results is a fail.
        QCOMPARE(home.groupCount(QStringLiteral("Biometrics"))->textColor(),
                 velk::color(velk::SystemColor::green));
        QVERIFY(home.attentionSection()->isVisibleTo(&home));
        QVERIFY(rowsMade(home));
        // Id 39 failed and stays, id 40 is N/A and leaves, so 77 of 78 remain.
        QCOMPARE(home.attentionSection()->rowCount(), 77);

        // The reset button is found by its exact title; afterwards the progress, section and group
        // count all return to their empty state.
        for (velk::Button* button : home.findChildren<velk::Button*>()) {
            if (button->text() == QStringLiteral("Start a new phone (clear results)"))
                button->click();
        }
        QCOMPARE(home.progressLabel()->text(), QStringLiteral("0 of 78 tests recorded"));
        QVERIFY(!home.attentionSection()->isVisibleTo(&home));
        QCOMPARE(home.groupCount(QStringLiteral("Biometrics"))->text(), QStringLiteral("0/2"));
    }

    // A verdict takes its test's row out of the list; the other rows stay as they are.
    void verdictMovesOneRow() {
        velk::TestEnvironment t;
        t.store.record(1, TestStatus::fail);
        velk::ChecklistView home(t.env);
        QVERIFY(rowsMade(home));
        // Row widgets are kept so they can be compared by pointer, which shows rows are reused,
        // not rebuilt.
        const QList<QWidget*> before = home.attentionSection()->rows();
        QCOMPARE(before.size(), 78);

        t.store.record(2, TestStatus::pass);
        QList<QWidget*> after = before;
        // Index 1 is test 2's row; the shortened list must hold both at once and after the filler
        // completes.
        after.removeAt(1);
        QCOMPARE(home.attentionSection()->rows(), after);
        QVERIFY(rowsMade(home));
        QCOMPARE(home.attentionSection()->rows(), after);

        // A fail brings test 2 back as a row at index 1, while the rows after it stay the same
        // widgets.
        t.store.record(2, TestStatus::fail);
        QVERIFY(rowsMade(home));
        QList<QWidget*> again = home.attentionSection()->rows();
        QCOMPARE(again.size(), 78);
        QCOMPARE(static_cast<velk::TestRowLink*>(again[1])->test().id, 2);
        again[1] = before[1];
        QCOMPARE(again.mid(2), before.mid(2));
    }

    void groupLinksOpenTheirScreens_data() {
        // group is the name groupLink looks up; title is the pushed screen's title, which can
        // differ from it in case.
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("title");
        QTest::newRow("Display") << "Display"
                                 << "Display";
        QTest::newRow("Battery & Ports") << "Battery & Ports"
                                         << "Battery & ports";
        QTest::newRow("Storage & Identity") << "Storage & Identity"
                                            << "Storage & identity";
        QTest::newRow("Cosmetic") << "Cosmetic"
                                  << "Cosmetic";
        QTest::newRow("Security") << "Security"
                                  << "Security";
    }
    void groupLinksOpenTheirScreens() {
        QFETCH(QString, group);
        QFETCH(QString, title);
        velk::TestEnvironment t;
        // makeScreen is set to the app's own factory, so a group link builds the real screen.
        t.env.makeScreen = velk::makeAppScreen;
        velk::NavigationStack stack(new velk::ChecklistView(t.env));
        auto* home = static_cast<velk::ChecklistView*>(stack.root());
        // One click pushes one screen onto the root, taking the depth from 1 to 2.
        home->groupLink(group)->click();
        QCOMPARE(stack.depth(), 2);
        QCOMPARE(stack.top()->title(), title);
        // Where the pushed screen is a manual checklist, it must hold exactly three ManualRow
        // rows.
        if (auto* manual = qobject_cast<velk::ManualChecklistView*>(stack.top()))
            QCOMPARE(manual->findChildren<velk::ManualRow*>().size(), 3);
    }

    void sendShowsItsOwnTexts() {
        const auto server = velk::test::HttpsTestServer::start();
        QVERIFY(server);
        // The client is pointed at the test server and given its CA certificate.
        velk::TestEnvironment t(
            std::make_unique<velk::NetworkClient>(server->url(), QList{server->caCertificate()}));
        velk::ChecklistView home(t.env);
        QVERIFY(!home.sendButton()->isEnabled()); // nothing recorded yet
        t.store.record(1, TestStatus::pass);
        QVERIFY(home.sendButton()->isEnabled());

        // An empty code: the client's text, nothing sent.
        home.sendButton()->click();
        // The empty-code case still goes through the submit cycle, so the test waits for it to end
        // before it reads the label.
        QVERIFY(velk::test::waitUntil([&] { return !home.isSubmitting(); }));
        QVERIFY(!home.errorLabel()->isHidden());
        QCOMPARE(home.errorLabel()->text(),
                 QStringLiteral("Enter the 6-character code shown on the PC's 'Pair phone' screen."));
        QVERIFY(server->requests().isEmpty());

        // A typed code goes out; success shows the green line and leaves the store's flag alone.
        QTest::keyClicks(home.codeField(), QStringLiteral("ab12cd"));
        // Typed lowercase text is stored uppercase as the pairing code.
        QCOMPARE(t.store.pairingCode(), QStringLiteral("AB12CD"));
        QVERIFY(home.errorLabel()->isHidden()); // the complaint went with the code it was about
        server->setReply(200);
        home.sendButton()->click();
        // While the send runs, the button shows Submitting... and is disabled.
        QCOMPARE(home.sendButton()->text(), QStringLiteral("Submitting..."));
        QVERIFY(!home.sendButton()->isEnabled());
        QVERIFY(velk::test::waitUntil([&] { return !home.isSubmitting(); }));
        QVERIFY(home.errorLabel()->isHidden());
        QVERIFY(!home.submittedLabel()->isHidden());
        QCOMPARE(server->requests().size(), 1);
        const QJsonObject sent = QJsonDocument::fromJson(server->requests().first().body).object();
        QCOMPARE(sent.value("code").toString(), QStringLiteral("AB12CD"));
        // The body carries the code and submitted false, and the store's submitted flag stays
        // false after a success.
        QCOMPARE(sent.value("submitted").toBool(), false);
        QVERIFY(!t.store.submitted());

        // A later failure shows the red line beside the green one.
        server->setReply(500, "<html>oops</html>");
        home.sendButton()->click();
        QVERIFY(velk::test::waitUntil([&] { return !home.isSubmitting(); }));
        // A 500 with an HTML body gives the host, the status and "unknown error".
        QCOMPARE(home.errorLabel()->text(),
                 t.env.network.host() + QStringLiteral(" said 500: unknown error"));
        QVERIFY(!home.submittedLabel()->isHidden());
        // After the failure, the button's title returns to its usual text.
        QCOMPARE(home.sendButton()->text(), QStringLiteral("Submit all recorded results"));
    }

    // One send at a time for the app: while the report's send runs, this screen cannot start one,
    // and the report's outcome is not shown here.
    void sendWaitsForTheAppsRunningSend() {
        const auto server = velk::test::HttpsTestServer::start();
        QVERIFY(server);
        server->queueSilence();
        velk::TestEnvironment t(std::make_unique<velk::NetworkClient>(
            server->url(), QList{server->caCertificate()}, std::chrono::milliseconds(2'000)));
        t.store.record(1, TestStatus::pass);
        t.store.setPairingCode(QStringLiteral("AB12CD"));
        velk::ChecklistView home(t.env);
        // Starting a report send through the app's shared ResultSends makes this screen show
        // Submitting... and lock its button.
        QVERIFY(velk::resultSends(t.env).start(velk::ResultSends::Kind::report));
        QCOMPARE(home.sendButton()->text(), QStringLiteral("Submitting..."));
        QVERIFY(!home.sendButton()->isEnabled());

        QVERIFY(velk::test::waitUntil([&] { return !home.isSubmitting(); }));
        // Once it ends, the button is usable again and neither outcome line shows; the server saw
        // only the report's request.
        QVERIFY(home.sendButton()->isEnabled());
        QVERIFY(home.errorLabel()->isHidden());
        QVERIFY(home.submittedLabel()->isHidden());
        QCOMPARE(server->requests().size(), 1);
    }

    void failedSavesAreShownUntilSavingWorksAgain() {
        velk::TestEnvironment t;
        velk::ChecklistView home(t.env);
        QVERIFY(!home.saveFailureLine()->isVisibleTo(&home));
        // With syncs failing, the save caused by resetAll shows the line with the error text.
        t.fake.settings.setSyncFailure(QStringLiteral("File too large"));
        t.store.resetAll();
        QVERIFY(home.saveFailureLine()->isVisibleTo(&home));
        QCOMPARE(home.saveFailureLine()->text(), velk::saveFailureText(QStringLiteral("File too large")));
        t.fake.settings.setSyncFailure(std::nullopt);
        // Once syncs succeed again, any later save, here clearing test 4, hides the line.
        t.store.clear(4);
        QVERIFY(!home.saveFailureLine()->isVisibleTo(&home));
    }

    void scannedCodeIsSavedAtOnce() {
        velk::TestEnvironment t;
        // The scanner is made both supported and available, so the scan button opens the sheet.
        t.fake.scanners.setSupported(true);
        t.fake.scanners.setAvailable(true);
        velk::ChecklistView home(t.env);
        home.resize(390, 844);
        home.show();
        for (velk::Button* button : home.findChildren<velk::Button*>()) {
            if (button->text() == QStringLiteral("Scan QR code from the PC"))
                button->click();
        }
        QVERIFY(home.scannerSheet());
        QVERIFY(velk::test::waitUntil(
            [&] { return t.fake.scanners.latest() && t.fake.scanners.latest()->isScanning(); }));
        // The sync count is taken before the scan, so the code must be saved with exactly one
        // sync.
        const int syncs = t.fake.settings.syncCount();
        t.fake.scanners.latest()->pushAdded(
            {velk::ScannedItem::barcode(QStringLiteral("https://pc.local/pair?code=zx81ab"), "QRCode")});
        // The code is read from the URL's code parameter and uppercased: zx81ab becomes ZX81AB in
        // both the store and the field.
        QCOMPARE(t.store.pairingCode(), QStringLiteral("ZX81AB"));
        QCOMPARE(home.codeField()->text(), QStringLiteral("ZX81AB"));
        QCOMPARE(t.fake.settings.syncCount(), syncs + 1);
        // The sheet closes by itself after a code is read, possibly later in the event loop.
        QVERIFY(velk::test::waitUntil([&] { return !home.scannerSheet(); }));
    }
};

VELK_TEST_MAIN(TestChecklist)
#include "TestChecklist.moc"
