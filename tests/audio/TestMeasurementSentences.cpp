/*
 * Checks the sentences the app builds from measured sound levels: for the loudspeaker and
 * earpiece, for left/right balance, for the microphone's reading and for the live listening label.
 * Each data-driven slot gets its rows from its _data twin, which QTest runs first. A row gives
 * optional room and tone levels in dBFS and the exact text and good flag expected, so the rows pin
 * both each threshold and how the numbers are rounded into the text. A level with no value stands
 * for a window that gave too few levels, and each such row expects one of the two fixed "nothing
 * was measured" sentences.
 */
#include "audio/MeasurementSentences.h"
#include "support/TestMain.h"

#include <QObject>
#include <cmath>
#include <limits>
#include <optional>

using velk::SpeakerKind;
using Level = std::optional<double>;

// Registers these types with Qt's meta-type system so QTest columns and QFETCH can hold them.
Q_DECLARE_METATYPE(Level)
Q_DECLARE_METATYPE(SpeakerKind)

namespace {

// Expected whenever the room level has no value; the rows show it wins over a present tone level.
const QString roomNotMeasured =
    QStringLiteral("The microphone gave too few sound levels to measure the room: nothing was measured.");
// Expected when a tone window has no value but the room has one.
const QString toneNotMeasured =
    QStringLiteral("The microphone gave too few sound levels to measure the tone: nothing was measured.");

} // namespace

class TestMeasurementSentences : public QObject {
    Q_OBJECT

private slots:
    void speakerThresholds_data();
    void speakerThresholds();
    void balanceCases_data();
    void balanceCases();
    void micRule_data();
    void micRule();
    void listeningLabelCutsTheLevel();
};

void TestMeasurementSentences::speakerThresholds_data() {
    QTest::addColumn<SpeakerKind>("kind");
    QTest::addColumn<Level>("room");
    QTest::addColumn<Level>("tone");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("good");

    // The loudspeaker passes at a rise of 12 dB: -38 minus -50 is exactly 12.
    QTest::newRow("loudspeaker exactly 12 dB up")
        << SpeakerKind::speaker << Level(-50.0) << Level(-38.0)
        << "tone -38 dBFS at the mic, room -50 dBFS, rise 12 dB: loud and clear" << true;
    // A rise of 11.9 fails, yet the text, rounded to whole dB, prints tone -38 and rise 12, so the
    // threshold is compared on the unrounded levels.
    QTest::newRow("loudspeaker 11.9 dB up")
        << SpeakerKind::speaker << Level(-50.0) << Level(-38.1)
        << "tone -38 dBFS at the mic, room -50 dBFS, rise 12 dB: too weak: speaker may be dead or blocked"
        << false;
    // A tone window without a reading is no silence of the speaker.
    QTest::newRow("loudspeaker, no levels in the tone window")
        << SpeakerKind::speaker << Level(-50.0) << Level() << toneNotMeasured << false;
    // The earpiece gets the same fixed sentence as the loudspeaker when its tone window has no
    // value.
    QTest::newRow("earpiece, no levels in the tone window")
        << SpeakerKind::earpiece << Level(-50.0) << Level() << toneNotMeasured << false;
    // A dead speaker in a quiet room once read "loud and clear" over a room guessed at -90.
    QTest::newRow("room without a reading measures nothing")
        << SpeakerKind::speaker << Level() << Level(-50.0) << roomNotMeasured << false;
    QTest::newRow("earpiece, room without a reading")
        << SpeakerKind::earpiece << Level() << Level(-20.0) << roomNotMeasured << false;
    // -50.3 over -50 is a rise of -0.3, which rounds to a negative zero and is printed with its
    // sign.
    QTest::newRow("tone just below the room prints -0")
        << SpeakerKind::speaker << Level(-50.0) << Level(-50.3)
        << "tone -50 dBFS at the mic, room -50 dBFS, rise -0 dB: too weak: speaker may be dead or blocked"
        << false;
    // The earpiece needs only 6 dB, and its text leaves out "at the mic".
    QTest::newRow("earpiece exactly 6 dB up")
        << SpeakerKind::earpiece << Level(-70.0) << Level(-64.0)
        << "tone -64 dBFS, room -70 dBFS, rise 6 dB: earpiece is working" << true;
    // 5.9 dB fails while printing 6, and the earpiece's advice differs from the loudspeaker's.
    QTest::newRow("earpiece 5.9 dB up") << SpeakerKind::earpiece << Level(-70.0) << Level(-64.1)
                                        << "tone -64 dBFS, room -70 dBFS, rise 6 dB: too weak: hold the "
                                           "phone's top against the mic area and retry"
                                        << false;
}

void TestMeasurementSentences::speakerThresholds() {
    QFETCH(SpeakerKind, kind);
    QFETCH(Level, room);
    QFETCH(Level, tone);
    QFETCH(QString, text);
    QFETCH(bool, good);
    const velk::Sentence sentence = velk::speakerSentence(kind, room, tone);
    QCOMPARE(sentence.text, text);
    QCOMPARE(sentence.good, good);
    // failed is set exactly when a level is missing, never for a weak but measured tone.
    QCOMPARE(sentence.failed, !room || !tone);
}

void TestMeasurementSentences::balanceCases_data() {
    QTest::addColumn<Level>("room");
    QTest::addColumn<Level>("left");
    QTest::addColumn<Level>("right");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("good");

    // Each side's rise is taken over the room: -44 over -50 is +6.
    QTest::newRow("6 and 6") << Level(-50.0) << Level(-44.0) << Level(-44.0)
                             << "left +6 dB, right +6 dB, difference 0 dB: balanced" << true;
    // Balance holds up to a difference of 8 dB inclusive, here +14 against +6.
    QTest::newRow("14 and 6, difference exactly 8")
        << Level(-50.0) << Level(-36.0) << Level(-44.0)
        << "left +14 dB, right +6 dB, difference 8 dB: balanced" << true;
    // -30 and -38.1 over -50 give rises of 20 and 11.9, difference 8.1, printed as +12 and 8,
    // which fails.
    QTest::newRow("20 and 11.9, difference 8.1")
        << Level(-50.0) << Level(-30.0) << Level(-38.1)
        << "left +20 dB, right +12 dB, difference 8 dB: one side weak or missing" << false;
    // Each side must also rise at least 6 dB on its own; 5.9 prints as +6 but fails.
    QTest::newRow("left 5.9") << Level(-50.0) << Level(-44.1) << Level(-44.0)
                              << "left +6 dB, right +6 dB, difference 0 dB: one side weak or missing"
                              << false;
    QTest::newRow("right 5.9") << Level(-50.0) << Level(-44.0) << Level(-44.1)
                               << "left +6 dB, right +6 dB, difference 0 dB: one side weak or missing"
                               << false;
    QTest::newRow("no levels in either tone window")
        << Level(-50.0) << Level() << Level() << toneNotMeasured << false;
    // One empty side is enough for the tone sentence.
    QTest::newRow("no levels in the right window")
        << Level(-50.0) << Level(-20.0) << Level() << toneNotMeasured << false;
    // The room sentence comes even though both sides have levels.
    QTest::newRow("room without a reading measures nothing")
        << Level() << Level(-40.0) << Level(-40.0) << roomNotMeasured << false;
}

void TestMeasurementSentences::balanceCases() {
    QFETCH(Level, room);
    QFETCH(Level, left);
    QFETCH(Level, right);
    QFETCH(QString, text);
    QFETCH(bool, good);
    const velk::Sentence sentence = velk::balanceSentence(room, left, right);
    QCOMPARE(sentence.text, text);
    QCOMPARE(sentence.good, good);
    // As for the speaker, failed reflects only missing levels.
    QCOMPARE(sentence.failed, !room || !left || !right);
}

void TestMeasurementSentences::micRule_data() {
    QTest::addColumn<double>("peak");
    QTest::addColumn<double>("floor");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("good");
    // Good needs both a high enough peak and a high enough rise of peak over floor: -35 with 15
    // passes.
    QTest::newRow("peak -35, rise 15")
        << -35.0 << -50.0 << "peak -35 dBFS, average -40, quiet floor -50, rise 15 dB: mic hears well"
        << true;
    // A peak of -34 still fails when the rise is only 14.
    QTest::newRow("peak -34, rise 14")
        << -34.0 << -48.0
        << "peak -34 dBFS, average -40, quiet floor -48, rise 14 dB: weak or dead: "
           "speak/clap closer, retry"
        << false;
    // A rise of 54 does not make up for a peak of -36.
    QTest::newRow("peak -36, large rise")
        << -36.0 << -90.0
        << "peak -36 dBFS, average -40, quiet floor -90, rise 54 dB: weak or dead: "
           "speak/clap closer, retry"
        << false;
}

void TestMeasurementSentences::micRule() {
    QFETCH(double, peak);
    QFETCH(double, floor);
    QFETCH(QString, text);
    QFETCH(bool, good);
    // The average is fixed at -40 and appears in the text unchanged; only peak and floor vary by
    // row.
    const velk::Sentence sentence = velk::micSentence(velk::SoundMeter::Reading{peak, -40.0, floor, 10});
    QCOMPARE(sentence.text, text);
    QCOMPARE(sentence.good, good);
    // Without a reading, micSentence gives a fixed sentence and ignores the rule.
    QCOMPARE(velk::micSentence(std::nullopt).text, QStringLiteral("No sound captured."));
}

void TestMeasurementSentences::listeningLabelCutsTheLevel() {
    // The live level is cut toward zero, not rounded: -41.7 shows -41.
    QCOMPARE(velk::listeningLabel(2, -41.7), QStringLiteral("Listening… 2s  (live -41 dBFS)"));
    // -0.6 cuts to 0 and prints without a minus sign, unlike the rise in speakerSentence.
    QCOMPARE(velk::listeningLabel(4, -0.6), QStringLiteral("Listening… 4s  (live 0 dBFS)"));
    QCOMPARE(velk::listeningLabel(1, -120), QStringLiteral("Listening… 1s  (live -120 dBFS)"));
}

VELK_TEST_MAIN(TestMeasurementSentences)
#include "TestMeasurementSentences.moc"
