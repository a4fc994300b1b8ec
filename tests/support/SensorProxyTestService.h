#pragma once

#include "DBusTestBus.h"

#include <QTemporaryDir>
#include <memory>

namespace velk::test {

// iio-sensor-proxy for one test: the real daemon on a private system bus, reading an
// accelerometer and a proximity sensor that umockdev simulates in sysfs (a testbed made with
// umockdev's GObject API, as the proxy's own tests make theirs; see sensor-testbed.py). A reading
// changes when the test writes the sensor's raw value; the proxy polls its sensors (about every
// 0.7 s) and announces what changed to its claimers. Everything ends with the object.
class SensorProxyTestService {
public:
    struct Sensors {
        bool accelerometer = true;
        bool proximity = true;
    };

    // The proxy answers within a second; the bound keeps a loaded machine from failing a test.
    static constexpr int answerWithinMs = 20'000;

    explicit SensorProxyTestService(Sensors sensors);
    SensorProxyTestService();
    ~SensorProxyTestService();

    // The bus runs and the proxy owns its name on it.
    bool isValid() const { return m_started; }
    DBusTestBus& bus() { return m_bus; }
    // A connection of its own, for the code under test.
    QDBusConnection connection() { return m_bus.connection(); }

    // Gravity as the accelerometer reads it, in raw units (256 is 1 g along the axis): (0, -256, 0)
    // is a phone held upright, (256, 0, 0) one turned with its left edge up.
    bool setAcceleration(int x, int y, int z);
    // The proximity sensor's raw reading; above 100 an object is near.
    bool setProximity(int raw);

    // Ends the proxy's process (its name leaves the bus); `start` runs a new one on new sensors.
    void stop();
    bool start();

private:
    bool writeAttribute(const QString& device, const QString& attribute, int value);

    Sensors m_sensors;
    QTemporaryDir m_dir;
    DBusTestBus m_bus{DBusTestBus::Kind::system};
    std::unique_ptr<TestProcess> m_proxy;
    QString m_accelerometer;
    QString m_proximity;
    bool m_started = false;
};

} // namespace velk::test
