/*
 * Reads ModemManager in one coroutine: it checks that the service owns its bus name, fetches every
 * managed object once, and derives providers and radio technologies from the modems found. It then
 * asks each distinct SIM for its properties until one proves embedded. One deadline bounds the
 * whole reading, and each call gets only the time still left. A failed step or an expired deadline
 * returns an empty reading, except in the SIM loop, which keeps what it has.
 */
#include "platform/linux/modem/LinuxTelephony.h"

#include "platform/linux/common/DBusCall.h"
#include "platform/linux/modem/ModemManagerReply.h"

#include <QDeadlineTimer>

namespace velk {

namespace {

QDBusMessage simPropertiesCall(const QString& sim) {
    QDBusMessage message =
        dbusMethodCall(modemmanager::service, sim, QStringLiteral("org.freedesktop.DBus.Properties"),
                       QStringLiteral("GetAll"));
    // GetAll takes the interface name as its one argument, so only the SIM interface's properties
    // come back.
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
    // A path can be both a modem's active SIM and one of its slots; removeDuplicates keeps the
    // first, so that SIM is asked only once.
    sims.removeDuplicates();
    return sims;
}

// The time left before `deadline`, for one call; none once it has passed.
std::optional<int> timeLeftMs(const QDeadlineTimer& deadline) {
    const qint64 left = deadline.remainingTime();
    if (left <= 0)
        return std::nullopt;
    return int(left);
}

QCoro::Task<TelephonyReading> readModemManager(QDBusConnection bus, int deadlineMs) {
    // Started before the name check, so the time that check takes counts against the same
    // deadline.
    const QDeadlineTimer deadline(deadlineMs);
    // A modem service that is not running has no modem to report; no call starts it.
    if (!co_await dbusNameHasOwner(bus, modemmanager::service, deadlineMs))
        co_return TelephonyReading();
    std::optional<int> leftMs = timeLeftMs(deadline);
    if (!leftMs)
        co_return TelephonyReading();
    const std::optional<modemmanager::ManagedObjects> objects = modemmanager::managedObjectsFromReply(
        co_await callDBus(bus, modemmanager::managedObjectsCall(), *leftMs));
    if (!objects)
        co_return TelephonyReading();
    const QList<modemmanager::Modem> modems = modemmanager::modemsFrom(*objects);
    TelephonyReading reading;
    reading.serviceSubscriberCellularProviders = modemmanager::cellularProviders(modems);
    reading.serviceCurrentRadioAccessTechnology = modemmanager::radioAccessTechnologies(modems);
    // A reply that fails or has another shape just moves on to the next SIM; only an expired
    // deadline ends the loop early.
    for (const QString& sim : simsOf(modems)) {
        leftMs = timeLeftMs(deadline);
        if (!leftMs)
            break;
        const std::optional<QVariantMap> properties =
            modemmanager::propertiesFromReply(co_await callDBus(bus, simPropertiesCall(sim), *leftMs));
        if (properties && modemmanager::simIsEmbedded(*properties)) {
            reading.supportsEmbeddedSIM = true;
            break;
        }
    }
    co_return reading;
}

} // namespace

LinuxTelephony::LinuxTelephony(QDBusConnection bus, int readDeadlineMs)
    : m_bus(std::move(bus))
    , m_readDeadlineMs(readDeadlineMs) {}

QCoro::Task<TelephonyReading> LinuxTelephony::read() {
    // Each call starts a fresh deadline of m_readDeadlineMs for that reading.
    return readModemManager(m_bus, m_readDeadlineMs);
}

} // namespace velk
