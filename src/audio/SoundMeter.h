#pragma once

#include "platform/AudioSession.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

namespace velk {

class Clock;
struct Environment;
class Storage;

// The recording every meter writes, in the app's temporary directory.
inline constexpr const char* recordingFileName = "velk-mic-test.caf";

// The level in dBFS of one captured block: the RMS of channel 0 of `frames` interleaved frames,
// in single precision; -120 for no frames, no signal or a sample that is not finite.
double blockLevel(const float* samples, qsizetype frames, int channels);

// Captures a microphone, turns every captured buffer into one level in dBFS, keeps the levels,
// records what it hears into the one recording file and plays that file back. The published
// fields change on the main thread only and signal each change.
class SoundMeter : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(double liveDb READ liveDb NOTIFY liveDbChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
    Q_PROPERTY(bool hasRecording READ hasRecording NOTIFY hasRecordingChanged)

public:
    // The summary of a stretch of levels.
    struct Reading {
        double peak = 0;
        double average = 0;
        double floor = 0;
        int count = 0;
    };

    static constexpr int bufferFrames = 2048;
    static constexpr double silence = -120;

    explicit SoundMeter(const Environment& env, QObject* parent = nullptr);
    ~SoundMeter() override;

    bool running() const { return m_running; }
    double liveDb() const { return m_liveDb; }
    QString statusText() const { return m_statusText; }
    // A recording with sound in it is there to play back.
    bool hasRecording() const { return m_hasRecording; }
    // Capture ended by itself before `stop` (the sound server stopped, the input went away), and
    // `statusText` says so; the levels of the run are no measurement. Cleared by the next start.
    bool interrupted() const { return m_interrupted; }
    // One level per captured buffer, in order of arrival.
    const QList<double>& samples() const { return m_samples; }
    void clearSamples() { m_samples.clear(); }

    // Starts capture on the microphone facing `orientation` (any microphone when none), with the
    // session's output on the loudspeaker when `speaker`. The name of the microphone captured, or
    // none when capture did not start (`statusText` says why).
    std::optional<QString> start(std::optional<MicOrientation> orientation, bool speaker);
    // Stops capture and closes the recording; safe when nothing runs.
    void stop();
    // Waits until `samples` holds a level, for at most `limit` on `clock`; whether it does. A
    // capture's first level may come well after its start.
    QCoro::Task<bool> waitForLevel(Clock& clock, std::chrono::milliseconds limit);
    // The levels after the first `k`; none when fewer than 3 remain.
    std::optional<Reading> reading(qsizetype k) const;
    // Plays the recording on the loudspeaker at full volume.
    void playRecording();

    // The summary of `levels`; none when fewer than 3.
    static std::optional<Reading> summarise(QList<double> levels);

signals:
    void runningChanged(bool running);
    void liveDbChanged(double liveDb);
    void statusTextChanged(const QString& statusText);
    void hasRecordingChanged(bool hasRecording);

private:
    // The steps of `start`. The microphone's name, after asking the session for it (none: the
    // phone has no microphone that way, and `statusText` says so).
    std::optional<QString> chooseMicrophone(std::optional<MicOrientation> orientation);
    // A capture engine on an input with a format, or null (`statusText` says why).
    std::unique_ptr<AudioCapture> makeEngine();
    // A new, empty recording in `format` in place of the last one.
    void startRecording(AudioFormat format);
    // Each buffer of `engine` recorded and turned into a level; its end reported.
    void listenTo(AudioCapture& engine);
    void handleBuffer(const AudioBuffer& buffer);
    void appendLevel(double level);
    void captureEnded(quint64 capture, AudioCapture::End end);
    void setRunning(bool running);
    void setStatusText(const QString& text);
    std::optional<QString> recordingPath() const;

    AudioSession& m_session;
    const Storage& m_storage;
    bool m_running = false;
    double m_liveDb = silence;
    QString m_statusText;
    std::unique_ptr<AudioCapture> m_engine;
    QList<double> m_samples;
    std::unique_ptr<AudioRecording> m_file;
    std::unique_ptr<AudioPlayback> m_player;
    bool m_hasRecording = false;
    // The running capture wrote frames to the recording; set on the engine's thread.
    std::atomic<bool> m_recorded = false;
    bool m_interrupted = false;
    // Counts the starts, so that the end of an earlier capture is not taken for the current one's.
    quint64 m_captures = 0;
};

} // namespace velk
