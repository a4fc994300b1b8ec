#pragma once

#include "platform/AudioSession.h"
#include "results/Environment.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <memory>

namespace velk {

class SoundMeter;

// One microphone card's measurement: four seconds of listening on the microphone that faces the
// card's way, then the sentence on what it heard, and the test marked. A run is never cancelled:
// it keeps this object (and its meter, whose recording the card plays back) alive to its end.
class MicRun final : public QObject {
    Q_OBJECT

public:
    MicRun(const Environment& env, qint64 testId, MicOrientation orientation);
    ~MicRun() override;

    qint64 testId() const { return m_testId; }
    MicOrientation orientation() const { return m_orientation; }
    SoundMeter& meter() const { return *m_meter; }

    // The last run's measurement sentence, why it measured nothing, or the refusal; empty while a
    // run goes on.
    QString result() const { return m_result; }
    // The last measurement met the rule.
    bool good() const { return m_good; }
    // The last run measured nothing (the microphone did not start, or capture ended by itself):
    // `result` says why.
    bool failed() const { return m_failed; }
    // The run waits for the sound server to tell its devices: `result` says so.
    bool waiting() const { return m_waiting; }
    // The second of the measurement in progress, 1 to 4.
    int seconds() const { return m_seconds; }

    // Starts a run unless one is going on, from the tap on, the permission prompt included.
    static void measure(const std::shared_ptr<MicRun>& run);

signals:
    void changed();

private:
    static QCoro::Task<> keepAlive(std::shared_ptr<MicRun> run);
    QCoro::Task<> steps();
    void fail();
    void finish();

    Environment m_env;
    qint64 m_testId;
    MicOrientation m_orientation;
    std::unique_ptr<SoundMeter> m_meter;
    QString m_result;
    bool m_good = false;
    bool m_failed = false;
    bool m_waiting = false;
    int m_seconds = 0;
    bool m_started = false;
};

} // namespace velk
