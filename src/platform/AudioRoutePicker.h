#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace velk {

// The outputs the operator can send the app's sound to (speakers, headsets, Bluetooth devices) and
// the one chosen, as the phone's route picker offers them. The choice is the app's own: it routes
// the app's streams only and never changes the system's default output. Main thread only.
class AudioRoutePicker : public QObject {
    Q_OBJECT

public:
    struct Route {
        QString id;
        QString name;
        friend bool operator==(const Route&, const Route&) = default;
    };

    using QObject::QObject;

    // The outputs there are now, in the system's order.
    virtual QList<Route> routes() const = 0;
    // The id of the chosen output; empty while the app follows the system's default output.
    virtual QString chosen() const = 0;
    // Sends the app's sound to the output `id` (one of `routes`); an unknown id changes nothing.
    virtual void choose(const QString& id) = 0;
};

} // namespace velk
