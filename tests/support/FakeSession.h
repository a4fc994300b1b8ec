#pragma once

#include "platform/Session.h"

namespace velk {

// A session whose lock, foreground and volume a test drives: set the fields, then emit the
// signals (or use the helpers, which do both).
class FakeSession final : public Session {
    Q_OBJECT

public:
    SensorPresence lockPresence() const override { return lock; }
    bool isProtectedDataAvailable() const override { return protectedDataAvailable; }
    SensorPresence outputVolumePresence() const override { return volumePresence; }
    float outputVolume() const override { return volume; }
    qint64 bootTimeMs() const override { return bootMs; }

    void setVolume(float v) {
        volume = v;
        emit outputVolumeChanged(v);
    }
    // The volume's first reading (or its loss, with anything but `present`).
    void setVolumePresence(SensorPresence presence, float v = 0) {
        volumePresence = presence;
        volume = v;
        emit outputVolumePresenceChanged();
    }
    void setLockPresence(SensorPresence presence) {
        lock = presence;
        emit lockPresenceChanged();
    }

    SensorPresence lock = SensorPresence::present;
    bool protectedDataAvailable = true;
    SensorPresence volumePresence = SensorPresence::present;
    float volume = 0.5f;
    qint64 bootMs = 5'000'000;
};

} // namespace velk
