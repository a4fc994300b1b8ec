/*
 * Turns the levels that the audio cards measure into the sentences they show. Each sentence
 * carries whether it met its rule, and a `failed` flag when no reading could be made. The speaker
 * and balance rules compare tone windows with the room window's average, so a missing room or tone
 * average returns a "nothing was measured" sentence before any arithmetic. The file also checks
 * whether a sentence equals the stored result for a test, and formats the listening button's
 * label.
 */
#include "MeasurementSentences.h"

#include "results/ResultStore.h"

#include <cmath>

namespace velk {

namespace {

// The third field marks this as failed rather than merely not good, so the card colours it as a
// measurement that could not be made.
Sentence roomNotMeasured() {
    return {
        QStringLiteral("The microphone gave too few sound levels to measure the room: nothing was measured."),
        false, true};
}

// A window without a reading says nothing of the speaker: it is no silence.
Sentence toneNotMeasured() {
    return {
        QStringLiteral("The microphone gave too few sound levels to measure the tone: nothing was measured."),
        false, true};
}

} // namespace

Sentence noLevelSentence() {
    return {QStringLiteral("The microphone gave no sound level within 2 s: nothing was measured."), false,
            true};
}

Sentence speakerSentence(SpeakerKind kind, std::optional<double> roomAverage,
                         std::optional<double> toneAverage) {
    // The room is checked first, so when both averages are missing the room sentence is the one
    // shown.
    if (!roomAverage)
        return roomNotMeasured();
    if (!toneAverage)
        return toneNotMeasured();
    const double room = *roomAverage;
    const double tone = *toneAverage;
    // The rise is in dB over the room. For example, a tone at -30 dBFS over a room at -42 gives
    // 12, which passes the loudspeaker rule and the earpiece's 6.
    const double rise = tone - room;
    // Every kind other than earpiece, balance included, falls through to the 12 dB loudspeaker
    // rule below.
    if (kind == SpeakerKind::earpiece) {
        const bool good = rise >= 6;
        return {QStringLiteral("tone ") + wholeNumber(tone) + QStringLiteral(" dBFS, room ") +
                    wholeNumber(room) + QStringLiteral(" dBFS, rise ") + wholeNumber(rise) +
                    QStringLiteral(" dB: ") +
                    (good ? QStringLiteral("earpiece is working")
                          : QStringLiteral("too weak: hold the phone's top against the mic area and retry")),
                good};
    }
    const bool good = rise >= 12;
    return {QStringLiteral("tone ") + wholeNumber(tone) + QStringLiteral(" dBFS at the mic, room ") +
                wholeNumber(room) + QStringLiteral(" dBFS, rise ") + wholeNumber(rise) +
                QStringLiteral(" dB: ") +
                (good ? QStringLiteral("loud and clear")
                      : QStringLiteral("too weak: speaker may be dead or blocked")),
            good};
}

Sentence balanceSentence(std::optional<double> roomAverage, std::optional<double> leftAverage,
                         std::optional<double> rightAverage) {
    if (!roomAverage)
        return roomNotMeasured();
    if (!leftAverage || !rightAverage)
        return toneNotMeasured();
    const double room = *roomAverage;
    // Each side's rise is its average less the room's. For example, room -50, left -40 and right
    // -47 give +10 and +3; right is under 6, so the sentence is "one side weak or missing" even
    // though the 7 dB difference is within 8.
    const double left = *leftAverage - room;
    const double right = *rightAverage - room;
    const double difference = std::abs(left - right);
    const bool good = left >= 6 && right >= 6 && difference <= 8;
    return {QStringLiteral("left +") + wholeNumber(left) + QStringLiteral(" dB, right +") +
                wholeNumber(right) + QStringLiteral(" dB, difference ") + wholeNumber(difference) +
                QStringLiteral(" dB: ") +
                (good ? QStringLiteral("balanced") : QStringLiteral("one side weak or missing")),
            good};
}

Sentence micSentence(const std::optional<SoundMeter::Reading>& reading) {
    // A missing reading is not marked failed, so it shows as red rather than orange.
    if (!reading)
        return {QStringLiteral("No sound captured."), false};
    // The rise is the loudest level over the quiet floor. Peak -30 with floor -50 gives 20 and
    // passes; peak -40 fails the -35 bar whatever the rise.
    const double rise = reading->peak - reading->floor;
    const bool good = rise >= 15 && reading->peak >= -35;
    return {QStringLiteral("peak ") + wholeNumber(reading->peak) + QStringLiteral(" dBFS, average ") +
                wholeNumber(reading->average) + QStringLiteral(", quiet floor ") +
                wholeNumber(reading->floor) + QStringLiteral(", rise ") + wholeNumber(rise) +
                QStringLiteral(" dB: ") +
                (good ? QStringLiteral("mic hears well")
                      : QStringLiteral("weak or dead: speak/clap closer, retry")),
            good};
}

bool sentenceRecorded(const ResultStore& store, qint64 testId, const QString& sentence) {
    const std::optional<TestResult> recorded = store.result(testId);
    // An empty sentence never counts as recorded, so an empty stored value never hides the line.
    return recorded && !sentence.isEmpty() && recorded->value == sentence;
}

QString listeningLabel(int seconds, double liveDb) {
    // Cut toward zero; the meter's levels are finite, from -120 to a few dB above full scale.
    const auto live = qint64(std::trunc(liveDb));
    // With seconds 3 and liveDb -42.7 this gives "Listening… 3s  (live -42 dBFS)".
    return QStringLiteral("Listening… ") + QString::number(seconds) + QStringLiteral("s  (live ") +
           QString::number(live) + QStringLiteral(" dBFS)");
}

} // namespace velk
