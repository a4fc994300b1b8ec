#pragma once

#include "platform/DeviceSensors.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QStringList>
#include <QVariantMap>

namespace velk {

// Proximity and orientation from iio-sensor-proxy on the bus handed in. Monitoring claims the
// sensor (ClaimProximity, ClaimAccelerometer) and reads its properties; the proxy then announces
// changes to us with PropertiesChanged until the matching release. No proxy on the bus, or no
// answer in time, means no proximity sensor and no orientation. A proxy that leaves the bus makes
// both unknown; when it comes back it is claimed again. The proxy is never started by us: it runs
// where the machine has sensors. A property of another type than the proxy's counts as missing.
class LinuxDeviceSensors final : public DeviceSensors {
    Q_OBJECT

public:
    static constexpr int defaultReplyTimeoutMs = 1500;

    explicit LinuxDeviceSensors(QDBusConnection bus = QDBusConnection::systemBus(),
                                int replyTimeoutMs = defaultReplyTimeoutMs, QObject* parent = nullptr);
    // Releases what is still claimed.
    ~LinuxDeviceSensors() override;

    SensorPresence proximityPresence() const override { return m_proximityPresence; }
    void setProximityMonitoringEnabled(bool enabled) override;
    bool proximityState() const override { return m_near; }

    SensorPresence orientationPresence() const override { return m_orientationPresence; }
    void beginOrientationNotifications() override;
    void endOrientationNotifications() override;
    DeviceOrientation orientation() const override { return m_orientation; }

    // The proxy's orientation names ("normal", "left-up", ...) as the phone numbers them.
    static DeviceOrientation orientationFromName(const QString& name);

private slots:
    void onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                             const QStringList& invalidated);

private:
    void watchChanges();
    void send(const QString& method);
    void readProperties();
    // `complete` for a full read: a presence it does not state is absent.
    void apply(const QVariantMap& properties, bool complete);
    void proxyArrived();
    void proxyLeft();
    void setProximityPresence(SensorPresence presence);
    void setOrientationPresence(SensorPresence presence);
    void setNear(bool near);
    void setOrientation(DeviceOrientation orientation);

    QDBusConnection m_bus;
    QDBusServiceWatcher m_proxyWatcher;
    int m_replyTimeoutMs;
    bool m_watching = false;
    bool m_proximityEnabled = false;
    bool m_orientationBegun = false;
    SensorPresence m_proximityPresence = SensorPresence::unknown;
    SensorPresence m_orientationPresence = SensorPresence::unknown;
    bool m_near = false;
    DeviceOrientation m_orientation = DeviceOrientation::unknown;
};

} // namespace velk
