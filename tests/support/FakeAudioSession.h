#pragma once

#include "platform/AudioSession.h"

#include <QList>
#include <QString>
#include <optional>
#include <vector>

namespace velk {

class FakeAudioCapture;

// An audio session a test scripts: its inputs and outputs, the permission answer, a capture engine
// whose buffers the test pushes on the main thread, an engine that fails to start, and a record of
// the tones and files played and the session settings made.
class FakeAudioSession final : public AudioSession {
    Q_OBJECT

public:
    // A tone or file the session was asked to play.
    struct Played {
        StereoBuffer tone; // empty for a file
        QString path;      // empty for a tone
        float volume = 1;
        bool stopped = false;
    };

    FakeAudioSession();
    ~FakeAudioSession() override;

    bool setCategory(AudioCategory c, bool speaker) override;
    bool setActive(bool a) override;
    bool overrideOutputPort(AudioPortOverride port) override;
    bool devicesKnown() const override { return known; }
    std::optional<QList<AudioInput>> availableInputs() const override { return inputs; }
    bool setPreferredInput(const QString& inputId) override;
    bool setPreferredDataSource(const QString& inputId, const QString& dataSourceId) override;
    QList<AudioOutput> currentOutputs() const override { return outputs; }
    QList<AudioOutput> availableOutputs() const override { return allOutputs; }
    QCoro::Task<bool> requestRecordPermission() override;
    std::unique_ptr<AudioCapture> makeCapture() override;
    std::unique_ptr<AudioPlayback> playTone(const StereoBuffer& buffer) override;
    std::unique_ptr<AudioPlayback> playFile(const QString& path, float volume) override;
    // A real CAF file, as on the phone.
    std::unique_ptr<AudioRecording> createRecording(const QString& path, AudioFormat format) override;
    // A real player, its sound on the system's default device.
    std::unique_ptr<MoviePlayer> makeMoviePlayer() override;

    // --- Driving capture (main thread) ---
    // Whether a capture engine is running with its tap installed.
    bool capturing() const;
    // Hands one buffer of interleaved samples to the running tap; the level reaches the meter
    // once posted events run (`pushLevel` runs them).
    void pushBuffer(const std::vector<float>& interleaved, int channelCount);
    // Pushes a 2048-frame buffer whose level is `db` dBFS (within 0.001 dB), then runs the posted
    // events so the meter holds the level on return.
    void pushLevel(double db);
    void pushLevels(const QList<double>& levels);
    // Ends the running capture by itself (the sound server stopped, the input went away), then
    // runs the posted events.
    void endCapture(AudioCapture::End end);

    // --- Driving the permission ---
    // Answers the pending permission requests (those made while `holdPermission` was true); their
    // callers have resumed on return. Answer every held request before the test ends.
    void answerPermission(bool granted);

    // Sets whether the devices are known and signals the change (of the lists too).
    void setKnown(bool value);

    // --- Script ---
    bool known = true;
    std::optional<QList<AudioInput>> inputs = QList<AudioInput>{};
    QList<AudioOutput> outputs{{QStringLiteral("Speaker"), QStringLiteral("Speaker")}};
    // A phone's: its loudspeaker and its earpiece.
    QList<AudioOutput> allOutputs{{QStringLiteral("Speaker"), QStringLiteral("Speaker")},
                                  {QStringLiteral("Receiver"), QStringLiteral("Receiver")}};
    AudioFormat inputFormat{48'000, 1};
    // The capture engine's start fails with this description.
    std::optional<QString> captureStartError;
    bool permission = true;
    // Permission requests wait for `answerPermission`.
    bool holdPermission = false;
    bool toneFails = false;
    bool fileFails = false;

    // --- Record ---
    std::optional<AudioCategory> category;
    bool defaultToSpeaker = false;
    bool active = false;
    AudioPortOverride portOverride = AudioPortOverride::none;
    QString preferredInput;
    QString preferredDataSource;
    int permissionRequests = 0;
    int capturesMade = 0;
    // Movie players made (`makeMoviePlayer`).
    int moviePlayers = 0;
    std::vector<Played> played;
    // Tones only, in order (a view of `played`).
    std::vector<const Played*> tones() const;
    std::vector<const Played*> files() const;

private:
    friend class FakeAudioCapture;
    friend class FakePlayback;
    struct PendingPermission;
    FakeAudioCapture* m_capture = nullptr;
    std::vector<PendingPermission*> m_pendingPermissions;
};

} // namespace velk
