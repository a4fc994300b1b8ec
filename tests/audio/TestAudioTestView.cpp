/*
 * Checks the audio screen and its cards against the fakes of a TestEnvironment: the fake audio
 * session's outputs, known flag and played tones, the fake haptics' call list and motor flag, and
 * the fake clock. Some tests turn off the clock's auto-advance and step time by hand, so timed
 * steps happen only at advance(). Each test builds a fresh environment, then the whole view or a
 * single card, taps its buttons, and reads back what the card shows and what the result store
 * marks as ran or records as a verdict's value. Catalogue ids tie the checks together: 9, 10 and
 * 71 are speakers, 11 to 13 microphones, 14 the output and 15 the vibration motor, as
 * sectionsAndCards asserts.
 */
#include "audio/AudioTestView.h"
#include "audio/HeadphoneCard.h"
#include "audio/MicCard.h"
#include "audio/MicRun.h"
#include "audio/SpeakerCard.h"
#include "audio/SpeakerRun.h"
#include "audio/VibrationCard.h"
#include "audio/VibrationRun.h"
#include "components/AbsentPartLine.h"
#include "components/TestCard.h"
#include "platform/Platform.h"
#include "platform/linux/sensors/LinuxHaptics.h"
#include "results/ResultStore.h"
#include "support/FakeAudioSession.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"
#include "support/Wait.h"
#include "ui/Button.h"
#include "ui/InsetGroupedList.h"
#include "ui/Label.h"
#include "ui/ListSection.h"

#include <QObject>
#include <QPointer>

using velk::TestStatus;

namespace {

// The part a machine lacks.
enum class Missing { output, motor };

} // namespace

// Registers the enum so that QFETCH can read it from the data table of absentPartSaysSoAndMarks.
Q_DECLARE_METATYPE(Missing)

class TestAudioTestView : public QObject {
    Q_OBJECT

private slots:
    void sectionsAndCards();
    void headphoneCardPlaysTheSharedToneAndTakesTheRoute();
    void headphoneVerdictBeforeATapRecordsNothingAsValue();
    void headphoneCardWaitsForTheSoundServer();
    void vibrationPulsesThenMarks();
    void vibrationGoesOnAfterTheScreenCloses();
    void vibrationWithoutAMotorStillMarks();
    void absentPartSaysSoAndMarks_data();
    void absentPartSaysSoAndMarks();
};

void TestAudioTestView::sectionsAndCards() {
    velk::TestEnvironment t;
    velk::AudioTestView view(t.env);
    QCOMPARE(view.title(), QStringLiteral("Audio"));

    QStringList headers;
    QList<QList<qint64>> ids;
    // Sections come in display order; each row widget holds one TestCard, whose test id fills the
    // grid compared below.
    for (velk::ListSection* section : view.findChild<velk::InsetGroupedList*>()->sections()) {
        headers << section->header();
        QVERIFY(section->footer().isEmpty());
        QList<qint64> row;
        for (QWidget* widget : section->rows())
            row << widget->findChild<velk::TestCard*>()->test().id;
        ids << row;
    }
    QCOMPARE(headers, (QStringList{QStringLiteral("Speakers (the app measures how loud each one is, in dB)"),
                                   QStringLiteral("Microphones (the app measures each one, in dBFS)"),
                                   QStringLiteral("Output and vibration")}));
    QCOMPARE(ids, (QList<QList<qint64>>{{9, 10, 71}, {11, 12, 13}, {14, 15}}));

    // Each card's test is the catalogue's row.
    for (velk::TestCard* card : view.findChildren<velk::TestCard*>())
        QCOMPARE(card->test(), *velk::catalogueTest(card->test().id));

    // Index 2 is the third speaker row, test 71, the one that runs the balance measurement.
    QCOMPARE(view.speakerCards().at(2)->run().kind(), velk::SpeakerKind::balance);
    QStringList micButtons;
    for (velk::MicCard* card : view.micCards())
        micButtons << card->measureButton()->text();
    QCOMPARE(micButtons, (QStringList{QStringLiteral("Measure bottom mic (4 s)"),
                                      QStringLiteral("Measure front mic (4 s)"),
                                      QStringLiteral("Measure back / top mic (4 s)")}));
    QCOMPARE(view.micCards().at(1)->run().orientation(), velk::MicOrientation::front);
    QCOMPARE(view.micCards().at(2)->run().orientation(), velk::MicOrientation::back);
    QCOMPARE(view.vibrationCard()->vibrateButton()->text(), QStringLiteral("Vibrate (3 pulses)"));
    // Making the screen starts nothing.
    QCOMPARE(t.fake.audio.capturesMade, 0);
    QVERIFY(t.fake.audio.played.empty());
}

void TestAudioTestView::headphoneCardPlaysTheSharedToneAndTakesTheRoute() {
    velk::TestEnvironment t;
    velk::FakeAudioSession& audio = t.fake.audio;
    velk::AudioTestView view(t.env);
    velk::HeadphoneCard* card = view.headphoneCard();
    QCOMPARE(card->outputLabel()->text(), QStringLiteral("Current output: Speaker (Speaker)"));
    QCOMPARE(card->playButton()->text(), QStringLiteral("Play tone on the current output"));

    // Headphones are plugged in: the line shows them once the card redraws, after the tap.
    audio.outputs = {{QStringLiteral("Headphones"), QStringLiteral("Headphones")}};
    // The outputs changed before this tap, so the label still showed the speaker until the tap
    // redrew the card.
    card->playButton()->click();
    QCOMPARE(audio.category, velk::AudioCategory::playback);
    QVERIFY(audio.active);
    QCOMPARE(audio.portOverride, velk::AudioPortOverride::none);
    QCOMPARE(audio.tones().size(), std::size_t(1));
    QCOMPARE(audio.tones()[0]->tone.frames(), 88'200);
    // A tap alone marks test 14 as ran; no verdict is needed for that.
    QVERIFY(t.store.ran().contains(14));
    QCOMPARE(card->outputLabel()->text(), QStringLiteral("Current output: Headphones (Headphones)"));

    // A second tap restarts the tone and takes the route again; here the route has no output.
    audio.outputs = {};
    // The second tap stops tone 0 and starts tone 1, so tones() holds both, with only the first
    // marked stopped.
    card->playButton()->click();
    QCOMPARE(audio.tones().size(), std::size_t(2));
    QVERIFY(audio.tones()[0]->stopped);
    QVERIFY(!audio.tones()[1]->stopped);
    QCOMPARE(card->outputLabel()->text(), QStringLiteral("Current output: "));
    // The pass verdict records the output seen at the last tap, which was empty, hence an empty
    // value.
    card->testCard()->verdictButton(TestStatus::pass)->click();
    QCOMPARE(t.store.results().value(14).value, QString());

    // With no output the button is off until an output comes back.
    QVERIFY(!card->playButton()->isEnabled());
    audio.outputs = {{QStringLiteral("Headphones"), QStringLiteral("Headphones")}};
    // The card learns of the new list through this signal; the tap after it plays, and the fail
    // verdict then records the output's name.
    emit audio.devicesChanged();
    card->playButton()->click();
    card->testCard()->verdictButton(TestStatus::fail)->click();
    QCOMPARE(t.store.results().value(14).value, QStringLiteral("Headphones (Headphones)"));
}

// An empty output list from a sound server not reached yet is no missing output: the card waits a
// few seconds, says the server is not answering, and follows the outputs once they are known.
void TestAudioTestView::headphoneCardWaitsForTheSoundServer() {
    velk::TestEnvironment t;
    // With auto-advance off, the card's wait ends only at the advance() below, so the label first
    // shows the waiting text.
    t.fake.clock.setAutoAdvance(false);
    auto& audio = t.fake.audio;
    audio.known = false;
    audio.outputs = {};
    velk::HeadphoneCard card(t.env, *velk::catalogueTest(14));
    card.show();
    QCOMPARE(card.outputLabel()->text(), QStringLiteral("Waiting for the sound server…"));
    QVERIFY(card.absentLine()->isHidden());
    QVERIFY(!t.store.absentLine(14));
    QVERIFY(!card.playButton()->isEnabled());

    // After 5000 ms the label turns to the not-answering sentence, yet nothing is marked absent
    // because the server is still unknown.
    t.fake.clock.advance(5000);
    QCOMPARE(card.outputLabel()->text(), QStringLiteral("The sound server is not answering."));
    QVERIFY(!t.store.absentLine(14));

    // Known at last, without any output: absent; then an output comes.
    audio.setKnown(true);
    // Known with an empty list is the case that counts as absent: the line shows and the store
    // holds an absent line for 14.
    QVERIFY(card.absentLine()->isVisible());
    QVERIFY(t.store.absentLine(14));
    // Nothing to play on: the button is off beside the line.
    QVERIFY(!card.playButton()->isEnabled());
    audio.outputs = {{QStringLiteral("Headphones"), QStringLiteral("Headphones")}};
    emit audio.devicesChanged();
    QCOMPARE(card.outputLabel()->text(), QStringLiteral("Current output: Headphones (Headphones)"));
    QVERIFY(card.absentLine()->isHidden());
    QVERIFY(!t.store.absentLine(14));
    QVERIFY(card.playButton()->isEnabled());

    // The server goes away again: waited for anew.
    audio.setKnown(false);
    // Going unknown again hides the absence from the store and restarts the wait, which again ends
    // at the next 5000 ms step.
    QCOMPARE(card.outputLabel()->text(), QStringLiteral("Waiting for the sound server…"));
    QVERIFY(!t.store.absentLine(14));
    t.fake.clock.advance(5000);
    QCOMPARE(card.outputLabel()->text(), QStringLiteral("The sound server is not answering."));
}

void TestAudioTestView::headphoneVerdictBeforeATapRecordsNothingAsValue() {
    velk::TestEnvironment t;
    // An earlier result with value "earlier" exists; a pass verdict with no tap replaces it with
    // an empty value and plays nothing.
    t.store.record(14, TestStatus::inconclusive, QStringLiteral("earlier"), QString());
    velk::HeadphoneCard card(t.env, *velk::catalogueTest(14));
    card.testCard()->verdictButton(TestStatus::pass)->click();
    QCOMPARE(t.store.results().value(14).value, QString());
    QVERIFY(t.fake.audio.played.empty());
}

void TestAudioTestView::vibrationPulsesThenMarks() {
    velk::TestEnvironment t;
    // Each pulse is a "vibrate" then an "impact" haptics call; the first comes on the tap and the
    // next ones 800 ms apart.
    t.fake.clock.setAutoAdvance(false);
    velk::VibrationCard card(t.env, *velk::catalogueTest(15));
    const QStringList pulse{QStringLiteral("vibrate"), QStringLiteral("impact")};

    card.vibrateButton()->click();
    QCOMPARE(card.vibrateButton()->text(), QStringLiteral("Vibrating…"));
    QVERIFY(!card.vibrateButton()->isEnabled());
    QCOMPARE(t.fake.haptics.calls, pulse);

    t.fake.clock.advance(800);
    QCOMPARE(t.fake.haptics.calls, pulse + pulse);
    t.fake.clock.advance(800);
    QCOMPARE(t.fake.haptics.calls, pulse + pulse + pulse);
    // Three pulses have come (at 0, 800 and 1600 ms), but the run marks only after the last
    // pulse's 800 ms, at 2400 ms.
    QVERIFY(!t.store.ran().contains(15));
    t.fake.clock.advance(800);
    QVERIFY(t.store.ran().contains(15));
    QCOMPARE(card.vibrateButton()->text(), QStringLiteral("Vibrate (3 pulses)"));
    QVERIFY(card.vibrateButton()->isEnabled());
    QCOMPARE(t.fake.haptics.calls.size(), 6);

    card.testCard()->verdictButton(TestStatus::pass)->click();
    // The verdict's value counts the pulses the run made.
    QCOMPARE(t.store.results().value(15).value, QStringLiteral("3 pulses"));
}

void TestAudioTestView::vibrationGoesOnAfterTheScreenCloses() {
    velk::TestEnvironment t;
    t.fake.clock.setAutoAdvance(false);
    // The view is made with new so it can be deleted mid-run: two pulses have come by 800 ms, and
    // the remaining 1600 ms still bring the third and the mark, so the run outlives its screen.
    auto* view = new velk::AudioTestView(t.env);
    view->vibrationCard()->vibrateButton()->click();
    t.fake.clock.advance(800);
    delete view;
    t.fake.clock.advance(1600);
    QVERIFY(t.store.ran().contains(15));
    QCOMPARE(t.fake.haptics.calls.size(), 6);
}

void TestAudioTestView::vibrationWithoutAMotorStillMarks() {
    velk::TestEnvironment t;
    // The Linux motor on a machine without one; the fake stays alive for the platform's references.
    std::unique_ptr<velk::Haptics> fake = std::move(t.fake.platform().haptics);
    // The input path names nothing, so the card has no motor to drive.
    t.fake.platform().haptics = std::make_unique<velk::LinuxHaptics>(QStringLiteral("/nonexistent/input"));
    velk::VibrationCard card(t.env, *velk::catalogueTest(15));
    card.show();
    // The mark can come after show() returns, so it is waited for; it comes without a tap, beside
    // a visible absent line and a disabled button.
    QVERIFY(velk::test::waitUntil([&] { return t.store.ran().contains(15); }));
    QVERIFY(card.absentLine()->isVisible());
    QVERIFY(!card.vibrateButton()->isEnabled());
}

void TestAudioTestView::absentPartSaysSoAndMarks_data() {
    QTest::addColumn<Missing>("missing");
    QTest::newRow("no output at all") << Missing::output;
    QTest::newRow("no vibration motor") << Missing::motor;
}

void TestAudioTestView::absentPartSaysSoAndMarks() {
    QFETCH(Missing, missing);
    velk::TestEnvironment t;
    // Each row takes away exactly one part, so the other card serves as the present one.
    if (missing == Missing::output)
        t.fake.audio.outputs = {};
    else
        t.fake.haptics.motor = false;
    velk::AudioTestView view(t.env);
    velk::HeadphoneCard* headphone = view.headphoneCard();
    velk::VibrationCard* vibration = view.vibrationCard();
    // Nothing is marked before the view is shown; showing it marks the absent part's test.
    QVERIFY(t.store.ran().isEmpty());
    view.show();

    // For Missing::output the id is 14 and the absent line is the headphone card's; for
    // Missing::motor it is 15 and the vibration card's.
    const qint64 id = missing == Missing::output ? 14 : 15;
    velk::AbsentPartLine* absent =
        missing == Missing::output ? headphone->absentLine() : vibration->absentLine();
    velk::AbsentPartLine* present =
        missing == Missing::output ? vibration->absentLine() : headphone->absentLine();
    // The absent part's line is visible and the present part's hidden, so the two cards decide
    // absence separately.
    QVERIFY(absent->isVisible());
    QCOMPARE(absent->text(), QStringLiteral("not present on this device: mark N/A"));
    QCOMPARE(absent->textColor(), velk::color(velk::SystemColor::secondaryLabel));
    QVERIFY(!present->isVisible());
    // An output line with nothing after it says nothing.
    QCOMPARE(headphone->outputLabel()->isVisible(), missing != Missing::output);
    // Shown, the test counts as exercised: nothing was played or pulsed for it.
    QCOMPARE(t.store.ran(), QSet<qint64>{id});
    QVERIFY(t.fake.audio.played.empty());
    QVERIFY(t.fake.haptics.calls.isEmpty());

    velk::TestCard* card = missing == Missing::output ? headphone->testCard() : vibration->testCard();
    // A fail verdict on an absent part records the line's own sentence as its value.
    card->verdictButton(TestStatus::fail)->click();
    QCOMPARE(t.store.results().value(id).value, QStringLiteral("not present on this device: mark N/A"));
    // Retest unlocks the card after a verdict, so the N/A verdict that follows replaces the fail.
    card->retestButton()->click();
    QCOMPARE(card->state(), velk::TestCardState::unlocked);
    card->verdictButton(TestStatus::na)->click();
    QCOMPARE(t.store.results().value(id).status, TestStatus::na);

    // Without a motor "Vibrate" is disabled: a tap pulses nothing.
    if (missing == Missing::motor) {
        // resetAll clears the verdicts, yet test 15 still counts as run because the motor is still
        // absent.
        t.store.resetAll();
        QVERIFY(t.store.hasRun(15));
        QVERIFY(!vibration->vibrateButton()->isEnabled());
        // The tap on the disabled button makes no haptics call and leaves the button's text at its
        // idle label.
        vibration->vibrateButton()->click();
        QVERIFY(t.fake.haptics.calls.isEmpty());
        QCOMPARE(vibration->vibrateButton()->text(), QStringLiteral("Vibrate (3 pulses)"));
    }
}

VELK_TEST_MAIN(TestAudioTestView)
#include "TestAudioTestView.moc"
