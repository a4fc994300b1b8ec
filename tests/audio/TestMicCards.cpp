/*
 * Drives MicCard, the card that measures one microphone, through FakeAudioSession and a fake
 * clock, checking button texts, result sentences, colours and what ResultStore marks. Rig turns
 * off the clock's auto-advance, so a run's four seconds pass only when a test calls advance, and
 * levels reach the meter only through pushLevel or pushLevels; the order of pushes and advances
 * decides which second each level falls in. Posted meta-calls, which carry the meter's "has a
 * recording", are delivered by hand with deliverPosted. The card's run() gives the result sentence
 * and whether it was good.
 */
#include "audio/MicCard.h"
#include "audio/MicRun.h"
#include "audio/SoundMeter.h"
#include "components/TestCard.h"
#include "results/ResultStore.h"
#include "support/FakeAudioSession.h"
#include "support/LinesShowing.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <QCoreApplication>
#include <QLabel>
#include <QObject>
#include <QPointer>

using velk::MicOrientation;
using velk::SystemColor;
using velk::TestStatus;

namespace {

// The first number is the id the store marks: 11 here and 13 below.
const velk::QTest primaryMic{11, QStringLiteral("Primary microphone recording"), QStringLiteral("Audio")};
const velk::QTest backMic{13, QStringLiteral("Noise-cancellation microphone"), QStringLiteral("Audio")};

struct Rig {
    // With auto-advance off, time moves only through advance, so a run never ends by itself.
    Rig() { t.fake.clock.setAutoAdvance(false); }

    // Lets the meter's posted "has a recording" arrive.
    static void deliverPosted() { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); }

    velk::TestEnvironment t;
    velk::FakeAudioSession& audio = t.fake.audio;
};

} // namespace

class TestMicCards : public QObject {
    Q_OBJECT

private slots:
    void measurementWholeSequence();
    void missingMicrophoneShowsTheReasonAndMarks();
    void fewLevelsCaptureNoSound();
    void refusedPermissionMarksNothing();
    void secondTapDuringThePromptStartsNothing();
    void runGoesOnAfterItsCardIsGone();
    void playBackNeedsARecordingAndAnOutput();
    void runWaitsForTheSoundServer_data();
    void runWaitsForTheSoundServer();
};

void TestMicCards::measurementWholeSequence() {
    Rig rig;
    rig.audio.inputs =
        QList<velk::AudioInput>{{QStringLiteral("mic"),
                                 QStringLiteral("iPhone Microphone"),
                                 true,
                                 {{QStringLiteral("b"), QStringLiteral("Bottom"), MicOrientation::bottom}}}};
    // The card targets the bottom orientation, which the one input offers as data source "b".
    velk::MicCard card(rig.t.env, primaryMic, MicOrientation::bottom, QStringLiteral("bottom mic"));
    QCOMPARE(card.measureButton()->text(), QStringLiteral("Measure bottom mic (4 s)"));
    QVERIFY(!card.playBackButton()->isEnabled());

    card.measureButton()->click();
    // Measuring selects the data source whose orientation matches the card's, and does not set
    // output to the speaker.
    QCOMPARE(rig.audio.preferredDataSource, QStringLiteral("b"));
    QVERIFY(!rig.audio.defaultToSpeaker);
    // Before any level arrives the live level shows -120, and the label counts the first second as
    // 1.
    QCOMPARE(card.measureButton()->text(), QStringLiteral("Listening… 1s  (live -120 dBFS)"));
    QVERIFY(!card.measureButton()->isEnabled());
    QVERIFY(!card.playBackButton()->isEnabled());

    // The first two levels are left out of the reading.
    rig.audio.pushLevels({0, 0});
    rig.t.fake.clock.advance(1000);
    rig.audio.pushLevel(-41.7);
    QCOMPARE(card.measureButton()->text(), QStringLiteral("Listening… 2s  (live -41 dBFS)"));
    // Of the ten levels kept, -60 sets the quiet floor and -20 the peak, a rise of 40; the average
    // is not pinned, since it depends on how the levels are averaged.
    rig.audio.pushLevels({-60, -60, -60, -60, -60, -60, -60, -60, -20});
    // This brings the clock to 4 s, the run's length, and the run ends.
    rig.t.fake.clock.advance(3000);
    // The play-back button turns on only once the posted "has a recording" is delivered.
    Rig::deliverPosted();

    const QString sentence = card.run().result();
    QVERIFY2(sentence.startsWith(QStringLiteral("peak -20 dBFS, average ")), qPrintable(sentence));
    QVERIFY2(sentence.endsWith(QStringLiteral(", quiet floor -60, rise 40 dB: mic hears well")),
             qPrintable(sentence));
    QCOMPARE(card.resultLabel()->textColor(), velk::color(SystemColor::green));
    QVERIFY(!rig.audio.capturing());
    QVERIFY(rig.t.store.ran().contains(11));
    QCOMPARE(card.measureButton()->text(), QStringLiteral("Measure bottom mic (4 s)"));
    QVERIFY(card.playBackButton()->isEnabled());

    card.playBackButton()->click();
    // Play back hands the recording file to the fake session, which lists each file it was asked
    // to play.
    QCOMPARE(rig.audio.files().size(), std::size_t(1));
    QVERIFY(rig.audio.files()[0]->path.endsWith(QStringLiteral("velk-mic-test.caf")));

    card.testCard()->verdictButton(TestStatus::fail)->click();
    // The verdict keeps the measured sentence as the result's value, even for fail.
    QCOMPARE(rig.t.store.results().value(11).value, sentence);
}

void TestMicCards::missingMicrophoneShowsTheReasonAndMarks() {
    Rig rig;
    rig.audio.inputs =
        QList<velk::AudioInput>{{QStringLiteral("mic"),
                                 QStringLiteral("iPhone Microphone"),
                                 true,
                                 {{QStringLiteral("b"), QStringLiteral("Bottom"), MicOrientation::bottom},
                                  {QStringLiteral("f"), QStringLiteral("Front"), MicOrientation::front}}}};
    velk::MicCard card(rig.t.env, backMic, MicOrientation::back, QStringLiteral("back / top mic"));
    card.measureButton()->click();

    const QString reason =
        QStringLiteral("This phone does not expose a 'Back' microphone (it exposes: Bottom, Front).");
    QCOMPARE(card.resultLabel()->text(), reason);
    QVERIFY(card.resultLabel()->isVisibleTo(&card));
    QCOMPARE(card.resultLabel()->textColor(), velk::color(SystemColor::orange));
    QVERIFY(rig.t.store.ran().contains(13));
    // No timer is left waiting, since nothing is being measured.
    QCOMPARE(rig.t.fake.clock.waitingCount(), 0);
    // The verdict records why nothing was measured, never a measurement; the reason then shows
    // once, in the test card's value line.
    card.testCard()->verdictButton(TestStatus::na)->click();
    QCOMPARE(rig.t.store.results().value(13).value, reason);
    QCOMPARE(velk::test::linesShowing(card, reason), 1);
}

void TestMicCards::fewLevelsCaptureNoSound() {
    Rig rig;
    velk::MicCard card(rig.t.env, primaryMic, MicOrientation::bottom, QStringLiteral("bottom mic"));
    card.measureButton()->click();
    // Two of the four levels are dropped, and the two left are too few for a reading, so the run
    // shows micSentence's no-reading sentence in red.
    rig.audio.pushLevels({-30, -30, -30, -30});
    rig.t.fake.clock.advance(4000);
    QCOMPARE(card.resultLabel()->text(), QStringLiteral("No sound captured."));
    QCOMPARE(card.resultLabel()->textColor(), velk::color(SystemColor::red));
    QVERIFY(rig.t.store.ran().contains(11));
}

void TestMicCards::refusedPermissionMarksNothing() {
    Rig rig;
    velk::MicCard card(rig.t.env, primaryMic, MicOrientation::bottom, QStringLiteral("bottom mic"));
    // A run that met the rule colours a later refusal green.
    card.measureButton()->click();
    // Three kept levels, -90, -90 and -20, give a peak of -20 and a rise of 70: a good run.
    rig.audio.pushLevels({-90, -90, -90, -90, -20});
    rig.t.fake.clock.advance(4000);
    QVERIFY(card.run().good());
    // With the mark cleared, the check at the end shows that the refusal marks nothing anew.
    rig.t.store.clear(11);

    rig.audio.permission = false;
    card.measureButton()->click();
    QCOMPARE(card.resultLabel()->text(),
             QStringLiteral("Microphone permission denied: allow it in Settings."));
    QCOMPARE(card.resultLabel()->textColor(), velk::color(SystemColor::green));
    QVERIFY(card.measureButton()->isEnabled());
    // Only the first run made a capture; the refused one never opens the input.
    QCOMPARE(rig.audio.capturesMade, 1);
    QVERIFY(rig.t.store.ran().isEmpty());
}

void TestMicCards::secondTapDuringThePromptStartsNothing() {
    Rig rig;
    // The permission request stays open until answerPermission, so the second click lands during
    // the prompt.
    rig.audio.holdPermission = true;
    velk::MicCard card(rig.t.env, primaryMic, MicOrientation::bottom, QStringLiteral("bottom mic"));
    card.measureButton()->click();
    card.measureButton()->click();
    QCOMPARE(rig.audio.permissionRequests, 1);
    rig.audio.answerPermission(true);
    // Only the answer starts a capture, and only one.
    QCOMPARE(rig.audio.capturesMade, 1);
    rig.t.fake.clock.advance(4000);
    QVERIFY(rig.t.store.ran().contains(11));
}

void TestMicCards::runGoesOnAfterItsCardIsGone() {
    Rig rig;
    auto* card =
        new velk::MicCard(rig.t.env, primaryMic, MicOrientation::bottom, QStringLiteral("bottom mic"));
    card->measureButton()->click();
    rig.t.fake.clock.advance(1000);
    // The meter outlives its card and goes only once the run ends; the QPointer shows when.
    QPointer<velk::SoundMeter> meter(&card->run().meter());
    delete card;

    QVERIFY(rig.audio.capturing());
    rig.audio.pushLevels({-90, -90, -90, -20});
    rig.t.fake.clock.advance(3000);
    QVERIFY(rig.t.store.ran().contains(11));
    QVERIFY(!rig.audio.capturing());
    QVERIFY(!meter);
    // The posted "has a recording" is delivered after its meter is gone.
    Rig::deliverPosted();
}

// "Play back" that would do nothing is off: without sound recorded, or without an output, where
// a line says why.
void TestMicCards::playBackNeedsARecordingAndAnOutput() {
    Rig rig;
    velk::MicCard card(rig.t.env, primaryMic, MicOrientation::bottom, QStringLiteral("bottom mic"));
    card.show();
    // A run that captured nothing leaves an empty file.
    card.measureButton()->click();
    rig.t.fake.clock.advance(4000);
    Rig::deliverPosted();
    QVERIFY(rig.t.store.ran().contains(11));
    QVERIFY(!card.playBackButton()->isEnabled());
    // The line stays hidden while an output exists: the button is off only for want of a
    // recording.
    QVERIFY(card.playBackLine()->isHidden());

    card.measureButton()->click();
    rig.audio.pushLevels({-90, -90, -90, -20});
    rig.t.fake.clock.advance(4000);
    Rig::deliverPosted();
    QVERIFY(card.playBackButton()->isEnabled());
    QVERIFY(card.playBackLine()->isHidden());

    // Emptying the outputs and emitting devicesChanged turns the button off despite the recording,
    // and shows the line.
    rig.audio.allOutputs = {};
    emit rig.audio.devicesChanged();
    QVERIFY(!card.playBackButton()->isEnabled());
    QVERIFY(card.playBackLine()->isVisible());
    QCOMPARE(card.playBackLine()->text(), QStringLiteral("No output device to play the recording on."));
    QCOMPARE(card.playBackLine()->textColor(), velk::color(SystemColor::secondaryLabel));
}

void TestMicCards::runWaitsForTheSoundServer_data() {
    QTest::addColumn<bool>("answers");
    QTest::newRow("the server answers within the wait") << true;
    QTest::newRow("the server never answers") << false;
}

// A run that starts before the sound server has told its devices waits for them, a few seconds at
// most: not known yet is no missing microphone.
void TestMicCards::runWaitsForTheSoundServer() {
    QFETCH(bool, answers);
    Rig rig;
    // The fake session has not yet reported its devices.
    rig.audio.known = false;
    velk::MicCard card(rig.t.env, primaryMic, MicOrientation::bottom, QStringLiteral("bottom mic"));
    card.measureButton()->click();
    QCOMPARE(card.resultLabel()->text(), QStringLiteral("Waiting for the sound server…"));
    QCOMPARE(card.resultLabel()->textColor(), velk::color(SystemColor::secondaryLabel));
    QCOMPARE(rig.audio.capturesMade, 0);
    // Waiting neither captures nor marks the test as run.
    QVERIFY(!rig.t.store.hasRun(11));

    if (answers) {
        // Devices that arrive within the wait start the capture at once, and the waiting label
        // hides.
        rig.t.fake.clock.advance(1000);
        rig.audio.setKnown(true);
        QVERIFY(rig.audio.capturing());
        QVERIFY(card.resultLabel()->isHidden());
        rig.audio.pushLevels({-90, -90, -90, -90, -20});
        rig.t.fake.clock.advance(4000);
        QVERIFY(card.run().good());
    } else {
        // Five seconds with no answer ends the wait.
        rig.t.fake.clock.advance(5000);
        QCOMPARE(card.resultLabel()->text(), QStringLiteral("The sound server is not answering."));
        QCOMPARE(card.resultLabel()->textColor(), velk::color(SystemColor::orange));
        QCOMPARE(rig.audio.capturesMade, 0);
    }
    // Both outcomes mark the test as run, with no absent line.
    QVERIFY(rig.t.store.hasRun(11));
    QVERIFY(!rig.t.store.absentLine(11));
}

VELK_TEST_MAIN(TestMicCards)
#include "TestMicCards.moc"
