#pragma once

#include "platform/AudioSession.h"

#include <memory>

class QAudioDevice;

namespace velk {

class LinuxAudioRoutePicker;
class PulseConnection;

// The audio session on Linux: capture through a libpulse record stream, play-back through Qt
// Multimedia (PulseAudio), the inputs and outputs from the connection's last state, the recording
// written and read with libsndfile. A PC's microphones face no particular way, so no input is listed as the
// built-in microphone and every meter captures the default input (never a sink's monitor). The
// app's own streams play on the loudspeaker (the default output, or one typed Speaker) while it is
// forced, on the output chosen in the app in the playback category, on an output typed as the
// earpiece (a handset) in the play-and-record category where there is one, and on the default
// output otherwise; the system's default sink, ports and volumes are never changed. Linux has no
// microphone permission: access is always granted, and without an input the meter says so.
class LinuxAudioSession final : public AudioSession {
    Q_OBJECT

public:
    // `routes`, when given, names the output chosen in the app (it must outlive the session).
    explicit LinuxAudioSession(std::shared_ptr<PulseConnection> pulse,
                               const LinuxAudioRoutePicker* routes = nullptr, QObject* parent = nullptr);
    ~LinuxAudioSession() override;

    bool setCategory(AudioCategory category, bool defaultToSpeaker) override;
    bool setActive(bool active) override;
    bool overrideOutputPort(AudioPortOverride port) override;
    bool devicesKnown() const override;
    std::optional<QList<AudioInput>> availableInputs() const override;
    bool setPreferredInput(const QString& inputId) override;
    bool setPreferredDataSource(const QString& inputId, const QString& dataSourceId) override;
    QList<AudioOutput> currentOutputs() const override;
    QList<AudioOutput> availableOutputs() const override;
    QCoro::Task<bool> requestRecordPermission() override;
    std::unique_ptr<AudioCapture> makeCapture() override;
    std::unique_ptr<AudioPlayback> playTone(const StereoBuffer& buffer) override;
    std::unique_ptr<AudioPlayback> playFile(const QString& path, float volume) override;
    std::unique_ptr<AudioRecording> createRecording(const QString& path, AudioFormat format) override;
    std::unique_ptr<MoviePlayer> makeMoviePlayer() override;

    // The sink the app's streams play on now; empty while the server is not known.
    QString outputSink() const;

private:
    QAudioDevice outputDevice() const;

    std::shared_ptr<PulseConnection> m_pulse;
    const LinuxAudioRoutePicker* m_routes = nullptr;
    AudioCategory m_category = AudioCategory::ambient;
    bool m_defaultToSpeaker = false;
    AudioPortOverride m_override = AudioPortOverride::none;
    QString m_preferredInput;
};

} // namespace velk
