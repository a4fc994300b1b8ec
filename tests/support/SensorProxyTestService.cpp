/*
 * Runs iio-sensor-proxy under a Python testbed on a private system bus, with the testbed's
 * temporary files kept in the test's folder. start launches the script with the requested sensors
 * and reads lines naming each sensor's device folder until "ready". It then waits for the proxy's
 * name to appear on the bus. The setters write raw values into those folders' attribute files.
 * stop ends the process and waits until the name is gone, so start can run again, and the
 * destructor leaves nothing on the bus.
 */
#include "SensorProxyTestService.h"

#include "Wait.h"

#include <QFile>

namespace velk::test {

namespace {

const QString proxyService = QStringLiteral("net.hadess.SensorProxy");

} // namespace

SensorProxyTestService::SensorProxyTestService(Sensors sensors)
    : m_sensors(sensors) {
    start();
}

SensorProxyTestService::SensorProxyTestService()
    : SensorProxyTestService(Sensors{}) {}

SensorProxyTestService::~SensorProxyTestService() {
    stop();
}

bool SensorProxyTestService::start() {
    // Any running proxy is ended first, so a second start restarts it.
    stop();
    if (!m_dir.isValid() || !m_bus.isValid())
        return false;
    QStringList arguments{QStringLiteral(VELK_SOURCE_DIR "/tests/support/sensor-testbed.py")};
    if (m_sensors.accelerometer)
        arguments << QStringLiteral("accelerometer");
    if (m_sensors.proximity)
        arguments << QStringLiteral("proximity");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_bus.address());
    // The testbed goes with the test's folder, whatever ends the proxy.
    environment.insert(QStringLiteral("TMPDIR"), m_dir.path());
    environment.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
    m_proxy = std::make_unique<TestProcess>(QStringLiteral("/usr/bin/python3"), arguments, environment);
    if (!m_proxy->waitForStarted())
        return false;
    // Cleared so that a failed start leaves no stale paths, and the setters then return false.
    m_accelerometer.clear();
    m_proximity.clear();
    // Each line before "ready" reads "<sensor> <folder>". section(' ', 1) keeps everything after
    // the first space, so "accelerometer /t/dev" gives "/t/dev". An empty line is treated as
    // failure.
    for (QByteArray line = m_proxy->readLine(answerWithinMs); line != "ready";
         line = m_proxy->readLine(answerWithinMs)) {
        if (line.isEmpty()) {
            qWarning("the sensor testbed did not start: %s", m_proxy->errors().constData());
            return false;
        }
        const QString text = QString::fromUtf8(line);
        const QString device = text.section(u' ', 1);
        if (text.startsWith(QLatin1String("accelerometer ")))
            m_accelerometer = device;
        else if (text.startsWith(QLatin1String("proximity ")))
            m_proximity = device;
    }
    TestProcess* proxy = m_proxy.get();
    // The wait ends early if the process exits; success also requires it to be still running
    // afterwards.
    m_started =
        waitUntil([&] { return !proxy->running() || m_bus.hasOwner(proxyService); }, answerWithinMs) &&
        proxy->running();
    if (!m_started)
        qWarning("iio-sensor-proxy did not appear: %s", proxy->errors().constData());
    return m_started;
}

void SensorProxyTestService::stop() {
    if (!m_proxy)
        return;
    m_proxy.reset();
    m_started = false;
    // Waits for the name to leave the bus so that the next start does not see the old owner; an
    // invalid bus ends the wait at once.
    waitUntil([&] { return !m_bus.isValid() || !m_bus.hasOwner(proxyService); }, answerWithinMs);
}

bool SensorProxyTestService::writeAttribute(const QString& device, const QString& attribute, int value) {
    // An empty folder, from a sensor that was not requested or not announced, gives false without
    // touching the disk.
    if (device.isEmpty())
        return false;
    QFile file(device + u'/' + attribute);
    // Written as decimal text with a newline, so 512 becomes "512\n".
    const QByteArray text = QByteArray::number(value) + '\n';
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

bool SensorProxyTestService::setAcceleration(int x, int y, int z) {
    // The && stops at the first failed write, leaving the later axes unchanged.
    return writeAttribute(m_accelerometer, QStringLiteral("in_accel_x_raw"), x) &&
           writeAttribute(m_accelerometer, QStringLiteral("in_accel_y_raw"), y) &&
           writeAttribute(m_accelerometer, QStringLiteral("in_accel_z_raw"), z);
}

bool SensorProxyTestService::setProximity(int raw) {
    return writeAttribute(m_proximity, QStringLiteral("in_proximity_raw"), raw);
}

} // namespace velk::test
