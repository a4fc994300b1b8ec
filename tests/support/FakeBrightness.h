#pragma once

#include "platform/Brightness.h"

#include <QList>
#include <algorithm>
#include <cmath>

namespace velk {

// A backlight of `maxRaw` steps whose level a test sets and reads back; every level asked for is
// kept in `requested`, every snapshot put back in `restored`. With `available` false it reads and
// writes nothing, as a machine without a backlight.
class FakeBrightness final : public Brightness {
    Q_OBJECT

public:
    bool isAvailable() const override { return available; }
    std::optional<double> brightness() const override {
        return available ? std::optional<double>(double(raw) / double(maxRaw)) : std::nullopt;
    }
    void setBrightness(double level) override {
        if (!available)
            return;
        requested.append(level);
        setRaw(std::llround(std::clamp(level, 0.0, 1.0) * double(maxRaw)));
    }
    std::optional<Snapshot> snapshot() const override {
        return available ? std::optional<Snapshot>(Snapshot{*brightness(), raw}) : std::nullopt;
    }
    void restore(const Snapshot& snapshot) override {
        if (!available)
            return;
        restored.append(snapshot.raw);
        setRaw(snapshot.raw);
    }

    // A change made elsewhere (the operator's own control), as the platform reports it.
    void setRaw(qint64 value) {
        raw = value;
        emit brightnessChanged(double(raw) / double(maxRaw));
    }

    bool available = true;
    qint64 maxRaw = 1000;
    qint64 raw = 500;
    QList<double> requested;
    QList<qint64> restored;
};

} // namespace velk
