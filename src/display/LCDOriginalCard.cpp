/*
 * Presents the questionnaire for test 81: a reading of the screen's properties, four pickers, and
 * the Decide, Retest and Test again buttons. The display-part answer lives in the store, while the
 * other three answers live only in their pickers. decide scores all four answers and records the
 * verdict; resetAnswers clears the result and the three pickers. Picker changes and the store's
 * signals for this test, for a reset or for the display part each run refresh, which recomputes
 * every visibility from the stored status and the answer count.
 */
#include "LCDOriginalCard.h"

#include "components/PartOptions.h"
#include "components/TestInstructions.h"
#include "platform/Platform.h"
#include "results/Catalogue.h"
#include "results/ResultLine.h"
#include "results/ResultStore.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/MenuPicker.h"

#include <QShowEvent>
#include <QVBoxLayout>

namespace velk {

namespace {

// This id keys the result, the stored status, the instruction text and the signal filter below.
constexpr qint64 testId = 81;

const QTest& lcdTest() {
    static const QTest test{testId, QStringLiteral("LCD panel: original or copy"), QStringLiteral("Display")};
    return test;
}

Label* caption(const QString& text, SystemColor colour = SystemColor::secondaryLabel) {
    return new Label(text, TextStyle::caption, colour);
}

} // namespace

LCDOriginalCard::LCDOriginalCard(const Environment& env, QWidget* parent)
    : QWidget(parent)
    , m_env(env) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(8);
    // The lambda returns the widget so a caller can keep it, as m_reading and m_decideGroup do.
    const auto add = [column](QWidget* widget) {
        column->addWidget(widget);
        return widget;
    };

    add(new Label(QStringLiteral("#81 LCD panel: original or copy"), TextStyle::headline));
    add(new Label(testInstruction(testId).value_or(QString()), TextStyle::footnote,
                  SystemColor::secondaryLabel));
    // The reading line starts empty; refresh fills it from the screen interface.
    m_reading = static_cast<Label*>(add(caption(QString())));

    m_part = addPicker(QStringLiteral("1. Parts and Service History: Display"), partOptions());
    // A pick writes only to the store; the picker is moved back to the stored answer by the
    // partDisplayChanged handler below.
    m_part->setCurrentText(m_env.store.partDisplay());
    connect(m_part, &MenuPicker::picked, this,
            [this](const QString& answer) { m_env.store.setPartDisplay(answer); });
    add(caption(QStringLiteral("Settings > General > About > Parts and Service History (iOS 15.2 and newer). "
                               "Apple's own record: strongest evidence.")));
    m_trueTone = addPicker(QStringLiteral("2. True Tone"), trueToneAnswers());
    add(caption(
        QStringLiteral("Settings > Display & Brightness. iPhone 8 and newer have a True Tone switch. Copy "
                       "panels usually lose it.")));
    m_colour = addPicker(QStringLiteral("3. Colours on the colour test"), colourAnswers());
    m_touch = addPicker(QStringLiteral("4. Touch feel"), touchAnswers());
    // The part picker is left out of this loop; it is handled through the store connections
    // instead.
    for (MenuPicker* picker : {m_trueTone, m_colour, m_touch})
        connect(picker, &MenuPicker::picked, this, &LCDOriginalCard::refresh);

    m_retest = new Button(QStringLiteral("Retest"), ButtonStyle::borderedProminent);
    m_retest->setTint(SystemColor::orange);
    connect(m_retest, &QAbstractButton::clicked, this, &LCDOriginalCard::resetAnswers);
    column->addWidget(m_retest, 0, Qt::AlignLeft);

    m_decideGroup = add(new QWidget);
    auto* group = new QVBoxLayout(m_decideGroup);
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(8);
    m_decide = new Button(QStringLiteral("Decide: original or copy"), ButtonStyle::borderedProminent);
    connect(m_decide, &QAbstractButton::clicked, this, &LCDOriginalCard::decide);
    group->addWidget(m_decide, 0, Qt::AlignLeft);
    m_missing =
        caption(QStringLiteral("Give at least two answers (or the Parts and Service History answer) first."),
                SystemColor::orange);
    group->addWidget(m_missing);
    m_outcomeLabel = new Label(QString(), TextStyle::footnote);
    m_outcomeLabel->setTextStyle(TextStyle::footnote, FontWeight::bold);
    group->addWidget(m_outcomeLabel);
    m_resultLine = new ResultLine(lcdTest(), m_env.store);
    group->addWidget(m_resultLine);

    m_testAgain = new Button(QStringLiteral("Test again"), ButtonStyle::bordered);
    m_testAgain->setTint(SystemColor::orange);
    connect(m_testAgain, &QAbstractButton::clicked, this, &LCDOriginalCard::resetAnswers);
    column->addWidget(m_testAgain, 0, Qt::AlignLeft);

    ResultStore& store = m_env.store;
    // Only changes to this card's test refresh it; results of other tests are ignored.
    connect(&store, &ResultStore::resultChanged, this, [this](qint64 id) {
        if (id == testId)
            refresh();
    });
    connect(&store, &ResultStore::resultsReset, this, &LCDOriginalCard::refresh);
    connect(&store, &ResultStore::partDisplayChanged, this, [this] {
        m_part->setCurrentText(m_env.store.partDisplay());
        refresh();
    });
    refresh();
}

MenuPicker* LCDOriginalCard::addPicker(const QString& title, const QStringList& answers) {
    auto* picker = new MenuPicker(title, answers);
    // Each picker starts on its first answer, which resetAnswers also returns to, so answers must
    // not be empty for constFirst.
    picker->setCurrentText(answers.constFirst());
    // layout() is the column set in the constructor, so pickers land in call order among the other
    // widgets.
    layout()->addWidget(picker);
    return picker;
}

LcdAnswers LCDOriginalCard::answers() const {
    // The part answer is read from the store rather than from m_part, so it matches what was
    // saved.
    return {m_env.store.partDisplay(), m_trueTone->currentText(), m_colour->currentText(),
            m_touch->currentText()};
}

void LCDOriginalCard::decide() {
    const LcdAnswers given = answers();
    // The Decide button is already disabled below two answers; this check also stops a direct
    // call.
    if (answeredCount(given) < 2)
        return;
    const LcdScore score = scoreAnswers(given);
    const LcdVerdict verdict = verdictFor(score);
    ResultStore& store = m_env.store;
    // The verdict text is saved first, then the result with the joined evidence, then the run
    // mark, and only then does refresh read the new status.
    store.setLcd(verdict.text);
    // The outcome text exists only in this card, not in the store, and resetAnswers clears it.
    m_outcome = outcomeText(verdict, score);
    store.record(testId, verdict.status, verdict.text, score.evidence.join(QStringLiteral(", ")),
                 TestMethod::operatorConfirmed);
    store.markRan({testId});
    refresh();
}

void LCDOriginalCard::resetAnswers() {
    m_env.store.clear(testId);
    m_outcome.clear();
    // The display-part answer is not reset here; it stays in the store.
    for (MenuPicker* picker : {m_trueTone, m_colour, m_touch})
        picker->setCurrentText(picker->options().constFirst());
    refresh();
}

void LCDOriginalCard::refresh() {
    // Without a screen interface the reading gets an empty size, 0 fps and an unspecified gamut.
    const QSizeF bounds = m_env.platform.screen ? m_env.platform.screen->nativeBounds() : QSizeF();
    const int fps = m_env.platform.screen ? m_env.platform.screen->maximumFramesPerSecond() : 0;
    const DisplayGamut gamut =
        m_env.platform.screen ? m_env.platform.screen->displayGamut() : DisplayGamut::unspecified;
    m_reading->setText(readingLine(bounds, fps, gamut));

    const std::optional<TestStatus> status = m_env.store.status(testId);
    // A missing status compares unequal to fail, so a card with no result shows the decide group.
    const bool failed = status == TestStatus::fail;
    const bool enough = answeredCount(answers()) >= 2;
    // Retest and the decide group are never shown together: a failed result hides deciding until a
    // reset clears the result.
    m_retest->setVisible(failed);
    m_decideGroup->setVisible(!failed);
    m_decide->setEnabled(enough);
    m_missing->setVisible(!enough);
    m_outcomeLabel->setText(m_outcome);
    m_outcomeLabel->setVisible(!m_outcome.isEmpty());
    // Test again shows only for an inconclusive result, alongside the decide group.
    m_testAgain->setVisible(status == TestStatus::inconclusive);
}

void LCDOriginalCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The reading and visibility are recomputed every time the card is shown.
    refresh();
}

} // namespace velk
