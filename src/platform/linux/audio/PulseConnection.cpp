/*
 * Keeps a PulseAudio context on a threaded main loop and turns what the server says into
 * `PulseState` snapshots for the main thread. `Loop` owns the loop, the context and a retry timer;
 * once the context is ready it subscribes to sink, source and server events and calls `refresh`.
 * `refresh` sends three queries at once and publishes when all three have answered, with one more
 * round if events came meanwhile. Each snapshot, and the empty one sent when the connection fails,
 * is posted to `PulseConnection::take` by a queued call, so `state()` and `stateChanged` belong to
 * the owner's thread. `Lock` lets other threads use the context and API between callbacks.
 */
#include "platform/linux/audio/PulseConnection.h"

#include "platform/linux/audio/PulseOutputs.h"

#include <algorithm>
#include <pulse/pulseaudio.h>

namespace velk {

namespace {

// The wait before connecting again: doubled after each failure up to the bound, reset once
// connected.
constexpr pa_usec_t firstRetryUsec = 250 * PA_USEC_PER_MSEC;
// Waits go 250 ms, 500 ms, 1 s, 2 s, 4 s, then 8 s for every try after.
constexpr pa_usec_t lastRetryUsec = 8 * PA_USEC_PER_SEC;

// Null gives a null QString.
QString text(const char* value) {
    return value ? QString::fromUtf8(value) : QString();
}

// A missing list and a missing key both give an empty string.
QString property(const pa_proplist* list, const char* key) {
    return list ? text(pa_proplist_gets(list, key)) : QString();
}

PulseSink sinkOf(const pa_sink_info& info) {
    SinkFacts facts;
    if (info.active_port)
        facts.activePortType = info.active_port->type;
    facts.formFactor = property(info.proplist, PA_PROP_DEVICE_FORM_FACTOR);
    facts.bus = property(info.proplist, PA_PROP_DEVICE_BUS);
    facts.bluetoothProtocol = property(info.proplist, "bluetooth.protocol");
    // The second key is read only when the first is absent or empty.
    if (facts.bluetoothProtocol.isEmpty())
        facts.bluetoothProtocol = property(info.proplist, "api.bluez5.profile");
    // The channel average against PA_VOLUME_NORM, clamped: a sink boosted to 150% reads 1, and
    // half of norm reads 0.5.
    const float volume = std::clamp(float(pa_cvolume_avg(&info.volume)) / float(PA_VOLUME_NORM), 0.0f, 1.0f);
    return PulseSink{text(info.name), text(info.description), outputType(facts), volume};
}

PulseSource sourceOf(const pa_source_info& info) {
    // Only a source monitoring a sink has a valid `monitor_of_sink`; the format is the source's
    // own rate and channel count.
    return PulseSource{text(info.name), text(info.description), info.monitor_of_sink != PA_INVALID_INDEX,
                       AudioFormat{double(info.sample_spec.rate), int(info.sample_spec.channels)}};
}

} // namespace

const PulseSink* PulseState::sink(const QString& name) const {
    const auto found =
        std::find_if(sinks.begin(), sinks.end(), [&](const PulseSink& sink) { return sink.name == name; });
    // An empty name matches nothing, even a sink named "", so an unset default gives null.
    return name.isEmpty() || found == sinks.end() ? nullptr : &*found;
}

const PulseSource* PulseState::source(const QString& name) const {
    const auto found = std::find_if(sources.begin(), sources.end(),
                                    [&](const PulseSource& source) { return source.name == name; });
    return name.isEmpty() || found == sources.end() ? nullptr : &*found;
}

// The main loop's side: everything here runs on libpulse's thread (or before it starts and after
// it stops), and hands the states it reads to the connection on the main thread.
class PulseConnection::Loop {
public:
    explicit Loop(PulseConnection* owner)
        : m_owner(owner)
        , m_mainloop(pa_threaded_mainloop_new()) {
        // Without a loop nothing is connected and `context()` stays null.
        if (!m_mainloop)
            return;
        // Runs before the thread starts, so no lock is needed yet.
        connect();
        pa_threaded_mainloop_start(m_mainloop);
    }

    ~Loop() {
        if (!m_mainloop)
            return;
        // The thread stops first, so the context and the timer are freed with no callback running.
        pa_threaded_mainloop_stop(m_mainloop);
        dropContext();
        if (m_retry)
            api()->time_free(m_retry);
        pa_threaded_mainloop_free(m_mainloop);
    }

    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

    pa_threaded_mainloop* mainloop() const { return m_mainloop; }
    pa_context* context() const { return m_context; }

private:
    pa_mainloop_api* api() const { return pa_threaded_mainloop_get_api(m_mainloop); }

    void connect() {
        m_context = pa_context_new(api(), "velk-diagnostics");
        if (!m_context) {
            // An empty state is published and another try is scheduled.
            publish(PulseState{});
            retryLater();
            return;
        }
        pa_context_set_state_callback(m_context, &Loop::onState, this);
        pa_context_set_subscribe_callback(m_context, &Loop::onEvent, this);
        // PA_CONTEXT_NOAUTOSPAWN: connecting never starts a server, and a missing one takes the
        // retry path.
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            // No server to talk to now: said like a connection that failed later.
            publish(PulseState{});
            dropContext();
            retryLater();
        }
    }

    void dropContext() {
        if (!m_context)
            return;
        // Callbacks are cleared before the disconnect, so its terminated state neither publishes
        // nor schedules a retry.
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }

    void retryLater() {
        // At most one retry is pending; failures before it fires neither add a timer nor double
        // the wait.
        if (m_retry)
            return;
        timeval when{};
        pa_timeval_add(pa_gettimeofday(&when), m_retryUsec);
        m_retry = api()->time_new(api(), &when, &Loop::onRetry, this);
        // Doubled after scheduling, so this try still uses the previous wait.
        m_retryUsec = std::min(m_retryUsec * 2, lastRetryUsec);
    }

    static void onRetry(pa_mainloop_api* api, pa_time_event* event, const timeval*, void* self) {
        auto* loop = static_cast<Loop*>(self);
        api->time_free(event);
        loop->m_retry = nullptr;
        // A context left from a failure is dropped before a new one is made.
        loop->dropContext();
        loop->connect();
    }

    static void onState(pa_context* context, void* self) {
        auto* loop = static_cast<Loop*>(self);
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            // A ready context resets the back-off and the refresh flags, which a lost connection
            // may have left set with no replies coming.
            loop->m_retryUsec = firstRetryUsec;
            loop->m_refreshing = false;
            loop->m_dirty = false;
            // No callback is needed; the operation is released at once.
            if (pa_operation* op = pa_context_subscribe(context,
                                                        pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK |
                                                                               PA_SUBSCRIPTION_MASK_SOURCE |
                                                                               PA_SUBSCRIPTION_MASK_SERVER),
                                                        nullptr, nullptr))
                pa_operation_unref(op);
            loop->refresh();
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            // The server went away (or never came): nothing is known until it answers again.
            loop->publish(PulseState{});
            loop->retryLater();
            break;
        default:
            break;
        }
    }

    static void onEvent(pa_context*, pa_subscription_event_type_t, uint32_t, void* self) {
        // Any event of the subscribed kinds, whether new, changed or removed, rereads everything.
        static_cast<Loop*>(self)->refresh();
    }

    // Reads the defaults, the sinks and the sources anew; changes meanwhile read once more after.
    void refresh() {
        // Calls during a running refresh fold into one more refresh, however many arrive.
        if (m_refreshing) {
            m_dirty = true;
            return;
        }
        m_refreshing = true;
        // `connected` is true as soon as reading starts.
        m_next = PulseState{true, {}, {}, {}, {}};
        m_partsLeft = 3;
        // A query that cannot start counts as done at once, so the count still reaches 0 and a
        // snapshot goes out.
        partStarted(pa_context_get_server_info(m_context, &Loop::onServer, this));
        partStarted(pa_context_get_sink_info_list(m_context, &Loop::onSink, this));
        partStarted(pa_context_get_source_info_list(m_context, &Loop::onSource, this));
    }

    void partStarted(pa_operation* operation) {
        if (operation)
            pa_operation_unref(operation);
        else
            partDone();
    }

    void partDone() {
        if (--m_partsLeft > 0)
            return;
        m_refreshing = false;
        publish(m_next);
        // A refresh asked for meanwhile starts here, after the snapshot.
        if (std::exchange(m_dirty, false))
            refresh();
    }

    static void onServer(pa_context*, const pa_server_info* info, void* self) {
        auto* loop = static_cast<Loop*>(self);
        // A failed query gives null here, and the defaults stay empty.
        if (info) {
            loop->m_next.defaultSink = text(info->default_sink_name);
            loop->m_next.defaultSource = text(info->default_source_name);
        }
        loop->partDone();
    }

    static void onSink(pa_context*, const pa_sink_info* info, int eol, void* self) {
        auto* loop = static_cast<Loop*>(self);
        // A nonzero `eol` ends the list, also on error, keeping the sinks read so far.
        if (eol != 0)
            loop->partDone();
        else if (info)
            loop->m_next.sinks.append(sinkOf(*info));
    }

    static void onSource(pa_context*, const pa_source_info* info, int eol, void* self) {
        auto* loop = static_cast<Loop*>(self);
        if (eol != 0)
            loop->partDone();
        else if (info)
            loop->m_next.sources.append(sourceOf(*info));
    }

    void publish(const PulseState& state) {
        // The state is copied into the lambda; `m_owner` as the context object runs it on the
        // owner's thread.
        QMetaObject::invokeMethod(
            m_owner, [owner = m_owner, state] { owner->take(state); }, Qt::QueuedConnection);
    }

    PulseConnection* m_owner;
    pa_threaded_mainloop* m_mainloop;
    pa_context* m_context = nullptr;
    pa_time_event* m_retry = nullptr;
    pa_usec_t m_retryUsec = firstRetryUsec;
    bool m_refreshing = false;
    bool m_dirty = false;
    int m_partsLeft = 0;
    PulseState m_next;
};

// The loop starts inside the constructor, so a first state is posted as soon as the server answers
// or fails.
PulseConnection::PulseConnection(QObject* parent)
    : QObject(parent)
    , m_loop(std::make_unique<Loop>(this)) {}

PulseConnection::~PulseConnection() {
    m_loop.reset(); // stops libpulse's thread before the connection goes
}

pa_context* PulseConnection::context() const {
    return m_loop->context();
}

pa_mainloop_api* PulseConnection::api() const {
    return pa_threaded_mainloop_get_api(m_loop->mainloop());
}

// Each snapshot replaces the last one whole and emits, even when nothing changed.
void PulseConnection::take(const PulseState& state) {
    m_state = state;
    emit stateChanged();
}

PulseConnection::Lock::Lock(const PulseConnection& connection)
    : m_loop(connection.m_loop->mainloop()) {
    // Callbacks on the loop's own thread hold it already.
    if (m_loop && pa_threaded_mainloop_in_thread(m_loop))
        m_loop = nullptr;
    // A null loop, from a failed creation or from being on the loop's thread, makes the lock do
    // nothing.
    if (m_loop)
        pa_threaded_mainloop_lock(m_loop);
}

PulseConnection::Lock::~Lock() {
    if (m_loop)
        pa_threaded_mainloop_unlock(m_loop);
}

} // namespace velk
