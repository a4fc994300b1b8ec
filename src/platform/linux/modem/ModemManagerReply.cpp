/*
 * Builds the calls to ModemManager and turns its D-Bus replies into plain values. Each reply
 * parser first requires a method reply with exactly one argument. It then accepts either a
 * marshalled QDBusArgument whose signature matches or an already-demarshalled value of the
 * expected type, so replies built locally and replies from the bus pass the same checks.
 * modemsFrom reads the managed objects into Modem values, and cellularProviders and
 * radioAccessTechnologies turn those into maps keyed by modem path.
 */
#include "platform/linux/modem/ModemManagerReply.h"

#include "platform/linux/common/DBusCall.h"
#include "platform/linux/common/DBusValue.h"

#include <QDBusArgument>
#include <QDBusError>

namespace velk::modemmanager {

namespace {

// ModemManager's access technology bits.
enum AccessTechnology : quint32 {
    // Bit 0 has no name here; radioAccessTechnology tests only the bits listed, so any other bit
    // yields no technology.
    gsm = 1u << 1,
    gsmCompact = 1u << 2,
    gprs = 1u << 3,
    edge = 1u << 4,
    umts = 1u << 5,
    hsdpa = 1u << 6,
    hsupa = 1u << 7,
    hspa = 1u << 8,
    hspaPlus = 1u << 9,
    cdma1xRtt = 1u << 10,
    evdo0 = 1u << 11,
    evdoA = 1u << 12,
    evdoB = 1u << 13,
    lte = 1u << 14,
    nr5g = 1u << 15,
    lteCatM = 1u << 16,
    lteNbIot = 1u << 17,
};

// ModemManager's SIM type of an embedded SIM.
constexpr uint simTypeEmbedded = 2;

QString objectPath(const QVariant& value) {
    const QString path = dbusValue<QDBusObjectPath>(value).value_or(QDBusObjectPath()).path();
    // ModemManager gives "/" for no object; mapping it to an empty string lets callers use
    // isEmpty, so a modem whose Sim is "/" gets an empty sim and no provider.
    return path == QLatin1String("/") ? QString() : path;
}

// An "ao" value: a list when the reply was built here, a D-Bus argument when it came over the bus.
// An argument of another type gives none: read as object paths, another array never ends.
QStringList objectPaths(const QVariant& value) {
    QList<QDBusObjectPath> paths;
    if (value.canConvert<QDBusArgument>()) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        if (argument.currentSignature() != QLatin1String("ao"))
            return {};
        paths = qdbus_cast<QList<QDBusObjectPath>>(argument);
    } else
        paths = value.value<QList<QDBusObjectPath>>();
    QStringList result;
    for (const QDBusObjectPath& path : std::as_const(paths)) {
        // Empty slots appear as "/" or as empty paths; both are dropped, so the list holds only
        // real SIMs.
        if (!path.path().isEmpty() && path.path() != QLatin1String("/"))
            result.append(path.path());
    }
    return result;
}

std::optional<QVariant> onlyReplyArgument(const QDBusMessage& reply) {
    // Error replies have type ErrorMessage and fail here, as do method replies with zero or
    // several arguments.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return std::nullopt;
    return reply.arguments().constFirst();
}

} // namespace

QDBusMessage managedObjectsCall() {
    return dbusMethodCall(service, rootPath, QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                          QStringLiteral("GetManagedObjects"));
}

std::optional<QString> objectPathFromReply(const QDBusMessage& reply) {
    const std::optional<QVariant> argument = onlyReplyArgument(reply);
    // The argument must already be a QDBusObjectPath; "/" becomes empty in objectPath and
    // therefore also gives none.
    if (!argument || argument->metaType() != QMetaType::fromType<QDBusObjectPath>())
        return std::nullopt;
    const QString path = objectPath(*argument);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<ManagedObjects> managedObjectsFromReply(const QDBusMessage& reply) {
    const std::optional<QVariant> argument = onlyReplyArgument(reply);
    if (!argument)
        return std::nullopt;
    // A reply from the bus arrives still marshalled; checking the signature before qdbus_cast
    // keeps another shape from being demarshalled as this map.
    if (argument->canConvert<QDBusArgument>()) {
        const QDBusArgument marshalled = argument->value<QDBusArgument>();
        if (marshalled.currentSignature() != QLatin1String("a{oa{sa{sv}}}"))
            return std::nullopt;
        return qdbus_cast<ManagedObjects>(marshalled);
    }
    // A reply built locally already holds the map itself.
    if (argument->metaType() == QMetaType::fromType<ManagedObjects>())
        return argument->value<ManagedObjects>();
    return std::nullopt;
}

std::optional<QVariantMap> propertiesFromReply(const QDBusMessage& reply) {
    const std::optional<QVariant> argument = onlyReplyArgument(reply);
    if (!argument)
        return std::nullopt;
    if (argument->canConvert<QDBusArgument>()) {
        const QDBusArgument marshalled = argument->value<QDBusArgument>();
        if (marshalled.currentSignature() != QLatin1String("a{sv}"))
            return std::nullopt;
        return qdbus_cast<QVariantMap>(marshalled);
    }
    if (argument->metaType() == QMetaType::fromType<QVariantMap>())
        return argument->toMap();
    return std::nullopt;
}

bool serviceIsAbsent(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ErrorMessage)
        return false;
    const QDBusError::ErrorType error = QDBusError(reply).type();
    // Any other error, such as a refused or failed method, is not taken as absence.
    return error == QDBusError::ServiceUnknown || error == QDBusError::Disconnected ||
           reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
}

bool isUnanswered(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ErrorMessage)
        return false;
    const QDBusError::ErrorType error = QDBusError(reply).type();
    // Absence also counts as no answer, so every reply for which serviceIsAbsent holds satisfies
    // this too; a non-error reply never does.
    return serviceIsAbsent(reply) || error == QDBusError::NoReply || error == QDBusError::Timeout ||
           error == QDBusError::TimedOut;
}

QList<Modem> modemsFrom(const ManagedObjects& objects) {
    QList<Modem> modems;
    for (auto object = objects.cbegin(); object != objects.cend(); ++object) {
        // Objects without the modem interface are skipped.
        const auto modemProperties = object->constFind(modemInterface);
        if (modemProperties == object->cend())
            continue;
        Modem modem;
        modem.path = object.key().path();
        modem.sim = objectPath(modemProperties->value(QStringLiteral("Sim")));
        modem.simSlots = objectPaths(modemProperties->value(QStringLiteral("SimSlots")));
        // A State that is missing or of another type gives 0, which is below stateRegistered, so
        // such a modem reports no technology.
        modem.state = dbusProperty<int>(*modemProperties, QStringLiteral("State")).value_or(0);
        modem.accessTechnologies =
            dbusProperty<uint>(*modemProperties, QStringLiteral("AccessTechnologies")).value_or(0);
        // A modem without the 3GPP interface gets an empty map from value(), and so an empty
        // operator name.
        modem.operatorName =
            dbusProperty<QString>(object->value(modem3gppInterface), QStringLiteral("OperatorName"))
                .value_or(QString());
        modems.append(modem);
    }
    return modems;
}

QStringList modemsOffering(const ManagedObjects& objects, const QString& interface) {
    QStringList modems;
    for (auto object = objects.cbegin(); object != objects.cend(); ++object) {
        if (object->contains(modemInterface) && object->contains(interface))
            modems.append(object.key().path());
    }
    return modems;
}

ServiceMap cellularProviders(const QList<Modem>& modems) {
    ServiceMap providers;
    for (const Modem& modem : modems) {
        // A modem with a SIM but no operator name still gets an entry, with an empty name.
        if (!modem.sim.isEmpty())
            providers.insert(modem.path, modem.operatorName);
    }
    return providers;
}

ServiceMap radioAccessTechnologies(const QList<Modem>& modems) {
    ServiceMap technologies;
    for (const Modem& modem : modems) {
        const QString technology = radioAccessTechnology(modem.accessTechnologies);
        // Both are needed: for example, state 8 with the lte bit gives LTE, while a lower state,
        // or bits naming no radio, gives nothing.
        if (modem.state >= stateRegistered && !technology.isEmpty())
            technologies.insert(modem.path, technology);
    }
    return technologies;
}

QString radioAccessTechnology(quint32 bits) {
    // The tests run from the newest technology to the oldest, and the first match wins: nr5g
    // together with lte gives NRNSA, and nr5g alone gives NR. For example, lte|umts gives LTE.
    if (bits & nr5g)
        return bits & lte ? CTRadioAccessTechnologyNRNSA : CTRadioAccessTechnologyNR;
    if (bits & (lte | lteCatM | lteNbIot))
        return CTRadioAccessTechnologyLTE;
    if (bits & evdoB)
        return CTRadioAccessTechnologyCDMAEVDORevB;
    if (bits & evdoA)
        return CTRadioAccessTechnologyCDMAEVDORevA;
    if (bits & evdo0)
        return CTRadioAccessTechnologyCDMAEVDORev0;
    // HSPA+ and HSPA are both reported under the HSDPA name.
    if (bits & (hspaPlus | hspa | hsdpa))
        return CTRadioAccessTechnologyHSDPA;
    if (bits & hsupa)
        return CTRadioAccessTechnologyHSUPA;
    if (bits & umts)
        return CTRadioAccessTechnologyWCDMA;
    if (bits & cdma1xRtt)
        return CTRadioAccessTechnologyCDMA1x;
    if (bits & edge)
        return CTRadioAccessTechnologyEdge;
    if (bits & (gprs | gsm | gsmCompact))
        return CTRadioAccessTechnologyGPRS;
    return {};
}

bool simIsEmbedded(const QVariantMap& simProperties) {
    // Either test is enough: a SimType equal to simTypeEmbedded, or a non-empty Eid whatever the
    // type. A missing SimType compares unequal.
    return dbusProperty<uint>(simProperties, QStringLiteral("SimType")) == simTypeEmbedded ||
           !dbusProperty<QString>(simProperties, QStringLiteral("Eid")).value_or(QString()).isEmpty();
}

} // namespace velk::modemmanager
