/*
 * Reads the name and type of one PulseAudio sink by running a private main loop on the calling
 * thread until each step is answered or one shared deadline passes. readPulseOutputs builds a
 * SinkQuery, which connects without starting a server. run waits for the context to be ready, asks
 * the server for its default sink when no sink is named, and then asks for that sink's info.
 * onSink turns the sink's port type and properties into SinkFacts, and outputType maps them to a
 * label. Any failure or time-out yields an empty list.
 */
#include "PulseOutputs.h"

#include <QDeadlineTimer>
#include <pulse/pulseaudio.h>

namespace velk {

namespace {

// Empty string when the list is null or has no such key.
QString property(const pa_proplist* list, const char* key) {
    const char* value = list ? pa_proplist_gets(list, key) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

// One query of the default sink on a private main loop, run on the calling thread.
class SinkQuery {
public:
    // A failed connect leaves m_context null, which run takes as no server.
    SinkQuery() {
        m_loop = pa_mainloop_new();
        if (!m_loop)
            return;
        m_context = pa_context_new(pa_mainloop_get_api(m_loop), "velk-diagnostics");
        if (m_context && pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            pa_context_unref(m_context);
            m_context = nullptr;
        }
    }
    // Teardown runs in reverse order of creation: the operation, then the context, then the loop
    // it was made on.
    ~SinkQuery() {
        if (m_operation)
            pa_operation_unref(m_operation);
        if (m_context) {
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
        }
        if (m_loop)
            pa_mainloop_free(m_loop);
    }
    SinkQuery(const SinkQuery&) = delete;
    SinkQuery& operator=(const SinkQuery&) = delete;

    // One deadline covers the connection and both requests, so a 2000 ms budget with 1500 ms spent
    // connecting leaves 500 ms for the rest.
    QList<AudioOutput> run(const QString& sink, int timeoutMs) {
        if (!m_context)
            return {};
        const QDeadlineTimer deadline(timeoutMs);
        // Waits until the context is either ready or failed; only READY goes on.
        if (!iterateUntil(deadline,
                          [&] {
                              const pa_context_state_t state = pa_context_get_state(m_context);
                              return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
                          }) ||
            pa_context_get_state(m_context) != PA_CONTEXT_READY)
            return {};
        if (sink.isEmpty()) {
            m_operation = pa_context_get_server_info(m_context, &SinkQuery::onServer, this);
            if (!m_operation || !iterateUntil(deadline, [&] { return m_serverDone; }) ||
                m_defaultSink.isEmpty())
                return {};
            // The server-info operation is released here because m_operation is reused for the
            // sink request, and the destructor releases only the last one.
            pa_operation_unref(m_operation);
        } else {
            m_defaultSink = sink;
        }
        m_operation = pa_context_get_sink_info_by_name(m_context, m_defaultSink.toUtf8().constData(),
                                                       &SinkQuery::onSink, this);
        if (!m_operation || !iterateUntil(deadline, [&] { return m_sinkDone; }))
            return {};
        // An unknown sink name ends with no entry, so the list is empty.
        return m_outputs;
    }

private:
    // Each turn runs one prepare, poll and dispatch round, with the poll limited to the time left
    // converted to microseconds. A context that stops being ready while an operation is pending
    // ends the wait as failed.
    template <typename Done> bool iterateUntil(const QDeadlineTimer& deadline, Done done) {
        while (!done()) {
            if (deadline.hasExpired() ||
                pa_mainloop_prepare(m_loop, int(deadline.remainingTime() * 1000)) < 0 ||
                pa_mainloop_poll(m_loop) < 0 || pa_mainloop_dispatch(m_loop) < 0)
                return false;
            // While connecting, no operation is pending, so the context's passing states do not
            // end the wait.
            if (pa_context_get_state(m_context) != PA_CONTEXT_READY && m_operation)
                return false;
        }
        return true;
    }

    // Leaves m_defaultSink empty when the server names none, which run treats as no output.
    static void onServer(pa_context*, const pa_server_info* info, void* self) {
        auto* query = static_cast<SinkQuery*>(self);
        if (info && info->default_sink_name)
            query->m_defaultSink = QString::fromUtf8(info->default_sink_name);
        query->m_serverDone = true;
    }

    // Called once per matching sink, then once more with a nonzero eol (end or error). Either a
    // nonzero eol or a null info marks the request done.
    static void onSink(pa_context*, const pa_sink_info* info, int eol, void* self) {
        auto* query = static_cast<SinkQuery*>(self);
        if (eol != 0 || !info) {
            query->m_sinkDone = true;
            return;
        }
        SinkFacts facts;
        if (info->active_port)
            facts.activePortType = info->active_port->type;
        facts.formFactor = property(info->proplist, PA_PROP_DEVICE_FORM_FACTOR);
        facts.bus = property(info->proplist, PA_PROP_DEVICE_BUS);
        facts.bluetoothProtocol = property(info->proplist, "bluetooth.protocol");
        const QString description = info->description ? QString::fromUtf8(info->description) : QString();
        // The description is preferred, falling back to the sink's name when it is empty.
        query->m_outputs.append(AudioOutput{
            description.isEmpty() ? QString::fromUtf8(info->name) : description, outputType(facts)});
    }

    pa_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_operation* m_operation = nullptr;
    QString m_defaultSink;
    bool m_serverDone = false;
    bool m_sinkDone = false;
    QList<AudioOutput> m_outputs;
};

} // namespace

// Bus and port type are checked before the form factor, so a Bluetooth sink whose form factor is
// headset is Bluetooth, not Headphones. For example, protocol "headset-head-unit" becomes
// "headset_head_unit" and gives Bluetooth HFP, while an empty or "a2dp_sink" protocol gives
// Bluetooth A2DP.
QString outputType(const SinkFacts& facts) {
    if (facts.bus == QLatin1String("bluetooth") ||
        facts.activePortType == std::uint32_t(PA_DEVICE_PORT_TYPE_BLUETOOTH)) {
        // PulseAudio writes "headset_head_unit", PipeWire "headset-head-unit" or "hfp_hf".
        const QString protocol = facts.bluetoothProtocol.toLower().replace(u'-', u'_');
        if (protocol.startsWith(QLatin1String("bap")))
            return QStringLiteral("Bluetooth LE");
        const bool handsFree = protocol.startsWith(QLatin1String("headset")) ||
                               protocol.startsWith(QLatin1String("handsfree")) ||
                               protocol.startsWith(QLatin1String("hsp")) ||
                               protocol.startsWith(QLatin1String("hfp"));
        return handsFree ? QStringLiteral("Bluetooth HFP") : QStringLiteral("Bluetooth A2DP");
    }
    if (facts.bus == QLatin1String("usb") || facts.activePortType == std::uint32_t(PA_DEVICE_PORT_TYPE_USB))
        return QStringLiteral("USB");
    // Port types not listed fall through to the form factor.
    if (facts.activePortType) {
        switch (*facts.activePortType) {
        case PA_DEVICE_PORT_TYPE_SPEAKER:
            return QStringLiteral("Speaker");
        case PA_DEVICE_PORT_TYPE_HEADPHONES:
        case PA_DEVICE_PORT_TYPE_HEADSET:
            return QStringLiteral("Headphones");
        case PA_DEVICE_PORT_TYPE_HANDSET:
        case PA_DEVICE_PORT_TYPE_EARPIECE:
            return QStringLiteral("Receiver");
        case PA_DEVICE_PORT_TYPE_HDMI:
        case PA_DEVICE_PORT_TYPE_TV:
            return QStringLiteral("HDMI");
        case PA_DEVICE_PORT_TYPE_LINE:
        case PA_DEVICE_PORT_TYPE_SPDIF:
            return QStringLiteral("Line Out");
        default:
            break;
        }
    }
    const QString& form = facts.formFactor;
    if (form == QLatin1String("speaker") || form == QLatin1String("internal"))
        return QStringLiteral("Speaker");
    if (form == QLatin1String("headphone") || form == QLatin1String("headset"))
        return QStringLiteral("Headphones");
    if (form == QLatin1String("handset"))
        return QStringLiteral("Receiver");
    if (form == QLatin1String("tv"))
        return QStringLiteral("HDMI");
    return QStringLiteral("Unknown");
}

QList<AudioOutput> readPulseOutputs(const QString& sink, int timeoutMs) {
    SinkQuery query;
    return query.run(sink, timeoutMs);
}

} // namespace velk
