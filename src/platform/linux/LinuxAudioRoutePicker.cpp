/*
 * Lists the system's audio outputs as routes, each keyed by the UTF-8 form of its device id, and
 * remembers a chosen id. chosenDevice maps that id back to a device and falls back to the default
 * output.
 */
#include "LinuxAudioRoutePicker.h"

#include <QMediaDevices>

namespace velk {

namespace {

QString idOf(const QAudioDevice& device) {
    return QString::fromUtf8(device.id());
}

} // namespace

QList<AudioRoutePicker::Route> LinuxAudioRoutePicker::routes() const {
    QList<Route> routes;
    for (const QAudioDevice& device : QMediaDevices::audioOutputs())
        routes << Route{idOf(device), device.description()};
    return routes;
}

void LinuxAudioRoutePicker::choose(const QString& id) {
    for (const QAudioDevice& device : QMediaDevices::audioOutputs()) {
        // An id not among the current outputs is ignored, and the previous choice stands.
        if (idOf(device) == id) {
            m_chosen = id;
            return;
        }
    }
}

QAudioDevice LinuxAudioRoutePicker::chosenDevice() const {
    for (const QAudioDevice& device : QMediaDevices::audioOutputs()) {
        // A chosen output that has since gone, or no choice at all, falls through to the default.
        if (!m_chosen.isEmpty() && idOf(device) == m_chosen)
            return device;
    }
    return QMediaDevices::defaultAudioOutput();
}

} // namespace velk
