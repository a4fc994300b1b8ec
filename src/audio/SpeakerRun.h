#pragma once

#include "MeasurementSentences.h"
#include "results/Environment.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <chrono>
#include <memory>

namespace velk {

class AudioSession;
class SoundMeter;

// Whether the session has an earpiece among its outputs.
bool hasEarpiece(const AudioSession& session);

// One speaker card's measurement: listens to the room, plays the test tone (left, then right for
// the balance), listens again, and writes the sentence that compares the two; then marks the test.
// A run is never cancelled: it keeps this object (and its meter) alive to its end, so the card
// that shows it may go away meanwhile.
class SpeakerRun final : public QObject {
    Q_OBJECT

public:
    // How long the microphone may take to give its first level before the run measures nothing.
    static constexpr std::chrono::milliseconds firstLevelLimit{2000};

    SpeakerRun(const Environment& env, qint64 testId, SpeakerKind kind);
    ~SpeakerRun() override;

    qint64 testId() const { return m_testId; }
    SpeakerKind kind() const { return m_kind; }
    SoundMeter& meter() const { return *m_meter; }

    // The last measurement sentence, why nothing was measured, or the refusal.
    QString result() const { return m_result; }
    // The last measurement met its threshold.
    bool good() const { return m_good; }
    // The last run measured nothing (the microphone did not start or gave too few levels):
    // `result` says why.
    bool meterFailed() const { return m_meterFailed; }
    // A measurement is in progress (the permission has been granted).
    bool busy() const { return m_busy; }
    // The run waits for the sound server to tell its devices: `result` says so.
    bool waiting() const { return m_waiting; }

    // Starts a run unless one is going on, from the tap on, the permission prompt included.
    static void measure(const std::shared_ptr<SpeakerRun>& run);

signals:
    void changed();

private:
    static QCoro::Task<> keepAlive(std::shared_ptr<SpeakerRun> run);
    QCoro::Task<> steps();
    void setBusy(bool busy);

    Environment m_env;
    qint64 m_testId;
    SpeakerKind m_kind;
    std::unique_ptr<SoundMeter> m_meter;
    QString m_result;
    bool m_good = false;
    bool m_meterFailed = false;
    bool m_busy = false;
    bool m_waiting = false;
    bool m_started = false;
};

} // namespace velk
