/*
 * Wraps one platform code scanner in a widget that shows its preview. Construction creates the
 * scanner and routes both added and updated item batches to `found`. `found` turns each batch into
 * IMEI candidates and calls the handler. The first show queues the start, and `stop` or
 * destruction ends scanning. The two flags keep a queued start from running after a stop.
 */
#include "ImeiScanner.h"

#include "ImeiEntry.h"

#include <QMetaObject>
#include <QVBoxLayout>

namespace velk {

QStringList collectCandidates(const QList<ScannedItem>& items) {
    QStringList candidates;
    for (const ScannedItem& item : items) {
        switch (item.kind) {
        case ScannedItem::Kind::text:
            candidates += imeiCandidates(item.transcript);
            break;
        case ScannedItem::Kind::barcode:
            // A barcode without a payload is passed as an empty string.
            candidates += imeiCandidates(item.payload.value_or(QString()));
            break;
        case ScannedItem::Kind::other:
            break;
        }
    }
    return candidates;
}

ImeiScanner::ImeiScanner(Scanners& scanners, FoundHandler onFound, QWidget* parent)
    : QWidget(parent)
    , m_scanner(scanners.create(scanOptions()))
    , m_onFound(std::move(onFound)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scanner->createPreview(this));
    // Added and updated batches take the same path, so an item that is updated can report the same
    // candidates again.
    connect(m_scanner.get(), &CodeScanner::itemsAdded, this, &ImeiScanner::found);
    connect(m_scanner.get(), &CodeScanner::itemsUpdated, this, &ImeiScanner::found);
}

ImeiScanner::~ImeiScanner() {
    stop();
}

ScanOptions ImeiScanner::scanOptions() {
    ScanOptions options;
    options.barcodes = ScanOptions::Barcodes::everySymbology;
    options.recognizesText = true;
    options.recognizesMultipleItems = true;
    return options;
}

void ImeiScanner::stop() {
    if (m_stopped)
        return;
    // The flag is set before stopping, so a start still queued from `showEvent` sees it and does
    // nothing.
    m_stopped = true;
    m_scanner->stop();
}

void ImeiScanner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_startQueued || m_stopped)
        return;
    // Started once the view is in place; a failure to start shows nothing.
    m_startQueued = true;
    // The start is queued so that it runs after this show event returns and the preview is in
    // place. It is queued only once, however often the view is shown again.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_stopped)
                m_scanner->start();
        },
        Qt::QueuedConnection);
}

void ImeiScanner::found(const QList<ScannedItem>& items) {
    const QStringList candidates = collectCandidates(items);
    // A batch without candidates, or a missing handler, produces no call.
    if (!candidates.isEmpty() && m_onFound)
        m_onFound(candidates);
}

} // namespace velk
