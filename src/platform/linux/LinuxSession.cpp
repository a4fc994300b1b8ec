#include "LinuxSession.h"

#include "DBusValue.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPointer>
#include <algorithm>
#include <ctime>
#include <pulse/pulseaudio.h>

namespace velk {

namespace {

const QString kLogin1 = QStringLiteral("org.freedesktop.login1");
const QString kSessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr int kCallTimeoutMs = 5000;

} // namespace

// The default sink's volume from PulseAudio, on libpulse's own thread; each reading is handed to
// the session on the main thread.
class LinuxSession::Pulse {
public:
    explicit Pulse(LinuxSession* owner)
        : m_owner(owner) {
        m_loop = pa_threaded_mainloop_new();
        if (!m_loop)
            return;
        m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "velk-diagnostics");
        if (!m_context)
            return;
        pa_context_set_state_callback(m_context, &Pulse::onState, this);
        pa_context_set_subscribe_callback(m_context, &Pulse::onEvent, this);
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            reportNoServer();
            return;
        }
        pa_threaded_mainloop_start(m_loop);
    }

    ~Pulse() {
        if (m_loop)
            pa_threaded_mainloop_stop(m_loop);
        if (m_context) {
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
        }
        if (m_loop)
            pa_threaded_mainloop_free(m_loop);
    }

private:
    static void onState(pa_context* context, void* self) {
        const pa_context_state_t state = pa_context_get_state(context);
        if (state == PA_CONTEXT_FAILED)
            static_cast<Pulse*>(self)->reportNoServer();
        if (state != PA_CONTEXT_READY)
            return;
        pa_operation_unref(pa_context_subscribe(
            context, pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER), nullptr,
            nullptr));
        static_cast<Pulse*>(self)->query();
    }

    static void onEvent(pa_context*, pa_subscription_event_type_t, uint32_t, void* self) {
        static_cast<Pulse*>(self)->query();
    }

    void query() { pa_operation_unref(pa_context_get_server_info(m_context, &Pulse::onServer, this)); }

    static void onServer(pa_context* context, const pa_server_info* info, void* self) {
        if (info && info->default_sink_name)
            pa_operation_unref(
                pa_context_get_sink_info_by_name(context, info->default_sink_name, &Pulse::onSink, self));
    }

    static void onSink(pa_context*, const pa_sink_info* info, int eol, void* self) {
        if (eol || !info)
            return;
        const float volume =
            std::clamp(float(pa_cvolume_avg(&info->volume)) / float(PA_VOLUME_NORM), 0.0f, 1.0f);
        QMetaObject::invokeMethod(
            static_cast<Pulse*>(self)->m_owner,
            [owner = static_cast<Pulse*>(self)->m_owner, volume] { owner->setVolume(volume); },
            Qt::QueuedConnection);
    }

    // No sound server to read the volume from.
    void reportNoServer() {
        QMetaObject::invokeMethod(
            m_owner, [owner = m_owner] { owner->setVolumePresence(SensorPresence::absent); },
            Qt::QueuedConnection);
    }

    LinuxSession* m_owner;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
};

QString LinuxSession::defaultSessionId() {
    const QString id = qEnvironmentVariable("XDG_SESSION_ID");
    return id.isEmpty() ? QStringLiteral("auto") : id;
}

LinuxSession::LinuxSession(QDBusConnection bus, QString sessionId, QObject* parent)
    : Session(parent)
    , m_bus(std::move(bus)) {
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
        m_lockPresence = SensorPresence::absent;
    } else {
        QDBusMessage call = QDBusMessage::createMethodCall(kLogin1, QStringLiteral("/org/freedesktop/login1"),
                                                           QStringLiteral("org.freedesktop.login1.Manager"),
                                                           QStringLiteral("GetSession"));
        call << sessionId;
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
    m_pulse = std::make_unique<Pulse>(this);
}

LinuxSession::~LinuxSession() {
    m_pulse.reset(); // stops libpulse's thread before the session goes
}

qint64 LinuxSession::bootTimeMs() const {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

void LinuxSession::watchSession(const QString& path) {
    m_sessionPath = path;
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
    if (const std::optional<bool> hint = dbusProperty<bool>(changed, QStringLiteral("LockedHint")))
        setLocked(*hint);
}

void LinuxSession::setVolume(float volume) {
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
