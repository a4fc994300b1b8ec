#include "PulseAudioTestServer.h"

#include "Wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>

namespace velk::test {

namespace {

constexpr int readyWithinMs = 20'000;

} // namespace

PulseAudioTestServer::PulseAudioTestServer(Input input)
    : m_defaultSource(input == Input::sine ? sineSourceName : sourceName) {
    if (!m_dir.isValid())
        return;
    const QString root = m_dir.path();
    for (const char* sub : {"runtime", "state", "home"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    const QString socket = m_dir.filePath(QStringLiteral("runtime/native"));
    m_address = QStringLiteral("unix:") + socket;

    // The socket comes last, so the server answers only once its defaults are set.
    const QByteArray inputModule =
        input == Input::sine
            ? QByteArrayLiteral("load-module module-sine-source frequency=440 rate=44100 source_name=") +
                  sineSourceName
            : QByteArrayLiteral("load-module module-remap-source master=") + sinkName +
                  ".monitor source_name=" + sourceName;
    const QByteArray script = QByteArrayLiteral("load-module module-null-sink sink_name=") + sinkName +
                              " rate=48000\n" + inputModule + "\nset-default-sink " + sinkName +
                              "\nset-default-source " + m_defaultSource +
                              "\n"
                              "load-module module-native-protocol-unix auth-anonymous=1 socket=" +
                              QFile::encodeName(socket) + "\n";
    m_scriptPath = m_dir.filePath(QStringLiteral("server.pa"));
    QFile file(m_scriptPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size())
        return;
    file.close();

    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
    m_environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), m_dir.filePath(QStringLiteral("runtime")));
    m_environment.insert(QStringLiteral("PULSE_STATE_PATH"), m_dir.filePath(QStringLiteral("state")));
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("home")));
    // No session bus and no display: with a display the bus library starts one through X11 and
    // servers running side by side share it, then fight over their well-known name.
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"})
        m_environment.remove(QString::fromLatin1(name));
    if (!start())
        return;
    m_environment.insert(QStringLiteral("PULSE_SERVER"), m_address);
    if (qEnvironmentVariableIsSet("PULSE_SERVER"))
        m_previousServer = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", m_address.toUtf8());
    m_valid = true;
}

PulseAudioTestServer::~PulseAudioTestServer() {
    if (m_valid) {
        if (m_previousServer)
            qputenv("PULSE_SERVER", *m_previousServer);
        else
            qunsetenv("PULSE_SERVER");
    }
    m_server.reset();
}

bool PulseAudioTestServer::start() {
    QProcessEnvironment environment = m_environment;
    environment.remove(QStringLiteral("PULSE_SERVER"));
    // As root it warns that it is meant for a user session, and runs.
    m_server = std::make_unique<TestProcess>(
        QStringLiteral("pulseaudio"),
        QStringList{QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                    QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disable-shm=yes"),
                    QStringLiteral("--use-pid-file=no"), QStringLiteral("--log-target=stderr"),
                    QStringLiteral("-F"), m_scriptPath},
        environment, m_dir.filePath(QStringLiteral("server.log")));
    if (!m_server->waitForStarted() || !waitUntilReady()) {
        qWarning("pulseaudio did not start: %s", m_server->errors().constData());
        m_server.reset();
        return false;
    }
    return true;
}

void PulseAudioTestServer::pause() {
    if (m_server && m_server->processId() > 0)
        ::kill(pid_t(m_server->processId()), SIGSTOP);
}

void PulseAudioTestServer::resume() {
    if (m_server && m_server->processId() > 0)
        ::kill(pid_t(m_server->processId()), SIGCONT);
}

void PulseAudioTestServer::stop() {
    m_server.reset();
    // A server that was killed leaves its socket behind.
    QFile::remove(m_address.mid(5));
}

bool PulseAudioTestServer::restart() {
    stop();
    return start();
}

std::optional<QByteArray> PulseAudioTestServer::pactl(const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(m_environment);
    process.start(QStringLiteral("pactl"), QStringList{QStringLiteral("--server=") + m_address} + arguments);
    if (!process.waitForFinished(readyWithinMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

bool PulseAudioTestServer::waitUntilReady() {
    const QString socket = m_address.mid(5);
    if (!waitUntil([&] { return !m_server->running() || QFileInfo::exists(socket); }, readyWithinMs) ||
        !m_server->running())
        return false;
    const std::optional<QByteArray> source = pactl({QStringLiteral("get-default-source")});
    return source && source->trimmed() == m_defaultSource;
}

} // namespace velk::test
