/*
 * Drives SpeakerCard and the run behind it on a virtual clock. A tap on the measure button asks
 * for microphone permission, starts the sound meter, takes a room window of levels, plays a test
 * tone and takes a tone window. It then writes a result sentence into the card, colours it and
 * marks the test as run in the result store. The Rig turns off automatic clock advance, so each
 * test pushes levels into the fake audio session and then advances time by hand to let the run's
 * timers fire. Loudspeaker and earpiece take one 3 s tone window each, while balance plays a left
 * tone then a right tone with a 2.2 s window each.
 */
#include "audio/SoundMeter.h"
#include "audio/SpeakerCard.h"
#include "audio/SpeakerRun.h"
#include "components/AbsentPartLine.h"
#include "components/TestCard.h"
#include "results/ResultStore.h"
#include "support/FakeAudioSession.h"
#include "support/LinesShowing.h"
#include "support/TestEnvironment.h"
#include "support/TestMain.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <memory>

using velk::AudioPortOverride;
using velk::SpeakerKind;
using velk::SystemColor;
using velk::TestStatus;

// Registered so QTest data columns can hold these enums.
Q_DECLARE_METATYPE(SpeakerKind)
Q_DECLARE_METATYPE(AudioPortOverride)
Q_DECLARE_METATYPE(SystemColor)

namespace {

// Test ids and titles per kind: 9 for loudspeaker, 10 for earpiece and 71 for balance. The balance
// case breaks out of the switch, so it, and any value outside the enum, gets the last return.
velk::QTest speakerTest(SpeakerKind kind) {
    switch (kind) {
    case SpeakerKind::speaker:
        return {9, QStringLiteral("Loudspeaker playback"), QStringLiteral("Audio")};
    case SpeakerKind::earpiece:
        return {10, QStringLiteral("Earpiece / receiver playback"), QStringLiteral("Audio")};
    case SpeakerKind::balance:
        break;
    }
    return {71, QStringLiteral("Stereo speaker left/right balance"), QStringLiteral("Audio")};
}

// A built-in microphone with a bottom and a front data source.
velk::AudioInput builtInMic() {
    // Data source ids "b" and "f" are what eachKindUsesItsMicrophoneAndOutput expects as the
    // preferred data source: bottom for loudspeaker and balance, front for the earpiece.
    return {QStringLiteral("mic"),
            QStringLiteral("iPhone Microphone"),
            true,
            {{QStringLiteral("b"), QStringLiteral("Bottom"), velk::MicOrientation::bottom},
             {QStringLiteral("f"), QStringLiteral("Front"), velk::MicOrientation::front}}};
}

// Whether the channel holds any sound.
bool sounds(const std::vector<float>& channel) {
    // Tells which channels of a tone buffer carry sound; any non-zero sample counts.
    return std::any_of(channel.begin(), channel.end(), [](float v) { return v != 0.0f; });
}

// Runs in steps of virtual time, with levels pushed into the meter between the steps.
struct Rig {
    // With auto-advance off, timers fire only when a test calls advance, so levels pushed between
    // calls fall in a known window.
    Rig() { t.fake.clock.setAutoAdvance(false); }

    velk::TestEnvironment t;
    // Declared after t so it binds to an already constructed environment. Swapping the two members
    // would bind it before t exists.
    velk::FakeAudioSession& audio = t.fake.audio;
};

} // namespace

class TestSpeakerCards : public QObject {
    Q_OBJECT

private slots:
    void loudspeakerRunWholeSequence();
    void eachKindUsesItsMicrophoneAndOutput_data();
    void eachKindUsesItsMicrophoneAndOutput();
    void balanceRunPlaysLeftThenRight();
    void runGoesOnAfterItsCardIsGone();
    void secondTapDuringThePromptStartsNothing();
    void refusedPermissionEndsAtOnce();
    void meterThatCannotStartShowsItsReason();
    void roomWindowStartsAtTheFirstLevel_data();
    void roomWindowStartsAtTheFirstLevel();
    void roomWindowWithTooFewLevelsMeasuresNothing();
    void toneWindowWithTooFewLevelsMeasuresNothing();
    void runWaitsForTheSoundServerThenSaysItIsNotAnswering();
    void earpieceCardWithoutAnEarpieceTakesTheAbsentPath();
};

// Room at −60 dB and tone at −30 dB give a rise of 30 dB, which reads as loud and clear in green.
void TestSpeakerCards::loudspeakerRunWholeSequence() {
    Rig rig;
    velk::SpeakerCard card(rig.t.env, speakerTest(SpeakerKind::speaker), SpeakerKind::speaker);
    QCOMPARE(card.measureButton()->text(), QStringLiteral("Play test tone"));
    QVERIFY(card.resultLabel()->isHidden());

    // A tap starts the capture at once but no tone, because the tone waits for the room window.
    // The button shows "Playing…" and stays disabled until the run ends.
    card.measureButton()->click();
    QCOMPARE(card.measureButton()->text(), QStringLiteral("Playing…"));
    QVERIFY(!card.measureButton()->isEnabled());
    QVERIFY(rig.audio.capturing());
    QVERIFY(rig.audio.tones().empty());

    // The room window leaves out its first level.
    rig.audio.pushLevels({-10, -60, -60, -60});
    // The room window ends 800 ms after the first level, which came at time 0: at 799 ms there is
    // no tone, and at 800 ms the tone starts.
    rig.t.fake.clock.advance(799);
    QVERIFY(rig.audio.tones().empty());
    rig.t.fake.clock.advance(1);
    QCOMPARE(rig.audio.tones().size(), std::size_t(1));
    // The loudspeaker tone is 2.5 s, or 110,250 frames at 44,100 Hz, on both channels.
    QCOMPARE(rig.audio.tones()[0]->tone.frames(), 110'250);
    QVERIFY(sounds(rig.audio.tones()[0]->tone.left) && sounds(rig.audio.tones()[0]->tone.right));
    // The test is not marked as run until the run finishes.
    QVERIFY(rig.t.store.ran().isEmpty());

    // The tone window leaves out its first three levels.
    rig.audio.pushLevels({-90, -90, -90, -30, -30, -30});
    // The −90 levels are the three the tone window leaves out, so the tone reads −30 dB, and after
    // 3 s the run ends.
    rig.t.fake.clock.advance(3000);
    QCOMPARE(card.run().result(),
             QStringLiteral("tone -30 dBFS at the mic, room -60 dBFS, rise 30 dB: loud and clear"));
    QCOMPARE(card.resultLabel()->text(), card.run().result());
    QVERIFY(card.resultLabel()->isVisibleTo(&card));
    QCOMPARE(card.resultLabel()->textColor(), velk::color(SystemColor::green));
    // At the end the capture and tone are stopped, the button is back, and no timer is left
    // waiting on the clock.
    QVERIFY(!rig.audio.capturing());
    QVERIFY(rig.audio.tones()[0]->stopped);
    QVERIFY(rig.t.store.ran().contains(9));
    QCOMPARE(card.measureButton()->text(), QStringLiteral("Play test tone"));
    QVERIFY(card.measureButton()->isEnabled());
    QCOMPARE(rig.t.fake.clock.waitingCount(), 0);

    // The verdict records the sentence.
    card.testCard()->verdictButton(TestStatus::pass)->click();
    // The pass verdict stores the run's sentence as the value, with the method operatorConfirmed.
    const auto result = rig.t.store.results().value(9);
    QCOMPARE(result.status, TestStatus::pass);
    QCOMPARE(result.value, card.run().result());
    QCOMPARE(result.method, velk::TestMethod::operatorConfirmed);
}

// For each kind: which data source the meter prefers, whether the session defaults to the speaker,
// and the port override. The earpiece is the only kind with no override and defaultToSpeaker off.
void TestSpeakerCards::eachKindUsesItsMicrophoneAndOutput_data() {
    QTest::addColumn<SpeakerKind>("kind");
    QTest::addColumn<QString>("dataSource");
    QTest::addColumn<bool>("defaultToSpeaker");
    QTest::addColumn<AudioPortOverride>("port");
    QTest::addColumn<QString>("button");
    QTest::newRow("loudspeaker") << SpeakerKind::speaker << "b" << true << AudioPortOverride::speaker
                                 << "Play test tone";
    QTest::newRow("earpiece") << SpeakerKind::earpiece << "f" << false << AudioPortOverride::none
                              << "Play test tone";
    QTest::newRow("balance") << SpeakerKind::balance << "b" << true << AudioPortOverride::speaker
                             << "Play left, then right";
}

void TestSpeakerCards::eachKindUsesItsMicrophoneAndOutput() {
    QFETCH(SpeakerKind, kind);
    QFETCH(QString, dataSource);
    QFETCH(bool, defaultToSpeaker);
    QFETCH(AudioPortOverride, port);
    QFETCH(QString, button);

    Rig rig;
    rig.audio.inputs = QList<velk::AudioInput>{builtInMic()};
    // A loudspeaker override left by an earlier run is undone by the earpiece.
    rig.audio.portOverride = AudioPortOverride::speaker;
    velk::SpeakerCard card(rig.t.env, speakerTest(kind), kind);
    QCOMPARE(card.measureButton()->text(), button);
    card.measureButton()->click();
    QCOMPARE(rig.audio.preferredDataSource, dataSource);
    QCOMPARE(rig.audio.defaultToSpeaker, defaultToSpeaker);
    QCOMPARE(rig.audio.portOverride, port);
    QCOMPARE(rig.audio.category, velk::AudioCategory::playAndRecord);

    // Ten seconds cover the whole run even with no levels pushed. The store then lists this kind's
    // id and no other.
    rig.t.fake.clock.advance(10'000);
    QVERIFY(rig.t.store.ran().contains(speakerTest(kind).id));
    QCOMPARE(rig.t.store.ran().size(), 1);
}

void TestSpeakerCards::balanceRunPlaysLeftThenRight() {
    Rig rig;
    velk::SpeakerCard card(rig.t.env, speakerTest(SpeakerKind::balance), SpeakerKind::balance);
    card.measureButton()->click();
    // The room window leaves out the first level, so the room reads −70 dB.
    rig.audio.pushLevels({-10, -70, -70, -70});
    rig.t.fake.clock.advance(800);

    QCOMPARE(rig.audio.tones().size(), std::size_t(1));
    const velk::StereoBuffer& left = rig.audio.tones()[0]->tone;
    // The left tone is 1.8 s, or 79,380 frames, with sound only in the left channel.
    QCOMPARE(left.frames(), 79'380);
    QVERIFY(sounds(left.left) && !sounds(left.right));
    rig.audio.pushLevels({-90, -90, -90, -40, -40, -40});
    // The left window ends 2200 ms after its tone started; that tone then stops and the right one
    // starts.
    rig.t.fake.clock.advance(2200);

    QCOMPARE(rig.audio.tones().size(), std::size_t(2));
    QVERIFY(rig.audio.tones()[0]->stopped);
    const velk::StereoBuffer& right = rig.audio.tones()[1]->tone;
    QCOMPARE(right.frames(), 79'380);
    QVERIFY(!sounds(right.left) && sounds(right.right));
    // The levels of the left window are gone: only these count for the right.
    rig.audio.pushLevels({-90, -90, -90, -47, -47, -47});
    rig.t.fake.clock.advance(2200);

    // Rises over the −70 dB room: left at −40 gives +30 and right at −47 gives +23, and their 7 dB
    // difference still reads as balanced.
    QCOMPARE(card.run().result(), QStringLiteral("left +30 dB, right +23 dB, difference 7 dB: balanced"));
    QVERIFY(card.run().good());
    QVERIFY(rig.audio.tones()[1]->stopped);
    QVERIFY(rig.t.store.ran().contains(71));
}

void TestSpeakerCards::runGoesOnAfterItsCardIsGone() {
    Rig rig;
    // Created on the heap so the test can delete it mid-run. A QPointer to the run's meter then
    // tells whether the meter outlives the card.
    auto* card = new velk::SpeakerCard(rig.t.env, speakerTest(SpeakerKind::speaker), SpeakerKind::speaker);
    card->measureButton()->click();
    rig.audio.pushLevels({-60, -60, -60, -60});
    rig.t.fake.clock.advance(800);
    QPointer<velk::SoundMeter> meter(&card->run().meter());
    // The card is deleted after the tone has started, while the run still has its tone window to
    // go.
    delete card;

    // The meter is still alive and capturing, and the run finishes on its own, so the test is
    // marked as run.
    QVERIFY(meter);
    QVERIFY(rig.audio.capturing());
    rig.audio.pushLevels({-30, -30, -30, -30, -30, -30});
    rig.t.fake.clock.advance(3000);
    QVERIFY(rig.t.store.ran().contains(9));
    QVERIFY(!rig.audio.capturing());
    QVERIFY(rig.audio.tones()[0]->stopped);
    // The run let its meter go at its end.
    QVERIFY(!meter);
}

void TestSpeakerCards::secondTapDuringThePromptStartsNothing() {
    Rig rig;
    // holdPermission keeps the permission prompt pending, so the first tap's run waits at the
    // prompt.
    rig.audio.holdPermission = true;
    velk::SpeakerCard card(rig.t.env, speakerTest(SpeakerKind::speaker), SpeakerKind::speaker);
    card.measureButton()->click();
    // Nothing changes on screen while the prompt is up.
    QVERIFY(card.measureButton()->isEnabled());
    card.measureButton()->click();
    // The second tap during the prompt made no new request, and after the answer only one capture
    // starts.
    QCOMPARE(rig.audio.permissionRequests, 1);

    rig.audio.answerPermission(true);
    QCOMPARE(rig.audio.capturesMade, 1);
    rig.t.fake.clock.advance(10'000);
    QCOMPARE(rig.audio.tones().size(), std::size_t(1));
    QVERIFY(rig.t.store.ran().contains(9));

    // Once the run has ended, the button starts a new one.
    rig.audio.holdPermission = false;
    // With the first run over, a new tap goes straight through and makes a second capture and
    // tone.
    card.measureButton()->click();
    QCOMPARE(rig.audio.capturesMade, 2);
    rig.t.fake.clock.advance(10'000);
    QCOMPARE(rig.audio.tones().size(), std::size_t(2));
}

void TestSpeakerCards::refusedPermissionEndsAtOnce() {
    Rig rig;
    // A refused permission ends the run before any capture or timer. The text is red, the button
    // is enabled again, the test is not marked as run and the card stays locked.
    rig.audio.permission = false;
    velk::SpeakerCard card(rig.t.env, speakerTest(SpeakerKind::earpiece), SpeakerKind::earpiece);
    card.measureButton()->click();

    QCOMPARE(
        card.resultLabel()->text(),
        QStringLiteral(
            "Microphone permission denied: allow it in Settings (the mic is used to measure the speaker)."));
    QCOMPARE(card.resultLabel()->textColor(), velk::color(SystemColor::red));
    QVERIFY(card.measureButton()->isEnabled());
    QCOMPARE(card.measureButton()->text(), QStringLiteral("Play test tone"));
    QCOMPARE(rig.audio.capturesMade, 0);
    QCOMPARE(rig.t.fake.clock.waitingCount(), 0);
    QVERIFY(rig.t.store.ran().isEmpty());
    QCOMPARE(card.testCard()->state(), velk::TestCardState::locked);
}

void TestSpeakerCards::meterThatCannotStartShowsItsReason() {
    Rig rig;
    // Zero rate and channels make the meter's start fail with the missing-microphone text.
    rig.audio.inputFormat = {0, 0};
    velk::SpeakerCard card(rig.t.env, speakerTest(SpeakerKind::speaker), SpeakerKind::speaker);
    card.measureButton()->click();
    QVERIFY(!rig.audio.capturing());
    rig.t.fake.clock.advance(800);
    // The run goes on: the tone still plays.
    QCOMPARE(rig.audio.tones().size(), std::size_t(1));
    rig.t.fake.clock.advance(3000);

    // The meter's reason becomes the result, in orange, and meterFailed is set. The test is still
    // marked as run and the card is unlocked for a verdict.
    QCOMPARE(card.resultLabel()->text(), QStringLiteral("No microphone input available."));
    QCOMPARE(card.resultLabel()->textColor(), velk::color(SystemColor::orange));
    QVERIFY(card.run().meterFailed());
    QVERIFY(rig.t.store.ran().contains(9));
    QCOMPARE(card.testCard()->state(), velk::TestCardState::unlocked);

    // Recorded, the reason shows once: in the test card's value line.
    card.testCard()->verdictButton(TestStatus::na)->click();
    // linesShowing counts the lines on the card that show this text; after the verdict it appears
    // exactly once.
    QCOMPARE(velk::test::linesShowing(card, QStringLiteral("No microphone input available.")), 1);
}

// The run waits up to 2 s for the first level, and the room window then runs 800 ms from that
// level. A first level at 2001 ms is too late: the window runs from 2000 ms, the tone starts at
// 2800 ms, and the result is the no-level text in orange.
void TestSpeakerCards::roomWindowStartsAtTheFirstLevel_data() {
    QTest::addColumn<SpeakerKind>("kind");
    QTest::addColumn<qint64>("firstLevelMs");
    QTest::addColumn<QString>("result");
    QTest::addColumn<SystemColor>("colour");
    const QString noLevel =
        QStringLiteral("The microphone gave no sound level within 2 s: nothing was measured.");
    // A dead speaker in a quiet room: the room is measured, not guessed, so the tone hardly rises.
    QTest::newRow("loudspeaker, first level at 1.5 s")
        << SpeakerKind::speaker << qint64(1500)
        << "tone -50 dBFS at the mic, room -60 dBFS, rise 10 dB: too weak: speaker may be dead or blocked"
        << SystemColor::red;
    // The same 10 dB rise is too weak for the loudspeaker, in red, yet counts as working for the
    // earpiece, in green, so each kind judges a rise by its own rule.
    QTest::newRow("earpiece, first level just inside 2 s")
        << SpeakerKind::earpiece << qint64(1999)
        << "tone -50 dBFS, room -60 dBFS, rise 10 dB: earpiece is working" << SystemColor::green;
    QTest::newRow("balance, first level just inside 2 s")
        << SpeakerKind::balance << qint64(1999) << "left +10 dB, right +10 dB, difference 0 dB: balanced"
        << SystemColor::green;
    QTest::newRow("loudspeaker, first level just after 2 s")
        << SpeakerKind::speaker << qint64(2001) << noLevel << SystemColor::orange;
    QTest::newRow("balance, first level just after 2 s")
        << SpeakerKind::balance << qint64(2001) << noLevel << SystemColor::orange;
}

void TestSpeakerCards::roomWindowStartsAtTheFirstLevel() {
    QFETCH(SpeakerKind, kind);
    QFETCH(qint64, firstLevelMs);
    QFETCH(QString, result);
    QFETCH(SystemColor, colour);
    // Only the failure rows are orange, so the colour column also tells whether anything was
    // measured.
    const bool measured = colour != SystemColor::orange;

    Rig rig;
    velk::SpeakerCard card(rig.t.env, speakerTest(kind), kind);
    card.measureButton()->click();
    rig.t.fake.clock.advance(firstLevelMs);
    QVERIFY(rig.audio.tones().empty());
    // The room window leaves out its first level.
    rig.audio.pushLevels({-10, -60, -60, -60});

    // The room window lasts 0.8 s from the first level, or from the end of the wait for it.
    const qint64 toneAtMs = (measured ? firstLevelMs : 2000) + 800;
    // Advances to 1 ms before the tone. For a first level at 1500 ms that is 799 ms on, to 2299
    // ms; for 2001 ms it is 798 ms on, to 2799 ms.
    rig.t.fake.clock.advance(toneAtMs - 1 - firstLevelMs);
    QVERIFY(rig.audio.tones().empty());
    rig.t.fake.clock.advance(1);
    // The tone plays even when nothing can be measured: the operator still hears it.
    QCOMPARE(rig.audio.tones().size(), std::size_t(1));

    // The first three levels are the ones the tone window leaves out, so each tone reads −50 dB.
    const QList<double> toneLevels{-90, -90, -90, -50, -50, -50};
    rig.audio.pushLevels(toneLevels);
    // Balance takes two 2.2 s windows, left then right, each fed the same levels; the other kinds
    // take one 3 s window.
    if (kind == SpeakerKind::balance) {
        rig.t.fake.clock.advance(2200);
        rig.audio.pushLevels(toneLevels);
        rig.t.fake.clock.advance(2200);
    } else {
        rig.t.fake.clock.advance(3000);
    }
    QCOMPARE(card.run().result(), result);
    QCOMPARE(card.resultLabel()->textColor(), velk::color(colour));
    QCOMPARE(card.run().meterFailed(), !measured);
    QVERIFY(!rig.audio.capturing());
    QVERIFY(rig.t.store.ran().contains(speakerTest(kind).id));

    // Even an N/A verdict stores the run's sentence as the value.
    card.testCard()->verdictButton(TestStatus::na)->click();
    QCOMPARE(rig.t.store.results().value(speakerTest(kind).id).value, result);
}

void TestSpeakerCards::roomWindowWithTooFewLevelsMeasuresNothing() {
    Rig rig;
    velk::SpeakerCard card(rig.t.env, speakerTest(SpeakerKind::speaker), SpeakerKind::speaker);
    card.measureButton()->click();
    // Two levels after the first: no room reading, and no room of -90 either.
    rig.audio.pushLevels({-10, -60, -60});
    // The room window needs three levels after the first one it leaves out. With only two, the run
    // still plays the tone and ends with the too-few text.
    rig.t.fake.clock.advance(800);
    rig.audio.pushLevels({-90, -90, -90, -50, -50, -50});
    rig.t.fake.clock.advance(3000);

    QCOMPARE(card.run().result(),
             QStringLiteral(
                 "The microphone gave too few sound levels to measure the room: nothing was measured."));
    QCOMPARE(card.resultLabel()->textColor(), velk::color(SystemColor::orange));
    // Too few room levels is not a good result, yet the test counts as run and the card unlocks.
    QVERIFY(!card.run().good());
    QVERIFY(rig.t.store.ran().contains(9));
    QCOMPARE(card.testCard()->state(), velk::TestCardState::unlocked);
}

// The room was measured but the tone window got too few levels: the meter failed, not the speaker.
void TestSpeakerCards::toneWindowWithTooFewLevelsMeasuresNothing() {
    Rig rig;
    velk::SpeakerCard card(rig.t.env, speakerTest(SpeakerKind::speaker), SpeakerKind::speaker);
    card.measureButton()->click();
    rig.audio.pushLevels({-10, -60, -60, -60});
    rig.t.fake.clock.advance(800);
    // All three of these levels fall among the three the tone window leaves out, so nothing is
    // left to measure.
    rig.audio.pushLevels({-30, -30, -30});
    rig.t.fake.clock.advance(3000);

    const QString nothing =
        QStringLiteral("The microphone gave too few sound levels to measure the tone: nothing was measured.");
    QCOMPARE(card.run().result(), nothing);
    QVERIFY(card.run().meterFailed());
    QCOMPARE(card.resultLabel()->textColor(), velk::color(SystemColor::orange));
    // A fail verdict stores the too-few text as the value.
    card.testCard()->verdictButton(TestStatus::fail)->click();
    QCOMPARE(rig.t.store.results().value(9).value, nothing);
}

// Started before the sound server told its devices, the run waits a few seconds, then says the
// server is not answering: no missing microphone, no verdict on the speaker.
void TestSpeakerCards::runWaitsForTheSoundServerThenSaysItIsNotAnswering() {
    Rig rig;
    // With the devices not known, the run shows a waiting line in the secondary label colour and
    // makes no capture.
    rig.audio.known = false;
    velk::SpeakerCard card(rig.t.env, speakerTest(SpeakerKind::speaker), SpeakerKind::speaker);
    card.measureButton()->click();
    QCOMPARE(card.resultLabel()->text(), QStringLiteral("Waiting for the sound server…"));
    QCOMPARE(card.resultLabel()->textColor(), velk::color(SystemColor::secondaryLabel));
    QCOMPARE(rig.audio.capturesMade, 0);
    // Still waiting at 4999 ms. At 5000 ms the wait ends, and the 800 ms room window and 3000 ms
    // tone window then run on the clock before the result.
    rig.t.fake.clock.advance(4999);
    QCOMPARE(card.resultLabel()->text(), QStringLiteral("Waiting for the sound server…"));
    rig.t.fake.clock.advance(1 + 800 + 3000);

    // The result is the server text, in orange, with meterFailed set, still no capture made, and
    // the test marked as run.
    QCOMPARE(card.run().result(), QStringLiteral("The sound server is not answering."));
    QVERIFY(card.run().meterFailed());
    QCOMPARE(card.resultLabel()->textColor(), velk::color(SystemColor::orange));
    QCOMPARE(rig.audio.capturesMade, 0);
    QVERIFY(rig.t.store.hasRun(9));
}

// A machine whose only output is a loudspeaker has no earpiece: the loudspeaker does not stand in.
void TestSpeakerCards::earpieceCardWithoutAnEarpieceTakesTheAbsentPath() {
    Rig rig;
    // With devices not yet known, the card must not call the earpiece absent, since its outputs
    // have not been reported.
    rig.audio.known = false;
    rig.audio.allOutputs = {{QStringLiteral("Speakers"), QStringLiteral("Speaker")}};
    velk::SpeakerCard card(rig.t.env, speakerTest(SpeakerKind::earpiece), SpeakerKind::earpiece);
    // Shown so that isVisible can be checked below; isVisible is false for a widget whose window
    // was never shown.
    card.show();
    // Not known yet is not absent.
    QVERIFY(card.absentLine()->isHidden());
    QVERIFY(!rig.t.store.absentLine(10));

    // Once devices are known, the only output is a speaker. The absent line shows, the measure and
    // pass buttons are disabled, and N/A stores the absent text.
    rig.audio.setKnown(true);
    QVERIFY(card.absentLine()->isVisible());
    QCOMPARE(card.absentLine()->text(), QStringLiteral("not present on this device: mark N/A"));
    QVERIFY(!card.measureButton()->isEnabled());
    QVERIFY(!card.testCard()->verdictButton(TestStatus::pass)->isEnabled());
    card.testCard()->verdictButton(TestStatus::na)->click();
    QCOMPARE(rig.t.store.results().value(10).value, QStringLiteral("not present on this device: mark N/A"));
    QVERIFY(rig.audio.tones().empty());

    // An earpiece comes (a handset plugged in): the card plays there.
    rig.t.store.clear(10);
    // Appending to the list signals nothing, so the test emits devicesChanged itself for the card
    // to look again.
    rig.audio.allOutputs << velk::AudioOutput{QStringLiteral("Handset"), QStringLiteral("Receiver")};
    emit rig.audio.devicesChanged();
    QVERIFY(card.absentLine()->isHidden());
    QVERIFY(!rig.t.store.absentLine(10));
    // With an earpiece present the absent line goes, the store holds no absent line for test 10,
    // and the measure button is enabled again.
    QVERIFY(card.measureButton()->isEnabled());
    // The wait of the start ends on the clock, with nothing left to do.
    rig.t.fake.clock.advance(5000);
    QVERIFY(card.absentLine()->isHidden());
}

VELK_TEST_MAIN(TestSpeakerCards)
#include "TestSpeakerCards.moc"
