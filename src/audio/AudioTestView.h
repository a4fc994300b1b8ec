#pragma once

#include "results/Environment.h"
#include "ui/Page.h"

namespace velk {

class HeadphoneCard;
class MicCard;
class SpeakerCard;
class VibrationCard;

// The audio tests: loudspeaker, earpiece, balance, the microphones, headphones and vibration.
class AudioTestView : public Page {
    Q_OBJECT

public:
    explicit AudioTestView(const Environment& env, QWidget* parent = nullptr);

    // The cards, in the order the screen shows them.
    QList<SpeakerCard*> speakerCards() const { return m_speakers; }
    QList<MicCard*> micCards() const { return m_mics; }
    HeadphoneCard* headphoneCard() const { return m_headphone; }
    VibrationCard* vibrationCard() const { return m_vibration; }

private:
    Environment m_env;
    QList<SpeakerCard*> m_speakers;
    QList<MicCard*> m_mics;
    HeadphoneCard* m_headphone = nullptr;
    VibrationCard* m_vibration = nullptr;
};

} // namespace velk
