#pragma once

#include "TestProcess.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <memory>
#include <optional>

namespace velk::test {

class DBusTestBus;

// A sound server speaking the PulseAudio protocol for one test (or a bench): PulseAudio itself, or
// PipeWire with WirePlumber and its PulseAudio server, with its runtime, configuration and state in
// a temporary directory of its own, no display and no bus but a private one. It has a null sink as
// the default output and, as the default input, a source fed from that sink's monitor (Qt lists no
// monitor among its inputs) or a 440 Hz sine that plays in real time into a sink of its own, reached
// through a private socket. While it lives, PULSE_SERVER points this process at it; make it before
// the first use of Qt Multimedia.
class PulseAudioTestServer {
public:
    static constexpr const char* sinkName = "velk_null";
    static constexpr const char* sourceName = "velk_loopback";
    // A 440 Hz sine at 44.1 kHz, one channel.
    static constexpr const char* sineSourceName = "velk_sine";
    // The sink the sine plays into; `sineSourceName` hears its monitor.
    static constexpr const char* toneSinkName = "velk_tone";
    enum class Input { sinkMonitor, sine };
    enum class Kind { pulseAudio, pipeWire };

    // The server VELK_SOUND_SERVER names: "pipewire", else PulseAudio. CTest runs each program that
    // uses this server once for each.
    static Kind kindFromEnvironment();
    // "PulseAudio" or "PipeWire".
    static QString kindName(Kind kind);

    // The server of `kindFromEnvironment`.
    explicit PulseAudioTestServer(Input input = Input::sinkMonitor);
    PulseAudioTestServer(Kind kind, Input input = Input::sinkMonitor);
    ~PulseAudioTestServer();
    PulseAudioTestServer(const PulseAudioTestServer&) = delete;
    PulseAudioTestServer& operator=(const PulseAudioTestServer&) = delete;

    // The server runs with its sink and source the defaults.
    bool isValid() const { return m_valid; }
    Kind kind() const { return m_kind; }
    bool isPipeWire() const { return m_kind == Kind::pipeWire; }
    // "unix:" and the socket's path.
    QString address() const { return m_address; }

    // Where the servers differ, for the tests to state what each reports. The description of
    // `sinkName`: PulseAudio "Null Output", PipeWire "velk_null Audio/Sink sink".
    QString sinkDescription() const;
    // The gain of a one-channel sound played into the two-channel `sinkName` and heard through a
    // one-channel source: PulseAudio none, PipeWire 3 dB (it copies the channel up to both and sums
    // them back at -3 dB each).
    double monoMixGainDb() const;

    // Runs `pactl` against this server; its output, or none when it failed or took too long.
    std::optional<QByteArray> pactl(const QStringList& arguments);

    // Stops the server's process where it is (SIGSTOP): it answers nothing until `resume`.
    void pause();
    void resume();
    // Ends the server as a user stopping it would (PULSE_SERVER still names its socket).
    void stop();
    // Ends the server and starts it again on the same socket with its first sinks and sources
    // (what was loaded since is gone); false when it did not come back.
    bool restart();

private:
    // The pactl command lines that make the sinks, sources and defaults.
    QList<QStringList> setupCommands() const;
    bool writeConfiguration();
    bool start();
    bool startPulseAudio();
    bool startPipeWire();
    bool startDaemon(std::unique_ptr<TestProcess>& process, const QString& program,
                     const QStringList& arguments, const QString& socket);
    bool setUp();
    bool startTone();
    bool waitUntilReady();

    Kind m_kind;
    Input m_input;
    QTemporaryDir m_dir;
    std::unique_ptr<DBusTestBus> m_bus;
    // PipeWire and its session manager; the server speaking the protocol (pulseaudio or
    // pipewire-pulse); the sine's player.
    std::unique_ptr<TestProcess> m_pipeWire;
    std::unique_ptr<TestProcess> m_sessionManager;
    std::unique_ptr<TestProcess> m_server;
    std::unique_ptr<TestProcess> m_tone;
    QByteArray m_defaultSource;
    QString m_address;
    QString m_scriptPath;
    QProcessEnvironment m_environment;
    std::optional<QByteArray> m_previousServer;
    bool m_valid = false;
};

} // namespace velk::test
