/*
 * Checks the test card's states, which it derives from the ResultStore alone: locked, unlocked
 * once the test has run, recorded once it has a result, and failed. The visible parts and selected
 * verdict follow from that state. Helpers read the card from outside: shownParts lists its visible
 * parts below the how-to line in layout order, selectedVerdict finds the verdict button drawn
 * prominent, and applySteps drives the store from a comma-separated script. The slots cover what a
 * verdict press records, the note field's lifetime, Retest, the absent-part line, the inspection
 * card's done button, a rebuild of the list section during a click, and pictures of each state.
 */
#include "components/AbsentPartLine.h"
#include "components/InspectionCard.h"
#include "components/ManualRow.h"
#include "components/TestCard.h"
#include "components/TestInstructions.h"
#include "results/Catalogue.h"
#include "results/ResultStore.h"
#include "results/StatusChip.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"
#include "support/Wait.h"
#include "ui/Button.h"
#include "ui/FormControls.h"
#include "ui/InsetGroupedList.h"
#include "ui/Label.h"
#include "ui/ListSection.h"
#include "ui/Theme.h"

#include <QDir>
#include <QPointer>
#include <QVBoxLayout>

using velk::TestCardState;
using velk::TestMethod;
using velk::TestStatus;

namespace {

const velk::QTest& test9() {
    // Dereferenced without a check, so the catalogue must contain test 9.
    return *velk::catalogueTest(9); // a loudspeaker test with a how-to line
}

// The parts of a card below the how-to line that are shown, in the card's order.
QStringList shownParts(const velk::TestCard& card) {
    // Listed in the card's top-to-bottom order so expected lists compare in order; the Pass button
    // stands for the whole verdict row.
    const QList<std::pair<QString, const QWidget*>> parts{
        {"failedDetail", card.failedDetailLabel()},
        {"retest", card.retestButton()},
        {"controls", card.content()},
        {"detail", card.detailLabel()},
        {"note", card.noteField()},
        {"verdicts", card.verdictButton(TestStatus::pass)},
        {"locked", card.lockedLine()},
    };
    QStringList shown;
    // Null parts are skipped, and isVisibleTo asks relative to the card, so this works on a card
    // that was never shown.
    for (const auto& [name, widget] : parts)
        if (widget && widget->isVisibleTo(&card))
            shown.append(name);
    return shown;
}

// The verdict whose shown button is drawn selected (prominent), or none.
std::optional<TestStatus> selectedVerdict(const velk::TestCard& card) {
    std::optional<TestStatus> selected;
    // With the verdict row hidden, no verdict counts as selected, even if a button still carries
    // the prominent style.
    if (!card.verdictButton(TestStatus::pass)->isVisibleTo(&card))
        return selected;
    // The N/A button may be null on a card that does not offer N/A, hence the null check below.
    for (TestStatus status : {TestStatus::pass, TestStatus::fail, TestStatus::na}) {
        velk::Button* button = card.verdictButton(status);
        if (button && button->buttonStyle() == velk::ButtonStyle::borderedProminent) {
            if (selected)
                return TestStatus::blocked; // two selected: never right
            selected = status;
        }
    }
    return selected;
}

// A screen's own controls, as a loudspeaker test would pass them.
QWidget* speakerControls() {
    // Zero margins and 6-point spacing; the widget is handed to the card as its own controls,
    // which shownParts reports as "controls".
    auto* controls = new QWidget;
    auto* column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(
        new velk::Button(QStringLiteral("play.fill"), QStringLiteral("Play"), velk::ButtonStyle::bordered), 0,
        Qt::AlignLeft);
    column->addWidget(new velk::Label(QStringLiteral("Loudness: 78 dB"), velk::TextStyle::footnote,
                                      velk::SystemColor::green));
    return controls;
}

// Steps are comma-separated and empty tokens are skipped, so "" does nothing. For example,
// "ran,FAIL,clear" marks test id as run, records FAIL with value "78 dB" and observation "clean",
// then clears it. Any other token is parsed as a raw status and dereferenced, so it must be a
// valid one.
void applySteps(velk::ResultStore& store, qint64 id, const QString& steps) {
    for (const QString& step : steps.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (step == QLatin1String("ran"))
            store.markRan({id});
        else if (step == QLatin1String("clear"))
            store.clear(id);
        else if (step == QLatin1String("reset"))
            store.resetAll();
        else
            store.record(id, *velk::testStatusFromRaw(step), QStringLiteral("78 dB"),
                         QStringLiteral("clean"));
    }
}

QString shotPath(const QString& name) {
    // Pictures are saved beside the test executable.
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

} // namespace

class TestTestCard : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { velk::applyAppStyle(*qApp); }

    // Each row gives the store steps, the state the card must reach, its visible parts and its
    // selected verdict.
    void stateFollowsTheStore_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<TestCardState>("state");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<std::optional<TestStatus>>("selected");
        const std::optional<TestStatus> none;
        // The parts a recorded card shows: its controls, the detail line, the note and the verdict
        // row.
        const QStringList open{"controls", "detail", "note", "verdicts"};
        // A fresh card shows only its controls and the locked line.
        QTest::newRow("fresh: locked")
            << "" << TestCardState::locked << QStringList{"controls", "locked"} << none;
        // Having run unlocks note and verdicts; there is no detail line yet because there is no
        // result. Running twice changes nothing.
        QTest::newRow("exercised: unlocked")
            << "ran" << TestCardState::unlocked << QStringList{"controls", "note", "verdicts"} << none;
        QTest::newRow("exercised twice")
            << "ran,ran" << TestCardState::unlocked << QStringList{"controls", "note", "verdicts"} << none;
        // A result alone makes the card recorded, even if the test was never marked as run.
        QTest::newRow("pass without exercise")
            << "PASS" << TestCardState::recorded << open << std::optional(TestStatus::pass);
        QTest::newRow("N/A") << "ran,NOT_APPLICABLE" << TestCardState::recorded << open
                             << std::optional(TestStatus::na);
        // These statuses have no verdict button, so the card is recorded with none selected.
        QTest::newRow("inconclusive selects none")
            << "INCONCLUSIVE" << TestCardState::recorded << open << none;
        QTest::newRow("unsupported selects none") << "UNSUPPORTED" << TestCardState::recorded << open << none;
        QTest::newRow("blocked selects none") << "BLOCKED" << TestCardState::recorded << open << none;
        // A failed card hides its controls, note and verdicts and shows only the failed detail and
        // Retest; a failure after N/A ends the same way.
        QTest::newRow("fail") << "ran,FAIL" << TestCardState::failed << QStringList{"failedDetail", "retest"}
                              << none;
        QTest::newRow("N/A then fail") << "NOT_APPLICABLE,FAIL" << TestCardState::failed
                                       << QStringList{"failedDetail", "retest"} << none;
        QTest::newRow("fail then pass")
            << "FAIL,PASS" << TestCardState::recorded << open << std::optional(TestStatus::pass);
        // After the result is cleared, or after resetAll, the card is back to locked.
        QTest::newRow("fail, cleared elsewhere")
            << "ran,FAIL,clear" << TestCardState::locked << QStringList{"controls", "locked"} << none;
        QTest::newRow("pass, then a new phone")
            << "ran,PASS,reset" << TestCardState::locked << QStringList{"controls", "locked"} << none;
    }

    void stateFollowsTheStore() {
        QFETCH(QString, steps);
        QFETCH(TestCardState, state);
        QFETCH(QStringList, shown);
        QFETCH(std::optional<TestStatus>, selected);
        velk::TestEnvironment t;
        // The card is built before any store change, so every state in the table is reached only
        // by reacting to the store.
        velk::TestCard card(t.env, test9(), true, {}, TestMethod::operatorConfirmed, speakerControls());
        // Everything comes from outside the card, after it was made.
        applySteps(t.store, 9, steps);
        QCOMPARE(card.state(), state);
        QCOMPARE(shownParts(card), shown);
        QCOMPARE(selectedVerdict(card), selected);
        // The chip mirrors the store's status for test 9, including no status at all.
        QCOMPARE(card.chip()->status(), t.store.status(9));
        if (card.detailLabel()->isVisibleTo(&card) || card.failedDetailLabel()->isVisibleTo(&card)) {
            const velk::Label* detail =
                state == TestCardState::failed ? card.failedDetailLabel() : card.detailLabel();
            // Detail is the value and the observation joined by a middle dot; it is red on a
            // failed card and secondary otherwise.
            QCOMPARE(detail->text(), QStringLiteral("78 dB \u00B7 clean"));
            QCOMPARE(detail->textColor(),
                     velk::color(state == TestCardState::failed ? velk::SystemColor::red
                                                                : velk::SystemColor::secondaryLabel));
        }
    }

    void cardShowsTitleHowToAndNoDetailWhenEmpty() {
        velk::TestEnvironment t;
        // Test 82 has a how-to; the title is "#82 " plus the catalogue name, with no controls
        // passed, and the chip shows a dash when there is no result.
        velk::TestCard withHowTo(t.env, *velk::catalogueTest(82));
        QCOMPARE(withHowTo.titleLabel()->text(), QStringLiteral("#82 ") + velk::catalogueTest(82)->name);
        QVERIFY(withHowTo.howToLabel()->isVisibleTo(&withHowTo));
        QCOMPARE(withHowTo.howToLabel()->text(), *velk::testInstruction(82));
        QCOMPARE(withHowTo.howToLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(withHowTo.content(), nullptr);
        QCOMPARE(withHowTo.chip()->text(), QStringLiteral("\u2014"));

        velk::TestCard without(t.env, *velk::catalogueTest(23));
        QVERIFY(!without.howToLabel()->isVisibleTo(&without));
        QCOMPARE(shownParts(without), QStringList{"locked"});

        // A result with neither value nor observation has no detail line.
        t.store.record(23, TestStatus::pass);
        QCOMPARE(shownParts(without), (QStringList{"note", "verdicts"}));
        t.store.record(23, TestStatus::fail);
        QCOMPARE(shownParts(without), QStringList{"retest"});
        // Outside text stays plain.
        t.store.record(23, TestStatus::fail, QStringLiteral("<b>x</b>"));
        QCOMPARE(without.failedDetailLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(without.failedDetailLabel()->text(), QStringLiteral("<b>x</b>"));
    }

    void verdictRecordsValueOfTheMomentNoteAndMethod() {
        velk::TestEnvironment t;
        double level = 61.5;
        // Counts calls to the value function, so the test can show it runs once per verdict press
        // and at no other time.
        int reads = 0;
        velk::TestCard card(
            t.env, test9(), true,
            [&] {
                ++reads;
                return QString::number(level) + QStringLiteral(" dB");
            },
            TestMethod::automated);
        t.store.markRan({9});
        QCOMPARE(reads, 0); // read at a press only

        level = 78;
        // Leading and trailing spaces are kept: the observation is stored exactly as typed.
        QTest::keyClicks(card.noteField(), QStringLiteral("  crackle at max "));
        QVERIFY(t.store.results().isEmpty()); // typing records nothing
        card.verdictButton(TestStatus::pass)->click();
        QCOMPARE(reads, 1);
        std::optional<velk::TestResult> result = t.store.result(9);
        QVERIFY(result);
        QCOMPARE(result->status, TestStatus::pass);
        QCOMPARE(result->value, QStringLiteral("78 dB"));
        QCOMPARE(result->observation, QStringLiteral("  crackle at max "));
        QCOMPARE(result->method, TestMethod::automated);
        const qint64 firstTs = result->ts;
        const int syncs = t.fake.settings.syncCount();
        // A verdict saves settings: the sync count has risen above zero.
        QVERIFY(syncs > 0);

        // Typing after a verdict changes nothing until the next press; the same verdict again
        // records anew with the time, value and note of that press.
        card.noteField()->clear();
        QCOMPARE(t.store.result(9)->observation, QStringLiteral("  crackle at max "));
        level = 80.25;
        // The fake clock moves 5000 past the first timestamp, and the second press records that
        // new time.
        t.fake.clock.setNow(firstTs + 5000);
        card.verdictButton(TestStatus::pass)->click();
        result = t.store.result(9);
        QCOMPARE(result->value, QStringLiteral("80.25 dB"));
        // The note was cleared before the second press, so the new observation is empty.
        QCOMPARE(result->observation, QString());
        QCOMPARE(result->ts, firstTs + 5000);
        QVERIFY(t.fake.settings.syncCount() > syncs);
        QCOMPARE(selectedVerdict(card), std::optional(TestStatus::pass));

        card.verdictButton(TestStatus::na)->click();
        QCOMPARE(t.store.status(9), std::optional(TestStatus::na));
        QCOMPARE(card.state(), TestCardState::recorded);
        card.verdictButton(TestStatus::fail)->click();
        QCOMPARE(t.store.status(9), std::optional(TestStatus::fail));
        QCOMPARE(card.state(), TestCardState::failed);
        // Four presses (pass, pass, N/A, fail) gave four reads.
        QCOMPARE(reads, 4);
    }

    void withoutAValueFunctionTheValueIsEmpty() {
        velk::TestEnvironment t;
        velk::TestCard card(t.env, test9());
        t.store.markRan({9});
        card.verdictButton(TestStatus::fail)->click();
        QCOMPARE(t.store.result(9)->value, QString());
        // With no value function the value is empty, and the method defaults to
        // operator-confirmed.
        QCOMPARE(t.store.result(9)->method, TestMethod::operatorConfirmed);
    }

    void naIsOfferedOnlyWhenAllowed_data() {
        QTest::addColumn<bool>("allowNA");
        QTest::newRow("with N/A") << true;
        QTest::newRow("without N/A") << false;
    }

    void naIsOfferedOnlyWhenAllowed() {
        QFETCH(bool, allowNA);
        velk::TestEnvironment t;
        velk::TestCard card(t.env, *velk::catalogueTest(4), allowNA, {}, TestMethod::automated);
        // Sized to its height hint and marked as run before showing, so the verdict row is visible
        // when buttons are collected.
        card.resize(358, card.sizeHint().height());
        t.store.markRan({4});
        card.show();
        QCoreApplication::processEvents();

        QStringList titles;
        // Only the verdict buttons may be visible, so the list of titles is exactly Pass, Fail
        // and, if allowed, N/A.
        for (const QAbstractButton* button : card.findChildren<QAbstractButton*>())
            if (button->isVisible())
                titles.append(button->text());
        QCOMPARE(titles, allowNA ? (QStringList{"Pass", "Fail", "N/A"}) : (QStringList{"Pass", "Fail"}));
        QCOMPARE(card.verdictButton(TestStatus::na) != nullptr, allowNA);

        // The buttons share the row equally, 8 points apart.
        const int count = allowNA ? 3 : 2;
        const velk::Button* pass = card.verdictButton(TestStatus::pass);
        const velk::Button* fail = card.verdictButton(TestStatus::fail);
        QVERIFY(qAbs(pass->width() - fail->width()) <= 1);
        // QRect::right() is left plus width minus 1, so the extra minus 1 leaves the true gap of
        // 8.
        QCOMPARE(fail->geometry().left() - pass->geometry().right() - 1, 8);
        // n equal widths plus (n−1) gaps of 8 make up the card's width, allowing up to n pixels
        // for rounding; e.g. a 358-wide card with three buttons gives widths near 114.
        QVERIFY(qAbs(count * pass->width() + (count - 1) * 8 - card.width()) <= count);
        QCOMPARE(pass->font(), velk::textFont(velk::TextStyle::subheadline, velk::FontWeight::bold));
        QVERIFY(pass->font().bold());
    }

    // The card's absent line locks Pass, offers N/A (even on a card without it) and is the value;
    // the mark it gave goes when the part is found after all, a real exercise's mark stays.
    void absentPartLineLocksPassAndIsTheValue() {
        velk::TestEnvironment t;
        const QString text = QStringLiteral("No touchscreen found on this device.");
        // The line is tied to test 4 in the store and is passed to the card as its controls.
        auto* line = new velk::AbsentPartLine(t.store, 4, text);
        velk::TestCard card(
            t.env, *velk::catalogueTest(4), false, [] { return QStringLiteral("0/96 cells"); },
            TestMethod::automated, line);
        card.show();
        // Present part: the line is hidden and the test is not marked as run.
        QVERIFY(!line->isVisible());
        QVERIFY(!t.store.hasRun(4));

        // Absence stores the line's text, unlocks the card and disables Pass, while N/A appears
        // although the card was built without it.
        line->setAbsent(true);
        QVERIFY(line->isVisible());
        QCOMPARE(t.store.absentLine(4), std::optional(text));
        QCOMPARE(card.state(), TestCardState::unlocked);
        QVERIFY(!card.verdictButton(TestStatus::pass)->isEnabled());
        QVERIFY(card.verdictButton(TestStatus::na) && card.verdictButton(TestStatus::na)->isVisible());

        // The part is there after all: the card is as it was, locked.
        line->setAbsent(false);
        QVERIFY(!t.store.absentLine(4));
        QVERIFY(!t.store.hasRun(4));
        QCOMPARE(card.state(), TestCardState::locked);
        QVERIFY(!card.verdictButton(TestStatus::na));

        // Exercised for real, the test keeps its mark through an absence that comes and goes.
        t.store.markRan({4});
        // A real run mark survives an absence that comes and goes, so Pass is enabled again and
        // records the value function's text.
        line->setAbsent(true);
        line->setAbsent(false);
        QVERIFY(t.store.hasRun(4));
        QVERIFY(card.verdictButton(TestStatus::pass)->isEnabled());
        card.verdictButton(TestStatus::pass)->click();
        QCOMPARE(t.store.result(4)->value, QStringLiteral("0/96 cells"));
        QCOMPARE(t.store.result(4)->method, TestMethod::automated);

        // Absent again: the operator's N/A carries the line.
        t.store.clear(4);
        // With the result cleared and the part absent, N/A records the absent text as its value
        // and operator-confirmed as its method, on a card built as automated.
        line->setAbsent(true);
        card.verdictButton(TestStatus::na)->click();
        QCOMPARE(t.store.result(4)->status, TestStatus::na);
        QCOMPARE(t.store.result(4)->value, text);
        QCOMPARE(t.store.result(4)->method, TestMethod::operatorConfirmed);
    }

    void retestEmptiesTheNoteAndStartsOver() {
        velk::TestEnvironment t;
        velk::TestCard card(t.env, test9(), true, [] { return QStringLiteral("40 dB"); });
        t.store.markRan({9});
        QTest::keyClicks(card.noteField(), QStringLiteral("rattle"));
        card.verdictButton(TestStatus::fail)->click();
        QCOMPARE(card.state(), TestCardState::failed);
        QCOMPARE(card.failedDetailLabel()->text(), QStringLiteral("40 dB \u00B7 rattle"));
        QCOMPARE(card.retestButton()->text(), QStringLiteral("Retest"));
        QCOMPARE(card.retestButton()->symbol(), QStringLiteral("arrow.counterclockwise"));
        QCOMPARE(card.retestButton()->tint(), velk::color(velk::SystemColor::orange));

        // Retest empties the note, removes both the result and the run mark, saves (sync count
        // rises), and leaves the card locked with only the locked line.
        const int syncs = t.fake.settings.syncCount();
        card.retestButton()->click();
        QCOMPARE(card.note(), QString());
        QVERIFY(!t.store.result(9));
        QVERIFY(!t.store.hasRun(9));
        QVERIFY(t.fake.settings.syncCount() > syncs);
        QCOMPARE(card.state(), TestCardState::locked);
        QCOMPARE(shownParts(card), QStringList{"locked"});
    }

    void noteIsTheCardsOwnAcrossStoreChanges() {
        velk::TestEnvironment t;
        velk::TestCard card(t.env, test9());
        t.store.markRan({9});
        card.show();
        QPointer<velk::TextField> field = card.noteField();
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("weak left"));
        // Text and cursor position are set, so the test can show store changes leave both
        // untouched.
        field->setCursorPosition(4);

        // Changes to this test and to unrelated tests must neither rebuild the field nor fill it
        // from the stored observation.
        t.store.record(9, TestStatus::inconclusive, QString(), QStringLiteral("stored observation"));
        t.store.record(10, TestStatus::pass);
        t.store.markRan({11, 12});
        t.store.record(9, TestStatus::pass, QStringLiteral("78 dB"));

        QCOMPARE(card.noteField(), field.data()); // the same field, never rebuilt
        QCOMPARE(field->text(), QStringLiteral("weak left"));
        QCOMPARE(field->cursorPosition(), 4);
        QCOMPARE(card.note(), QStringLiteral("weak left")); // never filled from the store

        // Hidden while failed, kept all the same; only Retest empties it.
        t.store.record(9, TestStatus::fail);
        QVERIFY(!field->isVisibleTo(&card));
        t.store.record(9, TestStatus::pass);
        QCOMPARE(card.note(), QStringLiteral("weak left"));
        card.verdictButton(TestStatus::na)->click();
        QCOMPARE(t.store.result(9)->observation, QStringLiteral("weak left"));
    }

    void inspectionCardIsDoneByItsOwnButton() {
        velk::TestEnvironment t;
        const velk::QTest& port = *velk::catalogueTest(73);
        // The card comes from a ManualRow for test 73; it starts locked with its done button shown
        // and no done label.
        velk::ManualRow row(t.env, port);
        velk::InspectionCard* card = row.card();
        QCOMPARE(card->test(), port);
        QCOMPARE(card->state(), TestCardState::locked);
        QVERIFY(card->doneButton()->isVisibleTo(card));
        QCOMPARE(card->doneButton()->text(), QStringLiteral("I have done this check"));
        QCOMPARE(card->doneButton()->buttonStyle(), velk::ButtonStyle::bordered);
        QVERIFY(!card->doneLabel()->isVisibleTo(card));

        const int syncs = t.fake.settings.syncCount();
        // The done button marks the test as run without saving, which unlocks the card, swaps the
        // button for the done label and offers N/A.
        card->doneButton()->click();
        QVERIFY(t.store.hasRun(73));
        QCOMPARE(t.fake.settings.syncCount(), syncs); // marking saves nothing
        QCOMPARE(card->state(), TestCardState::unlocked);
        QVERIFY(!card->doneButton()->isVisibleTo(card));
        QVERIFY(card->doneLabel()->isVisibleTo(card));
        QCOMPARE(card->doneLabel()->text(), QStringLiteral("Check done"));
        QVERIFY(card->verdictButton(TestStatus::na));

        card->verdictButton(TestStatus::fail)->click();
        QCOMPARE(t.store.result(73)->value, QString());
        QCOMPARE(t.store.result(73)->method, TestMethod::operatorConfirmed);
        // Retest returns the inspection card to locked with the done button back.
        card->retestButton()->click();
        QCOMPARE(card->state(), TestCardState::locked);
        QVERIFY(card->doneButton()->isVisibleTo(card));
        QVERIFY(!card->doneLabel()->isVisibleTo(card));

        // A result without the exercised mark (after a restart) offers the verdicts and the button.
        t.store.record(73, TestStatus::pass);
        QCOMPARE(card->state(), TestCardState::recorded);
        QVERIFY(card->doneButton()->isVisibleTo(card));
    }

    void verdictMayRebuildTheSectionItSitsIn() {
        // A screen that rebuilds a section from the store: the card's own Pass causes the rebuild.
        velk::TestEnvironment t;
        velk::InsetGroupedList list;
        velk::ListSection* section = list.addSection();
        QPointer<velk::TestCard> card;
        // The rebuild clears the section's rows and adds a fresh card, so each store change
        // replaces the card the user is pressing.
        const auto rebuild = [&] {
            section->clearRows();
            card = section->addRow(new velk::TestCard(t.env, test9()));
        };
        rebuild();
        // Connected with the section as context, so the connection ends if the section is
        // destroyed.
        QObject::connect(&t.store, &velk::ResultStore::changed, section, rebuild);
        t.store.markRan({9});
        list.resize(390, 600);
        list.show();
        QCoreApplication::processEvents();

        const QPointer<velk::TestCard> clicked = card;
        velk::Button* pass = clicked->verdictButton(TestStatus::pass);
        QVERIFY(pass->isVisible());
        // The press on Pass changes the store, which rebuilds the section while the old card's
        // click is still running.
        QTest::mouseClick(pass, Qt::LeftButton);
        QCOMPARE(t.store.status(9), TestStatus::pass);
        QVERIFY(card && card != clicked);
        // The replaced card is deleted only later; only after the flush is it gone and the section
        // holds just the new card, already recorded.
        QVERIFY(clicked); // still there until control is back in the event loop
        velk::test::flushDeletes();
        QVERIFY(!clicked);
        QCOMPARE(section->rows(), QList<QWidget*>{card.data()});
        QCOMPARE(card->state(), TestCardState::recorded);
    }

    void cardsInEachStateAsPictures() {
        velk::TestEnvironment t;
        velk::InsetGroupedList list;
        list.resize(390, 844);
        auto* section = list.addSection(QStringLiteral("Loudspeaker"));
        // Each card reaches its state from the store below: 9 is never run, 10 is run, 71 is run
        // and passed, 15 failed without a run mark, and 73 is run.
        auto* locked = section->addRow(
            new velk::TestCard(t.env, test9(), true, {}, TestMethod::operatorConfirmed, speakerControls()));
        auto* unlocked = section->addRow(new velk::TestCard(
            t.env, *velk::catalogueTest(10), true, {}, TestMethod::operatorConfirmed, speakerControls()));
        auto* recorded = section->addRow(new velk::TestCard(
            t.env, *velk::catalogueTest(71), true, {}, TestMethod::operatorConfirmed, speakerControls()));
        auto* failed = section->addRow(new velk::TestCard(t.env, *velk::catalogueTest(15), true, {},
                                                          TestMethod::operatorConfirmed, speakerControls()));
        auto* inspection = list.addSection(QStringLiteral("Inspection"))
                               ->addRow(new velk::InspectionCard(t.env, *velk::catalogueTest(73)));
        t.store.markRan({10, 71, 73});
        t.store.record(71, TestStatus::pass, QStringLiteral("L 74 dB, R 73 dB"), QStringLiteral("balanced"));
        t.store.record(15, TestStatus::fail, QString(), QStringLiteral("only one pulse felt"));
        list.show();
        QCoreApplication::processEvents();

        const QList<std::pair<QString, velk::TestCard*>> cards{{"locked", locked},
                                                               {"unlocked", unlocked},
                                                               {"recorded", recorded},
                                                               {"failed", failed},
                                                               {"inspection", inspection}};
        for (const auto& [name, card] : cards) {
            // The card with its row around it, as it stands in the list.
            QWidget* frame = card->parentWidget();
            const QRect area(frame->mapTo(list.widget(), QPoint(0, 0)), frame->size());
            const QString path = shotPath(QStringLiteral("test-card-%1.png").arg(name));
            QVERIFY(list.widget()->grab(area.adjusted(-16, -8, 16, 8)).save(path));
        }
        QVERIFY(list.grab().save(shotPath(QStringLiteral("test-cards.png"))));
        QCOMPARE(locked->state(), TestCardState::locked);
        QCOMPARE(unlocked->state(), TestCardState::unlocked);
        QCOMPARE(recorded->state(), TestCardState::recorded);
        QCOMPARE(failed->state(), TestCardState::failed);

        // The chip on the title's line, at the trailing edge.
        QVERIFY(recorded->chip()->mapTo(recorded, QPoint(0, 0)).y() < recorded->titleLabel()->height());
        QVERIFY(recorded->chip()->mapTo(recorded, QPoint(0, 0)).x() + recorded->chip()->width() >=
                recorded->width() - 1);
    }
};

VELK_TEST_MAIN(TestTestCard)
#include "TestTestCard.moc"
