#pragma once

#include "platform/AudioSession.h"

#include <memory>

namespace velk {

struct Environment;

// `seconds` of the 440 Hz test tone at 44 100 Hz (the frame count truncated): a pan above 0.5
// silences the left channel, one below -0.5 the right. Empty when `seconds` gives no whole frame.
StereoBuffer toneBuffer(double seconds, float pan);

// Plays the test tone on a new engine of the audio session; each play cuts off the one before.
class ToneGenerator {
public:
    explicit ToneGenerator(AudioSession& session);
    ~ToneGenerator();
    ToneGenerator(const ToneGenerator&) = delete;
    ToneGenerator& operator=(const ToneGenerator&) = delete;

    // Stops any tone of this generator and starts `seconds` of tone at `pan` (-1 left only, 0 both,
    // +1 right only); returns at once. A tone shorter than one frame plays nothing.
    void play(double seconds, float pan);
    void stop();
    // Whether an engine is kept (a tone started and not stopped).
    bool sounding() const { return m_engine != nullptr; }

private:
    AudioSession& m_session;
    std::unique_ptr<AudioPlayback> m_engine;
};

// The one tone generator of the app, shared by the headphone and Bluetooth-audio cards; made on
// first use and kept in the app's runs.
ToneGenerator& sharedTone(const Environment& env);

} // namespace velk
