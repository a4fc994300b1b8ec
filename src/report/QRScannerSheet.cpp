/*
 * A camera page that asks Scanners for a scanner limited to QR codes, shows its preview, and turns
 * the first barcode item of a detection batch into a pairing code through pairingCode. The scanner
 * runs only while the page is visible: showEvent starts it, and both hideEvent and the destructor
 * stop it. When there is no scanner, it cannot start, or it reports a failure, the preview is
 * hidden and a text label takes its place. Once a code has been handed to the callback, m_done
 * makes every later detection do nothing.
 */
#include "QRScannerSheet.h"

#include "PairingCode.h"
#include "ui/Label.h"
#include "ui/Theme.h"

#include <QVBoxLayout>

namespace velk {

ScanOptions QRScannerSheet::scanOptions() {
    ScanOptions options;
    options.barcodes = ScanOptions::Barcodes::qrOnly;
    options.recognizesText = false;
    options.recognizesMultipleItems = false;
    return options;
}

QRScannerSheet::QRScannerSheet(Scanners& scanners, OnCode onCode, QWidget* parent)
    : Page(parent)
    , m_scanner(scanners.create(scanOptions()))
    , m_onCode(std::move(onCode))
    , m_noCamera(new Label(QStringLiteral("No camera available here. Type the 6-character code instead."),
                           TextStyle::body, SystemColor::white)) {
    setTitle(QStringLiteral("Scan the PC's QR"));
    setTitleDisplay(TitleDisplay::inlineTitle);

    auto* view = new QWidget;
    setBackgroundColor(view, color(SystemColor::black));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // When create gives no scanner, no preview or connections are made and the page can only show
    // the label.
    if (m_scanner) {
        m_preview = m_scanner->createPreview(view);
        layout->addWidget(m_preview, 1);
        // Detections arrive on the main thread; a code seen again counts like a new one.
        connect(m_scanner.get(), &CodeScanner::itemsAdded, this, &QRScannerSheet::handleScan);
        connect(m_scanner.get(), &CodeScanner::itemsUpdated, this, &QRScannerSheet::handleScan);
        connect(m_scanner.get(), &CodeScanner::failed, this, &QRScannerSheet::showNoCamera);
    }
    m_noCamera->setAlignment(Qt::AlignCenter);
    m_noCamera->setContentsMargins(24, 0, 24, 0);
    m_noCamera->hide();
    // Added hidden, with the same stretch as the preview, so that showing it fills the preview's
    // place.
    layout->addWidget(m_noCamera, 1);
    setContent(view);
}

QRScannerSheet::~QRScannerSheet() {
    if (m_scanner)
        m_scanner->stop();
}

void QRScannerSheet::showEvent(QShowEvent* event) {
    Page::showEvent(event);
    // Starts only when not already scanning, and a start that returns false counts as having no
    // camera.
    if (!m_scanner || (!m_scanner->isScanning() && !m_scanner->start()))
        showNoCamera();
}

void QRScannerSheet::hideEvent(QHideEvent* event) {
    Page::hideEvent(event);
    if (m_scanner)
        m_scanner->stop();
}

void QRScannerSheet::handleScan(const QList<ScannedItem>& items) {
    if (m_done || items.isEmpty())
        return;
    // Only the first item of a batch counts, even when a later one would give a code.
    const ScannedItem& first = items.first();
    if (first.kind != ScannedItem::Kind::barcode || !first.payload)
        return;
    const std::optional<QString> code = pairingCode(*first.payload);
    if (!code)
        return;
    // Set before the callback runs, so a detection that arrives during the callback is ignored.
    m_done = true;
    if (m_onCode)
        m_onCode(*code);
}

void QRScannerSheet::showNoCamera() {
    if (m_preview)
        m_preview->hide();
    m_noCamera->show();
}

} // namespace velk
