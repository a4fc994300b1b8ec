/*
 * Follows the desktop session for the app. Qt's application state becomes the resign-active and
 * become-active signals; logind's Lock, Unlock and LockedHint become the protected-data warning;
 * and the default PulseAudio sink's volume becomes the output volume. The constructor asks logind
 * for the session's object path asynchronously. Once logind answers, watchSession subscribes to
 * that path's signals and reads the starting LockedHint. Lock and volume presence change only
 * through their setters, which emit only on a real change.
 */
#include "platform/linux/audio/LinuxSession.h"

#include "platform/linux/audio/PulseConnection.h"
#include "platform/linux/common/DBusValue.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPointer>
#include <algorithm>
#include <ctime>

namespace velk {

namespace {

const QString kLogin1 = QStringLiteral("org.freedesktop.login1");
const QString kSessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr int kCallTimeoutMs = 5000;

} // namespace

// "auto" lets logind pick the caller's own session when the environment names none.
QString LinuxSession::defaultSessionId() {
    const QString id = qEnvironmentVariable("XDG_SESSION_ID");
    return id.isEmpty() ? QStringLiteral("auto") : id;
}

LinuxSession::LinuxSession(QDBusConnection bus, QString sessionId, std::shared_ptr<PulseConnection> pulse,
                           QObject* parent)
    : Session(parent)
    , m_bus(std::move(bus))
    , m_pulse(pulse ? std::move(pulse) : std::make_shared<PulseConnection>()) {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [this, previous = app->applicationState()](Qt::ApplicationState state) mutable {
                    if (previous == Qt::ApplicationActive && state != Qt::ApplicationActive)
                        emit willResignActive();
                    else if (previous != Qt::ApplicationActive && state == Qt::ApplicationActive)
                        emit didBecomeActive();
                    previous = state;
                });

    if (!m_bus.isConnected()) {
        // Set directly rather than through setLockPresence, so the constructor sends no signal.
        m_lockPresence = SensorPresence::absent;
    } else {
        QDBusMessage call = QDBusMessage::createMethodCall(kLogin1, QStringLiteral("/org/freedesktop/login1"),
                                                           QStringLiteral("org.freedesktop.login1.Manager"),
                                                           QStringLiteral("GetSession"));
        call << sessionId;
        // The watcher is parented to this session, so it is deleted along with the session.
        auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeoutMs), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
            const QDBusPendingReply<QDBusObjectPath> reply = *w;
            w->deleteLater();
            if (reply.isValid())
                watchSession(reply.value().path());
            else
                setLockPresence(SensorPresence::absent);
        });
    }
    connect(m_pulse.get(), &PulseConnection::stateChanged, this, &LinuxSession::onPulseState);
    // When the connection is already up, the current state is read now rather than waiting for its
    // next change.
    if (m_pulse->state().connected)
        onPulseState();
}

LinuxSession::~LinuxSession() = default;

qint64 LinuxSession::bootTimeMs() const {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    // CLOCK_BOOTTIME also counts time spent suspended; for example, 12 s and 345,678,901 ns give
    // 12345 ms.
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

void LinuxSession::watchSession(const QString& path) {
    m_sessionPath = path;
    // These are string-based connects: the slots are matched by their signatures, which must stay
    // as written.
    m_bus.connect(kLogin1, path, kSessionInterface, QStringLiteral("Lock"), this, SLOT(onLock()));
    m_bus.connect(kLogin1, path, kSessionInterface, QStringLiteral("Unlock"), this, SLOT(onUnlock()));
    m_bus.connect(kLogin1, path, kProperties, QStringLiteral("PropertiesChanged"), this,
                  SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));

    QDBusMessage get = QDBusMessage::createMethodCall(kLogin1, path, kProperties, QStringLiteral("Get"));
    get << kSessionInterface << QStringLiteral("LockedHint");
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(get, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<QDBusVariant> reply = *w;
        w->deleteLater();
        // Where the lock stands at the start, not a lock.
        if (const std::optional<bool> locked =
                reply.isValid() ? dbusValue<bool>(reply.value().variant()) : std::nullopt)
            m_locked = *locked;
    });
    // Presence is reported as soon as the subscriptions are made, before the hint has been read.
    setLockPresence(SensorPresence::present);
}

void LinuxSession::setLockPresence(SensorPresence presence) {
    if (presence == m_lockPresence)
        return;
    m_lockPresence = presence;
    emit lockPresenceChanged();
}

// A locker may send Lock and then set LockedHint, or set only the hint: either is the same one lock.
void LinuxSession::setLocked(bool locked) {
    // The warning goes out before m_locked changes, and only on locking; unlocking is silent.
    if (locked == m_locked)
        return;
    if (locked)
        emit protectedDataWillBecomeUnavailable();
    m_locked = locked;
}

void LinuxSession::onLock() {
    setLocked(true);
}

void LinuxSession::onUnlock() {
    setLocked(false);
}

void LinuxSession::onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                       const QStringList&) {
    if (interface != kSessionInterface)
        return;
    // Changes that do not carry LockedHint are ignored.
    if (const std::optional<bool> hint = dbusProperty<bool>(changed, QStringLiteral("LockedHint")))
        setLocked(*hint);
}

void LinuxSession::onPulseState() {
    const PulseState& state = m_pulse->state();
    // A server that is down or does not answer says nothing of the volume: it stays awaited, and
    // is followed once the server answers; that first reading re-bases the volume like the very
    // first one.
    if (!state.connected) {
        setVolumePresence(SensorPresence::unknown);
        return;
    }
    // A default sink missing from the state leaves the volume as it was.
    if (const PulseSink* sink = state.sink(state.defaultSink))
        setVolume(sink->volume);
}

void LinuxSession::setVolume(float volume) {
    // first is true whenever presence is not present, so the same volume read after a reconnect
    // still marks presence again.
    const bool first = m_volumePresence != SensorPresence::present;
    if (volume == m_volume && !first)
        return;
    m_volume = volume;
    // The first reading is where the volume stands, not a change.
    if (first)
        setVolumePresence(SensorPresence::present);
    else
        emit outputVolumeChanged(volume);
}

void LinuxSession::setVolumePresence(SensorPresence presence) {
    if (presence == m_volumePresence)
        return;
    m_volumePresence = presence;
    emit outputVolumePresenceChanged();
}

} // namespace velk
