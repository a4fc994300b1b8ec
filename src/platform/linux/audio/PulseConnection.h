#pragma once

#include "platform/AudioSession.h"

#include <QList>
#include <QObject>
#include <QString>
#include <memory>

struct pa_context;
struct pa_mainloop_api;
struct pa_threaded_mainloop;

namespace velk {

// One sink as the sound server last described it.
struct PulseSink {
    QString name;
    QString description;
    QString type;     // as `outputType` gives it
    float volume = 0; // the average of its channels, 0 to 1
};

// One source as the sound server last described it; the monitor of a sink is no microphone.
struct PulseSource {
    QString name;
    QString description;
    bool monitor = false;
    AudioFormat format;
};

// What the sound server last said: its default sink and source, its sinks and sources in its own
// order. Empty while there is no connection.
struct PulseState {
    bool connected = false;
    QString defaultSink;
    QString defaultSource;
    QList<PulseSink> sinks;
    QList<PulseSource> sources;

    const PulseSink* sink(const QString& name) const;
    const PulseSource* source(const QString& name) const;
};

// The app's one connection to PulseAudio: a context on a threaded main loop, kept for the app's
// life. It follows the server's defaults, sinks and sources, hands each new state to the main
// thread, and connects again with a bounded back-off when the server goes away or is not there
// yet. The capture streams are made on its loop. Made, read and destroyed on the main thread.
class PulseConnection final : public QObject {
    Q_OBJECT

public:
    explicit PulseConnection(QObject* parent = nullptr);
    ~PulseConnection() override;

    // The state as last handed to the main thread; nothing here waits for the server.
    const PulseState& state() const { return m_state; }

    // Holds the loop's lock: the loop's thread runs no callback meanwhile. Never taken on that thread.
    class Lock {
    public:
        explicit Lock(const PulseConnection& connection);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* m_loop;
    };

    // The context of the moment, ready or not, or null; only with the lock held (or on the loop's
    // thread, where every callback runs with it).
    pa_context* context() const;
    // The loop's API, for timers on its thread; with the lock held too.
    pa_mainloop_api* api() const;

signals:
    void stateChanged();

private:
    class Loop;
    void take(const PulseState& state);

    std::unique_ptr<Loop> m_loop;
    PulseState m_state;
};

} // namespace velk
