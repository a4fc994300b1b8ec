#pragma once

#include "platform/AudioRoutePicker.h"

#include <memory>

namespace velk {

class PulseConnection;

// The route picker on Linux: PulseAudio's sinks (Bluetooth headsets among them) as the connection
// last read them. The choice is kept here for the app's own streams to open their output on; the
// system's default sink is never changed.
class LinuxAudioRoutePicker final : public AudioRoutePicker {
    Q_OBJECT

public:
    explicit LinuxAudioRoutePicker(std::shared_ptr<PulseConnection> pulse, QObject* parent = nullptr);

    QList<Route> routes() const override;
    QString chosen() const override { return m_chosen; }
    void choose(const QString& id) override;

private:
    std::shared_ptr<PulseConnection> m_pulse;
    QString m_chosen;
};

} // namespace velk
