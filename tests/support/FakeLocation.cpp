/*
 * Each manager reads and writes the service's shared status, log and scripts, and times its
 * answers and deliveries with the clock's schedule in virtual time. Managers log their creation
 * and destruction, so a test can see how many are alive.
 */
#include "FakeLocation.h"

#include "FakeClock.h"

namespace velk {

class FakeLocation::Manager final : public LocationManager {
public:
    explicit Manager(FakeLocation& service)
        : m_service(service) {
        m_service.events.append(QStringLiteral("made"));
    }
    ~Manager() override { m_service.events.append(QStringLiteral("released")); }

    LocationAuthorizationStatus authorizationStatus() const override { return m_service.status; }

    void requestWhenInUseAuthorization() override {
        m_service.events.append(QStringLiteral("request"));
        // Every request is logged, but one is answered only while the status is undetermined and
        // an answer is scripted.
        if (m_service.status != LocationAuthorizationStatus::notDetermined || !m_service.requestAnswer)
            return;
        const Answer answer = *m_service.requestAnswer;
        // The answer belongs to the app, so it lands even when this manager has gone.
        FakeLocation& service = m_service;
        // Tied to the service's lifetime object rather than to this manager, so the answer still
        // lands after the manager is gone and is dropped if the service goes first. The status is
        // checked again on arrival, so a status the test set in the meantime is kept.
        m_service.m_clock.schedule(answer.afterMs, &m_service.m_lifetime, [&service, answer] {
            if (service.status == LocationAuthorizationStatus::notDetermined)
                service.status = answer.status;
        });
    }

    void setDesiredAccuracy(double metres) override {
        m_service.events.append(metres == accuracyBest
                                    ? QStringLiteral("accuracy best")
                                    : QStringLiteral("accuracy ") + QString::number(metres));
    }

    void startUpdatingLocation() override {
        m_service.events.append(QStringLiteral("start"));
        m_updating = true;
        // For example, start (1), stop, start (2): a delivery queued under 1 then finds session 2
        // and is skipped.
        const int session = ++m_session;
        for (const Delivery& delivery : std::as_const(m_service.deliveries)) {
            // This manager is the context, so destroying it drops every pending delivery.
            m_service.m_clock.schedule(delivery.afterMs, this,
                                       [this, session, locations = delivery.locations] {
                                           if (m_updating && m_session == session)
                                               emit locationsUpdated(locations);
                                       });
        }
    }

    void stopUpdatingLocation() override {
        m_service.events.append(QStringLiteral("stop"));
        m_updating = false;
    }

private:
    FakeLocation& m_service;
    bool m_updating = false;
    // Deliveries of an earlier start never reach a later one.
    int m_session = 0;
};

FakeLocation::FakeLocation(FakeClock& clock)
    : m_clock(clock) {}

std::unique_ptr<LocationManager> FakeLocation::makeManager() {
    return std::make_unique<Manager>(*this);
}

} // namespace velk
