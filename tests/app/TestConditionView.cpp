/*
 * Drives the condition screen as widgets. It checks the sections and pickers the screen builds,
 * that picks stay in its form until the save button writes them to the store, how the mouse wheel
 * is routed past unfocused pickers, and that the screen reloads the store's answers whenever it is
 * shown. Tests that need visibility or focus put the view in a NavigationStack sized like a phone
 * screen and show it. Answers go in through each picker's pick method, and saving goes through the
 * button's click.
 */
#include "app/ConditionView.h"
#include "components/PartOptions.h"
#include "results/ResultStore.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"
#include "ui/Button.h"
#include "ui/InsetGroupedList.h"
#include "ui/Label.h"
#include "ui/ListSection.h"
#include "ui/MenuPicker.h"
#include "ui/NavigationStack.h"
#include "ui/SegmentedPicker.h"
#include "ui/Theme.h"

#include <QComboBox>
#include <QDir>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

using velk::TestStatus;

namespace {

// Finds the first InsetGroupedList below the view, which is the list holding the sections.
velk::InsetGroupedList* listOf(velk::ConditionView& view) {
    return view.findChild<velk::InsetGroupedList*>();
}

// One notch of the mouse wheel turned towards the operator, over the middle of `target`, delivered
// as one from the window system is (so it travels up to the list when the target leaves it).
void wheelDownOver(QWidget* target) {
    // The centre of the target in its own coordinates, also mapped to global coordinates because
    // the event takes both.
    const QPointF local = QRectF(target->rect()).center();
    // A vertical delta of -120 is one standard wheel notch, and the negative sign moves the
    // content down.
    QWheelEvent wheel(local, target->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // The spontaneous flag comes from Qt's test header; without it the event counts as one sent by
    // the application itself.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    // notify is used rather than sendEvent so that the application's full dispatch runs, including
    // passing an ignored event to the parents.
    qApp->notify(target, &wheel);
}

} // namespace

class TestConditionView : public QObject {
    Q_OBJECT

private slots:
    // Styles the application once for every test in this class, before any view is made.
    void initTestCase() { velk::applyAppStyle(*qApp); }

    // Expects one section per panel, in panel order, then the part-check section, then one section
    // with an empty header.
    void formShowsItsSectionsInOrder() {
        velk::TestEnvironment t;
        velk::ConditionView view(t.env);
        QCOMPARE(view.title(), QStringLiteral("Phone condition"));
        QStringList headers;
        for (const velk::ListSection* section : listOf(view)->sections())
            headers.append(section->header());
        QStringList expected = velk::ConditionForm::panels();
        expected << QStringLiteral("Display and battery: original or copy? (part check)") << QString();
        QCOMPARE(headers, expected);

        const velk::MenuPicker* damage = view.damagePicker(QStringLiteral("Corners"));
        QCOMPARE(damage->title(), QStringLiteral("Damage"));
        QCOMPARE(damage->options(), velk::ConditionForm::damageKinds());
        // The pickers start at the defaults: No damage, and Unknown for the judgement.
        QCOMPARE(damage->currentText(), QStringLiteral("No damage"));
        QCOMPARE(view.severityPicker(QStringLiteral("Corners"))->title(), QStringLiteral("Severity"));
        QCOMPARE(view.displayPartPicker()->title(), QStringLiteral("Display part"));
        QCOMPARE(view.displayPartPicker()->options(), velk::partOptions());
        QCOMPARE(view.batteryPartPicker()->title(), QStringLiteral("Battery part"));
        QCOMPARE(view.judgementPicker()->options(), velk::ConditionForm::lcdChoices());
        QCOMPARE(view.judgementPicker()->currentText(), QStringLiteral("Unknown"));
        QCOMPARE(view.saveButton()->text(), QStringLiteral("Save condition"));
        QCOMPARE(view.saveButton()->buttonStyle(), velk::ButtonStyle::borderedProminent);
        // isVisibleTo is used because this view is never shown. The saved label and every severity
        // picker start hidden.
        QVERIFY(!view.savedLabel()->isVisibleTo(&view));
        for (const QString& panel : velk::ConditionForm::panels())
            QVERIFY(!view.severityPicker(panel)->isVisibleTo(&view));
    }

    // Picks edit only the form; neither the store nor the settings sync count changes until save
    // is clicked.
    void answersStayInTheFormUntilSaved() {
        velk::TestEnvironment t;
        velk::NavigationStack stack(new velk::ConditionView(t.env));
        auto* view = static_cast<velk::ConditionView*>(stack.top());
        stack.resize(390, 844);
        stack.show();
        // Baseline taken after showing, so only syncs caused by the picks would be counted.
        const int syncs = t.fake.settings.syncCount();

        const QString panel = QStringLiteral("Back panel");
        view->damagePicker(panel)->pick(QStringLiteral("Scratch: deep"));
        // Choosing damage reveals the severity picker at minor; going back to No damage hides it
        // again, as the Corners check shows.
        QVERIFY(view->severityPicker(panel)->isVisibleTo(view));
        QCOMPARE(view->severityPicker(panel)->currentText(), QStringLiteral("minor"));
        view->severityPicker(panel)->pick(QStringLiteral("severe"));
        view->damagePicker(QStringLiteral("Corners"))->pick(QStringLiteral("Dent"));
        view->damagePicker(QStringLiteral("Corners"))->pick(QStringLiteral("No damage"));
        QVERIFY(!view->severityPicker(QStringLiteral("Corners"))->isVisibleTo(view));
        view->displayPartPicker()->pick(QStringLiteral("Genuine Apple Part"));
        view->batteryPartPicker()->pick(QStringLiteral("Unknown Part (not genuine)"));
        view->judgementPicker()->pick(QStringLiteral("Copy / aftermarket"));

        // Nothing has reached the store yet.
        QVERIFY(t.store.cosmetic().isEmpty());
        QCOMPARE(t.store.partDisplay(), QStringLiteral("Not checked"));
        QCOMPARE(t.store.lcd(), QStringLiteral("Unknown"));
        QVERIFY(t.store.results().isEmpty());
        QCOMPARE(t.fake.settings.syncCount(), syncs);

        view->saveButton()->click();
        // Two items: Back panel, and the battery item for the unknown part. Corners was reset and
        // gives none.
        QCOMPARE(t.store.cosmetic().size(), 2);
        QCOMPARE(t.store.cosmetic().first(),
                 (velk::CosmeticItem{panel, QStringLiteral("Scratch: deep"), QStringLiteral("severe"), {}}));
        QCOMPARE(t.store.status(81), std::optional(TestStatus::pass));
        QCOMPARE(t.store.result(58)->value, QStringLiteral("2 defect(s) recorded"));
        // The genuine answer overrides the judgement, and the picker shows it.
        QCOMPARE(view->judgementPicker()->currentText(), QStringLiteral("Original"));
        QVERIFY(view->savedLabel()->isVisible());
        QCOMPARE(view->savedLabel()->text(), QStringLiteral("Saved."));
        // The label is drawn in the system green.
        QCOMPARE(view->savedLabel()->textColor(), velk::color(velk::SystemColor::green));

        // Changing an answer afterwards keeps "Saved." on.
        view->damagePicker(panel)->pick(QStringLiteral("No damage"));
        // The store keeps the saved list; the later pick sits only in the form.
        QVERIFY(view->savedLabel()->isVisible());
        QCOMPARE(t.store.cosmetic().size(), 2);
    }

    // Scrolling the form with the pointer over a picker scrolls the form and answers nothing; a
    // picker the operator has focused (by a click or Tab) takes the wheel as before.
    void theWheelScrollsTheFormPastThePickers() {
        // Needs an active window because focus is checked at the end.
        velk::TestEnvironment t;
        velk::NavigationStack stack(new velk::ConditionView(t.env));
        auto* view = static_cast<velk::ConditionView*>(stack.top());
        stack.resize(390, 844);
        stack.show();
        stack.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&stack));
        QScrollBar* scroll = listOf(*view)->verticalScrollBar();
        const QString panel = QStringLiteral("Back panel");
        QComboBox* damage = view->damagePicker(panel)->comboBox();
        // StrongFocus lets the picker take focus by click or Tab but not by the wheel, so an
        // unfocused picker leaves the wheel to the list.
        QCOMPARE(damage->focusPolicy(), Qt::StrongFocus);
        QVERIFY(damage->isVisible());

        const int before = scroll->value();
        wheelDownOver(damage);
        // The list scrolled while the picker kept its answer.
        QVERIFY(scroll->value() > before);
        QCOMPARE(view->damagePicker(panel)->currentText(), QStringLiteral("No damage"));
        wheelDownOver(view->judgementPicker());
        QCOMPARE(view->judgementPicker()->currentText(), QStringLiteral("Unknown"));
        // Saving after both wheel turns records no items, which shows no answer was made.
        view->saveButton()->click();
        QVERIFY(t.store.cosmetic().isEmpty());

        damage->setFocus(Qt::TabFocusReason);
        QVERIFY(damage->hasFocus());
        const int scrolled = scroll->value();
        // Once focused, the picker consumes the wheel: the list stays put and the answer moves off
        // No damage.
        wheelDownOver(damage);
        QCOMPARE(scroll->value(), scrolled);
        QVERIFY(view->damagePicker(panel)->currentText() != QStringLiteral("No damage"));
    }

    // Picks live in each view's own form. Popping the view discards them, and a new view starts
    // from the store, which is still empty.
    void leavingWithoutSavingLosesTheChanges() {
        velk::TestEnvironment t;
        // A plain Page at the bottom lets the condition view be pushed and popped above it.
        velk::NavigationStack stack(new velk::Page);
        stack.resize(390, 844);
        stack.show();
        auto* first = new velk::ConditionView(t.env);
        stack.push(first);
        first->damagePicker(QStringLiteral("Corners"))->pick(QStringLiteral("Chip"));
        stack.pop();
        QVERIFY(t.store.cosmetic().isEmpty());

        auto* again = new velk::ConditionView(t.env);
        stack.push(again);
        QCOMPARE(again->damagePicker(QStringLiteral("Corners"))->currentText(), QStringLiteral("No damage"));
    }

    // The view reads the store when it is shown rather than when it is made, and again each time
    // it returns to the top.
    void shownScreenTakesTheStoresAnswers() {
        velk::TestEnvironment t;
        t.store.setCosmetic(
            {{QStringLiteral("Frame: Left"), QStringLiteral("Bend"), QStringLiteral("moderate"), {}}});
        t.store.setPartDisplay(QStringLiteral("Not shown on this phone"));
        t.store.setPartBattery(QStringLiteral("Genuine Apple Part"));
        t.store.setLcd(QStringLiteral("Copy / aftermarket"));
        t.store.setConditionDone(true);

        velk::NavigationStack stack(new velk::Page);
        stack.resize(390, 844);
        stack.show();
        auto* view = new velk::ConditionView(t.env);
        QCOMPARE(view->form().lcd, QStringLiteral("Unknown")); // made, not shown yet
        stack.push(view);
        QCOMPARE(view->damagePicker(QStringLiteral("Frame: Left"))->currentText(), QStringLiteral("Bend"));
        QVERIFY(view->severityPicker(QStringLiteral("Frame: Left"))->isVisible());
        QCOMPARE(view->severityPicker(QStringLiteral("Frame: Left"))->currentText(),
                 QStringLiteral("moderate"));
        QCOMPARE(view->displayPartPicker()->currentText(), QStringLiteral("Not shown on this phone"));
        QCOMPARE(view->batteryPartPicker()->currentText(), QStringLiteral("Genuine Apple Part"));
        QCOMPARE(view->judgementPicker()->currentText(), QStringLiteral("Copy / aftermarket"));
        QVERIFY(view->savedLabel()->isVisible());

        // Shown again after a page above it went away: the store's answers once more.
        stack.push(new velk::Page);
        t.store.setLcd(QStringLiteral("Original")); // e.g. the display questionnaire saved meanwhile
        stack.pop();
        // Popping the page above returns the view to the top, which reloads Original from the
        // store.
        QCOMPARE(view->judgementPicker()->currentText(), QStringLiteral("Original"));
    }
};

VELK_TEST_MAIN(TestConditionView)
#include "TestConditionView.moc"
