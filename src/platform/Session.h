#pragma once

#include "SensorPresence.h"

#include <QObject>

namespace velk {

// The operator's session as the app sees it: the app leaving and regaining the foreground, the
// session being locked, whether protected data can be read (the session is unlocked), and the
// output volume of the app's output device. Signals are delivered on the main thread.
class Session : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether the platform reports the session's lock at all.
    virtual SensorPresence lockPresence() const = 0;
    // Whether data protected by the lock can be read now: the session is not locked.
    virtual bool isProtectedDataAvailable() const = 0;
    // Whether the output volume can be read: unknown until its first reading.
    virtual SensorPresence outputVolumePresence() const = 0;
    // The output volume, 0 to 1; meaningful only while its presence is `present`.
    virtual float outputVolume() const = 0;
    // Milliseconds on a clock that keeps running while the machine is suspended (a lock often
    // suspends it), for measuring absences.
    virtual qint64 bootTimeMs() const = 0;

signals:
    void lockPresenceChanged();
    // The session is about to be locked.
    void protectedDataWillBecomeUnavailable();
    void willResignActive();
    void didBecomeActive();
    // The volume became readable (then `outputVolume` is where it stands: no change of volume) or
    // stopped being readable.
    void outputVolumePresenceChanged();
    void outputVolumeChanged(float volume);
};

} // namespace velk
