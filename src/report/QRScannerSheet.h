#pragma once

#include "platform/CodeScanner.h"
#include "ui/Page.h"

#include <functional>
#include <memory>

namespace velk {

class Label;

// The sheet's page that reads the PC's pairing QR code with the camera and hands the first
// accepted code to `onCode` (see pairingCode). It knows nothing of the store; its presenter
// decides what to do with the code and closes the sheet. Each presentation makes a new page with
// a scanner of its own, started when the page is shown and stopped when it goes away; without a
// usable camera it says so and the operator types the code instead.
//     m_sheet = Sheet::present(this, new QRScannerSheet(*env.platform.scanners, [this](const QString& code) {
//         ... use the code ...;
//         m_sheet->dismiss();
//     }));
class QRScannerSheet : public Page {
    Q_OBJECT

public:
    using OnCode = std::function<void(const QString& code)>;

    // QR codes only, no text, one item a picture.
    static ScanOptions scanOptions();

    QRScannerSheet(Scanners& scanners, OnCode onCode, QWidget* parent = nullptr);
    ~QRScannerSheet() override;

    // Whether a code has been delivered; nothing more is after that.
    bool isDone() const { return m_done; }
    Label* noCameraLabel() const { return m_noCamera; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void handleScan(const QList<ScannedItem>& items);
    void showNoCamera();

    std::unique_ptr<CodeScanner> m_scanner;
    OnCode m_onCode;
    QWidget* m_preview = nullptr;
    Label* m_noCamera;
    bool m_done = false;
};

} // namespace velk
