/*
 * Reads cellular facts from ModemManager over D-Bus as a coroutine. It checks that the service
 * runs, reads its managed objects, takes the modems' providers and radio technologies, then reads
 * each SIM's properties until one is embedded. A missing service or an unreadable object list
 * yields an empty TelephonyReading.
 */
#include "LinuxTelephony.h"

#include "DBusCall.h"
#include "ModemManagerReply.h"

namespace velk {

namespace {

QDBusMessage simPropertiesCall(const QString& sim) {
    QDBusMessage message =
        dbusMethodCall(modemmanager::service, sim, QStringLiteral("org.freedesktop.DBus.Properties"),
                       QStringLiteral("GetAll"));
    message << modemmanager::simInterface;
    return message;
}

// The SIMs of every modem, each once.
QStringList simsOf(const QList<modemmanager::Modem>& modems) {
    QStringList sims;
    for (const modemmanager::Modem& modem : modems) {
        if (!modem.sim.isEmpty())
            sims.append(modem.sim);
        sims.append(modem.simSlots);
    }
    sims.removeDuplicates();
    return sims;
}

// The bus and the timeout are taken by value, so the coroutine frame keeps its own copies and does
// not rely on the LinuxTelephony after read returns.
QCoro::Task<TelephonyReading> readModemManager(QDBusConnection bus, int timeoutMs) {
    // A modem service that is not running has no modem to report; no call starts it.
    if (!co_await dbusNameHasOwner(bus, modemmanager::service, timeoutMs))
        co_return TelephonyReading();
    const std::optional<modemmanager::ManagedObjects> objects = modemmanager::managedObjectsFromReply(
        co_await callDBus(bus, modemmanager::managedObjectsCall(), timeoutMs));
    if (!objects)
        co_return TelephonyReading();
    const QList<modemmanager::Modem> modems = modemmanager::modemsFrom(*objects);
    TelephonyReading reading;
    reading.serviceSubscriberCellularProviders = modemmanager::cellularProviders(modems);
    reading.serviceCurrentRadioAccessTechnology = modemmanager::radioAccessTechnologies(modems);
    // SIMs are queried one after another, each call bounded by timeoutMs, so the wait grows with
    // the number of SIMs. A SIM whose properties cannot be read is skipped.
    for (const QString& sim : simsOf(modems)) {
        const std::optional<QVariantMap> properties =
            modemmanager::propertiesFromReply(co_await callDBus(bus, simPropertiesCall(sim), timeoutMs));
        if (properties && modemmanager::simIsEmbedded(*properties)) {
            reading.supportsEmbeddedSIM = true;
            break;
        }
    }
    co_return reading;
}

} // namespace

LinuxTelephony::LinuxTelephony(QDBusConnection bus, int replyTimeoutMs)
    : m_bus(std::move(bus))
    , m_replyTimeoutMs(replyTimeoutMs) {}

QCoro::Task<TelephonyReading> LinuxTelephony::read() {
    return readModemManager(m_bus, m_replyTimeoutMs);
}

} // namespace velk
