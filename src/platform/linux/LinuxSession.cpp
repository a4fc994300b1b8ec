/*
 * Turns outside state into session events: application activation from Qt, screen lock from
 * systemd-logind on the given bus, and output volume from a PulseAudio connection. The logind
 * session path arrives asynchronously from GetSession, and only then does watchSession subscribe
 * to Lock, Unlock and property changes and read the current LockedHint. Volume follows the default
 * sink of the Pulse state and, after the first reading, emits only real changes.
 */
#include "LinuxSession.h"

#include "PulseConnection.h"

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

QString LinuxSession::defaultSessionId() {
    const QString id = qEnvironmentVariable("XDG_SESSION_ID");
    // An unset or empty variable yields the name that login1 takes as the caller's own session.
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
                    // Only crossings of the active state emit: active to inactive emits
                    // willResignActive, while inactive to suspended emits nothing. previous starts
                    // as the state seen when connecting.
                    if (previous == Qt::ApplicationActive && state != Qt::ApplicationActive)
                        emit willResignActive();
                    else if (previous != Qt::ApplicationActive && state == Qt::ApplicationActive)
                        emit didBecomeActive();
                    previous = state;
                });

    // With no bus, the lock signals are never watched and m_locked is never set here.
    if (m_bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(kLogin1, QStringLiteral("/org/freedesktop/login1"),
                                                           QStringLiteral("org.freedesktop.login1.Manager"),
                                                           QStringLiteral("GetSession"));
        call << sessionId;
        // The watcher is parented to this object, so it goes with the session if no reply ever
        // comes.
        auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeoutMs), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
            const QDBusPendingReply<QDBusObjectPath> reply = *w;
            w->deleteLater();
            if (reply.isValid())
                watchSession(reply.value().path());
        });
    }
    connect(m_pulse.get(), &PulseConnection::stateChanged, this, &LinuxSession::onPulseState);
    // Takes the connection's current state now instead of waiting for its first change.
    onPulseState();
}

LinuxSession::~LinuxSession() = default;

qint64 LinuxSession::bootTimeMs() const {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    // CLOCK_BOOTTIME keeps counting through suspend. 12 s and 345,678,901 ns give 12345 ms.
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

void LinuxSession::watchSession(const QString& path) {
    m_sessionPath = path;
    // Subscribed before LockedHint is read, so a lock arriving in between is still seen.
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
        if (reply.isValid())
            m_locked = reply.value().variant().toBool();
    });
}

void LinuxSession::onLock() {
    // Emitted before the flag changes, so handlers still see the session as unlocked.
    emit protectedDataWillBecomeUnavailable();
    m_locked = true;
}

void LinuxSession::onUnlock() {
    m_locked = false;
}

void LinuxSession::onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                       const QStringList&) {
    // Other interfaces on the same path are ignored, as is the list of invalidated properties.
    if (interface != kSessionInterface)
        return;
    const auto hint = changed.constFind(QStringLiteral("LockedHint"));
    if (hint != changed.constEnd())
        m_locked = hint->toBool();
}

void LinuxSession::onPulseState() {
    const PulseState& state = m_pulse->state();
    // A server that went away is followed again once it is back; its first reading then re-bases
    // the volume like the very first one.
    if (!state.connected) {
        m_volumeKnown = false;
        return;
    }
    // A default sink missing from the list leaves the volume as it was.
    if (const PulseSink* sink = state.sink(state.defaultSink))
        setVolume(sink->volume);
}

void LinuxSession::setVolume(float volume) {
    const bool first = !m_volumeKnown;
    m_volumeKnown = true;
    // The comparison is exact: a first 0.5 is stored silently, another 0.5 is ignored, and then
    // 0.7 emits.
    if (volume == m_volume && !first)
        return;
    m_volume = volume;
    // The first reading is where the volume stands, not a change.
    if (!first)
        emit outputVolumeChanged(volume);
}

} // namespace velk
