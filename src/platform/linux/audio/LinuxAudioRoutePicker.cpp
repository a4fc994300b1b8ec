/*
 * Lists the connection's PulseAudio sinks as routes, labelled by description or by name when the
 * description is empty, and keeps a choice only for a sink currently known.
 */
#include "platform/linux/audio/LinuxAudioRoutePicker.h"

#include "platform/linux/audio/PulseConnection.h"

namespace velk {

LinuxAudioRoutePicker::LinuxAudioRoutePicker(std::shared_ptr<PulseConnection> pulse, QObject* parent)
    : AudioRoutePicker(parent)
    , m_pulse(std::move(pulse)) {}

QList<AudioRoutePicker::Route> LinuxAudioRoutePicker::routes() const {
    QList<Route> routes;
    for (const PulseSink& sink : m_pulse->state().sinks)
        routes << Route{sink.name, sink.description.isEmpty() ? sink.name : sink.description};
    return routes;
}

void LinuxAudioRoutePicker::choose(const QString& id) {
    // An unknown id leaves the previous choice in place.
    if (m_pulse->state().sink(id))
        m_chosen = id;
}

} // namespace velk
