#include "LinuxBiometrics.h"

#include "FprintdReply.h"

#include <QDBusMessage>

namespace velk {

namespace {

class LinuxBiometricContext final : public BiometricContext {
public:
    LinuxBiometricContext(QDBusConnection bus, int timeoutMs)
        : m_bus(std::move(bus))
        , m_timeoutMs(timeoutMs) {}

    bool canEvaluateBiometrics() override {
        m_reading = read();
        return m_reading.canEvaluate;
    }

    BiometryType biometryType() const override { return m_reading.type; }

private:
    QDBusMessage call(const QString& service, const QString& path, const QString& interface,
                      const QString& method, const QVariantList& arguments = {}) {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(arguments);
        return m_bus.call(message, QDBus::Block, m_timeoutMs);
    }

    // Whether fprintd runs or the bus can start it.
    bool serviceAvailable() {
        const QString bus = QStringLiteral("org.freedesktop.DBus");
        const QString busPath = QStringLiteral("/org/freedesktop/DBus");
        const QDBusMessage owner =
            call(bus, busPath, bus, QStringLiteral("NameHasOwner"), {fprintd::service});
        if (owner.type() == QDBusMessage::ReplyMessage && owner.arguments().value(0).toBool())
            return true;
        const QDBusMessage activatable = call(bus, busPath, bus, QStringLiteral("ListActivatableNames"));
        return activatable.type() == QDBusMessage::ReplyMessage &&
               activatable.arguments().value(0).toStringList().contains(fprintd::service);
    }

    fprintd::BiometricReading read() {
        if (!m_bus.isConnected() || !serviceAvailable())
            return {};
        const std::optional<QStringList> devices = fprintd::devicesFromReply(call(
            fprintd::service, fprintd::managerPath, fprintd::managerInterface, QStringLiteral("GetDevices")));
        QList<std::optional<QStringList>> enrolled;
        for (const QString& device : devices.value_or(QStringList())) {
            // An empty user name asks for the calling user's fingers.
            enrolled.append(
                fprintd::enrolledFingersFromReply(call(fprintd::service, device, fprintd::deviceInterface,
                                                       QStringLiteral("ListEnrolledFingers"), {QString()})));
        }
        return fprintd::readingFrom(devices, enrolled);
    }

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
