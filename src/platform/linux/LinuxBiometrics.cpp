#include "LinuxBiometrics.h"

#include "DBusCall.h"
#include "FprintdReply.h"

namespace velk {

namespace {

QDBusMessage activatableNamesCall() {
    const QString bus = QStringLiteral("org.freedesktop.DBus");
    return dbusMethodCall(bus, QStringLiteral("/org/freedesktop/DBus"), bus,
                          QStringLiteral("ListActivatableNames"));
}

// fprintd is started on demand by the system bus.
QDBusMessage devicesCall() {
    return dbusMethodCall(fprintd::service, fprintd::managerPath, fprintd::managerInterface,
                          QStringLiteral("GetDevices"), true);
}

QDBusMessage enrolledFingersCall(const QString& device) {
    QDBusMessage message = dbusMethodCall(fprintd::service, device, fprintd::deviceInterface,
                                          QStringLiteral("ListEnrolledFingers"), true);
    // An empty user name asks for the calling user's fingers.
    message << QString();
    return message;
}

// Whether fprintd runs or the bus can start it.
QCoro::Task<bool> serviceAvailable(QDBusConnection bus, int timeoutMs) {
    if (co_await dbusNameHasOwner(bus, fprintd::service, timeoutMs))
        co_return true;
    const QDBusMessage activatable = co_await callDBus(bus, activatableNamesCall(), timeoutMs);
    const bool listed = activatable.type() == QDBusMessage::ReplyMessage &&
                        activatable.arguments().value(0).toStringList().contains(fprintd::service);
    co_return listed;
}

QCoro::Task<fprintd::BiometricReading> readFprintd(QDBusConnection bus, int timeoutMs) {
    if (!bus.isConnected() || !co_await serviceAvailable(bus, timeoutMs))
        co_return fprintd::BiometricReading();
    const std::optional<QStringList> devices =
        fprintd::devicesFromReply(co_await callDBus(bus, devicesCall(), timeoutMs));
    QList<std::optional<QStringList>> enrolled;
    for (const QString& device : devices.value_or(QStringList())) {
        enrolled.append(fprintd::enrolledFingersFromReply(
            co_await callDBus(bus, enrolledFingersCall(device), timeoutMs)));
    }
    co_return fprintd::readingFrom(devices, enrolled);
}

class LinuxBiometricContext final : public BiometricContext {
public:
    LinuxBiometricContext(QDBusConnection bus, int timeoutMs)
        : m_bus(std::move(bus))
        , m_timeoutMs(timeoutMs) {}

    QCoro::Task<bool> canEvaluateBiometrics() override {
        m_reading = co_await readFprintd(m_bus, m_timeoutMs);
        co_return m_reading.canEvaluate;
    }

    BiometryType biometryType() const override { return m_reading.type; }

private:
    QDBusConnection m_bus;
    int m_timeoutMs;
    fprintd::BiometricReading m_reading;
};

} // namespace

LinuxBiometrics::LinuxBiometrics(QDBusConnection bus, int replyTimeoutMs)
    : m_bus(std::move(bus))
    , m_replyTimeoutMs(replyTimeoutMs) {}

std::unique_ptr<BiometricContext> LinuxBiometrics::makeContext() {
    return std::make_unique<LinuxBiometricContext>(m_bus, m_replyTimeoutMs);
}

} // namespace velk
