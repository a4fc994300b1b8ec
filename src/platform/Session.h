#pragma once

#include <QObject>

namespace velk {

// The operator's session as the app sees it: the app leaving and regaining the foreground, the
// session being locked, whether protected data can be read (the session is unlocked), and the
// output volume of the app's output device. Signals are delivered on the main thread.
class Session : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether data protected by the lock can be read now: the session is not locked.
    virtual bool isProtectedDataAvailable() const = 0;
    // The output volume, 0 to 1.
    virtual float outputVolume() const = 0;
    // Milliseconds on a clock that keeps running while the machine is suspended (a lock often
    // suspends it), for measuring absences.
    virtual qint64 bootTimeMs() const = 0;

signals:
    // The session is about to be locked.
    void protectedDataWillBecomeUnavailable();
    void willResignActive();
    void didBecomeActive();
    void outputVolumeChanged(float volume);
};

} // namespace velk
