#include "LinuxSession.h"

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
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return;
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
        if (pa_context_get_state(context) != PA_CONTEXT_READY)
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

    if (m_bus.isConnected()) {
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
        if (reply.isValid())
            m_locked = reply.value().variant().toBool();
    });
}

void LinuxSession::onLock() {
    emit protectedDataWillBecomeUnavailable();
    m_locked = true;
}

void LinuxSession::onUnlock() {
    m_locked = false;
}

void LinuxSession::onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                       const QStringList&) {
    if (interface != kSessionInterface)
        return;
    const auto hint = changed.constFind(QStringLiteral("LockedHint"));
    if (hint != changed.constEnd())
        m_locked = hint->toBool();
}

void LinuxSession::setVolume(float volume) {
    const bool first = !m_volumeKnown;
    m_volumeKnown = true;
    if (volume == m_volume && !first)
        return;
    m_volume = volume;
    // The first reading is where the volume stands, not a change.
    if (!first)
        emit outputVolumeChanged(volume);
}

} // namespace velk
