#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <chrono>

namespace velk {

class AudioSession;
class Clock;

// How long a card waits for the sound server's first state (or its return) before it decides.
inline constexpr std::chrono::milliseconds soundServerWaitLimit{5000};

// "Waiting for the sound server…": the devices are not known yet.
QString waitingForSoundServerText();
// "The sound server is not answering.": they were awaited in vain.
QString soundServerNotAnsweringText();

// Resumes once `session` knows its devices, or once `limit` has passed on `clock`; whether it
// knows them. Resumes at once when it knows them already.
QCoro::Task<bool> waitForDevices(AudioSession& session, Clock& clock,
                                 std::chrono::milliseconds limit = soundServerWaitLimit);

// Whether a card can read the session's devices now: known; waited for, from the moment they
// were last unknown, for at most the limit; or not answering after that wait. It signals each
// change of its state and each change of the devices.
class SoundServerWatch final : public QObject {
    Q_OBJECT

public:
    enum class State { known, waiting, notAnswering };

    SoundServerWatch(AudioSession& session, Clock& clock, QObject* parent = nullptr);

    State state() const { return m_state; }

signals:
    void changed();

private:
    void devicesChanged();
    void startWaiting();

    AudioSession& m_session;
    Clock& m_clock;
    State m_state = State::known;
    // Counts the waits, so that the end of an earlier one is not taken for the current one's.
    quint64 m_waits = 0;
};

} // namespace velk
