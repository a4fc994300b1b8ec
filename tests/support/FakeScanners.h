#pragma once

#include "platform/CodeScanner.h"

#include <QPointer>
#include <QWidget>
#include <memory>

namespace velk {

// What the fake scanners of one platform share: the phone's abilities and the counts a test reads.
struct FakeScannerState {
    bool known = true;
    bool supported = true;
    bool available = true;
    bool startFails = false;
    int created = 0;
    int started = 0;
    int stopped = 0;
    int previews = 0;
};

// A scanner whose items the test pushes. Pushed items arrive only while it is scanning, as a
// camera's would.
class FakeCodeScanner final : public CodeScanner {
    Q_OBJECT

public:
    FakeCodeScanner(const ScanOptions& options, std::shared_ptr<FakeScannerState> state);

    ScanOptions options() const override { return m_options; }
    // Succeeds when the phone is supported and available and starting is not set to fail.
    bool start() override;
    void stop() override;
    bool isScanning() const override { return m_scanning; }
    QWidget* createPreview(QWidget* parent) override;

    // Emit the items as added or updated; false (nothing emitted) while not scanning.
    bool pushAdded(const QList<ScannedItem>& items);
    bool pushUpdated(const QList<ScannedItem>& items);
    // The camera gives up while scanning: scanning stops and `failed` is emitted.
    void fail();

    int startCount() const { return m_starts; }
    int stopCount() const { return m_stops; }
    // The latest preview made, while it exists.
    QWidget* preview() const { return m_preview; }

private:
    ScanOptions m_options;
    std::shared_ptr<FakeScannerState> m_state;
    QPointer<QWidget> m_preview;
    bool m_scanning = false;
    int m_starts = 0;
    int m_stops = 0;
};

// Makes fake scanners and keeps count of them, including those already destroyed.
class FakeScanners final : public Scanners {
public:
    FakeScanners();

    bool isKnown() const override { return m_state->known; }
    bool isSupported() const override { return m_state->known && m_state->supported; }
    bool isAvailable() const override { return m_state->known && m_state->available; }
    std::unique_ptr<CodeScanner> create(const ScanOptions& options) override;

    // Each change is announced, as the camera list announces a new listing.
    void setKnown(bool known) { change(m_state->known, known); }
    void setSupported(bool supported) { change(m_state->supported, supported); }
    void setAvailable(bool available) { change(m_state->available, available); }
    // Every later start() fails (returns false), as on a camera that cannot be opened.
    void setStartFails(bool fails) { m_state->startFails = fails; }

    // Counts over every scanner made so far.
    int createdCount() const { return m_state->created; }
    int startedCount() const { return m_state->started; }
    int stoppedCount() const { return m_state->stopped; }
    int previewCount() const { return m_state->previews; }

    // The scanner made last, while its owner keeps it; null once destroyed or before the first.
    FakeCodeScanner* latest() const { return m_latest; }
    // The options the last scanner was made with.
    ScanOptions lastOptions() const { return m_lastOptions; }

private:
    void change(bool& field, bool value) {
        field = value;
        emit availabilityChanged();
    }

    std::shared_ptr<FakeScannerState> m_state;
    QPointer<FakeCodeScanner> m_latest;
    ScanOptions m_lastOptions;
};

} // namespace velk
