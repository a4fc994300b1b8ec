/*
 * Checks the operator form. It shows the store's operator name and shop ID when built and writes
 * every keystroke back to the ResultStore, saving the settings at once. Both values survive the
 * store's reset for a new phone. To read the saved state, the tests parse the JSON document the
 * store writes to the fake settings under ResultStore::key, so they see what a store built later
 * would load.
 */
#include "app/OperatorView.h"
#include "results/ResultStore.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"
#include "ui/FormControls.h"
#include "ui/InsetGroupedList.h"
#include "ui/Label.h"
#include "ui/ListSection.h"
#include "ui/NavigationStack.h"
#include "ui/Theme.h"

#include <QJsonDocument>

namespace {

// The optional returned by data() is dereferenced without a check, so the caller must already have
// caused a save.
QJsonObject savedDocument(velk::TestEnvironment& t) {
    return QJsonDocument::fromJson(*t.fake.settings.data(velk::ResultStore::key)).object();
}

} // namespace

class TestOperatorView : public QObject {
    Q_OBJECT

private slots:
    // Applies the app style once for the whole test case, so fonts, placeholders and colours are
    // those the app uses.
    void initTestCase() { velk::applyAppStyle(*qApp); }

    void formShowsTheStoresTexts() {
        velk::TestEnvironment t;
        t.store.setOperatorName(QStringLiteral("Asha"));
        t.store.setShopId(QStringLiteral("BLR-04"));
        velk::OperatorView view(t.env);
        QCOMPARE(view.title(), QStringLiteral("Operator"));
        QCOMPARE(view.nameField()->placeholderText(), QStringLiteral("Your name (who is testing)"));
        QCOMPARE(view.shopField()->placeholderText(), QStringLiteral("Shop ID / branch code"));
        QCOMPARE(view.nameField()->text(), QStringLiteral("Asha"));
        QCOMPARE(view.shopField()->text(), QStringLiteral("BLR-04"));
        // The form is expected to hold exactly two sections: the two fields first, then an
        // explanatory note.
        const QList<velk::ListSection*> sections = view.findChild<velk::InsetGroupedList*>()->sections();
        QCOMPARE(sections.size(), 2);
        QCOMPARE(sections.first()->header(), QStringLiteral("Operator and shop"));
        // value(0) gives null on an empty row list, so an empty section makes the QVERIFY below
        // fail instead of crashing.
        auto* note = qobject_cast<velk::Label*>(sections.last()->rows().value(0));
        QVERIFY(note);
        QCOMPARE(note->text(),
                 QStringLiteral("Saved with every result of this phone and printed on the report."));
        QCOMPARE(note->textColor(), velk::color(velk::SystemColor::secondaryLabel));
    }

    void everyKeystrokeSaves_data() {
        QTest::addColumn<bool>("shop");
        QTest::newRow("name") << false;
        QTest::newRow("shop") << true;
    }

    void everyKeystrokeSaves() {
        QFETCH(bool, shop);
        velk::TestEnvironment t;
        velk::OperatorView view(t.env);
        view.show();
        velk::TextField* field = shop ? view.shopField() : view.nameField();
        const QString key = shop ? QStringLiteral("shop_id") : QStringLiteral("operator");
        // Reads whichever store property this row edits, so one test body covers both fields.
        const auto stored = [&] { return shop ? t.store.shopId() : t.store.operatorName(); };

        // syncCount counts writes of the fake settings, so the difference after each step shows
        // exactly one save per keystroke.
        int syncs = t.fake.settings.syncCount();
        QTest::keyClick(field, Qt::Key_R);
        QCOMPARE(stored(), QStringLiteral("r"));
        QCOMPARE(t.fake.settings.syncCount(), syncs + 1);
        QCOMPARE(savedDocument(t).value(key).toString(), QStringLiteral("r"));

        // Spaces are kept as typed, one save per keystroke.
        syncs = t.fake.settings.syncCount();
        // Four characters, two of them blanks, give four saves. The trailing blank is kept, so "r"
        // followed by "a j " is stored as "ra j ".
        QTest::keyClicks(field, QStringLiteral("a j "));
        QCOMPARE(t.fake.settings.syncCount(), syncs + 4);
        QCOMPARE(savedDocument(t).value(key).toString(), QStringLiteral("ra j "));
        // Moving the cursor to the start without selecting, then typing a blank, shows a leading
        // blank is kept too: " ra j ".
        field->home(false);
        QTest::keyClick(field, Qt::Key_Space);
        QCOMPARE(stored(), QStringLiteral(" ra j "));
        // payload() is checked as well as the property, so the value also reaches what goes out
        // with the results.
        QCOMPARE(t.store.payload().value(key).toString(), QStringLiteral(" ra j "));

        // Cleared: the empty text is stored and saved.
        field->selectAll();
        syncs = t.fake.settings.syncCount();
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(stored(), QString());
        QCOMPARE(t.fake.settings.syncCount(), syncs + 1);
        QCOMPARE(savedDocument(t).value(key).toString(), QString());
    }

    void aNewPhoneKeepsOperatorAndShop() {
        velk::TestEnvironment t;
        velk::OperatorView view(t.env);
        QTest::keyClicks(view.nameField(), QStringLiteral("Asha"));
        QTest::keyClicks(view.shopField(), QStringLiteral("BLR-04"));
        // Resetting the results for a new phone must leave operator and shop untouched, both in
        // the store and in the visible fields.
        t.store.resetAll();
        QCOMPARE(view.nameField()->text(), QStringLiteral("Asha"));
        QCOMPARE(view.shopField()->text(), QStringLiteral("BLR-04"));

        // A store made later from the saved state holds them too.
        velk::ResultStore reloaded(t.fake.platform());
        QCOMPARE(reloaded.operatorName(), QStringLiteral("Asha"));
        QCOMPARE(reloaded.shopId(), QStringLiteral("BLR-04"));
    }
};

VELK_TEST_MAIN(TestOperatorView)
#include "TestOperatorView.moc"
