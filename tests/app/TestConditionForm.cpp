/*
 * Checks the phone-condition form against the result store. It covers the fixed lists the pickers
 * offer, how a display part answer and the inspector's judgement combine into result 81 and the
 * saved verdict, how damage answers become cosmetic items and result 58, and how loading from the
 * store merges with what the form already holds. Each test builds a fresh TestEnvironment and
 * fills the form's public fields (partD, partB, lcd, dmg, sev). It then calls saveCondition or
 * loadFromStore and reads back the store, its results and the JSON written under ResultStore::key.
 */
#include "app/ConditionForm.h"
#include "components/PartOptions.h"
#include "results/ResultStore.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>

using velk::CosmeticItem;
using velk::TestMethod;
using velk::TestStatus;

namespace {

// Labels of the part answers, in the order partOptions returns them. The last two are the
// observation texts of result 81; the history text is a prefix to which the part answer is
// appended.
const QString notChecked = QStringLiteral("Not checked");
const QString genuineApple = QStringLiteral("Genuine Apple Part");
const QString genuineReplaced = QStringLiteral("Genuine part (replaced by Apple)");
const QString unknownPart = QStringLiteral("Unknown Part (not genuine)");
const QString notShown = QStringLiteral("Not shown on this phone");
const QString declared = QStringLiteral("declared by the inspector on the phone");
const QString history = QStringLiteral("iOS Parts and Service History: ");

// The cosmetic item the form adds when the battery is answered as an unknown part. The tests
// expect it after every panel item, and expect no such item for any other battery answer.
CosmeticItem batteryItem() {
    return {QStringLiteral("Battery part"), QStringLiteral("Non-genuine battery (Unknown Part)"),
            QStringLiteral("moderate"), QString()};
}

// Parses what the store wrote to the fake settings under its key. Read it only after a save, when
// the key holds data.
QJsonObject savedDocument(velk::TestEnvironment& t) {
    return QJsonDocument::fromJson(*t.fake.settings.data(velk::ResultStore::key)).object();
}

} // namespace

class TestConditionForm : public QObject {
    Q_OBJECT

private slots:
    // Pins the sizes, ends and order of the fixed lists, because the view's pickers and the item
    // order checked in later tests depend on them.
    void listsInTheirOrder() {
        QCOMPARE(velk::ConditionForm::panels().size(), 8);
        QCOMPARE(velk::ConditionForm::panels().first(), QStringLiteral("Display (front)"));
        QCOMPARE(velk::ConditionForm::panels().last(), QStringLiteral("Camera lens"));
        QCOMPARE(velk::ConditionForm::damageKinds().size(), 9);
        QCOMPARE(velk::ConditionForm::damageKinds().first(), QStringLiteral("No damage"));
        QCOMPARE(velk::ConditionForm::severities(), (QStringList{"minor", "moderate", "severe"}));
        QCOMPARE(velk::ConditionForm::lcdChoices(),
                 (QStringList{"Original", "Copy / aftermarket", "Unknown"}));
        QCOMPARE(velk::partOptions(),
                 (QStringList{notChecked, genuineApple, genuineReplaced, unknownPart, notShown}));
    }

    // Every display part answer with every judgement: what test 81 and the store's verdict become.
    void displayVerdictOfTest81_data() {
        QTest::addColumn<QString>("partD");
        QTest::addColumn<QString>("judgement");
        QTest::addColumn<TestStatus>("status");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("evidence");
        // The judgement alone sets the status wherever the part answer gives no evidence: Original
        // passes, Unknown is inconclusive, and Copy / aftermarket fails.
        const QStringList judgements{"Original", "Copy / aftermarket", "Unknown"};
        for (const QString& judgement : judgements) {
            const TestStatus judged = judgement == QLatin1String("Original")  ? TestStatus::pass
                                      : judgement == QLatin1String("Unknown") ? TestStatus::inconclusive
                                                                              : TestStatus::fail;
            // Not checked keeps the judgement as it is, with no part suffix, and the observation
            // says the inspector declared it.
            QTest::addRow("not checked, judged %s", qPrintable(judgement))
                << notChecked << judgement << judged << judgement << declared;
            // Not shown also keeps the judgement and its status, but appends the part answer as a
            // suffix to the value.
            QTest::addRow("not shown, judged %s", qPrintable(judgement))
                << notShown << judgement << judged << judgement + " (part: Not shown on this phone)"
                << declared;
            // A genuine part overrides any judgement with Original and pass, citing the parts
            // history. For example, judged Unknown still gives 'Original (part: Genuine Apple
            // Part)'.
            QTest::addRow("genuine Apple part, judged %s", qPrintable(judgement))
                << genuineApple << judgement << TestStatus::pass << "Original (part: Genuine Apple Part)"
                << history + genuineApple;
            QTest::addRow("genuine replaced part, judged %s", qPrintable(judgement))
                << genuineReplaced << judgement << TestStatus::pass
                << "Original (part: Genuine part (replaced by Apple))" << history + genuineReplaced;
            // An unknown part forces Copy / aftermarket and fail whatever the judgement, and its
            // evidence cites only 'Unknown Part' rather than the full label.
            QTest::addRow("unknown part, judged %s", qPrintable(judgement))
                << unknownPart << judgement << TestStatus::fail
                << "Copy / aftermarket (part: Unknown Part (not genuine))" << history + "Unknown Part";
        }
    }

    void displayVerdictOfTest81() {
        QFETCH(QString, partD);
        QFETCH(QString, judgement);
        QFETCH(TestStatus, status);
        QFETCH(QString, value);
        QFETCH(QString, evidence);
        velk::TestEnvironment t;
        velk::ConditionForm form;
        form.partD = partD;
        form.lcd = judgement;
        form.saveCondition(t.store);

        const std::optional<velk::TestResult> result = t.store.result(81);
        QVERIFY(result);
        QCOMPARE(result->status, status);
        QCOMPARE(result->value, value);
        QCOMPARE(result->observation, evidence);
        QCOMPARE(result->method, TestMethod::operatorConfirmed);
        // The form, the store and the saved state all hold the verdict that the answer implies.
        const QString verdict = value.section(QStringLiteral(" (part: "), 0, 0);
        // Stripping the suffix leaves the bare verdict. For 'Original (part: Genuine Apple Part)',
        // section keeps 'Original', and saving rewrites the form's own lcd to that value.
        QCOMPARE(form.lcd, verdict);
        QCOMPARE(t.store.lcd(), verdict);
        QCOMPARE(t.store.partDisplay(), partD);
        QCOMPARE(savedDocument(t).value("lcd").toString(), verdict);
        QCOMPARE(savedDocument(t).value("parts_display").toString(), partD);
    }

    // Only the exact labels count. A lower-case 'genuine' or 'unknown part' is treated as no part
    // evidence, so the judgement stands and is marked declared, and a lower-case or empty
    // judgement is inconclusive.
    void comparisonsAreCaseSensitive() {
        QCOMPARE(velk::displayVerdict(QStringLiteral("genuine"), QStringLiteral("Unknown")),
                 (velk::DisplayVerdict{"Unknown", declared}));
        QCOMPARE(velk::displayVerdict(QStringLiteral("unknown part"), QStringLiteral("Original")),
                 (velk::DisplayVerdict{"Original", declared}));
        QCOMPARE(velk::lcdStatus(QStringLiteral("original")), TestStatus::inconclusive);
        QCOMPARE(velk::lcdStatus(QString()), TestStatus::inconclusive);
    }

    // A form never touched still replaces the cosmetic list saved earlier with an empty one and
    // marks the condition done. It writes exactly two results, 81 and 58.
    void untouchedFormOfAFreshPhone() {
        velk::TestEnvironment t;
        t.store.setCosmetic(
            {{QStringLiteral("Corners"), QStringLiteral("Dent"), QStringLiteral("minor"), {}}});
        t.store.save();
        velk::ConditionForm form;
        form.saveCondition(t.store);
        QVERIFY(t.store.cosmetic().isEmpty());
        QCOMPARE(t.store.partDisplay(), notChecked);
        QCOMPARE(t.store.partBattery(), notChecked);
        QVERIFY(t.store.conditionDone());
        QVERIFY(form.saved);
        // No judgement was chosen, so the default Unknown yields inconclusive.
        QCOMPARE(t.store.status(81), std::optional(TestStatus::inconclusive));
        QCOMPARE(t.store.result(81)->value, QStringLiteral("Unknown"));
        const velk::TestResult cosmetic = *t.store.result(58);
        QCOMPARE(cosmetic.status, TestStatus::pass);
        QCOMPARE(cosmetic.value, QStringLiteral("0 defect(s) recorded"));
        QCOMPARE(cosmetic.observation, QStringLiteral("phone condition filled in on the phone"));
        QCOMPARE(cosmetic.method, TestMethod::operatorConfirmed);
        const QJsonObject saved = savedDocument(t);
        QCOMPARE(saved.value("condition_done").toBool(), true);
        QCOMPARE(saved.value("cosmetic").toArray().size(), 0);
        QCOMPARE(saved.value("results").toArray().size(), 2);
    }

    // Items follow panel order, not the order in which they were entered. A panel reset to No
    // damage yields no item, and a panel with damage but no chosen severity gets minor.
    void itemsComeInPanelOrderWithTheBatteryLast() {
        velk::TestEnvironment t;
        velk::ConditionForm form;
        form.partB = unknownPart;
        // Filled in from the last panel back; one panel set and then undone.
        form.dmg.insert("Camera lens", "Scratch: hairline");
        form.sev.insert("Camera lens", "severe");
        form.dmg.insert("Frame: Top", "Crack");
        form.sev.insert("Frame: Top", "moderate");
        // Resets Frame: Top; its leftover moderate severity must not bring the item back.
        form.dmg.insert("Frame: Top", "No damage");
        form.dmg.insert("Back panel", "Dent"); // severity never chosen
        form.dmg.insert("Display (front)", "Chip");
        form.sev.insert("Display (front)", "moderate");

        // Four items: three panels in panel order, then the battery item last.
        const QList<CosmeticItem> expected{
            {"Display (front)", "Chip", "moderate", {}},
            {"Back panel", "Dent", "minor", {}},
            {"Camera lens", "Scratch: hairline", "severe", {}},
            batteryItem(),
        };
        QCOMPARE(form.items(), expected);
        form.saveCondition(t.store);
        QCOMPARE(t.store.cosmetic(), expected);
        QCOMPARE(t.store.result(58)->value, QStringLiteral("4 defect(s) recorded"));
        QCOMPARE(t.store.partBattery(), unknownPart);
        QCOMPARE(savedDocument(t).value("cosmetic").toArray().size(), 4);

        // Saving again replaces the list: the same list, not a doubled one.
        form.saveCondition(t.store);
        QCOMPARE(t.store.cosmetic(), expected);
        QCOMPARE(t.store.result(58)->value, QStringLiteral("4 defect(s) recorded"));
    }

    // Only the unknown part answer adds an item; every other battery answer leaves the list empty.
    void batteryAnswer_data() {
        QTest::addColumn<QString>("partB");
        QTest::addColumn<int>("defects");
        QTest::newRow("not checked") << notChecked << 0;
        QTest::newRow("genuine") << genuineApple << 0;
        QTest::newRow("not shown") << notShown << 0;
        QTest::newRow("unknown part") << unknownPart << 1;
    }

    void batteryAnswer() {
        QFETCH(QString, partB);
        QFETCH(int, defects);
        velk::TestEnvironment t;
        velk::ConditionForm form;
        form.partB = partB;
        form.saveCondition(t.store);
        QCOMPARE(t.store.cosmetic().size(), defects);
        if (defects)
            QCOMPARE(t.store.cosmetic().first(), batteryItem());
        // Even a count of zero writes result 58, as '0 defect(s) recorded'.
        QCOMPARE(t.store.result(58)->value, QString::number(defects) + QStringLiteral(" defect(s) recorded"));
        QCOMPARE(t.store.status(81), std::optional(TestStatus::inconclusive)); // the battery decides nothing
    }

    // Loading overwrites a panel only where the store holds an item for it, so form entries for
    // other panels survive the load.
    void loadingTakesTheStoresAnswersOverTheFormsOwn() {
        velk::TestEnvironment t;
        t.store.setCosmetic({
            {"Corners", "Dent", "severe", {}},
            {"Corners", "Crack", "moderate", {}},  // a later item of the same panel wins
            {"Side button", "Other", "minor", {}}, // not one of the eight panels
            batteryItem(),
        });
        t.store.setLcd("Copy / aftermarket");
        t.store.setPartDisplay(notShown);
        t.store.setPartBattery(notChecked);
        t.store.setConditionDone(true);

        velk::ConditionForm form;
        form.dmg.insert("Back panel", "Bend"); // not emptied by loading
        form.loadFromStore(t.store);
        // The store holds two Corners items; the later one, Crack with moderate, is what the form
        // shows.
        QCOMPARE(form.damage("Corners"), QStringLiteral("Crack"));
        QCOMPARE(form.severity("Corners"), QStringLiteral("moderate"));
        QCOMPARE(form.damage("Back panel"), QStringLiteral("Bend"));
        // Loading keeps the item for a panel outside the eight, but saving drops it, as the check
        // below shows.
        QCOMPARE(form.damage("Side button"), QStringLiteral("Other"));
        QCOMPARE(form.lcd, QStringLiteral("Copy / aftermarket"));
        QCOMPARE(form.partD, notShown);
        // saved follows the store's condition-done flag.
        QVERIFY(form.saved);

        // Panels outside the eight are dropped, and the battery item follows the battery answer.
        form.saveCondition(t.store);
        // The stored battery item is gone because partB was loaded as Not checked. Back panel
        // comes before Corners because that is the panel order.
        const QList<CosmeticItem> expected{{"Back panel", "Bend", "minor", {}},
                                           {"Corners", "Crack", "moderate", {}}};
        QCOMPARE(t.store.cosmetic(), expected);
        // A Not shown part keeps the loaded Copy / aftermarket judgement, so the result fails.
        QCOMPARE(t.store.status(81), std::optional(TestStatus::fail));
        QCOMPARE(t.store.result(81)->value,
                 QStringLiteral("Copy / aftermarket (part: Not shown on this phone)"));
    }

    // Loading an empty store gives the defaults: Unknown judgement, Not checked for both parts,
    // saved false, and No damage with minor for every panel.
    void freshFormReadsNoDamageAndMinor() {
        velk::ConditionForm form;
        velk::TestEnvironment t;
        form.loadFromStore(t.store);
        QCOMPARE(form.lcd, QStringLiteral("Unknown"));
        QCOMPARE(form.partD, notChecked);
        QCOMPARE(form.partB, notChecked);
        QVERIFY(!form.saved);
        for (const QString& panel : velk::ConditionForm::panels()) {
            QCOMPARE(form.damage(panel), QStringLiteral("No damage"));
            QCOMPARE(form.severity(panel), QStringLiteral("minor"));
        }
    }
};

VELK_TEST_MAIN(TestConditionForm)
#include "TestConditionForm.moc"
