#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velk {

class MoviePlayer;

// What the app's own audio is for; it decides which devices the app's streams use.
enum class AudioCategory { ambient, playback, playAndRecord };

// Where the app's output goes when the app forces it: nowhere in particular, or the loudspeaker.
enum class AudioPortOverride { none, speaker };

// Which way a microphone of the phone faces.
enum class MicOrientation { top, bottom, front, back, left, right };

// The system's name of an orientation ("Bottom", "Front", "Back", ...).
QString orientationName(MicOrientation orientation);

// One microphone of an input port.
struct AudioDataSource {
    QString id;
    QString name;
    std::optional<MicOrientation> orientation;
};

// One input the system offers.
struct AudioInput {
    QString id;
    QString name;
    // The phone's own built-in microphone, the one whose data sources face different ways.
    bool builtInMic = false;
    QList<AudioDataSource> dataSources;
};

// One output of the current route: its name and its type ("Speaker", "Headphones", "HDMI", ...).
struct AudioOutput {
    QString name;
    QString type;
};

// The earpiece: an output the system types as the receiver (an earpiece or handset), never a
// loudspeaker standing in for it.
bool isEarpiece(const AudioOutput& output);

// The format of an input; a sample rate of 0 means there is no usable input.
struct AudioFormat {
    double sampleRate = 0;
    int channels = 0;
};

// One captured buffer: `frames` frames of `channels` interleaved 32-bit float samples. `data` is
// null when the buffer holds no float samples.
struct AudioBuffer {
    const float* data = nullptr;
    qsizetype frames = 0;
    int channels = 0;
};

// Two channels of 32-bit float samples at one rate, not interleaved.
struct StereoBuffer {
    int sampleRate = 44'100;
    std::vector<float> left;
    std::vector<float> right;

    qsizetype frames() const { return qsizetype(left.size()); }
};

// A capture engine on the session's current input. The tap's handler is called on the engine's own
// thread (on a fake, on the thread that pushes) for every buffer, and so is the end handler; `stop`
// and `removeTap` return only once no handler runs any more.
class AudioCapture {
public:
    using Handler = std::function<void(const AudioBuffer&)>;
    // Why capture ended by itself, before `stop`: the sound server went away, or gave nothing for
    // longer than a capture allows; the input was removed, suspended or taken from the app.
    enum class End { serverStopped, serverNotAnswering, inputLost };
    using EndHandler = std::function<void(End)>;

    virtual ~AudioCapture() = default;

    // The input's own format.
    virtual AudioFormat inputFormat() const = 0;
    // Asks for buffers of `bufferFrames` frames in the input format.
    virtual void installTap(int bufferFrames, Handler handler) = 0;
    // Called at most once, when capture ends by itself; after it no more buffers come.
    virtual void setEndHandler(EndHandler handler) = 0;
    // Removes the tap's handler and the end handler.
    virtual void removeTap() = 0;
    // Starts capture; on failure, the error's description.
    virtual std::optional<QString> start() = 0;
    virtual void stop() = 0;
};

// A sound file being written: a CAF file of 32-bit float samples in the format it was made with,
// closed when destroyed. Written from one thread at a time (a capture engine's own thread, say).
class AudioRecording {
public:
    virtual ~AudioRecording() = default;

    // Appends the buffer's frames; false when they could not all be written.
    virtual bool append(const AudioBuffer& buffer) = 0;
};

// Something the session plays (a tone, a file) until it is stopped or destroyed. It goes on
// running, silent, after its sound has played out.
class AudioPlayback {
public:
    virtual ~AudioPlayback() = default;
    virtual void stop() = 0;
};

// The app's shared audio session: its category, its inputs and outputs, the microphone permission,
// and the engines that capture and play. The category and the port override choose the devices of
// the app's own streams only; the system's defaults, ports and volumes are never changed. Everything
// is called on the main thread.
class AudioSession : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Each false on failure; callers ignore it. The loudspeaker override (or play-and-record with
    // the default-to-speaker option) sends the app's sound to the loudspeaker until the category
    // changes; only the playback category follows the output chosen in the route picker.
    virtual bool setCategory(AudioCategory category, bool defaultToSpeaker = false) = 0;
    virtual bool setActive(bool active) = 0;
    virtual bool overrideOutputPort(AudioPortOverride port) = 0;

    // Whether the system has told its inputs and outputs: until then (a sound server not reached
    // yet, or being reached again) none of them is known, and none is absent.
    virtual bool devicesKnown() const = 0;

    // The inputs the system offers; none when it gives no list.
    virtual std::optional<QList<AudioInput>> availableInputs() const = 0;
    virtual bool setPreferredInput(const QString& inputId) = 0;
    virtual bool setPreferredDataSource(const QString& inputId, const QString& dataSourceId) = 0;

    // The outputs of the current route, in the system's order; read at the moment of the call.
    // The play-and-record category without the loudspeaker uses the earpiece where there is one.
    virtual QList<AudioOutput> currentOutputs() const = 0;
    // Every output the system has, in its order; none while the devices are not known.
    virtual QList<AudioOutput> availableOutputs() const = 0;

    // Whether the system grants microphone access; answered once, on the main thread.
    virtual QCoro::Task<bool> requestRecordPermission() = 0;

    // A new capture engine on the current input.
    virtual std::unique_ptr<AudioCapture> makeCapture() = 0;
    // Plays `buffer` once on a new engine; null when the engine does not start.
    virtual std::unique_ptr<AudioPlayback> playTone(const StereoBuffer& buffer) = 0;
    // Plays the audio file at `path` at `volume` (0 to 1); null when it cannot be opened or played.
    virtual std::unique_ptr<AudioPlayback> playFile(const QString& path, float volume) = 0;
    // Replaces whatever is at `path` with a new, empty recording in `format`; null when it cannot
    // be made.
    virtual std::unique_ptr<AudioRecording> createRecording(const QString& path, AudioFormat format) = 0;
    // A movie player whose sound goes to the output the app's own sound uses at each start of a
    // movie (its category, the override and the output chosen in the app).
    virtual std::unique_ptr<MoviePlayer> makeMoviePlayer() = 0;

signals:
    // The inputs or outputs changed, or whether they are known.
    void devicesChanged();
};

} // namespace velk
