/*
 * Builds the audio screen: three sections of test cards (speakers, microphones, and output and
 * vibration), each card tied to a catalogue test id in group "Audio". The cards are kept in lists
 * and pointers in the order they are added, which is the order shown, for the accessors.
 */
#include "AudioTestView.h"

#include "HeadphoneCard.h"
#include "MicCard.h"
#include "SpeakerCard.h"
#include "VibrationCard.h"
#include "ui/InsetGroupedList.h"
#include "ui/ListSection.h"

namespace velk {

namespace {

// Every card's test is placed in the "Audio" group, so results land in the same group as the home
// checklist's entry for this screen.
QTest audioTest(qint64 id, const char* name) {
    return QTest{id, QString::fromUtf8(name), QStringLiteral("Audio")};
}

} // namespace

AudioTestView::AudioTestView(const Environment& env, QWidget* parent)
    : Page(parent)
    , m_env(env) {
    setTitle(QStringLiteral("Audio"));
    auto* list = new InsetGroupedList;

    ListSection* speakers =
        list->addSection(QStringLiteral("Speakers (the app measures how loud each one is, in dB)"));
    // Speaker tests use ids 9, 10 and 71, and the card kind picks which output each card measures.
    m_speakers << speakers->addRow(
        new SpeakerCard(m_env, audioTest(9, "Loudspeaker playback"), SpeakerKind::speaker));
    m_speakers << speakers->addRow(
        new SpeakerCard(m_env, audioTest(10, "Earpiece / receiver playback"), SpeakerKind::earpiece));
    m_speakers << speakers->addRow(
        new SpeakerCard(m_env, audioTest(71, "Stereo speaker left/right balance"), SpeakerKind::balance));

    ListSection* mics = list->addSection(QStringLiteral("Microphones (the app measures each one, in dBFS)"));
    // Microphone tests use ids 11 to 13; the orientation and the short label name which mic each
    // card records.
    m_mics << mics->addRow(new MicCard(m_env, audioTest(11, "Primary microphone recording"),
                                       MicOrientation::bottom, QStringLiteral("bottom mic")));
    m_mics << mics->addRow(new MicCard(m_env, audioTest(12, "Secondary microphone recording"),
                                       MicOrientation::front, QStringLiteral("front mic")));
    m_mics << mics->addRow(new MicCard(m_env, audioTest(13, "Noise-cancellation microphone"),
                                       MicOrientation::back, QStringLiteral("back / top mic")));

    ListSection* output = list->addSection(QStringLiteral("Output and vibration"));
    // Headphone and vibration use ids 14 and 15.
    m_headphone = output->addRow(new HeadphoneCard(m_env, audioTest(14, "Headphone / audio output")));
    m_vibration = output->addRow(new VibrationCard(m_env, audioTest(15, "Vibration / haptic motor")));

    setContent(list);
}

} // namespace velk
