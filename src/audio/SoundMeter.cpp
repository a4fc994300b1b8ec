/*
 * Drives one microphone capture. It chooses the input and starts an AudioCapture engine whose tap
 * writes each buffer to a recording file, turns it into a dB level, and posts that level back to
 * the meter, where it accumulates in m_samples. Calls to start and stop bracket a run. The end
 * handler is tagged with a capture counter, so it marks a run interrupted only if that run is
 * still current. Callers can await the first level with a time limit, summarise the levels after a
 * given index into peak, power average and floor, and replay the recorded file on the speaker.
 */
#include "SoundMeter.h"

#include "SoundServerWait.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "platform/Storage.h"
#include "results/Environment.h"

#include <QDir>
#include <algorithm>
#include <cmath>
#include <coroutine>

namespace velk {

namespace {

const QString defaultMicrophone = QStringLiteral("default microphone");

// inputLost, and any value the switch does not list, fall through to the no-input sentence.
QString endText(AudioCapture::End end) {
    switch (end) {
    case AudioCapture::End::serverStopped:
        return QStringLiteral("The sound server stopped.");
    case AudioCapture::End::serverNotAnswering:
        return soundServerNotAnsweringText();
    case AudioCapture::End::inputLost:
        break;
    }
    return QStringLiteral("No microphone input available.");
}

// Lists the orientations that the built-in mic does expose. Sources without an orientation are
// skipped, and an empty list reads "none".
QString missingMicrophoneText(MicOrientation wanted, const QList<AudioDataSource>& sources) {
    QStringList exposed;
    for (const AudioDataSource& source : sources) {
        if (source.orientation)
            exposed << orientationName(*source.orientation);
    }
    return QStringLiteral("This phone does not expose a '") + orientationName(wanted) +
           QStringLiteral("' microphone (it exposes: ") +
           (exposed.isEmpty() ? QStringLiteral("none") : exposed.join(QStringLiteral(", "))) +
           QStringLiteral(").");
}

// Resumes its coroutine at the meter's next level or once `limit` has passed on the clock, whichever
// comes first, right where it happens (not from a later turn of the event loop).
class NextLevel {
public:
    NextLevel(SoundMeter& meter, Clock& clock, std::chrono::milliseconds limit)
        : m_meter(meter)
        , m_clock(clock)
        , m_limit(limit) {}

    // The awaitable is never ready, so the coroutine always suspends; waitForLevel checks
    // m_samples before awaiting for that reason.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> caller) {
        // The waiter is shared by both callbacks, so it lives as long as either one may still
        // fire.
        const auto waiter = std::make_shared<Waiter>();
        waiter->caller = caller;
        waiter->level =
            QObject::connect(&m_meter, &SoundMeter::liveDbChanged, &m_meter, [waiter] { waiter->resume(); });
        m_clock.callAfter(m_limit, &m_meter, [waiter] { waiter->resume(); });
    }
    void await_resume() const noexcept {}

private:
    // The first of the two resumes; the other then finds nothing to do.
    struct Waiter {
        std::coroutine_handle<> caller;
        QMetaObject::Connection level;
        void resume() {
            if (!caller)
                return;
            QObject::disconnect(level);
            // The handle is cleared before resuming, so a resume triggered from inside the resumed
            // code finds nothing to do.
            std::exchange(caller, {}).resume();
        }
    };

    SoundMeter& m_meter;
    Clock& m_clock;
    std::chrono::milliseconds m_limit;
};

} // namespace

// Reads every `channels`-th sample starting at the first, and converts their RMS to dBFS. For
// example, samples of ±0.1 give a mean of 0.01, an RMS of 0.1 and 20·log10(0.1) = -20 dB.
double blockLevel(const float* samples, qsizetype frames, int channels) {
    if (!samples || frames <= 0 || channels < 1)
        return SoundMeter::silence;
    float sum = 0;
    for (qsizetype i = 0; i < frames; ++i) {
        const float sample = samples[i * channels];
        sum += sample * sample;
    }
    const float mean = sum / float(frames);
    // A broken driver's inf or NaN counts as silence.
    if (!(mean > 0) || !std::isfinite(mean))
        return SoundMeter::silence;
    const double level = double(20.0f * std::log10(std::sqrt(mean)));
    return std::isfinite(level) ? level : SoundMeter::silence;
}

SoundMeter::SoundMeter(const Environment& env, QObject* parent)
    : QObject(parent)
    , m_session(*env.platform.audio)
    , m_storage(*env.platform.storage) {}

SoundMeter::~SoundMeter() {
    // The engine first: its handler writes to the file.
    if (m_engine) {
        m_engine->removeTap();
        m_engine->stop();
        m_engine.reset();
    }
}

std::optional<QString> SoundMeter::start(std::optional<MicOrientation> orientation, bool speaker) {
    // Any earlier run is torn down first, which also offers its recording if one was written.
    stop();
    // A new run shows only its own reason.
    setStatusText(QString());
    // Without a device list the start fails with the not-answering text; MicRun waits for the
    // devices before calling this.
    if (!m_session.devicesKnown()) {
        setStatusText(soundServerNotAnsweringText());
        return std::nullopt;
    }
    m_session.setCategory(AudioCategory::playAndRecord, speaker);
    m_session.setActive(true);

    // A null name means the choice failed and the status text already says why.
    const std::optional<QString> name = chooseMicrophone(orientation);
    if (!name)
        return std::nullopt;
    std::unique_ptr<AudioCapture> engine = makeEngine();
    if (!engine)
        return std::nullopt;
    // Levels of the previous run are dropped only once an engine exists, so a start that fails
    // earlier leaves them readable.
    m_samples.clear();
    startRecording(engine->inputFormat());
    listenTo(*engine);
    // On an error the tap is removed before the local engine is destroyed at return, and the meter
    // stays not running.
    if (const std::optional<QString> error = engine->start()) {
        engine->removeTap();
        setStatusText(QStringLiteral("Could not start the microphone: ") + *error);
        return std::nullopt;
    }
    m_engine = std::move(engine);
    setRunning(true);
    return name;
}

std::optional<QString> SoundMeter::chooseMicrophone(std::optional<MicOrientation> orientation) {
    // Without an orientation the session's inputs are never read and the default microphone is
    // used. The same happens when no input list or no built-in mic is available.
    const std::optional<QList<AudioInput>> inputs = orientation ? m_session.availableInputs() : std::nullopt;
    if (!inputs)
        return defaultMicrophone;
    const auto builtIn = std::find_if(inputs->begin(), inputs->end(),
                                      [](const AudioInput& input) { return input.builtInMic; });
    if (builtIn == inputs->end())
        return defaultMicrophone;
    // The built-in input is made preferred before its data sources are searched, so it stays
    // preferred even when the wanted orientation is missing.
    m_session.setPreferredInput(builtIn->id);
    const auto source =
        std::find_if(builtIn->dataSources.begin(), builtIn->dataSources.end(),
                     [&](const AudioDataSource& candidate) { return candidate.orientation == orientation; });
    if (source == builtIn->dataSources.end()) {
        setStatusText(missingMicrophoneText(*orientation, builtIn->dataSources));
        return std::nullopt;
    }
    m_session.setPreferredDataSource(builtIn->id, source->id);
    return source->name;
}

std::unique_ptr<AudioCapture> SoundMeter::makeEngine() {
    std::unique_ptr<AudioCapture> engine = m_session.makeCapture();
    const AudioFormat format = engine ? engine->inputFormat() : AudioFormat{};
    // `!(rate > 0)` rejects zero, negative and NaN rates alike.
    if (!(format.sampleRate > 0)) {
        setStatusText(QStringLiteral("No microphone input available."));
        return nullptr;
    }
    return engine;
}

void SoundMeter::startRecording(AudioFormat format) {
    const std::optional<QString> path = recordingPath();
    // Without a temporary directory, or when the file cannot be made, m_file is null and the run
    // measures without recording.
    m_file = path ? m_session.createRecording(*path, format) : nullptr;
    m_recorded = false;
    // An earlier recording is withdrawn now, because the same path is about to be overwritten.
    if (m_hasRecording) {
        m_hasRecording = false;
        emit hasRecordingChanged(false);
    }
}

void SoundMeter::listenTo(AudioCapture& engine) {
    AudioRecording* file = m_file.get();
    // The handler passes each level on through a queued call rather than appending it, so
    // m_samples only changes where the meter's events are handled.
    engine.installTap(bufferFrames, [this, file](const AudioBuffer& buffer) {
        if (!buffer.data)
            return;
        // m_recorded turns true at the first buffer that is fully written, and stop uses it to
        // decide whether a recording is offered.
        if (file && file->append(buffer))
            m_recorded = true;
        const double level = blockLevel(buffer.data, buffer.frames, buffer.channels);
        // The engine stops before the meter goes away, and a posted call to a deleted meter is
        // dropped.
        QMetaObject::invokeMethod(
            this, [this, level] { appendLevel(level); }, Qt::QueuedConnection);
    });

    // The counter is bumped for each engine and captured, so captureEnded ignores an end report
    // from an earlier engine.
    m_interrupted = false;
    engine.setEndHandler([this, capture = ++m_captures](AudioCapture::End end) {
        QMetaObject::invokeMethod(
            this, [this, capture, end] { captureEnded(capture, end); }, Qt::QueuedConnection);
    });
}

void SoundMeter::stop() {
    if (m_engine) {
        m_engine->removeTap();
        m_engine->stop();
        m_engine.reset();
    }
    setRunning(false);
    if (m_file) {
        m_file.reset();
        // An empty recording plays nothing: there is none to offer.
        if (!m_recorded)
            return;
        // hasRecording is raised through a queued call, after any level calls the tap has already
        // posted.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_hasRecording) {
                    m_hasRecording = true;
                    emit hasRecordingChanged(true);
                }
            },
            Qt::QueuedConnection);
    }
}

QCoro::Task<bool> SoundMeter::waitForLevel(Clock& clock, std::chrono::milliseconds limit) {
    // When a level is already in, nothing is awaited; otherwise the result tells whether one
    // arrived within `limit`.
    if (m_samples.isEmpty()) {
        NextLevel next(*this, clock, limit);
        co_await next;
    }
    co_return !m_samples.isEmpty();
}

// Summarises the levels from index k on, dropping the first k; a k equal to the size or larger
// gives no reading.
std::optional<SoundMeter::Reading> SoundMeter::reading(qsizetype k) const {
    if (k < 0 || k >= m_samples.size())
        return std::nullopt;
    return summarise(m_samples.mid(k));
}

std::optional<SoundMeter::Reading> SoundMeter::summarise(QList<double> levels) {
    const qsizetype n = levels.size();
    // Fewer than three levels give no reading.
    if (n < 3)
        return std::nullopt;
    double power = 0;
    for (double level : levels)
        power += std::pow(10.0, level / 10.0);
    std::sort(levels.begin(), levels.end());
    // The peak is the largest level and the floor is the level at index n/10 after sorting; with
    // 20 levels the floor is the third-quietest (index 2).
    return Reading{levels.back(), 10.0 * std::log10(power / double(n)), levels[n / 10], int(n)};
}

void SoundMeter::playRecording() {
    // Playback is forced to the loudspeaker, and the previous player is released before a new one
    // opens the same file.
    m_session.setCategory(AudioCategory::playAndRecord, true);
    m_session.setActive(true);
    m_session.overrideOutputPort(AudioPortOverride::speaker);
    const std::optional<QString> path = recordingPath();
    m_player.reset();
    if (path)
        m_player = m_session.playFile(*path, 1.0f);
}

void SoundMeter::appendLevel(double level) {
    m_samples.append(level);
    m_liveDb = level;
    emit liveDbChanged(level);
}

void SoundMeter::captureEnded(quint64 capture, AudioCapture::End end) {
    // The report is ignored when a newer capture has started or the engine is gone, so a normal
    // stop is never reported as an interruption.
    if (capture != m_captures || !m_engine)
        return;
    m_interrupted = true;
    setStatusText(endText(end));
}

void SoundMeter::setRunning(bool running) {
    // Emits only on a real change; the status text follows the same rule.
    if (m_running == running)
        return;
    m_running = running;
    emit runningChanged(running);
}

void SoundMeter::setStatusText(const QString& text) {
    if (text == m_statusText)
        return;
    m_statusText = text;
    emit statusTextChanged(text);
}

std::optional<QString> SoundMeter::recordingPath() const {
    const std::optional<QString> directory = m_storage.temporaryDirectory();
    if (!directory)
        return std::nullopt;
    // The file name is always the same within the temporary directory, so each run overwrites the
    // last recording.
    return QDir(*directory).filePath(QString::fromLatin1(recordingFileName));
}

} // namespace velk
