#pragma once

#include "platform/Session.h"

#include <QDBusConnection>
#include <QString>
#include <memory>

namespace velk {

class PulseConnection;

// The session on Linux: the foreground from Qt's application state, the lock from logind's session
// object (its Lock and Unlock signals and LockedHint, either of which makes a lock) over the bus
// handed in, the output volume of the default sink from PulseAudio's connection (followed again
// when the server comes back), absences on CLOCK_BOOTTIME. Without logind the lock is absent and
// the session counts as unlocked; while PulseAudio does not answer the volume is not known.
class LinuxSession final : public Session {
    Q_OBJECT

public:
    // `sessionId` is logind's id of this session; "auto" lets logind find the caller's. Without
    // `pulse` the session makes a connection of its own.
    explicit LinuxSession(QDBusConnection bus = QDBusConnection::systemBus(),
                          QString sessionId = defaultSessionId(), std::shared_ptr<PulseConnection> pulse = {},
                          QObject* parent = nullptr);
    ~LinuxSession() override;

    static QString defaultSessionId();

    SensorPresence lockPresence() const override { return m_lockPresence; }
    bool isProtectedDataAvailable() const override { return !m_locked; }
    SensorPresence outputVolumePresence() const override { return m_volumePresence; }
    float outputVolume() const override { return m_volume; }
    qint64 bootTimeMs() const override;

    // Whether logind's session object was found and PulseAudio reported a volume (for tests).
    bool hasLockState() const { return !m_sessionPath.isEmpty(); }
    bool hasVolume() const { return m_volumePresence == SensorPresence::present; }

private slots:
    void onLock();
    void onUnlock();
    void onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                             const QStringList& invalidated);

private:
    void onPulseState();
    void watchSession(const QString& path);
    void setLockPresence(SensorPresence presence);
    void setLocked(bool locked);
    void setVolume(float volume);
    void setVolumePresence(SensorPresence presence);

    QDBusConnection m_bus;
    QString m_sessionPath;
    SensorPresence m_lockPresence = SensorPresence::unknown;
    bool m_locked = false;
    SensorPresence m_volumePresence = SensorPresence::unknown;
    float m_volume = 0;
    std::shared_ptr<PulseConnection> m_pulse;
};

} // namespace velk
