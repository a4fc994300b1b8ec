#pragma once

#include "platform/AudioRoutePicker.h"

#include <QAudioDevice>

namespace velk {

// The route picker on Linux: the audio outputs Qt Multimedia lists (PulseAudio's sinks, Bluetooth
// headsets among them). The choice is kept here for the app's own streams to open their output on;
// the system's default sink is never changed.
class LinuxAudioRoutePicker final : public AudioRoutePicker {
    Q_OBJECT

public:
    using AudioRoutePicker::AudioRoutePicker;

    QList<Route> routes() const override;
    QString chosen() const override { return m_chosen; }
    void choose(const QString& id) override;

    // The output the app's streams should open: the chosen one while it is there, else the
    // system's default output.
    QAudioDevice chosenDevice() const;

private:
    QString m_chosen;
};

} // namespace velk
