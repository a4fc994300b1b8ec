#include "LinuxTelephony.h"

#include "ModemManagerReply.h"

#include <QDBusMessage>

namespace velk {

namespace {

// The bus and how long one question on it may go unanswered.
struct BusLine {
    QDBusConnection bus;
    int timeoutMs;

    QDBusMessage call(const QString& service, const QString& path, const QString& interface,
                      const QString& method, const QVariantList& arguments = {}) {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(arguments);
        // No auto-start: a modem service that is not running has no modem to report.
        message.setAutoStartService(false);
        return bus.call(message, QDBus::Block, timeoutMs);
    }

    bool modemServiceRunning() {
        if (!bus.isConnected())
            return false;
        const QDBusMessage reply = call(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"), {modemmanager::service});
        return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1 &&
               reply.arguments().constFirst().toBool();
    }

    // The modems ModemManager manages; none when it cannot be asked.
    std::optional<QList<modemmanager::Modem>> readModems() {
        if (!modemServiceRunning())
            return std::nullopt;
        const QDBusMessage reply =
            call(modemmanager::service, modemmanager::rootPath,
                 QStringLiteral("org.freedesktop.DBus.ObjectManager"), QStringLiteral("GetManagedObjects"));
        const std::optional<modemmanager::ManagedObjects> objects =
            modemmanager::managedObjectsFromReply(reply);
        if (!objects)
            return std::nullopt;
        return modemmanager::modemsFrom(*objects);
    }
};

class LinuxTelephonyNetworkInfo final : public TelephonyNetworkInfo {
public:
    explicit LinuxTelephonyNetworkInfo(BusLine line)
        : m_line(std::move(line)) {}

    std::optional<ServiceMap> serviceSubscriberCellularProviders() override {
        const auto modems = m_line.readModems();
        if (!modems)
            return std::nullopt;
        return modemmanager::cellularProviders(*modems);
    }

    std::optional<ServiceMap> serviceCurrentRadioAccessTechnology() override {
        const auto modems = m_line.readModems();
        if (!modems)
            return std::nullopt;
        return modemmanager::radioAccessTechnologies(*modems);
    }

private:
    BusLine m_line;
};

} // namespace

LinuxTelephony::LinuxTelephony(QDBusConnection bus, int replyTimeoutMs)
    : m_bus(std::move(bus))
    , m_replyTimeoutMs(replyTimeoutMs) {}

std::unique_ptr<TelephonyNetworkInfo> LinuxTelephony::makeNetworkInfo() {
    return std::make_unique<LinuxTelephonyNetworkInfo>(BusLine{m_bus, m_replyTimeoutMs});
}

bool LinuxTelephony::supportsEmbeddedSIM() {
    BusLine line{m_bus, m_replyTimeoutMs};
    const auto modems = line.readModems();
    if (!modems)
        return false;
    QStringList sims;
    for (const modemmanager::Modem& modem : *modems) {
        if (!modem.sim.isEmpty())
            sims.append(modem.sim);
        sims.append(modem.simSlots);
    }
    sims.removeDuplicates();
    for (const QString& sim : std::as_const(sims)) {
        const QDBusMessage reply =
            line.call(modemmanager::service, sim, QStringLiteral("org.freedesktop.DBus.Properties"),
                      QStringLiteral("GetAll"), {modemmanager::simInterface});
        const std::optional<QVariantMap> properties = modemmanager::propertiesFromReply(reply);
        if (properties && modemmanager::simIsEmbedded(*properties))
            return true;
    }
    return false;
}

} // namespace velk
