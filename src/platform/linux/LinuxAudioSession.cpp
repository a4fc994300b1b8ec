/*
 * Plays and records the app's own audio through Qt Multimedia, using PulseAudio's state to choose
 * devices and list inputs. Output goes to the sink chosen in the route picker while PulseAudio
 * lists it, else to the default output. Capture opens the preferred input, else the default input,
 * on a thread of its own. There a CaptureWorker converts each read to float and hands fixed-size
 * blocks to the installed tap handler, and LinuxAudioCapture reaches it only through blocking
 * calls on that thread. Playback converts a whole float buffer, from a tone or from a file read
 * with libsndfile, to the device's format and plays it from memory.
 */
#include "LinuxAudioSession.h"

#include "LinuxAudioRoutePicker.h"
#include "PulseConnection.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QAudioSource>
#include <QBuffer>
#include <QFile>
#include <QMediaDevices>
#include <QThread>
#include <cstring>
#include <sndfile.h>

namespace velk {

namespace {

// Maps a Qt audio error to text for the user. NoError gives an empty string, which callers read as
// success, and any value outside the listed cases falls through to a general message.
QString errorText(QAudio::Error error) {
    switch (error) {
    case QAudio::NoError:
        return {};
    case QAudio::OpenError:
        return QStringLiteral("The audio device could not be opened.");
    case QAudio::IOError:
        return QStringLiteral("The audio device could not be read or written.");
    case QAudio::UnderrunError:
        return QStringLiteral("The audio device ran out of data.");
    case QAudio::FatalError:
        return QStringLiteral("The audio device is not available.");
    }
    return QStringLiteral("The audio device failed.");
}

// The format to ask for: 32-bit float, or 16-bit integer when the device cannot give float.
QAudioFormat streamFormat(const QAudioDevice& device, int rate, int channels) {
    // Float is asked for first. If the device rejects it, Int16 is used without checking again,
    // and samplesAs writes only these two formats.
    QAudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(channels);
    format.setSampleFormat(QAudioFormat::Float);
    if (!device.isFormatSupported(format))
        format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

// Converts samples of `format` to 32-bit float, appending to `out`.
void appendAsFloat(const QByteArray& bytes, const QAudioFormat& format, std::vector<float>& out) {
    // The count is in samples across all channels, not in frames: 4096 bytes of Float are 1024
    // samples.
    const qsizetype count = bytes.size() / format.bytesPerSample();
    if (count == 0)
        return;
    const std::size_t start = out.size();
    out.resize(start + std::size_t(count));
    if (format.sampleFormat() == QAudioFormat::Float) {
        // Float bytes are already 32-bit floats, so they are copied in one block.
        std::memcpy(out.data() + start, bytes.constData(), std::size_t(count) * sizeof(float));
        return;
    }
    // Other formats go sample by sample through Qt's normalisation to the float range.
    for (qsizetype i = 0; i < count; ++i)
        out[start + std::size_t(i)] =
            format.normalizedSampleValue(bytes.constData() + i * format.bytesPerSample());
}

// 32-bit float samples as bytes in `format`.
QByteArray samplesAs(const std::vector<float>& samples, const QAudioFormat& format) {
    if (format.sampleFormat() == QAudioFormat::Float)
        return QByteArray(reinterpret_cast<const char*>(samples.data()),
                          qsizetype(samples.size() * sizeof(float)));
    QByteArray bytes(qsizetype(samples.size() * sizeof(qint16)), Qt::Uninitialized);
    auto* out = reinterpret_cast<qint16*>(bytes.data());
    for (std::size_t i = 0; i < samples.size(); ++i)
        out[i] = qint16(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f);
    return bytes;
}

// Reads captured data on the capture thread and hands it on in blocks of the tap's size.
class CaptureWorker : public QObject {
public:
    CaptureWorker(QAudioDevice device, QAudioFormat format)
        : m_device(std::move(device))
        , m_format(format) {}

    // Runs on the capture thread, because LinuxAudioCapture calls it through onWorker, so the
    // source and its readyRead connection live there. On failure the source is dropped and an
    // error text is returned. A start that reports NoError but yields no device counts as
    // OpenError.
    QString start() {
        m_source = std::make_unique<QAudioSource>(m_device, m_format);
        m_io = m_source->start();
        if (!m_io || m_source->error() != QAudio::NoError) {
            const QString text =
                errorText(m_source->error() == QAudio::NoError ? QAudio::OpenError : m_source->error());
            m_source.reset();
            return text;
        }
        connect(m_io, &QIODevice::readyRead, this, &CaptureWorker::read);
        return {};
    }

    // Pending samples are dropped too, so a later start does not hand on stale audio.
    void stop() {
        if (m_source)
            m_source->stop();
        m_source.reset();
        m_io = nullptr;
        m_pending.clear();
    }

    void setTap(int frames, AudioCapture::Handler handler) {
        // At least one frame, so the block is never zero floats and the loop in read always ends.
        m_tapFrames = std::max(1, frames);
        m_handler = std::move(handler);
    }

private:
    void read() {
        if (!m_io)
            return;
        appendAsFloat(m_io->readAll(), m_format, m_pending);
        const int channels = m_format.channelCount();
        const std::size_t block = std::size_t(m_tapFrames) * std::size_t(channels);
        std::size_t used = 0;
        // Hands on every whole block held in m_pending, each a view valid only during the handler
        // call, then erases them together and leaves the rest for the next read. With 2048 frames
        // of stereo a block is 4096 floats, so 10000 pending floats give two blocks and leave
        // 1808.
        while (m_pending.size() - used >= block) {
            // Without a handler the blocks are still consumed, so m_pending does not grow.
            if (m_handler)
                m_handler(AudioBuffer{m_pending.data() + used, m_tapFrames, channels});
            used += block;
        }
        m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(used));
    }

    QAudioDevice m_device;
    QAudioFormat m_format;
    std::unique_ptr<QAudioSource> m_source;
    QIODevice* m_io = nullptr;
    std::vector<float> m_pending;
    int m_tapFrames = 2048;
    AudioCapture::Handler m_handler;
};

// Capture on a thread of its own, so the levels are computed off the main thread.
class LinuxAudioCapture final : public AudioCapture {
public:
    // The input format is the device's preferred rate and channel count. With a null device
    // m_format keeps its default, and start refuses a null device anyway.
    explicit LinuxAudioCapture(QAudioDevice device)
        : m_device(std::move(device)) {
        if (!m_device.isNull()) {
            const QAudioFormat preferred = m_device.preferredFormat();
            m_format = AudioFormat{double(preferred.sampleRate()), preferred.channelCount()};
        }
    }
    ~LinuxAudioCapture() override { stop(); }

    AudioFormat inputFormat() const override { return m_format; }

    // The tap is also stored here so that a later start passes it to a new worker. A running
    // worker gets the new tap on its own thread.
    void installTap(int bufferFrames, Handler handler) override {
        m_tapFrames = bufferFrames;
        m_handler = std::move(handler);
        if (m_worker)
            onWorker([&] { m_worker->setTap(m_tapFrames, m_handler); });
    }

    // The frame count is kept. The worker gets a null handler, so it keeps consuming blocks
    // without handing them on.
    void removeTap() override {
        m_handler = nullptr;
        if (m_worker)
            onWorker([&] { m_worker->setTap(m_tapFrames, nullptr); });
    }

    std::optional<QString> start() override {
        // A second start while running does nothing and reports success.
        if (m_worker)
            return std::nullopt;
        if (m_device.isNull() || !(m_format.sampleRate > 0))
            return QStringLiteral("There is no audio input device.");
        // The worker is created here, moved to the thread, and deleted there through deleteLater
        // once the thread finishes.
        m_worker =
            new CaptureWorker(m_device, streamFormat(m_device, int(m_format.sampleRate), m_format.channels));
        m_worker->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
        m_thread.start();
        QString error;
        // setTap and start run on the capture thread so that the source is created there. The
        // blocking call returns only after error has been filled in.
        onWorker([&] {
            m_worker->setTap(m_tapFrames, m_handler);
            error = m_worker->start();
        });
        if (!error.isEmpty()) {
            // A failed start is undone through stop, which ends the thread and with it the worker.
            stop();
            return error;
        }
        return std::nullopt;
    }

    void stop() override {
        if (!m_worker)
            return;
        // The source is stopped on its own thread first. Then the thread is quit and waited for,
        // and the finished connection deletes the worker.
        onWorker([&] { m_worker->stop(); });
        m_thread.quit();
        m_thread.wait();
        m_worker = nullptr; // deleted on its thread as it finished
    }

private:
    // Runs `work` on the capture thread and waits for it: afterwards no handler call is running.
    template <typename Work> void onWorker(Work work) {
        // Blocking is what keeps the callers' by-reference lambda captures valid. The worker must
        // live on another thread than the caller, or this call would wait on itself.
        QMetaObject::invokeMethod(m_worker, work, Qt::BlockingQueuedConnection);
    }

    QAudioDevice m_device;
    AudioFormat m_format;
    int m_tapFrames = 2048;
    Handler m_handler;
    QThread m_thread;
    CaptureWorker* m_worker = nullptr;
};

// Interleaved float samples played once from memory on `device`.
class LinuxPlayback final : public AudioPlayback {
public:
    // Returns null for a null device, a rate or channel count of zero or less, or a sink that
    // fails or stops at once. Otherwise the returned object owns both the converted data and the
    // sink, so the sound plays as long as that object lives.
    static std::unique_ptr<AudioPlayback> play(const QAudioDevice& device,
                                               const std::vector<float>& interleaved, int rate, int channels,
                                               float volume) {
        if (device.isNull() || rate <= 0 || channels <= 0)
            return nullptr;
        auto playback = std::unique_ptr<LinuxPlayback>(new LinuxPlayback);
        const QAudioFormat format = streamFormat(device, rate, channels);
        // The samples are converted to the format the device took before the buffer is opened and
        // handed to the sink.
        playback->m_data.setData(samplesAs(interleaved, format));
        playback->m_data.open(QIODevice::ReadOnly);
        playback->m_sink = std::make_unique<QAudioSink>(device, format);
        playback->m_sink->setVolume(volume);
        playback->m_sink->start(&playback->m_data);
        if (playback->m_sink->error() != QAudio::NoError || playback->m_sink->state() == QAudio::StoppedState)
            return nullptr;
        return playback;
    }

    ~LinuxPlayback() override { stop(); }
    void stop() override {
        if (m_sink)
            m_sink->stop();
    }

private:
    // Private, so instances come only from play.
    LinuxPlayback() = default;

    // Declared before m_sink, so the buffer is destroyed after the sink that reads from it.
    QBuffer m_data;
    std::unique_ptr<QAudioSink> m_sink;
};

} // namespace

LinuxAudioSession::LinuxAudioSession(std::shared_ptr<PulseConnection> pulse,
                                     const LinuxAudioRoutePicker* routes, QObject* parent)
    : AudioSession(parent)
    , m_pulse(std::move(pulse))
    , m_routes(routes) {}

// The chosen route counts only while PulseAudio lists a sink by that name. Otherwise, or without a
// route picker, the default sink is used.
QString LinuxAudioSession::outputSink() const {
    const PulseState& state = m_pulse->state();
    if (m_routes && state.sink(m_routes->chosen()))
        return m_routes->chosen();
    return state.defaultSink;
}

QAudioDevice LinuxAudioSession::outputDevice() const {
    const QByteArray sink = outputSink().toUtf8();
    // The Pulse sink name is matched against Qt device ids. An empty name or no match falls back
    // to Qt's default output.
    for (const QAudioDevice& device : QMediaDevices::audioOutputs()) {
        if (!sink.isEmpty() && device.id() == sink)
            return device;
    }
    return QMediaDevices::defaultAudioOutput();
}

LinuxAudioSession::~LinuxAudioSession() = default;

// The category and the override only concern the app's own streams, which go to the output chosen
// in the app (else the default one): nothing of the system is changed.
bool LinuxAudioSession::setCategory(AudioCategory, bool) {
    return true;
}
bool LinuxAudioSession::setActive(bool) {
    return true;
}
bool LinuxAudioSession::overrideOutputPort(AudioPortOverride) {
    return true;
}

// A sink's monitor is left out: it hears the app's own sound, not the room.
std::optional<QList<AudioInput>> LinuxAudioSession::availableInputs() const {
    QList<AudioInput> inputs;
    for (const PulseSource& source : m_pulse->state().sources) {
        if (!source.monitor)
            inputs.append(AudioInput{source.name, source.description, false, {}});
    }
    return inputs;
}

bool LinuxAudioSession::setPreferredInput(const QString& inputId) {
    // Only a listed source that is not a monitor is accepted. The choice takes effect at the next
    // makeCapture.
    const PulseSource* source = m_pulse->state().source(inputId);
    if (!source || source->monitor)
        return false;
    m_preferredInput = inputId;
    return true;
}

bool LinuxAudioSession::setPreferredDataSource(const QString&, const QString&) {
    // No data sources are offered here, so this always fails.
    return false;
}

// At most one output: the sink in use, named by its description, or by its name when the
// description is empty.
QList<AudioOutput> LinuxAudioSession::currentOutputs() const {
    const PulseSink* sink = m_pulse->state().sink(outputSink());
    if (!sink)
        return {};
    return {AudioOutput{sink->description.isEmpty() ? sink->name : sink->description, sink->type}};
}

QCoro::Task<bool> LinuxAudioSession::requestRecordPermission() {
    // No per-app consent here: access is there when an input is.
    co_return !QMediaDevices::audioInputs().isEmpty();
}

std::unique_ptr<AudioCapture> LinuxAudioSession::makeCapture() {
    // Starts from the default input and switches to a listed device only when its id equals the
    // preferred input.
    QAudioDevice device = QMediaDevices::defaultAudioInput();
    for (const QAudioDevice& candidate : QMediaDevices::audioInputs()) {
        if (!m_preferredInput.isEmpty() && QString::fromUtf8(candidate.id()) == m_preferredInput)
            device = candidate;
    }
    return std::make_unique<LinuxAudioCapture>(device);
}

std::unique_ptr<AudioPlayback> LinuxAudioSession::playTone(const StereoBuffer& buffer) {
    // Samples are interleaved as L R L R. A right channel shorter than the left one is padded with
    // silence.
    std::vector<float> interleaved(std::size_t(buffer.frames()) * 2);
    for (std::size_t i = 0; i < buffer.left.size(); ++i) {
        interleaved[2 * i] = buffer.left[i];
        interleaved[2 * i + 1] = i < buffer.right.size() ? buffer.right[i] : 0.0f;
    }
    // The tone always plays in stereo at full volume.
    return LinuxPlayback::play(outputDevice(), interleaved, buffer.sampleRate, 2, 1.0f);
}

std::unique_ptr<AudioPlayback> LinuxAudioSession::playFile(const QString& path, float volume) {
    SF_INFO info{};
    // An unreadable file gives null playback.
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return nullptr;
    std::vector<float> samples;
    if (info.channels > 0 && info.frames > 0) {
        samples.resize(std::size_t(info.frames) * std::size_t(info.channels));
        // libsndfile converts any stored sample format to float. A short read shrinks the buffer
        // to the frames actually read, and a negative count empties it.
        const sf_count_t read = sf_readf_float(file, samples.data(), info.frames);
        samples.resize(std::size_t(std::max<sf_count_t>(read, 0)) * std::size_t(info.channels));
    }
    sf_close(file);
    // A file with no frames still reaches play, which rejects a rate or channel count of zero.
    return LinuxPlayback::play(outputDevice(), samples, info.samplerate, info.channels, volume);
}

} // namespace velk
