/*
 * Implements the audio session over a shared PulseConnection's state. outputSink picks the sink
 * from the override, the category and the route choice, and outputDevice maps it to a Qt device by
 * id; playback and movies are sent there. Tones and files are turned into interleaved floats and
 * played once from a QBuffer through a QAudioSink. Capture goes to PulseCapture on the preferred
 * or default source, skipping monitors. Each change of the connection's state is passed on as
 * devicesChanged.
 */
#include "platform/linux/audio/LinuxAudioSession.h"

#include "platform/linux/audio/CafRecording.h"
#include "platform/linux/audio/LinuxAudioRoutePicker.h"
#include "platform/linux/audio/PulseCapture.h"
#include "platform/linux/audio/PulseConnection.h"
#include "platform/linux/audio/QtMoviePlayer.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QBuffer>
#include <QFile>
#include <QMediaDevices>
#include <QPointer>
#include <sndfile.h>

namespace velk {

namespace {

// The format to ask for: 32-bit float, or 16-bit integer when the device cannot give float.
QAudioFormat streamFormat(const QAudioDevice& device, int rate, int channels) {
    // Rate and channel count are kept as asked; only the sample format depends on the device.
    QAudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(channels);
    format.setSampleFormat(QAudioFormat::Float);
    if (!device.isFormatSupported(format))
        format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

// 32-bit float samples as bytes in `format`.
QByteArray samplesAs(const std::vector<float>& samples, const QAudioFormat& format) {
    if (format.sampleFormat() == QAudioFormat::Float)
        return QByteArray(reinterpret_cast<const char*>(samples.data()),
                          qsizetype(samples.size() * sizeof(float)));
    // Samples are clamped to [-1, 1] and scaled by 32767, so 0.5 becomes 16383 and 1.5 becomes
    // 32767.
    QByteArray bytes(qsizetype(samples.size() * sizeof(qint16)), Qt::Uninitialized);
    auto* out = reinterpret_cast<qint16*>(bytes.data());
    for (std::size_t i = 0; i < samples.size(); ++i)
        out[i] = qint16(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f);
    return bytes;
}

// Interleaved float samples played once from memory on `device`.
class LinuxPlayback final : public AudioPlayback {
public:
    // The bytes live in the playback's own QBuffer, which stays alive as long as the sink reading
    // from it.
    static std::unique_ptr<AudioPlayback> play(const QAudioDevice& device,
                                               const std::vector<float>& interleaved, int rate, int channels,
                                               float volume) {
        if (device.isNull() || rate <= 0 || channels <= 0)
            return nullptr;
        auto playback = std::unique_ptr<LinuxPlayback>(new LinuxPlayback);
        const QAudioFormat format = streamFormat(device, rate, channels);
        playback->m_data.setData(samplesAs(interleaved, format));
        playback->m_data.open(QIODevice::ReadOnly);
        playback->m_sink = std::make_unique<QAudioSink>(device, format);
        playback->m_sink->setVolume(volume);
        playback->m_sink->start(&playback->m_data);
        // A sink that reports an error, or is already stopped right after start, gives no
        // playback.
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
    LinuxPlayback() = default;

    QBuffer m_data;
    std::unique_ptr<QAudioSink> m_sink;
};

// The loudspeaker: the default output when it is typed Speaker, else the first output that is,
// else the default output.
QString loudspeakerSink(const PulseState& state) {
    const QString speaker = QStringLiteral("Speaker");
    const PulseSink* standard = state.sink(state.defaultSink);
    if (standard && standard->type == speaker)
        return standard->name;
    for (const PulseSink& sink : state.sinks) {
        if (sink.type == speaker)
            return sink.name;
    }
    return state.defaultSink;
}

// The earpiece: the first output typed as one, or none.
QString earpieceSink(const PulseState& state) {
    for (const PulseSink& sink : state.sinks) {
        if (isEarpiece(AudioOutput{sink.name, sink.type}))
            return sink.name;
    }
    return {};
}

AudioOutput outputOf(const PulseSink& sink) {
    return AudioOutput{sink.description.isEmpty() ? sink.name : sink.description, sink.type};
}

} // namespace

LinuxAudioSession::LinuxAudioSession(std::shared_ptr<PulseConnection> pulse,
                                     const LinuxAudioRoutePicker* routes, QObject* parent)
    : AudioSession(parent)
    , m_pulse(std::move(pulse))
    , m_routes(routes) {
    // Every state change of the connection, whether of sinks or sources, is passed on as a device
    // change.
    connect(m_pulse.get(), &PulseConnection::stateChanged, this, &AudioSession::devicesChanged);
}

LinuxAudioSession::~LinuxAudioSession() = default;

// The category and the override only concern the app's own streams: nothing of the system is
// changed.
bool LinuxAudioSession::setCategory(AudioCategory category, bool defaultToSpeaker) {
    // As on the phone, a new category ends the override.
    if (category != m_category)
        m_override = AudioPortOverride::none;
    // The override survives a repeated category, so setting playAndRecord twice keeps the speaker
    // forced.
    m_category = category;
    m_defaultToSpeaker = defaultToSpeaker;
    return true;
}

// Activation changes nothing here and always reports success.
bool LinuxAudioSession::setActive(bool) {
    return true;
}

bool LinuxAudioSession::overrideOutputPort(AudioPortOverride port) {
    m_override = port;
    return true;
}

// Order of precedence: a speaker override, or playAndRecord with defaultToSpeaker, gives the
// loudspeaker. Next, in playback only, comes the chosen route if its sink is still present. Then,
// in playAndRecord, comes an earpiece if there is one. Otherwise the default sink is used. For
// example, in playback with a chosen headset that has since gone, the output falls to the default
// sink.
QString LinuxAudioSession::outputSink() const {
    const PulseState& state = m_pulse->state();
    if (m_override == AudioPortOverride::speaker ||
        (m_category == AudioCategory::playAndRecord && m_defaultToSpeaker))
        return loudspeakerSink(state);
    if (m_category == AudioCategory::playback && m_routes && state.sink(m_routes->chosen()))
        return m_routes->chosen();
    if (m_category == AudioCategory::playAndRecord) {
        if (const QString earpiece = earpieceSink(state); !earpiece.isEmpty())
            return earpiece;
    }
    return state.defaultSink;
}

QAudioDevice LinuxAudioSession::outputDevice() const {
    const QByteArray sink = outputSink().toUtf8();
    // Qt's device id is compared with the PulseAudio sink name; with no match, or with an empty
    // sink, Qt's default output is used.
    for (const QAudioDevice& device : QMediaDevices::audioOutputs()) {
        if (!sink.isEmpty() && device.id() == sink)
            return device;
    }
    return QMediaDevices::defaultAudioOutput();
}

// Devices count as known only while the connection is up.
bool LinuxAudioSession::devicesKnown() const {
    return m_pulse->state().connected;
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
    const PulseSource* source = m_pulse->state().source(inputId);
    // Monitors are refused, so they can never become the preferred input.
    if (!source || source->monitor)
        return false;
    m_preferredInput = inputId;
    return true;
}

// Data sources are not supported, so this always fails.
bool LinuxAudioSession::setPreferredDataSource(const QString&, const QString&) {
    return false;
}

QList<AudioOutput> LinuxAudioSession::currentOutputs() const {
    // Empty when the chosen sink is not in the state, as while disconnected.
    const PulseSink* sink = m_pulse->state().sink(outputSink());
    if (!sink)
        return {};
    return {outputOf(*sink)};
}

QList<AudioOutput> LinuxAudioSession::availableOutputs() const {
    QList<AudioOutput> outputs;
    for (const PulseSink& sink : m_pulse->state().sinks)
        outputs.append(outputOf(sink));
    return outputs;
}

QCoro::Task<bool> LinuxAudioSession::requestRecordPermission() {
    // Linux asks no consent of its own: access is granted. Without an input device the meter
    // says so when it starts.
    co_return true;
}

std::unique_ptr<AudioCapture> LinuxAudioSession::makeCapture() {
    const PulseState& state = m_pulse->state();
    // A preferred input that has gone falls back to the default source.
    const PulseSource* source = state.source(m_preferredInput);
    if (!source)
        source = state.source(state.defaultSource);
    // A default source that is a sink's monitor is no microphone.
    if (source && source->monitor)
        source = nullptr;
    // With no source, the capture gets an empty name and a default format.
    return std::make_unique<PulseCapture>(m_pulse, source ? source->name : QString(),
                                          source ? source->format : AudioFormat{});
}

std::unique_ptr<AudioPlayback> LinuxAudioSession::playTone(const StereoBuffer& buffer) {
    // A right channel shorter than the left is padded with silence: for example, 3 left and 2
    // right samples give L0 R0 L1 R1 L2 0.
    std::vector<float> interleaved(std::size_t(buffer.frames()) * 2);
    for (std::size_t i = 0; i < buffer.left.size(); ++i) {
        interleaved[2 * i] = buffer.left[i];
        interleaved[2 * i + 1] = i < buffer.right.size() ? buffer.right[i] : 0.0f;
    }
    // Tones always play at full volume on two channels.
    return LinuxPlayback::play(outputDevice(), interleaved, buffer.sampleRate, 2, 1.0f);
}

std::unique_ptr<AudioPlayback> LinuxAudioSession::playFile(const QString& path, float volume) {
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return nullptr;
    std::vector<float> samples;
    // The whole file is decoded into memory before playback starts.
    if (info.channels > 0 && info.frames > 0) {
        samples.resize(std::size_t(info.frames) * std::size_t(info.channels));
        const sf_count_t read = sf_readf_float(file, samples.data(), info.frames);
        // A short read shrinks the buffer to the frames actually read.
        samples.resize(std::size_t(std::max<sf_count_t>(read, 0)) * std::size_t(info.channels));
    }
    sf_close(file);
    // A rate or channel count that is not positive makes play return null.
    return LinuxPlayback::play(outputDevice(), samples, info.samplerate, info.channels, volume);
}

std::unique_ptr<AudioRecording> LinuxAudioSession::createRecording(const QString& path, AudioFormat format) {
    return CafRecording::create(path, format);
}

std::unique_ptr<MoviePlayer> LinuxAudioSession::makeMoviePlayer() {
    // The function holds a QPointer, so once the session is gone it yields Qt's default output
    // instead.
    return std::make_unique<QtMoviePlayer>([session = QPointer<const LinuxAudioSession>(this)] {
        return session ? session->outputDevice() : QMediaDevices::defaultAudioOutput();
    });
}

} // namespace velk
