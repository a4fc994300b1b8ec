#pragma once

#include "TestProcess.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <memory>
#include <optional>

namespace velk::test {

// A PulseAudio server for one test (or a bench), with its runtime and state in a temporary
// directory of its own: a null sink as the default output and, as the default input, a source fed
// from that sink's monitor (Qt lists no monitor among its inputs) or a sine source that delivers
// in real time, reached through a private socket. While it lives, PULSE_SERVER points this process
// at it; make it before the first use of Qt Multimedia.
class PulseAudioTestServer {
public:
    static constexpr const char* sinkName = "velk_null";
    static constexpr const char* sourceName = "velk_loopback";
    // A 440 Hz sine at 44.1 kHz.
    static constexpr const char* sineSourceName = "velk_sine";
    enum class Input { sinkMonitor, sine };

    explicit PulseAudioTestServer(Input input = Input::sinkMonitor);
    ~PulseAudioTestServer();
    PulseAudioTestServer(const PulseAudioTestServer&) = delete;
    PulseAudioTestServer& operator=(const PulseAudioTestServer&) = delete;

    // The server runs with its sink and source the defaults.
    bool isValid() const { return m_valid; }
    // "unix:" and the socket's path.
    QString address() const { return m_address; }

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
    bool start();
    bool waitUntilReady();

    QTemporaryDir m_dir;
    std::unique_ptr<TestProcess> m_server;
    QByteArray m_defaultSource;
    QString m_address;
    QString m_scriptPath;
    QProcessEnvironment m_environment;
    std::optional<QByteArray> m_previousServer;
    bool m_valid = false;
};

} // namespace velk::test
