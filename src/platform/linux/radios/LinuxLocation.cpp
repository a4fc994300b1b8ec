/*
 * Adapts Qt Positioning's default source to the LocationManager interface. Each manager makes its
 * own source, parented to itself. It shares the refusal flag with LinuxLocation, so an AccessError
 * seen by one manager turns the status of every manager to denied. Each valid position is
 * forwarded as a single fix that carries only its horizontal accuracy.
 */
#include "platform/linux/radios/LinuxLocation.h"

#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>

namespace velk {

namespace {

class LinuxLocationManager final : public LocationManager {
    Q_OBJECT

public:
    explicit LinuxLocationManager(std::shared_ptr<bool> accessRefused)
        : m_source(QGeoPositionInfoSource::createDefaultSource(this))
        , m_accessRefused(std::move(accessRefused)) {
        // With no default source, every method below does nothing and the status stays denied.
        if (!m_source)
            return;
        connect(m_source, &QGeoPositionInfoSource::positionUpdated, this, &LinuxLocationManager::deliver);
        connect(m_source, &QGeoPositionInfoSource::errorOccurred, this,
                [this](QGeoPositionInfoSource::Error error) {
                    // Any other error (the default source's late time-out above all) only means no fix.
                    if (error == QGeoPositionInfoSource::AccessError)
                        *m_accessRefused = true;
                });
    }

    LocationAuthorizationStatus authorizationStatus() const override {
        if (!m_source || *m_accessRefused)
            return LocationAuthorizationStatus::denied;
        return LocationAuthorizationStatus::authorizedWhenInUse;
    }

    // The status is never undecided here, so there is nothing to ask.
    void requestWhenInUseAuthorization() override {}

    void setDesiredAccuracy(double metres) override {
        // The requested accuracy is ignored.
        Q_UNUSED(metres);
        // Every method, satellites included: the source then asks for its most exact fixes.
        if (m_source)
            m_source->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
    }

    void startUpdatingLocation() override {
        if (m_source)
            m_source->startUpdates();
    }

    void stopUpdatingLocation() override {
        if (m_source)
            m_source->stopUpdates();
    }

private:
    void deliver(const QGeoPositionInfo& info) {
        // Updates without a valid position are dropped, so they never count as a fix.
        if (!info.isValid())
            return;
        LocationFix fix;
        // Without the attribute, the fix keeps LocationFix's default accuracy.
        if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy))
            fix.horizontalAccuracy = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
        emit locationsUpdated({fix});
    }

    QGeoPositionInfoSource* m_source;
    std::shared_ptr<bool> m_accessRefused;
};

} // namespace

std::unique_ptr<LocationManager> LinuxLocation::makeManager() {
    // The shared pointer is passed, so every manager reads and writes the same flag.
    return std::make_unique<LinuxLocationManager>(m_accessRefused);
}

} // namespace velk

#include "LinuxLocation.moc"
