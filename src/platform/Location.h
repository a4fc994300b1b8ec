#pragma once

#include <QList>
#include <QObject>
#include <memory>

namespace velk {

// Whether the app may use the device's location: never asked, not allowed and not changeable by
// the user, refused, allowed always, allowed while the app is in use.
enum class LocationAuthorizationStatus {
    notDetermined,
    restricted,
    denied,
    authorizedAlways,
    authorizedWhenInUse
};

// One position that the location service delivered.
struct LocationFix {
    // The radius of uncertainty in metres; negative when the position is not valid.
    double horizontalAccuracy = -1;

    friend bool operator==(const LocationFix&, const LocationFix&) = default;
};

// The app's line to the location service. The authorisation is the app's, kept by the system
// across managers; positions arrive on the main thread, only between a start and a stop.
class LocationManager : public QObject {
    Q_OBJECT

public:
    // The desired accuracy that asks for the best the hardware can do.
    static constexpr double accuracyBest = -1;

    using QObject::QObject;

    virtual LocationAuthorizationStatus authorizationStatus() const = 0;
    // Asks the user to allow the location while the app is in use; the answer comes later, as a
    // changed status. Only meaningful while the status is not determined.
    virtual void requestWhenInUseAuthorization() = 0;
    // In metres; `accuracyBest` for the best there is.
    virtual void setDesiredAccuracy(double metres) = 0;
    virtual void startUpdatingLocation() = 0;
    virtual void stopUpdatingLocation() = 0;

signals:
    // New positions, oldest first; the list may be empty.
    void locationsUpdated(const QList<velk::LocationFix>& locations);
};

// Makes location managers.
class Location {
public:
    virtual ~Location() = default;

    virtual std::unique_ptr<LocationManager> makeManager() = 0;
};

} // namespace velk
