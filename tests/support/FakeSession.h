#pragma once

#include "platform/Session.h"

namespace velk {

// A session whose lock, foreground and volume a test drives: set the fields, then emit the
// signals (or use the helpers, which do both).
class FakeSession final : public Session {
    Q_OBJECT

public:
    bool isProtectedDataAvailable() const override { return protectedDataAvailable; }
    float outputVolume() const override { return volume; }
    qint64 bootTimeMs() const override { return bootMs; }

    void setVolume(float v) {
        volume = v;
        emit outputVolumeChanged(v);
    }

    bool protectedDataAvailable = true;
    float volume = 0.5f;
    qint64 bootMs = 5'000'000;
};

} // namespace velk
