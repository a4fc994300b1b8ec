/*
 * Every scanner made by one FakeScanners shares its FakeScannerState. The factory's switches
 * therefore reach scanners already made, and its counts include scanners since destroyed. Each
 * scanner also keeps its own start and stop counts.
 */
#include "FakeScanners.h"

#include <QWidget>

namespace velk {

FakeCodeScanner::FakeCodeScanner(const ScanOptions& options, std::shared_ptr<FakeScannerState> state)
    : m_options(options)
    , m_state(std::move(state)) {}

// Both counts rise before the checks, so a refused start still counts. The `known` flag is not
// consulted here.
bool FakeCodeScanner::start() {
    ++m_starts;
    ++m_state->started;
    if (!m_state->supported || !m_state->available || m_state->startFails)
        return false;
    m_scanning = true;
    return true;
}

// Counts even when the scanner was not scanning.
void FakeCodeScanner::stop() {
    ++m_stops;
    ++m_state->stopped;
    m_scanning = false;
}

// With a parent, Qt deletes the preview with its parent; m_preview is a QPointer, so preview()
// then reads null.
QWidget* FakeCodeScanner::createPreview(QWidget* parent) {
    auto* preview = new QWidget(parent);
    preview->setObjectName(QStringLiteral("fakeScannerPreview"));
    m_preview = preview;
    ++m_state->previews;
    return preview;
}

bool FakeCodeScanner::pushAdded(const QList<ScannedItem>& items) {
    if (!m_scanning)
        return false;
    emit itemsAdded(items);
    return true;
}

bool FakeCodeScanner::pushUpdated(const QList<ScannedItem>& items) {
    if (!m_scanning)
        return false;
    emit itemsUpdated(items);
    return true;
}

// While not scanning nothing happens and no signal is emitted.
void FakeCodeScanner::fail() {
    if (!m_scanning)
        return;
    m_scanning = false;
    emit failed();
}

FakeScanners::FakeScanners()
    : m_state(std::make_shared<FakeScannerState>()) {}

// m_latest is a QPointer, so it turns null once the returned unique_ptr deletes this scanner.
std::unique_ptr<CodeScanner> FakeScanners::create(const ScanOptions& options) {
    auto scanner = std::make_unique<FakeCodeScanner>(options, m_state);
    ++m_state->created;
    m_latest = scanner.get();
    m_lastOptions = options;
    return scanner;
}

} // namespace velk
