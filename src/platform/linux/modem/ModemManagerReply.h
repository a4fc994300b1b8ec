#pragma once

#include "platform/Telephony.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// Reading the replies of ModemManager, the system's modem service on the D-Bus. Kept apart from
// the bus so the replies can be checked as values.
namespace velk::modemmanager {

inline const QString service = QStringLiteral("org.freedesktop.ModemManager1");
inline const QString rootPath = QStringLiteral("/org/freedesktop/ModemManager1");
inline const QString modemInterface = QStringLiteral("org.freedesktop.ModemManager1.Modem");
inline const QString modem3gppInterface = QStringLiteral("org.freedesktop.ModemManager1.Modem.Modem3gpp");
inline const QString simInterface = QStringLiteral("org.freedesktop.ModemManager1.Sim");
inline const QString voiceInterface = QStringLiteral("org.freedesktop.ModemManager1.Modem.Voice");
inline const QString messagingInterface = QStringLiteral("org.freedesktop.ModemManager1.Modem.Messaging");
inline const QString callInterface = QStringLiteral("org.freedesktop.ModemManager1.Call");
inline const QString smsInterface = QStringLiteral("org.freedesktop.ModemManager1.Sms");

// The reply of GetManagedObjects: object path -> interface -> property -> value.
using InterfaceProperties = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, InterfaceProperties>;

// Modem states at which the modem is registered on a network (registered, disconnecting,
// connecting, connected).
constexpr int stateRegistered = 8;

// A call's state and direction.
enum CallState : int {
    callStateUnknown = 0,
    callStateDialing = 1,
    callStateRingingOut = 2,
    callStateRingingIn = 3,
    callStateActive = 4,
    callStateHeld = 5,
    callStateWaiting = 6,
    callStateTerminated = 7,
};
constexpr int callDirectionOutgoing = 2;

// A call in this state is connected (talking or on hold).
constexpr bool callStateIsConnected(int state) {
    return state == callStateActive || state == callStateHeld;
}

// What the checks need of one modem.
struct Modem {
    QString path;
    // Object path of the active SIM; empty when no SIM is in.
    QString sim;
    // Object paths of the SIMs in every slot; empty slots left out.
    QStringList simSlots;
    int state = 0;
    // ModemManager's access technology bits.
    quint32 accessTechnologies = 0;
    QString operatorName;

    friend bool operator==(const Modem&, const Modem&) = default;
};

// The GetManagedObjects call to ModemManager's root object.
QDBusMessage managedObjectsCall();

// The managed objects of a GetManagedObjects reply; none for an error or a reply of another shape.
std::optional<ManagedObjects> managedObjectsFromReply(const QDBusMessage& reply);
// The properties of a Properties.GetAll reply; none for an error or a reply of another shape.
std::optional<QVariantMap> propertiesFromReply(const QDBusMessage& reply);

// The object path of a reply that creates an object (a call, a message); none for an error or a
// reply of another shape.
std::optional<QString> objectPathFromReply(const QDBusMessage& reply);

// An error reply that says the service is not on the bus, or that there is no bus: it has
// nothing to offer.
bool serviceIsAbsent(const QDBusMessage& reply);
// An error reply that says no answer came: the service is absent, left, or did not answer in time.
bool isUnanswered(const QDBusMessage& reply);

// Every object that carries the modem interface, in path order.
QList<Modem> modemsFrom(const ManagedObjects& objects);

// The paths of the modems that offer `interface` (voice, messaging), in path order.
QStringList modemsOffering(const ManagedObjects& objects, const QString& interface);

// One provider per modem with a SIM in, keyed by the modem's path, valued by its operator's name.
ServiceMap cellularProviders(const QList<Modem>& modems);
// One technology per modem that is registered on a radio it names, keyed by the modem's path.
ServiceMap radioAccessTechnologies(const QList<Modem>& modems);
// The telephony name of the most advanced technology among `bits`; empty when none is a radio.
QString radioAccessTechnology(quint32 bits);

// Whether the SIM of these properties is an embedded one (its type, or an EID it reports).
bool simIsEmbedded(const QVariantMap& simProperties);

} // namespace velk::modemmanager
