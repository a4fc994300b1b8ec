#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <optional>

namespace velk {

class ResultStore;
class Session;

// Infers the side button and the volume buttons while the battery screen is shown: a session lock,
// or a return to the foreground after more than 1.5 s away with protected data available, stands
// for the side button (test 30); a rise and a fall of the output volume stand for the two volume
// buttons (test 31). It marks those tests as exercised and records nothing.
class ButtonWatcher final : public QObject {
    Q_OBJECT

public:
    explicit ButtonWatcher(Session& session, QObject* parent = nullptr);

    bool powerSeen() const { return m_powerSeen; }
    bool volUp() const { return m_volUp; }
    bool volDown() const { return m_volDown; }
    float volume() const { return m_volume; }

    // Observes from now on; the previous volume is read afresh, and again at the volume's first
    // reading when it has none yet. The store is held weakly.
    void start(ResultStore& store);
    // Observes nothing until the next start; the flags stay.
    void stop();

    void volumeChanged(float v);
    void deviceLocked();
    void appResigned();
    void appBecameActive();

signals:
    void changed();

private:
    // The volume of this moment becomes the previous one, so that the next change is compared with it.
    void rebaseVolume();

    Session& m_session;
    QPointer<ResultStore> m_store;
    QList<QMetaObject::Connection> m_connections;
    bool m_powerSeen = false;
    bool m_volUp = false;
    bool m_volDown = false;
    float m_volume = 0;
    float m_last = -1;
    std::optional<qint64> m_resignedAt; // boot-time ms
};

} // namespace velk
