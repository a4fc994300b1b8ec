/*
 * Runs a private sound server for tests. The constructor builds a temporary directory tree and a
 * scrubbed environment, writes either PipeWire and WirePlumber configuration files or a PulseAudio
 * startup script, then starts the daemons and waits until `pactl info` reports the expected
 * defaults. Both kinds use the same pactl command lines from setupCommands. PulseAudio runs them
 * as its script before it opens its socket, and for PipeWire setUp sends them through pactl once
 * pipewire-pulse is up. The processes are held in unique_ptrs, so stop ends them by resetting
 * them, and restart reuses the files already written. PULSE_SERVER in this process changes only
 * after a successful start, and the destructor puts it back.
 */
#include "PulseAudioTestServer.h"

#include "DBusTestBus.h"
#include "Wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <csignal>

namespace velk::test {

namespace {

// The bound for each wait: a daemon's socket appearing, a default being accepted, readiness, and a
// single pactl run.
constexpr int readyWithinMs = 20'000;

// True only when the file opened and the whole content went in; a failed open or a short write
// gives false.
bool writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// PipeWire with only what a null sink needs: no device monitors, no realtime or portal modules,
// and the dummy driver clocking the graph.
const QByteArray pipeWireConfiguration = R"(context.properties = {
    core.daemon = true
    core.name = pipewire-0
    link.max-buffers = 16
    default.clock.min-quantum = 16
}
context.spa-libs = {
    audio.convert.* = audioconvert/libspa-audioconvert
    support.* = support/libspa-support
}
context.modules = [
    { name = libpipewire-module-protocol-native }
    { name = libpipewire-module-profiler }
    { name = libpipewire-module-metadata }
    { name = libpipewire-module-spa-device-factory }
    { name = libpipewire-module-spa-node-factory }
    { name = libpipewire-module-client-node }
    { name = libpipewire-module-client-device }
    { name = libpipewire-module-access }
    { name = libpipewire-module-adapter }
    { name = libpipewire-module-link-factory }
    { name = libpipewire-module-session-manager }
]
context.objects = [
    { factory = spa-node-factory
      args = { factory.name = support.node.driver node.name = Dummy-Driver
               node.group = pipewire.dummy priority.driver = 20000 } }
    { factory = spa-node-factory
      args = { factory.name = support.node.driver node.name = Freewheel-Driver
               node.group = pipewire.freewheel priority.driver = 19000 node.freewheel = true } }
]
)";

// PipeWire's PulseAudio server as it ships (with its dummy sink for when no other is there), on
// the given socket.
QByteArray pipeWirePulseConfiguration(const QString& socket) {
    // The socket path is spliced between two raw strings so that it lands inside the quoted
    // server.address; encodeName gives it in the file system's encoding.
    return R"(context.spa-libs = {
    audio.convert.* = audioconvert/libspa-audioconvert
    support.* = support/libspa-support
}
context.modules = [
    { name = libpipewire-module-protocol-native }
    { name = libpipewire-module-client-node }
    { name = libpipewire-module-adapter }
    { name = libpipewire-module-metadata }
    { name = libpipewire-module-protocol-pulse args = { } }
]
pulse.cmd = [
    { cmd = "load-module" args = "module-always-sink" flags = [ ] }
]
pulse.properties = {
    server.address = [ "unix:)" +
           QFile::encodeName(socket) + R"(" ]
}
)";
}

// WirePlumber with its stock scripts for defaults, access and linking, and no device monitors
// (alsa, bluez, v4l2, libcamera: the machine's devices stay the machine's). Nothing is stored
// between runs.
const QByteArray wirePlumberConfiguration = R"(context.properties = {
    log.level = 2
    wireplumber.script-engine = lua-scripting
}
context.spa-libs = {
    audio.convert.* = audioconvert/libspa-audioconvert
    support.* = support/libspa-support
}
context.modules = [
    { name = libpipewire-module-protocol-native }
    { name = libpipewire-module-client-node }
    { name = libpipewire-module-client-device }
    { name = libpipewire-module-adapter }
    { name = libpipewire-module-metadata }
    { name = libpipewire-module-session-manager }
]
wireplumber.components = [
    { name = libwireplumber-module-lua-scripting, type = module }
    { name = main.lua, type = config/lua }
]
)";

// Lua for the main.lua component. module() and script() collect entries into the global
// `components` table keyed by name, so a second call with the same name replaces the first.
// default-nodes stores nothing, and restore-stream restores neither properties nor targets, so
// each run starts from the configured defaults.
const QByteArray wirePlumberMain = R"(components = {}
function module(name, args)
  components[name] = { "libwireplumber-module-" .. name, type = "module", args = args }
end
function script(name, args)
  components[name] = { name, type = "script/lua", args = args }
end
local policy = { ["move"] = true, ["follow"] = true }
module("metadata")
module("default-nodes", { ["use-persistent-storage"] = false })
module("si-node")
module("si-audio-adapter")
module("si-standard-link")
module("si-audio-endpoint")
module("default-nodes-api")
module("mixer-api")
script("access/access-default.lua", { rules = {} })
script("create-item.lua", policy)
script("policy-node.lua", policy)
script("restore-stream.lua", { properties = { ["restore-props"] = false, ["restore-target"] = false },
                               rules = {} })
)";

// Where Debian keeps WirePlumber's scripts (the program's own, not the machine's settings).
const QString wirePlumberScripts = QStringLiteral("/usr/share/wireplumber");

} // namespace

// Any value other than exactly "pipewire", an unset variable included, picks PulseAudio.
PulseAudioTestServer::Kind PulseAudioTestServer::kindFromEnvironment() {
    return qgetenv("VELK_SOUND_SERVER") == "pipewire" ? Kind::pipeWire : Kind::pulseAudio;
}

QString PulseAudioTestServer::kindName(Kind kind) {
    return kind == Kind::pipeWire ? QStringLiteral("PipeWire") : QStringLiteral("PulseAudio");
}

QString PulseAudioTestServer::sinkDescription() const {
    return isPipeWire() ? QStringLiteral("velk_null Audio/Sink sink") : QStringLiteral("Null Output");
}

// PipeWire: 20 · log10(√2) = 20 · 0.1505 ≈ 3.01 dB. PulseAudio: 0.
double PulseAudioTestServer::monoMixGainDb() const {
    return isPipeWire() ? 20 * std::log10(std::sqrt(2.0)) : 0;
}

PulseAudioTestServer::PulseAudioTestServer(Input input)
    : PulseAudioTestServer(kindFromEnvironment(), input) {}

PulseAudioTestServer::PulseAudioTestServer(Kind kind, Input input)
    : m_kind(kind)
    , m_input(input)
    , m_defaultSource(input == Input::sine ? sineSourceName : sourceName) {
    // Without a temporary directory nothing is started and m_valid stays false.
    if (!m_dir.isValid())
        return;
    const QString root = m_dir.path();
    // mkpath makes intermediate folders too, so "config/pipewire" also creates "config".
    for (const char* sub : {"runtime", "state", "home", "config/pipewire", "config/wireplumber"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    // For example "unix:<temp>/runtime/native". The "unix:" prefix is five characters, which is
    // why later code takes mid(5) to get the bare socket path.
    m_address = QStringLiteral("unix:") + m_dir.filePath(QStringLiteral("runtime/native"));

    // Starts from this process's environment so PATH and the other settings still reach the
    // children.
    m_environment = QProcessEnvironment::systemEnvironment();
    // No session bus and no display: with a display the bus library starts one through X11 and
    // servers running side by side share it, then fight over their well-known name.
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS", "DISPLAY",
                             "WAYLAND_DISPLAY", "XAUTHORITY", "PIPEWIRE_REMOTE", "PIPEWIRE_CORE"})
        m_environment.remove(QString::fromLatin1(name));
    const auto dir = [&](const char* sub) { return m_dir.filePath(QString::fromLatin1(sub)); };
    // Home, state and runtime paths all lie in the temporary directory, so neither server reads or
    // writes the user's own files.
    m_environment.insert(QStringLiteral("HOME"), dir("home"));
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir("home"));
    m_environment.insert(QStringLiteral("XDG_STATE_HOME"), dir("state"));
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir("runtime"));
    m_environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), dir("runtime"));
    m_environment.insert(QStringLiteral("PULSE_STATE_PATH"), dir("state"));
    // With PULSE_SERVER in the child environment, pactl and the tone player reach this server;
    // startDaemon takes it out again for the daemons themselves.
    m_environment.insert(QStringLiteral("PULSE_SERVER"), m_address);
    if (m_kind == Kind::pipeWire) {
        // Its own bus as session and system bus, so nothing it asks there reaches the machine's.
        m_bus = std::make_unique<DBusTestBus>();
        // If the private bus failed, return before writing any configuration, leaving the server
        // invalid.
        if (!m_bus->isValid())
            return;
        m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus->address());
        m_environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_bus->address());
        m_environment.insert(QStringLiteral("PIPEWIRE_RUNTIME_DIR"), dir("runtime"));
        m_environment.insert(QStringLiteral("PIPEWIRE_CONFIG_DIR"), dir("config/pipewire"));
        m_environment.insert(QStringLiteral("WIREPLUMBER_CONFIG_DIR"), dir("config/wireplumber"));
        // The configuration directories point at the files written below, while the Lua scripts
        // come from the installed folder.
        m_environment.insert(QStringLiteral("WIREPLUMBER_DATA_DIR"), wirePlumberScripts);
    }
    // This process's own PULSE_SERVER is changed only after a successful start. On failure m_valid
    // stays false, so the destructor leaves the variable alone.
    if (!writeConfiguration() || !start())
        return;
    // The earlier value is kept for the destructor. An unset variable stays nullopt, and the
    // destructor unsets it again.
    if (qEnvironmentVariableIsSet("PULSE_SERVER"))
        m_previousServer = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", m_address.toUtf8());
    m_valid = true;
}

PulseAudioTestServer::~PulseAudioTestServer() {
    // m_valid is true exactly when the constructor replaced PULSE_SERVER, so only then is it
    // restored.
    if (m_valid) {
        if (m_previousServer)
            qputenv("PULSE_SERVER", *m_previousServer);
        else
            qunsetenv("PULSE_SERVER");
    }
    stop();
    // The bus is released after the processes that were given its address.
    m_bus.reset();
}

// With the sink-monitor input: a null sink velk_null at 48 kHz, a remap source velk_loopback over
// its monitor, then both defaults. With the sine input, a mono 44.1 kHz velk_tone sink is added,
// and a mono remap source velk_sine over its monitor replaces the loopback.
QList<QStringList> PulseAudioTestServer::setupCommands() const {
    const auto load = [](const char* module, QStringList arguments) {
        return QStringList{QStringLiteral("load-module"), QString::fromLatin1(module)} + arguments;
    };
    const QString sink = QString::fromLatin1(sinkName);
    QList<QStringList> commands{
        load("module-null-sink", {QStringLiteral("sink_name=") + sink, QStringLiteral("rate=48000")})};
    if (m_input == Input::sine) {
        const QString tone = QString::fromLatin1(toneSinkName);
        commands << load("module-null-sink", {QStringLiteral("sink_name=") + tone,
                                              QStringLiteral("rate=44100"), QStringLiteral("channels=1")})
                 << load("module-remap-source",
                         {QStringLiteral("master=") + tone + QStringLiteral(".monitor"),
                          QStringLiteral("source_name=") + QString::fromLatin1(sineSourceName),
                          QStringLiteral("channels=1"), QStringLiteral("channel_map=mono"),
                          QStringLiteral("master_channel_map=mono")});
    } else {
        commands << load("module-remap-source",
                         {QStringLiteral("master=") + sink + QStringLiteral(".monitor"),
                          QStringLiteral("source_name=") + QString::fromLatin1(sourceName)});
    }
    // The defaults come last because they name the sink and source that the commands above create.
    commands << QStringList{QStringLiteral("set-default-sink"), sink}
             << QStringList{QStringLiteral("set-default-source"), QString::fromLatin1(m_defaultSource)};
    return commands;
}

// For PipeWire, four files go into the configuration folders that the environment names. For
// PulseAudio, the setup commands become lines of server.pa, since its script takes the same words
// that pactl does.
bool PulseAudioTestServer::writeConfiguration() {
    if (m_kind == Kind::pipeWire) {
        // mid(5) drops "unix:", leaving the socket's file path.
        const QString socket = m_address.mid(5);
        return writeFile(m_dir.filePath(QStringLiteral("config/pipewire/pipewire.conf")),
                         pipeWireConfiguration) &&
               writeFile(m_dir.filePath(QStringLiteral("config/pipewire/pipewire-pulse.conf")),
                         pipeWirePulseConfiguration(socket)) &&
               writeFile(m_dir.filePath(QStringLiteral("config/wireplumber/wireplumber.conf")),
                         wirePlumberConfiguration) &&
               writeFile(m_dir.filePath(QStringLiteral("config/wireplumber/main.lua")), wirePlumberMain);
    }
    // The socket comes last, so the server answers only once its defaults are set.
    QByteArray script;
    // One line per command, with its words joined by spaces, for example "set-default-sink
    // velk_null".
    for (const QStringList& command : setupCommands())
        script += command.join(u' ').toUtf8() + '\n';
    // auth-anonymous=1 lets clients connect without a cookie.
    script += "load-module module-native-protocol-unix auth-anonymous=1 socket=" +
              QFile::encodeName(m_address.mid(5)) + '\n';
    m_scriptPath = m_dir.filePath(QStringLiteral("server.pa"));
    return writeFile(m_scriptPath, script);
}

bool PulseAudioTestServer::start() {
    // The && chain short-circuits: the tone starts only after the daemons did, and readiness is
    // awaited only when both steps succeeded.
    const bool started = (m_kind == Kind::pipeWire ? startPipeWire() : startPulseAudio()) &&
                         (m_input != Input::sine || startTone()) && waitUntilReady();
    if (!started) {
        // On failure, the captured errors of every process that was created are logged before all
        // of them are stopped.
        for (TestProcess* process :
             {m_pipeWire.get(), m_sessionManager.get(), m_server.get(), m_tone.get()}) {
            if (process)
                qWarning("%s", process->errors().constData());
        }
        qWarning("the %s test server did not start", qPrintable(kindName(m_kind)));
        stop();
    }
    return started;
}

bool PulseAudioTestServer::startDaemon(std::unique_ptr<TestProcess>& process, const QString& program,
                                       const QStringList& arguments, const QString& socket) {
    // Each daemon gets a copy of the child environment without PULSE_SERVER.
    QProcessEnvironment environment = m_environment;
    environment.remove(QStringLiteral("PULSE_SERVER"));
    process = std::make_unique<TestProcess>(program, arguments, environment,
                                            m_dir.filePath(program + QStringLiteral(".log")));
    if (!process->waitForStarted())
        return false;
    // An empty socket means that a started process is enough. Otherwise the wait ends when the
    // socket file exists or the process exits, and the call succeeds only if the process is still
    // running.
    return socket.isEmpty() ||
           (waitUntil([&] { return !process->running() || QFileInfo::exists(socket); }, readyWithinMs) &&
            process->running());
}

bool PulseAudioTestServer::startPulseAudio() {
    // As root it warns that it is meant for a user session, and runs.
    return startDaemon(m_server, QStringLiteral("pulseaudio"),
                       {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                        QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disable-shm=yes"),
                        QStringLiteral("--use-pid-file=no"), QStringLiteral("--log-target=stderr"),
                        QStringLiteral("-F"), m_scriptPath},
                       m_address.mid(5));
}

bool PulseAudioTestServer::startPipeWire() {
    // The daemons start one after another: pipewire is awaited until its runtime/pipewire-0 socket
    // exists, WirePlumber has no socket to wait for, and pipewire-pulse is awaited on the protocol
    // socket. Only then are the modules loaded through pactl.
    return startDaemon(m_pipeWire, QStringLiteral("pipewire"), {},
                       m_dir.filePath(QStringLiteral("runtime/pipewire-0"))) &&
           startDaemon(m_sessionManager, QStringLiteral("wireplumber"), {}, {}) &&
           startDaemon(m_server, QStringLiteral("pipewire-pulse"), {}, m_address.mid(5)) && setUp();
}

bool PulseAudioTestServer::setUp() {
    // Stops at the first command that fails, logs it and returns false.
    for (const QStringList& command : setupCommands()) {
        // A new sink or source reaches PipeWire's server a little after its module loaded: a
        // default that names it is refused until then.
        const bool retry = command.constFirst().startsWith(QStringLiteral("set-default-"));
        // Only set-default commands are retried, with a fresh pactl run on each try, until one
        // succeeds or readyWithinMs passes; module loads get a single try.
        if (!(retry ? waitUntil([&] { return bool(pactl(command)); }, readyWithinMs)
                    : bool(pactl(command)))) {
            qWarning("pactl %s failed", qPrintable(command.join(u' ')));
            return false;
        }
    }
    return true;
}

bool PulseAudioTestServer::startTone() {
    // A live source: the sine plays in real time, as a microphone hears. Its short buffer keeps
    // the sink, and so the monitor, in short blocks from the start, as a sound card's are (an idle
    // null sink of PulseAudio's sleeps up to 2 s).
    m_tone = std::make_unique<TestProcess>(
        QStringLiteral("gst-launch-1.0"),
        QStringList{QStringLiteral("-q"), QStringLiteral("audiotestsrc"), QStringLiteral("is-live=true"),
                    QStringLiteral("wave=sine"), QStringLiteral("freq=440"), QStringLiteral("volume=0.5"),
                    QStringLiteral("!"), QStringLiteral("audio/x-raw,format=F32LE,rate=44100,channels=1"),
                    QStringLiteral("!"), QStringLiteral("pulsesink"), QStringLiteral("buffer-time=100000"),
                    QStringLiteral("latency-time=20000"),
                    QStringLiteral("device=") + QString::fromLatin1(toneSinkName)},
        m_environment, m_dir.filePath(QStringLiteral("tone.log")));
    // This only confirms that the process started; waitUntilReady checks that it connected by
    // looking for a sink input.
    return m_tone->waitForStarted();
}

void PulseAudioTestServer::pause() {
    // Only the protocol server is signalled; for PipeWire, pipewire and WirePlumber keep running.
    // A process id of 0 means no running process, so nothing is sent.
    if (m_server && m_server->processId() > 0)
        ::kill(pid_t(m_server->processId()), SIGSTOP);
}

void PulseAudioTestServer::resume() {
    if (m_server && m_server->processId() > 0)
        ::kill(pid_t(m_server->processId()), SIGCONT);
}

void PulseAudioTestServer::stop() {
    // The processes end in this order: the tone player, then the protocol server, then the session
    // manager, then pipewire. Null pointers reset to nothing, so stop also works when nothing
    // runs.
    m_tone.reset();
    m_server.reset();
    m_sessionManager.reset();
    m_pipeWire.reset();
    // A server that was killed leaves its socket behind.
    QFile::remove(m_address.mid(5));
}

bool PulseAudioTestServer::restart() {
    // start does not rewrite the configuration or the script, so the server comes back with the
    // sinks and sources written in the constructor.
    stop();
    return start();
}

std::optional<QByteArray> PulseAudioTestServer::pactl(const QStringList& arguments) {
    QProcess process;
    // Each call runs a new pactl with the child environment and an explicit --server. A crash, a
    // nonzero exit or no finish within readyWithinMs gives nullopt, and only standard output is
    // returned.
    process.setProcessEnvironment(m_environment);
    process.start(QStringLiteral("pactl"), QStringList{QStringLiteral("--server=") + m_address} + arguments);
    if (!process.waitForFinished(readyWithinMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

bool PulseAudioTestServer::waitUntilReady() {
    // PipeWire's session manager sets the defaults a little after it was asked to; the sine's
    // player connects on its own time.
    const QByteArray sink = QByteArrayLiteral("Default Sink: ") + sinkName + '\n';
    // For example "Default Source: velk_loopback\n"; the trailing newline keeps a longer name that
    // merely starts with this one from matching.
    const QByteArray source = "Default Source: " + m_defaultSource + '\n';
    return waitUntil(
               [&] {
                   // A dead process ends the wait at once by returning true; the checks after
                   // waitUntil then turn that into failure.
                   if (!m_server->running() || (m_tone && !m_tone->running()))
                       return true;
                   const std::optional<QByteArray> info = pactl({QStringLiteral("info")});
                   if (!info || !info->contains(sink) || !info->contains(source))
                       return false;
                   // With the tone, at least one sink input must be listed, meaning the player has
                   // connected.
                   return !m_tone || !pactl({QStringLiteral("list"), QStringLiteral("short"),
                                             QStringLiteral("sink-inputs")})
                                          .value_or(QByteArray())
                                          .isEmpty();
               },
               readyWithinMs) &&
           m_server->running() && (!m_tone || m_tone->running());
}

} // namespace velk::test
