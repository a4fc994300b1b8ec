/*
 * Tracks proximity and orientation from the sensor proxy over D-Bus. Turning either on subscribes
 * once to PropertiesChanged, claims the sensor with a call whose reply is not awaited, and reads
 * all properties asynchronously; both that full read and later change signals go through `apply`.
 * `apply` sets presence first and then the near flag and orientation, through setters that emit
 * only on a real change. Near and orientation are reported only while their monitoring is on and
 * the sensor is present, and losing presence resets them. The service watcher claims again when
 * the proxy registers and makes both presences unknown when it leaves.
 */
#include "platform/linux/sensors/LinuxDeviceSensors.h"

#include "platform/linux/common/DBusCall.h"
#include "platform/linux/common/DBusValue.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace velk {

namespace {

const QString proxyService = QStringLiteral("net.hadess.SensorProxy");
const QString proxyPath = QStringLiteral("/net/hadess/SensorProxy");
const QString proxyInterface = QStringLiteral("net.hadess.SensorProxy");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

} // namespace

LinuxDeviceSensors::LinuxDeviceSensors(QDBusConnection bus, int replyTimeoutMs, QObject* parent)
    : m_bus(std::move(bus))
    , m_proxyWatcher(proxyService, m_bus,
                     QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration)
    , m_replyTimeoutMs(replyTimeoutMs) {
    setParent(parent);
    connect(&m_proxyWatcher, &QDBusServiceWatcher::serviceRegistered, this,
            &LinuxDeviceSensors::proxyArrived);
    connect(&m_proxyWatcher, &QDBusServiceWatcher::serviceUnregistered, this, &LinuxDeviceSensors::proxyLeft);
}

LinuxDeviceSensors::~LinuxDeviceSensors() {
    // Releases are sent without waiting for a reply.
    if (m_proximityEnabled)
        send(QStringLiteral("ReleaseProximity"));
    if (m_orientationBegun)
        send(QStringLiteral("ReleaseAccelerometer"));
}

DeviceOrientation LinuxDeviceSensors::orientationFromName(const QString& name) {
    // Held upright with its right edge up, a phone lies in landscape left, and the other way round.
    if (name == QLatin1String("normal"))
        return DeviceOrientation::portrait;
    if (name == QLatin1String("bottom-up"))
        return DeviceOrientation::portraitUpsideDown;
    if (name == QLatin1String("right-up"))
        return DeviceOrientation::landscapeLeft;
    if (name == QLatin1String("left-up"))
        return DeviceOrientation::landscapeRight;
    // Any other name, an empty one included, gives unknown.
    return DeviceOrientation::unknown;
}

void LinuxDeviceSensors::setProximityMonitoringEnabled(bool enabled) {
    // Repeated calls do nothing, so each claim is matched by exactly one release.
    if (enabled == m_proximityEnabled)
        return;
    m_proximityEnabled = enabled;
    if (enabled) {
        // Subscribing before the claim and the read keeps a change that lands right after the read
        // from being missed.
        watchChanges();
        send(QStringLiteral("ClaimProximity"));
        readProperties();
    } else {
        send(QStringLiteral("ReleaseProximity"));
        m_near = false; // no notice: nobody listens once monitoring is off
    }
}

void LinuxDeviceSensors::beginOrientationNotifications() {
    if (m_orientationBegun)
        return;
    m_orientationBegun = true;
    watchChanges();
    send(QStringLiteral("ClaimAccelerometer"));
    readProperties();
}

void LinuxDeviceSensors::endOrientationNotifications() {
    if (!m_orientationBegun)
        return;
    m_orientationBegun = false;
    send(QStringLiteral("ReleaseAccelerometer"));
    // Reset directly, not through `setOrientation`, so no `orientationChanged` is emitted.
    m_orientation = DeviceOrientation::unknown;
}

void LinuxDeviceSensors::watchChanges() {
    // Subscribes at most once per object; changes keep arriving after a release, but `apply`
    // ignores values whose monitoring is off.
    if (m_watching || !m_bus.isConnected())
        return;
    // Set only when the subscription succeeded, so a failed one is tried again at the next claim.
    m_watching =
        m_bus.connect(proxyService, proxyPath, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                      SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
}

void LinuxDeviceSensors::send(const QString& method) {
    // The claim's reply tells nothing the properties do not; messages on one connection keep
    // their order, so the properties read next are those of the claimed sensor.
    m_bus.send(dbusMethodCall(proxyService, proxyPath, proxyInterface, method));
}

void LinuxDeviceSensors::readProperties() {
    // With no bus, both sensors become absent at once, even one that is not being monitored.
    if (!m_bus.isConnected()) {
        setProximityPresence(SensorPresence::absent);
        setOrientationPresence(SensorPresence::absent);
        return;
    }
    QDBusMessage getAll =
        dbusMethodCall(proxyService, proxyPath, propertiesInterface, QStringLiteral("GetAll"));
    // GetAll takes the interface name as its single argument.
    getAll << proxyInterface;
    // The watcher is a child of this object, so a reply that comes after destruction reaches
    // nothing.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(getAll, m_replyTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<QVariantMap> reply = *w;
        // Deleted later, not now, because its `finished` signal is still being delivered.
        w->deleteLater();
        if (reply.isValid()) {
            apply(reply.value(), true);
            return;
        }
        // No answer, an error or a timeout marks absent only the sensors being monitored.
        if (m_proximityEnabled)
            setProximityPresence(SensorPresence::absent);
        if (m_orientationBegun)
            setOrientationPresence(SensorPresence::absent);
    });
}

void LinuxDeviceSensors::onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                             const QStringList&) {
    // Changes on other interfaces of the same object are ignored.
    if (interface == proxyInterface)
        apply(changed, false);
}

void LinuxDeviceSensors::apply(const QVariantMap& properties, bool complete) {
    const auto presence = [&](const QString& name) -> std::optional<SensorPresence> {
        const std::optional<bool> has = dbusProperty<bool>(properties, name);
        // A partial update without `HasX` leaves presence as it is; a full read without it, or
        // with another type, makes it absent. For example, a GetAll reply lacking `HasProximity`
        // gives absent, while a change carrying only `ProximityNear` keeps presence unchanged.
        if (!has && !complete)
            return std::nullopt;
        return has.value_or(false) ? SensorPresence::present : SensorPresence::absent;
    };
    // Presence is applied before the values, so the checks below see the new presence.
    if (const std::optional<SensorPresence> proximity = presence(QStringLiteral("HasProximity")))
        setProximityPresence(*proximity);
    if (const std::optional<SensorPresence> accelerometer = presence(QStringLiteral("HasAccelerometer")))
        setOrientationPresence(*accelerometer);
    if (const std::optional<bool> near = dbusProperty<bool>(properties, QStringLiteral("ProximityNear")))
        setNear(m_proximityEnabled && m_proximityPresence == SensorPresence::present && *near);
    const std::optional<QString> name =
        dbusProperty<QString>(properties, QStringLiteral("AccelerometerOrientation"));
    if (name && m_orientationBegun && m_orientationPresence == SensorPresence::present)
        setOrientation(orientationFromName(*name));
}

// A proxy that comes (back) knows nothing of our claims.
void LinuxDeviceSensors::proxyArrived() {
    if (m_proximityEnabled)
        send(QStringLiteral("ClaimProximity"));
    if (m_orientationBegun)
        send(QStringLiteral("ClaimAccelerometer"));
    // A fresh read is made only when something is being monitored.
    if (m_proximityEnabled || m_orientationBegun)
        readProperties();
}

void LinuxDeviceSensors::proxyLeft() {
    // Going through the setters also clears near and orientation.
    setProximityPresence(SensorPresence::unknown);
    setOrientationPresence(SensorPresence::unknown);
}

void LinuxDeviceSensors::setProximityPresence(SensorPresence presence) {
    if (presence == m_proximityPresence)
        return;
    m_proximityPresence = presence;
    // Near is cleared first, so proximityStateChanged comes before proximityPresenceChanged.
    if (presence != SensorPresence::present)
        setNear(false);
    emit proximityPresenceChanged();
}

void LinuxDeviceSensors::setOrientationPresence(SensorPresence presence) {
    if (presence == m_orientationPresence)
        return;
    m_orientationPresence = presence;
    if (presence != SensorPresence::present)
        setOrientation(DeviceOrientation::unknown);
    emit orientationPresenceChanged();
}

void LinuxDeviceSensors::setNear(bool near) {
    if (near == m_near)
        return;
    m_near = near;
    emit proximityStateChanged();
}

void LinuxDeviceSensors::setOrientation(DeviceOrientation orientation) {
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    emit orientationChanged();
}

} // namespace velk
