#pragma once

#include "platform/Location.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <optional>

namespace velk {

class FakeClock;

// The location service as a test scripts it in virtual time. The authorisation status is the
// app's, shared by every manager made. A request while the status is not determined is answered
// with `requestAnswer` after its delay (never, when there is none: the dialog stays open). After
// each start of updates, every entry of `deliveries` is delivered `afterMs` after the start, as
// long as updates run on that manager and it is alive.
//
// `events` logs what the managers were asked: "made", "request", "accuracy best" (or the
// metres), "start", "stop", "released".
class FakeLocation final : public Location {
public:
    struct Answer {
        qint64 afterMs = 0;
        LocationAuthorizationStatus status = LocationAuthorizationStatus::authorizedWhenInUse;
    };
    struct Delivery {
        qint64 afterMs = 0;
        QList<LocationFix> locations;
    };

    explicit FakeLocation(FakeClock& clock);

    std::unique_ptr<LocationManager> makeManager() override;

    // One fix of `accuracy` metres, `afterMs` after each start.
    void setFix(double accuracy, qint64 afterMs) { deliveries = {{afterMs, {LocationFix{accuracy}}}}; }

    LocationAuthorizationStatus status = LocationAuthorizationStatus::notDetermined;
    std::optional<Answer> requestAnswer;
    QList<Delivery> deliveries;

    QStringList events;

private:
    class Manager;

    FakeClock& m_clock;
    // Keeps the scripted answers of the service from outliving it.
    QObject m_lifetime;
};

} // namespace velk
