#pragma once

#include "SoundMeter.h"
#include "results/NumberText.h"

#include <QString>
#include <optional>

namespace velk {

class ResultStore;

// The three outputs a speaker card measures.
enum class SpeakerKind { speaker, earpiece, balance };

// A measurement's sentence and whether it met its rule (green when it did, red otherwise). A
// measurement that could not be made says why instead (`failed`, orange).
struct Sentence {
    QString text;
    bool good = false;
    bool failed = false;
};

// A speaker run whose microphone gave no level within 2 s of its start: nothing was measured.
Sentence noLevelSentence();

// The loudspeaker's or the earpiece's sentence from the averages of the room and tone windows
// (none: the window gave no reading). The loudspeaker must rise 12 dB above the room, the earpiece 6.
// Without a room or a tone reading nothing was measured: a rise over a guessed level proves nothing.
Sentence speakerSentence(SpeakerKind kind, std::optional<double> roomAverage,
                         std::optional<double> toneAverage);

// The balance sentence: each side must rise 6 dB above the room and the two rises lie within 8 dB.
// Without a room reading, or a reading of either side, nothing was measured.
Sentence balanceSentence(std::optional<double> roomAverage, std::optional<double> leftAverage,
                         std::optional<double> rightAverage);

// A microphone's sentence from the reading of its four seconds: the loudest level must reach -35 dBFS
// and stand 15 dB above the quiet floor. "No sound captured." without a reading.
Sentence micSentence(const std::optional<SoundMeter::Reading>& reading);

// Whether the card's own sentence line repeats the value recorded for its test, which the test
// card shows already below it: then the line is left out.
bool sentenceRecorded(const ResultStore& store, qint64 testId, const QString& sentence);

// The microphone button while it listens: the second and the live level cut to a whole number.
QString listeningLabel(int seconds, double liveDb);

} // namespace velk
