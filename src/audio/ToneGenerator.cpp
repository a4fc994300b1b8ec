/*
 * Synthesises the 440 Hz test tone as a stereo buffer and plays it through the audio session, with
 * at most one playback engine per generator. `sharedTone` makes one generator on first use, keeps
 * it in the environment's runs and returns it from then on.
 */
#include "ToneGenerator.h"

#include "platform/Platform.h"
#include "results/Environment.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace velk {

namespace {

constexpr int toneRate = 44'100;
constexpr double toneFrequency = 440;
constexpr float toneAmplitude = 0.9f;

} // namespace

StereoBuffer toneBuffer(double seconds, float pan) {
    StereoBuffer buffer;
    buffer.sampleRate = toneRate;
    // For example, 2.5 s gives 110 250 frames. 0.00001 s truncates to 0, and NaN fails `frames >=
    // 1`; both return an empty buffer.
    const double frames = std::trunc(seconds * toneRate);
    if (!(frames >= 1) || frames > double(UINT32_MAX))
        return buffer;
    const auto count = std::size_t(frames);
    buffer.left.resize(count);
    buffer.right.resize(count);
    // Only a pan past ±0.5 mutes a side: -1 keeps left and mutes right, while 0.5 itself keeps
    // both on.
    const bool leftOn = !(pan > 0.5f);
    const bool rightOn = !(pan < -0.5f);
    for (std::size_t i = 0; i < count; ++i) {
        // The phase is computed from the frame index each time, not accumulated, so no rounding
        // builds up over a long tone.
        const float v =
            float(std::sin(double(i) * 2 * std::numbers::pi * toneFrequency / toneRate)) * toneAmplitude;
        buffer.left[i] = leftOn ? v : 0.0f;
        buffer.right[i] = rightOn ? v : 0.0f;
    }
    return buffer;
}

ToneGenerator::ToneGenerator(AudioSession& session)
    : m_session(session) {}

ToneGenerator::~ToneGenerator() {
    stop();
}

void ToneGenerator::play(double seconds, float pan) {
    // Stopping comes first, so even a play that yields an empty buffer silences the previous tone.
    stop();
    const StereoBuffer buffer = toneBuffer(seconds, pan);
    if (buffer.frames() == 0)
        return;
    m_engine = m_session.playTone(buffer);
}

void ToneGenerator::stop() {
    if (m_engine) {
        m_engine->stop();
        m_engine.reset();
    }
}

ToneGenerator& sharedTone(const Environment& env) {
    if (!env.runs.sharedTone)
        env.runs.sharedTone = std::make_shared<ToneGenerator>(*env.platform.audio);
    return *env.runs.sharedTone;
}

} // namespace velk
